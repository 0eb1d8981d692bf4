// The node pass of the structural step: cable bond, law of motion of every node with its
// damping, fixity, applied conditions and slaves, grid-tied nodes carrying their grid
// points, and the two sides of hinge joints.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "boundary/boundary.h"
#include "boundary/dynstep.h"
#include "frame/errors.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "records/structrec.h"
#include "records/mechstate.h"
#include "records/gpb.h"
#include "structure/selforce.h"
#include "structure/structure.h"

static void SELNSUM(Real* A, int32_t* IA, int32_t node);
static void SELROT(Real* A, int32_t* IA, int32_t node, double m, double mass, int word);

// Force f over the mean measured force m times the area normaliser n. A nonzero selmean replaces
// r, and the new value also goes back to the caller. A node whose m is below 0.0001 of r gives 0,
// so that nearly unloaded nodes do not yield huge ratios: with f = 5, m = 100, n = 2 and r = 1000
// the limit is 0.1 and the result 0.025.
double FRATIO(double f, double m, double n, double& r) {
  if (selmean != 0.0) r = std::max(zsmmean, selmean);
  if (r == 0.0) return 0.0;
  if (m >= 0.0001 * r) return f / (m * n);
  return 0.0;
}

namespace {

// |a| with the sign of b; b = 0 counts as positive.
inline double Sign(double a, double b) { return b >= 0 ? std::fabs(a) : -std::fabs(a); }

// The sum is formed in double and rounded once, when it is stored.
void Add(Real* A, int32_t at, double v) { A[at] = static_cast<Real>(A[at] + v); }

// No property record, or a spacing of zero, counts as 1, so callers can divide by the result
// without a test.
double Spacing(const Real* A, int32_t p) {
  return p != 0 && A[p + spw::SPACING] != 0 ? double(A[p + spw::SPACING]) : 1.0;
}

// Settings read once per pass by StepSettings, so that all nodes of a pass use the same values.
struct Step {
  bool dyn = false;
  double dt = 1.0;
  bool rayleigh = false, combined = false;
  double damps = 0.8, h1 = 1.0, h2 = 1.0;
  bool hinge = false, large = false;
  double abar = 0;
};

// Local damping of a velocity: the damped value only when it keeps the sign of the old one.
inline double Local(double v, double dv, double alpha) {
  // The damping term takes the sign of v, so it pulls the result towards zero whether the node
  // speeds up or slows down. With v = 1, dv = 0.1 and alpha = 0.8 the result is 1.1 - 0.08 = 1.02.
  // With v = 0.05 and dv = -0.04 the damped value would be -0.022, so the undamped 0.01 is
  // returned. A node at rest (v = 0) also gets the undamped value.
  const double vp = v + dv;
  const double d = vp - Sign(dv, v) * alpha;
  return d * v > 0 ? d : vp;
}

// A grid-tied node's grid point follows the node in one direction (x: 0, y: 1).
void MoveGrid(Real* A, int32_t node, int32_t g, int dir, double vold, double d, const Step& st) {
  const int vel = dir == 0 ? gw::XVEL : gw::YVEL;
  const double vnew = A[node + (dir == 0 ? sn::XVEL : sn::YVEL)];
  A[g + vel] = static_cast<Real>(vnew);
  Add(A, g + (dir == 0 ? gw::XDISP : gw::YDISP), d);
  // The rest word is copied along with the coordinate, so that node and grid point agree in the
  // full position and not just in its rounded part.
  if (st.large) {
    A[g + (dir == 0 ? gw::X : gw::Y)] = A[node + (dir == 0 ? sn::X : sn::Y)];
    A[g + (dir == 0 ? gw::XLS : gw::YLS)] = A[node + (dir == 0 ? sn::XREST : sn::YREST)];
  }
  // vold must be the velocity from before the law of motion; SELNODES saves it before the node is
  // updated.
  if (st.dyn && cfg.idynam != 0 && st.dt != 0)
    A[g + OPTW(dir == 0 ? cfg.ofaccx : cfg.ofaccy)] = static_cast<Real>((vnew - vold) / st.dt);
  // SELGSUM has already added this force to the node's sum; left in place it would count again in
  // the next step.
  A[g + (dir == 0 ? gw::XFORCE : gw::YFORCE)] = 0;
}

// Record of the grid point the node is tied to. 0 stands for no grid point, and callers test for
// it.
int32_t TiedGrid(const int32_t* IA, int32_t node) {
  return IA[node + sn::KIND] == nt::TIED ? GPRECOF(IA[node + sn::HOST]) : 0;
}

// Moves component dir (0 x, 1 y) of a node whose velocity has been set: displacement,
// coordinate and the tied grid point.
void Carry(Real* A, int32_t* IA, int32_t node, int dir, double vold, const Step& st) {
  // The velocity must already be the new one, since displacement and coordinate both follow from
  // it.
  const double d = A[node + (dir == 0 ? sn::XVEL : sn::YVEL)] * st.dt;
  Add(A, node + (dir == 0 ? sn::XDISP : sn::YDISP), d);
  if (st.large) {
    // The position moves by d; what the stored real cannot take stays in the rest word.
    const int w = dir == 0 ? sn::X : sn::Y, r = dir == 0 ? sn::XREST : sn::YREST;
    // Adding the old rest before rounding lets small moves build up. In single precision a move of
    // 1e-9 at x = 1000 leaves the coordinate unchanged but is kept in the rest word, and later
    // moves add to it.
    const double x = double(A[node + w]) + A[node + r] + d;
    A[node + w] = static_cast<Real>(x);
    A[node + r] = static_cast<Real>(x - A[node + w]);
  }
  const int32_t g = TiedGrid(IA, node);
  if (g != 0) MoveGrid(A, node, g, dir, vold, d, st);
  // The sums of this step have used the force, so the word starts the next one at zero. The
  // applied load in XLOAD or YLOAD is kept.
  A[node + (dir == 0 ? sn::XFORCE : sn::YFORCE)] = 0;
}

// FRATIO writes to its last argument; the local copy keeps selmean and zsmmean from being changed
// through it.
double Ratio(double f, double r, double a, double ref) {
  double w = ref;
  return FRATIO(f, r, a, w);
}

// Cable node with a host zone. False when the step stops.
bool CableNode(Real* A, int32_t* IA, int32_t node, const Step& st, bool b1, bool b2) {
  const int32_t p = IA[node + sn::NPROP];
  const double sp = Spacing(A, p);
  const double c = A[node + sn::AXCOS], s = A[node + sn::AXSIN];
  const double lt = A[node + sn::TRIB];
  const int32_t zs = GPRECOF(IA[node + sn::HOST]);
  A[node + sn::RUNBAL] = A[node + sn::MOMENT];
  double vzx = 0, vzy = 0;
  SELZVEL(A, IA, node, vzx, vzy);
  double vx = A[node + sn::XVEL], vy = A[node + sn::YVEL];
  // Slip of the node against the zone around it, along the cable axis, from the velocities before
  // this step's update.
  const double u = ((vx - vzx) * c + (vy - vzy) * s) * st.dt;
  Add(A, node + sn::SDISP, u);
  double f = 0;
  if (p != 0) {
    // The bond force grows with the slip and is capped at the strength with its sign kept. For a
    // slip of 0.001, KBOND 2e6, spacing 2 and length 0.5 from zero force, f is 500; a strength of
    // 300 cuts it to 300 and marks the node with state 2.
    f = A[node + sn::SFORCE] + u * (A[p + spw::KBOND] / sp) * lt;
    const BondStrength bs = SELBOND(A, IA, node, p, zs, -s, c, lt);
    if (ERRFLG()) return false;
    if (std::fabs(f) > bs.s) {
      f = std::copysign(bs.s, f);
      IA[node + sn::SSTATE] = 2;
    }
  }
  A[node + sn::SFORCE] = static_cast<Real>(f);
  const double fx = double(A[node + sn::XFORCE]) + A[node + sn::XLOAD];
  const double fy = double(A[node + sn::YFORCE]) + A[node + sn::YLOAD];
  bool moveAxis = true;
  // The node moves along its axis, so a fixed x can be honoured directly when the axis lies along
  // x, to within 1e-4 in the cosine. The velocity then stays as set, and Common still carries the
  // node with it. For an inclined axis a nonzero x velocity is an error that ends the step. The y
  // test below works the same way.
  if (IA[node + sn::FIXX] == 1) {
    if (std::fabs(std::fabs(c) - 1.0) < 1e-4) {
      moveAxis = false;
    } else if (vx != 0) {
      RAISE(err::kCableDirection);
      return false;
    }
  }
  if (moveAxis && IA[node + sn::FIXY] == 1) {
    if (std::fabs(std::fabs(s) - 1.0) < 1e-4) {
      moveAxis = false;
    } else if (vy != 0) {
      RAISE(err::kCableDirection);
      return false;
    }
  }
  if (moveAxis) {
    const double fu = fx * c + fy * s - f;
    A[node + sn::XUNBAL] = static_cast<Real>(fu * c);
    A[node + sn::YUNBAL] = static_cast<Real>(fu * s);
    // The law of motion changes the axial part alone; the normal part is put back as it was when
    // vx and vy are rebuilt.
    const double vn = -vx * s + vy * c;
    double va = vx * c + vy * s;
    // A node slaved in either direction is left out of the largest unbalanced force and ratio.
    if (!b1 && !b2) {
      sc.unbmax = static_cast<Real>(std::max(double(sc.unbmax), std::fabs(fu)));
      const double a = A[node + sn::AREA];
      double r = A[node + sn::FMEAS];
      if (a > 0) r /= a;
      sc.ratmax = static_cast<Real>(std::max(double(sc.ratmax), Ratio(std::fabs(fu), r, a, selmean)));
    }
    const double mx = A[node + sn::XMASS], my = A[node + sn::YMASS];
    // The mass words multiply the force, so they act as inverse masses. The smaller one gives the
    // smaller velocity change; a zero word is passed over for the other.
    const double m = mx != 0 && my != 0 ? std::min(mx, my) : (mx != 0 ? mx : my);
    const double dv = fu * m * st.dt;
    va = st.rayleigh ? (va * st.h1 + dv) * st.h2 : Local(va, dv, st.damps);
    vx = va * c - vn * s;
    vy = va * s + vn * c;
    A[node + sn::XVEL] = static_cast<Real>(vx);
    A[node + sn::YVEL] = static_cast<Real>(vy);
  }
  // The grid takes the bond force and the normal force.
  const double fn = -fx * s + fy * c;
  // Bond and normal force turned back to x and y. The rest of the axial force, fu, has gone into
  // the node's own motion.
  const double kx = f * c - fn * s, ky = f * s + fn * c;
  // The order of the corners must match that of the HWEIGHT words, as weight k goes to rec[k].
  const int32_t rec[4] = {zs, zs + grd.ioffi, zs + grd.ioffij, zs + grd.ioffj};
  for (int k = 0; k < 4; ++k) {
    const double wk = A[node + sn::HWEIGHT + k];
    Add(A, rec[k] + gw::XFORCE, kx * wk);
    Add(A, rec[k] + gw::YFORCE, ky * wk);
  }
  return true;
}

// One velocity component of the node law of motion.
struct Comp {
  bool fixed = false;
  bool hasApp = false;
  int32_t kind = 0;  // applied-condition kind, 1 velocity
  double app = 0;
  bool quiet = false;
  double qcoef = 0;
};

// New velocity of one component, in local axes when the grid point is skewed. f comes back as zero
// for a fixed component, so that a reaction does not count as unbalanced force.
double MoveComponent(Real* A, int32_t node, int32_t g, const Comp& cp, double& f, double v,
                     double m, int fold, int gold, int32_t dkind, double alpha, double r1,
                     double r2, const Step& st) {
  if (cp.fixed) {
    // The reaction is stored in the grid point before f is cleared.
    if (g != 0) A[g + gold] = static_cast<Real>(f);
    f = 0;
    if (!cp.hasApp) return v;
    if (cp.kind == 1) return cp.app;
    // Kinds other than 1 act as a rate of change: the value times the time step is added to the
    // velocity.
    return v + cp.app * st.dt;
  }
  const double dv = f * m * st.dt;
  if (g != 0) {
    double out = 0;
    if (cp.quiet) {
      // Viscous boundary using the mean of old and new velocity: out = v + dv - k (v + out),
      // solved for out. With k = 0.25, v = 1 and dv = 0.1 the result is 0.85 / 1.25 = 0.68. The
      // cap at 1 keeps the factor of v from turning negative.
      const double k = std::min(1.0, cp.qcoef * m * st.dt / 2.0);
      out = ((1.0 - k) * v + dv) / (1.0 + k);
    } else if (dkind == 3) {
      out = (v * r1 + dv) * r2;
    } else if (dkind == 2) {
      const double vp = v + dv;
      // Half the damping follows the sign of the velocity and half the change of the force since
      // the last step. With v = 1, dv = 0.1 and alpha = 0.8 a rising force gives 1.1 and a falling
      // one 1.02. The old force is read here, so the store of f has to come afterwards.
      const double d = vp - Sign(dv, v) * alpha / 2.0 + Sign(alpha, f - A[g + gold]) * std::fabs(dv) / 2.0;
      out = d * v > 0 ? d : vp;
    } else {
      out = Local(v, dv, alpha);
    }
    A[g + gold] = static_cast<Real>(f);
    return out;
  }
  if (st.rayleigh) return (v * st.h1 + dv) * st.h2;
  if (st.combined) {
    const double vp = v + dv;
    const double d = vp - Sign(dv, v) * st.damps / 2.0 +
                     Sign(st.damps, f - A[node + fold]) * std::fabs(dv) / 2.0;
    // A node without a grid point keeps its last force in its own word; a tied node uses the grid
    // point's word instead.
    A[node + fold] = static_cast<Real>(f);
    return d * v > 0 ? d : vp;
  }
  return Local(v, dv, st.damps);
}

// Every other node.
bool OtherNode(Real* A, int32_t* IA, int32_t node, const Step& st, bool b1, bool b2) {
  const int32_t g = TiedGrid(IA, node);
  Comp cx, cy;
  bool skew = false;
  double ca = 1, sa = 0;
  int32_t dkind = 1;
  double alpha = st.damps, r1 = 1, r2 = 1;
  if (g != 0) {
    const int32_t flags = IA[g + gw::FLAGS];
    cx.fixed = (flags & gf::FIXX) != 0;
    cy.fixed = (flags & gf::FIXY) != 0;
    skew = (flags & gf::LOCALAX) != 0;
    const int32_t app = IA[g + gw::APPREC];
    if (app != 0) {
      // GETAPND works through the shared cgp and icurrec. Both are saved, set for this grid point
      // and put back, so that the caller's current grid point survives.
      const CurGridPoint kept = cgp;
      const int32_t keptRec = icurrec;
      icurrec = g;
      cgp = CurGridPoint{};
      cgp.iapnd = app;
      GETAPND(A, IA);
      cx.hasApp = cy.hasApp = true;
      cx.kind = cgp.kindx;
      cy.kind = cgp.kindy;
      cx.app = cgp.appx;
      cy.app = cgp.appy;
      ca = cgp.cosa;
      sa = cgp.sina;
      cgp = kept;
      icurrec = keptRec;
    }
    if (st.dyn && cfg.idynam != 0) {
      cx.quiet = (flags & gf::QUIETX) != 0;
      cy.quiet = (flags & gf::QUIETY) != 0;
      if (cx.quiet) cx.qcoef = A[g + OPTW(cfg.ofquietx)];
      if (cy.quiet) cy.qcoef = A[g + OPTW(cfg.ofquiety)];
      dkind = IA[g + OPTW(cfg.ofdmpknd)];
      alpha = A[g + OPTW(cfg.ofdmpcof)];
      r1 = A[g + OPTW(cfg.ofrayv1)];
      r2 = A[g + OPTW(cfg.ofrayv2)];
    } else {
      dkind = IA[g + gw::DAMPK];
      alpha = A[g + gw::DAMPC];
    }
  }
  // The applied record may have set the cosines; without the local-axes flag they must not turn
  // anything.
  if (!skew) ca = 1, sa = 0;
  // Fills the shared nss sums, including the slaves' shares, on which everything below depends.
  SELNSUM(A, IA, node);
  if (IA[node + sn::KIND] == nt::PILE) {
    SELPILE(A, IA, node);
    if (ERRFLG()) return false;
  }
  double fx = nss.fx, fy = nss.fy;
  // Stored in global axes and before MoveComponent clears fixed components, so a fixed node keeps
  // its reaction here.
  A[node + sn::XUNBAL] = static_cast<Real>(fx);
  A[node + sn::YUNBAL] = static_cast<Real>(fy);
  A[node + sn::RUNBAL] = static_cast<Real>(nss.ma);
  double vx = A[node + sn::XVEL], vy = A[node + sn::YVEL];
  // From here to the turn back, fixity, applied values and quiet boundaries refer to the local
  // axes. With ca = 0 and sa = 1 a global (1, 0) becomes (0, 1), and the inverse below restores
  // it.
  if (skew) {
    const double lfx = ca * fx - sa * fy, lfy = sa * fx + ca * fy;
    const double lvx = ca * vx - sa * vy, lvy = sa * vx + ca * vy;
    fx = lfx, fy = lfy, vx = lvx, vy = lvy;
  }
  cx.fixed = cx.fixed || IA[node + sn::FIXX] >= 1;
  cy.fixed = cy.fixed || IA[node + sn::FIXY] >= 1;
  vx = MoveComponent(A, node, g, cx, fx, vx, nss.mx, sn::XUNBAL0, gw::XUNBAL, dkind, alpha, r1,
                     r2, st);
  vy = MoveComponent(A, node, g, cy, fy, vy, nss.my, sn::YUNBAL0, gw::YUNBAL, dkind, alpha, r1,
                     r2, st);
  if (IA[node + sn::FIXR] < 1 && IA[node + sn::PIN] < 1) {
    if (st.hinge)
      SELJROT(A, IA, node);
    else
      SELROT(A, IA, node, nss.ma, nss.mr, sn::RVEL);
  }
  if (skew) {
    const double gvx = ca * vx + sa * vy, gvy = ca * vy - sa * vx;
    vx = gvx, vy = gvy;
  }
  // A slaved component takes its velocity from the master in Common, so the value found here is
  // dropped and its force is not counted.
  if (!b1)
    A[node + sn::XVEL] = static_cast<Real>(vx);
  else
    fx = 0;
  if (!b2)
    A[node + sn::YVEL] = static_cast<Real>(vy);
  else
    fy = 0;
  const double fm = std::max(std::fabs(fx), std::fabs(fy));
  sc.unbmax = static_cast<Real>(std::max(double(sc.unbmax), fm));
  double r = std::max({nss.r, double(A[node + sn::IFMEAS]), st.abar});
  if (nss.a > 0) r /= nss.a;
  double ratio = Ratio(fm, r, nss.a, selmean);
  // A tied node reports the worse of its own ratio and the one measured with the grid point's
  // forces, and the grid point stores that value.
  if (g != 0) {
    const double gn = A[g + gw::FNORM];
    const double rg = gn > 0 ? A[g + gw::FMEAS] / gn : double(A[g + gw::FMEAS]);
    ratio = std::max(ratio, Ratio(fm, rg, gn, zsmmean));
    A[g + gw::FRATIO] = static_cast<Real>(ratio);
  }
  sc.ratmax = static_cast<Real>(std::max(double(sc.ratmax), ratio));
  return true;
}

// Second half of a node's step, run once its velocities are final. Slaved directions are skipped
// here because the master's own turn moves them.
void Common(Real* A, int32_t* IA, int32_t node, const Step& st, bool b0, bool b1, bool b2,
            double vx0, double vy0) {
  Add(A, node + sn::ROT, A[node + sn::RVEL] * st.dt);
  Add(A, node + sn::ROT2, A[node + sn::RVEL2] * st.dt);
  A[node + sn::MOMENT] = A[node + sn::MOMENT2] = 0;
  if (!b1) Carry(A, IA, node, 0, vx0, st);
  if (!b2) Carry(A, IA, node, 1, vy0, st);
  if (b0) {
    for (int32_t e = IA[node + sn::SLAVES]; e != 0; e = IA[e + sle::LINK]) {
      // Bit 0 of DIRS ties x and bit 1 ties y. The slave takes the master's new velocity before
      // Carry, and its old one is kept for the grid point's acceleration.
      const int32_t dirs = IA[e + sle::DIRS], sl = IA[e + sle::NODE];
      for (int dir = 0; dir < 2; ++dir) {
        if ((dirs & (1 << dir)) == 0) continue;
        const int vel = dir == 0 ? sn::XVEL : sn::YVEL;
        const double old = A[sl + vel];
        A[sl + vel] = A[node + vel];
        Carry(A, IA, sl, dir, old, st);
      }
    }
  }
  // The force measures have gone into the ratio; they are cleared for the next step's sums.
  A[node + sn::FMEAS] = A[node + sn::IFMEAS] = 0;
}

Step StepSettings(double abar) {
  Step st;
  st.dyn = cfg.idynon != 0;
  // Outside a dynamic run the step is 1, so velocities act as displacements per step.
  st.dt = st.dyn ? double(sc.dyndt) : 1.0;
  st.rayleigh = dmp.ldmps3 != 0;
  st.combined = dmp.ldmps2 != 0;
  st.damps = dmp.damps;
  st.h1 = dyg.sdmpa;
  st.h2 = dyg.sdmpb;
  st.hinge = strset.ihinge != 0;
  st.large = sc.ilarge != 0;
  st.abar = abar;
  return st;
}

}  // namespace

