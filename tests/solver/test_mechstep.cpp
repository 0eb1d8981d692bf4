#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "frame/errors.h"
#include "app/session.h"
#include "frame/tokens.h"
#include "grid/recaddr.h"
#include "solver/testgrid.h"
#include "structure/structure.h"

namespace {


constexpr double kRel = kDoubleBuild ? 1e-10 : 2e-6;

void Near(double got, double want, double rel = kRel) {
  EXPECT_NEAR(got, want, rel * std::max(1e-30, std::fabs(want))) << "want " << want;
}

class MechStep : public ::testing::Test {
 protected:
  MuraSession s{400000};
  Real* A = nullptr;
  int32_t* IA = nullptr;
  ZoneModelState st;
  const double G = 1e7, K = 2e7, rho = 2000, g = -10;
  double Mm() const { return K + 4.0 * G / 3.0; }
  double a1() const { return K + 4.0 * G / 3.0; }
  double a2() const { return K - 2.0 * G / 3.0; }

  void SetUp() override {
    A = s.A();
    IA = s.IA();
  }
  void Build(int nx, int ny, double dx, double dy) {
    ASSERT_TRUE(testgrid::Make(A, IA, nx, ny, dx, dy));
    ASSERT_TRUE(testgrid::MakeElastic(A, IA, G, K, rho));
    ASSERT_TRUE(testgrid::InitModels(A, IA));
    mset.gravy = static_cast<Real>(g);
  }
  double W(int i, int j, int word) const { return A[GPREC(i, j) + word]; }
};

// One 2 x 1 zone fixed at its base, under gravity: masses, then the first two steps.
TEST_F(MechStep, OneZoneByHand) {
  Build(1, 1, 2.0, 1.0);
  testgrid::FixRow(IA, 1, gf::FIXX | gf::FIXY);
  GPMASS(A, IA);
  ASSERT_FALSE(ERRFLG());
  // Four right triangles of area 1 and longest side sqrt(5): each corner sums three
  // terms 5 Mm / 1, one sixth of it is the mass.
  const double mass = 2.5 * Mm();
  for (auto [i, j] : {std::pair{1, 1}, {2, 1}, {2, 2}, {1, 2}}) {
    Near(W(i, j, gw::RMASS), 1.0 / mass);
    Near(W(i, j, gw::YLOAD), rho / 2.0 * g);  // rho/6 times three triangle areas
    EXPECT_EQ(W(i, j, gw::XLOAD), 0);
    Near(W(i, j, gw::FNORM), 0.5);
  }
  Near(gmratio, 0.5);
  EXPECT_EQ(IA[GPREC(1, 1) + gw::FLAGS] & (gf::OFFAB | gf::OFFCD), 0);

  // First step: no strain yet, the free corners accelerate from rest undamped.
  testgrid::Step(A, IA);
  const double v1 = rho / 2.0 * g / mass;
  Near(W(2, 2, gw::YVEL), v1);
  Near(W(1, 2, gw::YVEL), v1);
  EXPECT_EQ(W(2, 2, gw::XVEL), 0);
  Near(W(2, 2, gw::YDISP), v1);
  EXPECT_EQ(W(1, 1, gw::YVEL), 0);
  Near(W(1, 1, gw::YUNBAL), rho / 2.0 * g);  // fixed components still record their force
  Near(sc.unbmax, std::fabs(rho / 2.0 * g));
  EXPECT_EQ(sc.ratmax, 0);
  for (int t = 0; t < 4; ++t) EXPECT_EQ(W(1, 1, gw::TRI_SYY(t)), 0);

  // Second step: the zone loop turns the top corners' motion into uniform vertical strain.
  ++sc.ncycle;
  ZONELOOP(A, IA);
  const double syy = a1() * v1, sxx = a2() * v1;
  for (int t = 0; t < 4; ++t) {
    Near(W(1, 1, gw::TRI_SYY(t)), syy);
    Near(W(1, 1, gw::TRI_SXX(t)), sxx);
    Near(W(1, 1, gw::TRI_SZZ(t)), sxx);
    EXPECT_NEAR(W(1, 1, gw::TRI_SXY(t)), 0, 1e-9 * std::fabs(syy));
  }
  // Corner forces: minus half the traction of each adjacent side (top side 2, sides 1).
  Near(W(2, 2, gw::XFORCE), -sxx / 2.0);
  Near(W(1, 2, gw::XFORCE), sxx / 2.0);
  Near(W(2, 2, gw::YFORCE), -syy);
  Near(W(1, 1, gw::YFORCE), syy);
  Near(zsmmean, std::fabs(syy));
  Near(W(2, 2, gw::FMEAS), std::fabs(syy) * 2.0 / 4.0);
  sc.unbmax = sc.ratmax = 0;
  GPLOOP(A, IA);
  const double fx = -sxx / 2.0, fy = -syy + rho / 2.0 * g;
  Near(W(2, 2, gw::XVEL), fx / mass);  // from rest: undamped
  const double dv = fy / mass, u = v1 + dv;
  const double d = u - 0.8 * std::fabs(dv) * (v1 >= 0 ? 1.0 : -1.0);
  Near(W(2, 2, gw::YVEL), d * v1 > 0 ? d : u);
  Near(W(2, 2, gw::YDISP), v1 + (d * v1 > 0 ? d : u));
  const double f = std::max(std::fabs(fx), std::fabs(fy));
  Near(W(2, 2, gw::FRATIO), f / (std::fabs(syy) * 0.5));
  Near(sc.ratmax, f / (std::fabs(syy) * 0.5));
  EXPECT_EQ(W(2, 2, gw::FMEAS), 0);
  EXPECT_EQ(W(2, 2, gw::XFORCE), 0);
}

// A column of three unit zones: masses add up at shared grid points, every free point
// starts with the same velocity, and only the bottom zone strains on the second step.
TEST_F(MechStep, ColumnByHand) {
  Build(1, 3, 1.0, 1.0);
  testgrid::FixRow(IA, 1, gf::FIXX | gf::FIXY);
  GPMASS(A, IA);
  ASSERT_FALSE(ERRFLG());
  for (int j = 1; j <= 4; ++j) {
    const double share = (j == 1 || j == 4) ? 1.0 : 2.0;  // zones around the point
    Near(W(1, j, gw::RMASS), 1.0 / (2.0 * Mm() * share));
    Near(W(2, j, gw::YLOAD), rho / 4.0 * g * share);
    Near(W(2, j, gw::FNORM), 0.25 * share);
  }
  testgrid::Step(A, IA);
  const double v1 = rho * g / (8.0 * Mm());
  for (int j = 2; j <= 4; ++j) Near(W(1, j, gw::YVEL), v1);
  testgrid::Step(A, IA);
  Near(W(1, 1, gw::TRI_SYY(0)), a1() * v1);
  for (int j = 2; j <= 3; ++j)
    for (int t = 0; t < 4; ++t) EXPECT_EQ(W(1, j, gw::TRI_SYY(t)), 0);
  // Rows 3 and 4 feel gravity only: u = 2 v1, damped by 0.8 |v1|.
  Near(W(1, 3, gw::YVEL), 1.2 * v1);
  Near(W(2, 4, gw::YVEL), 1.2 * v1);
  const double fy = -a1() * v1 / 2.0 + rho / 2.0 * g, dv = fy / (4.0 * Mm());
  const double u = v1 + dv, d = u + 0.8 * std::fabs(dv);
  Near(W(1, 2, gw::YVEL), d * v1 > 0 ? d : u);
}

// The elastic column under gravity, stepped to equilibrium, against its closed form.
TEST_F(MechStep, GravityColumnClosedForm) {
  const int nx = 3, ny = 12;
  const double h = ny * 1.0;
  Build(nx, ny, 1.0, 1.0);
  testgrid::FixRow(IA, 1, gf::FIXX | gf::FIXY);
  testgrid::FixColumn(IA, 1, gf::FIXX);
  testgrid::FixColumn(IA, nx + 1, gf::FIXX);
  GPMASS(A, IA);
  ASSERT_FALSE(ERRFLG());
  const double limit = kDoubleBuild ? 1e-8 : 2e-6;
  int n = 0;
  for (; n < 40000; ++n) {
    testgrid::Step(A, IA);
    if (n > 10 && sc.ratmax < limit) break;
  }
  ASSERT_LT(n, 40000) << "no equilibrium, ratio " << sc.ratmax;
  const double nu = (3 * K - 2 * G) / (2 * (3 * K + G));
  const double tol = kDoubleBuild ? 1e-5 : 2e-3;
  for (int j = 1; j <= ny; ++j) {
    const double depth = h - (j - 0.5);
    const double syy = rho * g * depth;
    for (int i = 1; i <= nx; ++i) {
      double sy = 0, sx = 0, sz = 0;
      for (int t = 0; t < 4; ++t) {
        sy += 0.25 * W(i, j, gw::TRI_SYY(t));
        sx += 0.25 * W(i, j, gw::TRI_SXX(t));
        sz += 0.25 * W(i, j, gw::TRI_SZZ(t));
      }
      EXPECT_NEAR(sy, syy, tol * rho * -g * h) << "zone " << i << "," << j;
      EXPECT_NEAR(sx, nu / (1 - nu) * syy, tol * rho * -g * h) << "zone " << i << "," << j;
      EXPECT_NEAR(sz, nu / (1 - nu) * syy, tol * rho * -g * h) << "zone " << i << "," << j;
    }
  }
  const double settle = rho * g * h * h / (2 * Mm());
  for (int i = 1; i <= nx + 1; ++i) Near(W(i, ny + 1, gw::YDISP), settle, tol);
}

// The elastic path of the zone loop gives the same numbers as the kernel driving the
// elastic routine through the model state, with and without pore pressure.
TEST_F(MechStep, ElasticPathMatchesRoutinePath) {
  for (int effpp : {0, 1}) {
    for (int pstress : {0, 1}) {
      SCOPED_TRACE("effpp " + std::to_string(effpp) + " pstress " + std::to_string(pstress));
      SETDFLT(A, IA);
      cfg.ipstrs = pstress;
      Build(3, 3, 1.0, 1.5);
      cfg.effpp = effpp;
      // A distorted grid with pore pressure and corner velocities.
      for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) {
          const int32_t r = GPREC(i, j);
          A[r + gw::X] = static_cast<Real>(A[r + gw::X] + 0.1 * ((i * j) % 3));
          A[r + gw::XVEL] = static_cast<Real>(1e-4 * ((i + 2 * j) % 5 - 2));
          A[r + gw::YVEL] = static_cast<Real>(-1e-4 * ((3 * i + j) % 4));
          A[r + gw::PP] = static_cast<Real>(1e4 * i);
        }
      GPMASS(A, IA);
      ASSERT_FALSE(ERRFLG());
      const int32_t words = (grd.igpts * grd.jgpts) * cfg.igrwid;
      std::vector<Real> saved(A + mp.igroff + 1, A + mp.igroff + 1 + words);
      ZONELOOP(A, IA);
      std::vector<Real> fast(A + mp.igroff + 1, A + mp.igroff + 1 + words);
      const double fastMean = zsmmean;
      std::copy(saved.begin(), saved.end(), A + mp.igroff + 1);
      nzupd = 0;
      zsmsum = 0;
      st = ZoneModelState{};
      for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i) {
          const int32_t zs = GPREC(i, j);
          zpf.ioffab = (IA[zs + gw::FLAGS] & gf::OFFAB) != 0;
          zpf.ioffcd = (IA[zs + gw::FLAGS] & gf::OFFCD) != 0;
          ZKERNPL(A, IA, zs, IA[zs + gw::PROPS], CMELAS, st);
        }
      EXPECT_EQ(zsmsum / nzupd, fastMean);
      for (int32_t w = 0; w < words; ++w) ASSERT_EQ(A[mp.igroff + 1 + w], fast[w]) << "entry " << w;
      cfg.ipstrs = 0;
      cfg.effpp = 0;
    }
  }
}

