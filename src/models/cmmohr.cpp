// The Mohr-Coulomb model (model 3): linear elasticity, a shear yield surface with
// non-associated flow (dilation angle), and a tension cut-off with associated flow. The
// stress update works in principal stresses; the out-of-plane stress is one of them.
#include <cmath>

#include "frame/errors.h"
#include "models/blockwords.h"
#include "models/elastic.h"
#include "models/modelif.h"
#include "models/mohrcore.h"
#include "records/gpb.h"

namespace {

namespace w = mw::mohr;
using mohrcore::Denominator;
using mohrcore::NearSingular;

// Refuses bad input before StoreMatrix fills the derived words, so a rejected block keeps its old
// ones. Zero moduli pass while sc.imechon is zero.
void Initialise(Real* b) {
  const double g = b[w::SHEAR_MOD], k = b[w::BULK_MOD];
  const double c = b[w::COHESION], phi = b[w::FRICTION], psi = b[w::DILATION];
  const double ten = b[w::TENSION];
  if (g == 0.0 && k == 0.0 && sc.imechon != 0) {
    RAISE(err::kZeroModuli);
    return;
  }
  // Dilation may be negative, down to -89 degrees, whereas friction must lie from 0 to 89.
  if (phi > 89.0 || phi < 0.0 || std::fabs(psi) > 89.0 || c < 0.0 || ten < 0.0) {
    RAISE(err::kBadPlasticProps);
    return;
  }
  if (!mohrcore::StoreMatrix(b, {w::NPHI, w::NPSI, w::CSQNPHI, w::A1, w::A2, w::E, w::TENSION}, k, g,
                             c, phi, psi)) {
    RAISE(err::kBadPlasticProps);
    return;
  }
}

// Rebuilds the moduli, lets mohrcore::Step do the trial and return, then turns its verdict into
// the state word, the tensile strength and st.zvisc.
void Update(Real* b, ZoneModelState& st) {
  const double k = b[w::BULK_MOD];
  if (b[w::SHEAR_MOD] == 0.0 && k == 0.0 && sc.imechon != 0) {
    RAISE(err::kZeroModuli);
    return;
  }
  // The factor scales the shear modulus alone, so A1, A2 and E can differ from call to call and
  // are written again here instead of being taken from Initialise.
  const double g = static_cast<double>(b[w::SHEAR_MOD]) * st.zhfac;
  const double nphi = b[w::NPHI], npsi = b[w::NPSI];
  mohrcore::Moduli m;
  m.a1 = k + static_cast<double>(c4by3) * g;
  m.a2 = k - static_cast<double>(c2by3) * g;
  m.g2 = 2.0 * g;
  const double e = Denominator(m.a1, m.a2, nphi, npsi);
  b[w::A1] = static_cast<Real>(m.a1);
  b[w::A2] = static_cast<Real>(m.a2);
  b[w::E] = static_cast<Real>(e);
  // Tested before Step, which needs e for the shear return; an elastic step is refused too when e
  // is near zero.
  if (NearSingular(e, m.a1, m.a2)) {
    RAISE(err::kBadPlasticProps);
    return;
  }
  st.zvisc = 1.0;
  // A past yield (1 or 3) becomes 2 first; a yield in this call then overwrites it.
  if (b[w::STATE] != 0) b[w::STATE] = 2;

  double lam = 0;
  const mohrcore::Failure f =
      mohrcore::Step(m, nphi, npsi, b[w::CSQNPHI], e, b[w::TENSION], st, lam);
  if (f == mohrcore::Failure::kNone) return;
  if (f == mohrcore::Failure::kShear) {
    b[w::STATE] = 1;
  } else {
    b[w::STATE] = 3;
    // Tensile failure is brittle: the strength drops to zero at once, and later updates of this
    // block cut tension off at zero.
    b[w::TENSION] = 0;
  }
  st.zvisc = 0.0;
}

}  // namespace

void CMMOHR(Real* A, int32_t*, int32_t blk, ModelService service, ZoneModelState& st) {
  Real* b = A + blk;
  const double g = b[w::SHEAR_MOD];
  const double k = b[w::BULK_MOD];
  switch (service) {
    case ModelService::kStressUpdate:
      Update(b, st);
      return;
    case ModelService::kModuli:
      mmod.cmod = k + static_cast<double>(c4by3) * g;
      mmod.gmod = g;
      return;
    case ModelService::kIsotropicStress:
      ElasticIsotropicStress(st, k, g, false);
      return;
    case ModelService::kHysteresis:
      mmod.ihysok = 1;
      return;
    default:  // initialise, also for any other service
      Initialise(b);
      return;
  }
}
