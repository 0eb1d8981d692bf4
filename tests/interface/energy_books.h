// The energy books of a dynamic run with interfaces, kept step by step: the work every
// force does on the grid (measured at the grid points between the zone pass, the contact
// pass and the law of motion), the strain energy and the stiffness damping of elastic
// zones, and the contact springs' ledger. The books balance when
//   kinetic + potential + strain + zone damping + springs + friction + opened + contact
//   damping - made by the contact's own steps = 0.
// Apart from the ledger, the books keep the largest rise over the run of the energy the grid
// holds, from the state of its points and zones at each step: strain, plus potential (the
// constant loads times the displacements), plus the central difference's own kinetic energy,
// half the masses times the velocities before and after the step (the sum a linear elastic
// grid keeps from step to step). Where the contacts, the zones and the loads alone do work,
// this energy and what the springs hold (never less than nothing) keep their start less what
// friction and the dashpots take, whatever the ledger calls each term.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/program.h"
#include "grid/recaddr.h"
#include "grid/zonegeom.h"
#include "interface/interface.h"
#include "records/gpb.h"
#include "records/gridrec.h"
#include "talo/talo.h"

// What the rounding of stored reals leaves of the ledger's identity, relative to the books.
inline constexpr double kRounding = sizeof(Real) == sizeof(double) ? 1e-6 : 1e-4;

class EnergyBooks {
 public:
  struct Terms {
    double kinetic = 0, potential = 0, strain = 0, zoneDamping = 0;
    double springs = 0, friction = 0, opened = 0, contactDamping = 0, made = 0;
    double contactWork = 0, ledgerWork = 0;  // work of the contact forces: grid, ledger
    // Each contact step's share of made.
    double reset = 0, scaled = 0, dropped = 0, frame = 0, closing = 0, rounding = 0, dilation = 0;
    double limit = 0;  // the slip steps' change beyond what friction takes
    double unexplained = 0;  // what the ledger's terms leave unexplained
    double initial = 0;  // the springs' energy when the ledger first met them
    double launch = 0;  // the kinetic energy at the start
    double gridRise = 0;  // the largest rise of the energy the grid holds, over the run
    double Sum() const {
      return kinetic + potential + strain + zoneDamping + springs + friction + opened +
             contactDamping - made;
    }
    double Largest() const {
      return std::max({std::fabs(kinetic), std::fabs(potential), std::fabs(strain),
                       std::fabs(zoneDamping), std::fabs(springs), std::fabs(friction),
                       std::fabs(opened), std::fabs(contactDamping), std::fabs(made)});
    }
    std::string Text() const {
      char b[704];
      std::snprintf(b, sizeof b,
                    "KE %.4e PE %.4e U %.4e Dz %.4e S %.4e Df %.4e Do %.4e Dc %.4e made %.4e "
                    "[reset %.3e scaled %.3e dropped %.3e frame %.3e closing %.3e rounding %.3e "
                    "dil %.3e limit %.3e unexpl %.3e] Wc %.4e ledger %.4e sum %.3e S0 %.3e "
                    "grid rise %.3e",
                    kinetic, potential, strain, zoneDamping, springs, friction, opened,
                    contactDamping, made, reset, scaled, dropped, frame, closing, rounding,
                    dilation, limit, unexplained, contactWork, ledgerWork, Sum(), initial,
                    gridRise);
      return b;
    }
  };