// A recording model: which triangles it sees, in which order, with which stresses.
struct Seen {
  double sub, s11, s33, area, de11, de22, drot;
};
std::vector<Seen> seen;
void RecordingModel(Real* A, int32_t* IA, int32_t blk, ModelService service, ZoneModelState& st) {
  EXPECT_EQ(service, ModelService::kStressUpdate);
  seen.push_back({st.zsubno, st.zs11, st.zs33, st.zart, st.zde11, st.zde22, st.zdrot});
  CMELAS(A, IA, blk, service, st);
}

TEST_F(MechStep, KernelTriangleOrderPairsAndEffectiveStress) {
  Build(1, 1, 1.0, 1.0);
  GPMASS(A, IA);
  const int32_t zs = GPREC(1, 1);
  for (int t = 0; t < 4; ++t) {
    A[zs + gw::TRI_SXX(t)] = -100;
    A[zs + gw::TRI_SYY(t)] = -100;
    A[zs + gw::TRI_SZZ(t)] = -50;
  }
  A[zs + gw::PP] = 30;
  cfg.effpp = 1;
  // Rigid translation: no strain, four calls, forces from the stresses alone.
  for (int k : {0, 1}) {
    const int32_t r = GPREC(1 + k, 1);
    A[r + gw::XVEL] = static_cast<Real>(0.01);
    A[GPREC(1 + k, 2) + gw::XVEL] = static_cast<Real>(0.01);
  }
  seen.clear();
  zpf = ZonePairFlags{};
  ZKERNPL(A, IA, zs, IA[zs + gw::PROPS], RecordingModel, st);
  ASSERT_EQ(seen.size(), 4u);
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(seen[t].sub, t + 1.0);
    EXPECT_EQ(seen[t].s11, -70);  // effective: total plus pore pressure
    EXPECT_EQ(seen[t].s33, -20);
    EXPECT_EQ(seen[t].area, 0.5);
    EXPECT_NEAR(seen[t].de11, 0, 1e-15);
    EXPECT_NEAR(seen[t].de22, 0, 1e-15);
    Near(W(1, 1, gw::TRI_SXX(t)), -100);  // stored as totals again
    Near(W(1, 1, gw::TRI_SZZ(t)), -50);
  }
  Near(W(2, 2, gw::XFORCE), 50);  // -(sxx + sxy)/2 on the unit square

  // Pair C-D off: triangles A and B only, each corner gets the whole pair force.
  A[GPREC(2, 2) + gw::XFORCE] = 0;
  for (int t = 2; t < 4; ++t) A[zs + gw::TRI_SXX(t)] = 777;
  seen.clear();
  zpf.ioffcd = 1;
  ZKERNPL(A, IA, zs, IA[zs + gw::PROPS], RecordingModel, st);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].sub, 1.0);
  EXPECT_EQ(seen[1].sub, 2.0);
  EXPECT_EQ(W(1, 1, gw::TRI_SXX(2)), 777);
  Near(W(2, 2, gw::XFORCE), 50);
}

