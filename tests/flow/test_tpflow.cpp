// Two-phase flow: the set-up, the time step, the flow sub-step, the mechanical coupling and
// the zone discharge against closed-form results.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "boundary/apstate.h"
#include "flow/flow.h"
#include "flow/gwflow.h"
#include "flow/tpflow.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "app/session.h"
#include "grid/recaddr.h"
#include "interface/attach.h"
#include "records/gridrec.h"
#include "records/gpb.h"
#include "testutil.h"

namespace {

using testutil::Count;
using testutil::SplitLines;

constexpr bool kSp = !kDoubleBuild;
constexpr double kRel = kSp ? 1e-5 : 1e-9;

std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.9g", v);
  return b;
}

class TpFlow : public ::testing::Test {
 protected:
  MuraSession s{400000};
  Real* A() { return s.A(); }
  int32_t* IA() { return s.IA(); }
  std::string Run(const std::string& lines) { return s.Run(SplitLines(lines)); }
  Real& F(int i, int j, int32_t of) { return A()[GPREC(i, j) + OPTW(of)]; }
  // A tpflow grid of nx by ny unit zones, elastic, with the INITIALIZE line given.
  std::string Build(int nx, int ny, const std::string& ini) {
    return Run("new;config tpflow;grid " + std::to_string(nx) + " " + std::to_string(ny) +
               ";model elastic;prop dens 1 shear 1 bulk 1;ini " + ini);
  }
};

// The set-up: capillary pressure from the saturation, and the clamps of the parameters.
TEST_F(TpFlow, SetUpClampsAndCapillaryLaw) {
  Build(1, 1, "sat 0.5 rsat 0 vga 0.5 vgp0 1e4 pp 0 fmod 1e6 wpermeability 1");
  TPFINIT(A(), IA());
  const double want = 1e4 * std::sqrt(std::pow(0.5, -2.0) - 1.0);
  EXPECT_NEAR(F(1, 1, cfg.oftp2), want, 1e-5 * want);
  EXPECT_NEAR(F(2, 2, cfg.oftp2), want, 1e-5 * want);
  EXPECT_NEAR(F(1, 1, cfg.offmod2), 1e3, 1e3 * kRel);  // f2modulus 0 -> 0.001 fmodulus

  const struct {
    const char* ini;
    int32_t of;
    double want;
  } cases[] = {
      {"rsat 0.95", cfg.ofsres, 0.9}, {"vga 0", cfg.ofvgn, 0.1},     {"vga 2", cfg.ofvgn, 1.0},
      {"vgp0 -5", cfg.ofvgp, 5.0},    {"vgpcw -1", cfg.oftp19, 0.0}, {"sat 2", cfg.ofsat, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    Build(1, 1, std::string(c.ini) + " fmod 1");
    TPFINIT(A(), IA());
    EXPECT_NEAR(F(2, 1, c.of), c.want, 1e-6);
  }

  // vgp0 0: no capillary pressure; a seepage point starts with Pn 0 and Pw = -Pc; a fixed
  // saturation with a free Pn starts saturated with Pn 0; SET onephase leaves Pn alone.
  Build(1, 1, "sat 0.5 vga 0.5 vgp0 0 pp 3 fmod 1");
  TPFINIT(A(), IA());
  EXPECT_NEAR(F(1, 1, cfg.oftp2), 3.0, 1e-6);
  Build(1, 1, "sat 0.5 vga 0.5 vgp0 1e4 pp 3 nwpp 7 fmod 1;fix seepage i 1;fix sat i 2;set onephase on");
  TPFINIT(A(), IA());
  EXPECT_NEAR(F(1, 1, cfg.oftp2), 0.0, 1e-6);
  EXPECT_NEAR(F(1, 1, cfg.ofgpp), -want, 1e-5 * want);
  EXPECT_NEAR(F(2, 1, cfg.oftp2), 0.0, 1e-6);
  EXPECT_NEAR(F(2, 1, cfg.ofsat), 1.0, 1e-6);
  EXPECT_NEAR(F(2, 1, cfg.ofgpp), 3.0, 1e-6);
}

// Relative permeabilities: the corner flows of a zone with equal corner saturations are
// the matrix flows times krw (wetting) and krn x visrat (non-wetting).
TEST_F(TpFlow, RelativePermeabilities) {
  const double m = 0.5, a = 0.5, b = 2.0, sr = 0.2;
  Build(1, 1, "wpermeability 1 fmod 1 visrat 1 vga " + Num(m) + " vgpcw " + Num(a) + " vgpcnw " +
                  Num(b) + " rsat " + Num(sr));
  TPTSTEP(A(), IA(), 0);
  ASSERT_FALSE(ERRFLG());
  tpgrav = TpGravity{};
  const int32_t zs = GPREC(1, 1);
  // Unit potential at corner 1 = (2,2): the flow it drives out of corner 1.
  for (int k = 0; k < 4; ++k) ftmp.p[k] = k == 0 ? 1.0 : 0.0;
  TPZQMAT(A(), IA(), zs);
  const double q1 = ftmp.q[0];
  ASSERT_GT(q1, 0);
  F(2, 2, cfg.ofgpp) = 1;
  F(2, 2, cfg.oftp2) = 1;
  for (int gardner = 0; gardner <= 1; ++gardner) {
    fset.igardn = gardner;
    for (double sw : {0.3, 0.6, 0.95}) {
      SCOPED_TRACE(std::to_string(gardner) + " " + Num(sw));
      for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 2; ++i) F(i, j, cfg.ofsat) = static_cast<Real>(sw);
      F(2, 2, cfg.offlow) = 0;
      F(2, 2, cfg.oftp4) = 0;
      TPZFLOW(A(), IA(), zs);
      const double se = (sw - sr) / (1 - sr);
      const double krw = gardner != 0
                             ? std::exp(-std::pow(std::pow(se, -1 / m) - 1, 1 - m))
                             : std::pow(se, a) * std::pow(1 - std::pow(1 - std::pow(se, 1 / m), m), 2);
      const double krn = std::pow(1 - se, b) * std::pow(1 - std::pow(se, 1 / m), 2 * m);
      EXPECT_NEAR(F(2, 2, cfg.offlow), krw * q1, 1e-5 * q1);
      EXPECT_NEAR(F(2, 2, cfg.oftp4), krn * q1, 1e-5 * q1);
    }
  }
  fset.igardn = 0;
}

