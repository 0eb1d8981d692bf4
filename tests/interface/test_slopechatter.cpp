// A 3 x 1 m block placed on a slope just below its friction angle, gravity switched on at
// once in dynamic large strain: the energy books of the run, the work of the mass damping
// and of the contact forces on the block's mean motion and on its chatter, and the swing of
// the contact's normal force.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "interface/energy_books.h"
#include "interface/iface_fixture.h"

namespace {

const double kPi = std::acos(-1.0);

// Work of the Rayleigh mass damping, -alpha m v_mid^2 dt per step, beside the books' own
// hook (which it calls first).
TalocallHook booksHook = nullptr;
std::vector<double> massV0;
double massDamping = 0;
// The contact forces of the last contact pass at each grid point; the work of the contact
// forces on the block's mean motion (rigid) and on the rest (oscillation, and the base),
// and the mass damping of the block's mean motion.
std::vector<double> contactF;
double workRigid = 0, workOsc = 0, massRigid = 0;
void MassHook(Real* A, int32_t* IA, int point) {
  if (booksHook != nullptr) booksHook(A, IA, point);
  const int n = (grd.izones + 1) * (grd.jzones + 1);
  if (point == 10) {
    massV0.assign(2 * static_cast<size_t>(n), 0.0);
    int k = 0;
    for (int j = 1; j <= grd.jzones + 1; ++j)
      for (int i = 1; i <= grd.izones + 1; ++i, ++k) {
        const int32_t rs = GPREC(i, j);
        massV0[2 * k] = A[rs + gw::XVEL];
        massV0[2 * k + 1] = A[rs + gw::YVEL];
      }
  }
  if (point == 15 && !massV0.empty()) {
    // The block's mean velocity over the step (mass weighted, rows 4 and up).
    double mxs = 0, mys = 0, ms = 0;
    {
      int k = 0;
      for (int j = 1; j <= grd.jzones + 1; ++j)
        for (int i = 1; i <= grd.izones + 1; ++i, ++k) {
          const int32_t rs = GPREC(i, j);
          if (j < 4 || (IA[rs + gw::FLAGS] & gf::NULLGP) != 0 || A[rs + gw::RMASS] == 0) continue;
          const double m = 1.0 / A[rs + gw::RMASS];
          mxs += m * 0.5 * (massV0[2 * k] + A[rs + gw::XVEL]);
          mys += m * 0.5 * (massV0[2 * k + 1] + A[rs + gw::YVEL]);
          ms += m;
        }
    }
    const double Vx = ms > 0 ? mxs / ms : 0, Vy = ms > 0 ? mys / ms : 0;
    if (contactF.size() == massV0.size()) {
      int k = 0;
      for (int j = 1; j <= grd.jzones + 1; ++j)
        for (int i = 1; i <= grd.izones + 1; ++i, ++k) {
          const int32_t rs = GPREC(i, j);
          const double vx = 0.5 * (massV0[2 * k] + A[rs + gw::XVEL]);
          const double vy = 0.5 * (massV0[2 * k + 1] + A[rs + gw::YVEL]);
          const double fx = contactF[2 * k], fy = contactF[2 * k + 1];
          if (j >= 4) {
            workRigid += (fx * Vx + fy * Vy) * sc.dyndt;
            workOsc += (fx * (vx - Vx) + fy * (vy - Vy)) * sc.dyndt;
          } else {
            workOsc += (fx * vx + fy * vy) * sc.dyndt;
          }
        }
    }
    if (ms > 0 && IA[GPREC(1, 4) + OPTW(cfg.ofdmpknd)] == 3)
      massRigid += A[GPREC(1, 4) + OPTW(cfg.ofdy23)] * ms * (Vx * Vx + Vy * Vy) * sc.dyndt;
    int k = 0;
    for (int j = 1; j <= grd.jzones + 1; ++j)
      for (int i = 1; i <= grd.izones + 1; ++i, ++k) {
        const int32_t rs = GPREC(i, j);
        if ((IA[rs + gw::FLAGS] & gf::NULLGP) != 0 || A[rs + gw::RMASS] == 0) continue;
        if (IA[rs + OPTW(cfg.ofdmpknd)] != 3) continue;
        const double alpha = A[rs + OPTW(cfg.ofdy23)];
        const double m = 1.0 / A[rs + gw::RMASS];
        double mx = 0.5 * (massV0[2 * k] + A[rs + gw::XVEL]);
        double my = 0.5 * (massV0[2 * k + 1] + A[rs + gw::YVEL]);
        if ((IA[rs + gw::FLAGS] & gf::FIXX) != 0) mx = 0;
        if ((IA[rs + gw::FLAGS] & gf::FIXY) != 0) my = 0;
        massDamping += alpha * m * (mx * mx + my * my) * sc.dyndt;
      }
  }
}

std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.6g", v);
  return b;
}