// Dynamic zone: the forces and the zone mean stresses use sigma + beta (sigma - sigma_pre)
// after an elastic update of the pair, the stresses themselves after a plastic one.
void PlasticModel(Real* A, int32_t* IA, int32_t blk, ModelService service, ZoneModelState& st) {
  CMELAS(A, IA, blk, service, st);
  st.zvisc = 0.0;
}
TEST_F(MechStep, KernelStiffnessDamping) {
  s.Run("config dynamic");
  Build(1, 1, 1.0, 1.0);
  GPMASS(A, IA);
  const int32_t zs = GPREC(1, 1);
  cfg.idynon = 1;
  sc.dyndt = static_cast<Real>(0.5);
  A[zs + OPTW(cfg.ofrayk)] = static_cast<Real>(0.25);
  const double e = 1e-4, v = e / 0.5;  // x stretch e in one step
  for (int j = 1; j <= 2; ++j) A[GPREC(2, j) + gw::XVEL] = static_cast<Real>(v);
  for (ModelRoutine model : {ModelRoutine(CMELAS), ModelRoutine(PlasticModel)}) {
    const double f = model == CMELAS ? 1.25 : 1.0;
    for (int t = 0; t < 4; ++t) A[zs + gw::TRI_SXX(t)] = A[zs + gw::TRI_SZZ(t)] = 0;
    A[GPREC(2, 2) + gw::XFORCE] = 0;
    zpf = ZonePairFlags{};
    ZKERNPL(A, IA, zs, IA[zs + gw::PROPS], model, st);
    Near(W(1, 1, gw::TRI_SXX(0)), a1() * e, 1e-6);  // the stored stresses are undamped
    Near(W(1, 1, OPTW(cfg.ofdsxx)), f * a1() * e, 1e-6);
    Near(W(1, 1, OPTW(cfg.ofdszz)), f * a2() * e, 1e-6);
    Near(W(2, 2, gw::XFORCE), -f * a1() * e / 2.0, 1e-6);
  }
  cfg.idynon = 0;
}

