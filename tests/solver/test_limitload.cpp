// Collapse loads of Mohr-Coulomb ground against the theory of plasticity.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "frame/errors.h"
#include "frame/program.h"
#include "app/session.h"
#include "models/blockwords.h"
#include "solver/testgrid.h"
#include "testutil.h"

namespace {


// A rigid, smooth strip footing pushed into weightless cohesive ground (friction 0) by a
// constant velocity of its surface grid points: the mean pressure under it rises to
// Prandtl's limit (2 + pi) c and stays there. Half the footing (half-width 1) on a 5 x 3
// grid of 0.2 zones with a symmetry plane at x = 0; the pressure is the sum of the
// vertical reactions of the footing's grid points. On this mesh the scheme overestimates
// the collapse load by about 7 % (the excess halves with the zone size), so the plateau
// must lie between 1 % below and 9 % above the theory.
TEST(LimitLoad, PrandtlStripFooting) {
  MuraSession s(400000);
  prg.ibeep = 0;
  const double c = 1e5;
  const int ny = 15, nfoot = 6;  // footing grid points i = 1..6 of the top row
  s.Run(testutil::SplitLines(
      "grid 25 15;gen 0,0 0,3 5,3 5,0;model mohr;"
      "prop shear 1e8 bulk 2e8 dens 2000 coh 1e5 fric 0 dil 0 ten 1e10;"
      "fix x i=1;fix x i=26;fix x y j=1;fix y i=1,6 j=16"));
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  Real* A = s.A();
  for (int i = 1; i <= nfoot; ++i) A[GPREC(i, ny + 1) + gw::YVEL] = static_cast<Real>(-5e-6);
  auto pressure = [&] {
    double f = 0;
    for (int i = 1; i <= nfoot; ++i) f += A[GPREC(i, ny + 1) + gw::YUNBAL];
    return f / 1.0;
  };
  const double prandtl = (2.0 + std::acos(-1.0)) * c;
  double p[6];
  for (double& v : p) {
    s.Run("step 500");
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    v = pressure();
  }
  EXPECT_LT(p[1], 0.95 * prandtl);            // still elastic-plastic at 5 mm
  EXPECT_NEAR(p[5], p[4], 0.005 * prandtl);   // collapse: the load no longer rises
  EXPECT_GT(p[5], 0.99 * prandtl);
  EXPECT_LT(p[5], 1.09 * prandtl);
  // The zones under the footing are yielding in shear.
  for (int i = 1; i <= 5; ++i)
    EXPECT_EQ(A[s.IA()[GPREC(i, ny) + gw::PROPS] + mw::mohr::STATE], 1) << "zone " << i;
}

}  // namespace
