// Pieces shared by the creep models (viscous, power, the three salt models): the split
// of a call into mean and deviatoric parts, the four-pass creep loop of the power and
// salt laws, and the salt law's rates and temperature factor.
#pragma once
#include <cmath>

#include "frame/constants.h"
#include "models/blockwords.h"
#include "models/elastic.h"
#include "models/modelif.h"
#include "records/gpb.h"

namespace creep {

// sqrt(1.5) as the creep laws write it.
inline constexpr double kRoot15 = 1.224744871392;

// Deviatoric stresses or strains (11, 22, 33, 12).
struct Dev {
  double d11 = 0, d22 = 0, d33 = 0, d12 = 0;
};

// A call split into its mean and deviatoric parts: volumetric increment, deviatoric
// increments, old mean stress and old deviator. third is the factor that takes the mean.
struct Split {
  double dv = 0;  // de11 + de22 + de33
  Dev de;         // deviatoric strain increments (de12 as given)
  double sm = 0;  // old mean stress
  Dev s;          // old deviator (s12 as given)
};

inline Split SplitCall(const ZoneModelState& st, double third = 1.0 / 3.0) {
  Split p;
  p.dv = st.zde11 + st.zde22 + st.zde33;
  p.de = {st.zde11 - p.dv * third, st.zde22 - p.dv * third, st.zde33 - p.dv * third, st.zde12};
  p.sm = (st.zs11 + st.zs22 + st.zs33) * third;
  p.s = {st.zs11 - p.sm, st.zs22 - p.sm, st.zs33 - p.sm, st.zs12};
  return p;
}

// The new stresses: a deviator plus a mean.
inline void Store(const Dev& s, double sm, ZoneModelState& st) {
  st.zs11 = s.d11 + sm;
  st.zs22 = s.d22 + sm;
  st.zs33 = s.d33 + sm;
  st.zs12 = s.d12;
}

// s11^2 + s22^2 + s33^2 + 2 s12^2.
inline double Square(const Dev& s) {
  return s.d11 * s.d11 + s.d22 * s.d22 + s.d33 * s.d33 + 2.0 * s.d12 * s.d12;
}

inline Dev Mean(const Dev& a, const Dev& b) {
  return {0.5 * (a.d11 + b.d11), 0.5 * (a.d22 + b.d22), 0.5 * (a.d33 + b.d33),
          0.5 * (a.d12 + b.d12)};
}

// old + 2G (de - dc - dp): the deviator after a pass that takes off the creep increments
// dc and the plastic increments dp.
inline Dev Relax(const Split& p, double g2, const Dev& dc, const Dev& dp = Dev{}) {
  return {p.s.d11 + g2 * (p.de.d11 - dc.d11 - dp.d11), p.s.d22 + g2 * (p.de.d22 - dc.d22 - dp.d22),
          p.s.d33 + g2 * (p.de.d33 - dc.d33 - dp.d33), p.s.d12 + g2 * (p.de.d12 - dc.d12 - dp.d12)};
}

inline Dev Scaled(const Dev& s, double f) { return {f * s.d11, f * s.d22, f * s.d33, f * s.d12}; }

// Arrhenius factor exp(-Q / (R T)); 0 when R T is 0 (no temperature, or the gas constant
// left at its default 0).
inline double Arrhenius(double q, double r, double temp) {
  const double rt = r * temp;
  return rt == 0.0 ? 0.0 : std::exp(-q / rt);
}

// Constants of the salt creep law of one call.
struct SaltLaw {
  double d = 0, n = 0, e = 0;  // steady rate D sigma^n E
  double a = 0, b = 0;         // primary factors
  double estar = 0;            // transition rate of the primary law
};

// Steady-state rate at the von Mises stress sv; rescaled above 1e6 so that the power
// stays in range.
inline double SteadyRate(const SaltLaw& w, double sv, bool rescale) {
  if (rescale && sv > 1.0e6) return w.d * std::pow(1.0e6, w.n) * std::pow(sv * 1.0e-6, w.n) * w.e;
  return w.d * std::pow(sv, w.n) * w.e;
}

// Primary rate from the steady rate and the primary strain ep.
inline double PrimaryRate(const SaltLaw& w, double es, double ep) {
  return es >= w.estar ? (w.a - w.b * ep) * es : w.a * es - w.b * w.estar * ep;
}

}  // namespace creep

// The salt law of a block (words of the wipp model, shared by cwipp and pwipp), with the
// zone temperature: the mean corner temperature under CONFIG thermal, else the block's
// own temperature.

namespace creep {

inline SaltLaw SaltConstants(const Real* b, const ZoneModelState& st) {
  namespace w = mw::wipp;
  const double temp = cfg.itherm != 0 ? st.ztemp : static_cast<double>(b[w::TEMP_WIPP]);
  SaltLaw law;
  law.d = b[w::D_WIPP];
  law.n = b[w::N_WIPP];
  law.e = Arrhenius(b[w::ACT_ENERGY], b[w::GAS_C], temp);
  law.a = b[w::A_WIPP];
  law.b = b[w::B_WIPP];
  law.estar = b[w::E_DOT_STAR];
  return law;
}

// The services of a creep model: the stress update, the moduli (bulk k plus 4/3 of the
// shear modulus g), the isotropic stress of the bulk modulus kIso, the hysteresis answer
// and, for any other service, initialisation.
template <class UpdateFn, class InitFn>
void Serve(ModelService service, ZoneModelState& st, double k, double g, double kIso,
           int32_t hysok, UpdateFn update, InitFn init) {
  switch (service) {
    case ModelService::kStressUpdate: update(); return;
    case ModelService::kModuli: mmod.cmod = k + static_cast<double>(c4by3) * g; return;
    case ModelService::kIsotropicStress: ElasticIsotropicStress(st, kIso, 0.0, false); return;
    case ModelService::kHysteresis: mmod.ihysok = hysok; return;
    default: init(); return;
  }
}

}  // namespace creep
