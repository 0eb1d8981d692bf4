// Pore-pressure changes of a zone passed into its total stresses.
#include <initializer_list>

#include "flow/flow.h"
#include "records/gridrec.h"
#include "records/gpb.h"

// Lowers the three normal stresses of each active triangle by dp times biotc: dp = 10 with biotc
// 0.5 takes off 5. The caller's dp comes back scaled.
void ZPPSTRS(Real* A, int32_t* IA, int32_t zs, double& dp) {
  if (cfg.icfats == 0) return;
  if (wat.biotc < 0 || wat.biotc > 1) wat.biotc = 1;
  dp *= double(wat.biotc);
  const int32_t flags = IA[zs + gw::FLAGS];
  for (int t = 0; t < 4; ++t) {
    // OFFAB skips triangles 0 and 1, OFFCD 2 and 3.
    if ((t < 2 && (flags & gf::OFFAB)) || (t >= 2 && (flags & gf::OFFCD))) continue;
    for (int w : {gw::TRI_SXX(t), gw::TRI_SYY(t), gw::TRI_SZZ(t)})
      A[zs + w] = static_cast<Real>(A[zs + w] - dp);
  }
}