  // Opens the books on the model as it stands; elastic zones of bulk modulus k and shear
  // modulus g.
  void Open(Real* A, int32_t* IA, double k, double g) {
    A_ = A;
    IA_ = IA;
    k_ = k;
    g_ = g;
    const size_t n = static_cast<size_t>((grd.izones + 1) * (grd.jzones + 1));
    fz_.assign(2 * n, 0.0);
    v0_.assign(2 * n, 0.0);
    fc_.assign(2 * n, 0.0);
    u0_.assign(2 * n, 0.0);
    EachPoint([&](int32_t rs, size_t k) {
      u0_[2 * k] = A_[rs + gw::XDISP];
      u0_[2 * k + 1] = A_[rs + gw::YDISP];
    });
    gridRise_ = 0;
    heldStarted_ = false;
    terms_ = Terms{};
    contactLedger = ContactLedger{};
    contactLedger.on = true;
    started_ = false;
    strain0_ = Strain();
    stress_.clear();
    dstress_.clear();
    rayk_.clear();
    area_.clear();
    EachTriangle([&](int32_t zs, int t, double) {
      double s[4];
      Stress(zs, t, s);
      stress_.insert(stress_.end(), s, s + 4);
      dstress_.insert(dstress_.end(), 4, 0.0);
      rayk_.push_back(0);
      area_.push_back(0);
    });
    current = this;
    tcallhook = &Hook;
  }
  void Close() {
    tcallhook = nullptr;
    contactLedger.on = false;
    current = nullptr;
  }
  ~EnergyBooks() {
    if (current == this) Close();
  }
  Terms Now() {
    Terms t = terms_;
    if (started_) t.kinetic = Kinetic() - kinetic0_;
    t.strain = Strain() - strain0_;
    const ContactLedger& lg = contactLedger;
    t.springs = lg.spring - lg.initial;
    t.friction = lg.friction;
    t.opened = lg.opened;
    t.contactDamping = lg.damping;
    t.made = lg.Made();
    t.ledgerWork = lg.work;
    t.reset = lg.reset;
    t.scaled = lg.scaled;
    t.dropped = lg.dropped;
    t.frame = lg.frame;
    t.closing = lg.closing;
    t.rounding = lg.rounding;
    t.dilation = lg.dilation;
    t.unexplained = lg.unexplained;
    t.limit = lg.limit;
    t.initial = lg.initial;
    t.launch = kinetic0_;
    t.gridRise = gridRise_;
    return t;
  }
  // The force the last contact pass put on grid point (i, j): x for c = 0, y for c = 1.
  double ContactForce(int i, int j, int c) const {
    return fc_[2 * Index(i, j) + static_cast<size_t>(c)];
  }
  // Called after each contact pass.
  std::function<void(const EnergyBooks&)> afterContacts;

