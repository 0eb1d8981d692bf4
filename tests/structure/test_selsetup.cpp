// Structural set-up before stepping (sections, self-weight, stiffness, joints, host zones,
// its errors stop the step before it runs) and the force laws of the structural step:
// bond strength, pile springs, liner yield, rupture and the plastic moment.
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "frame/alloc.h"
#include "grid/grid_fixture.h"
#include "interface/interface.h"
#include "models/modelif.h"
#include "structure/selforce.h"
#include "structure/structure.h"
#include "talo/talostate.h"
#include "testutil.h"

namespace {

constexpr double kRel = sizeof(Real) == 4 ? 2e-5 : 1e-10;

class SelSetup : public GridTest {
 protected:
  double R(int32_t rec, int w) { return A()[rec + w]; }
  int32_t I(int32_t rec, int w) { return IA()[rec + w]; }
  int32_t Node(int n) { return SNFIND(A(), IA(), n); }
  int32_t Prop(int p) { return SELPFIND(A(), IA(), p); }
  int32_t Elem(int n) {
    for (int32_t e = mp.istpnt ? I(mp.istpnt, stb::ELEMS) : 0; e != 0; e = I(e, se::LINK))
      if (I(e, se::NUMBER) == n) return e;
    return 0;
  }
  // A 4 by 4 elastic grid of unit zones.
  void Ground() {
    s.Run(std::vector<std::string>{"grid 4 4", "model elastic",
                                   "prop bulk 2e8 shear 1e8 dens 2000"});
  }
  // The set-up runs, then one step.
  int Prepare() { return Code("step 1"); }
  static void Near(double got, double want) {
    EXPECT_NEAR(got, want, kRel * std::max(1.0, std::fabs(want)));
  }
};

TEST_F(SelSetup, SectionsAndSelfWeightAtEverySetup) {
  Ground();
  s.Run(std::vector<std::string>{"set gravity 10",
                                 "structure beam begin 0 0 end 10 0 prop 1",
                                 "structure beam begin 0 20 end 10 20 prop 2",
                                 "structure prop 1 e 2e11 radius 0.1 area 5 i 7",
                                 "structure prop 2 e 2e11 area 0.01 i 1e-6 density 2500"});
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(Prepare(), 0);
    const double pi = std::numbers::pi;
    Near(R(Prop(1), spw::AREA), pi * 0.01);
    Near(R(Prop(1), spw::I), pi * 1e-4 / 4);
    // Half of 10 x 0.01 x 2500 x 10 at each end, not added twice.
    for (int n : {3, 4}) {
      Near(R(Node(n), sn::YLOAD), -1250);
      Near(R(Node(n), sn::XLOAD), 0);
      Near(R(Node(n), sn::AREA), 0.01);
    }
    EXPECT_EQ(R(Node(1), sn::YLOAD), 0);
    A()[Prop(1) + spw::AREA] = 5;
  }
}

TEST_F(SelSetup, SetupErrorsStopTheStep) {
  struct Case {
    const char* elem;
    const char* prop;  // property 1
    int code;
    bool line;  // " Structural element    1 ..." first
  };
  const Case cases[] = {
      {"beam", "e 1e9 area 0.01 i 1e-6", 0, false},
      {"beam", "area 0.01", 37, true},
      {"beam", "e 1e9", 37, true},
      {"liner", "e 1e9 area 0.01", 223, true},
      {"rockbolt", "e 1e9 area 0.01 cs_sfriction 30", 225, false},
      {"strip", "e 1e9 area 0.01 cs_sfriction 30", 226, false},
      {"pile", "e 1e9 area 0.01 cs_nfriction 30", 186, false},
      {"cable", "e 1e9 area 0.01 cs_sfriction 30", 227, false},
  };
  for (const Case& c : cases) {
    s.Run("new");
    Ground();
    s.Run(std::string("structure ") + c.elem + " begin 0.5 0.5 end 2.5 0.5 prop 1");
    s.Run(std::string("structure prop 1 ") + c.prop);
    const int32_t ncycle = sc.ncycle;
    errs.ierlst = 0;
    const std::string out = s.Run("step 1");
    EXPECT_EQ(errs.ierlst, c.code) << c.elem << " " << c.prop;
    EXPECT_EQ(out.find(" Structural element    1 ...") != std::string::npos, c.line)
        << c.elem << " " << c.prop << "\n" << out;
    if (c.line) {
      EXPECT_LT(out.find(" Structural element    1 ..."), out.find(" *** ")) << out;
    }
    EXPECT_EQ(sc.ncycle, ncycle + (c.code == 0 ? 1 : 0));
  }
  // A missing property, a liner whose height stands for its thickness, zero density under
  // dynamic stepping, a zero length.
  s.Run("new");
  Ground();
  s.Run("structure liner begin 0.5 0.5 end 2.5 0.5 prop 3");
  EXPECT_EQ(Prepare(), 37);
  s.Run("structure prop 3 e 1e9 area 0.01 i 1e-6 height 0.3");
  EXPECT_EQ(Prepare(), 0);
  EXPECT_FLOAT_EQ(R(Prop(3), spw::THICKNESS), 0.3f);
  A()[Node(2) + sn::X] = A()[Node(1) + sn::X];
  errs.ierlst = 0;
  const std::string out = s.Run("step 1");
  EXPECT_EQ(errs.ierlst, 38);
  EXPECT_NE(out.find(" Structural element    1 ..."), std::string::npos) << out;
  s.Run(std::vector<std::string>{"new", "config dynamic", "grid 4 4", "model elastic",
                                 "prop bulk 2e8 shear 1e8 dens 2000", "set dynamic on",
                                 "structure beam begin 0 0 end 2 0 prop 1",
                                 "structure prop 1 e 1e9 area 0.01 i 1e-6"});
  EXPECT_EQ(Prepare(), 214);
  s.Run("structure prop 1 density 100");
  EXPECT_EQ(Prepare(), 0);
}

