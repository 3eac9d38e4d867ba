/*
 * Stores an elbow page's profile, cut width and figure in the result. setProfile runs first
 * because it writes the seam into the profile as its end lap, and the figure then takes that
 * profile over.
 */
#include "catalog/elbow_outputs.hpp"

#include "catalog/elbow_figure.hpp"
#include "catalog/elbow_profile_json.hpp"

namespace pf {
namespace {

void setProfile(Result& res, ProfileRecord& prof, double seam) {
  prof.endLap = seam;
  res.profile = profileJson(prof);
  res.cutWidth = profileCutWidth(prof);
}

} // namespace

void elbowPageFigure(Result& res, ProfileRecord prof, double seam, double r, double C) {
  setProfile(res, prof, seam);
  res.figData = ElbowFigure{r, C, seam, std::move(prof)};
}

void stadiumPageFigure(Result& res, ProfileRecord prof, double seam, double Cb, double ext) {
  setProfile(res, prof, seam);
  res.figData = StadiumFigure{Cb, ext, seam, std::move(prof)};
}

} // namespace pf