// One fluid between two fixed wetting pressures: a linear steady profile, and what one end
// lets in the other lets out.
TEST_F(TpFlow, OnePhaseSteadyRow) {
  Build(4, 1, "wpermeability 1 fmod 1 sat 1;ini pp 1 i 1;fix pp i 1;fix pp i 5;set onephase on"
              ";set mech off");
  const std::string out = Run("step 1000");
  ASSERT_EQ(errs.ierflg, 0);
  EXPECT_EQ(Count(out, " Stable Explicit Flow Timestep = "), 1);
  for (int j = 1; j <= 2; ++j)
    for (int i = 2; i <= 4; ++i) EXPECT_NEAR(F(i, j, cfg.ofgpp), 1.0 - 0.25 * (i - 1), 1e-4) << i;
  EXPECT_NEAR(F(3, 1, cfg.ofsat), 1.0, 1e-6);
  EXPECT_NEAR(aps.apqin, 0.25, 1e-4);
  EXPECT_NEAR(aps.apqout, 0.25, 1e-4);
  EXPECT_LT(flowrat, 1e-3);
  EXPECT_NEAR(sc.gwtime, 1000 * sc.flowdt, (kSp ? 1e-4 : 1e-9) * sc.gwtime);
  // The stable step: pore volume / (conductance x modulus) of an inner point, times 0.8.
  EXPECT_NEAR(sc.flowdt, 0.8 * 0.25 / 2.0, 0.1 * kRel);
  // Zone pore pressure: the corner mean at full saturation.
  EXPECT_NEAR(A()[GPREC(2, 1) + gw::PP], 0.625, 1e-4);

  // A column under gravity drained at the top: Pw = rho_w g depth.
  Build(1, 4, "wpermeability 1e-3 fmod 1e4 sat 1 pp 40000;ini pp 0 j 5;fix pp j 5"
              ";water dens 1000;set grav 10 onephase on mech off");
  Run("step 2000");
  ASSERT_EQ(errs.ierflg, 0);
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 2; ++i) EXPECT_NEAR(F(i, j, cfg.ofgpp), 1e4 * (5 - j), 1.0) << i << " " << j;
}