TEST_F(SelSetup, BeamSharingAPropertyWithACableKeepsItsBendingStiffness) {
  Ground();
  // The cable is older, so the set-up meets it last.
  s.Run(std::vector<std::string>{"structure cable begin 0 10 end 10 10 prop 1",
                                 "structure beam begin 0 20 end 10 20 prop 1",
                                 "structure prop 1 e 1e9 area 0.01 i 1e-4"});
  EXPECT_EQ(Prepare(), 0);
  const double ei = 1e9 * 1e-4, ea = 1e9 * 0.01, l = 10;
  for (int n : {3, 4}) {
    Near(R(Node(n), sn::RMASS), 1 / (4 * 4 * ei / l));
    Near(R(Node(n), sn::XMASS), 1 / (4 * ea / l));
    Near(R(Node(n), sn::YMASS), 1 / (4 * 12 * ei / (l * l * l)));
    Near(R(Node(n), sn::TRIB), 5);
  }
  for (int n : {1, 2}) {
    EXPECT_EQ(R(Node(n), sn::RMASS), 0);
    // Outside the grid: no host, springs detached.
    EXPECT_EQ(I(Node(n), sn::SSTATE), 3);
    EXPECT_EQ(I(Node(n), sn::GPI), 0);
  }
  const int32_t e = Elem(1);
  Near(R(e, se::LENGTH), 10);
  Near(R(e, se::COS), 1);
}

TEST_F(SelSetup, CableNodesFindTheirHostZoneAndStiffenItsGridPoints) {
  Ground();
  s.Run(std::vector<std::string>{"structure cable begin 1.25 1.5 end 2.75 1.5 prop 1",
                                 "structure prop 1 e 1e9 area 0.01 kbond 1e6"});
  EXPECT_EQ(Prepare(), 0);
  const int32_t n = Node(1);
  EXPECT_EQ(I(n, sn::GPI), 2);
  EXPECT_EQ(I(n, sn::GPJ), 2);
  // (1.25, 1.5) in the zone from (1,1) to (2,2): weights by the triangles of both pairs.
  double sum = 0;
  for (int k = 0; k < 4; ++k) sum += R(n, sn::HWEIGHT + k);
  Near(sum, 1);
  Near(R(n, sn::HWEIGHT) + R(n, sn::HWEIGHT + 3), 0.75);
  // The node's springs: kc = kbond Lt = 1e6 x 0.75 on both axes.
  const double kc = 1e6 * 0.75, ka = 1e9 * 0.01 / 1.5;
  Near(R(n, sn::XMASS), 1 / (4 * (ka + kc)));
  Near(R(n, sn::YMASS), 1 / (4 * (ka + kc)));
}