// Force sums (fx, fy), force-magnitude sum r and area normaliser a of one node.
static void SELGSUM(Real* A, int32_t* IA, int32_t node, double& fx, double& fy, double& r, double& a) {
  fx = double(A[node + sn::XFORCE]) + A[node + sn::XLOAD];
  fy = double(A[node + sn::YFORCE]) + A[node + sn::YLOAD];
  const int32_t g = TiedGrid(IA, node);
  if (g != 0) {
    fx += double(A[g + gw::XFORCE]) + A[g + gw::XLOAD] + A[g + gw::XAPPF];
    fy += double(A[g + gw::YFORCE]) + A[g + gw::YLOAD] + A[g + gw::YAPPF];
  }
  r = A[node + sn::FMEAS];
  a = A[node + sn::AREA];
}

// Fills nss with the force sums and the moments: ma for the node or the first side of its hinge,
// mb for the second side. Without hinges ma is the whole moment and mb stays 0.
void SELJMOM(Real* A, int32_t* IA, int32_t node) {
  SELGSUM(A, IA, node, nss.fx, nss.fy, nss.r, nss.a);
  const double m19 = A[node + sn::MOMENT], m27 = A[node + sn::MLOAD];
  nss.ma = m19 + m27;
  nss.mb = 0;
  if (strset.ihinge == 0) return;
  int32_t state = IA[node + sn::JOINT];
  const int32_t p = IA[node + sn::NPROP];
  double mp0 = p != 0 ? A[p + spw::PMOMENT] / Spacing(A, p) : 0.0;
  if (state == 1) {
    // Half the difference of the two side moments is what the joint passes on. For moments 30 and
    // -10 it is 20: a limit of 50 keeps the sides joined, a limit of 15 opens the hinge.
    const double d = (m19 - A[node + sn::MOMENT2]) / 2.0;
    A[node + sn::JMOMENT] = static_cast<Real>(d);
    SELPMOM(A, IA, node, mp0);
    if (ERRFLG()) return;
    if (std::fabs(d) <= mp0) {
      Add(A, node + sn::MOMENT, A[node + sn::DMOMENT]);
      nss.ma = double(A[node + sn::MOMENT]) + A[node + sn::MOMENT2] + m27;
    } else {
      IA[node + sn::JOINT] = 2;
      A[node + sn::JMOMENT] = static_cast<Real>(Sign(mp0, d));
      A[node + sn::JDIR] = 0;
      state = 2;
    }
  } else if (state == 2) {
    if (mset.ipmomf != 0) {
      SELPMOM(A, IA, node, mp0);
      if (ERRFLG()) return;
      // The limit may have changed since the hinge opened, so the size is renewed and the sign
      // kept.
      A[node + sn::JMOMENT] = static_cast<Real>(Sign(mp0, A[node + sn::JMOMENT]));
    }
  }
  // Tested again, not chained to the branches above, so that a hinge opened in this very call also
  // gets split moments. With sides 30 and -10, no load and a joint moment of 15 these are 15 and
  // 5; the joint moment cancels in their sum.
  if (state == 2) {
    const double jm = A[node + sn::JMOMENT];
    nss.ma = double(A[node + sn::MOMENT]) + m27 / 2.0 - jm;
    nss.mb = double(A[node + sn::MOMENT2]) + m27 / 2.0 + jm;
  }
  A[node + sn::HNELEM] = A[node + sn::HAXIAL] = 0;
}