// At full saturation with a free Pn the coupling is that of single-phase flow.
TEST_F(TpFlow, MechanicalCouplingSaturated) {
  const double kw = 2e6, dv = -1e-4;  // compression
  Build(2, 2, "wpermeability 1 sat 1 fmod " + Num(kw));
  TPFINIT(A(), IA());
  TPTSTEP(A(), IA(), 0);
  ASSERT_FALSE(ERRFLG());
  const double v = F(2, 2, cfg.ofgw3);
  EXPECT_NEAR(v, 0.5, 0.5 * kRel);
  F(2, 2, cfg.offlow) = static_cast<Real>(dv);
  TPMECH(A(), IA());
  EXPECT_NEAR(F(2, 2, cfg.ofgpp), -kw * dv / v, -kw * dv / v * 1e-5);
  EXPECT_NEAR(F(2, 2, cfg.ofsat), 1.0, 1e-6);
  EXPECT_EQ(F(2, 2, cfg.offlow), 0);
  EXPECT_EQ(F(1, 1, cfg.ofgpp), 0);
  // Expansion below the tension limit: gas enters, Pn becomes 0 and the saturation follows
  // the inverse capillary law, Pc(Sw) = -Pw.
  const double p0 = 1e4, m = 0.5;
  Run("ini vgp0 " + Num(p0) + " vga " + Num(m) + " pp 0 nwpp 0");
  TPFINIT(A(), IA());
  F(2, 2, cfg.offlow) = static_cast<Real>(p0 * v / kw);
  TPMECH(A(), IA());
  EXPECT_NEAR(F(2, 2, cfg.ofgpp), -p0, p0 * 1e-5);
  EXPECT_EQ(F(2, 2, cfg.oftp2), 0);
  const double sw = std::pow(1.0 + std::pow(1.0, 1 / (1 - m)), -m);
  EXPECT_NEAR(F(2, 2, cfg.ofsat), sw, 1e-6);
  EXPECT_NEAR(p0 * std::pow(std::pow(sw, -1 / m) - 1, 1 - m), p0, p0 * 1e-6);

  // A fixed wetting pressure keeps its volume change for the next flow sub-step.
  Run("fix pp i 2 j 2");
  F(2, 2, cfg.offlow) = static_cast<Real>(dv);
  TPMECH(A(), IA());
  EXPECT_EQ(F(2, 2, cfg.offlow), static_cast<Real>(dv));
}

// A seepage point never keeps a positive wetting pressure; a zone with visrat 0 moves no
// non-wetting fluid.
TEST_F(TpFlow, SeepageAndViscosityRatio) {
  Build(4, 1, "wpermeability 1 fmod 1 f2modulus 1 sat 1;ini pp 1 i 1;fix pp i 1;fix seepage i 5"
              ";set mech off");
  for (int n = 0; n < 4; ++n) {
    Run("step 100");
    ASSERT_EQ(errs.ierflg, 0);
    for (int j = 1; j <= 2; ++j) {
      EXPECT_LE(F(5, j, cfg.ofgpp), 0.0);
      EXPECT_EQ(F(5, j, cfg.oftp2), 0);
    }
  }
  EXPECT_NEAR(F(3, 1, cfg.ofgpp), 0.5, 1e-3);
  EXPECT_NEAR(aps.apqin, aps.apqout, 1e-3);

  // A gradient of the non-wetting pressure drives non-wetting flow only with visrat > 0.
  for (double visrat : {0.0, 1.0}) {
    Build(2, 1, "wpermeability 1 fmod 1 sat 0.5 vga 0.5 visrat " + Num(visrat) +
                    ";ini nwpp 1 i 1;fix nwpp i 1;set mech off");
    Run("step 10");
    ASSERT_EQ(errs.ierflg, 0);
    // Non-wetting outflows of the free points.
    double moved = 0;
    for (int j = 1; j <= 2; ++j)
      for (int i = 2; i <= 3; ++i) moved += std::fabs(F(i, j, cfg.oftp36));
    if (visrat == 0.0) {
      EXPECT_EQ(moved, 0);
    } else {
      EXPECT_GT(moved, 0);
    }
  }
}

