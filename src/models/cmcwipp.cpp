// The crushed-salt model (model 13): the salt creep law on the deviator, plus volumetric
// consolidation creep under compression. The density grows as the salt compacts (never
// beyond the intact density ρf), and the moduli follow it exponentially from their
// intact values b_f and s_f.
#include <algorithm>
#include <cmath>

#include "frame/errors.h"
#include "models/blockwords.h"
#include "models/creepcore.h"
#include "models/elastic.h"
#include "models/modelif.h"
#include "models/softening.h"
#include "records/gpb.h"

namespace {

namespace w = mw::cwipp;

// Primary strain and density of the latest call of each sub-zone (slots 1..5).
struct CwippWork {
  double primary[6] = {};
  double density[6] = {};
};
thread_local CwippWork work;

// Fits the exponents of the moduli laws to the current moduli (bulk modulus K, shear
// modulus g) and density, and sets the moduli from them; at the intact density the
// moduli are the intact ones and the exponents 0.
void FitModuli(Real* b, double g) {
  const double rho = b[w::RHO], rhof = b[w::D_F];
  const double bf = b[w::B_F], sf = b[w::S_F];
  if (rho == rhof) {
    b[w::S_K1] = 0;
    b[w::S_G1] = 0;
    b[w::BULK_MOD] = static_cast<Real>(bf);
    b[w::SHEAR_MOD] = static_cast<Real>(sf);
    return;
  }
  const double gap = rhof - rho;
  const double sk1 = std::log(bf / static_cast<double>(b[w::BULK_MOD])) / gap;
  const double sg1 = std::log(sf / g) / gap;
  b[w::S_K1] = static_cast<Real>(sk1);
  b[w::S_G1] = static_cast<Real>(sg1);
  const double k = bf * std::exp(-sk1 * gap);
  b[w::BULK_MOD] = static_cast<Real>(k);
  b[w::SHEAR_MOD] = static_cast<Real>(std::max(0.0, std::min(sf * std::exp(-sg1 * gap), 1.5 * k)));
}

void Initialise(Real* b) {
  if (b[w::RHO] <= 0) {
    RAISE(err::kBadSaltProps);
    return;
  }
  b[w::RHO] = std::min(b[w::RHO], b[w::D_F]);
  if (b[w::S_K1] == 0 || b[w::S_G1] == 0) FitModuli(b, b[w::SHEAR_MOD]);
  if (b[w::D_F] == 0) {
    RAISE(err::kBadSaltProps);
    return;
  }
  b[w::FRAC_D] = static_cast<Real>(static_cast<double>(b[w::RHO]) / b[w::D_F]);
}

// Zone state from the means over the sub-zones [from, to] at the zone's last call.
void EndOfZone(Real* b, int from, int to) {
  b[w::E_PRIMARY] = static_cast<Real>(soften::Mean(work.primary, from, to));
  if (from == 5) return;
  const double rhof = b[w::D_F];
  const double rho = std::min(std::max(soften::Mean(work.density, from, to),
                                       static_cast<double>(b[w::RHO])), rhof);
  b[w::RHO] = static_cast<Real>(rho);
  b[w::FRAC_D] = static_cast<Real>(rho / rhof);
  const double sk1 = b[w::S_K1], sg1 = b[w::S_G1];
  const double bf = b[w::B_F], sf = b[w::S_F];
  if (sk1 == 0 && sg1 == 0) {
    b[w::BULK_MOD] = static_cast<Real>(bf);
    b[w::SHEAR_MOD] = static_cast<Real>(sf);
    return;
  }
  const double k = bf * std::exp(sk1 * (rho - rhof));
  b[w::BULK_MOD] = static_cast<Real>(k);
  b[w::SHEAR_MOD] = static_cast<Real>(std::max(0.0, std::min(sf * std::exp(sg1 * (rho - rhof)), 1.5 * k)));
}

void Update(Real* b, ZoneModelState& st) {
  const int n = soften::SubZone(st);
  work.primary[n] = b[w::E_PRIMARY];
  if (b[w::S_K1] == 0 || b[w::S_G1] == 0)
    FitModuli(b, static_cast<double>(b[w::SHEAR_MOD]) * st.zhfac);
  const double k = b[w::BULK_MOD];
  const double g2 = 2.0 * static_cast<double>(b[w::SHEAR_MOD]) * st.zhfac;
  const double rho = b[w::RHO], rhof = b[w::D_F];
  const double fd = b[w::FRAC_D];
  const double dt = sc.crdt;
  const creep::SaltLaw law = creep::SaltConstants(b, st);
  const creep::Split p = creep::SplitCall(st);

  // Consolidation: a half-step solution for the volumetric creep and the new mean.
  double dec = 0.0, smn = p.sm + k * p.dv;
  if (rho < rhof && p.sm < 0.0) {
    const double b0 = b[w::B0_SK], b1 = b[w::B1_SK], b2 = b[w::B2_SK];
    const double c = b0 * dt * std::exp(b2 * rho) * (1.0 + (1.0 - b2 * rho) * p.dv / 2.0) / rho;
    const double e1 = std::exp(-b1 * p.sm);
    const double c0 = c * (1.0 - e1);
    const double wgt = c * b1 * e1 / 2.0;
    const double kh = k * std::exp(-rho * static_cast<double>(b[w::S_K1]) * p.dv / 2.0);
    const double dn = 1.0 + kh * wgt;
    if (dn != 0.0) {
      const double dsm = (p.dv - c0) * kh / dn;
      dec = c0 + wgt * dsm;
      smn = p.sm + dsm;
    } else {
      dec = b0 * dt * std::exp(b2 * rho) * (1.0 - e1) / rho;
      smn = p.sm + k * (p.dv - dec);
    }
  }

  const double ep0 = work.primary[n];
  creep::Dev s = p.s;
  double ep = ep0;
  for (int pass = 0; pass < 4; ++pass) {
    const creep::Dev bar = pass == 0 ? p.s : creep::Mean(p.s, s);
    const double epbar = pass == 0 ? ep0 : 0.5 * (ep0 + ep);
    const double sum = creep::Square(bar);
    creep::Dev dc;
    double rp = 0.0;
    if (std::fabs(sum) > p.sm * p.sm * 1.0e-6) {
      const double sv = creep::kRoot15 * std::sqrt(sum);
      const double rs = creep::SteadyRate(law, fd > 0.0 ? sv / fd : sv, false);
      rp = creep::PrimaryRate(law, rs, epbar);
      dc = creep::Scaled(bar, ((rs + rp) * 1.5 * dt - dec) / sv);
    }
    s = creep::Relax(p, g2, dc);
    ep = ep0 + rp * dt;
  }
  creep::Store(s, smn, st);
  work.primary[n] = ep;
  work.density[n] = rho / (1.0 + p.dv);
  int from = 0, to = 0;
  if (soften::LastCall(n, from, to)) EndOfZone(b, from, to);
}

}  // namespace

void CMCWIPP(Real* A, int32_t*, int32_t blk, ModelService service, ZoneModelState& st) {
  Real* b = A + blk;
  creep::Serve(service, st, b[w::B_F], b[w::S_F], b[w::BULK_MOD], 0, [&] { Update(b, st); },
               [&] { Initialise(b); });
}