// Adds the masses and the slaves to the node sums in nss.
static void SELNSUM(Real* A, int32_t* IA, int32_t node) {
  SELJMOM(A, IA, node);
  nss.mx = A[node + sn::XMASS];
  nss.my = A[node + sn::YMASS];
  nss.mr = A[node + sn::RMASS];
  if ((IA[node + sn::SLAVE] & sf::MASTER) == 0) return;
  // Inverse masses of bodies moving together combine like this: 0.5 and 0.25 stand for masses 2
  // and 4, and give 1/6. A zero word adds nothing.
  auto combine = [](double& mm, double m) {
    if (m == 0) return;
    mm = mm != 0 ? 1.0 / (1.0 / mm + 1.0 / m) : m;
  };
  for (int32_t e = IA[node + sn::SLAVES]; e != 0; e = IA[e + sle::LINK]) {
    const int32_t dirs = IA[e + sle::DIRS], sl = IA[e + sle::NODE];
    double fx = 0, fy = 0, r = 0, a = 0;
    SELGSUM(A, IA, sl, fx, fy, r, a);
    // Force measure and area are added whole, even when the slave is tied in one direction; force
    // and mass are added per tied direction.
    nss.r += r;
    nss.a += a;
    if ((dirs & 1) != 0) {
      nss.fx += fx;
      combine(nss.mx, A[sl + sn::XMASS]);
    }
    if ((dirs & 2) != 0) {
      nss.fy += fy;
      combine(nss.my, A[sl + sn::YMASS]);
    }
  }
}

