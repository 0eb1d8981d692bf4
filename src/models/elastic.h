// Stress increment of the elastic model for one triangle, shared by CMELAS and the
// elastic path of the zone kernel so that both give the same numbers.
#pragma once
#include "frame/build.h"
#include "models/blockwords.h"
#include "models/modelif.h"

struct ElasticStep {
  double a1 = 0, a2 = 0, g2 = 0;  // constants of the update
  bool pstress = false;           // plane stress: zs33 is left alone
};

// Constants of an elastic block (plane stress: the derived words of the initialise
// service). Plane strain takes the hysteresis factor hfac; plane stress ignores it.
inline ElasticStep ElasticConstants(const Real* blk, bool pstress, double hfac) {
  namespace w = mw::elastic;
  ElasticStep e;
  e.pstress = pstress;
  if (pstress) {
    e.a1 = blk[w::A1];
    e.a2 = blk[w::A2];
    e.g2 = blk[w::G2];
  } else {
    const double g = static_cast<double>(blk[w::SHEAR_MOD]) * hfac;
    const double k = blk[w::BULK_MOD];
    e.a1 = k + static_cast<double>(c4by3) * g;
    e.a2 = k - static_cast<double>(c2by3) * g;
    e.g2 = 2.0 * g;
  }
  return e;
}

inline void ElasticUpdate(const ElasticStep& e, double de11, double de22, double de33, double de12,
                          double& s11, double& s22, double& s33, double& s12) {
  if (e.pstress) {
    s11 += e.a1 * de11 + e.a2 * (de22 + de33);
    s22 += e.a2 * (de11 + de33) + e.a1 * de22;
  } else {
    s11 += e.a1 * de11 + e.a2 * (de22 + de33);
    s22 += e.a1 * de22 + e.a2 * (de11 + de33);
    s33 += e.a1 * de33 + e.a2 * (de11 + de22);
  }
  s12 += e.g2 * de12;
}

// The isotropic-stress service of an isotropic elastic law: the four triangles' mean
// stresses from their volumetric strains; in plane stress scaled by 2G/(K + 4G/3)
// (no stress when both moduli are zero).
inline void ElasticIsotropicStress(ZoneModelState& st, double k, double g, bool pstress) {
  double f = 1.0;
  if (pstress) {
    const double a1 = k + static_cast<double>(c4by3) * g;
    f = (a1 != 0.0) ? 2.0 * g / a1 : 0.0;
  }
  st.ztsa = k * st.ztea * f;
  st.ztsb = k * st.zteb * f;
  st.ztsc = k * st.ztec * f;
  st.ztsd = k * st.zted * f;
}
