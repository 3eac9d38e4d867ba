#pragma once
// The catalog: categories and the page entries of the component types in page order. Each entry is part of
// its type's descriptor (component_type.hpp) and comes from the registry.
#include <array>
#include <cstddef>
#include <iterator>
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

// Every component type's page entry in catalog (page) order, read from the registry.
class PageList {
public:
  class Iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = PageInfo;
    using difference_type = std::ptrdiff_t;
    using pointer = const PageInfo*;
    using reference = const PageInfo&;
    explicit Iterator(size_t i) : i_(i) {}
    reference operator*() const;
    pointer operator->() const { return &**this; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++i_;
      return old;
    }
    friend bool operator==(const Iterator&, const Iterator&) = default;

  private:
    size_t i_;
  };
  Iterator begin() const { return Iterator(0); }
  Iterator end() const { return Iterator(size()); }
  size_t size() const;
  const PageInfo& operator[](size_t i) const;
  const PageInfo& front() const { return (*this)[0]; }
};
inline constexpr PageList PAGES{};

// The record of a component key, or nullptr for an unknown key.
const PageInfo* pageOf(std::string_view key);
// The mode ids of a type in order, or the one mode "" for a type without modes.
std::vector<std::string> modeIds(const PageInfo& page);
// The title of a category key, or the empty text.
std::string_view categoryTitle(std::string_view cat);

} // namespace pf
