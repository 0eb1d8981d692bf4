// The elastic model (model 2). Block: 0 G, 1 K, 2 and 3 the plane moduli, 4 2G.
#include "frame/errors.h"
#include "models/elastic.h"
#include "models/modelif.h"
#include "solver/mechstate.h"
#include "state/gpb.h"

void CMELAS(Real* A, int32_t*, int32_t blk) {
  Real* w = A + blk;
  const double g = w[0];
  const double k = w[1];
  switch (mcmode) {
    case 2: {
      const ElasticStep e = ElasticConstants(w, cfg.ipstrs != 0, zms.zhfac);
      ElasticUpdate(e, zms.zde11, zms.zde22, zms.zde33, zms.zde12, zms.zs11, zms.zs22, zms.zs33,
                    zms.zs12);
      zms.zvisc = 1.0;
      return;
    }
    case 3:
      mmod.cmod = k + static_cast<double>(c4by3) * g;
      mmod.gmod = g;
      return;
    case 4: {
      double f = 1.0;
      if (cfg.ipstrs != 0) {
        const double a1 = k + static_cast<double>(c4by3) * g;
        f = (a1 != 0.0) ? 2.0 * g / a1 : 0.0;  // both moduli zero: no stress
      }
      zms.ztsa = k * zms.ztea * f;
      zms.ztsb = k * zms.zteb * f;
      zms.ztsc = k * zms.ztec * f;
      zms.ztsd = k * zms.zted * f;
      return;
    }
    case 5:
      mmod.ihysok = 1;
      return;
    default: {
      const double a1 = k + static_cast<double>(c4by3) * g;
      const double a2 = k - static_cast<double>(c2by3) * g;
      if (a1 == 0.0 && a2 == 0.0 && sc.imechon != 0) {
        RAISE(208);
        return;
      }
      if (cfg.ipstrs != 0 && a1 != 0.0) {
        const double r = a2 * a2 / a1;
        w[2] = static_cast<Real>(a1 - r);
        w[3] = static_cast<Real>(a2 - r);
      } else {
        // Plane strain; also plane stress with a zero constrained modulus (moduli zero
        // while the mechanical calculation is off), where no reduction is possible.
        w[2] = static_cast<Real>(a1);
        w[3] = static_cast<Real>(a2);
      }
      w[4] = static_cast<Real>(2.0 * g);
      return;
    }
  }
}