// Rotational law of motion of node word `word` (9 or 54).
static void SELROT(Real* A, int32_t*, int32_t node, double m, double mass, int word) {
  const bool dyn = cfg.idynon != 0;
  // mass is an inverse mass here too, hence the product.
  const double d = m * mass * (dyn ? double(sc.dyndt) : 1.0);
  const double w = A[node + word];
  double out;
  if (dmp.ldmps3 != 0)
    out = (w * dyg.sdmpa + d) * dyg.sdmpb;
  else
    out = Local(w, d, dmp.damps);
  A[node + word] = static_cast<Real>(out);
}

void SELJROT(Real* A, int32_t* IA, int32_t node) {
  const int32_t state = IA[node + sn::JOINT];
  // Joined sides get the same moment and mass, so equal velocities stay equal.
  if (state == 1) {
    SELROT(A, IA, node, nss.ma, nss.mr, sn::RVEL);
    SELROT(A, IA, node, nss.ma, nss.mr, sn::RVEL2);
  } else if (state == 2) {
    SELROT(A, IA, node, nss.ma, 4.0 * nss.mr, sn::RVEL);
    SELROT(A, IA, node, nss.mb, 4.0 * nss.mr, sn::RVEL2);
    // Sign of the relative rotation before this step's increment, which Common adds later. The
    // first pass after opening records it. Once the sign is reversed the hinge closes: both sides
    // take the mean velocity, so 0.3 and 0.1 become 0.2, and the state returns to 1.
    const double sigma = double(A[node + sn::ROT]) - A[node + sn::ROT2] >= 0 ? 1.0 : -1.0;
    const double dir = A[node + sn::JDIR];
    if (dir == 0) {
      A[node + sn::JDIR] = static_cast<Real>(sigma);
    } else if (dir * sigma < 0) {
      const double mean = 0.5 * (double(A[node + sn::RVEL]) + A[node + sn::RVEL2]);
      A[node + sn::RVEL] = A[node + sn::RVEL2] = static_cast<Real>(mean);
      IA[node + sn::JOINT] = 1;
      A[node + sn::JDIR] = 0;
    }
  } else {
    SELROT(A, IA, node, nss.ma, nss.mr, sn::RVEL);
  }
}

