// The weakness-plane (joint) return shared by the ubiquitous-joint models: the joint
// normal and shear stresses of a plane at angle theta from the x axis, the return to the
// joint tension cut-off and to the joint Coulomb surface with joint dilation, and the
// turning of the joint with the zone under large strain.
#pragma once
#include <cmath>
#include <numbers>

#include "models/modelif.h"
#include "models/softening.h"
#include "records/gpb.h"

namespace jointcore {

struct Plane {
  double c = 1, s = 0;  // cos and sin of the joint angle
  explicit Plane(double angleDeg) {
    const double t = angleDeg * std::numbers::pi / 180.0;
    c = std::cos(t);
    s = std::sin(t);
  }
  // Normal stress across the joint (normal (-s, c)) and shear stress along it.
  double Normal(const ZoneModelState& st) const {
    return s * s * st.zs11 + c * c * st.zs22 - 2.0 * s * c * st.zs12;
  }
  double Shear(const ZoneModelState& st) const {
    return s * c * (st.zs22 - st.zs11) + (c * c - s * s) * st.zs12;
  }
};

// Tensile return: the joint normal stress changes by ftj (< 0), the stresses along the
// joint and out of plane by a2/a1 of it.
inline void TensionReturn(const Plane& p, double a1, double a2, double g, double ftj,
                          ZoneModelState& st) {
  const double c = p.c, s = p.s, r = a2 / a1;
  st.zs11 += ftj * (r * c * c + s * s);
  st.zs22 += ftj * (c * c + r * s * s);
  st.zs12 += -2.0 * s * c * g * ftj / a1;
  st.zs33 += r * ftj;
}

// Shear return to the strength fj (joint friction phij, dilation psij, in degrees): the
// joint shear stress becomes |fj| with the sign of tau, the normal stress is kept; a
// dilatant joint then opens by dlam = (|tau| - fj) / (a1 tan phij tan psij + 2G).
// Returns dlam (0 without dilation).
inline double ShearReturn(const Plane& p, double a1, double a2, double g, double tau, double fj,
                          double phij, double psij, ZoneModelState& st) {
  const double c = p.c, s = p.s, sc = s * c;
  const double target = tau < 0.0 ? -std::fabs(fj) : std::fabs(fj);
  const double dt = target - tau;
  st.zs11 -= 2.0 * sc * dt;
  st.zs22 += 2.0 * sc * dt;
  st.zs12 += (c * c - s * s) * dt;
  const double tphi = std::tan(phij * std::numbers::pi / 180.0);
  const double tpsi = std::tan(psij * std::numbers::pi / 180.0);
  const double dlam = (std::fabs(tau) - fj) / (a1 * tphi * tpsi + 2.0 * g);
  if (psij == 0.0) return dlam;
  const double pt = -a2 * tpsi * dlam, pn = -a1 * tpsi * dlam;
  st.zs11 += c * c * pt + s * s * pn;
  st.zs22 += s * s * pt + c * c * pn;
  st.zs33 += pt;
  st.zs12 += sc * (pt - pn);
  return dlam;
}

// Large strain: the joint turns with the zone. The rotation of each call is gathered in
// the call state and applied to the angle (degrees, in the block) at the last active
// call, averaged over the triangles; a whole-zone call discards it.
inline void Turn(const Plane& p, Real& angle, ZoneModelState& st) {
  if (sc.ilarge == 0) return;
  const int n = soften::SubZone(st);
  if (n == 5) {
    st.zrotac = 0;
    return;
  }
  st.zrotac += (p.c * p.c - p.s * p.s) * st.zde12 + p.s * p.c * (st.zde22 - st.zde11) + st.zdrot;
  int from = 0, to = 0;
  if (!soften::LastCall(n, from, to)) return;
  const double f = (zpf.ioffab == 0 && zpf.ioffcd == 0) ? 0.25 : 0.5;
  angle = static_cast<Real>(angle + f * st.zrotac / (std::numbers::pi / 180.0));
  st.zrotac = 0;
}

}  // namespace jointcore
