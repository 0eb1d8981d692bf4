// Contact lengths in large-strain dynamic stepping follow the geometry: the lengths of both
// sides of an interface sum to the overlap of the sides, whatever the meshes, the offsets
// and the targets, and a length changes little when a side moves a little.
#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "interface/iface_fixture.h"

namespace {

// A base of nb zones (row 1) and a block of nk zones (row 3) across a null row, both 1 m
// high, their facing sides at y = 1: the base's top (grid points j 2) from 0 to lb, the
// block's bottom (j 3) from x0 to x0 + lk; interior grid points moved along the sides by
// up to a third of their spacing.
class SharedLengths : public Iface {
 protected:
  std::vector<double> baseX, blockX;

  void Build(std::mt19937& rng, int nb, double lb, int nk, double x0, double lk, bool jitter) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const int nc = std::max(nb, nk);
    std::ostringstream cmd;
    cmd.precision(10);
    cmd << "config dynamic;grid " << nc << " 3;model elastic;model null j 2;";
    if (nb < nc) cmd << "model null i " << nb + 1 << " " << nc << " j 1;";
    if (nk < nc) cmd << "model null i " << nk + 1 << " " << nc << " j 3;";
    cmd << "gen 0 0 0 1 " << lb << " 1 " << lb << " 0 i 1 " << nb + 1 << " j 1 2;";
    cmd << "gen " << x0 << " 1 " << x0 << " 2 " << x0 + lk << " 2 " << x0 + lk << " 1 i 1 "
        << nk + 1 << " j 3 4;";
    baseX.assign(nb + 1, 0);
    blockX.assign(nk + 1, 0);
    for (int i = 0; i <= nb; ++i) baseX[i] = lb * i / nb;
    for (int i = 0; i <= nk; ++i) blockX[i] = x0 + lk * i / nk;
    if (jitter) {
      for (int i = 1; i < nb; ++i) {
        const double d = u(rng) * lb / nb / 3;
        baseX[i] += d;
        cmd << "ini x add " << d << " i " << i + 1 << " j 1 2;";
      }
      for (int i = 1; i < nk; ++i) {
        const double d = u(rng) * lk / nk / 3;
        blockX[i] += d;
        cmd << "ini x add " << d << " i " << i + 1 << " j 3 4;";
      }
    }
    cmd << "prop dens 2000 bulk 2e8 shear 1e8;int 1 aside from 1 2 to " << nb + 1
        << " 2 bside from 1 3 to " << nk + 1 << " 3;int 1 kn 1e9 ks 1e9;set dyn on;set large";
    Run(cmd.str());
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
  }
  // Locates every node of both sides against its target; the lengths in side order.
  std::vector<double> Locate() {
    std::vector<double> out;
    const int32_t ir = mp.intpnt;
    const ContactPass pass = ContactPass::For(A(), IA(), ir, true);
    for (int side = 0; side < 2; ++side)
      for (int32_t n = IA()[ir + irw::HEADA + side]; n != 0; n = IA()[n + inw::NEXT]) {
        double q = A()[n + inw::Q], nx = 0, ny = 0;
        INTLOCAT(pass, A(), IA(), n, IA()[n + inw::TARGET], q, nx, ny);
        A()[n + inw::Q] = static_cast<Real>(q);
        out.push_back(A()[n + inw::LEN]);
      }
    return out;
  }
  // The overlap of the two sides as the grid holds them.
  double Overlap() const {
    const auto x = [this](int i, int j) { return GpWord(i, j, gw::X) + GpWord(i, j, gw::XLS); };
    const int nb = static_cast<int>(baseX.size()), nk = static_cast<int>(blockX.size());
    return std::max(0.0, std::min(x(nb, 2), x(nk, 3)) - std::max(x(1, 2), x(1, 3)));
  }
  // Moves the block along the base by d (its grid points and the record of its nodes).
  void Shift(double d) {
    std::ostringstream cmd;
    cmd.precision(10);
    cmd << "ini x add " << d << " j 3 4";
    Run(cmd.str());
    for (double& x : blockX) x += d;
  }
};