// Uniform stretch gives equal normal increments; pure rotation in large strain rotates
// the stresses: sxy gains w (sxx - syy).
TEST_F(MechStep, KernelStretchAndRotation) {
  Build(1, 1, 1.0, 1.0);
  GPMASS(A, IA);
  const int32_t zs = GPREC(1, 1);
  const double e = 1e-4;
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) {
      A[GPREC(i, j) + gw::XVEL] = static_cast<Real>(e * (i - 1));
      A[GPREC(i, j) + gw::YVEL] = static_cast<Real>(e * (j - 1));
    }
  seen.clear();
  ZKERNPL(A, IA, zs, IA[zs + gw::PROPS], RecordingModel, st);
  for (const Seen& v : seen) {
    Near(v.de11, e);
    Near(v.de22, e);
  }
  for (int t = 0; t < 4; ++t) Near(W(1, 1, gw::TRI_SXX(t)), (a1() + a2()) * e);

  // Small rotation w about the zone: velocity (-w y, w x) at each corner.
  const double w = 1e-6;
  for (int t = 0; t < 4; ++t) {
    A[zs + gw::TRI_SXX(t)] = -200;
    A[zs + gw::TRI_SYY(t)] = -100;
    A[zs + gw::TRI_SXY(t)] = 0;
  }
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) {
      const int32_t r = GPREC(i, j);
      A[r + gw::XVEL] = static_cast<Real>(-w * A[r + gw::Y]);
      A[r + gw::YVEL] = static_cast<Real>(w * A[r + gw::X]);
    }
  sc.ilarge = 1;
  seen.clear();
  ZKERNPL(A, IA, zs, IA[zs + gw::PROPS], RecordingModel, st);
  sc.ilarge = 0;
  for (int t = 0; t < 4; ++t) {
    Near(seen[t].drot, w, kDoubleBuild ? 1e-6 : 1e-3);
    Near(W(1, 1, gw::TRI_SXY(t)), w * (-200 + 100), kDoubleBuild ? 1e-6 : 1e-3);
  }
  const double rho0 = rho;
  Near(W(1, 1, gw::DENS), rho0, 1e-6);  // no volume change, density kept
}

// Groundwater coupling of a saturated zone: the undrained fluid stiffness Kf/n acts on the
// volumetric increment, less the share of corners with fixed pore pressure; a zone whose
// fluid model is null has no fluid stiffness (its porosity is unknown, not zero).
TEST_F(MechStep, GroundwaterCoupling) {
  s.Run("config gwflow");
  Build(1, 1, 1.0, 1.0);
  const int32_t zs = GPREC(1, 1);
  const double kf = 2e9, e = 1e-5;
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) {
      const int32_t r = GPREC(i, j);
      A[r + OPTW(cfg.offmod)] = static_cast<Real>(kf);
      A[r + gw::XVEL] = static_cast<Real>(e * (i - 1));
    }
  for (int k = 0; k < 4; ++k) A[zs + OPTW(cfg.ofgwwt) + k] = static_cast<Real>(0.25);
  IA[GPREC(1, 1) + gw::FLAGS] |= gf::FIXPP;  // corner a
  GPMASS(A, IA);
  ASSERT_FALSE(ERRFLG());
  ZONELOOP(A, IA);
  for (int t = 0; t < 4; ++t) {
    Near(W(1, 1, gw::TRI_SXX(t)), a1() * e);  // no fluid block: drained
    Near(W(1, 1, gw::TRI_SZZ(t)), a2() * e);
  }
  Near(W(2, 2, OPTW(cfg.offlow)), 0.25 * e, 1e-6);  // the volume change by the corner weights
  A[GPREC(2, 2) + OPTW(cfg.offlow)] = 0;

  for (int t = 0; t < 4; ++t) A[zs + gw::TRI_SXX(t)] = A[zs + gw::TRI_SZZ(t)] = 0;
  int32_t blk = 0;
  GETMEM(A, IA, 18, blk);
  A[blk] = static_cast<Real>(0.5);  // porosity
  IA[zs + OPTW(cfg.ofgwmod)] = 2;
  IA[zs + OPTW(cfg.ofgwblk)] = blk;
  ZONELOOP(A, IA);
  const double r = kf / 0.5 * e * 0.75;  // one corner of four has its pressure fixed
  for (int t = 0; t < 4; ++t) {
    Near(W(1, 1, gw::TRI_SXX(t)), a1() * e + r, 1e-6);
    Near(W(1, 1, gw::TRI_SZZ(t)), a2() * e + r, 1e-6);
  }
  Near(W(2, 2, OPTW(cfg.offlow)), 0.25 * e, 1e-6);
}