// Runs the law of motion and then the move for the nodes in list order. An error ends the pass at
// once: the failing node is not moved and the nodes after it are not reached.
void SELNODES(Real* A, int32_t* IA, double abar) {
  const Step st = StepSettings(abar);
  for (int32_t n = IA[mp.istpnt + stb::NODES]; n != 0; n = IA[n + sn::LINK]) {
    const int32_t flags = IA[n + sn::SLAVE];
    const bool b0 = (flags & sf::MASTER) != 0, b1 = (flags & sf::SLAVEX) != 0,
               b2 = (flags & sf::SLAVEY) != 0;
    const double vx0 = A[n + sn::XVEL], vy0 = A[n + sn::YVEL];
    bool cable = false;
    if (IA[n + sn::KIND] == nt::CABLE) {
      // The host zone is looked up when none is recorded. A cable node that still has none is
      // treated like an ordinary node, without bond.
      if (IA[n + sn::GPI] == 0) SNHOST(A, IA, n);
      cable = IA[n + sn::GPI] != 0;
    }
    const bool ok = cable ? CableNode(A, IA, n, st, b1, b2) : OtherNode(A, IA, n, st, b1, b2);
    if (!ok || ERRFLG()) return;
    Common(A, IA, n, st, b0, b1, b2, vx0, vy0);
  }
}
