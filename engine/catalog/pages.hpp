#pragma once
// The catalog: categories and the 22 component types in page order, with their constant data. Fields and
// computations live with each family and are looked up through entries.hpp.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

struct Category {
  std::string_view key, title;
};

// Categories in display order.
extern const std::array<Category, 7> CATS;

struct ModeInfo {
  std::string id, title, subtitle;
};

struct PageInfo {
  std::string key;    // t1, r2, e5 …
  std::string cat;    // a CATS key
  std::string name;   // display name
  std::string desc;   // one-line subtitle
  std::string icon;   // tee, miter, reducer, cone, bands, cap, sq, elbow, gore, circle, valve, plate, tri
  bool solid = false; // results can be shown rolled into a 3D preview
  bool nestCutOnly = false; // in CNC mode the plain cut outline may serve as machine geometry
  std::vector<ModeInfo> modes;
};

// Every component type in catalog (page) order.
extern const std::vector<PageInfo> PAGES;

// The record of a component key, or nullptr for an unknown key.
const PageInfo* pageOf(std::string_view key);
// The mode ids of a type in order, or the one mode "" for a type without modes.
std::vector<std::string> modeIds(const PageInfo& page);
// The title of a category key, or the empty text.
std::string_view categoryTitle(std::string_view cat);

} // namespace pf
