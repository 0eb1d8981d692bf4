// The ubiquitous-joint model (model 5): a Mohr-Coulomb matrix holding a family of
// weakness planes of one orientation, each with a Coulomb shear strength, dilation and a
// tensile strength. Each update applies the matrix law, then checks the joint plane.
#include <cmath>

#include "frame/errors.h"
#include "models/blockwords.h"
#include "models/elastic.h"
#include "models/jointcore.h"
#include "models/modelif.h"
#include "models/mohrcore.h"
#include "records/gpb.h"

namespace {

namespace w = mw::ubiq;
using mohrcore::Denominator;
using mohrcore::kDegToRad;
using mohrcore::NearSingular;

bool ModuliZero(const Real* b) {
  return b[w::SHEAR_MOD] == 0.0 && b[w::BULK_MOD] == 0.0 && sc.imechon != 0;
}

void Initialise(Real* b, ZoneModelState& st) {
  if (ModuliZero(b)) {
    RAISE(err::kZeroModuli);
    return;
  }
  st.zrotac = 0;
  const double g = b[w::SHEAR_MOD], k = b[w::BULK_MOD];
  const double c = b[w::COHESION], phi = b[w::FRICTION], psi = b[w::DILATION];
  const double phij = b[w::JFRICTION];
  if (phi > 89.0 || phi < 0.0 || std::fabs(psi) > 89.0 || c < 0.0 || b[w::TENSION] < 0.0 ||
      phij >= 89.9 || phij < 0.0) {
    RAISE(err::kBadPlasticProps);
    return;
  }
  if (!mohrcore::StoreMatrix(b, {w::NPHI, w::NPSI, w::CSQNPHI, w::A1, w::A2, w::E, w::TENSION}, k, g,
                             c, phi, psi)) {
    RAISE(err::kBadPlasticProps);
    return;
  }
  // The joint's strength line falls to zero shear at JCOHESION / tan(JFRICTION), which caps the
  // tension: cohesion 10 and friction 45 degrees give 10, so a JTENSION of 25 becomes 10. Zero
  // friction has no such point and would divide by zero.
  if (phij != 0.0) {
    const double cut = b[w::JCOHESION] / std::tan(phij * kDegToRad);
    if (cut < b[w::JTENSION]) b[w::JTENSION] = static_cast<Real>(cut);
  }
}

void Update(Real* b, ZoneModelState& st) {
  if (ModuliZero(b)) {
    RAISE(err::kZeroModuli);
    return;
  }
  const double k = b[w::BULK_MOD];
  // The shear modulus carries the factor zhfac, so A1, A2 and E are worked out again here and
  // replace the values Initialise stored.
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
  if (NearSingular(e, m.a1, m.a2)) {
    RAISE(err::kBadPlasticProps);
    return;
  }
  st.zvisc = 1.0;
  // Codes 1 and 3 mean the matrix fails in the current call; before the new check they fall back
  // to 2, failed earlier.
  if (b[w::STATE] == 1 || b[w::STATE] == 3) b[w::STATE] = 2;

  // Matrix.
  double lam = 0;
  const mohrcore::Failure f =
      mohrcore::Step(m, nphi, npsi, b[w::CSQNPHI], e, b[w::TENSION], st, lam);
  if (f == mohrcore::Failure::kShear) {
    b[w::STATE] = 1;
    st.zvisc = 0.0;
  } else if (f == mohrcore::Failure::kTension) {
    b[w::STATE] = 3;
    // The tensile strength is lost once the matrix fails in tension, so later calls test against
    // zero.
    b[w::TENSION] = 0;
    st.zvisc = 0.0;
  }

  // Joint plane.
  if (b[w::STATE] == 6 || b[w::STATE] == 8) b[w::STATE] = 7;
  const jointcore::Plane p(b[w::JANGLE]);
  const double phij = b[w::JFRICTION], cj = b[w::JCOHESION], tj = b[w::JTENSION];
  const double tphi = std::tan(phij * kDegToRad);
  const double sn = p.Normal(st), tau = p.Shear(st);
  // Compression is negative and so adds strength: cj 10, phij 45 and sn -20 give fj = 30.
  const double fj = cj - sn * tphi;
  const double ftj = tj - sn;
  bool shear = false;
  if (ftj < 0.0) {
    const double alpha = std::sqrt(tphi * tphi + 1.0) - tphi;
    // Positive h is the shear side of the line that splits the corner where both limits meet. With
    // phij 0, cj 10, tj 2 and sn 5, alpha is 1 and h = |tau| - 13: a tau of 14 slips, one of 12
    // fails in tension.
    const double h = std::fabs(tau) - alpha * sn - (cj - (tphi + alpha) * tj);
    if (h > 0.0) {
      shear = true;
    } else {
      b[w::STATE] = 8;
      b[w::JTENSION] = 0;
      // ftj was taken from the old strength, so clearing JTENSION first does not alter this
      // return.
      jointcore::TensionReturn(p, m.a1, m.a2, g, ftj, st);
    }
    st.zvisc = 0.0;
  } else if (std::fabs(tau) - fj > 0.0) {
    shear = true;
    st.zvisc = 0.0;
  }
  if (shear) {
    // Matrix and joint share one state word, so this replaces a code the matrix step set in the
    // same call.
    b[w::STATE] = 6;
    jointcore::ShearReturn(p, m.a1, m.a2, g, tau, fj, phij, b[w::JDILATION], st);
  }

  jointcore::Turn(p, b[w::JANGLE], st);
}

}  // namespace

void CMUBIQ(Real* A, int32_t*, int32_t blk, ModelService service, ZoneModelState& st) {
  Real* b = A + blk;
  const double g = b[w::SHEAR_MOD];
  const double k = b[w::BULK_MOD];
  switch (service) {
    case ModelService::kStressUpdate:
      Update(b, st);
      return;
    case ModelService::kModuli:
      mmod.cmod = k + static_cast<double>(c4by3) * g;
      return;
    case ModelService::kIsotropicStress:
      ElasticIsotropicStress(st, k, g, false);
      return;
    case ModelService::kHysteresis:
      mmod.ihysok = 1;
      return;
    default:  // initialise, also for any other service
      Initialise(b, st);
      return;
  }
}
