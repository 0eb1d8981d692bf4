// The infinite elastic boundary: command errors, the record it builds, the velocities
// of its grid points, and a hole under internal pressure in an infinite plane.
#include <cmath>
#include <string>
#include <vector>

#include "boundary/boundary.h"
#include "boundary/ieb.h"
#include "grid/grid_fixture.h"

namespace {

class Ieb : public GridTest {
 protected:
  Ieb() : GridTest(600000) {}
  static constexpr double K = 2e9, G = 1e9, p = 1e6;

  void Lines(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) ASSERT_EQ(Code(l), 0) << l;
  }
  double X(int i, int j) { return RWord(i, j, gw::X) + RWord(i, j, gw::XLS); }
  double Y(int i, int j) { return RWord(i, j, gw::Y) + RWord(i, j, gw::YLS); }
  // A disc of radius 5 with a hole of radius 1, both fitted to a square mesh of 0.25;
  // (23,23) is the centre, (23,27) the top of the hole and (23,43) the top of the rim.
  void Annulus() {
    Lines({"set beep off", "grid 44 44", "model elastic", "prop bulk 2e9 shear 1e9 dens 1000",
           "gen -5.5 -5.5 -5.5 5.5 5.5 5.5 5.5 -5.5", "gen circle 0 0 5", "gen circle 0 0 1",
           "model null region 1 1", "model null region 44 1", "model null region 1 44",
           "model null region 44 44", "model null region 22 22"});
  }
  void Pressure() {
    Lines({"apply pressure 1e6 from 23 19 to 23 27", "apply pressure 1e6 from 23 27 to 23 19"});
  }
  int Nodes() {
    int n = 0;
    if (mp.iebpnt == 0) return 0;
    for (int32_t k = IA()[mp.iebpnt + ieb::FIRST]; k != 0; k = IA()[k + iebn::NEXT]) ++n;
    return n;
  }
  // Mean radial displacement of the four points at radius r on the axes (r = 1 .. 5).
  double Radial(int steps) {
    const int ij[4][2] = {{23, 23 + steps}, {23, 23 - steps}, {23 + steps, 23}, {23 - steps, 23}};
    double u = 0;
    for (const auto& q : ij) {
      const double x = X(q[0], q[1]), y = Y(q[0], q[1]), r = std::hypot(x, y);
      u += 0.25 * (x * RWord(q[0], q[1], gw::XDISP) + y * RWord(q[0], q[1], gw::YDISP)) / r;
    }
    return u;
  }
};

TEST_F(Ieb, CommandErrors) {
  Annulus();
  const struct {
    const char* line;
    int code;
  } cases[] = {
      {"ieboundary 0 0 5 -1 1", 123},
      {"ieboundary 0 0 5 1 0", 123},
      {"ieboundary 0 0 5 2e9", 8},
      {"ieboundary 0 0 5 2e9 x", 3},
      {"ieboundary 0 0 4.3 2e9 1e9", 121},  // no boundary grid point on that circle
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Code(c.line), c.code) << c.line;
    EXPECT_EQ(mp.iebpnt, 0) << c.line;
  }
  ASSERT_EQ(Code("ieboundary 0 0 5 2e9 1e9"), 0);
  const int32_t rec = mp.iebpnt;
  const int n = Nodes();
  EXPECT_GT(n, 40);
  // One IEB only; the first stays as it was.
  EXPECT_EQ(Code("ieboundary 0 0 5 2e9 1e9"), 120);
  EXPECT_EQ(mp.iebpnt, rec);
  EXPECT_EQ(Nodes(), n);
}

TEST_F(Ieb, AxisymmetryIsRefusedBeforeTheArguments) {
  Lines({"config axisymmetry", "grid 4 4"});
  EXPECT_EQ(Code("ieboundary"), 124);
}

// The record's constants, and one node per grid point on the circle, all fixed.
TEST_F(Ieb, RecordAndNodes) {
  Annulus();
  ASSERT_EQ(Code("ieboundary 0 0 5 1.6667e9 1e9"), 0);
  const int32_t r = mp.iebpnt;
  const double tol = kDoubleBuild ? 1e-4 : 1e-3;
  EXPECT_NEAR(A()[r + ieb::NU], 0.25, tol);
  EXPECT_NEAR(A()[r + ieb::C1] / 3.9789e-11, 1.0, tol);
  EXPECT_NEAR(A()[r + ieb::C2] / 2.3873e-10, 1.0, tol);
  EXPECT_EQ(A()[r + ieb::RADIUS], 5);
  EXPECT_EQ(A()[r + ieb::RELAX], 0);
  int n = 0;
  for (int32_t k = IA()[r + ieb::FIRST]; k != 0; k = IA()[k + iebn::NEXT], ++n) {
    const int32_t gp = GPRECOF(IA()[k + iebn::GP]);
    EXPECT_NEAR(std::hypot(A()[gp + gw::X], A()[gp + gw::Y]), 5.0, 1e-4);
    EXPECT_EQ(IA()[gp + gw::FLAGS] & (gf::FIXX | gf::FIXY), gf::FIXX | gf::FIXY);
    EXPECT_NE(IA()[k + iebn::TRIS], 0);
    const double th = A()[k + iebn::THGP];
    EXPECT_TRUE(th >= 0 && th < 2 * M_PI);
    EXPECT_EQ(IA()[k + iebn::NEXT] == 0, k == IA()[r + ieb::LAST]);
  }
  // The chain closes: the chords add up to nothing.
  double sx = 0, sy = 0;
  for (int32_t k = IA()[r + ieb::FIRST]; k != 0; k = IA()[k + iebn::NEXT])
    sx += A()[k + iebn::DX], sy += A()[k + iebn::DY];
  EXPECT_NEAR(sx, 0, 1e-4);
  EXPECT_NEAR(sy, 0, 1e-4);
  EXPECT_EQ(n, Nodes());
}