struct Variant {
  Variant(const char* n) : name(n) {}  // NOLINT: names convert
  const char* name;
  double theta = 28;
  std::string damp = "set dy_damp rayleigh 0.5 10 mass";
  bool large = true;
  std::string settle;  // lines run (static) before dynamic stepping, empty: none
  std::string after;   // lines run after the damping is set, before the books open
  double kn = 1e9;
  double fric = 30;
  double time = 6;
};

class SlopeChatter : public Iface {
 protected:
  // Window statistics, gathered after each contact pass.
  struct Window {
    long steps = 0;
    double fnMin = 1e300, fnMax = -1e300, fnSum = 0;
    double lenMin = 1e300, lenMax = -1e300;
    long weak = 0;     // steps whose sum Fn tan(phi) < W sin(theta)
    long nearZero = 0; // steps with sum Fn < 5 % of W cos(theta)
    double gapMax = -1e300, gapMin = 1e300;  // block corners above the base top
    double rotMin = 1e300, rotMax = -1e300;
    long crossings = 0;
    double lastDev = 0;
    double fsOverFnMax = 0;
    double liftMax = -1e300;  // the mean gap of the block's bottom nodes above the base
  };
  double madeLast = 0, madeUp = 0;  // the positive steps of made, summed over the run
  double termLast[7] = {}, termUp[7] = {};
  Window w;
  double W = 0, th = 0, mu = 0;

