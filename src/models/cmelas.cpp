// The elastic model (model 2).
#include "frame/errors.h"
#include "models/blockwords.h"
#include "models/elastic.h"
#include "models/modelif.h"
#include "records/gpb.h"

void CMELAS(Real* A, int32_t*, int32_t blk, ModelService service, ZoneModelState& st) {
  namespace w = mw::elastic;
  Real* b = A + blk;
  const double g = b[w::SHEAR_MOD];
  const double k = b[w::BULK_MOD];
  switch (service) {
    case ModelService::kStressUpdate: {
      const ElasticStep e = ElasticConstants(b, cfg.ipstrs != 0, st.zhfac);
      ElasticUpdate(e, st.zde11, st.zde22, st.zde33, st.zde12, st.zs11, st.zs22, st.zs33, st.zs12);
      st.zvisc = 1.0;
      return;
    }
    case ModelService::kModuli:
      mmod.cmod = k + static_cast<double>(c4by3) * g;
      mmod.gmod = g;
      return;
    case ModelService::kIsotropicStress:
      ElasticIsotropicStress(st, k, g, cfg.ipstrs != 0);
      return;
    case ModelService::kHysteresis:
      mmod.ihysok = 1;
      return;
    default: {  // initialise, also for any other service
      const double a1 = k + static_cast<double>(c4by3) * g;
      const double a2 = k - static_cast<double>(c2by3) * g;
      if (a1 == 0.0 && a2 == 0.0 && sc.imechon != 0) {
        RAISE(err::kZeroModuli);
        return;
      }
      if (cfg.ipstrs != 0 && a1 != 0.0) {
        const double r = a2 * a2 / a1;
        b[w::A1] = static_cast<Real>(a1 - r);
        b[w::A2] = static_cast<Real>(a2 - r);
      } else {
        // Plane strain; also plane stress with a zero constrained modulus (moduli zero
        // while the mechanical calculation is off), where no reduction is possible.
        b[w::A1] = static_cast<Real>(a1);
        b[w::A2] = static_cast<Real>(a2);
      }
      b[w::G2] = static_cast<Real>(2.0 * g);
      return;
    }
  }
}
