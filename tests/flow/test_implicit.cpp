#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "boundary/apstate.h"
#include "flow/flow.h"
#include "flow/gwflow.h"
#include "flow/thermal.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/mainarray.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "app/session.h"
#include "grid/recaddr.h"
#include "interface/attach.h"
#include "records/gridrec.h"
#include "records/implicit.h"
#include "records/gpb.h"
#include "testutil.h"

namespace {

using testutil::Count;
using testutil::SplitLines;

constexpr bool kSp = !kDoubleBuild;

class Implicit : public ::testing::Test {
 protected:
  MuraSession s{400000};
  Real* A() { return s.A(); }
  int32_t* IA() { return s.IA(); }
  std::string Run(const std::string& lines) { return s.Run(SplitLines(lines)); }
  Real& F(int i, int j, int32_t of) { return A()[GPREC(i, j) + OPTW(of)]; }
  double Temp(int i, int j) { return F(i, j, cfg.oftemp); }
  double Pp(int i, int j) { return F(i, j, cfg.ofgpp); }
};

const std::string kHeat44 =
    "config thermal;grid 4 4;model elastic;model th_iso;"
    "prop dens 1000 shear 1e8 bulk 2e8 spec_heat 1000 conduct 2;set mech off";

// A user step above the stable one (1e5) keeps the implicit scheme; one below it does not
// need it.
TEST_F(Implicit, ThermalSchemeKeptOnlyWhenNeeded) {
  std::string out = Run(kHeat44 + ";set implicit on thdt 1e7;step 1");
  EXPECT_EQ(errs.ierflg, 0);
  EXPECT_EQ(Count(out, "Warning"), 0) << out;
  EXPECT_EQ(sc.implic, 1);
  EXPECT_EQ(Count(out, " Thermal time-step =   1.000E+07\n"), 1) << out;
  EXPECT_NE(imp.ithimwk, 0);
  EXPECT_EQ(sc.ncycle, 1);

  out = Run("set thdt 1e3;step 1");
  EXPECT_NE(out.find(" *** Warning! Implicit method not needed for this timestep\n"
                     " ***          Explicit method used\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(sc.implic, 0);
  EXPECT_EQ(Count(out, " Thermal time-step =   1.000E+03\n"), 1) << out;
  // The work array lives until NEW.
  EXPECT_NE(imp.ithimwk, 0);
  Run("new");
  EXPECT_EQ(imp.ithimwk, 0);
}

// A main array without room for the work array: error 85, and no step is taken.
TEST_F(Implicit, ProblemTooLarge) {
  Run(kHeat44 + ";set implicit on thdt 1e7");
  const int32_t mfree = mp.mfree;
  mp.mfree = marr.mainsz - 5;
  const std::string out = Run("step 1");
  EXPECT_EQ(errs.ierlst, 85);
  EXPECT_EQ(Count(out, " *** Problem too large for implicit solution\n"), 1) << out;
  EXPECT_EQ(sc.ncycle, 0);
  EXPECT_EQ(imp.ithimwk, 0);
  mp.mfree = mfree;
  Run("step 1");
  EXPECT_EQ(sc.ncycle, 1);
  EXPECT_NE(imp.ithimwk, 0);
}

// Steady conduction between 100 and 0 with a step 100 times the stable one reaches the
// linear profile that the explicit scheme reaches.
TEST_F(Implicit, SteadyConductionWithALargeStep) {
  Run("config thermal;grid 4 1;model elastic;model th_iso;"
      "prop dens 1 shear 1e8 bulk 2e8 spec_heat 1 conduct 1;"
      "fix temp 100 i 1;fix temp 0 i 5;set mech off;step 1");
  ASSERT_EQ(errs.ierflg, 0);
  const double stable = sc.thermdt;
  const std::string out = Run("set implicit on thdt " + std::to_string(100 * stable) + ";step 300");
  ASSERT_EQ(errs.ierflg, 0);
  EXPECT_EQ(sc.implic, 1);
  EXPECT_EQ(Count(out, "failed to converge"), 0);
  for (int j = 1; j <= 2; ++j) {
    EXPECT_NEAR(Temp(1, j), 100, 1e-3);
    EXPECT_NEAR(Temp(2, j), 75, 1e-3);
    EXPECT_NEAR(Temp(3, j), 50, 1e-3);
    EXPECT_NEAR(Temp(4, j), 25, 1e-3);
    EXPECT_NEAR(Temp(5, j), 0, 1e-3);
  }
}

// A half space at 0 whose surface is raised to 100: T = 100 erfc(x / (2 sqrt(t))), with a
// step five times the stable one (0.8 rho c dx^2 / (4 k) = 0.2).
TEST_F(Implicit, TransientConduction) {
  Run("config thermal;grid 50 1;gen 0 0 0 1 50 1 50 0;model elastic;model th_iso;"
      "prop dens 1 shear 1e8 bulk 2e8 spec_heat 1 conduct 1;fix temp 100 i 1;set mech off"
      ";set implicit on thdt 1;step 25");
  ASSERT_EQ(errs.ierflg, 0);
  EXPECT_EQ(sc.implic, 1);
  EXPECT_NEAR(sc.thtime, 25.0, 1e-3);
  for (int x : {2, 5, 10}) {
    const double want = 100 * std::erfc(x / (2 * std::sqrt(25.0)));
    EXPECT_NEAR(Temp(x + 1, 1), want, 3) << x;
    EXPECT_NEAR(Temp(x + 1, 2), want, 3) << x;
  }
  // The stable explicit step the user step is five times.
  Run("set implicit off thdt 1;step 1");
  EXPECT_NEAR(sc.thermdt, 0.2, 0.2 * 1e-5);
}

// Convection in the iteration acts on the estimated temperature change: a bar held at 100
// and cooled at its far end by h = 0.25 to 0 settles where k (100 - T) / 4 = h T, T = 50,
// on a linear profile.
TEST_F(Implicit, SteadyConductionWithConvection) {
  Run("config thermal;grid 4 1;model elastic;model th_iso;"
      "prop dens 1 shear 1e8 bulk 2e8 spec_heat 1 conduct 1;"
      "fix temp 100 i 1;apply conv 0 0.25 from 5 1 to 5 2;set mech off;set implicit on thdt 20"
      ";step 300");
  ASSERT_EQ(errs.ierflg, 0);
  EXPECT_EQ(sc.implic, 1);
  for (int i = 2; i <= 5; ++i) {
    EXPECT_NEAR(0.5 * (Temp(i, 1) + Temp(i, 2)), 100 - 12.5 * (i - 1), 1e-4) << i;
    for (int j = 1; j <= 2; ++j) EXPECT_NEAR(Temp(i, j), 100 - 12.5 * (i - 1), 5e-3) << i;
  }
}

// th_general in the iteration takes its conductivity at the estimated temperature, not at
// the estimated change: with k = T / 1050 around 1000 to 1100 the half space follows the
// erfc solution of k = 1.
TEST_F(Implicit, GeneralConductivityAtTheTemperature) {
  Run("config thermal;grid 50 1;gen 0 0 0 1 50 1 50 0;model elastic;model th_general;"
      "prop dens 1 shear 1e8 bulk 2e8 spec_heat 1 con1 0 con2 " + std::to_string(1.0 / 1050) +
      " n_cond 1;ini temp 1000;ini temp 1100 i 1;fix temp 1100 i 1;set mech off"
      ";set implicit on thdt 1;step 25");
  ASSERT_EQ(errs.ierflg, 0);
  EXPECT_EQ(sc.implic, 1);
  for (int x : {2, 5, 10}) {
    const double want = 1000 + 100 * std::erfc(x / (2 * std::sqrt(25.0)));
    EXPECT_NEAR(Temp(x + 1, 1), want, 3) << x;
  }
}

// The progress line stands on the screen with a carriage return and never reaches the
// log; with every grid point fixed the residue is 0 and the iteration stops after four.
TEST_F(Implicit, ProgressLineAndFixedGrid) {
  Run(kHeat44 + ";ini temp 10;set implicit on thdt 1e7;step 1");
  ASSERT_EQ(sc.implic, 1);
  Run("fix temp 10");
  testutil::TempDir dir;
  const std::string log = dir.Path() + "/progress.log";
  ASSERT_TRUE(LogOpen(log, false));
  prg.ilogon = 1;
  const size_t before = s.Output().size();
  THSTEP(A(), IA());
  const std::string out = s.Output().substr(before);
  LogClose();
  prg.ilogon = 0;
  std::ifstream in(log);
  const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(logged, "");
  EXPECT_NE(out.find("\r  1 0.00E+00"), std::string::npos) << out;
  EXPECT_NE(out.find("\r  4 0.00E+00"), std::string::npos) << out;
  EXPECT_EQ(out.find("  5 "), std::string::npos) << out;
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(Temp(i, 3), 10);
}

// An iteration that cannot converge in the allowed count warns with both residues and
// keeps the last estimates; the step goes on.
TEST_F(Implicit, FailureMessage) {
  Run(kHeat44 + ";fix temp 100 i 1;set implicit on thdt 1e7");
  imp.nimpmax = 2;
  const std::string out = Run("step 1");
  EXPECT_EQ(errs.ierflg, 0);
  EXPECT_EQ(sc.ncycle, 1);
  const std::string head = " *** Implicit scheme failed to converge\n ***   Maximum Residue ";
  const size_t at = out.find(head);
  ASSERT_NE(at, std::string::npos) << out;
  const std::string value = out.substr(at + head.size(), 11);
  EXPECT_EQ(value.substr(2, 1), ".") << value;
  EXPECT_EQ(value.substr(7, 1), "E") << value;
  EXPECT_GT(std::stod(value), 0.01);
  EXPECT_EQ(out.substr(at + head.size() + 11, 36), "\n *** Allowable Residue  1.0000E-02\n") << out;
  EXPECT_GT(Temp(2, 1), 0);
}

// Steady seepage along a row between pressures 1 and 0 with a flow step 50 times the
// stable one.
TEST_F(Implicit, SteadySeepage) {
  const std::string base =
      "config gwflow;grid 4 1;model elastic;prop dens 1 shear 1 bulk 1 perm 1 poros 0.5"
      ";water bulk 1;ini pp 1 i 1;fix pp i 1;fix pp i 5;set mech off";
  Run(base + ";step 1");
  ASSERT_EQ(errs.ierflg, 0);
  const double stable = sc.flowdt;
  Run("set implicit on gwdt " + std::to_string(50 * stable));
  const std::string out = Run("step 200");
  ASSERT_EQ(errs.ierflg, 0);
  EXPECT_EQ(sc.implic, 1);
  EXPECT_EQ(Count(out, "Warning"), 0) << out;
  EXPECT_EQ(Count(out, "WARNING"), 0) << out;
  // The two rows hold the profile; what the few iterations of a step leave of the
  // alternating mode (whose Crank-Nicolson factor is near -1) stays small.
  for (int i = 2; i <= 4; ++i) {
    EXPECT_NEAR(0.5 * (Pp(i, 1) + Pp(i, 2)), 1.0 - 0.25 * (i - 1), 1e-4) << i;
    for (int j = 1; j <= 2; ++j) EXPECT_NEAR(Pp(i, j), 1.0 - 0.25 * (i - 1), 5e-3) << i << " " << j;
  }
  EXPECT_NEAR(aps.apqin, 0.25, 1e-3);
  EXPECT_NEAR(aps.apqout, 0.25, 1e-3);
}

// A grid point below saturation: the warning once per stepping command.
TEST_F(Implicit, UnsaturatedWarningOncePerCommand) {
  Run("config gwflow;grid 4 1;model elastic;prop dens 1 shear 1 bulk 1 perm 1 poros 0.5"
      ";water bulk 1;ini pp 1 i 1;fix pp i 1;fix pp i 5;set mech off;ini sat 0.9 i 3 j 1"
      ";set implicit on gwdt 5");
  const std::string warning =
      "\n *** WARNING! - Unsaturated flow detected in Grid,\n"
      "                Implicit groundwater logic is NOT\n"
      "                valid.\n";
  for (int k = 0; k < 2; ++k) {
    const std::string out = Run("step 3");
    EXPECT_EQ(errs.ierflg, 0);
    EXPECT_EQ(Count(out, warning), 1) << out;
  }
}

// Relaxation factors of an attached group: a member without capacity or factor adds no
// conductance, so the group of one live member keeps that member's factor; a group without
// conductance keeps 0.
TEST_F(Implicit, GroupFactorSkipsMembersWithoutCapacity) {
  Run(kHeat44 + ";set implicit on thdt 1e7;step 1");
  ASSERT_EQ(sc.implic, 1);
  const int32_t b = imp.ithimwk;
  auto w2 = [&](int i, int j) -> Real& { return A()[b + 3 * ((j - 1) * 5 + (i - 1)) + imw::W2]; };
  const double w = w2(2, 2);
  ASSERT_GT(w, 0);
  int32_t r = 0, m1 = 0, m2 = 0;
  GETMEM(A(), IA(), atw::SIZE, r);
  GETMEM(A(), IA(), amw::SIZE, m1);
  GETMEM(A(), IA(), amw::SIZE, m2);
  IA()[r + atw::MEMBERS] = m1;
  IA()[m1 + amw::LINK] = m2;
  IA()[m1 + amw::GP] = GPINDEX(2, 2);
  IA()[m2 + amw::GP] = GPINDEX(3, 2);
  mp.iatpnt = r;
  F(3, 2, cfg.ofth4) = 0;  // no capacity
  w2(3, 2) = 0;
  THIMATT(A(), IA(), 1);
  EXPECT_NEAR(w2(2, 2), w, w * 1e-5);
  EXPECT_NEAR(w2(3, 2), w, w * 1e-5);
  w2(2, 2) = 0;
  w2(3, 2) = 0;
  THIMATT(A(), IA(), 1);
  EXPECT_EQ(w2(2, 2), 0);
  EXPECT_EQ(w2(3, 2), 0);
  mp.iatpnt = 0;
}

// The implicit grid-point update leaves an unsaturated point as it is, and its unused
// pressure change does not reach the zone stresses.
TEST_F(Implicit, UnsaturatedPointKeepsItsStresses) {
  Run("config gwflow;grid 1 1;model elastic;prop dens 1 shear 1 bulk 1 perm 1 poros 0.5"
      ";water bulk 1;set mech off");
  GWTSTEP(A(), IA(), 0);
  ASSERT_EQ(errs.ierflg, 0);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) F(i, j, cfg.ofsat) = 0.5;
  F(1, 1, cfg.offlow) = 0.3;
  const double sxx = A()[GPREC(1, 1) + gw::TRI_SXX(0)];
  sc.implic = 1;
  GWGSTEP(A(), IA());
  sc.implic = 0;
  EXPECT_EQ(Pp(1, 1), 0);
  EXPECT_EQ(F(1, 1, cfg.ofsat), Real(0.5));
  EXPECT_EQ(A()[GPREC(1, 1) + gw::TRI_SXX(0)], sxx);
}

// An attach group holding a grid point that no flow zone touches: the flow-null member
// stays out of the group's sums, so nothing divides by its zero pore volume.
TEST_F(Implicit, AttachGroupWithFlowNullMember) {
  Run("config gwflow;grid 5 1;model elastic;prop dens 1 shear 1 bulk 1 perm 1 poros 0.5"
      ";water bulk 1;model gw_null i 5;ini pp 1 i 1;fix pp i 1;set mech off");
  ASSERT_NE(IA()[GPREC(6, 1) + gw::FLAGS] & gf::NOFLUID, 0);
  ASSERT_EQ(IA()[GPREC(6, 1) + gw::FLAGS] & gf::NOTHERM, 0);
  // Group of (5,1) and (6,1).
  int32_t r = 0, m1 = 0, m2 = 0;
  GETMEM(A(), IA(), atw::SIZE, r);
  GETMEM(A(), IA(), amw::SIZE, m1);
  GETMEM(A(), IA(), amw::SIZE, m2);
  ASSERT_EQ(errs.ierflg, 0);
  IA()[r + atw::MEMBERS] = m1;
  IA()[m1 + amw::LINK] = m2;
  IA()[m1 + amw::GP] = GPINDEX(5, 1);
  IA()[m2 + amw::GP] = GPINDEX(6, 1);
  mp.iatpnt = r;
  for (int i : {5, 6}) IA()[GPREC(i, 1) + gw::FLAGS] |= gf::ATTACHED;
  Run("set implicit on gwdt 2;step 50");
  ASSERT_EQ(errs.ierflg, 0);
  ASSERT_EQ(sc.implic, 1);
  for (int i = 1; i <= 6; ++i) EXPECT_FALSE(std::isnan(Pp(i, 1))) << i;
  // Only (1,1) and (1,2) are held: the flow zones fill to their pressure.
  for (int i = 2; i <= 5; ++i) EXPECT_NEAR(Pp(i, 1), 1.0, 1e-3) << i;
}

}  // namespace
