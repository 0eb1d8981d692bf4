// The modified Cam-clay model (model 11): an elliptical yield surface in mean pressure p
// and deviator stress q, a tangent bulk modulus proportional to p and the specific
// volume, and a preconsolidation pressure that hardens with the volume change. Inside the
// routine pressures are positive in compression. The zone state (specific volume, tangent
// modulus, preconsolidation pressure, p and q) follows once per zone and step from the
// means over its triangles.
#include <cmath>

#include "frame/errors.h"
#include "models/blockwords.h"
#include "models/modelif.h"
#include "models/mohrcore.h"
#include "models/softening.h"
#include "records/gpb.h"

namespace {

namespace w = mw::camclay;

// Values of the latest call of each sub-zone (slots 1..5) and whether any triangle of the
// zone yielded in this step.
struct CamWork {
  double dev[6] = {};   // total volumetric strain increment
  double p[6] = {};     // mean pressure
  double q[6] = {};     // deviator stress
  double devp[6] = {};  // plastic volumetric strain increment
  int yielded = 0;
};
thread_local CamWork work;

double ShearFromPoisson(double kt, double nu) {
  return 3.0 * kt * (1.0 - 2.0 * nu) / (2.0 * (1.0 + nu));
}

void Initialise(Real* b, const ZoneModelState& st) {
  if (b[w::MP1] == 0.0) b[w::MP1] = 1.0;
  const double p1 = b[w::MP1], pc = b[w::MPC], vl = b[w::MV_L];
  const double kappa = b[w::KAPPA], lambda = b[w::LAMBDA];
  if (!(p1 >= 0.0 && pc > 0.0 && vl >= 1.0 && kappa != 0.0 && kappa != lambda)) {
    RAISE(err::kBadPlasticProps);
    return;
  }
  const double p = -(st.zs11 + st.zs22 + st.zs33) / 3.0;
  if (b[w::MV0] == 0.0) {
    if (p <= 0.0) {
      RAISE(err::kCamClayMeanStress);
      return;
    }
    const double vi = vl - lambda * std::log(pc / p1) + kappa * std::log(pc / p);
    if (vi < 1.0) {
      RAISE(err::kSpecificVolume);
      return;
    }
    b[w::MV0] = static_cast<Real>(vi);
  }
  const double nu = b[w::POISS];
  if (b[w::BULK_CURRENT] == 0.0) {
    if (p <= 0.0) {
      RAISE(err::kCamClayMeanStress);
      return;
    }
    b[w::BULK_CURRENT] = static_cast<Real>(p * b[w::MV0] / kappa);
    if (nu != 0.0) b[w::SHEAR_MOD] = static_cast<Real>(ShearFromPoisson(b[w::BULK_CURRENT], nu));
  }
  if (b[w::SHEAR_MOD] == 0.0 && nu != 0.0)
    b[w::SHEAR_MOD] = static_cast<Real>(ShearFromPoisson(b[w::BULK_CURRENT], nu));
}

// p and q of principal stresses (compression positive).
void Invariants(const double (&sg)[3], double& p, double& q) {
  p = (sg[0] + sg[1] + sg[2]) / 3.0;
  const double d12 = sg[0] - sg[1], d23 = sg[1] - sg[2], d31 = sg[2] - sg[0];
  q = std::sqrt(0.5 * (d12 * d12 + d23 * d23 + d31 * d31));
}

// The zone update at its last active call, from the means of the sub-zone slots.
void ZoneUpdate(Real* b, int from, int to) {
  const double p = soften::Mean(work.p, from, to), q = soften::Mean(work.q, from, to);
  const double dev = soften::Mean(work.dev, from, to);
  const double devp = soften::Mean(work.devp, from, to);
  if (p <= 0.0) {
    RAISE(err::kCamClayTension);
    return;
  }
  b[w::CAM_P] = static_cast<Real>(p);
  b[w::CAM_Q] = static_cast<Real>(q);
  b[w::EV_TOT] = static_cast<Real>(b[w::EV_TOT] + dev);
  b[w::EV_PLASTIC] = static_cast<Real>(b[w::EV_PLASTIC] + devp);
  const double v = (static_cast<double>(b[w::EV_TOT]) + 1.0) * b[w::MV0];
  const double kt = p * v / b[w::KAPPA];
  b[w::SV] = static_cast<Real>(v);
  b[w::BULK_CURRENT] = static_cast<Real>(kt);
  if (v < 1.0) {
    RAISE(err::kSpecificVolume);
    return;
  }
  if (kt > b[w::BULK_MOD]) {
    RAISE(err::kTangentBulk);
    return;
  }
  const double p1 = b[w::MP1], kappa = b[w::KAPPA], lambda = b[w::LAMBDA];
  if (work.yielded == 1) {
    double pc = p1 * std::exp((b[w::MV_L] - (v + kappa * std::log(p / p1))) / (lambda - kappa));
    if (pc < 2.01 * p1) pc = 2.01 * p1;
    b[w::MPC] = static_cast<Real>(pc);
  }
  const double nu = b[w::POISS];
  if (nu != 0.0) {
    b[w::SHEAR_MOD] = static_cast<Real>(ShearFromPoisson(b[w::BULK_CURRENT], nu));
  } else {
    if (1.5 * kt < b[w::SHEAR_MOD]) b[w::SHEAR_MOD] = static_cast<Real>(1.5 * kt);
    if (b[w::SHEAR_MOD] < 0.0) b[w::SHEAR_MOD] = 0;
  }
}

void Update(Real* b, ZoneModelState& st) {
  const int n = soften::SubZone(st);
  if (n == 1 || n == 5 || (n == 3 && zpf.ioffab != 0)) work.yielded = 0;
  st.zvisc = 1.0;
  work.dev[n] = st.zde11 + st.zde22 + st.zde33;
  if (b[w::STATE] != 0.0) b[w::STATE] = 2;

  const double kt = b[w::BULK_CURRENT], g = b[w::SHEAR_MOD];
  mohrcore::Moduli m;
  m.a1 = kt + 4.0 * g / 3.0;
  m.a2 = kt - 2.0 * g / 3.0;
  m.g2 = 2.0 * g;
  mohrcore::Trial(m, st);

  // Principal stresses of the trial, compression positive: the in-plane pair, then zz.
  const double mid = 0.5 * (st.zs11 + st.zs22);
  const double dxy = st.zs11 - st.zs22;
  const double r = 0.5 * std::sqrt(dxy * dxy + 4.0 * st.zs12 * st.zs12);
  double sg[3] = {-(mid - r), -(mid + r), -st.zs33};
  double p, q;
  Invariants(sg, p, q);
  const double mm = b[w::MM], m2 = mm * mm, pc = b[w::MPC], p1 = b[w::MP1];
  const double f = q * q + m2 * p * (p - pc);
  double eta[3];
  for (int i = 0; i < 3; ++i)
    eta[i] = (2.0 * p - pc) * m2 / 3.0 + (2.0 * sg[i] - sg[(i + 1) % 3] - sg[(i + 2) % 3]);
  const double el = eta[0] + eta[1] + eta[2];

  double delta = 0;
  bool plastic = true;
  if (p < 0.001 * p1) {  // tensile pressure: back to a small compressive pressure
    work.yielded = 1;
    if (el == 0.0) {
      RAISE(err::kCamClayEnvelope);
      return;
    }
    delta = (p - 0.001 * p1) / (kt * el);
  } else if (f <= 0.0) {
    work.p[n] = p;
    work.q[n] = q;
    work.devp[n] = 0;
    plastic = false;
  } else {
    work.yielded = 1;
    const double d12 = eta[0] - eta[1], d23 = eta[1] - eta[2], d31 = eta[2] - eta[0];
    const double a = el * el * kt * kt * m2 + 2.0 * g * g * (d12 * d12 + d23 * d23 + d31 * d31);
    const double bb = el * (2.0 * g - (2.0 / 3.0) * m2 * kt) * (sg[0] + sg[1] + sg[2]) +
                      m2 * kt * pc * el -
                      6.0 * g * (sg[0] * eta[0] + sg[1] * eta[1] + sg[2] * eta[2]);
    const double s = std::fmax(std::fabs(a), std::fabs(bb));
    const double disc = s == 0.0 ? -1.0 : (bb / s) * (bb / s) - 4.0 * (f / s) * (a / s);
    if (disc < 0.0 || a == 0.0) {
      RAISE(err::kCamClayEnvelope);
      return;
    }
    const double root = s * std::sqrt(disc);
    const double d1 = (root - bb) / (2.0 * a), d2 = (-bb - root) / (2.0 * a);
    delta = std::fabs(d1) >= std::fabs(d2) ? d2 : d1;
    if (delta < 0.0) delta = 0;
  }
  if (plastic) {
    const double c1 = m.a1, c2 = m.a2;
    for (int i = 0; i < 3; ++i)
      sg[i] -= delta * (c1 * eta[i] + c2 * (eta[(i + 1) % 3] + eta[(i + 2) % 3]));
    b[w::STATE] = 1;
    Invariants(sg, p, q);
    work.p[n] = p;
    work.q[n] = q;
    work.devp[n] = delta * el;
    // Back to the axes: the in-plane pair keeps the directions of the trial.
    mohrcore::Principal pr;
    pr.zz = mohrcore::ZzRank::kSig3;
    pr.sig1 = -sg[0];
    pr.sig2 = -sg[1];
    pr.sig3 = -sg[2];
    if (r != 0.0) {
      pr.cs = dxy / (-2.0 * r);
      pr.sn = 2.0 * st.zs12 / (-2.0 * r);
    }
    mohrcore::BackToAxes(pr, st);
    st.zvisc = 0.0;
  }

  int from = 0, to = 0;
  if (soften::LastCall(n, from, to)) ZoneUpdate(b, from, to);
}

}  // namespace

void CMCAMCL(Real* A, int32_t*, int32_t blk, ModelService service, ZoneModelState& st) {
  Real* b = A + blk;
  switch (service) {
    case ModelService::kStressUpdate:
      Update(b, st);
      return;
    case ModelService::kModuli:
      mmod.cmod = b[w::BULK_MOD] + 4.0 * static_cast<double>(b[w::SHEAR_MOD]) / 3.0;
      mmod.gmod = b[w::SHEAR_MOD];
      return;
    case ModelService::kIsotropicStress: {
      const double kt = b[w::BULK_CURRENT];
      st.ztsa = kt * st.ztea;
      st.ztsb = kt * st.zteb;
      st.ztsc = kt * st.ztec;
      st.ztsd = kt * st.zted;
      return;
    }
    case ModelService::kHysteresis:
      mmod.ihysok = 0;
      return;
    default:  // initialise, also for any other service
      Initialise(b, st);
      return;
  }
}