double Sum(const std::vector<double>& v) {
  double s = 0;
  for (const double x : v) s += x;
  return s;
}

// Meshes of 1 to 7 zones a side, of spacings 0.5 to 1.3 m, regular or not; the block's
// end on a node of the base, a hair off one, or anywhere; targets fresh, then stale after
// the block slides by up to 0.4 of the shortest segment, then relocated.
TEST_F(SharedLengths, BothSidesSumToTheOverlapOverRandomMeshes) {
  std::mt19937 rng(20261216);
  std::uniform_int_distribution<int> zones(1, 7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double spacings[] = {0.5, 0.7, 0.8, 1.0, 1.2, 1.3};
  const double hairs[] = {0.0, 1e-6, -1e-6, 1e-4, -1e-4, 1e-3, -1e-3, 0.01, -0.01};
  const double tol = sizeof(Real) == 8 ? 1e-9 : 2e-5;
  for (int k = 0; k < 60; ++k) {
    Run("new");
    const int nb = zones(rng), nk = zones(rng);
    const double lb = nb * spacings[rng() % 6], lk = nk * spacings[rng() % 6];
    const bool jitter = k % 3 != 0;
    double x0 = 0;
    if (k % 2 == 0) x0 = (lb - lk) * unit(rng) + (unit(rng) - 0.5) * lk;      // anywhere
    else x0 = lb * static_cast<int>(rng() % (nb + 1)) / nb + hairs[rng() % 9];  // near a node
    Build(rng, nb, lb, nk, x0, lk, jitter);
    ASSERT_FALSE(HasFailure()) << "case " << k;
    const std::string what = "case " + std::to_string(k) + ": base " + std::to_string(nb) +
                             " zones over " + std::to_string(lb) + " m, block " +
                             std::to_string(nk) + " over " + std::to_string(lk) + " m at " +
                             std::to_string(x0);
    ASSERT_EQ(INTRESET(A(), IA(), 1), 0);
    EXPECT_NEAR(Sum(Locate()), Overlap(), tol) << what;
    double shortest = 1e30;
    for (size_t i = 1; i < baseX.size(); ++i) shortest = std::min(shortest, baseX[i] - baseX[i - 1]);
    for (size_t i = 1; i < blockX.size(); ++i)
      shortest = std::min(shortest, blockX[i] - blockX[i - 1]);
    Shift(0.4 * shortest * (2 * unit(rng) - 1));
    EXPECT_NEAR(Sum(Locate()), Overlap(), tol) << what << ", stale targets";
    ASSERT_EQ(INTRESET(A(), IA(), 1), 0);
    EXPECT_NEAR(Sum(Locate()), Overlap(), tol) << what << ", targets found again";
  }
}

// A block sliding over a base in steps of a millimetre: no node's length changes by more
// than a few millimetres in a step, where the sharp split of the lengths jumps by a quarter
// of a segment as a node passes a node of the other side, or as an end passes an end.
TEST_F(SharedLengths, ALengthFollowsTheSlideWithoutAJump) {
  std::mt19937 rng(7);
  Build(rng, 4, 4.0, 3, -1.5, 2.1, false);  // block zones of 0.7 m, ends crossing nodes
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(INTRESET(A(), IA(), 1), 0);
  std::vector<double> before = Locate();
  double largest = 0;
  for (int k = 0; k < 7000; ++k) {
    Shift(1e-3);
    if (k % 10 == 9) {
      ASSERT_EQ(INTRESET(A(), IA(), 0), 0);
    }
    const std::vector<double> now = Locate();
    for (size_t i = 0; i < now.size(); ++i) largest = std::max(largest, std::fabs(now[i] - before[i]));
    ASSERT_NEAR(Sum(now), Overlap(), 1e-4) << "after " << (k + 1) << " mm";
    before = now;
  }
  EXPECT_LT(largest, 4e-3);
}

}  // namespace

