// The two-phase update of one grid point (or of an attach group taken as one point) in the
// flow sub-step and in the mechanical coupling. Private to the flow folder.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "flow/gwfields.h"
#include "flow/tpflow.h"

namespace tpf {

struct Point {
  double qw = 0, qn = 0;  // net wetting / non-wetting outflow (flow), volume change (mechanics)
  double v = 0;           // pore volume
  double kw = 0, kn = 0;  // fluid moduli
  double t = 0;           // tension limit of the wetting pressure
  double sw = 0, sr = 0, m = 0, p0 = 0;
  double pw = 0, pn = 0;
  bool fixW = false, fixN = false, fixS = false, seep = false;
  bool group = false;  // an attach group: Pn' = 0 once saturated with Pn free
};

struct Result {
  double pw = 0, pn = 0, sw = 0;
  double dqkeep = 0, dqkeep2 = 0;  // changes of qkeep and qkeep2 (fixed pressures)
  bool tally = false;              // qw reaches the flow totals
  double qw = 0;                   // the flow a fixed pressure or a seepage face supplies
};

// Flags of record rs into p.
inline void LoadFlags(int32_t flags, Point& p) {
  p.fixW = (flags & gf::FIXPP) != 0;
  p.fixN = (flags & gf::FIXNWPP) != 0;
  p.fixS = (flags & gf::FIXSAT) != 0;
  p.seep = (flags & gf::SEEPAGE) != 0;
}

// The state of grid point rs (accumulators not included).
inline Point LoadPoint(Real* A, const int32_t* IA, int32_t rs) {
  Point p;
  p.v = PoreVol(A, rs);
  p.kw = Kw(A, rs);
  p.kn = Kn(A, rs);
  p.t = Ften(A, rs);
  p.sw = Sat(A, rs);
  p.sr = Rsat(A, rs);
  p.m = Vga(A, rs);
  p.p0 = Vgp0(A, rs);
  p.pw = Pw(A, rs);
  p.pn = Pn(A, rs);
  LoadFlags(IA[rs + gw::FLAGS], p);
  return p;
}

// Saturation after gas entry at wetting pressure pw < 0 (inverse capillary law).
inline double GasEntrySat(double pw, double sr, double m, double p0) {
  const double b = std::max(-pw / p0, 0.0);
  double e = 0;
  if (m < 1.0) e = std::pow(b, 1.0 / (1.0 - m));
  else e = b > 1.0 ? HUGE_VAL : (b == 1.0 ? 1.0 : 0.0);
  return std::clamp(sr + (1.0 - sr) * std::pow(1.0 + e, -m), sr, 1.0);
}

// From the new saturation sw1 and the pressure change dpw on: capillary pressure, the
// Pn-fixed rule, gas entry and the results (shared by the flow and the mechanical update).
inline void Finish(const Point& p, double sw1, double dpw, Result& r) {
  double pc1 = Capillary(sw1, p.sr, p.m, p.p0, true);
  if (p.fixN && !p.fixW && sw1 < kSaturated) dpw = (p.pn - pc1) - p.pw;
  const double pw1 = p.pw + dpw;
  double pn1 = pw1 + pc1;
  if (p.group && sw1 == 1.0 && !p.fixN) pn1 = 0;
  if (sw1 == 1.0 && !p.fixS && pw1 < p.t) {
    if (p.p0 != 0.0) sw1 = GasEntrySat(pw1, p.sr, p.m, p.p0);
    pn1 = 0;
    pc1 = -pw1;
  }
  if (p.fixN) pn1 = p.pn;
  r.sw = sw1;
  r.pw = p.pw;
  r.pn = p.pn;
  if (!p.seep) {
    if (!p.fixW) r.pw = pw1;
    else r.tally = true;
    if (!p.fixN) r.pn = p.fixS ? pw1 : pn1;
  } else {
    if (pw1 < 0.0) {
      r.pw = -pc1;
    } else {
      r.pw = 0;
      r.sw = 1;
      r.tally = true;
    }
    r.pn = 0;
  }
}

// The flow sub-step update with step dt.
inline Result FlowUpdate(Point p, double dt) {
  Result r;
  const double kn = p.kn == 0.0 ? 0.001 * p.kw : p.kn;
  const double k = p.sw * kn + (1.0 - p.sw) * p.kw;
  const double c0 = CapSlope(p.sw, p.sr, p.m, p.p0), c = c0 / k;
  double qw = p.qw, qn = p.qn;
  if (p.fixW && p.fixN) {
    qw = qn = 0;
  } else if (p.fixW) {
    const double d = 1.0 - c0 / kn;
    if (d != 0.0) {
      qw = -qn / d;
      r.dqkeep = -qw;
    }
  } else if (p.fixN) {
    if (p.sw >= kSaturated) {
      qn = 0;
    } else {
      const double d = 1.0 - p.sw * c0 / (p.kw * (1.0 - p.sw));
      if (d != 0.0) {
        qn = -qw / d;
        r.dqkeep2 = -qn;
      }
    }
  }
  const double den = 1.0 - p.sw * c;
  double sw1 = p.sw;
  if (p.fixS) {
    sw1 = 1.0;
  } else if (!(p.fixW && p.fixN)) {
    const double ds = ((qw + qn) * (p.sw * kn - (1.0 - p.sw) * p.kw) / k - (qw - qn)) * 0.5 * dt / den;
    sw1 = std::clamp(p.sw + ds / p.v, p.sr, 1.0);
  }
  double dpw = 0;
  if (!p.fixW) dpw = -((kn / k) * (qw + qn) - c * qw) * dt / den * p.kw / p.v;
  p.kn = kn;
  Finish(p, sw1, dpw, r);
  // What the fixed pressure or the seepage face supplies: the net outflow less the part
  // the point's own update took (as qkeep keeps it).
  r.qw = p.qw + r.dqkeep;
  return r;
}

// The mechanical update for a pore-volume change dv = p.qw (kn as stored, except in a
// group, whose mean kn of 0 becomes 0.001 kw). Both pressures fixed: no change (false).
inline bool MechUpdate(const Point& p, Result& r) {
  const double dv = p.qw;
  const double kn = p.kn;
  const double k = p.sw * kn + (1.0 - p.sw) * p.kw;
  const double c0 = CapSlope(p.sw, p.sr, p.m, p.p0), c = c0 / k;
  double ds = 0, dpw = 0;
  if (p.fixW && p.fixN) return false;
  if (p.fixW) {
    ds = dv * (1.0 - p.sw) / ((1.0 - c0 / kn) * p.v);
  } else if (p.fixN) {
    if (p.sw >= 1.0) {
      dpw = -dv * p.kw / p.v;
    } else {
      const double e = ((1.0 - p.sw) - p.sw * c0 / p.kw) * p.v;
      ds = -p.sw * dv * (1.0 - p.sw) / e;
      dpw = -p.sw * dv * c0 / e;
    }
  } else {
    const double e = (1.0 - c * p.sw) * p.v;
    ds = ((p.sw * kn - p.kw * (1.0 - p.sw)) / k - (2.0 * p.sw - 1.0)) * dv * 0.5 / e;
    dpw = -p.kw * dv * (kn / k - c * p.sw) / e;
  }
  const double sw1 = p.fixS ? 1.0 : std::clamp(p.sw + ds, p.sr, 1.0);
  Finish(p, sw1, dpw, r);
  return true;
}

// Sums and means over the non-null members of attach group r, their accumulators cleared;
// the fixities are those of any member. n = 0: no live member.
inline Point SumGroupPoint(Real* A, int32_t* IA, int32_t r, int& n) {
  Point g;
  g.group = true;
  n = 0;
  gwf::EachMember(IA, r, [&](int32_t rs) {
    const int32_t flags = IA[rs + gw::FLAGS];
    Point f;
    LoadFlags(flags, f);
    g.fixW = g.fixW || f.fixW;
    g.fixN = g.fixN || f.fixN;
    g.fixS = g.fixS || f.fixS;
    g.seep = g.seep || f.seep;
    if (flags & gf::NULLGP) return;
    ++n;
    g.v += PoreVol(A, rs);
    g.qw += Qsum(A, rs);
    g.qn += Qsum2(A, rs);
    g.pw += Pw(A, rs);
    g.pn += Pn(A, rs);
    g.sw += Sat(A, rs);
    g.sr += Rsat(A, rs);
    g.kw += Kw(A, rs);
    g.kn += Kn(A, rs);
    g.m += Vga(A, rs);
    g.p0 += Vgp0(A, rs);
    g.t += Ften(A, rs);
    Qsum(A, rs) = 0;
    Qsum2(A, rs) = 0;
  });
  if (n > 0) {
    for (double* v : {&g.pw, &g.pn, &g.sw, &g.sr, &g.kw, &g.kn, &g.m, &g.p0, &g.t}) *v /= n;
  }
  return g;
}

// Every non-null member of group r takes the result.
inline void StoreGroup(Real* A, int32_t* IA, int32_t r, const Result& res) {
  gwf::EachMember(IA, r, [&](int32_t rs) {
    if (IA[rs + gw::FLAGS] & gf::NULLGP) return;
    Pw(A, rs) = static_cast<Real>(res.pw);
    Pn(A, rs) = static_cast<Real>(res.pn);
    Sat(A, rs) = static_cast<Real>(res.sw);
  });
}

// Tied grid points take the weighted pressures and saturation of their masters.
inline void TiedFromMasters(Real* A, int32_t* IA) {
  gwf::EachTied(A, IA, [&](int32_t, int32_t t, int32_t m1, int32_t m2, double w1, double w2) {
    for (auto w : {&Pw, &Pn, &Sat}) w(A, t) = static_cast<Real>(w1 * w(A, m1) + w2 * w(A, m2));
  });
}

}  // namespace tpf