// Attached grid points: a group is updated as one point (a fixed member fixes it), a tied
// point follows its masters and passes its volume change to them.
TEST_F(TpFlow, AttachedPoints) {
  const double kw = 10;
  Build(2, 1, "wpermeability 1 sat 1 fmod " + Num(kw) + ";set onephase on");
  TPFINIT(A(), IA());
  TPTSTEP(A(), IA(), 0);
  ASSERT_FALSE(ERRFLG());
  auto record = [&](int32_t size) {
    int32_t r = 0;
    GETMEM(A(), IA(), size, r);
    for (int w = 0; w < size; ++w) IA()[r + w] = 0;
    return r;
  };
  // (2,2) tied to (1,2) and (3,2) by halves; (2,1) and (3,1) a group.
  const int32_t t = record(atw::SIZE), g = record(atw::SIZE);
  const int32_t m1 = record(amw::SIZE), m2 = record(amw::SIZE);
  IA()[t + atw::SLAVE] = GPINDEX(2, 2);
  IA()[t + atw::M1] = GPINDEX(1, 2);
  IA()[t + atw::M2] = GPINDEX(3, 2);
  A()[t + atw::W1] = 0.5;
  A()[t + atw::W2] = 0.5;
  IA()[t + atw::LINK] = g;
  IA()[g + atw::MEMBERS] = m1;
  IA()[m1 + amw::LINK] = m2;
  IA()[m1 + amw::GP] = GPINDEX(2, 1);
  IA()[m2 + amw::GP] = GPINDEX(3, 1);
  mp.iatpnt = t;
  for (auto [i, j] : {std::pair{2, 2}, {2, 1}, {3, 1}}) IA()[GPREC(i, j) + gw::FLAGS] |= gf::ATTACHED;
  const double vg = double(F(2, 1, cfg.ofgw3)) + F(3, 1, cfg.ofgw3), v1 = F(1, 2, cfg.ofgw3);

  // Flow: the group takes in 2 in all.
  sc.flowdt = 0.1;
  F(1, 2, cfg.ofgpp) = 1;
  F(3, 2, cfg.ofgpp) = 3;
  F(2, 1, cfg.ofgpp) = 0;
  F(3, 1, cfg.ofgpp) = 2;
  F(2, 1, cfg.offlow) = -0.5;
  F(3, 1, cfg.offlow) = -1.5;
  TPGSTEP(A(), IA());
  const double pg = 1.0 + 2 * 0.1 * kw / vg;
  EXPECT_NEAR(F(2, 1, cfg.ofgpp), pg, 1e-5 * pg);
  EXPECT_NEAR(F(3, 1, cfg.ofgpp), pg, 1e-5 * pg);
  EXPECT_NEAR(F(2, 2, cfg.ofgpp), 2.0, 1e-6);
  // A fixed member: the group keeps the mean, and the flow goes to the totals.
  Run("fix pp i 3 j 1");
  F(2, 1, cfg.ofgpp) = 0;
  F(3, 1, cfg.ofgpp) = 2;
  F(2, 1, cfg.offlow) = -0.5;
  F(3, 1, cfg.offlow) = -1.5;
  aps.apqin = aps.apqout = 0;
  TPGSTEP(A(), IA());
  EXPECT_NEAR(F(2, 1, cfg.ofgpp), 1.0, 1e-6);
  EXPECT_NEAR(F(3, 1, cfg.ofgpp), 1.0, 1e-6);
  EXPECT_NEAR(aps.apqout, 2.0, 1e-6);

  // Mechanics: the tied point's compression goes to its masters by halves, which take it
  // into their next update.
  F(1, 2, cfg.ofgpp) = 0;
  F(3, 2, cfg.ofgpp) = 0;
  F(2, 2, cfg.offlow) = -0.02;
  TPMECH(A(), IA());
  EXPECT_NEAR(F(1, 2, cfg.offlow), -0.01, 1e-9);
  EXPECT_EQ(F(1, 2, cfg.ofgpp), 0);
  TPMECH(A(), IA());
  EXPECT_NEAR(F(1, 2, cfg.ofgpp), kw * 0.01 / v1, 1e-5 * kw * 0.01 / v1);
  EXPECT_NEAR(F(2, 2, cfg.ofgpp), F(1, 2, cfg.ofgpp), 1e-6);
  EXPECT_EQ(F(2, 2, cfg.offlow), 0);
  mp.iatpnt = 0;
}

