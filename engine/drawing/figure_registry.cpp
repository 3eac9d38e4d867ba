/*
 * Keeps one program-wide list of kinds with their prepare functions, which addFigureKind extends
 * and both lookups walk in registration order.
 */
#include "drawing/figure_registry.hpp"

#include <stdexcept>
#include <string>

namespace pf::drawing {

namespace {

struct Entry {
  std::string_view kind;
  FigurePrepare prepare;
};

// Written only by the registrations of the figure files, which all run before main.
std::vector<Entry>& table() {
  // Built on first use, so a registration running during static initialisation finds the table
  // ready whichever file comes first.
  static std::vector<Entry> t;
  return t;
}

} // namespace

void addFigureKind(std::string_view kind, FigurePrepare prepare) {
  for (const auto& e : table())
    if (e.kind == kind)
      throw std::logic_error("The figure kind \"" + std::string(kind) + "\" is registered twice.");
  table().push_back({kind, std::move(prepare)});
}

// The pointer leads into the vector's storage, so a later addFigureKind may leave it dangling.
const FigurePrepare* figurePrepareOf(std::string_view kind) {
  for (const auto& e : table())
    if (e.kind == kind) return &e.prepare;
  return nullptr;
}

std::vector<std::string_view> figureKinds() {
  std::vector<std::string_view> kinds;
  for (const auto& e : table())
    kinds.push_back(e.kind);
  return kinds;
}

} // namespace pf::drawing
