#pragma once
// Station sequences: for a flat pattern of n divisions, the n + 1 station indices met from the start edge
// (position 0) to the end edge (position n x pitch).
#include <string_view>
#include <vector>

namespace pf {

// Starts at the side station n/4 (gore elbows with side seam, elbow end pages).
std::vector<int> seqSide(int n);
// Starts at the outer arc station n/2 (gore elbows with heel seam).
std::vector<int> seqOuter(int n);
// Starts in the crotch station n/4 and repeats every half turn (concentric tee).
std::vector<int> seqTop(int n);
// Starts at station 0 (eccentric and lateral tee, pipe miter, gore elbows with throat seam).
std::vector<int> seqEnd(int n);
// The sequence of a gore elbow's seam position: "outer" -> seqOuter, "inner" -> seqEnd, else seqSide.
std::vector<int> elbowSeq(int n, std::string_view seamPos);

} // namespace pf
