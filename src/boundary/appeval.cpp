// Evaluation of the applied lists: grid-point forces from forces, tractions and stresses,
// prescribed velocities and accelerations with their local axes, fixed pore pressures and
// temperatures, and the sources and boundary fluxes of fluid and heat.
#include <cmath>
#include <string>

#include "boundary/applied.h"
#include "boundary/boundary.h"
#include "flow/flow.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "grid/zonegeom.h"
#include "records/gridrec.h"
#include "models/modelif.h"
#include "platform/terminal.h"
#include "records/mechstate.h"
#include "records/gpb.h"

namespace {

// Below this a segment's half-length or end weight carries nothing (the single-precision
// constant 1.0E-8).
constexpr double kTiny = static_cast<double>(1.0e-8f);

struct XY {
  double x, y;
};

XY Pos(const Real* A, int32_t rs) {
  return {double(A[rs + gw::X]) + A[rs + gw::XLS], double(A[rs + gw::Y]) + A[rs + gw::YLS]};
}

// Record start of a node's grid point.
int32_t Rec(const int32_t* IA, int32_t node) { return IA[node + an::GP] + 1; }

// Word of a CONFIG option field of the record at rs.
int32_t Opt(int32_t rs, int32_t of) { return rs + of - 1; }

// The index w is the full word position, record start included. The sum is formed in double and
// rounded to Real once.
void Add(Real* A, int32_t w, double v) { A[w] = static_cast<Real>(A[w] + v); }

// An amount c >= 0 leaves (out-total), c < 0 enters (in-total).
void Tally(double c, double& in, double& out) {
  // Both totals grow by magnitudes: c = -3 adds 3 to the in-total and leaves the out-total alone.
  if (c >= 0.0) out += c;
  else in -= c;
}

// One item as APPEVAL prepares it for the present pass. The kinds k1 and k2 are 0 where a
// component has no condition, and mk1 and mk2 are 0 where it has no multiplier; m1 or m2 is then 0
// too, so a factor may be used only after testing its mk or on value.
struct Item {
  int32_t it;
  int32_t k1, k2, mk1, mk2;
  bool on1, on2;
  double m1, m2;
};

// Value of component c (kind k) of the item at (x, y) over the extent of the last APSEGGEO.
double Val(Real* A, int32_t* IA, const Item& t, int c, int32_t k, XY p) {
  return APVALXY(A, IA, t.it, c, k, aps.iapmul, p.x, p.y);
}

// The end-force shares of a segment in axisymmetric mode.
void AxiEnds(double ra, double rb, double& fa, double& fb) {
  // An end on the axis cannot be divided by its own radius, so the other end's radius stands in:
  // ra = 0 gives fa = rb / (0.75 rb) = 4/3.
  const double tol = axtol;
  fa = ra > tol ? (2 * ra + rb) / (3 * ra) : (2 * ra + rb) / (0.75 * rb);
  fb = rb > tol ? (2 * rb + ra) / (3 * rb) : (2 * rb + ra) / (0.75 * ra);
}

// Steady values go to the load words with factor 1, multiplied ones to the applied-force words
// with their multiplier. Keeping the two apart lets pass 1 rebuild the time-varying part without
// touching the steady one. APSEGGEO must run first because Val interpolates over the extent it
// sets.
void MechBoundary(Real* A, int32_t* IA, const Item& t, int mode, bool warn) {
  const int32_t it = t.it;
  APSEGGEO(A, IA, IA[it + ai::I1], IA[it + ai::J1], IA[it + ai::I2], IA[it + ai::J2], 0, 0);
  const int fxw = aps.iapmul != 0 ? gw::XAPPF : gw::XLOAD;
  const int fyw = aps.iapmul != 0 ? gw::YAPPF : gw::YLOAD;
  const double s1 = aps.iapmul != 0 ? t.m1 : 1.0, s2 = aps.iapmul != 0 ? t.m2 : 1.0;
  const int32_t head = IA[it + ai::HEAD];
  // Forces, per grid point and in x-y whatever the axes. A chain round a whole loop ends
  // at its first grid point again: that grid point takes its force once.
  if (t.k1 == apk::FORCE || t.k2 == apk::FORCE) {
    for (int32_t n = head; n != 0; n = IA[n + an::LINK]) {
      // For a chain A, B, C, A the fourth node is skipped. The test against head keeps a chain of
      // one node from being taken for a closed loop.
      if (n != head && IA[n + an::LINK] == 0 && IA[n + an::GP] == IA[head + an::GP]) break;
      const int32_t r = Rec(IA, n);
      const XY p = Pos(A, r);
      const double fx = t.k1 == apk::FORCE && t.on1 ? Val(A, IA, t, 1, apk::FORCE, p) * s1 : 0.0;
      const double fy = t.k2 == apk::FORCE && t.on2 ? Val(A, IA, t, 2, apk::FORCE, p) * s2 : 0.0;
      Add(A, r + fxw, fx);
      Add(A, r + fyw, fy);
    }
  }
  // Tractions and stresses, segment by segment, half to each end.
  if (t.k1 == apk::TRACT || t.k2 == apk::TRACT || t.k1 == apk::STRESS) {
    const bool local = aps.iapaxs == 1;
    // A segment needs two nodes, so a single-node chain gets no traction. In a closed loop the
    // repeated last node is needed here, as it supplies the closing segment.
    for (int32_t a = head; a != 0 && IA[a + an::LINK] != 0; a = IA[a + an::LINK]) {
      const int32_t b = IA[a + an::LINK];
      const int32_t ra = Rec(IA, a), rb = Rec(IA, b);
      const XY pa = Pos(A, ra), pb = Pos(A, rb);
      const double dx = pb.x - pa.x, dy = pb.y - pa.y;
      const double len = std::sqrt(dx * dx + dy * dy);
      const XY mid{0.5 * (pa.x + pb.x), 0.5 * (pa.y + pb.y)};
      double fx = 0, fy = 0;
      if (t.k1 == apk::TRACT && t.on1) {
        const double t1 = Val(A, IA, t, 1, apk::TRACT, mid) * s1;
        // The unit direction times half the length reduces to dx/2 and dy/2, so no division by len
        // is needed. From (0,0) to (4,0), t1 = 10 puts fx = 20 on each end and t2 = 10 puts fy =
        // 20 on each end. Reversing the chain reverses both.
        if (local) {
          fx += t1 * dx / 2;  // along the segment, from a towards b
          fy += t1 * dy / 2;
        } else {
          fx += t1 * len / 2;
        }
      }
      if (t.k2 == apk::TRACT && t.on2) {
        const double t2 = Val(A, IA, t, 2, apk::TRACT, mid) * s2;
        if (local) {
          fx -= t2 * dy / 2;  // along the left normal of a -> b
          fy += t2 * dx / 2;
        } else {
          fy += t2 * len / 2;
        }
      }
      // Half the segment length times the stress tensor on the left normal (-dy, dx). With dx = 2,
      // dy = 0 and syy = -5, each end gets fy = -5. The three components share the first
      // multiplier, since a stress is one condition.
      if (t.k1 == apk::STRESS && t.on1) {
        const double sxx = Val(A, IA, t, 1, apk::STRESS, mid) * s1;
        const double sxy = Val(A, IA, t, 2, apk::STRESS, mid) * s1;
        const double syy = Val(A, IA, t, 3, apk::STRESS, mid) * s1;
        fx = (dx / 2) * sxy - (dy / 2) * sxx;
        fy = (dx / 2) * syy - (dy / 2) * sxy;
      }
      double fax = fx, fay = fy, fbx = fx, fby = fy;
      // The x coordinate is the radius here. For radii 1 and 2 the weights are 4/3 and 5/6; mode 4
      // multiplies them by the radii, giving 4/3 and 5/3, whose sum is the sum of the radii.
      if (cfg.iaxsym != 0) {
        double wa = 1, wb = 1;
        AxiEnds(pa.x, pb.x, wa, wb);
        if (mode == 4) {
          wa *= pa.x;
          wb *= pb.x;
        }
        fax *= wa;
        fay *= wa;
        fbx *= wb;
        fby *= wb;
      }
      Add(A, ra + fxw, fax);
      Add(A, ra + fyw, fay);
      Add(A, rb + fxw, fbx);
      Add(A, rb + fyw, fby);
    }
  }
  // Velocities and accelerations with their local axes.
  auto motion = [](int32_t k) { return k == apk::VEL || k == apk::ACC; };
  if (motion(t.k1) || motion(t.k2)) {
    int32_t prev = 0;
    // The step expression also runs on continue, so prev stays the true predecessor when a node is
    // skipped. A skipped node keeps the axes and values it had.
    for (int32_t n = head; n != 0; prev = n, n = IA[n + an::LINK]) {
      const int32_t r = Rec(IA, n);
      if (aps.iapaxs == 1) {
        double dx = 0, dy = 0, ds = 0;
        if (!APNCHORD(A, IA, prev, n, dx, dy)) continue;
        ds = std::sqrt(dx * dx + dy * dy);
        if (ds == 0.0) {
          if (warn) ConWrite(" error: ds=0.0 \n");
          continue;
        }
        // The local x axis follows the chord, and the sine is stored with its sign turned: a chord
        // (3,4) gives SIN = -0.8 and COS = 0.6. Code that rotates with these words must keep that
        // sign.
        A[n + an::SIN] = static_cast<Real>(-dy / ds);
        A[n + an::COS] = static_cast<Real>(dx / ds);
      }
      const XY p = Pos(A, r);
      // Unlike a force, a motion is assigned, not summed, and both passes write the same word. The
      // multiplier therefore applies whenever there is one, not just in the multiplier pass.
      if (motion(t.k1) && t.on1)
        A[n + an::VX] = static_cast<Real>(Val(A, IA, t, 1, t.k1, p) * (t.mk1 != 0 ? t.m1 : 1.0));
      if (motion(t.k2) && t.on2)
        A[n + an::VY] = static_cast<Real>(Val(A, IA, t, 2, t.k2, p) * (t.mk2 != 0 ? t.m2 : 1.0));
    }
  }
  // Static reactions kept where quiet conditions released fixed grid points.
  if (aps.iapmul == 0 && (IA[it + ai::QX] != 0 || IA[it + ai::QY] != 0)) {
    for (int32_t n = head; n != 0; n = IA[n + an::LINK]) {
      const int32_t r = Rec(IA, n);
      if (IA[it + ai::QX] != 0) Add(A, r + gw::XLOAD, A[n + an::RX]);
      if (IA[it + ai::QY] != 0) Add(A, r + gw::YLOAD, A[n + an::RY]);
    }
  }
}

// An interior item acts on the one grid point at the head of its chain, so there are no segments
// and no tractions or stresses. Steady and multiplied forces are kept apart as on a boundary.
void MechInterior(Real* A, int32_t* IA, const Item& t) {
  const int32_t it = t.it, n = IA[it + ai::HEAD];
  if (n == 0) return;
  const int32_t r = Rec(IA, n);
  const bool mul = aps.iapmul != 0;
  if (t.k1 == apk::FORCE && t.on1) {
    const double v = APVALPT(A, IA, it, 1, apk::FORCE, aps.iapmul);
    Add(A, r + (mul ? gw::XAPPF : gw::XLOAD), mul ? v * t.m1 : v);
  }
  if (t.k2 == apk::FORCE && t.on2) {
    const double v = APVALPT(A, IA, it, 2, apk::FORCE, aps.iapmul);
    Add(A, r + (mul ? gw::YAPPF : gw::YLOAD), mul ? v * t.m2 : v);
  }
  if ((t.k1 == apk::VEL || t.k1 == apk::ACC) && t.on1)
    A[n + an::VX] = static_cast<Real>(APVALPT(A, IA, it, 1, t.k1, aps.iapmul) *
                                      (t.mk1 != 0 ? t.m1 : 1.0));
  if ((t.k2 == apk::VEL || t.k2 == apk::ACC) && t.on2)
    A[n + an::VY] = static_cast<Real>(APVALPT(A, IA, it, 2, t.k2, aps.iapmul) *
                                      (t.mk2 != 0 ? t.m2 : 1.0));
}

// Option-field offsets of the list being evaluated.
struct Fields {
  int32_t sum = 0;  // net outflow sum of the family
  int32_t pp = 0;   // the pressure a point condition sets
};

// Two-phase is what remains when neither the thermal nor the groundwater flag is set. The thermal
// family leaves pp at 0, since its fixed value goes through SetTemperature.
Fields FamilyFields() {
  Fields f;
  if (aps.iapthm != 0) {
    f.sum = cfg.ofth2;
  } else if (aps.iapgw != 0) {
    f.sum = cfg.offlow;
    f.pp = cfg.ofgpp;
  } else {
    f.sum = cfg.oftp4;
    f.pp = cfg.oftp2;
  }
  return f;
}

// A fixed temperature v at the grid point: the heat that the change took goes to its sum.
void SetTemperature(Real* A, int32_t rs, double v) {
  // The old value must be read before it is overwritten, because the heat is the change times the
  // ofth4 word. Setting the same temperature again adds nothing.
  const double old = A[Opt(rs, cfg.oftemp)];
  A[Opt(rs, cfg.oftemp)] = static_cast<Real>(v);
  const double dq = (v - old) * A[Opt(rs, cfg.ofth4)];
  Tally(dq, aps.aphin, aps.aphout);
  Add(A, Opt(rs, cfg.ofth2), dq);
}

void FlowBoundary(Real* A, int32_t* IA, const Item& t) {
  const int32_t it = t.it;
  const Fields f = FamilyFields();
  const bool therm = aps.iapthm != 0, gwl = aps.iapgw != 0, tp = aps.iaptp != 0;
  const double h = A[it + ai::VAL2];
  const int32_t i1 = IA[it + ai::I1], j1 = IA[it + ai::J1], i2 = IA[it + ai::I2], j2 = IA[it + ai::J2];
  // Sets the extent that the APVALXY calls below interpolate over, so it comes before the node
  // loop.
  APSEGGEO(A, IA, i1, j1, i2, j2, 0, 0);
  // A two-phase pressure with a multiplier is read from its multiplied words.
  const int32_t mulWords = tp && t.mk1 != 0 ? 1 : 0;
  const double scale = t.mk1 != 0 ? t.m1 : 1.0;
  // Point conditions set a value at each node, the last one included. The other kinds work on the
  // segment from a to b and end at the last node.
  const bool pointKind = (therm && t.k1 == 5) || (!therm && t.k1 == 3);
  double& in = therm ? aps.aphin : aps.apqin;
  double& out = therm ? aps.aphout : aps.apqout;
  for (int32_t a = IA[it + ai::HEAD]; a != 0; a = IA[a + an::LINK]) {
    const int32_t b = IA[a + an::LINK];
    const int32_t ra = Rec(IA, a);
    const XY pa = Pos(A, ra);
    if (pointKind) {
      const double v = APVALXY(A, IA, it, 1, t.k1, mulWords, pa.x, pa.y) * scale;
      if (therm) {
        SetTemperature(A, ra, v);
      } else if (gwl) {
        const double old = A[Opt(ra, f.pp)];
        A[Opt(ra, f.pp)] = static_cast<Real>(v);
        // The groundwater pressure is stored first and its change is then passed on; the two-phase
        // branch just stores the value.
        GPPPDIST(A, IA, IA[a + an::I], IA[a + an::J], v - old);
      } else {
        A[Opt(ra, f.pp)] = static_cast<Real>(v);
      }
      continue;
    }
    if (b == 0) break;
    const int32_t rb = Rec(IA, b);
    const XY pb = Pos(A, rb);
    const double v =
        APVALXY(A, IA, it, 1, t.k1, mulWords, 0.5 * (pa.x + pb.x), 0.5 * (pa.y + pb.y)) * scale;
    const double hl = 0.5 * std::sqrt((pb.x - pa.x) * (pb.x - pa.x) + (pb.y - pa.y) * (pb.y - pa.y));
    double wa = 1, wb = 1;
    if (cfg.iaxsym != 0) {
      // The two families share a segment differently but reach the same total for a uniform flux.
      // Radii 1 and 2 give 4/3 and 5/3 in two-phase and 5/4 and 7/4 otherwise; both pairs add up
      // to 3.
      if (tp) {
        wa = (2 * pa.x + pb.x) / 3;
        wb = (2 * pb.x + pa.x) / 3;
      } else {
        wa = (3 * pa.x + pb.x) / 4;
        wb = (3 * pb.x + pa.x) / 4;
      }
    }
    // This only reports. The segment is still processed, and the message can repeat for each such
    // segment of the item.
    if (wa < kTiny || wb < kTiny || hl < kTiny) {
      PAGELINE(" warning! b.c. cannot be applied ");
      PAGELINE("          - area of application is zero  ");
      PAGELINE("          - affected zones  i = " + ff::I(i1, 4) + " to " + ff::I(i2, 4));
      PAGELINE("              or g.points:  j = " + ff::I(j1, 4) + " to " + ff::I(j2, 4));
    }
    // Amounts are outflows, so a given flux v > 0 enters with a minus sign. Convection, radiation
    // and leakage take each end's own value: ta = 50, v = 20, h = 2 and hl = 0.5 give qa = 30
    // leaving.
    double qa = 0, qb = 0;
    if (therm) {
      const double ta = A[Opt(ra, cfg.oftemp)], tb = A[Opt(rb, cfg.oftemp)];
      if (t.k1 == 1) {
        qa = (ta - v) * h * hl;
        qb = (tb - v) * h * hl;
      } else if (t.k1 == 2) {
        const double v4 = v * v * v * v;
        qa = (ta * ta * ta * ta - v4) * h * hl;
        qb = (tb * tb * tb * tb - v4) * h * hl;
      } else if (t.k1 == 3) {
        qa = qb = -v * hl;
      } else {
        continue;
      }
    } else if (gwl && t.k1 == 4) {
      qa = (A[Opt(ra, f.pp)] - v) * h * hl;
      qb = (A[Opt(rb, f.pp)] - v) * h * hl;
    } else if (t.k1 == 2) {
      qa = qb = -v * hl;
    } else {
      continue;
    }
    Add(A, Opt(ra, f.sum), qa * wa);
    Add(A, Opt(rb, f.sum), qb * wb);
    // For two-phase, in and out refer to the same apqin and apqout as for groundwater, so its
    // amounts are kept out of those totals.
    if (tp) continue;
    if (gwl && t.k1 == 2) {
      Tally(qa * (wa + wb), in, out);
    } else {
      // The ends may differ in sign and are tallied singly: 5 and -3 count as 5 out and 3 in, not
      // as 2 out. A given discharge has qa equal to qb, so one call does for both ends.
      Tally(qa * wa, in, out);
      Tally(qb * wb, in, out);
    }
  }
}

// Returns false when the zone of a plane source has no area (error 21 raised).
bool FlowInterior(Real* A, int32_t* IA, const Item& t) {
  const int32_t it = t.it;
  const int32_t i1 = IA[it + ai::I1], j1 = IA[it + ai::J1];
  const int32_t r = GPINDEX(i1, j1) + 1;
  const bool therm = aps.iapthm != 0, tp = aps.iaptp != 0;
  const Fields f = FamilyFields();
  const int32_t mulWords = tp && t.mk1 != 0 ? 1 : 0;
  const double v = APVALPT(A, IA, it, 1, t.k1, mulWords) * (t.mk1 != 0 ? t.m1 : 1.0);
  double& in = therm ? aps.aphin : aps.apqin;
  double& out = therm ? aps.aphout : aps.apqout;
  if ((!therm && t.k1 == 1) || (therm && t.k1 == 4)) {
    // Corners 1 (i+1,j+1), 2 (i,j+1), 3 (i,j), 4 (i+1,j).
    const int32_t corner[4] = {r + grd.ioffij, r + grd.ioffj, r, r + grd.ioffi};
    double w[4] = {};
    if (cfg.iaxsym == 0) {
      double aA = 0, aB = 0, aC = 0, aD = 0;
      ZTRIAREA(A, IA, r, aA, aB, aC, aD);
      const double area = (aA + aB + aC + aD) / 2;
      // Tested before any corner is changed. The false result makes APPEVAL stop, so the items
      // after this one are not evaluated.
      if (area <= 0.0) {
        RAISEIJ(err::kBadGeometry, i1, j1);
        PAGECLR();
        return false;
      }
      for (double& x : w) x = area / 4;
    } else {
      // AXIWGT gets no flags as arguments, so the shared pair is set from this zone just before
      // the call; otherwise it would hold those of another zone.
      zpf.ioffab = (IA[r + gw::FLAGS] & gf::OFFAB) != 0;
      zpf.ioffcd = (IA[r + gw::FLAGS] & gf::OFFCD) != 0;
      AXIWGT(A, IA, r, w);
    }
    // A positive v is a supply. With v = 3 and an area of 4, each corner's outflow sum changes by
    // -3 and the total of -12 adds 12 to the in-total.
    double total = 0;
    for (int k = 0; k < 4; ++k) {
      Add(A, Opt(corner[k], f.sum), -v * w[k]);
      total += -v * w[k];
    }
    if (!tp) Tally(total, in, out);
  } else if (therm && t.k1 == 5) {
    SetTemperature(A, r, v);
  } else if (!therm && t.k1 == 3) {
    if (aps.iapgw != 0) {
      const double old = A[Opt(r, f.pp)];
      A[Opt(r, f.pp)] = static_cast<Real>(v);
      GPPPDIST(A, IA, i1, j1, v - old);
    } else {
      A[Opt(r, f.pp)] = static_cast<Real>(v);
    }
  }
  return true;
}

}  // namespace

