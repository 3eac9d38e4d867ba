/*
 * Builds entities, sheets and primitives from just the values a test names, leaving the other
 * fields at their defaults. Strings and vectors are taken by value and moved into the result.
 */
#pragma once
// Small builders for test geometry: millimetre entities and sheets, and drawing primitives.
#include "geometry/sheet_geometry.hpp"
#include "geometry/types.hpp"
#include "kernel/draw_prim.hpp"

#include <string>
#include <vector>

namespace pf::test {

inline geo::Entity lineEntity(std::string layer, geo::Point a, geo::Point b) {
  geo::Entity e;
  e.type = geo::EntityType::Line;
  e.layer = std::move(layer);
  e.points = {a, b};
  return e;
}

inline geo::Entity circleEntity(std::string layer, geo::Point c, double r) {
  geo::Entity e;
  e.type = geo::EntityType::Circle;
  e.layer = std::move(layer);
  // The centre goes into both the point list and x/y, so code reading either form finds it.
  e.points = {c};
  e.x = c.x;
  e.y = c.y;
  e.r = r;
  return e;
}

inline geo::SheetGeometry sheetOf(std::vector<geo::Entity> entities,
                                  std::vector<geo::Annotation> texts = {}) {
  geo::SheetGeometryInit init;
  init.entities = std::move(entities);
  init.annotations = std::move(texts);
  return geo::SheetGeometry(std::move(init));
}

inline DrawPrim drawPrim(LayerKey layer, std::vector<P2> p, bool closed = false) {
  DrawPrim g;
  g.layer = layer;
  g.points = std::move(p);
  g.closed = closed;
  return g;
}

} // namespace pf::test