  double Xc(int i, int j) const { return GpWord(i, j, gw::X) + GpWord(i, j, gw::XLS); }
  double Yc(int i, int j) const { return GpWord(i, j, gw::Y) + GpWord(i, j, gw::YLS); }
  // y of the base top (row 3) under x.
  double BaseY(double x) const {
    for (int i = 1; i < 9; ++i) {
      const double x0 = Xc(i, 3), x1 = Xc(i + 1, 3);
      if (x >= x0 && x <= x1) return Yc(i, 3) + (Yc(i + 1, 3) - Yc(i, 3)) * (x - x0) / (x1 - x0);
    }
    return Yc(1, 3);
  }
  void Sample() {
    {
      const ContactLedger& lg = contactLedger;
      const double m = lg.Made();
      if (m > madeLast) madeUp += m - madeLast;
      madeLast = m;
      const double t[7] = {lg.closing, lg.frame, lg.scaled, lg.dropped, lg.reset, lg.rounding, lg.limit};
      for (int k = 0; k < 7; ++k) {
        if (t[k] > termLast[k]) termUp[k] += t[k] - termLast[k];
        termLast[k] = t[k];
      }
    }
    double fn = 0, fs = 0, len = 0;
    const int32_t ir = Record(1);
    for (int side = 0; side < 2; ++side)
      for (int32_t n = IA()[ir + irw::HEADA + side]; n != 0; n = IA()[n + inw::NEXT]) {
        fn += A()[n + inw::FN];
        // Side B's shear acts on the block; side A's is the reaction on the base.
        fs += A()[n + inw::FS];
        len += A()[n + inw::LEN];
      }
    ++w.steps;
    w.fnMin = std::min(w.fnMin, fn);
    w.fnMax = std::max(w.fnMax, fn);
    w.fnSum += fn;
    w.lenMin = std::min(w.lenMin, len);
    w.lenMax = std::max(w.lenMax, len);
    const double wn = W * std::cos(th), ws = W * std::sin(th);
    if (fn * mu < ws) ++w.weak;
    if (fn < 0.05 * wn) ++w.nearZero;
    const double dev = fn - wn;
    if (w.steps > 1 && dev * w.lastDev < 0) ++w.crossings;
    w.lastDev = dev;
    for (int i : {1, 7}) {
      const double g = Yc(i, 4) - BaseY(Xc(i, 4));
      w.gapMax = std::max(w.gapMax, g);
      w.gapMin = std::min(w.gapMin, g);
    }
    {
      double g = 0;
      for (int i = 1; i <= 7; ++i) g += Yc(i, 4) - BaseY(Xc(i, 4));
      w.liftMax = std::max(w.liftMax, g / 7);
    }
    const double rot = (GpWord(7, 4, gw::YDISP) - GpWord(1, 4, gw::YDISP)) / 3;
    w.rotMin = std::min(w.rotMin, rot);
    w.rotMax = std::max(w.rotMax, rot);
    if (fn > 0) w.fsOverFnMax = std::max(w.fsOverFnMax, std::fabs(fs) / fn);
  }
  double BlockVx() const {
    double v = 0;
    int c = 0;
    for (int j = 4; j <= 6; ++j)
      for (int i = 1; i <= 7; ++i) {
        v += GpWord(i, j, gw::XVEL);
        ++c;
      }
    return v / c;
  }

  EnergyBooks books;
  double x0 = 0, settled = 0;
  // Builds the model of the variant, settles it when asked, sets the dynamic stepping and
  // opens the books (and the mass damping's and the contact work's accounts).
  void Setup(const Variant& v) {
    Run("new");
    Run("config dynamic;set beep off;grid 8 5;model elastic;model null j 3;"
        "model null i 7 8 j 4 5;gen 0 0 0 1 4 1 4 0 i 1 9 j 1 3;"
        "gen 0.5 1 0.5 2 3.5 2 3.5 1 i 1 7 j 4 6;prop dens 2000 bulk 2e+08 shear 1e+08;"
        "fix x y j 1;int 1 aside from 1 3 to 9 3 bside from 1 4 to 7 4;"
        "int 1 kn " + Num(v.kn) + " ks " + Num(v.kn) + " fric " + Num(v.fric) +
        ";set grav 10 -" + Num(v.theta));
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    if (!v.settle.empty()) {
      Run(v.settle);
      ASSERT_EQ(errs.ierlst, 0) << s.Output();
    }
    settled = GpWord(3, 6, gw::XDISP);
    Run(std::string(v.large ? "set large" : "set small") + ";set dyn on;" + v.damp);
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    if (!v.after.empty()) {
      Run(v.after);
      ASSERT_EQ(errs.ierlst, 0) << s.Output();
    }
    W = 2000.0 * 3 * 1 * 10;
    th = v.theta * kPi / 180;
    mu = std::tan(v.fric * kPi / 180);
    x0 = GpWord(3, 6, gw::XDISP);
    books.Open(A(), IA(), 2e8, 1e8);
    books.afterContacts = [this](const EnergyBooks& b) {
      contactF.assign(2 * static_cast<size_t>((grd.izones + 1) * (grd.jzones + 1)), 0.0);
      int k = 0;
      for (int j = 1; j <= grd.jzones + 1; ++j)
        for (int i = 1; i <= grd.izones + 1; ++i, ++k) {
          contactF[2 * k] = b.ContactForce(i, j, 0);
          contactF[2 * k + 1] = b.ContactForce(i, j, 1);
        }
      Sample();
    };
    booksHook = tcallhook;
    tcallhook = &MassHook;
    massDamping = 0;
    workRigid = workOsc = massRigid = 0;
    contactF.clear();
    madeLast = madeUp = 0;
    for (int k = 0; k < 7; ++k) termLast[k] = termUp[k] = 0;
    massV0.clear();
    w = Window{};
  }
  void CloseBooks() {
    tcallhook = booksHook;
    books.Close();
  }
  double Dx() const { return GpWord(3, 6, gw::XDISP) - x0; }
};