// Grid-point masses of a zone with a thin triangle in pair C-D: the pair is switched off
// for good, its stresses cleared, and the masses come from A and B with e = 1/3.
TEST_F(MechStep, ThinTriangleSwitchesPairOff) {
  Build(1, 1, 1.0, 1.0);
  const int32_t d = GPREC(1, 2);
  A[d + gw::X] = static_cast<Real>(-0.5);
  A[d + gw::Y] = static_cast<Real>(0.3);
  const int32_t zs = GPREC(1, 1);
  for (int w = gw::SIG; w <= 17; ++w) A[zs + w] = 5;
  mset.gravy = static_cast<Real>(g);
  GPMASS(A, IA);
  ASSERT_FALSE(ERRFLG());
  EXPECT_NE(IA[zs + gw::FLAGS] & gf::OFFCD, 0);
  EXPECT_EQ(IA[zs + gw::FLAGS] & gf::OFFAB, 0);
  for (int w = 12; w <= 17; ++w) EXPECT_EQ(A[zs + w], 0);
  for (int w = 6; w <= 11; ++w) EXPECT_EQ(A[zs + w], 5);
  // A = (c,d,a) area 0.4, B = (c,a,b) area 0.5, I = 0.9.
  const double aA = 0.4, aB = 0.5, zi = 0.9;
  Near(gmratio, aA / zi, 1e-6);
  // Longest squared sides: A: |c-d|^2 = 2.25 + 0.49; B: |c-a|^2 = 2.
  const double mA = (2.25 + 0.49) * Mm() / aA, mB = 2.0 * Mm() / aB;
  Near(W(2, 2, gw::RMASS), 1.0 / ((mA + mB) / 3.0), 1e-6);  // c in A and B
  Near(W(1, 2, gw::RMASS), 1.0 / (mA / 3.0), 1e-6);         // d in A only
  Near(W(2, 1, gw::RMASS), 1.0 / (mB / 3.0), 1e-6);         // b in B only
  Near(W(1, 2, gw::YLOAD), rho / 3.0 * aA * g, 1e-6);
  Near(W(1, 1, gw::YLOAD), rho / 3.0 * (aA + aB) * g, 1e-6);
  // The bit stays when the zone is made regular again.
  A[d + gw::X] = 0;
  A[d + gw::Y] = 1;
  GPMASS(A, IA);
  EXPECT_NE(IA[zs + gw::FLAGS] & gf::OFFCD, 0);
}

// Options of the mass pass: grid points put on the axis, the mass multiplier of an extra
// grid variable, and the fast-flow modulus copy without the fluid stiffness.
TEST_F(MechStep, MassOptions) {
  // Axisymmetry: a corner left of h/100 goes on the axis and is fixed; one exactly at
  // h/100 stays (corners at x0 and x1: h = (x1 - x0)/2).
  s.Run("config axi");
  for (double x0 : {0.0078125, 0.0078124}) {
    SCOPED_TRACE(x0);
    Build(1, 1, 1.0, 1.0);
    for (int j = 1; j <= 2; ++j) {
      A[GPREC(1, j) + gw::X] = static_cast<Real>(x0);
      A[GPREC(1, j) + gw::XVEL] = 1;
      A[GPREC(2, j) + gw::X] = static_cast<Real>(1.5703125);
    }
    GPMASS(A, IA);
    ASSERT_FALSE(ERRFLG());
    const bool snapped = x0 < 0.0078125;
    EXPECT_EQ(W(1, 2, gw::X), snapped ? 0 : Real(x0));
    EXPECT_EQ(W(1, 2, gw::XVEL), snapped ? 0 : 1);
    EXPECT_EQ((IA[GPREC(1, 2) + gw::FLAGS] & gf::FIXX) != 0, snapped);
    EXPECT_EQ(IA[GPREC(2, 2) + gw::FLAGS] & gf::FIXX, 0);
  }

  // SET nexgpm 2 under CONFIG extra 3: a positive value scales the mass; a value of 0 or
  // a variable number out of range leaves it.
  SETDFLT(A, IA);
  s.Run("config extra 3");
  Build(1, 1, 1.0, 1.0);
  GPMASS(A, IA);
  const double plain = W(2, 2, gw::RMASS);
  A[GPREC(2, 2) + OPTW(cfg.ofextra) + 1] = 4;
  for (int n : {2, 4, 0}) {
    mset.nexgpm = n;
    GPMASS(A, IA);
    Near(W(2, 2, gw::RMASS), n == 2 ? plain / 4 : plain);
    Near(W(1, 1, gw::RMASS), plain);  // its variable is 0
  }
  mset.nexgpm = 0;

  // Fast flow: the zone keeps the bare K + 4G/3 and the masses get no fluid stiffness.
  SETDFLT(A, IA);
  s.Run("config gwflow");
  Build(1, 1, 1.0, 1.0);
  int32_t blk = 0;
  GETMEM(A, IA, 18, blk);
  A[blk] = static_cast<Real>(0.5);
  IA[GPREC(1, 1) + OPTW(cfg.ofgwmod)] = 2;
  IA[GPREC(1, 1) + OPTW(cfg.ofgwblk)] = blk;
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) A[GPREC(i, j) + OPTW(cfg.offmod)] = static_cast<Real>(2e9);
  GPMASS(A, IA);
  Near(W(2, 2, gw::RMASS), 1.0 / (2.0 * (Mm() + 2e9 / 0.5)));
  sc.ifastfl = 1;
  GPMASS(A, IA);
  Near(W(2, 2, gw::RMASS), 1.0 / (2.0 * Mm()));
  Near(A[GPREC(1, 1) + OPTW(cfg.ofgwzm)], Mm());
  sc.ifastfl = 0;
}

