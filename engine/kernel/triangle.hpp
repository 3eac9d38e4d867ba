#pragma once
// The arbitrary triangle solved from any three of its six values: the sides A, B, C and the angles E, F, G
// in degrees, each angle opposite the side of the same place (E opposite A). Pure; lengths in whatever unit
// the sides are in, y down for the cut outline.
#include "kernel/p2.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace pf {

// The keys in value order: sides A, B, C, then angles E, F, G.
inline constexpr std::array<char, 6> TRI_KEYS{'A', 'B', 'C', 'E', 'F', 'G'};

// The known values, by the index of their key in TRI_KEYS.
using TriKnown = std::array<std::optional<double>, 6>;

struct TriSolution {
  bool ok = false;
  std::array<double, 3> sides{};  // A, B, C
  std::array<double, 3> angles{}; // E, F, G in degrees
  std::optional<std::string> warning;
  int need = 0;       // on failure: values still missing (0 when the failure is a reason)
  std::string reason; // on failure: the sentence
};

TriSolution solveTriangle(const TriKnown& known);

// The corners E at (0, 0), F at (C, 0) and G at (B cos E, B sin E), y up.
std::array<P2, 3> triangleVertices(const TriSolution& s);
// The closed cut outline E, F, G with y flipped into drawing coordinates.
std::vector<P2> triangleOutline(const TriSolution& s);

} // namespace pf
