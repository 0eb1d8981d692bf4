// A block sliding or dropped on a base in dynamic stepping, against closed forms and
// the energy balance: kinetic plus potential energy of the block never rises above its
// start, since nothing but gravity does work on it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "interface/energy_books.h"
#include "interface/iface_fixture.h"

namespace {

const double kPi = std::acos(-1.0);

// A block of elastic zones (density 2000, 1 m high, `width` wide) in rows 4 and 5, grid
// points i first..last and j 4..6, on a base across a null row.
class BlockOnBase : public Iface {
 protected:
  int first = 1, last = 1;
  double width = 1;
  // A quarter of the mass of each block zone at each of its corners.
  double Mass(int i, int j) const {
    const double zones = (i == first || i == last ? 1.0 : 2.0) * (j == 5 ? 2.0 : 1.0);
    return 500.0 * width * zones;
  }
  struct State {
    double x = 0, y = 0, energy = 0, vibration = 0;
  };
  // Mean displacements, kinetic plus potential energy per unit mass under gravity (gx, gy)
  // counted from zero displacement and rest, and the kinetic energy per unit mass of the
  // motion about the mean.
  State Measure(double gx, double gy) const {
    State st;
    double m = 0, vx = 0, vy = 0;
    for (int j = 4; j <= 6; ++j)
      for (int i = first; i <= last; ++i) {
        const double w = Mass(i, j), ux = GpWord(i, j, gw::XDISP), uy = GpWord(i, j, gw::YDISP);
        const double u = GpWord(i, j, gw::XVEL), v = GpWord(i, j, gw::YVEL);
        st.x += w * ux;
        st.y += w * uy;
        vx += w * u;
        vy += w * v;
        st.energy += w * (0.5 * (u * u + v * v) - gx * ux - gy * uy);
        m += w;
      }
    st.x /= m;
    st.y /= m;
    vx /= m;
    vy /= m;
    st.energy /= m;
    st.vibration = st.energy + (gx * st.x + gy * st.y) - 0.5 * (vx * vx + vy * vy);
    return st;
  }
};

// The block: a 4 x 2 elastic block of unit zones, grid points i 4..8, j 4..6, on a base
// of zone rows 1 and 2, across a null row.
class Block : public BlockOnBase {
 protected:
  // baseEnd: x of the base's right end (10 for the full base); gap: the block's height
  // above the base.
  void Build(double kn, double baseEnd, double gap) {
    first = 4;
    last = 8;
    const std::string y0 = std::to_string(2 + gap), y1 = std::to_string(4 + gap);
    std::string lines = "config dynamic;grid 10 5;model elastic;model null j 3;"
                        "model null i 1 3 j 4 5;model null i 8 10 j 4 5;";
    int baseLast = 11;
    if (baseEnd < 10) {
      // The base of zone columns 1..8, x 0..baseEnd.
      lines += "model null i 9 10 j 1 2;gen 0 0 0 2 " + std::to_string(baseEnd) + " 2 " +
               std::to_string(baseEnd) + " 0 i 1 9 j 1 3;";
      baseLast = 9;
    } else {
      lines += "gen 0 0 0 2 10 2 10 0 j 1 3;";
    }
    lines += "gen 3 " + y0 + " 3 " + y1 + " 7 " + y1 + " 7 " + y0 +
             " i 4 8 j 4 6;prop dens 2000 bulk 2e8 shear 1e8;fix x y j 1 3;"
             "int 1 aside from 1 3 to " + std::to_string(baseLast) + " 3 bside from 4 4 to 8 4;"
             "int 1 kn " + std::to_string(kn) + " ks " + std::to_string(kn);
    Run(lines);
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
  }
};

struct SlideCase {
  double kn, fric, baseEnd;
};
void PrintTo(const SlideCase& c, std::ostream* os) {
  *os << "kn " << c.kn << " fric " << c.fric << " base end " << c.baseEnd;
}

class DynamicContactSlide : public Block, public ::testing::WithParamInterface<SlideCase> {};

// The block settles under gravity at 30 degrees with friction 40, then slides from rest
// with the case's friction over two node spacings of the base, in large strain.
TEST_P(DynamicContactSlide, StaysOnTheBaseAndKeepsItsEnergy) {
  const SlideCase c = GetParam();
  Build(c.kn, c.baseEnd, 0);
  Run("int 1 fric 40;set grav 10 30;solve");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  Run("int 1 fric " + std::to_string(c.fric) +
      ";ini xvel 0 yvel 0 xdisp 0 ydisp 0;set dyn on;set large");
  EnergyBooks books;
  books.Open(A(), IA(), 2e8, 1e8);
  const double gx = 10 * std::sin(kPi / 6), gy = -10 * std::cos(kPi / 6);
  const double a = gx + gy * std::tan(c.fric * kPi / 180);  // gy < 0
  double worstX = 0, highY = 0, lowY = 0, rise = 0;
  State st;
  while (st.x < 2.0 && sc.dytime < 3.0 && errs.ierlst == 0) {
    Run("step 10");
    st = Measure(gx, gy);
    const double t = sc.dytime, closed = 0.5 * a * t * t;
    if (closed > 0.05) worstX = std::max(worstX, std::fabs(st.x / closed - 1));
    highY = std::max(highY, st.y);
    lowY = std::min(lowY, st.y);
    rise = std::max(rise, st.energy);
  }
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const double released = gx * st.x + gy * st.y;  // potential energy per unit mass
  EXPECT_GE(st.x, 2.0);
  EXPECT_LT(std::max(highY, -lowY), 0.01);
  EXPECT_LT(worstX, 0.03);
  EXPECT_LT(rise, 0.01 * released);
  const EnergyBooks::Terms b = books.Now();
  EXPECT_LT(std::fabs(b.Sum()), 0.01 * b.Largest()) << b.Text();
  EXPECT_LT(b.made, 0.01 * b.Largest()) << b.Text();
  EXPECT_LT(std::fabs(b.unexplained), kRounding * b.Largest()) << b.Text();
}

INSTANTIATE_TEST_SUITE_P(
    Iface, DynamicContactSlide,
    ::testing::Values(SlideCase{1e8, 0, 10}, SlideCase{1e8, 10, 10}, SlideCase{1e8, 0, 8},
                      SlideCase{1e8, 10, 8}, SlideCase{1e10, 0, 10}, SlideCase{1e10, 10, 10},
                      SlideCase{1e10, 0, 8}, SlideCase{1e10, 10, 8}),
    [](const ::testing::TestParamInfo<SlideCase>& info) {
      const SlideCase& c = info.param;
      return std::string(c.kn < 1e9 ? "Soft" : "Stiff") + (c.fric == 0 ? "Frictionless" : "Fric10") +
             (c.baseEnd < 10 ? "ShortBase" : "FullBase");
    });

struct DropCase {
  double gap, kn;
  int update = 0;  // SET update (0: the default)
  int stepBy = 10;  // steps of each STEP command
};
void PrintTo(const DropCase& c, std::ostream* os) {
  *os << "gap " << c.gap << " kn " << c.kn << " update " << c.update << " step " << c.stepBy;
}

class DynamicContactDrop : public Block, public ::testing::WithParamInterface<DropCase> {
 protected:
  // Drops the block from rest through the gap onto a frictionless base, without damping,
  // in large strain, for a second at the step the program takes times stepFactor; the
  // highest mean height and the largest energy rise per unit mass.
  void Drop(double stepFactor, double& highY, double& lowY, double& rise) {
    const DropCase c = GetParam();
    Build(c.kn, 10, c.gap);
    std::string update;
    if (c.update > 0) update = ";set update " + std::to_string(c.update);
    Run("int 1 fric 0;set grav 10;set dyn on;set large" + update + ";step 1");
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    if (stepFactor != 1) Run("set dydt " + std::to_string(stepFactor * sc.dyndt));
    highY = -1e30;
    lowY = 1e30;
    rise = -1e30;
    EnergyBooks books;
    books.Open(A(), IA(), 2e8, 1e8);
    const std::string step = "step " + std::to_string(c.stepBy);
    while (sc.dytime < 1.0 && errs.ierlst == 0) {
      Run(step);
      const State st = Measure(0, -10);
      highY = std::max(highY, st.y);
      lowY = std::min(lowY, st.y);
      rise = std::max(rise, st.energy);
    }
    terms = books.Now();
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
  }
  EnergyBooks::Terms terms;
};

// It lands and never rises above where it started; the contact's own steps make none of
// the energy. (The whole books of an impact do not close to 1 %: the step is shortened in
// the middle of the step in which a contact closes, after the springs took their increment
// of the longer one, and the strain energy of the stiff impacts' waves runs ahead of the
// zones' work.)
// Whatever the ledger calls each term, the energy the grid holds (kinetic, potential and
// strain, see EnergyBooks) plus what the springs hold, never negative, keeps its start but
// for the explicit step's own error where a contact lands or parts within a step: its spring,
// pressed by the penetration at the step's start, takes from the grid or gives it up to
// kn L (v dt)^2 / 8 each time, L the contact length of both sides (8 m), v their relative
// speed, of the order of the fall's, sqrt(2 g gap) (a few percent of the fall's energy for
// the stiff contact at the program's step). The grid's energy rises by no more than 1 % of
// what the fall released, M g gap, and three such partings.
TEST_P(DynamicContactDrop, NeverRisesAboveItsStart) {
  double highY = 0, lowY = 0, rise = 0;
  Drop(1, highY, lowY, rise);
  EXPECT_LT(highY, 1e-5);
  EXPECT_LT(lowY, -GetParam().gap);
  const double gap = GetParam().gap, released = 2000 * 8 * 10 * gap;
  const double vdt = std::sqrt(2 * 10 * gap) * sc.dyndt;
  const double parting = GetParam().kn * 8 * vdt * vdt / 8;
  EXPECT_LT(terms.gridRise, 0.01 * released + 3 * parting) << terms.Text();
  EXPECT_LT(terms.made, 0.01 * terms.Largest()) << terms.Text();
  EXPECT_LT(std::fabs(terms.unexplained), kRounding * terms.Largest()) << terms.Text();
}

// The explicit step with a stiff penalty contact makes a little energy in undamped
// impacts at the step the stability estimate gives; at half that step the block's
// kinetic plus potential energy stays within 1 % of what the fall released.
TEST_P(DynamicContactDrop, KeepsItsEnergyAtHalfTheStep) {
  double highY = 0, lowY = 0, rise = 0;
  Drop(0.5, highY, lowY, rise);
  EXPECT_LT(rise, 0.01 * 10 * GetParam().gap);
}

// At the step the program takes the impact makes no energy either: a contact that closes
// counts only the overlap of the sides, not the approach of the whole step.
TEST_P(DynamicContactDrop, KeepsItsEnergyAtTheProgramsStep) {
  double highY = 0, lowY = 0, rise = 0;
  Drop(1, highY, lowY, rise);
  EXPECT_LT(rise, 0.01 * 10 * GetParam().gap);
}

INSTANTIATE_TEST_SUITE_P(Iface, DynamicContactDrop,
                         ::testing::Values(DropCase{0.01, 1e8}, DropCase{0.1, 1e8},
                                           DropCase{0.01, 1e10}, DropCase{0.1, 1e10},
                                           DropCase{0.01, 1e10, 1}, DropCase{0.1, 1e10, 1},
                                           DropCase{0.1, 1e10, 2}, DropCase{0.1, 1e8, 1},
                                           DropCase{0.1, 1e10, 0, 1}),
                         [](const ::testing::TestParamInfo<DropCase>& info) {
                           const DropCase& c = info.param;
                           std::string name = std::string(c.kn < 1e9 ? "Soft" : "Stiff") +
                                              (c.gap < 0.05 ? "OneCentimetre" : "TenCentimetres");
                           if (c.update > 0) name += "RelocatedEvery" + std::to_string(c.update);
                           if (c.stepBy == 1) name += "StepByStep";
                           return name;
                         });

// Dropped 10 cm onto a soft and a stiff base with stiffness-proportional damping (Rayleigh,
// 5 % at 100 Hz) in the zones and the contact, the block rebounds off it. The contact's
// dashpots resist the parting as they resist the pressing, but never pull an unbonded contact
// into tension: at no step does the contact pull a grid point of either side towards the other.
TEST_F(Block, DampedReboundNeverPullsTheSidesTogether) {
  for (const double kn : {1e8, 1e10}) {
    Run("new");
    Build(kn, 10, 0.1);
    Run("int 1 fric 0;set grav 10;set dyn on;set large;"
        "set dy_damp rayleigh 0.05 100 stiffness;step 1");
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    EnergyBooks books;
    books.Open(A(), IA(), 2e8, 1e8);
    // The largest pull and push on a grid point of the base's top (j 3) and the block's
    // bottom (j 4), along y; the steps without contact once the block has landed.
    double pull = 0, push = 0;
    bool landed = false;
    int apart = 0;
    books.afterContacts = [&](const EnergyBooks& b) {
      bool touching = false;
      for (int i = 1; i <= 11; ++i) {
        const double up = b.ContactForce(i, 3, 1);  // pulls the base up
        const double down = i >= first && i <= last ? -b.ContactForce(i, 4, 1) : 0.0;
        for (const double f : {up, down}) {
          pull = std::max(pull, f);
          push = std::max(push, -f);
          touching = touching || f != 0;
        }
      }
      landed = landed || touching;
      if (landed && !touching) ++apart;
    };
    Run("solve dytime 1");
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    EXPECT_GT(apart, 100) << "kn " << kn;  // it left the base again
    EXPECT_LT(pull, 1e-4 * push) << "kn " << kn;
  }
}

// A 4 x 2 m block of zones of width w (so 4 / w columns) on a 16 m base of 1 m zones,
// grid points i 1..4/w+1, j 4..6, across a null row; interface 1 between them.
class LongBlock : public BlockOnBase {
 protected:
  int nb = 0;
  void Build(double kn, double zoneWidth) {
    width = zoneWidth;
    nb = static_cast<int>(std::lround(4 / width));
    last = nb + 1;
    const std::string n1 = std::to_string(nb + 1), x1 = std::to_string(1 + nb * width);
    Run("config dynamic;grid 16 5;model elastic;model null j 3;model null i " +
        std::to_string(nb + 1) + " 16 j 4 5;gen 0 0 0 2 16 2 16 0 j 1 3;gen 1 2 1 4 " + x1 +
        " 4 " + x1 + " 2 i 1 " + n1 + " j 4 6;gen " + x1 + " 2 " + x1 + " 4 16 4 16 2 i " + n1 +
        " 17 j 4 6;prop dens 2000 bulk 2e8 shear 1e8;fix x y j 1 3;"
        "int 1 aside from 1 3 to 17 3 bside from 1 4 to " + n1 + " 4;"
        "int 1 kn " + std::to_string(kn) + " ks " + std::to_string(kn));
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
  }
  void Tip(const std::string& settings, double& start, double& high);
};

// The block of 1 m zones on a base of kn 1e11, tipped (see TippedBlockLandsWithoutGainingEnergy)
// and stepped for a second: its energy per unit mass at the start and the highest after.
void LongBlock::Tip(const std::string& settings, double& start, double& high) {
  Build(1e11, 1.0);
  Run("int 1 fric 0;set grav 10;set dyn on;set large" + settings);
  for (int i = 1; i <= nb + 1; ++i)
    Run("ini yvel " + std::to_string(0.5 * (i - 1) / nb) + " i " + std::to_string(i) + " j 4 6");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  start = Measure(0, -10).energy;
  high = start;
  while (sc.dytime < 1 && errs.ierlst == 0) {
    Run("step 5");
    high = std::max(high, Measure(0, -10).energy);
  }
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
}

struct LongSlideCase {
  double kn, fric, width;
};
void PrintTo(const LongSlideCase& c, std::ostream* os) {
  *os << "kn " << c.kn << " fric " << c.fric << " block zones " << c.width << " m";
}

class DynamicContactLongSlide : public LongBlock,
                                public ::testing::WithParamInterface<LongSlideCase> {};

// Settled at 30 degrees with friction 40, then slid 10 m from rest (ten spacings of the
// base) with the case's friction in large strain. Its nodes and the base's cross at other
// places than the base's nodes, so their contact lengths change at every crossing: the
// block keeps riding on its base, within three static penetrations of where it settled over
// every metre of the slide, moves as a t^2/2, and gains no energy.
TEST_P(DynamicContactLongSlide, RidesOnItsBaseOverUnequalSpacings) {
  const LongSlideCase c = GetParam();
  Build(c.kn, c.width);
  Run("int 1 fric 40;set grav 10 30;set dyn off;solve");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  Run("int 1 fric " + std::to_string(c.fric) +
      ";ini xvel 0 yvel 0 xdisp 0 ydisp 0;set dyn on;set large");
  EnergyBooks books;
  books.Open(A(), IA(), 2e8, 1e8);
  const double gx = 10 * std::sin(kPi / 6), gy = -10 * std::cos(kPi / 6);
  const double a = gx + gy * std::tan(c.fric * kPi / 180);
  const double pen = 2000 * 10 * 2 * std::cos(kPi / 6) / c.kn;  // static penetration
  std::vector<double> sum(11, 0.0), count(11, 0.0);
  double worstX = 0, rise = 0;
  State st;
  while (st.x < 10 && sc.dytime < 4 && errs.ierlst == 0) {
    Run("step 10");
    st = Measure(gx, gy);
    const double t = sc.dytime, closed = 0.5 * a * t * t;
    if (closed > 0.05) worstX = std::max(worstX, std::fabs(st.x / closed - 1));
    rise = std::max(rise, st.energy);
    const auto metre = static_cast<size_t>(std::clamp(st.x, 0.0, 10.0));
    sum[metre] += st.y;
    count[metre] += 1;
  }
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  EXPECT_GE(st.x, 10.0);
  // From the second metre on, once the start of the slide has rung out.
  for (size_t k = 1; k < 10; ++k) {
    ASSERT_GT(count[k], 0) << "metre " << k;
    EXPECT_LT(std::fabs(sum[k] / count[k]), 3 * pen) << "mean normal displacement, metre " << k;
  }
  EXPECT_LT(worstX, 0.03);
  EXPECT_LT(rise, 0.01 * (gx * st.x + gy * st.y));
}

INSTANTIATE_TEST_SUITE_P(
    Iface, DynamicContactLongSlide,
    ::testing::Values(LongSlideCase{1e7, 0, 0.5}, LongSlideCase{1e7, 5, 0.7},
                      LongSlideCase{1e9, 0, 0.5}, LongSlideCase{1e9, 0, 1.3}),
    [](const ::testing::TestParamInfo<LongSlideCase>& info) {
      const LongSlideCase& c = info.param;
      return std::string(c.kn < 1e8 ? "Soft" : "Firm") + (c.fric == 0 ? "Frictionless" : "Fric5") +
             (c.width < 0.6 ? "HalfSpacing" : c.width < 1 ? "SevenTenths" : "ThirteenTenths");
    });

// A block standing touching a stiff base, unstressed, is given an upward velocity rising
// from 0 at its left end to 0.5 m/s at its right: it lifts off from the right, tips and lands
// again, without friction. Its kinetic plus potential energy never rises above its start.
TEST_F(LongBlock, TippedBlockLandsWithoutGainingEnergy) {
  double start = 0, high = 0;
  Tip("", start, high);
  EXPECT_LT(high - start, 0.01 * start);
}

// The same with the interfaces relocated at every step (SET update 1): a contact the
// relocation finds closing counts only the overlap as well.
TEST_F(LongBlock, TippedBlockRelocatedEveryStepLandsWithoutGainingEnergy) {
  double start = 0, high = 0;
  Tip(";set update 1", start, high);
  EXPECT_LT(high - start, 0.01 * start);
}

// A block at rest on a stiff base whose nodes stand on the base's nodes and between them
// stays at rest: the lengths of its end nodes, which sit on nodes of the base, do not jump
// with the block's own small vibration and feed it.
TEST_F(LongBlock, RestsOnAStiffBaseWithoutShaking) {
  Build(1e11, 0.5);
  Run("int 1 fric 40;set grav 10;set dyn off;solve;ini xvel 0 yvel 0 xdisp 0 ydisp 0;set dyn on;set large");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  double first = 0, last = 0;
  int nFirst = 0, nLast = 0;
  while (sc.dytime < 1 && errs.ierlst == 0) {
    Run("step 20");
    const double v = Measure(0, -10).vibration;
    if (sc.dytime < 0.25) {
      first += v;
      ++nFirst;
    } else if (sc.dytime > 0.75) {
      last += v;
      ++nLast;
    }
  }
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  ASSERT_GT(nFirst, 0);
  ASSERT_GT(nLast, 0);
  EXPECT_LT(last / nLast, 2 * first / nFirst);
}

// A block gliding over its base at 3 m/s (frictionless, under gravity, kn 1e9), its nodes
// crossing the base's at other places than its own spacing: at every step the contact
// lengths of both sides sum to the overlap of the sides, the block's width.
TEST_F(LongBlock, LengthsSumToTheOverlapAtEveryStepOfAGlide) {
  for (const double w : {0.7, 1.3}) {
    Run("new");
    Build(1e9, w);
    Run("int 1 fric 0;set grav 10;set dyn off;solve;ini xvel 0 yvel 0 xdisp 0 ydisp 0;"
        "ini xvel 3 j 4 6;set dyn on;set large");
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    const int32_t ir = mp.intpnt;
    const auto x = [this](int i) { return GpWord(i, 4, gw::X) + GpWord(i, 4, gw::XLS); };
    double worst = 0;
    for (int k = 0; k < 2000 && errs.ierlst == 0; ++k) {
      Run("step 1");
      double sum = 0;
      for (int side = 0; side < 2; ++side)
        for (int32_t n = IA()[ir + irw::HEADA + side]; n != 0; n = IA()[n + inw::NEXT])
          sum += A()[n + inw::LEN];
      worst = std::max(worst, std::fabs(sum / (x(nb + 1) - x(1)) - 1));
    }
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    EXPECT_GT(x(1), 2.0) << "block zones " << w;  // slid past a node of the base
    EXPECT_LT(worst, 1e-4) << "block zones " << w;
  }
}

// A column of 0.5 m zone rows, 0.5 m wide a zone, cut at y = 30 m by a joint (interface 1)
// between its lower part (nl zones across, rows 1..60) and its upper part (nu zones across,
// rows 62..81); y fixed everywhere, so that a shear wave runs along it. A half-sine pulse of
// 0.2 m/s in x set as a velocity over y 20..24 m splits into two waves of 0.1 m/s; the one
// going up crosses the joint. imp: the mean velocity at y 32 m integrated over time.
struct JointCase {
  const char* name;
  double kn;
  int nl, nu;
  const char* joint;  // the interface's strength words
  double tauMax;      // the joint's shear strength
  double normal;      // the normal stress it bears (0: none)
  double width = 0;   // the column's width (0: 0.5 m a zone of the wider part)
  bool small = false; // stepped in small strain
};
void PrintTo(const JointCase& c, std::ostream* os) { *os << c.name; }

class JointPulse : public Iface, public ::testing::WithParamInterface<JointCase> {
 protected:
  // The transmitted impulse.
  double Run(const JointCase& c) {
    const double w = c.width > 0 ? c.width : 0.5 * std::max(c.nl, c.nu);
    const std::string nc = std::to_string(std::max(c.nl, c.nu)), W = std::to_string(w);
    std::string lines = "config dynamic;grid " + nc + " 81;model elastic;model null j 61;";
    if (c.nl < std::max(c.nl, c.nu))
      lines += "model null i " + std::to_string(c.nl + 1) + " " + nc + " j 1 60;";
    if (c.nu < std::max(c.nl, c.nu))
      lines += "model null i " + std::to_string(c.nu + 1) + " " + nc + " j 62 81;";
    lines += "gen 0 0 0 30 " + W + " 30 " + W + " 0 i 1 " + std::to_string(c.nl + 1) + " j 1 61;";
    lines += "gen 0 30 0 40 " + W + " 40 " + W + " 30 i 1 " + std::to_string(c.nu + 1) + " j 62 82;";
    lines += "prop dens 2000 bulk 2e8 shear 1e8;";
    lines += "int 1 aside from 1 61 to " + std::to_string(c.nl + 1) + " 61 bside from 1 62 to " +
             std::to_string(c.nu + 1) + " 62;int 1 kn " + std::to_string(c.kn) + " ks " +
             std::to_string(c.kn) + ";int 1 " + c.joint;
    Iface::Run(lines);
    EXPECT_EQ(errs.ierlst, 0) << s.Output();
    if (c.normal > 0) {
      // The normal stress from a pressure on the top, settled statically.
      Iface::Run("fix x y j 1;fix x;apply pressure " + std::to_string(c.normal) +
                 " j 82;set dyn off;solve;ini xvel 0 yvel 0 xdisp 0 ydisp 0;set dyn on");
      EXPECT_EQ(errs.ierlst, 0) << s.Output();
    }
    // v: the mean x velocity of the upper part's grid points in row 66 (y 32 m), by mass.
    const std::string last = std::to_string(c.nu + 1), nu = std::to_string(c.nu);
    std::string gauge = "v = 0.5 * (xvel(1,66) + xvel(" + last + ",66));";
    for (int i = 2; i <= c.nu; ++i) gauge += "v = v + xvel(" + std::to_string(i) + ",66);";
    gauge += "v = v / " + nu + ";";
    Iface::Run(
        "fix y;free x;define pulse;loop j (1, 82);loop i (1, " +
        std::to_string(std::max(c.nl, c.nu) + 1) + ");yy = y(i,j);if yy > 20.0 then;if yy < 24.0 then;"
        "xvel(i,j) = 0.2 * sin(pi * (yy - 20.0) / 4.0);end_if;end_if;end_loop;end_loop;end;pulse;"
        "define gauge;while_stepping;" + gauge + "imp = imp + v * dytdel;end;"
        "set dyn on;set " + std::string(c.small ? "small" : "large") + ";solve dytime 0.09");
    EXPECT_EQ(errs.ierlst, 0) << s.Output();
    const std::string out = Iface::Run("print imp");
    const size_t at = out.find('=');
    return at == std::string::npos ? 0.0 : std::atof(out.c_str() + at + 1);
  }
};

// The impulse of the up-going half-sine of amplitude 0.1 m/s, capped at the velocity the
// joint's strength lets through, tauMax / (rho Vs), rigid-plastic. The caps below lie well
// under the peak, where the spreading of the pulse on the grid does not count.
double CappedImpulse(double tauMax) {
  const double vs = std::sqrt(1e8 / 2000), T = 4 / vs, cap = tauMax / (2000 * vs);
  if (cap >= 0.1) return 0.1 * 2 * T / kPi;
  const double a = std::asin(cap / 0.1);
  return 2 * 0.1 * T / kPi * (1 - std::cos(a)) + cap * T * (1 - 2 * a / kPi);
}

// A joint stiff enough to stay rigid below its strength passes the pulse capped at its
// strength over the whole width of the column, after slipping by a millimetre or so: its
// nodes' contact lengths keep summing to the width as the corners slip past each other.
TEST_P(JointPulse, PassesWhatItsStrengthAllows) {
  const JointCase c = GetParam();
  const double imp = Run(c);
  EXPECT_NEAR(imp / CappedImpulse(c.tauMax), 1.0, 0.03);
  double sum = 0;
  const int32_t ir = mp.intpnt;
  for (int side = 0; side < 2; ++side)
    for (int32_t n = IA()[ir + irw::HEADA + side]; n != 0; n = IA()[n + inw::NEXT])
      sum += A()[n + inw::LEN];
  const double width = c.width > 0 ? c.width : 0.5 * std::max(c.nl, c.nu);
  EXPECT_NEAR(sum / width, 1.0, 0.02);
}

INSTANTIATE_TEST_SUITE_P(
    Iface, JointPulse,
    ::testing::Values(
        JointCase{"CohesiveOneZone", 1e10, 1, 1, "fric 0 cohesion 2e4", 2e4, 0},
        JointCase{"CohesiveOneZoneStiffer", 1e11, 1, 1, "fric 0 cohesion 3e4", 3e4, 0},
        JointCase{"CohesiveTwoOverThree", 1e10, 3, 2, "fric 0 cohesion 2e4", 2e4, 0},
        JointCase{"CohesiveThreeOverTwo", 1e10, 2, 3, "fric 0 cohesion 2e4", 2e4, 0},
        JointCase{"CohesiveThreeZones", 1e11, 3, 3, "fric 0 cohesion 3e4", 3e4, 0},
        JointCase{"BondedSlippingTwoZones", 1e10, 2, 2,
                  "fric 0 cohesion 2e4 tbond 1e6 bslip on", 2e4, 0},
        JointCase{"FrictionalUnderLoadFourOverThree", 1e10, 3, 4, "fric 20 cohesion 0",
                  5e4 * 0.36397, 5e4},
        // Small strain, with nodes of the lower side that GEN's rounding puts off the line
        // (thirds of 2 m): a normal tilted by 1e-14 must not open the joint as it slips.
        JointCase{"CohesiveSmallStrainRoundedNormal", 1e10, 3, 4, "fric 0 cohesion 2e4", 2e4,
                  0, 2.0, true},
        JointCase{"CohesiveSmallStrainExact", 1e10, 4, 4, "fric 0 cohesion 2e4", 2e4, 0, 2.0,
                  true}),
    [](const ::testing::TestParamInfo<JointCase>& info) { return std::string(info.param.name); });

}  // namespace
