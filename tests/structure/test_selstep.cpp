// The structural step against closed-form mechanics: cantilever and simply supported
// beams, an axially loaded bar, a bonded cable pulled from a fixed grid and its pull-out,
// error 171, hinge joints, stiffness damping per element, and the element-data tables.
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "grid/grid_fixture.h"
#include "structure/selforce.h"
#include "structure/structure.h"
#include "testutil.h"

namespace {

constexpr bool kSingle = sizeof(Real) == 4;

class SelStep : public GridTest {
 protected:
  double R(int32_t rec, int w) { return A()[rec + w]; }
  int32_t I(int32_t rec, int w) { return IA()[rec + w]; }
  int32_t At(double x, double y) { return SNNEAR(A(), IA(), x, y); }
  int32_t Elem(int n) {
    for (int32_t e = I(mp.istpnt, stb::ELEMS); e != 0; e = I(e, se::LINK))
      if (I(e, se::NUMBER) == n) return e;
    return 0;
  }
  int NodeNo(double x, double y) { return I(At(x, y), sn::NUMBER); }
  // A small fixed grid away from the structures.
  void Ground(int nx = 2, int ny = 2) {
    s.Run(std::vector<std::string>{"grid " + std::to_string(nx) + " " + std::to_string(ny),
                                   "model elastic", "prop bulk 2e8 shear 1e8 dens 2000",
                                   "fix x y"});
  }
  // A beam of n segments along y = 20 from x = 0 to L, property 1.
  void Beam(int n, double l, const std::string& prop) {
    s.Run("structure beam begin 0 20 end " + std::to_string(l) + " 20 segment " +
          std::to_string(n) + " prop 1");
    s.Run("structure prop 1 " + prop);
  }
  void Load(double x, double fx, double fy) {
    s.Run("structure node " + std::to_string(NodeNo(x, 20)) + " load " + std::to_string(fx) +
          " " + std::to_string(fy));
  }
  void Fix(double x, const std::string& dirs) {
    s.Run("structure node " + std::to_string(NodeNo(x, 20)) + " fix " + dirs);
  }
  int Steps(int n) { return Code("step " + std::to_string(n)); }
  static void Rel(double got, double want, double tol) {
    EXPECT_NEAR(got, want, tol * std::fabs(want)) << "want " << want;
  }
};

TEST_F(SelStep, CantileverTipLoad) {
  Ground();
  const double l = 10, e = 2e11, i = 1e-4, p = 1000;
  Beam(10, l, "e 2e11 i 1e-4 area 0.01");
  Fix(0, "x y r");
  Load(l, 0, -p);
  ASSERT_EQ(Steps(4000), 0);
  const int32_t tip = At(l, 20);
  Rel(-R(tip, sn::YDISP), p * l * l * l / (3 * e * i), 0.005);
  Rel(-R(tip, sn::ROT), p * l * l / (2 * e * i), 0.005);
  // The element at the support (its end at x = 0) carries the full moment and shear.
  int32_t root = 0;
  for (int32_t el = I(mp.istpnt, stb::ELEMS); el != 0; el = I(el, se::LINK))
    if (I(el, se::END1) == At(0, 20) || I(el, se::END2) == At(0, 20)) root = el;
  ASSERT_NE(root, 0);
  const double m = I(root, se::END1) == At(0, 20) ? R(root, se::MOM1) : R(root, se::MOM2);
  Rel(std::fabs(m), p * l, 0.005);
  Rel(std::fabs(R(root, se::SHEAR)), p, 0.005);
  EXPECT_LT(std::fabs(R(tip, sn::XDISP)), 1e-9);
  // The ground is untouched and the force ratio fell.
  EXPECT_LT(sc.ratmax, 1e-3);
}

TEST_F(SelStep, AxialTipLoadAndSpacingInTheTable) {
  Ground();
  const double l = 10, p = 1000;
  Beam(10, l, "e 2e11 i 1e-4 area 0.01");
  Fix(0, "x y r");
  Load(l, p, 0);
  ASSERT_EQ(Steps(3000), 0);
  Rel(R(At(l, 20), sn::XDISP), p * l / (2e11 * 0.01), 0.005);
  // Tension: the axial force is negative (compression positive).
  Rel(R(Elem(1), se::AXIAL), -p, 0.005);
  Rel(R(Elem(1), se::STRAIN), p / (2e11 * 0.01), 0.005);
  // Per unit spacing as stored; doubled in the listing with spacing 2 unless "unit".
  A()[SELPFIND(A(), IA(), 1) + spw::SPACING] = 2;
  const std::string scaled = s.Run("print struct beam");
  const std::string unit = s.Run("print struct beam unit");
  EXPECT_NE(scaled.find("-2.000E+03"), std::string::npos) << scaled;
  EXPECT_EQ(scaled.find("-1.000E+03"), std::string::npos) << scaled;
  EXPECT_NE(unit.find("-1.000E+03"), std::string::npos) << unit;
}

TEST_F(SelStep, SimplySupportedUniformLoad) {
  Ground();
  const double l = 10, e = 2e11, i = 1e-4, q = 1000;
  Beam(20, l, "e 2e11 i 1e-4 area 0.01");
  Fix(0, "x y");
  Fix(l, "y");
  for (int k = 1; k < 20; ++k) Load(l * k / 20, 0, -q * l / 20);
  ASSERT_EQ(Steps(12000), 0);
  Rel(-R(At(l / 2, 20), sn::YDISP), 5 * q * l * l * l * l / (384 * e * i), 0.01);
  // The two elements meeting at midspan carry qL^2/8 there.
  const int32_t mid = At(l / 2, 20);
  for (int32_t el = I(mp.istpnt, stb::ELEMS); el != 0; el = I(el, se::LINK)) {
    if (I(el, se::END1) == mid) Rel(std::fabs(R(el, se::MOM1)), q * l * l / 8, 0.01);
    if (I(el, se::END2) == mid) Rel(std::fabs(R(el, se::MOM2)), q * l * l / 8, 0.01);
  }
}

class CableTest : public SelStep {
 protected:
  // A cable of 20 segments along y = 0.5 in a fixed grid of 10 x 1 unit zones, pulled at
  // x = 0.25 towards -x.
  void Make(const std::string& bond) {
    Ground(10, 1);
    s.Run("structure cable begin 0.25 0.5 end 9.75 0.5 segment 20 prop 1");
    s.Run("structure prop 1 e 1e10 area 0.01 yield 1e20 ycompression 1e20");
    s.Run("structure prop 1 " + bond);
    s.Run("structure node " + std::to_string(I(At(0.25, 0.5), sn::NUMBER)) + " load -1000 0");
  }
};

TEST_F(CableTest, BondedCableDecaysAsTheClosedForm) {
  const double p = 1000, ea = 1e10 * 0.01, kb = 2.5e7, l = 9.5;
  Make("kbond 2.5e7 sbond 1e20");
  ASSERT_EQ(Steps(6000), 0);
  const double b = std::sqrt(kb / ea);
  const double end = p / std::tanh(b * l) / std::sqrt(kb * ea);
  Rel(-R(At(0.25, 0.5), sn::XDISP), end, 0.02);
  // Axial force along the cable: P sinh(b(L - x)) / sinh(bL), x from the pulled end.
  for (int32_t el = I(mp.istpnt, stb::ELEMS); el != 0; el = I(el, se::LINK)) {
    const double x = 0.5 * (R(I(el, se::END1), sn::X) + R(I(el, se::END2), sn::X)) - 0.25;
    const double want = p * std::sinh(b * (l - x)) / std::sinh(b * l);
    EXPECT_NEAR(-R(el, se::AXIAL), want, 0.02 * p) << "x " << x;
  }
  for (int32_t n = I(mp.istpnt, stb::NODES); n != 0; n = I(n, sn::LINK))
    EXPECT_EQ(I(n, sn::SSTATE), 1);
}

TEST_F(CableTest, PullsOutAboveTheBondStrength) {
  // sbond x L = 950 < P: every bond yields and the cable slides out.
  Make("kbond 2.5e7 sbond 100");
  ASSERT_EQ(Steps(2000), 0);
  for (int32_t n = I(mp.istpnt, stb::NODES); n != 0; n = I(n, sn::LINK))
    EXPECT_EQ(I(n, sn::SSTATE), 2);
  const double u = -R(At(0.25, 0.5), sn::XDISP);
  ASSERT_EQ(Steps(500), 0);
  EXPECT_GT(-R(At(0.25, 0.5), sn::XDISP), u + 1e-6);
}

TEST_F(SelStep, FixedCableOffTheAxesStopsWithError171) {
  Ground(4, 4);
  s.Run("structure cable begin 0.5 0.5 end 3.5 3.5 prop 1");
  s.Run("structure prop 1 e 1e10 area 0.01 kbond 1e6 sbond 1e6 yield 1e20");
  const int32_t n = At(0.5, 0.5);
  s.Run("structure node " + std::to_string(I(n, sn::NUMBER)) + " fix x initial xvel 1e-3");
  const std::string out = s.Run("step 1");
  EXPECT_EQ(errs.ierlst, 171);
  EXPECT_NE(out.find(" *** Cable segment must be in x- or y-direction"), std::string::npos);
  EXPECT_NE(out.find(" to apply an axial velocity"), std::string::npos);
  // Along x the fixed node keeps its applied axial velocity.
  s.Run("new");
  Ground(4, 4);
  s.Run("structure cable begin 0.5 0.5 end 3.5 0.5 prop 1");
  s.Run("structure prop 1 e 1e10 area 0.01 kbond 1e6 sbond 1e6 yield 1e20");
  const int32_t m = At(0.5, 0.5);
  s.Run("structure node " + std::to_string(I(m, sn::NUMBER)) + " fix x initial xvel 1e-6");
  EXPECT_EQ(Steps(10), 0);
  EXPECT_NEAR(R(m, sn::XVEL), 1e-6, 1e-12);
  EXPECT_NEAR(R(m, sn::XDISP), 1e-5, 1e-10);
}

TEST_F(SelStep, GridTiedNodeCarriesItsGridPoint) {
  s.Run(std::vector<std::string>{"grid 2 2", "model elastic", "prop bulk 2e8 shear 1e8 dens 2000",
                                 "fix x y j 1", "structure beam begin grid 1 3 end grid 3 3 prop 1",
                                 "structure prop 1 e 2e11 i 1e-4 area 0.01",
                                 "structure node 2 load 0 -1e5"});
  ASSERT_EQ(Steps(2000), 0);
  const int32_t n = At(2, 2);
  ASSERT_EQ(I(n, sn::KIND), nt::TIED);
  EXPECT_LT(R(n, sn::YDISP), 0);
  EXPECT_EQ(RWord(3, 3, gw::YDISP), R(n, sn::YDISP));
  EXPECT_EQ(RWord(3, 3, gw::YVEL), R(n, sn::YVEL));
}

TEST_F(SelStep, JointYieldsAtThePlasticMomentAndLocksOnReversal) {
  Ground();
  s.Run(std::vector<std::string>{"structure beam begin 0 20 end 1 20 prop 1",
                                 "structure beam begin 1 20 end 2 20 prop 1",
                                 "structure prop 1 e 2e11 i 1e-4 area 0.01 pmoment 100",
                                 "structure hinge 1 2"});
  ASSERT_EQ(Steps(1), 0);
  const int32_t j = At(1, 20);
  ASSERT_EQ(I(j, sn::JOINT), 1);
  // Half the moment difference below the plastic moment: one node.
  A()[j + sn::MOMENT] = 150;
  A()[j + sn::MOMENT2] = 10;
  SELJMOM(A(), IA(), j);
  EXPECT_EQ(I(j, sn::JOINT), 1);
  EXPECT_DOUBLE_EQ(nss.ma, 160);
  // Above it the joint yields and the sides take their moments against +-Mp.
  A()[j + sn::MOMENT] = 250;
  A()[j + sn::MOMENT2] = -10;
  SELJMOM(A(), IA(), j);
  EXPECT_EQ(I(j, sn::JOINT), 2);
  EXPECT_DOUBLE_EQ(R(j, sn::JMOMENT), 100);
  EXPECT_DOUBLE_EQ(nss.ma, 250 - 100);
  EXPECT_DOUBLE_EQ(nss.mb, -10 + 100);
  // Rotating apart sets the direction; a reversal locks the joint with the mean velocity.
  nss.ma = nss.mb = 0;
  A()[j + sn::ROT] = static_cast<Real>(1e-3);
  A()[j + sn::ROT2] = 0;
  A()[j + sn::RVEL] = static_cast<Real>(2e-4);
  A()[j + sn::RVEL2] = 0;
  SELJROT(A(), IA(), j);
  EXPECT_EQ(R(j, sn::JDIR), 1);
  A()[j + sn::ROT] = static_cast<Real>(-1e-3);
  SELJROT(A(), IA(), j);
  EXPECT_EQ(I(j, sn::JOINT), 1);
  EXPECT_EQ(R(j, sn::JDIR), 0);
  EXPECT_FLOAT_EQ(R(j, sn::RVEL), R(j, sn::RVEL2));
}

TEST_F(SelStep, StiffnessDampingIsSwitchedPerElement) {
  // Two free cables off the grid; the newer one (listed, and stepped, first) yields in
  // tension at once, the older one stays elastic.
  s.Run(std::vector<std::string>{"config dynamic", "grid 2 2", "model elastic",
                                 "prop bulk 2e8 shear 1e8 dens 2000", "fix x y",
                                 "structure cable begin 0 30 end 1 30 prop 2",
                                 "structure cable begin 0 20 end 1 20 prop 1",
                                 "structure prop 1 e 2e11 area 0.01 density 7800 yield 1",
                                 "structure prop 2 e 2e11 area 0.01 density 7800 yield 1e20",
                                 "set dyn on", "set dy_damping structure rayleigh 0.05 100"});
  ASSERT_EQ(Steps(1), 0);
  ASSERT_NE(dmp.ldmps3, 0);
  ASSERT_GT(dmp.raybs, 0);
  for (int32_t e = I(mp.istpnt, stb::ELEMS); e != 0; e = I(e, se::LINK))
    A()[e + se::AXIAL] = A()[e + se::SHEAR] = 0;
  for (int32_t n = I(mp.istpnt, stb::NODES); n != 0; n = I(n, sn::LINK)) {
    A()[n + sn::XVEL] = A()[n + sn::YVEL] = 0;
    A()[n + sn::XFORCE] = A()[n + sn::YFORCE] = 0;
  }
  const double v = 1e-3;
  for (double y : {20.0, 30.0}) A()[At(1, y) + sn::XVEL] = static_cast<Real>(v);
  SELSTEP(A(), IA());
  ASSERT_EQ(errs.ierflg, 0);
  const double dt = sc.dyndt, beta = dmp.raybs / dt;
  const double dn = -2e11 * 0.01 * v * dt;  // elastic increment, tension negative
  EXPECT_NEAR(R(Elem(2), se::AXIAL), -1.0, 1e-6);
  EXPECT_NEAR(R(Elem(1), se::AXIAL), dn, std::fabs(dn) * 1e-4);
  // The elastic cable's end still carries the damping force dN beta; the yielded one none.
  EXPECT_NEAR(R(At(1, 30), sn::XUNBAL), dn * (1 + beta), std::fabs(dn * (1 + beta)) * 1e-4);
  EXPECT_NEAR(R(At(1, 20), sn::XUNBAL), -1.0, 1e-5);
}

TEST_F(SelStep, StructureNumbersFollowConnectedElementsOfOneProperty) {
  Ground();
  s.Run(std::vector<std::string>{"structure beam begin 0 20 end 2 20 segment 2 prop 1",
                                 "structure cable begin 0 30 end 1 30 prop 2",
                                 "structure beam begin 2 20 end 3 20 prop 1",
                                 "structure beam begin 3 20 end 4 20 prop 3"});
  STRUCID(A(), IA());
  // Elements 1, 2 and 4 share nodes and property 1; the cable and the beam of property 3
  // are structures of their own, numbered in the order of their oldest element.
  EXPECT_EQ(STRUCNUM(1), 1);
  EXPECT_EQ(STRUCNUM(2), 1);
  EXPECT_EQ(STRUCNUM(4), 1);
  EXPECT_EQ(STRUCNUM(3), 2);
  EXPECT_EQ(STRUCNUM(5), 3);
  EXPECT_EQ(STRUCNUM(6), 0);
  // Element numbers beyond 10000 are numbered too.
  IA()[Elem(5) + se::NUMBER] = 12345;
  IA()[mp.istpnt + stb::MAXELEM] = 12345;
  STRUCID(A(), IA());
  EXPECT_EQ(STRUCNUM(12345), 3);
  EXPECT_EQ(STRUCNUM(3), 2);
  // A number outside 1..highest and a highest at the integers' end, as only a write into
  // the array makes them: the numbering takes no room by them, reads nothing outside, and
  // the other elements keep their structures.
  IA()[Elem(12345) + se::NUMBER] = -1;
  IA()[mp.istpnt + stb::MAXELEM] = INT32_MAX;
  STRUCID(A(), IA());
  EXPECT_EQ(STRUCNUM(1), 1);
  EXPECT_EQ(STRUCNUM(4), 1);
  EXPECT_EQ(STRUCNUM(3), 2);
  EXPECT_EQ(STRUCNUM(-1), 0);
  EXPECT_EQ(STRUCNUM(12345), 0);
  const std::string out = s.Run("print structure beam");
  EXPECT_NE(out.find("     -1  0    6    7"), std::string::npos) << out;
  EXPECT_NE(out.find("      4  1    3    6"), std::string::npos) << out;
}

TEST_F(SelStep, ListingsWithoutStructuresPrintNothing) {
  Ground();
  for (const char* line : {"print structure beam", "print piles", "print hinges",
                           "print structure liner"}) {
    const std::string out = s.Run(line);
    EXPECT_EQ(out.find("data ..."), std::string::npos) << out;
  }
  // A liner is listed with the beams and in the liner table with its failure states.
  s.Run("structure liner begin 0 20 end 1 20 prop 1");
  EXPECT_NE(s.Run("print structure beam").find("    1  1    1    2     1  beam"), std::string::npos);
  const std::string lin = s.Run("print structure liner");
  EXPECT_NE(lin.find("   Elem ID Nod1 Nod2  Prop Type      Fail-1     Fail-2"), std::string::npos)
      << lin;
  EXPECT_NE(lin.find("    1  1    1    2     1 liner          0          0"), std::string::npos)
      << lin;
  // Piles list every element with ID 0, hinges list their headers.
  EXPECT_NE(s.Run("print piles").find("    1  0    1    2     1  beam"), std::string::npos);
  EXPECT_NE(s.Run("print hinges").find("   Node   prop   hind        Momi   srv"), std::string::npos);
  // Strips are listed as stored; "unit" is taken and changes nothing.
  s.Run("structure strip begin 0 25 end 1 25 prop 2");
  const std::string strip = s.Run("print structure strip unit");
  EXPECT_EQ(strip.find("***"), std::string::npos) << strip;
  EXPECT_NE(strip.find("   Elem ID Nod1 Nod2  Prop Type    F-shear"), std::string::npos) << strip;
}

TEST_F(SelStep, ThermalAxialForceAndPinnedEnd) {
  // A free beam heated by dT gains E A alpha dT of compression in one step.
  s.Run(std::vector<std::string>{"config thermal", "grid 2 2", "model elastic",
                                 "prop bulk 2e8 shear 1e8 dens 2000", "fix x y",
                                 "structure beam begin 0 20 end 1 20 prop 1",
                                 "structure prop 1 e 2e11 i 1e-4 area 0.01 thexp 1e-5"});
  ASSERT_EQ(Steps(1), 0);
  const int32_t e = Elem(1);
  A()[e + se::AXIAL] = 0;
  for (int32_t n = I(mp.istpnt, stb::NODES); n != 0; n = I(n, sn::LINK)) {
    A()[n + sn::DTEMP] = 10;
    A()[n + sn::XVEL] = A()[n + sn::YVEL] = A()[n + sn::RVEL] = 0;
  }
  SELSTEP(A(), IA());
  ASSERT_EQ(errs.ierflg, 0);
  EXPECT_NEAR(R(e, se::AXIAL), 2e11 * 0.01 * 1e-5 * 10, kSingle ? 1.0 : 1e-6);
  // Pinned at end 1: a transverse motion of end 2 gives no moment at end 1.
  s.Run("structure node 1 pin");
  for (int32_t n = I(mp.istpnt, stb::NODES); n != 0; n = I(n, sn::LINK)) A()[n + sn::DTEMP] = 0;
  A()[I(e, se::END2) + sn::YVEL] = static_cast<Real>(1e-6);
  SELSTEP(A(), IA());
  EXPECT_EQ(R(e, se::MOM1), 0);
  EXPECT_NE(R(e, se::MOM2), 0);
  EXPECT_NEAR(R(e, se::SHEAR) * 1.0, R(e, se::MOM1) + R(e, se::MOM2), 1e-6 * std::fabs(R(e, se::MOM2)));
}

TEST_F(SelStep, LinedHoleThrustUnderIsotropicStress) {
  // Quarter of a hole of radius a in ground under isotropic stress p, lined when it is
  // excavated: i runs outwards from the hole to b = 10a, j round the quarter from the x axis.
  const int nr = 16, nt = 12;
  const double a = 1, b = 10, p = 1e6, k = 2e8, g = 1e8, ea = 2e9 * 0.1;
  s.Run("grid " + std::to_string(nr) + " " + std::to_string(nt));
  const double pi = std::acos(-1.0);
  for (int i = 1; i <= nr + 1; ++i)
    for (int j = 1; j <= nt + 1; ++j) {
      const double r = a * std::pow(b / a, double(i - 1) / nr), t = 0.5 * pi * (j - 1) / nt;
      A()[GPREC(i, j) + gw::X] = static_cast<Real>(j == nt + 1 ? 0.0 : r * std::cos(t));
      A()[GPREC(i, j) + gw::Y] = static_cast<Real>(j == 1 ? 0.0 : r * std::sin(t));
    }
  const std::string far = std::to_string(nr + 1);
  s.Run(std::vector<std::string>{
      "model elastic", "prop bulk 2e8 shear 1e8 dens 2000", "ini sxx -1e6 syy -1e6 szz -1e6",
      "fix y j 1", "fix x j " + std::to_string(nt + 1),
      "apply sxx -1e6 syy -1e6 from " + far + " 1 to " + far + " " + std::to_string(nt + 1),
      "structure liner from 1 1 to 1 " + std::to_string(nt + 1) + " prop 1",
      "structure prop 1 e 2e9 area 0.1 i 8.333e-5 thickness 0.1 syield 1e12 sycomp 1e12"});
  int liners = 0;
  for (int32_t e = I(mp.istpnt, stb::ELEMS); e != 0; e = I(e, se::LINK)) ++liners;
  ASSERT_EQ(liners, nt);
  ASSERT_EQ(Steps(6000), 0);
  // Ring of axial stiffness EA on ground of compliance c a/(2G), where c corrects the
  // infinite medium for the loaded outer radius b (plane strain, lambda + G = K + G/3).
  const double c = (b * b + a * a * g / (k + g / 3)) / (b * b - a * a);
  const double thrust = p * a / (1 + 2 * g * a / (c * ea));
  for (int32_t e = I(mp.istpnt, stb::ELEMS); e != 0; e = I(e, se::LINK)) {
    Rel(R(e, se::AXIAL), thrust, 0.05);
    EXPECT_LT(std::fabs(R(e, se::MOM1)), 0.01 * thrust * a);
  }
  // The lined hole closes by N a / (EA).
  Rel(-R(At(a, 0), sn::XDISP), thrust * a / ea, 0.05);
}

}  // namespace
