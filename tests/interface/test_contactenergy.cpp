// Blocks launched along slopes, stopped by friction, against the closed form and the energy
// books of the run.
#include <cmath>
#include <cstdio>
#include <string>

#include "interface/energy_books.h"
#include "interface/iface_fixture.h"

namespace {

const double kPi = std::acos(-1.0);

std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.6g", v);
  return b;
}

// A 2 x 1 m block of 8 x 4 zones (density 2000, K 2e9, G 1e9) on a base of 0.5 m zones
// across a null row, settled under gravity tilted by theta at friction 45, then launched
// at v0 along the slope with friction phi in large strain.
class SlopeBlock : public Iface {
 protected:
  void Build(double theta, double kn, double x0, int nb = 24) {
    const std::string b = std::to_string(nb);
    Run("config dynamic;set beep off;grid " + b + " 7;model elastic;model null j 3;"
        "model null i 9 " + b + " j 4 7;gen 0 0 0 1 12 1 12 0 i 1 " + std::to_string(nb + 1) + " j 1 3;"
        "gen " + Num(x0) + " 1 " + Num(x0) + " 2 " + Num(x0 + 2) + " 2 " + Num(x0 + 2) +
        " 1 i 1 9 j 4 8;prop dens 2000 bulk 2e9 shear 1e9;fix x y j 1 3;"
        "int 1 aside from 1 3 to " + std::to_string(nb + 1) + " 3 bside from 1 4 to 9 4;"
        "int 1 kn " + Num(kn) + " ks " + Num(kn) + " fric 45;set grav 10 " + Num(theta) +
        ";set dyn off;" + (std::getenv("MURA_EXPLORE_LARGE") ? "set large;" : "") + "solve sratio 1e-5");
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
  }
  double MeanX() const {
    double x = 0;
    for (int i = 1; i <= 9; ++i) x += GpWord(i, 4, gw::XDISP);
    return x / 9;
  }
};

TEST_F(SlopeBlock, Explore) {
  const char* env = std::getenv("MURA_EXPLORE");
  if (env == nullptr) GTEST_SKIP();
  double theta = 20, phi = 30, kn = 1e8, v0 = 2, x0 = 1, tend = 3;
  int damp = 1;
  std::sscanf(env, "%lf,%lf,%lf,%lf,%lf,%d,%lf", &theta, &phi, &kn, &v0, &x0, &damp, &tend);
  int nb = 24;
  if (const char* e3 = std::getenv("MURA_EXPLORE_BASE")) nb = std::atoi(e3);
  Build(theta, kn, x0, nb);
  Run("int 1 fric " + Num(phi) + ";ini xvel 0 yvel 0 xdisp 0 ydisp 0;ini xvel " + Num(v0) +
      " i 1 9 j 4 8;set dyn on;set large");
  if (damp) Run("set dy_damp rayleigh 0.05 100 stiffness");
  if (const char* extra = std::getenv("MURA_EXPLORE_CMD")) Run(extra);
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  EnergyBooks books;
  books.Open(A(), IA(), 2e9, 1e9);
  const double th = theta * kPi / 180;
  const double stop = v0 * v0 / (2 * 10 * (std::cos(th) * std::tan(phi * kPi / 180) - std::sin(th)));
  std::printf("closed-form stop %.4f\n", stop);
  double dtp = 0.1, t0 = 0;
  if (const char* e2 = std::getenv("MURA_EXPLORE_DT")) std::sscanf(e2, "%lf,%lf", &dtp, &t0);
  if (t0 > 0) Run("solve dytime " + Num(t0));
  for (double t = t0 + dtp; t <= tend + 1e-9; t += dtp) {
    Run("solve dytime " + Num(t));
    if (std::getenv("MURA_EXPLORE_NODES")) {
      const int32_t ir = Record(1);
      double fnA = 0, fsA = 0, fnB = 0, fsB = 0;
      int slipA = 0, slipB = 0, nB = 0;
      std::string line;
      for (int side = 0; side < 2; ++side)
        for (int32_t n = IA()[ir + irw::HEADA + side]; n != 0; n = IA()[n + inw::NEXT]) {
          (side ? fnB : fnA) += A()[n + inw::FN];
          (side ? fsB : fsA) += A()[n + inw::FS];
          (side ? slipB : slipA) += IA()[n + inw::SLIP];
          if (side == 1) {
            ++nB;
            char b[64];
            std::snprintf(b, sizeof b, " %+.2e/%+.2e%s", A()[n + inw::FN], A()[n + inw::FS],
                          IA()[n + inw::SLIP] ? "*" : "");
            line += b;
          }
        }
      double vx = 0, vy = 0;
      for (int i = 1; i <= 9; ++i) {
        vx += GpWord(i, 4, gw::XVEL) / 9;
        vy += GpWord(i, 4, gw::YVEL) / 9;
      }
      std::printf("t %.3f x %.6f vx %+.3e vy %+.3e yL %+.3e yR %+.3e FnA %.4e FsA %+.4e slipA %d FnB %.4e FsB %+.4e slipB %d |%s\n",
                  sc.dytime, MeanX(), vx, vy, GpWord(1, 4, gw::YDISP), GpWord(9, 4, gw::YDISP), fnA, fsA,
                  slipA, fnB, fsB, slipB, line.c_str());
      continue;
    }
    const EnergyBooks::Terms b = books.Now();
    double ymax = -1e9;
    for (int i = 1; i <= 9; ++i) ymax = std::max(ymax, GpWord(i, 4, gw::YDISP));
    std::printf("t %.2f x %.5f ymax %.3e | %s\n", sc.dytime, MeanX(), ymax, b.Text().c_str());
  }
}

}  // namespace