// An inner node takes the chord from its predecessor to its successor, an end node the one segment
// it has. Nodes at x = 0, 1, 3 on a level line give dx = 1, 3, 2. A lone node uses its boundary
// neighbours from GPBNDNB; if it has none, the result is false and dx and dy are not set.
bool APNCHORD(Real* A, int32_t* IA, int32_t prev, int32_t n, double& dx, double& dy) {
  const int32_t next = IA[n + an::LINK];
  XY pa, pb;
  if (prev == 0 && next == 0) {
    int32_t i1 = 0, j1 = 0, i2 = 0, j2 = 0;
    GPBNDNB(A, IA, IA[n + an::I], IA[n + an::J], i1, j1, i2, j2);
    if (i1 == 0 || j1 == 0 || i2 == 0 || j2 == 0) return false;
    pa = Pos(A, GPINDEX(i1, j1) + 1);
    pb = Pos(A, GPINDEX(i2, j2) + 1);
  } else {
    pa = Pos(A, Rec(IA, prev != 0 ? prev : n));
    pb = Pos(A, Rec(IA, next != 0 ? next : n));
  }
  dx = pb.x - pa.x;
  dy = pb.y - pa.y;
  return true;
}

// Clears the time-varying applied forces (words 36, 37) of every grid point.
static void APFZERO(Real* A, int32_t*) {
  // Grid points outnumber zones by one in each direction, hence the + 1 in both limits.
  for (int32_t j = 1; j <= grd.jzones + 1; ++j) {
    for (int32_t i = 1; i <= grd.izones + 1; ++i) {
      const int32_t r = GPINDEX(i, j) + 1;
      A[r + gw::XAPPF] = 0;
      A[r + gw::YAPPF] = 0;
    }
  }
}