TEST_F(MechStep, MassErrors) {
  // Corner c of zone (2,1) of a 2 x 1 grid, relative to the zone's corner a.
  struct Case {
    double cx, cy, dens;
    int code;
  } cases[] = {
      {0.1, 1.0, 2000, 21},   // thin triangles in both pairs
      {-0.6, 0.5, 2000, 21},  // turned inside out
      {1.0, 1.0, 0, 15},      // no density
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    SETDFLT(A, IA);
    errs = ErrorState{};
    Build(2, 1, 1.0, 1.0);
    A[GPREC(3, 2) + gw::X] = static_cast<Real>(1.0 + c.cx);
    A[GPREC(3, 2) + gw::Y] = static_cast<Real>(c.cy);
    A[GPREC(2, 1) + gw::DENS] = static_cast<Real>(c.dens);
    GPMASS(A, IA);
    EXPECT_TRUE(ERRFLG());
    EXPECT_EQ(errs.iercod, c.code);
    if (c.code == 21) {
      EXPECT_EQ(errs.ierri, 2);
      EXPECT_EQ(errs.ierrj, 1);
    }
  }
  // A null zone without density is accepted.
  SETDFLT(A, IA);
  errs = ErrorState{};
  Build(2, 1, 1.0, 1.0);
  IA[GPREC(2, 1) + gw::MODEL] = 1;
  A[GPREC(2, 1) + gw::DENS] = 0;
  GPMASS(A, IA);
  EXPECT_FALSE(ERRFLG());
}

// The law of motion for one free component under each damping kind (unit mass, so the
// velocity change equals the force).
TEST_F(MechStep, DampingKindsStatic) {
  struct Case {
    int kind;
    double v, f, fold, want;
  } cases[] = {
      {1, 1.0, -0.5, 0, 0.1},  {1, 1.0, -3.0, 0, -2.0}, {1, 1.0, 0.5, 0, 1.1},
      {1, 0.0, 0.7, 0, 0.7},   {1, 0.0, -0.7, 0, -0.7}, {1, -1.0, 0.5, 0, -0.1},
      {7, 1.0, -0.5, 0, 0.1},  // any other kind is local
      {2, 1.0, 0.5, 0, 1.5},   // combined, force growing: the terms cancel
      {2, 1.0, 0.5, 1.0, 1.1}, // combined, force falling
      {2, 1.0, -0.5, 0, 0.1},  {3, 1.0, -0.5, 0, 0.5},  // Rayleigh is undamped in static mode
  };
  Build(1, 1, 1.0, 1.0);
  const int32_t r = GPREC(1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " v " + std::to_string(c.v) + " f " +
                 std::to_string(c.f));
    cgp = CurGridPoint{};
    A[r + gw::RMASS] = 1;
    IA[r + gw::DAMPK] = c.kind;
    A[r + gw::DAMPC] = static_cast<Real>(0.8);
    A[r + gw::XVEL] = static_cast<Real>(c.v);
    A[r + gw::XFORCE] = static_cast<Real>(c.f);
    A[r + gw::XUNBAL] = static_cast<Real>(c.fold);
    A[r + gw::YVEL] = 0;
    sc.unbmax = 0;
    GPMOTION(A, IA, r);
    Near(A[r + gw::XVEL], c.want, kDoubleBuild ? 1e-12 : 1e-6);
    Near(A[r + gw::XUNBAL], c.f);
    Near(sc.unbmax, std::fabs(c.f));
    EXPECT_EQ(A[r + gw::XFORCE], 0);
  }
}

// A force or velocity that is no longer finite, wherever it stands in the loop, reaches the
// maxima of the step (a plain maximum drops NaN) and ends the run with error 191 naming
// the grid point and the step; no ratio is left that could pass for equilibrium.
TEST_F(MechStep, NonFiniteForceOrVelocityStopsTheRun) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  struct Case {
    const char* what;
    int i, j, word;
    double value;
  } cases[] = {
      {"all finite", 0, 0, 0, 0},
      {"NaN force at the first free point", 1, 2, gw::XFORCE, nan},
      {"NaN force at the last point", 3, 3, gw::YFORCE, nan},
      {"infinite force", 2, 2, gw::XFORCE, -inf},
      {"NaN force at a fixed point", 2, 1, gw::YFORCE, nan},
      {"infinite inverse mass: finite force, infinite velocity", 2, 3, gw::RMASS, inf},
      {"NaN velocity", 3, 2, gw::YVEL, nan},
  };
  Build(2, 2, 1.0, 1.0);
  testgrid::FixRow(IA, 1, gf::FIXX | gf::FIXY);
  GPMASS(A, IA);
  ASSERT_FALSE(ERRFLG());
  std::vector<Real> rmass;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) rmass.push_back(A[GPREC(i, j) + gw::RMASS]);
  zsmmean = 1.0;
  sc.ncycle = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int j = 1, n = 0; j <= 3; ++j) {
      for (int i = 1; i <= 3; ++i, ++n) {
        const int32_t r = GPREC(i, j);
        A[r + gw::XFORCE] = A[r + gw::YFORCE] = static_cast<Real>(-0.5);
        A[r + gw::XVEL] = A[r + gw::YVEL] = 0;
        A[r + gw::FMEAS] = 1;
        A[r + gw::RMASS] = rmass[n];
      }
    }
    if (c.i != 0) A[GPREC(c.i, c.j) + c.word] = static_cast<Real>(c.value);
    errs = ErrorState{};
    sc.unbmax = sc.ratmax = 0;
    GPLOOP(A, IA);
    if (c.i == 0) {
      EXPECT_FALSE(ERRFLG());
      EXPECT_TRUE(std::isfinite(sc.unbmax) && std::isfinite(sc.ratmax));
      continue;
    }
    EXPECT_TRUE(ERRFLG());
    EXPECT_EQ(errs.iercod, 191);
    EXPECT_EQ(errs.ierri, c.i);
    EXPECT_EQ(errs.ierrj, c.j);
    EXPECT_EQ(tok.lstarg, 7);
    EXPECT_FALSE(std::isfinite(sc.unbmax));
    EXPECT_FALSE(std::isfinite(sc.ratmax));
    EXPECT_FALSE(sc.ratmax < sc.sratlim);
  }
}