namespace {

std::string Fixed(double v) {
  std::ostringstream s;
  s.precision(10);
  s << v;
  return s.str();
}

struct SlopeJoint {
  double x0, slope, y0;
};

class SlopingJoint : public Iface, public ::testing::WithParamInterface<SlopeJoint> {};

// A cohesive joint at zero normal stress along a slope, its nodes where GEN's rounding puts
// them: in large-strain dynamic stepping every node touches the other side, in both
// programs (float coordinates lie off the line by more than 1e-9 of a segment), and the
// lengths sum to the overlap, the 3 m block's sloping bottom.
TEST_P(SlopingJoint, KeepsItsWholeContactAtZeroNormalStress) {
  const SlopeJoint c = GetParam();
  const double b0 = c.y0 + c.x0 * c.slope, b1 = c.y0 + (c.x0 + 3) * c.slope;
  Run("config dynamic;grid 4 3;model elastic;model null j 2;model null i 4 j 3;"
      "gen 0 " + Fixed(c.y0 - 1) + " 0 " + Fixed(c.y0) + " 4 " + Fixed(c.y0 + 4 * c.slope) + " 4 " +
      Fixed(c.y0 + 4 * c.slope - 1) + " i 1 5 j 1 2;"
      "gen " + Fixed(c.x0) + " " + Fixed(b0) + " " + Fixed(c.x0) + " " + Fixed(b0 + 1) + " " +
      Fixed(c.x0 + 3) + " " + Fixed(b1 + 1) + " " + Fixed(c.x0 + 3) + " " + Fixed(b1) + " i 1 4 j 3 4;"
      "prop dens 2000 bulk 2e8 shear 1e8;fix x y j 1;"
      "int 1 aside from 1 2 to 5 2 bside from 1 3 to 4 3;int 1 kn 1e10 ks 1e10 fric 0 cohesion 2e4;"
      "set dyn on;set large;step 100");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const double overlap = 3 * std::sqrt(1 + c.slope * c.slope);
  EXPECT_NEAR(LengthSum(mp.intpnt) / overlap, 1.0, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Iface, SlopingJoint,
                         ::testing::Values(SlopeJoint{0.5, 0.2, 0.3}, SlopeJoint{0.37, 0.1234, 0.3},
                                           SlopeJoint{0.83, 0.311, 0.77}, SlopeJoint{0.41, 0.05, 10.3}));

// A bonded (or glued) block settled statically, its end 0.1 m beyond a node of the base,
// then stepped dynamically in large strain: the base node beyond the block's end takes no
// share (the block's end node keeps the length that covers the stretch), so the lengths of
// the bonded contacts still sum to the 2 m overlap.
TEST_F(Iface, BondedLengthsSumToTheOverlapAfterTheSwitchToDynamicStepping) {
  for (const char* bond : {"tbond 1e6", "glued"}) {
    s.Run("new");
    Run("config dynamic;grid 10 3;model elastic;model null j 2;model null i 3 10 j 3;"
        "gen 0 0 0 1 10 1 10 0 i 1 11 j 1 2;gen 2.1 1 2.1 2 4.1 2 4.1 1 i 1 3 j 3 4;"
        "prop dens 2000 bulk 2e8 shear 1e8;fix x y j 1 2;"
        "int 1 aside from 1 2 to 11 2 bside from 1 3 to 3 3;int 1 kn 1e9 ks 1e9 fric 40 " +
        std::string(bond) + ";set grav 10;set dyn off;solve");
    ASSERT_EQ(errs.ierlst, 0) << bond << s.Output();
    EXPECT_NEAR(LengthSum(mp.intpnt), 2.0, 1e-6) << bond;
    Run("ini xvel 0 yvel 0 xdisp 0 ydisp 0;set dyn on;set large;solve dytime 0.2");
    ASSERT_EQ(errs.ierlst, 0) << bond << s.Output();
    EXPECT_NEAR(LengthSum(mp.intpnt), 2.0, 1e-6) << bond;
  }
}

}  // namespace