// Specific discharge: Darcy's law for a uniform gradient; (0, 0) on a null zone; the
// accumulators are left as they were.
TEST_F(TpFlow, ZoneDischarge) {
  Build(2, 1, "wpermeability 2 fmod 1 sat 1 visrat 1;model null i 2");
  TPFINIT(A(), IA());
  TPTSTEP(A(), IA(), 0);
  ASSERT_FALSE(ERRFLG());
  tpgrav = TpGravity{};
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i) {
      F(i, j, cfg.ofgpp) = static_cast<Real>(3.0 - 1.5 * i);  // dPw/dx = -1.5
      F(i, j, cfg.oftp2) = static_cast<Real>(0.5 * j);        // dPn/dy = 0.5
      F(i, j, cfg.offlow) = static_cast<Real>(10 * i + j);
      F(i, j, cfg.oftp4) = static_cast<Real>(-10 * i - j);
    }
  double qx = 0, qy = 0;
  ZQFLOW2(A(), IA(), GPREC(1, 1), qx, qy, 1);
  EXPECT_NEAR(qx, 3.0, 1e-5);
  EXPECT_NEAR(qy, 0.0, 1e-5);
  // Non-wetting: Sw = 1 gives krn = 0.
  ZQFLOW2(A(), IA(), GPREC(1, 1), qx, qy, 2);
  EXPECT_NEAR(qx, 0.0, 1e-9);
  EXPECT_NEAR(qy, 0.0, 1e-9);
  for (int p = 1; p <= 2; ++p) {
    qx = qy = 7;
    ZQFLOW2(A(), IA(), GPREC(2, 1), qx, qy, p);
    EXPECT_EQ(qx, 0);
    EXPECT_EQ(qy, 0);
  }
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(F(i, j, cfg.offlow), static_cast<Real>(10 * i + j));
      EXPECT_EQ(F(i, j, cfg.oftp4), static_cast<Real>(-10 * i - j));
    }

  // TALO reads the same discharges.
  const std::string out = Run("def q;q = xflow(1,1) + 10 * xnwflow(1,1);end;print q");
  EXPECT_NE(out.find(" q =   3.000E+00"), std::string::npos) << out;
}

// The time step: its lines, the user step whatever SET implicit holds, and the errors.
TEST_F(TpFlow, TimeStepLinesAndErrors) {
  Build(4, 1, "wpermeability 1 fmod 1 sat 1;set mech off");
  std::string out = Run("step 1");
  EXPECT_NE(out.find("\n Stable Explicit Flow Timestep =   1.000E-01\n\n Flow Timestep Used =   1.000E-01\n\n"),
            std::string::npos)
      << out;

  for (const char* implicit : {"off", "on"}) {
    SCOPED_TRACE(implicit);
    Build(4, 1, "wpermeability 1 fmod 1 sat 1;set mech off");
    out = Run(std::string("set implicit ") + implicit + " gwdt 1;step 1");
    EXPECT_NE(out.find(" *** Warning! User specified flow timestep\n"
                       " ***          has been set to  1.0000E-01\n"
                       " ***          to ensure stability\n\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(fset.iflwdt, 0);
    EXPECT_NEAR(sc.flowdt, 0.1, 0.1 * kRel);
  }
  out = Run("set gwdt 0.05;step 1");
  EXPECT_EQ(Count(out, "Warning"), 0) << out;
  EXPECT_NEAR(sc.flowdt, 0.05, 0.05 * kRel);

  // No fluid modulus: error 149; one grid point without one: error 149 too (its update
  // would divide by it).
  Build(4, 1, "wpermeability 1 sat 1;set mech off");
  out = Run("step 1");
  EXPECT_EQ(errs.ierlst, 149);
  EXPECT_NE(out.find(" *** Fluid modulus or permeability is zero;\n"), std::string::npos) << out;
  Build(4, 1, "wpermeability 1 fmod 1 sat 1;ini fmod 0 i 3 j 2;set mech off");
  sc.flowdt = 5;
  Run("step 1");
  EXPECT_EQ(errs.ierlst, 149);
  EXPECT_EQ(sc.flowdt, 5);
  EXPECT_EQ(sc.ncycle, 0);

  // No pore volume: error 150. Both triangle pairs off: error 21 at the zone.
  Build(2, 1, "wpermeability 1 fmod 1 sat 1 poro 0;set mech off");
  Run("step 1");
  EXPECT_EQ(errs.ierlst, 150);
  Build(2, 1, "wpermeability 1 fmod 1 sat 1");
  IA()[GPREC(2, 1) + gw::FLAGS] |= gf::OFFAB | gf::OFFCD;
  TPTSTEP(A(), IA(), 0);
  EXPECT_EQ(errs.iercod, 21);
  EXPECT_EQ(F(2, 2, cfg.offlow), 0);
  CLRERR();

  // Flow off: the matrices and volumes are built, the flow step is left as it was.
  Build(2, 1, "wpermeability 1 sat 1;set flow off");
  sc.flowdt = 7;
  TPTSTEP(A(), IA(), 1);
  EXPECT_FALSE(ERRFLG());
  EXPECT_EQ(sc.flowdt, 7);
  EXPECT_NEAR(F(2, 1, cfg.ofgw3), 0.25, kRel);
  EXPECT_NEAR(A()[GPREC(1, 1) + OPTW(cfg.ofgwwt)], 0.25, kRel);
}

}  // namespace
