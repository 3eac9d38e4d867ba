/*
 * Computes the half-gore heights of a bend from its inner to its outer arc. Both calc functions
 * first reduce their measurements to a centre-line radius and a half-gore angle, let elbowCore
 * build the stations, then add the figures of their own kind of elbow. The seam lap is set
 * afterwards on a finished model.
 */
#include "kernel/gore_elbows.hpp"

#include "base/error.hpp"
#include "kernel/geometry_helpers.hpp"
#include "kernel/stations.hpp"

#include <algorithm>
#include <cmath>

namespace pf {

ElbowModel elbowCore(const ElbowCoreInput& in) {
  ElbowModel m;
  m.n = in.n;
  m.D = in.C / PI;
  m.rho = m.D / 2;
  m.pitch = in.C / in.n;
  m.seamPos = in.seamPos;
  m.seq = elbowSeq(in.n, in.seamPos);
  m.R = in.R;
  m.th = in.th;
  m.st.reserve(static_cast<size_t>(std::max(0, in.n / 2 + 1)));
  // Half a turn is enough because the cosine mirrors the other half: n = 12 gives 7 stations, 30
  // degrees apart.
  for (int j = 0; j <= in.n / 2; ++j) {
    ElbowStation s;
    s.deg = 360.0 * j / in.n;
    s.x = m.rho * (1 - cosd(s.deg));
    // The element's arc over half a gore about the bend centre, plus the bite, less the inner-arc reduction.
    s.h = (in.R - m.rho + s.x) * in.th + in.a - in.k * (1 - s.x / m.D);
    // The split grows from 0 at the inner arc to f at the outer arc, and lower plus upper stays
    // 2h.
    const double dd = in.f * s.x / m.D;
    s.lower = s.h - dd;
    s.upper = s.h + dd;
    s.cut = s.h;
    m.st.push_back(s);
  }
  return m;
}

ElbowModel calcElbow90(const Elbow90Input& in) {
  // The chord of a quarter turn divided by sqrt(2) is the throat radius, and adding d gives the
  // heel radius. A chord of 141.4 with d = 50 gives about 150, so R is about 125.
  const double arcOut = in.arc ? *in.arc : (in.chord.value_or(0) / std::sqrt(2.0) + in.d) * PI / 2;
  const double R = arcOut * 4 / (2 * PI) - in.d / 2;
  // The end gores count as halves, so P gores span P - 1 whole gores.
  const double th = (PI / 2) / (in.P - 1) / 2;
  ElbowModel m = elbowCore({in.C, R, th, in.n, in.a, in.k, in.f, in.seamPos});
  m.arcOut = arcOut;
  m.arcInsOut = (R + m.rho) * PI / 2;
  m.arcInsIn = (R - m.rho) * PI / 2;
  m.chordIn = 2 * (R - m.rho) * sind(in.chordDeg);
  if (in.hearts > 0) {
    const double hOut = m.st.back().h, hIn = m.st.front().h;
    // Centre lines lie hOut + hIn apart, with hOut beyond the first and the last: heights 10 and 4
    // with three hearts give 20 + 2 x 14 = 48.
    m.heartsW = 2 * hOut + (in.hearts - 1) * (hOut + hIn);
  }
  return m;
}

ElbowModel calcElbowAny(const ElbowAnyInput& in) {
  // Heel and throat arc of one half gore. They must differ, since R divides by N - O: 15 and 5
  // with d = 10 give R = 10 and th = 1.
  const double N = in.arcO / (in.P - 1) / 2, O = in.arcI / (in.P - 1) / 2;
  // (R + d/2) / (R - d/2) = N / O
  const double R = O * in.d / (N - O) + in.d / 2;
  const double th = N / (R + in.d / 2);
  ElbowModel m = elbowCore({in.C, R, th, in.n, in.a, in.k, 0, in.seamPos});
  for (auto& s : m.st)
    s.cut = s.h - in.cut;
  m.bendDeg = th * 2 * (in.P - 1) / RAD;
  m.insOut = (R + m.rho) * th;
  m.insIn = (R - m.rho) * th;
  return m;
}

ElbowModel applySeamAllowance(ElbowModel model, double lap, double unitToMm) {
  if (!std::isfinite(lap) || lap < 0) throw UserError("Girth seam lap must be a non-negative number");
  if (!std::isfinite(unitToMm) || !(unitToMm > 0)) throw UserError("Invalid unit conversion factor");
  model.seamAllowance = lap * unitToMm;
  return model;
}

} // namespace pf
