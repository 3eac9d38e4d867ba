#pragma once
// Output pieces the elbow families share: a page's profile with its cut width and figure, and the girth
// seam lap every elbow adds beyond both ends.
#include "catalog/result.hpp"
#include "kernel/elbow_profile.hpp"

namespace pf {

// The girth seam lap's default, in millimetres.
inline constexpr double GIRTH_SEAM_LAP_MM = 25;

// The page rolled into a round pipe segment of radius r and circumference C ("elbow"), or into a racetrack
// tube whose round part has circumference Cb and whose straight parts are ext long ("stadium"): sets the
// result's profile (end lap = seam), cut width and figure record.
void elbowPageFigure(Result& res, ProfileRecord prof, double seam, double r, double C);
void stadiumPageFigure(Result& res, ProfileRecord prof, double seam, double Cb, double ext);

} // namespace pf