// Gravity switched on at once, 2 degrees below the friction angle, with mass damping alone:
// the impact sets the block chattering on its stiff contact, it slips
// while its normal force is low, and it creeps on for good. The contact makes none of the
// energy: the books balance (with the mass damping's work), the contact's own steps take
// energy and what they make in a step is a small part of what the damping takes from the
// chatter; gravity's work on the slide, handed by the contact to the chatter, feeds it.
TEST_F(SlopeChatter, ChatterIsFedByGravityNotByTheContact) {
  Setup(Variant{"a_mass"});
  ASSERT_FALSE(HasFatalFailure());
  Run("solve dytime 2");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const EnergyBooks::Terms b = books.Now();
  const double wn = W * std::cos(th);
  CloseBooks();
  EXPECT_LT(Dx(), -0.05) << b.Text();  // it creeps
  EXPECT_LT(w.fnMin, 0.05 * wn);        // its normal force swings from nothing
  EXPECT_GT(w.fnMax, 2.0 * wn);         // to twice its weight's
  EXPECT_LT(std::fabs(b.Sum() + massDamping), 0.001 * std::fabs(b.potential)) << b.Text();
  EXPECT_LT(b.made, 0.0) << b.Text();
  const double chatterDamping = massDamping - massRigid;
  EXPECT_GT(workOsc, 0.9 * chatterDamping);  // the contact feeds the chatter
  EXPECT_LT(madeUp, 0.05 * chatterDamping) << b.Text();
}

// Settled statically first (in large strain), the same block stays where the settle left it
// once gravity is stepped dynamically, with mass or stiffness damping, up to half a degree
// below the friction angle.
TEST_F(SlopeChatter, SettledFirstStaysAtRest) {
  for (const char* damp : {"set dy_damp rayleigh 0.5 10 mass",
                           "set dy_damp rayleigh 0.05 100 stiffness"})
    for (double theta : {28.0, 29.5}) {
      Variant v{"settled"};
      v.theta = theta;
      v.damp = damp;
      v.settle = "set dyn off;set large;solve";
      Setup(v);
      ASSERT_FALSE(HasFatalFailure());
      Run("solve dytime 2");
      ASSERT_EQ(errs.ierlst, 0) << s.Output();
      const EnergyBooks::Terms b = books.Now();
      CloseBooks();
      EXPECT_LT(std::fabs(Dx()), 2e-5) << damp << " " << theta << ": " << b.Text();
      EXPECT_LT(b.made, 0.01) << damp << " " << theta << ": " << b.Text();
    }
}

// Started at once, the block comes to rest with the mass and the stiffness terms of Rayleigh
// damping together (0.05 at 100 Hz), 2 degrees below its friction angle.
TEST_F(SlopeChatter, CombinedDampingBringsItToRest) {
  Variant v{"combined"};
  v.damp = "set dy_damp rayleigh 0.05 100";
  Setup(v);
  ASSERT_FALSE(HasFatalFailure());
  Run("solve dytime 1");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const double at1 = Dx();
  Run("solve dytime 2");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  CloseBooks();
  EXPECT_GT(at1, -0.02);
  EXPECT_LT(std::fabs(Dx() - at1), 1e-5);
}

}  // namespace