// Fixed components: kept, set to an applied velocity, or changed by an applied value.
TEST_F(MechStep, FixedComponents) {
  Build(1, 1, 1.0, 1.0);
  const int32_t r = GPREC(1, 1);
  struct Case {
    int node, kind;
    double app, want;
  } cases[] = {{0, 0, 0, 0.3}, {5, 1, -0.25, -0.25}, {5, 2, 0.1, 0.4}};
  for (const Case& c : cases) {
    cgp = CurGridPoint{};
    cgp.ifixx = 1;
    cgp.iapnd = c.node;
    cgp.kindx = c.kind;
    cgp.appx = c.app;
    A[r + gw::RMASS] = 1;
    A[r + gw::XVEL] = static_cast<Real>(0.3);
    A[r + gw::XFORCE] = 5;
    sc.unbmax = 0;
    GPMOTION(A, IA, r);
    Near(A[r + gw::XVEL], c.want, 1e-6);
    EXPECT_EQ(A[r + gw::XUNBAL], 5);  // recorded although fixed
    EXPECT_EQ(sc.unbmax, 0);
  }
}

// Skewed axes at 90 degrees: the force and velocity turn into the local axes and back.
TEST_F(MechStep, SkewedAxes) {
  Build(1, 1, 1.0, 1.0);
  const int32_t r = GPREC(1, 1);
  cgp = CurGridPoint{};
  cgp.iskew = 1;
  cgp.cosa = 0;
  cgp.sina = 1;
  IA[r + gw::DAMPK] = 3;
  A[r + gw::RMASS] = 1;
  A[r + gw::XVEL] = static_cast<Real>(0.3);
  A[r + gw::YVEL] = static_cast<Real>(-0.2);
  GPMOTION(A, IA, r);
  Near(A[r + gw::XVEL], 0.3);
  Near(A[r + gw::YVEL], -0.2);
  // Local x fixed (global y): a global x force moves the point in x only.
  cgp.ifixx = 1;
  cgp.iapnd = 3;
  A[r + gw::XVEL] = 0;
  A[r + gw::YVEL] = 0;
  A[r + gw::XFORCE] = 1;
  GPMOTION(A, IA, r);
  Near(A[r + gw::XVEL], 1.0);
  EXPECT_NEAR(A[r + gw::YVEL], 0, 1e-15);
  EXPECT_NEAR(A[r + gw::XUNBAL], 0, 1e-15);
  Near(A[r + gw::YUNBAL], 1.0);
}

