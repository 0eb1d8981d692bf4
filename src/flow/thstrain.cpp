// Thermal strain: the temperature change since the last mechanical sub-step, as an imposed
// volumetric strain in each triangle of a zone, turned into isotropic stress increments by
// the zone's own constitutive model.
#include "flow/flow.h"
#include "flow/gwfields.h"
#include "flow/thermal.h"
#include "frame/errors.h"
#include "models/modelif.h"
#include "records/gpb.h"

void THSTRAIN(Real* A, int32_t* IA) {
  const bool pstress = cfg.ipstrs != 0;
  ZoneModelState st;
  for (int32_t j = 1; j <= grd.jzones; ++j) {
    for (int32_t i = 1; i <= grd.izones; ++i) {
      const int32_t zs = GPREC(i, j);
      const int32_t tm = thf::Model(IA, zs);
      if (IA[zs + gw::MODEL] == gm::NULLMODEL || tm <= thm::NUL) continue;
      int32_t rec[4];
      gwf::Corners(zs, rec);
      double d[4];
      bool any = false;
      for (int k = 0; k < 4; ++k) {
        d[k] = thf::DTemp(A, rec[k]);
        if (d[k] != 0.0) any = true;
      }
      if (!any) continue;  // no change: every increment would be 0
      THROUTINE(tm)(A, IA, thf::Block(IA, zs), ModelService::kStiffness);
      // Volumetric strain 3 thexp times the mean change of a triangle's three corners.
      const double e = mmod.cmod;
      // Triangles A {3,2,1}, B {3,4,1}, C {2,1,4}, D {3,2,4} (corners 1 to 4 at 0 to 3).
      st.ztea = -e * (d[2] + d[1] + d[0]);
      st.zteb = -e * (d[2] + d[3] + d[0]);
      st.ztec = -e * (d[1] + d[0] + d[3]);
      st.zted = -e * (d[2] + d[1] + d[3]);
      st.ztsa = st.ztsb = st.ztsc = st.ztsd = 0;
      ZMODCALL(A, IA, zs, ModelService::kIsotropicStress, st);
      if (ERRFLG()) return;
      const double inc[4] = {st.ztsa, st.ztsb, st.ztsc, st.ztsd};
      for (int t = 0; t < 4; ++t) {
        for (int w : {gw::TRI_SXX(t), gw::TRI_SYY(t)}) A[zs + w] = static_cast<Real>(A[zs + w] + inc[t]);
        if (!pstress) A[zs + gw::TRI_SZZ(t)] = static_cast<Real>(A[zs + gw::TRI_SZZ(t)] + inc[t]);
      }
    }
  }
}