// With no stress change the chord forces vanish: every velocity is -f times the
// displacement already imposed, and each kernel sum stays finite.
TEST_F(Ieb, NoStressChangeRelaxesTheImposedDisplacement) {
  Annulus();
  ASSERT_EQ(Code("ieboundary 0 0 5 2e9 1e9"), 0);
  const int32_t r = mp.iebpnt;
  A()[r + ieb::RELAX] = static_cast<Real>(0.1);
  int m = 0;
  for (int32_t k = IA()[r + ieb::FIRST]; k != 0; k = IA()[k + iebn::NEXT], ++m) {
    A()[k + iebn::UX] = static_cast<Real>(1e-3 * m);
    A()[k + iebn::UY] = static_cast<Real>(-2e-3 * m);
  }
  IEBVEL(A(), IA());
  m = 0;
  for (int32_t k = IA()[r + ieb::FIRST]; k != 0; k = IA()[k + iebn::NEXT], ++m) {
    const int32_t gp = GPRECOF(IA()[k + iebn::GP]);
    EXPECT_EQ(A()[k + iebn::FX], 0);
    EXPECT_EQ(A()[k + iebn::FY], 0);
    const double tol = kDoubleBuild ? 1e-12 : 1e-7;
    EXPECT_NEAR(A()[gp + gw::XVEL], -0.1 * 1e-3 * m, tol * (1 + m));
    EXPECT_NEAR(A()[gp + gw::YVEL], 0.1 * 2e-3 * m, tol * (1 + m));
    EXPECT_NEAR(A()[k + iebn::UX], 0.9 * 1e-3 * m, tol * (1 + m));
  }
}

// A boundary that leaves the circle: the square's edge midpoint (0,5) matches, its
// neighbour along the boundary does not. The record and the node already made are given
// back: failing again takes no new memory.
TEST_F(Ieb, BoundaryLeavingTheCircle) {
  Lines({"set beep off", "grid 10 10", "model elastic", "gen -5 -5 -5 5 5 5 5 -5"});
  EXPECT_EQ(Code("ieboundary 0 0 5 2e9 1e9"), 122);
  EXPECT_EQ(errs.ierri, 7);
  EXPECT_EQ(errs.ierrj, 11);
  EXPECT_EQ(mp.iebpnt, 0);
  // (the allocator's first frees of new block sizes take bookkeeping nodes once)
  EXPECT_EQ(Code("ieboundary 0 0 5 2e9 1e9"), 122);
  const int32_t mfree = mp.mfree;
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Code("ieboundary 0 0 5 2e9 1e9"), 122);
  EXPECT_EQ(mp.mfree, mfree);
  EXPECT_EQ(With(gf::FIXX), IJSet{});
}

// A walk that cannot go on (zones touching at a corner only) reports 121.
TEST_F(Ieb, WalkThatCannotCloseIsReported) {
  Build(2, 2, {{2, 1}, {1, 2}});
  EXPECT_EQ(Code("ieboundary 1 1 0 2e9 1e9"), 121);
  EXPECT_EQ(mp.iebpnt, 0);
}

// A hole of radius a = 1 under internal pressure p in an infinite plane: the radial
// displacement is p a^2 / (2 G r). The same grid with its rim fixed moves clearly less.
TEST_F(Ieb, HoleUnderPressureInAnInfinitePlane) {
  Annulus();
  ASSERT_EQ(Code("ieboundary 0 0 5 2e9 1e9"), 0);
  Pressure();
  ASSERT_EQ(Code("solve"), 0);
  const double atHole = Radial(4), atRim = Radial(20);
  EXPECT_NEAR(atHole, p / (2 * G), 0.03 * p / (2 * G));
  EXPECT_NEAR(atRim, p / (2 * G * 5), 0.03 * p / (2 * G * 5));
  EXPECT_NEAR(Radial(8), p / (2 * G * 2), 0.03 * p / (2 * G * 2));

  s.Run("new");
  Annulus();
  Pressure();
  for (int j = 1; j <= 45; ++j)
    for (int i = 1; i <= 45; ++i)
      if (std::abs(std::hypot(X(i, j), Y(i, j)) - 5) < 1e-4 && Word(i, j, gw::MODEL) >= 0)
        Flags(i, j) |= gf::FIXX | gf::FIXY;
  ASSERT_EQ(Code("solve"), 0);
  EXPECT_LT(Radial(4), 0.93 * atHole);
}

}  // namespace
