// The zone fluid model gw_linear: Darcy flow with an anisotropic mobility tensor, and
// porosity and permeability that follow the zone's volumetric strain through x-y tables.
#include <cmath>

#include "flow/flow.h"
#include "flow/gwflow.h"
#include "grid/table.h"
#include "models/modelif.h"
#include "records/gpb.h"

void GWZSTRAIN(Real* A, int32_t* IA, int32_t blk, double dev, int32_t& perc) {
  const double ev = A[blk + gfb::VOL_STRAIN] + dev;
  A[blk + gfb::VOL_STRAIN] = static_cast<Real>(ev);
  const auto por = static_cast<int32_t>(A[blk + gfb::POR_TABLE]);
  const auto per = static_cast<int32_t>(A[blk + gfb::PER_TABLE]);
  if (por != 0) {
    double n = 0;
    TABLOOK(A, IA, ev, por, n);
    if (n < 0.0) n = 0.0;
    if (n > 1.0) n = 1.0;
    A[blk + gfb::POROSITY] = static_cast<Real>(n);
  }
  if (per != 0) {
    double f = 0;
    TABLOOK(A, IA, ev, per, f);
    const double k11 = A[blk + gfb::K11], k22 = A[blk + gfb::K22];
    const double m = 0.5 * (k11 + k22), d = 0.5 * (k11 - k22);
    A[blk + gfb::K11] = static_cast<Real>(f + d);
    A[blk + gfb::K22] = static_cast<Real>(f - d);
    if (m == 0.0 || std::fabs(f - m) / m >= 0.05) perc = 1;
  }
}

void GWMODEL(Real* A, int32_t* IA, int32_t blk, ModelService service) {
  const bool axi = cfg.iaxsym != 0;
  switch (service) {
    case ModelService::kCornerFlows:  // corner outflows from corner pressures
      GwOutflows(A, blk, axi, ftmp.p, ftmp.q);
      return;
    case ModelService::kStiffness:  // fluid stiffness for the moduli
      mmod.cmod += double(wat.wbulk) / A[blk + gfb::POROSITY];
      return;
    case ModelService::kCapacity:
      ftmp.por = A[blk + gfb::POROSITY];
      return;
    case ModelService::kStoreMatrix:  // store the probe matrix
      for (int c = 1; c <= 4; ++c)
        for (int r = 1; r <= 4; ++r)
          if (r >= c || axi) A[blk + gfb::MWORD(r, c)] = static_cast<Real>(ftmp.m[4 * (r - 1) + c - 1]);
      return;
    case ModelService::kZoneCoupling:
      GWZSTRAIN(A, IA, blk, zmeanev, igwperc);
      return;
    case ModelService::kAdvection:
      return;
    default:  // Darcy flux
      GwFlux(A, blk, ftmp.g0, ftmp.g1, ftmp.qx, ftmp.qy);
      return;
  }
}