TEST_F(SelSetup, JointsAreRebuiltAtEachSetup) {
  Ground();
  s.Run(std::vector<std::string>{"structure beam begin 0 10 end 1 10 prop 1",
                                 "structure beam begin 1 10 end 2 10 prop 1",
                                 "structure prop 1 e 1e9 area 0.01 i 1e-6",
                                 "structure hinge 1 2"});
  EXPECT_EQ(Prepare(), 0);
  const int32_t mid = Node(2);
  EXPECT_EQ(I(mid, sn::JOINT), 1);
  EXPECT_EQ(I(Node(1), sn::JOINT), 0);
  EXPECT_EQ(I(Elem(1), se::JSIDE2), sn::MOMENT2);
  EXPECT_EQ(I(Elem(2), se::JSIDE1), sn::MOMENT);
  // A yielded joint stays yielded while the node qualifies.
  IA()[mid + sn::JOINT] = 2;
  EXPECT_EQ(Prepare(), 0);
  EXPECT_EQ(I(mid, sn::JOINT), 2);
  // A third beam at the node: no joint any more, and none comes back.
  s.Run("structure beam begin 1 10 end 1 11 prop 1");
  EXPECT_EQ(Prepare(), 0);
  EXPECT_EQ(I(mid, sn::JOINT), 0);
  EXPECT_EQ(I(Elem(1), se::JSIDE2), 0);
}

TEST_F(SelSetup, InterfaceNodeWithoutTargetAddsItsOwnLengthOnly) {
  Ground();
  s.Run(std::vector<std::string>{"structure beam from 1 1 to 3 1 interface 2 prop 1",
                                 "structure prop 1 e 1e9 area 0.01 i 1e-6"});
  const int32_t r = mp.intpnt;
  ASSERT_NE(r, 0);
  A()[r + irw::KS] = static_cast<Real>(3e8);
  A()[r + irw::KN] = static_cast<Real>(4e8);
  EXPECT_EQ(Prepare(), 0);
  ASSERT_NE(I(r, irw::BEAMB), 0);
  for (int32_t in = I(r, irw::HEADB); in != 0; in = I(in, inw::NEXT)) {
    A()[in + inw::LEN] = 0;
    IA()[in + inw::TARGET] = 0;
  }
  SELINIT(A(), IA());
  const int32_t in = I(r, irw::HEADB), node = I(in, inw::REC);
  ASSERT_EQ(I(node, sn::KIND), nt::FREE);
  const double k0 = 1 / (4 * R(node, sn::XMASS));
  A()[in + inw::LEN] = static_cast<Real>(0.5);
  SELINIT(A(), IA());
  ASSERT_EQ(errs.ierflg, 0);
  // The stiffness sum grows by 0.5 x sqrt(3e8^2 + 4e8^2).
  Near(1 / R(node, sn::XMASS), 4 * (k0 + 0.5 * 5e8));
}

TEST_F(SelSetup, StripHostWithTaloModelGivesItsOwnModuli) {
  Ground();
  s.Run(std::vector<std::string>{"structure strip begin 0.5 0.5 end 0.5 2.5 prop 1",
                                 "structure prop 1 e 1e9 area 0.01 calwidth 1 nstrips 2",
                                 "structure prop 1 strwidth 0.1 strthickness 0.01"});
  // The upper node's zone (1,3) runs a model written in TALO with its own moduli.
  int32_t blk = 0;
  GETMEM(A(), IA(), 2, blk);
  A()[blk] = 3e8;      // G
  A()[blk + 1] = 6e8;  // K
  IA()[GPREC(1, 3) + gw::MODEL] = -(ndllmx + 1);
  IA()[GPREC(1, 3) + gw::PROPS] = blk;
  SELSETUP(A(), IA());
  ASSERT_EQ(errs.ierflg, 0);
  // The larger of (K + 4G/3)/h over the two hosts, h = 1.
  Near(R(Prop(1), spw::KN), 10 * (6e8 + 4 * 3e8 / 3));
  Near(R(Prop(1), spw::AREA), 0.1 * 0.01 * 2);
  Near(R(Prop(1), spw::PERIMETER), 2 * 2 * 0.1);
}

TEST_F(SelSetup, LinerEndYieldsOnItsPolygon) {
  Ground();
  s.Run(std::vector<std::string>{"structure liner begin 0 10 end 1 10 prop 1",
                                 "structure prop 1 e 1e9 height 0.2 width 1 syield 1e6 "
                                 "sycomp 2e6 syresid 5e5"});
  EXPECT_EQ(Prepare(), 0);
  const int32_t p = Prop(1);
  // Z = h^2/6 for unit width; M0 = min(syield, sycomp) Z; Nc = -A sycomp, Nt = A syield.
  const double z = 0.2 * 0.2 / 6, m0 = 1e6 * z, nc = -0.2 * 2e6, nt = 0.2 * 1e6;
  struct Case {
    double n, m;
    int32_t state;
    double wantN, wantM;
    int32_t wantState;
  };
  const Case cases[] = {
      {0, 1e4, 0, 0, m0, 1},            // pure bending cut back to M0
      {0, -1e4, 0, 0, -m0, 1},          // with its sign
      {0, 5e3, 0, 0, 5e3, 0},           // inside
      {0, 5e3, 1, 0, 5e5 * z, 1},       // residual strength after yield
      {-5e5, 0, 0, nc, 0, 2},           // crushed
      {3e5, 0, 0, nt, 0, 1},            // torn
  };
  for (const Case& c : cases) {
    double n = c.n, m = c.m;
    int32_t st = c.state;
    SELLYLD(A(), IA(), p, n, m, st);
    Near(n, c.wantN);
    Near(m, c.wantM);
    EXPECT_EQ(st, c.wantState) << c.n << " " << c.m;
  }
}

