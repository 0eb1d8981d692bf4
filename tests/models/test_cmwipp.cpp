// The salt creep models: the steady-state rate with its temperature factor under constant
// stress, the primary law, the gas constant left at 0, the zone state averaged at the
// last sub-zone call, crushed-salt consolidation and density, and the creep model with
// Drucker-Prager plasticity.
#include <algorithm>
#include <cmath>

#include "models/blockwords.h"
#include "modeltest.h"
#include "records/mechstate.h"

namespace {

namespace w = mw::wipp;

constexpr double kTol = kDoubleBuild ? 1e-10 : 2e-6;
void Near(double got, double want, const char* what = "") {
  EXPECT_NEAR(got, want, kTol * std::max(1.0, std::fabs(want))) << what;
}

class Salt : public modeltest::Harness {
 protected:
  // G = 1e9, K = 2e9 and the creep law; the other words zero.
  void Law(double gas, double q, double n, double d, double estar, double a, double bw,
           double temp) {
    for (int i = 0; i < size; ++i) b[i] = 0;
    const std::pair<int, double> words[] = {
        {w::SHEAR_MOD, 1e9}, {w::BULK_MOD, 2e9}, {w::GAS_C, gas},    {w::ACT_ENERGY, q},
        {w::N_WIPP, n},      {w::D_WIPP, d},     {w::E_DOT_STAR, estar}, {w::A_WIPP, a},
        {w::B_WIPP, bw},     {w::TEMP_WIPP, temp}};
    for (const auto& [k, v] : words) b[k] = static_cast<Real>(v);
  }
  // Pure shear tau about a mean of -1e6, von Mises stress sqrt(3) tau; the strain increment
  // that matches an equivalent creep rate `rate` over dt.
  static constexpr double kMean = -1e6;
  static double ShearStrain(double rate, double dt) { return rate * std::sqrt(3.0) / 2 * dt; }
};

// Steady-state creep under constant stress: rate D sv^n exp(-Q/(R T)), the temperature
// from the block without CONFIG thermal and the zone's mean temperature with it; the same
// rate above 1e6, where the power is rescaled.
TEST_F(Salt, SteadyRateUnderConstantStress) {
  Use(CMWIPP, w::SIZE);
  const double gas = 8.314, q = 5e4, n = 4.9, d = 1e-31, dt = 1e4;
  sc.crdt = static_cast<Real>(dt);
  struct Case {
    double sv, temp;
    int therm;
  };
  for (const Case& c : {Case{1.5e6, 300, 0}, Case{2.0e6, 300, 0}, Case{2.0e6, 350, 1}}) {
    SCOPED_TRACE(c.sv);
    Law(gas, q, n, d, 0, 0, 0, c.therm ? 10 : c.temp);
    cfg.itherm = c.therm;
    st.ztemp = c.temp;
    const double rate = d * std::pow(c.sv, n) * std::exp(-q / (gas * c.temp));
    ASSERT_GT(ShearStrain(rate, dt), 1e-6);
    const double tau = c.sv / std::sqrt(3.0);
    const double sig[4] = {kMean, kMean, kMean, tau};
    const double de[4] = {0, 0, 0, ShearStrain(rate, dt)};
    ASSERT_EQ(Update(sig, de), 0);
    EXPECT_NEAR(st.zs12, tau, (kDoubleBuild ? 1e-6 : 1e-4) * tau);
    Near(st.zs11, kMean);
    Near(st.zs33, kMean);
  }
}

// The gas constant left at its default 0, or a zero temperature, switches the steady rate
// off (no division by zero): the update is elastic and finite, also with Q = 0.
TEST_F(Salt, NoGasConstantNoSteadyCreep) {
  for (ModelRoutine r : {CMWIPP, CMPWIPP}) {
    Use(r, mw::pwipp::SIZE);
    sc.crdt = 1e4;
    for (double q : {5e4, 0.0}) {
      for (auto [gas, temp] : {std::pair{0.0, 300.0}, std::pair{8.3, 0.0}}) {
        Law(gas, q, 4.9, 5.8e-36, 0, 0, 0, temp);
        if (r == CMPWIPP) {
          b[mw::pwipp::KSHEAR] = 1e12;
          b[mw::pwipp::TENSION] = 1e12;
        }
        const double sig[4] = {kMean, kMean, kMean, 1e6}, de[4] = {0, 0, 0, 1e-5};
        ASSERT_EQ(Update(sig, de), 0);
        ASSERT_TRUE(std::isfinite(st.zs12));
        Near(st.zs12, 1e6 + 2e9 * 1e-5);
      }
    }
  }
}

// The primary strain of the latest calls is averaged into e_primary only at the zone's
// last sub-zone call: sub-zone 4 over 1..4, over 3..4 with the pair A-B off, sub-zone 2
// over 1..2 with the pair C-D off. Primary rate A times the steady rate (B = 0).
TEST_F(Salt, PrimaryStrainAveragedAtLastCall) {
  Use(CMWIPP, w::SIZE);
  const double dt = 1e4, gas = 8.314, q = 5e4, n = 3, d = 1e-30, temp = 300;
  sc.crdt = static_cast<Real>(dt);
  const double es = d * std::pow(1.5e6, n) * std::exp(-q / (gas * temp));
  const double tau = 1.5e6 / std::sqrt(3.0);
  const double sig[4] = {kMean, kMean, kMean, tau};
  const double de[4] = {0, 0, 0, ShearStrain(3 * es, dt)};  // steady + primary, A = 2
  struct Case {
    int ab, cd, last;
  };
  for (const Case& c : {Case{0, 0, 4}, Case{1, 0, 4}, Case{0, 1, 2}}) {
    Law(gas, q, n, d, 0, 2, 0, temp);
    b[w::E_PRIMARY] = 1e-3;
    zpf.ioffab = c.ab;
    zpf.ioffcd = c.cd;
    const int first = c.ab ? 3 : 1;
    for (int sub = first; sub <= c.last; ++sub) {
      ASSERT_EQ(Update(sig, de, sub), 0);
      if (sub < c.last) {
        EXPECT_EQ(b[w::E_PRIMARY], static_cast<Real>(1e-3));
      }
    }
    EXPECT_NEAR(st.zs12, tau, 1e-4 * tau);
    Near(b[w::E_PRIMARY], 1e-3 + 2 * es * dt);
  }
  zpf = ZonePairFlags{};
}

// Below the transition rate the primary strain decays at B estar ep: without temperature
// (no steady rate) the passes approach the trapezoidal step ep (1 - c/2) / (1 + c/2).
TEST_F(Salt, PrimaryStrainDecaysWithoutSteadyCreep) {
  Use(CMWIPP, w::SIZE);
  const double dt = 10, estar = 1e-6, bw = 1e3, c = bw * estar * dt;
  Law(8.314, 5e4, 4, 1e-30, estar, 2, bw, 0);
  b[w::E_PRIMARY] = 2e-3;
  sc.crdt = static_cast<Real>(dt);
  const double sig[4] = {kMean, kMean, kMean, 1e6}, de[4] = {0, 0, 0, 0};
  ASSERT_EQ(Update(sig, de), 0);
  EXPECT_NEAR(b[w::E_PRIMARY], 2e-3 * (1 - c / 2) / (1 + c / 2), 2e-3 * (kDoubleBuild ? 1e-8 : 1e-6));
  EXPECT_GT(st.zs12, 1e6);  // a negative primary rate turns the creep increment round
}

// Crushed salt, initialise: density limited to the final density, moduli exponents fitted
// to the given moduli (shear capped at 1.5 K), fractional density; error 209 for a
// density not above 0 or a zero final density.
TEST_F(Salt, CrushedSaltInitialise) {
  namespace c = mw::cwipp;
  Use(CMCWIPP, c::SIZE);
  Props({{c::SHEAR_MOD, 1e8}, {c::BULK_MOD, 2e8}, {c::B_F, 2e10}, {c::S_F, 1e10},
         {c::D_F, 2160}, {c::RHO, 1400}});
  ASSERT_EQ(Init(), 0);
  Near(b[c::S_K1], std::log(100.0) / 760);
  Near(b[c::S_G1], std::log(100.0) / 760);
  Near(b[c::BULK_MOD], 2e8);
  Near(b[c::SHEAR_MOD], 1e8);
  Near(b[c::FRAC_D], 1400.0 / 2160);
  Props({{c::SHEAR_MOD, 9e8}, {c::BULK_MOD, 2e8}, {c::B_F, 2e10}, {c::S_F, 1e10},
         {c::D_F, 2160}, {c::RHO, 3000}});
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(b[c::RHO], 2160);
  EXPECT_EQ(b[c::BULK_MOD], 2e10);
  EXPECT_EQ(b[c::SHEAR_MOD], 1e10);
  EXPECT_EQ(b[c::FRAC_D], 1);
  Props({{c::SHEAR_MOD, 9e8}, {c::BULK_MOD, 2e8}, {c::B_F, 2e10}, {c::S_F, 1e10},
         {c::D_F, 2160}, {c::RHO, 1400}});
  ASSERT_EQ(Init(), 0);
  Near(b[c::SHEAR_MOD], 3e8);  // 1.5 K
  for (auto [rho, df] : {std::pair{0.0, 2160.0}, std::pair{-1.0, 2160.0}, std::pair{1400.0, 0.0}}) {
    Props({{c::SHEAR_MOD, 1e8}, {c::BULK_MOD, 2e8}, {c::B_F, 2e10}, {c::S_F, 1e10}, {c::D_F, df},
           {c::RHO, rho}});
    EXPECT_EQ(Init(), 209);
  }
  mmod = ModelModuli{0, -7, -7};
  ASSERT_EQ(Call(ModelService::kModuli), 0);
  Near(mmod.cmod, 2e10 + 4e10 / 3);  // the intact moduli, whatever the density
  EXPECT_EQ(mmod.gmod, -7);
}

// Crushed salt, consolidation: under compression the mean stress and the volumetric creep
// of the half-step solution satisfy the trapezoidal rule of the consolidation rate
// B0 exp(B2 rho) (1 - exp(-B1 sm)) / rho to second order; under tension or at the final
// density K dv acts alone. The density grows with compaction, never falls and never
// passes the final density; the moduli follow it.
TEST_F(Salt, CrushedSaltConsolidation) {
  namespace c = mw::cwipp;
  Use(CMCWIPP, c::SIZE);
  const double k = 2e8, rho = 1400, rhof = 2160, b0 = 1e-3, b1 = 1e-7, b2 = -3e-3;
  auto setup = [&](double density) {
    Props({{c::SHEAR_MOD, 1e8}, {c::BULK_MOD, k}, {c::B_F, 2e10}, {c::S_F, 1e10},
           {c::D_F, rhof}, {c::RHO, density}, {c::B0_SK, b0}, {c::B1_SK, b1}, {c::B2_SK, b2}});
    ASSERT_EQ(Init(), 0);
  };
  const double dt = 1e3;
  sc.crdt = static_cast<Real>(dt);
  auto rate = [&](double sm) { return b0 * std::exp(b2 * rho) * (1 - std::exp(-b1 * sm)) / rho; };
  setup(rho);
  const double sm0 = -5e6;
  const double sig[4] = {sm0, sm0, sm0, 0}, zero[4] = {0, 0, 0, 0};
  ASSERT_EQ(Update(sig, zero), 0);
  const double sm1 = (st.zs11 + st.zs22 + st.zs33) / 3;
  const double dec = -(sm1 - sm0) / k;  // no strain: the mean falls by K times the creep
  ASSERT_LT(dec, 0);
  EXPECT_NEAR(dec, dt * 0.5 * (rate(sm0) + rate(sm1)), std::fabs(dec) * 1e-3);

  for (double s : {1e6, -1e6}) {  // tension; full density
    setup(s > 0 ? rho : rhof);
    const double kk = b[c::BULK_MOD];
    const double sg[4] = {s, s, s, 0}, de[4] = {-1e-4, -1e-4, 0, 0};
    ASSERT_EQ(Update(sg, de), 0);
    Near((st.zs11 + st.zs22 + st.zs33) / 3, s + kk * -2e-4);
  }

  setup(rho);
  const double comp[4] = {-1e-3, -1e-3, 0, 0};
  for (int sub = 1; sub <= 4; ++sub) ASSERT_EQ(Update(sig, comp, sub), 0);
  Near(b[c::RHO], rho / (1 - 2e-3));
  Near(b[c::FRAC_D], rho / (1 - 2e-3) / rhof);
  Near(b[c::BULK_MOD], 2e10 * std::exp(b[c::S_K1] * (rho / (1 - 2e-3) - rhof)));
  const Real dense = b[c::RHO];
  const double ext[4] = {1e-3, 1e-3, 0, 0};
  for (int sub = 1; sub <= 4; ++sub) ASSERT_EQ(Update(sig, ext, sub), 0);
  EXPECT_EQ(b[c::RHO], dense);
  const double crush[4] = {-0.3, -0.3, 0, 0};
  for (int sub = 1; sub <= 4; ++sub) ASSERT_EQ(Update(sig, crush, sub), 0);
  EXPECT_EQ(b[c::RHO], rhof);
  EXPECT_LE(b[c::SHEAR_MOD], 1.5 * b[c::BULK_MOD]);
}

// Creep with plasticity: the tension is limited to kphi/qphi (kept when qphi = 0); with
// no creep step a trial stress beyond the cone is drawn back towards it with the plastic
// multiplier, the plastic strain grows at the zone's last call; a mean stress beyond the
// tensile strength sets it.
TEST_F(Salt, CreepPlasticity) {
  namespace p = mw::pwipp;
  Use(CMPWIPP, p::SIZE);
  auto props = [&](double qphi, double kphi, double ten) {
    Law(8.314, 5e4, 4, 1e-30, 0, 0, 0, 300);
    b[p::QVOL] = static_cast<Real>(qphi);
    b[p::KSHEAR] = static_cast<Real>(kphi);
    b[p::TENSION] = static_cast<Real>(ten);
  };
  const double zero[4] = {0, 0, 0, 0};
  const double calm[4] = {-1e6, -1e6, -1e6, 0};
  props(0, 1e6, 5e5);
  ASSERT_EQ(Update(calm, zero), 0);
  EXPECT_EQ(b[p::TENSION], 5e5);
  Near(b[p::TAUP], 1e6 - 5e5);
  props(0.5, 1e6, 5e6);
  ASSERT_EQ(Update(calm, zero), 0);
  EXPECT_EQ(b[p::TENSION], 2e6);
  Near(b[p::ALPHAP], std::sqrt(1.25) - 0.5);
  Near(b[p::TAUP], 1e6 - std::sqrt(1.25) * 2e6);
  EXPECT_EQ(b[p::STATE], 0);

  // Shear: G = 1e9, tau of the trial 2e6 against kphi - qphi sm = 1.5e6.
  props(0.5, 1e6, 5e6);
  const double de[4] = {0, 0, 0, 1e-3};
  const double fs0 = 2e6 + 0.5 * -1e6 - 1e6;
  ASSERT_EQ(Update(calm, de, 5), 0);
  const double sm = (st.zs11 + st.zs22 + st.zs33) / 3;
  const double fs = std::fabs(st.zs12) + 0.5 * sm - 1e6;
  EXPECT_LT(std::fabs(fs), 0.1 * fs0);
  EXPECT_EQ(b[p::STATE], 1);
  Near(b[p::E_PLASTIC], 2.5e-4);  // the plastic shear strain of the return

  // Tension: the mean goes to the tensile strength.
  props(0.5, 1e6, 5e6);
  const double pull[4] = {1e-3, 1e-3, 1e-3, 0};
  ASSERT_EQ(Update(calm, pull, 5), 0);
  Near(st.zs11, 2e6);
  Near(st.zs33, 2e6);
  EXPECT_EQ(b[p::STATE], 3);

  mmod = ModelModuli{};
  ASSERT_EQ(Call(ModelService::kHysteresis), 0);
  EXPECT_EQ(mmod.ihysok, 1);
}

}  // namespace
