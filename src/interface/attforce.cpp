// Law of motion of the attached grid points, run once per mechanical sub-step right after
// the ordinary law of motion: tied points hand their forces to their masters, every attach
// group moves as one point with the summed force and the combined mass of its members, and
// the tied points are then placed between their masters.
#include <algorithm>
#include <cmath>

#include "boundary/boundary.h"
#include "frame/errors.h"
#include "grid/recaddr.h"
#include "interface/attach.h"
#include "interface/interface.h"
#include "records/gridrec.h"
#include "records/mechstate.h"
#include "records/gpb.h"
#include "structure/structure.h"

namespace {

// SIGN(a, b): |a| with the sign of b, positive when b is 0.
inline double Sign(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

inline double FxTotal(const Real* A, int32_t rs) {
  return double(A[rs + gw::XFORCE]) + A[rs + gw::XLOAD] + A[rs + gw::XAPPF];
}
inline double FyTotal(const Real* A, int32_t rs) {
  return double(A[rs + gw::YFORCE]) + A[rs + gw::YLOAD] + A[rs + gw::YAPPF];
}

struct StepMode {
  bool dyn = false;  // real inertia: dyndt, accelerations, quiet boundaries
  double dt = 1.0;   // time factor of the velocity change and of the displacement
};

// Advances a grid point's displacement (and its large-strain position) by its velocity.
void Advance(Real* A, int32_t rs, const StepMode& sm) {
  const double dx = A[rs + gw::XVEL] * sm.dt, dy = A[rs + gw::YVEL] * sm.dt;
  A[rs + gw::XDISP] = static_cast<Real>(A[rs + gw::XDISP] + dx);
  A[rs + gw::YDISP] = static_cast<Real>(A[rs + gw::YDISP] + dy);
  if (sc.ilarge != 0) {
    A[rs + gw::XLS] = static_cast<Real>(A[rs + gw::XLS] + dx);
    A[rs + gw::YLS] = static_cast<Real>(A[rs + gw::YLS] + dy);
  }
}

// What the members of a group contribute to its law of motion.
struct GroupSums {
  int32_t n = 0;                      // members that are not null
  double fx = 0, fy = 0, s39 = 0, s40 = 0;
  bool hasNode = false, skew = false;  // applied conditions seen, and their local axes
  double a = 0, b = 1;                 // local-axis words 7 and 8 of the applied node
  double pres[2] = {0, 0};             // prescribed-velocity sums and their counts
  int32_t npres[2] = {0, 0};
  double fixv[2] = {0, 0};             // velocities of fixed members without applied node
  int32_t nfix[2] = {0, 0};
  bool quiet[2] = {false, false};
  double q[2] = {0, 0};                // dashpot sums
  double alpha = 0, r1 = 0, r2 = 0;    // damping coefficient and Rayleigh factor sums
  bool local = false, combined = false, rayleigh = false;
};

// Applied conditions of a member; false on error 142 (axes differ within the group).
bool MemberApplied(Real* A, int32_t* IA, int32_t rs, int32_t flags, double t, double u,
                   const StepMode& sm, GroupSums& gs) {
  cgp.iapnd = IA[rs + gw::APPREC];
  GETAPND(A, IA);
  const bool skew = (flags & gf::LOCALAX) != 0;
  const double a = cgp.sina, b = cgp.cosa;
  if (!gs.hasNode) {
    gs.hasNode = true;
    gs.skew = skew;
    gs.a = a;
    gs.b = b;
  } else if (skew != gs.skew || (skew && (a != gs.a || b != gs.b))) {
    RAISE(err::kAttachLocalAxes);
    return false;
  }
  const int32_t kind[2] = {cgp.kindx, cgp.kindy};
  const double value[2] = {cgp.appx, cgp.appy};
  const double old[2] = {skew ? b * t - a * u : t, skew ? a * t + b * u : u};
  for (int c = 0; c < 2; ++c) {
    if (kind[c] != 1 && kind[c] != 2) continue;
    ++gs.npres[c];
    if (kind[c] == 1)
      gs.pres[c] += value[c];
    else  // an acceleration acts on the old velocity, over dyndt or (static) one step
      gs.pres[c] += old[c] + value[c] * sm.dt;
  }
  return true;
}

// New velocity component c in the group's axes.
double Component(const GroupSums& gs, int c, bool prescribed, double pv, double v, double f,
                 double fold, double rmass, const StepMode& sm, double alpha, double r1,
                 double r2) {
  if (prescribed) return pv;
  double dv = f * rmass;
  if (sm.dyn) dv *= sm.dt;
  if (sm.dyn && gs.quiet[c]) {
    const double h = std::min(1.0, 0.5 * rmass * gs.q[c] * sm.dt);
    return ((1.0 - h) * v + dv) / (1.0 + h);
  }
  if (gs.rayleigh) return (dv + v * r1) * r2;
  const double e = v + dv;
  double d;
  if (gs.local)
    d = e - alpha * Sign(dv, v);
  else
    d = e - 0.5 * alpha * Sign(dv, v) + Sign(alpha, f - fold) * std::fabs(dv) * 0.5;
  return d * v > 0.0 ? d : e;
}

// Law of motion of one group; false on error 142.
bool GroupMotion(Real* A, int32_t* IA, int32_t g, const StepMode& sm, double& umax) {
  const double t = A[g + atw::XVEL], u = A[g + atw::YVEL];
  const int32_t axm = IA[g + atw::AXMEM];
  GroupSums gs;
  for (int32_t m = IA[g + atw::MEMBERS]; m != 0; m = IA[m + amw::LINK]) {
    const int32_t gp = IA[m + amw::GP], rs = GPRECOF(gp);
    const int32_t flags = IA[rs + gw::FLAGS];
    if ((flags & gf::NULLGP) != 0) continue;
    ++gs.n;
    if (axm != 0 && gp == axm) {
      gs.fx += A[rs + gw::XFORCE];
      gs.fy += A[rs + gw::YFORCE];
    } else {
      gs.fx += FxTotal(A, rs);
      gs.fy += FyTotal(A, rs);
    }
    gs.s39 += A[rs + gw::FMEAS];
    gs.s40 += A[rs + gw::FNORM];
    A[rs + gw::XFORCE] = 0;
    A[rs + gw::YFORCE] = 0;
    A[rs + gw::FMEAS] = 0;
    // A fixed component counts as fixed; under an applied node only when the node gives
    // it no motion of its own (the node keeps the fixity of such a component, as the
    // single grid point's law of motion holds it).
    bool freeX = false, freeY = false;
    if (IA[rs + gw::APPREC] != 0) {
      if (!MemberApplied(A, IA, rs, flags, t, u, sm, gs)) return false;
      freeX = cgp.kindx == 1 || cgp.kindx == 2;
      freeY = cgp.kindy == 1 || cgp.kindy == 2;
    }
    if (!freeX && (flags & gf::FIXX) != 0) {
      gs.fixv[0] += A[rs + gw::XVEL];
      ++gs.nfix[0];
    }
    if (!freeY && (flags & gf::FIXY) != 0) {
      gs.fixv[1] += A[rs + gw::YVEL];
      ++gs.nfix[1];
    }
    int32_t kind;
    if (sm.dyn) {
      if ((flags & gf::QUIETX) != 0) {
        gs.quiet[0] = true;
        gs.q[0] += A[rs + OPTW(cfg.ofquietx)];
      }
      if ((flags & gf::QUIETY) != 0) {
        gs.quiet[1] = true;
        gs.q[1] += A[rs + OPTW(cfg.ofquiety)];
      }
      kind = IA[rs + OPTW(cfg.ofdmpknd)];
      gs.alpha += A[rs + OPTW(cfg.ofdmpcof)];
      gs.r1 += A[rs + OPTW(cfg.ofrayv1)];
      gs.r2 += A[rs + OPTW(cfg.ofrayv2)];
    } else {
      kind = IA[rs + gw::DAMPK];
      gs.alpha += A[rs + gw::DAMPC];
    }
    if (kind == 2)
      gs.combined = true;
    else if (kind == 3)
      gs.rayleigh = true;
    else
      gs.local = true;
  }
  if (gs.n == 0) return true;
  const double alpha = gs.alpha / gs.n, r1 = gs.r1 / gs.n, r2 = gs.r2 / gs.n;
  double fold[2] = {0, 0};
  for (int32_t m = IA[g + atw::MEMBERS]; m != 0; m = IA[m + amw::LINK]) {
    const int32_t rs = GPRECOF(IA[m + amw::GP]);
    fold[0] += A[rs + gw::XUNBAL];
    fold[1] += A[rs + gw::YUNBAL];
    A[rs + gw::XUNBAL] = static_cast<Real>(gs.fx / gs.n);
    A[rs + gw::YUNBAL] = static_cast<Real>(gs.fy / gs.n);
  }
  bool prescribed[2];
  double pv[2];
  for (int c = 0; c < 2; ++c) {
    prescribed[c] = gs.npres[c] > 0 || gs.nfix[c] > 0;
    pv[c] = gs.npres[c] > 0 ? gs.pres[c] / gs.npres[c]
                            : (gs.nfix[c] > 0 ? gs.fixv[c] / gs.nfix[c] : 0.0);
  }
  const bool skew = gs.hasNode && gs.skew;
  const double a = gs.a, b = gs.b;
  double f[2] = {gs.fx, gs.fy}, v[2] = {t, u};
  if (skew) {
    f[0] = b * gs.fx - a * gs.fy;
    f[1] = a * gs.fx + b * gs.fy;
    v[0] = b * t - a * u;
    v[1] = a * t + b * u;
  }
  const double rmass = A[g + atw::RMASS];
  double nv[2];
  for (int c = 0; c < 2; ++c) {
    if (prescribed[c]) f[c] = 0;
    nv[c] = Component(gs, c, prescribed[c], pv[c], v[c], f[c], fold[c], rmass, sm, alpha, r1, r2);
  }
  double vx = nv[0], vy = nv[1];
  if (skew) {
    vx = b * nv[0] + a * nv[1];
    vy = b * nv[1] - a * nv[0];
  }
  A[g + atw::XVEL] = static_cast<Real>(vx);
  A[g + atw::YVEL] = static_cast<Real>(vy);
  const double unb = std::max(std::fabs(f[0]), std::fabs(f[1]));
  if (unb > umax || unb != unb) umax = unb;  // a NaN is kept for the limit tests
  const double meas = gs.s40 != 0 ? gs.s39 / gs.s40 : 0.0;
  const double ratio = FRATIO(unb, meas, gs.s40, zsmmean);
  for (int32_t m = IA[g + atw::MEMBERS]; m != 0; m = IA[m + amw::LINK]) {
    const int32_t rs = GPRECOF(IA[m + amw::GP]);
    A[rs + gw::XVEL] = static_cast<Real>(vx);
    A[rs + gw::YVEL] = static_cast<Real>(vy);
    A[rs + gw::FRATIO] = static_cast<Real>(ratio);
    if (sm.dyn) {
      A[rs + OPTW(cfg.ofaccx)] = static_cast<Real>((vx - t) / sm.dt);
      A[rs + OPTW(cfg.ofaccy)] = static_cast<Real>((vy - u) / sm.dt);
    }
    Advance(A, rs, sm);
  }
  return true;
}

// Axisymmetric mode: the member on the axis keeps only its share of the force.
void AxisForces(Real* A, int32_t* IA) {
  for (int32_t g = mp.iatpnt; g != 0; g = IA[g + atw::LINK]) {
    const int32_t axm = IA[g + atw::AXMEM];
    if (IA[g + atw::MEMBERS] == 0 || axm == 0) continue;
    const double k = A[g + atw::AXF];
    for (int32_t m = IA[g + atw::MEMBERS]; m != 0; m = IA[m + amw::LINK]) {
      const int32_t rs = GPRECOF(IA[m + amw::GP]);
      if (IA[m + amw::GP] != axm || (IA[rs + gw::FLAGS] & gf::NULLGP) != 0) continue;
      if (double(A[rs + gw::X]) + A[rs + gw::XLS] > axtol) continue;
      A[rs + gw::XFORCE] = static_cast<Real>(FxTotal(A, rs) * k);
      A[rs + gw::YFORCE] = static_cast<Real>(FyTotal(A, rs) * k);
    }
  }
}

// Tied points hand their total force and force measure to their masters.
void TiedForces(Real* A, int32_t* IA) {
  const bool axi = cfg.iaxsym != 0;
  for (int32_t r = mp.iatpnt; r != 0; r = IA[r + atw::LINK]) {
    if (IA[r + atw::SLAVE] == 0) continue;
    const int32_t s = GPRECOF(IA[r + atw::SLAVE]);
    const int32_t m1 = GPRECOF(IA[r + atw::M1]), m2 = GPRECOF(IA[r + atw::M2]);
    const double fx = FxTotal(A, s), fy = FyTotal(A, s);
    A[s + gw::XUNBAL] = static_cast<Real>(fx);
    A[s + gw::YUNBAL] = static_cast<Real>(fy);
    A[s + gw::XFORCE] = 0;
    A[s + gw::YFORCE] = 0;
    const double w1 = axi ? A[r + atw::AXW1] : A[r + atw::W1];
    const double w2 = axi ? A[r + atw::AXW2] : A[r + atw::W2];
    A[m1 + gw::XFORCE] = static_cast<Real>(A[m1 + gw::XFORCE] + fx * w1);
    A[m1 + gw::YFORCE] = static_cast<Real>(A[m1 + gw::YFORCE] + fy * w1);
    A[m2 + gw::XFORCE] = static_cast<Real>(A[m2 + gw::XFORCE] + fx * w2);
    A[m2 + gw::YFORCE] = static_cast<Real>(A[m2 + gw::YFORCE] + fy * w2);
    const double meas = A[s + gw::FMEAS];
    A[m1 + gw::FMEAS] = static_cast<Real>(A[m1 + gw::FMEAS] + meas * A[r + atw::W1]);
    A[m2 + gw::FMEAS] = static_cast<Real>(A[m2 + gw::FMEAS] + meas * A[r + atw::W2]);
    // Handed on: the zones add a fresh measure next step.
    A[s + gw::FMEAS] = 0;
  }
}

// Tied points follow their masters.
void TiedMotion(Real* A, int32_t* IA, const StepMode& sm) {
  for (int32_t r = mp.iatpnt; r != 0; r = IA[r + atw::LINK]) {
    if (IA[r + atw::SLAVE] == 0) continue;
    const int32_t s = GPRECOF(IA[r + atw::SLAVE]);
    const int32_t m1 = GPRECOF(IA[r + atw::M1]), m2 = GPRECOF(IA[r + atw::M2]);
    const double w1 = A[r + atw::W1], w2 = A[r + atw::W2];
    const auto mix = [&](int32_t word) {
      A[s + word] = static_cast<Real>(w1 * A[m1 + word] + w2 * A[m2 + word]);
    };
    mix(gw::XVEL);
    mix(gw::YVEL);
    mix(gw::FRATIO);
    if (sm.dyn) {
      mix(OPTW(cfg.ofaccx));
      mix(OPTW(cfg.ofaccy));
    }
    Advance(A, s, sm);
  }
}

}  // namespace

void ATTFORCE(Real* A, int32_t* IA) {
  if (mp.iatpnt == 0) return;
  StepMode sm;
  sm.dyn = cfg.idynon != 0 && cfg.idynam != 0;
  if (sm.dyn) sm.dt = sc.dyndt;
  if (cfg.iaxsym != 0) AxisForces(A, IA);
  TiedForces(A, IA);
  double umax = sc.unbmax;
  for (int32_t g = mp.iatpnt; g != 0; g = IA[g + atw::LINK]) {
    if (IA[g + atw::MEMBERS] == 0 || A[g + atw::RMASS] == 0) continue;
    if (!GroupMotion(A, IA, g, sm, umax)) {
      sc.unbmax = static_cast<Real>(umax);
      return;
    }
  }
  sc.unbmax = static_cast<Real>(umax);
  TiedMotion(A, IA, sm);
}