// Dynamic mode: real step, Rayleigh factors, quiet boundaries, accelerations.
TEST_F(MechStep, DampingKindsDynamic) {
  s.Run("config dynamic");
  Build(1, 1, 1.0, 1.0);
  const int32_t r = GPREC(1, 1);
  sc.dyndt = static_cast<Real>(0.01);
  auto field = [&](int32_t p) -> Real& { return A[r + OPTW(p)]; };
  struct Case {
    int kind;
    bool quiet;
    double q, v, f, want;
  } cases[] = {
      // Rayleigh: (dv + v g1) g2 with dv = f dt / m.
      {3, false, 0, 1.0, 20.0, (20.0 * 0.01 * 0.5 + 1.0 * 0.9) / 1.1},
      // Local: u = 1 - 0.1, damped by 0.8 |dv|.
      {1, false, 0, 1.0, -20.0, 0.9 - 0.8 * 0.1},
      // Quiet with beta above 1: dv / 2.
      {1, true, 1e6, 1.0, 20.0, 0.5 * 0.1},
      // Quiet with beta = q m^-1 dt / 2 = 0.25.
      {1, true, 100.0, 1.0, 20.0, (0.75 * 1.0 + 0.1) / 1.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    cgp = CurGridPoint{};
    cgp.iquietx = c.quiet;
    A[r + gw::RMASS] = static_cast<Real>(0.5);
    IA[r + OPTW(cfg.ofdmpknd)] = c.kind;
    field(cfg.ofdmpcof) = static_cast<Real>(0.8);
    field(cfg.ofrayv1) = static_cast<Real>(0.9);
    field(cfg.ofrayv2) = static_cast<Real>(1.0 / 1.1);
    field(cfg.ofquietx) = static_cast<Real>(c.q);
    A[r + gw::XVEL] = static_cast<Real>(c.v);
    A[r + gw::XFORCE] = static_cast<Real>(c.f);
    A[r + gw::XDISP] = 0;
    GPMOTION(A, IA, r);
    Near(A[r + gw::XVEL], c.want, kDoubleBuild ? 1e-12 : 1e-6);
    Near(A[r + gw::XDISP], c.want * 0.01, kDoubleBuild ? 1e-12 : 1e-6);
    Near(field(cfg.ofaccx), (c.want - c.v) / 0.01, kDoubleBuild ? 1e-9 : 1e-4);
  }
}

TEST_F(MechStep, ForceRatio) {
  struct Case {
    double f, m, n, r, sel, want, rout;
  } cases[] = {
      {10, 2, 0.5, 1, 0, 10.0, 1},        // F / (m n)
      {10, 2, 0.5, 0, 0, 0, 0},           // no reference
      {10, 1e-5, 0.5, 1, 0, 0, 1},        // measure below 1e-4 of the reference
      {10, 2, 0.5, 1, 3e5, 0, 3e5},       // the structural reference is larger
      {10, 2, 0.5, 1, 0.5, 10.0, 1},      // the zones' reference stays
  };
  for (const Case& c : cases) {
    zsmmean = 1;
    selmean = c.sel;
    double r = c.r;
    EXPECT_DOUBLE_EQ(FRATIO(c.f, c.m, c.n, r), c.want);
    EXPECT_DOUBLE_EQ(r, c.rout);
  }
  selmean = 0;
}

// Grid points that are null, structural or attached are left alone; a null one has its
// unbalanced forces cleared.
TEST_F(MechStep, GridPointLoopSkips) {
  Build(1, 1, 1.0, 1.0);
  GPMASS(A, IA);
  for (auto [i, bit] : {std::pair{1, gf::NULLGP}, {2, gf::STRUCT}}) {
    const int32_t r = GPREC(i, 1);
    IA[r + gw::FLAGS] |= bit;
    A[r + gw::XUNBAL] = 7;
    A[r + gw::XFORCE] = 3;
  }
  GPLOOP(A, IA);
  EXPECT_EQ(W(1, 1, gw::XUNBAL), 0);
  EXPECT_EQ(W(2, 1, gw::XUNBAL), 7);
  EXPECT_EQ(W(2, 1, gw::XFORCE), 3);
  EXPECT_EQ(W(2, 1, gw::XVEL), 0);
}

// The elastic path of the zone loop writes no global but its results, so that the loop
// can later be shared out: the current-record and pair-switch words keep their values.
TEST_F(MechStep, ElasticZoneLoopWritesOnlyItsResults) {
  Build(2, 2, 1.0, 1.0);
  GPMASS(A, IA);
  ASSERT_FALSE(ERRFLG());
  A[GPREC(3, 3) + gw::YVEL] = static_cast<Real>(-1e-3);
  icurrec = -7;
  zpf.ioffab = zpf.ioffcd = 5;
  nzupd = 99;
  zsmsum = -1;
  ZONELOOP(A, IA);
  EXPECT_EQ(icurrec, -7);
  EXPECT_EQ(zpf.ioffab, 5);
  EXPECT_EQ(zpf.ioffcd, 5);
  EXPECT_EQ(nzupd, 4);
  EXPECT_GT(zsmsum, 0);
  EXPECT_EQ(zsmmean, zsmsum / 4);
  zpf = ZonePairFlags{};
}

// The grid-point loop measures the force ratio against the zones' reference raised to the
// structural one, and keeps the raised reference; a measure below 1e-4 of it gives 0.
TEST_F(MechStep, GridPointLoopRaisesReference) {
  Build(1, 1, 1.0, 1.0);
  mset.gravy = 0;
  GPMASS(A, IA);
  ASSERT_FALSE(ERRFLG());
  for (double sel : {0.0, 3.0, 1e9}) {
    SCOPED_TRACE(sel);
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) {
        const int32_t r = GPREC(i, j);
        A[r + gw::XFORCE] = static_cast<Real>(-0.5);
        A[r + gw::YFORCE] = 0;
        A[r + gw::XVEL] = A[r + gw::YVEL] = 0;
        A[r + gw::FMEAS] = 1;  // with the area share 1/4: measure 4, ratio F / 1
      }
    zsmmean = 1;
    selmean = sel;
    sc.unbmax = sc.ratmax = 0;
    GPLOOP(A, IA);
    EXPECT_EQ(zsmmean, std::max(1.0, sel));
    Near(sc.unbmax, 0.5);
    EXPECT_EQ(sc.ratmax, sel > 1e4 ? 0.0 : Real(0.5));
  }
  selmean = 0;
}

// Multi-stepping: a zone and its grid points with step multiple 2 are left alone on the
// steps that (sc.ncycle - 1) does not divide, in dynamic mode and after SET dynamic off.
TEST_F(MechStep, MultiSteppingSkipsZonesAndPointsAlike) {
  s.Run("config dynamic");
  Build(1, 1, 1.0, 1.0);
  GPMASS(A, IA);
  sc.dyndt = static_cast<Real>(0.01);
  sc.imultst = 1;
  IA[GPREC(1, 1) + OPTW(cfg.ofzmstep)] = 2;
  for (int dyn : {1, 0}) {
    for (int cycle : {2, 3}) {
      SCOPED_TRACE("dynamic " + std::to_string(dyn) + " sc.ncycle " + std::to_string(cycle));
      cfg.idynon = dyn;
      for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j) {
          const int32_t r = GPREC(i, j);
          IA[r + OPTW(cfg.ofgmstep)] = 2;
          A[r + gw::XVEL] = static_cast<Real>(i == 2 ? 1e-3 : 0.0);
          A[r + gw::YVEL] = 0;
          A[r + gw::XFORCE] = 5;
          A[r + gw::YFORCE] = 0;
        }
      for (int t = 0; t < 4; ++t) A[GPREC(1, 1) + gw::TRI_SXX(t)] = 0;
      sc.ncycle = cycle;
      ZONELOOP(A, IA);
      const bool skipped = cycle == 2;
      EXPECT_EQ(W(1, 1, gw::TRI_SXX(0)) == 0, skipped);
      GPLOOP(A, IA);
      EXPECT_EQ(W(2, 2, gw::XFORCE), 0);
      EXPECT_EQ(W(2, 2, gw::XVEL) == Real(1e-3), skipped);
    }
  }
  sc.imultst = 0;
  cfg.idynon = 0;
}

}  // namespace