TEST_F(SelSetup, LinerStepIsElasticBelowYield) {
  Ground();
  s.Run(std::vector<std::string>{"structure liner begin 0 10 end 2 10 prop 1",
                                 "structure prop 1 e 1e9 height 0.2 width 1 pratio 0.25 "
                                 "shape 0.833"});
  EXPECT_EQ(Prepare(), 0);
  const int32_t e = Elem(1), nb = I(e, se::END2);
  A()[nb + sn::XVEL] = static_cast<Real>(1e-6);
  const LinerForces f = SELLINER(A(), IA(), e, 0, 0, 0, 0);
  Near(f.dn, 1e9 * 0.2 / 2 * 1e-6);  // stretched: tension
  Near(f.n, f.dn);
  Near(f.dm1, 0);
  EXPECT_FALSE(f.dampOff);
  // A transverse end motion: V L = M1 + M2.
  A()[nb + sn::XVEL] = 0;
  A()[nb + sn::YVEL] = static_cast<Real>(1e-6);
  const LinerForces g = SELLINER(A(), IA(), e, 0, 0, 0, 0);
  Near(g.v * 2, g.m1 + g.m2);
  Near(g.dv * 2, g.dm1 + g.dm2);
}

TEST_F(SelSetup, BondStrengthFromCohesionConfinementAndFriction) {
  Ground();
  s.Run(std::vector<std::string>{
      "table 1 0 0.9 1 0.9", "table 2 0 0.3 1 0.3",
      "structure rockbolt begin 1.5 1.5 end 2.5 1.5 prop 1",
      "structure prop 1 e 1e9 area 0.01 sbond 1e4 cs_ncohesion 2e4",
      "structure prop 1 perimeter 0.5 cs_sfriction 30 cs_cftable 1"});
  EXPECT_EQ(Prepare(), 0);
  // Stresses after the bolt captured its initial ones: -1e5 in every direction.
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 4; ++i)
      for (int w = 0; w < 4; ++w) {
        A()[GPREC(i, j) + gw::TRI_SXX(w)] = A()[GPREC(i, j) + gw::TRI_SYY(w)] =
            static_cast<Real>(-1e5);
        A()[GPREC(i, j) + gw::TRI_SXY(w)] = 0;
        A()[GPREC(i, j) + gw::TRI_SZZ(w)] = static_cast<Real>(-1e5);
      }
  const int32_t n = Node(1), p = Prop(1);
  const int32_t zone = GPRECOF(I(n, sn::HOST));
  ASSERT_NE(I(n, sn::GPI), 0);
  const double lt = 0.5, tan30 = std::tan(std::numbers::pi / 6);
  // Table 1 gives 0.9: the factor stays 0.5; table 2 gives 0.3.
  for (const auto& [table, f] : {std::pair{1, 0.5}, std::pair{2, 0.3}}) {
    IA()[p + spw::CFTABLE] = table;
    const BondStrength b = SELBOND(A(), IA(), n, p, zone, 0, 1, lt);
    const double conf = f * 2e5;
    Near(R(n, sn::CFACTOR), f);
    Near(R(n, sn::CONFINE), conf);
    Near(b.s, lt * (1e4 + conf * 0.5 * tan30));
    Near(b.nmax, lt * 2e4);
    Near(b.tmax, lt * 2e4);  // no cs_ntension: the cohesion
  }
  // Without confinement terms: S = Lt C0, Nmax = Lt b.
  A()[p + spw::SFRICTION] = 0;
  const BondStrength b = SELBOND(A(), IA(), n, p, zone, 0, 1, lt);
  Near(b.s, lt * 1e4);
  Near(b.nmax, lt * 2e4);
  // Zero perimeter where confinement is needed.
  A()[p + spw::SFRICTION] = static_cast<Real>(tan30);
  A()[p + spw::PERIMETER] = 0;
  SELBOND(A(), IA(), n, p, zone, 0, 1, lt);
  EXPECT_EQ(errs.iercod, 186);
}