// Selects one list by mode, with every mode other than 2, 3 and 5 taken as mechanical. The choice
// is left in aps, where the helpers read it. Pass 1 of the mechanical list handles just the items
// with multipliers.
void APPEVAL(Real* A, int32_t* IA, int32_t mode, int32_t pass) {
  const bool warn = prg.ilogon != 0 && mode != 4;
  aps.iapmec = aps.iapthm = aps.iapgw = aps.iaptp = 0;
  switch (mode) {
    case 2:
      aps.iapthm = 1;
      aps.iapcur = mp.ithpnt;
      break;
    case 3:
      aps.iapgw = 1;
      aps.iapcur = mp.igwpnt;
      break;
    case 5:
      aps.iaptp = 1;
      aps.iapcur = mp.inwpnt;
      break;
    default:
      aps.iapmec = 1;
      aps.iapcur = mp.iappnt;
      break;
  }
  const bool mech = aps.iapmec != 0;
  // The multiplied force words are rebuilt by the items that have multipliers; with none,
  // once cleared they stay zero.
  if (mech && pass == 1 && aps.iapfset != 0) {
    // The clearing must come before the item loop, which adds to these words. It also removes the
    // force of an item that has since lost its multiplier.
    APFZERO(A, IA);
    aps.iapfset = 0;
  }
  for (int32_t it = aps.iapcur; it != 0; it = IA[it + ai::LINK]) {
    Item t{};
    t.it = it;
    aps.iapint = IA[it + ai::INT] == 1 ? 1 : 0;
    aps.iapaxs = IA[it + ai::LOC];
    t.k1 = IA[it + ai::IX];
    t.k2 = IA[it + ai::IY];
    t.mk1 = IA[it + ai::HXK];
    t.mk2 = IA[it + ai::HYK];
    aps.iapmul = 0;
    if (mech && pass == 1) {
      // Such an item is already complete in the steady words, or in its node values for a motion.
      if (t.mk1 == 0 && t.mk2 == 0) continue;
      aps.iapmul = 1;
      aps.iapfset = 1;
    }
    aps.apmult[0] = aps.apmult[1] = 0;
    if (t.mk1 != 0) {
      // An error here leaves the rest of the list unevaluated; items before this one keep their
      // contributions.
      APPMULT(A, IA, t.mk1, IA[it + ai::HXID], sc.dytime, aps.apmult[0]);
      if (ERRFLG()) return;
    }
    if (t.mk2 != 0) {
      APPMULT(A, IA, t.mk2, IA[it + ai::HYID], sc.dytime, aps.apmult[1]);
      if (ERRFLG()) return;
    }
    t.m1 = aps.apmult[0];
    t.m2 = aps.apmult[1];
    // In the multiplier pass a component without a multiplier is off. An item with a multiplier on
    // x alone would otherwise also write its steady y part into the multiplied words.
    t.on1 = t.k1 != 0 && (aps.iapmul == 0 || t.mk1 != 0);
    t.on2 = t.k2 != 0 && (aps.iapmul == 0 || t.mk2 != 0);
    if (mech) {
      if (aps.iapint == 0) MechBoundary(A, IA, t, mode, warn);
      else MechInterior(A, IA, t);
    } else if (aps.iapint == 0) {
      FlowBoundary(A, IA, t);
    } else if (!FlowInterior(A, IA, t)) {
      return;
    }
  }
}