 private:
  static inline EnergyBooks* current = nullptr;
  static void Hook(Real*, int32_t*, int point) {
    if (current == nullptr) return;
    if (point == 10) current->BeforeContacts();
    if (point == 11) current->AfterContacts();
    if (point == 15) current->AfterMotion();
  }
  size_t Index(int i, int j) const { return static_cast<size_t>((j - 1) * (grd.izones + 1) + (i - 1)); }
  template <class F>
  void EachPoint(F f) const {
    for (int j = 1; j <= grd.jzones + 1; ++j)
      for (int i = 1; i <= grd.izones + 1; ++i) f(GPREC(i, j), Index(i, j));
  }
  double Mass(int32_t rs) const {
    const double w = A_[rs + gw::RMASS];
    return w != 0 ? 1.0 / w : 0.0;
  }
  double Kinetic() const {
    double e = 0;
    EachPoint([&](int32_t rs, size_t) {
      if ((IA_[rs + gw::FLAGS] & gf::NULLGP) != 0) return;
      const double vx = A_[rs + gw::XVEL], vy = A_[rs + gw::YVEL];
      e += 0.5 * Mass(rs) * (vx * vx + vy * vy);
    });
    return e;
  }
  // Strain energy density of a stress state (plane strain keeps szz in it).
  double Density(const double s[4]) const {
    const double p = (s[0] + s[1] + s[3]) / 3;
    const double dev = (s[0] - p) * (s[0] - p) + (s[1] - p) * (s[1] - p) + (s[3] - p) * (s[3] - p) +
                       2 * s[2] * s[2];
    return p * p / (2 * k_) + dev / (4 * g_);
  }
  // sxx, syy, sxy, szz of triangle t of the zone at zs.
  void Stress(int32_t zs, int t, double s[4]) const {
    s[0] = A_[zs + gw::TRI_SXX(t)];
    s[1] = A_[zs + gw::TRI_SYY(t)];
    s[2] = A_[zs + gw::TRI_SXY(t)];
    s[3] = A_[zs + gw::TRI_SZZ(t)];
  }
  // Elastic zones: the triangles' areas (each overlay covers the zone once).
  template <class F>
  void EachTriangle(F f) const {
    for (int j = 1; j <= grd.jzones; ++j)
      for (int i = 1; i <= grd.izones; ++i) {
        const int32_t zs = GPREC(i, j);
        if (IA_[zs + gw::MODEL] == gm::NULLMODEL) continue;
        double a[4];
        ZTRIAREA(A_, IA_, zs, a[0], a[1], a[2], a[3]);
        for (int t = 0; t < 4; ++t) f(zs, t, 0.5 * a[t]);
      }
  }
  // Strain plus potential energy, the potential counted from the displacements at the opening.
  double Stored() const {
    double e = Strain();
    EachPoint([&](int32_t rs, size_t k) {
      const double gx = double(A_[rs + gw::XLOAD]) + A_[rs + gw::XAPPF];
      const double gy = double(A_[rs + gw::YLOAD]) + A_[rs + gw::YAPPF];
      e -= gx * (A_[rs + gw::XDISP] - u0_[2 * k]) + gy * (A_[rs + gw::YDISP] - u0_[2 * k + 1]);
    });
    return e;
  }
  double Strain() const {
    double u = 0;
    EachTriangle([&](int32_t zs, int t, double area) {
      double s[4];
      Stress(zs, t, s);
      u += area * Density(s);
    });
    return u;
  }
  // Twice the energy density product ds1 : S : ds2.
  double Product(const double a[4], const double b[4]) const {
    const double pa = (a[0] + a[1] + a[3]) / 3, pb = (b[0] + b[1] + b[3]) / 3;
    const double dev = (a[0] - pa) * (b[0] - pb) + (a[1] - pa) * (b[1] - pb) +
                       (a[3] - pa) * (b[3] - pb) + 2 * a[2] * b[2];
    return pa * pb / k_ + dev / (2 * g_);
  }
  void BeforeContacts() {
    // The masses of dynamic stepping are set once it starts. Here the zones' stresses have
    // taken the strain of the velocities that moved the grid to its displacements.
    if (!started_) kinetic0_ = Kinetic();
    started_ = true;
    stored_ = Stored();
    EachPoint([&](int32_t rs, size_t k) {
      fz_[2 * k] = A_[rs + gw::XFORCE];
      fz_[2 * k + 1] = A_[rs + gw::YFORCE];
      v0_[2 * k] = A_[rs + gw::XVEL];
      v0_[2 * k + 1] = A_[rs + gw::YVEL];
    });
    // Stiffness damping of the zones: its stress beta/dt times this step's stress increment
    // works over the mean of this step's strain increment and the next one's.
    size_t m = 0;
    EachTriangle([&](int32_t zs, int t, double area) {
      double s[4];
      Stress(zs, t, s);
      double d[4];
      for (int c = 0; c < 4; ++c) d[c] = s[c] - stress_[m + c];
      const double* dp = &dstress_[m];
      const size_t z = m / 4;
      terms_.zoneDamping += 0.5 * rayk_[z] * area_[z] * Product(dp, d);
      const double rk = A_[zs + OPTW(cfg.ofrayk)];
      terms_.zoneDamping += 0.5 * rk * area * Product(d, d);
      rayk_[z] = rk;
      area_[z] = area;
      for (int c = 0; c < 4; ++c) {
        stress_[m + c] = s[c];
        dstress_[m + c] = d[c];
      }
      m += 4;
    });
  }
  void AfterContacts() {
    EachPoint([&](int32_t rs, size_t k) {
      fc_[2 * k] = A_[rs + gw::XFORCE] - fz_[2 * k];
      fc_[2 * k + 1] = A_[rs + gw::YFORCE] - fz_[2 * k + 1];
    });
    if (afterContacts) afterContacts(*this);
  }
  void AfterMotion() {
    const double dt = sc.dyndt;
    double held = stored_;
    EachPoint([&](int32_t rs, size_t k) {
      if ((IA_[rs + gw::FLAGS] & gf::NULLGP) == 0)
        held += 0.5 * Mass(rs) *
                (v0_[2 * k] * A_[rs + gw::XVEL] + v0_[2 * k + 1] * A_[rs + gw::YVEL]);
      const double mx = 0.5 * (v0_[2 * k] + A_[rs + gw::XVEL]) * dt;
      const double my = 0.5 * (v0_[2 * k + 1] + A_[rs + gw::YVEL]) * dt;
      terms_.contactWork += fc_[2 * k] * mx + fc_[2 * k + 1] * my;
      const double gx = double(A_[rs + gw::XLOAD]) + A_[rs + gw::XAPPF];
      const double gy = double(A_[rs + gw::YLOAD]) + A_[rs + gw::YAPPF];
      terms_.potential -= gx * mx + gy * my;
    });
    if (!heldStarted_) held0_ = held;
    heldStarted_ = true;
    gridRise_ = std::max(gridRise_, held - held0_);
  }

  Real* A_ = nullptr;
  int32_t* IA_ = nullptr;
  double k_ = 1, g_ = 1, kinetic0_ = 0, strain0_ = 0, held0_ = 0, gridRise_ = 0;
  double stored_ = 0;
  bool started_ = false, heldStarted_ = false;
  Terms terms_;
  std::vector<double> fz_, v0_, fc_, u0_, stress_, dstress_, rayk_, area_;
};
