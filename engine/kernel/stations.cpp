/*
 * Folds the n + 1 positions of a pattern onto mirrored station indices, so callers need heights
 * for only part of the turn.
 */
#include "kernel/stations.hpp"

#include <algorithm>
#include <cstdlib>

namespace pf {
namespace {
// The % operator keeps the sign of a, so a negative k - n/4 needs the second wrap.
int mod(int a, int n) {
  return ((a % n) + n) % n;
}
} // namespace

std::vector<int> seqSide(int n) {
  std::vector<int> s;
  if (n <= 0) return s;
  s.reserve(static_cast<size_t>(n) + 1);
  for (int k = 0; k <= n; ++k) {
    // With n = 16, k = 0 gives m = 12, folded to station 4.
    int m = mod(k - n / 4, n);
    s.push_back(std::min(m, n - m));
  }
  return s;
}

std::vector<int> seqOuter(int n) {
  std::vector<int> s;
  s.reserve(static_cast<size_t>(std::max(n, -1) + 1));
  for (int k = 0; k <= n; ++k)
    s.push_back(std::abs(n / 2 - k));
  return s;
}

std::vector<int> seqTop(int n) {
  std::vector<int> s;
  const int half = n / 2;
  // Below n = 2, k % half would divide by zero.
  if (half <= 0) return s;
  s.reserve(static_cast<size_t>(n) + 1);
  for (int k = 0; k <= n; ++k)
    s.push_back(std::abs(n / 4 - (k % half)));
  return s;
}

std::vector<int> seqEnd(int n) {
  std::vector<int> s;
  s.reserve(static_cast<size_t>(std::max(n, -1) + 1));
  for (int k = 0; k <= n; ++k)
    s.push_back(std::min(k, n - k));
  return s;
}

std::vector<int> elbowSeq(int n, std::string_view seamPos) {
  if (seamPos == "outer") return seqOuter(n);
  if (seamPos == "inner") return seqEnd(n);
  return seqSide(n);
}

} // namespace pf