TEST_F(SelSetup, PileNormalSpringLimitAndGap) {
  Ground();
  s.Run(std::vector<std::string>{
      "structure pile begin 1.5 1.5 end 2.5 1.5 prop 1",
      "structure prop 1 e 1e9 area 0.01 kn 1e6 kbond 1e6 sbond 1e20",
      "structure prop 1 cs_ncohesion 200 perimeter 1 cs_ngap 1"});
  EXPECT_EQ(Prepare(), 0);
  const int32_t n = Node(1);
  // The node moves up 1e-3 against the grid: Fn = kn Lt un = 500 > Nmax = 100.
  A()[n + sn::YVEL] = static_cast<Real>(1e-3);
  nss = {};
  SELPILE(A(), IA(), n);
  ASSERT_EQ(errs.ierflg, 0);
  Near(R(n, sn::NFORCE), 100);
  EXPECT_EQ(I(n, sn::NSTATE), 2);
  Near(nss.fy, -100);
  Near(R(n, sn::GAPPOS), 1e-3);
  Near(R(n, sn::GAPNEG), 0);
  // Moving back inside the gap it opened: no normal force.
  A()[n + sn::YVEL] = static_cast<Real>(-5e-4);
  nss = {};
  SELPILE(A(), IA(), n);
  EXPECT_EQ(R(n, sn::NFORCE), 0);
  EXPECT_EQ(nss.fy, 0);
}

TEST_F(SelSetup, TaloFunctionsOfTheStep) {
  Ground();
  s.Run(std::vector<std::string>{
      "define nforce", "fmem(tc_arg(1) + 48) = 123.0", "end", "define pmf",
      "tc_arg(4) = tc_arg(4) * 2 + tc_arg(3)", "end",
      "structure pile begin 1.5 1.5 end 2.5 1.5 prop 1",
      "structure prop 1 e 1e9 area 0.01 kn 1e6 cs_nfunction nforce"});
  EXPECT_EQ(Prepare(), 0);
  const int32_t n = Node(1);
  nss = {};
  SELPILE(A(), IA(), n);
  ASSERT_EQ(errs.ierflg, 0);
  Near(R(n, sn::NFORCE), 123);
  Near(nss.fy, -123);
  // The plastic moment: none without SET pmom_func, else the function's fourth argument.
  double m = 10;
  SELPMOM(A(), IA(), n, m);
  EXPECT_EQ(m, 10);
  s.Run("set pmom_func pmf");
  A()[n + sn::ROT] = static_cast<Real>(0.5);
  A()[n + sn::ROT2] = static_cast<Real>(0.25);
  SELPMOM(A(), IA(), n, m);
  ASSERT_EQ(errs.ierflg, 0);
  Near(m, 20.25);
  EXPECT_EQ(tls.run.tcargi[1], n);
  // A symbol that holds no function stops the step with TALO error 32.
  EXPECT_EQ(SELTALO(A(), IA(), 0), 1);
  EXPECT_EQ(errs.ierflg, 1);
  EXPECT_EQ(tls.run.itaerr, 32);
}

TEST_F(SelSetup, RuptureSplitsOnlyASharedEnd) {
  Ground();
  s.Run(std::vector<std::string>{"structure rockbolt begin 0 10 end 2 10 segment 2 prop 1",
                                 "structure prop 1 e 1e9 area 0.01"});
  const int32_t e2 = Elem(2), shared = I(e2, se::END1);
  ASSERT_EQ(I(Elem(1), se::END2), shared);
  // No number left for a new node: error 9, nothing changes.
  const int32_t top = I(mp.istpnt, stb::MAXNODE);
  IA()[mp.istpnt + stb::MAXNODE] = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(SELRUPT(A(), IA(), e2, 1, shared), 0);
  EXPECT_EQ(errs.iercod, 9);
  EXPECT_EQ(I(e2, se::END1), shared);
  errs.ierflg = 0;
  errs.iercod = 0;
  IA()[mp.istpnt + stb::MAXNODE] = top;
  const int32_t nn = SELRUPT(A(), IA(), e2, 1, shared);
  ASSERT_NE(nn, 0);
  EXPECT_EQ(I(nn, sn::NUMBER), top + 1);
  EXPECT_EQ(Node(top + 1), nn);
  EXPECT_EQ(I(e2, se::END1), nn);
  EXPECT_EQ(R(nn, sn::X), R(shared, sn::X));
  // The end is no longer shared.
  EXPECT_EQ(SELRUPT(A(), IA(), e2, 1, nn), 0);
  EXPECT_EQ(I(mp.istpnt, stb::MAXNODE), top + 1);
}

}  // namespace
