// The grid-point half of a groundwater flow sub-step: pore pressures and saturations from
// the net outflow, the attachments, the flow-imbalance ratio, and the zone pore pressures
// and stresses that follow.
#include <algorithm>
#include <cmath>

#include "boundary/apstate.h"
#include "boundary/boundary.h"
#include "flow/flow.h"
#include "flow/gwfields.h"
#include "flow/gwflow.h"

using namespace gwf;

namespace {

// A fixed-pressure grid point's net outflow is fluid let into the grid.
void TallyFixed(double q) {
  if (q >= 0.0) aps.apqin += q;
  else aps.apqout -= q;
}

// One grid point of the explicit update.
void UpdatePoint(Real* A, int32_t* IA, int32_t rs, bool fast) {
  const int32_t flags = Flags(IA, rs);
  const bool fixsat = (flags & gf::FIXSAT) != 0;
  double in = -double(Qsum(A, rs)) * sc.flowdt;
  const double v = PoreVol(A, rs), m = Fmod(A, rs), e = Ften(A, rs);
  double s = Sat(A, rs);
  auto setSat = [&](double ns) {
    if (!fixsat) Sat(A, rs) = static_cast<Real>(ns);
  };
  if (flags & gf::FIXPP) {
    if (!fast) {
      if (!fixsat) {
        if (Pp(A, rs) != 0 || e < 0.0) s = 1.0;
        else if (v > 0.0) s = Clamp01(Tiny0((s * v + in) / v));
        Sat(A, rs) = static_cast<Real>(s);
      }
    } else if (m > 0.0) {
      const double dpp = FfDpp(A, rs);
      in = in + in * dpp / m - dpp * v / m;
      FfVol(A, rs) = static_cast<Real>(FfVol(A, rs) + in);
      FfDpp(A, rs) = 0;
    }
    TallyFixed(Qsum(A, rs));
    Qsum(A, rs) = 0;
    return;
  }
  if (!fast && s < kGpSaturated) {
    const double vw = s * v + in;
    if (vw < 0.0) {
      setSat(0.0);
      Qsum(A, rs) = 0;
    } else if (vw < v) {
      setSat(Tiny0(vw / v));
      Qsum(A, rs) = 0;
    } else {
      setSat(1.0);
      const double dp = (vw - v) * m / v;
      Pp(A, rs) = static_cast<Real>(dp);
      Qsum(A, rs) = static_cast<Real>(dp);
    }
    return;
  }
  double dp = 0;
  if (fast) {
    FfStiff(A, rs) = 0;
    if (m > 0.0) {
      const double dpp = FfDpp(A, rs);
      in = in * dpp / m + in - dpp * v / m;
      FfVol(A, rs) = static_cast<Real>(FfVol(A, rs) + in);
      FfDpp(A, rs) = 0;
    }
  } else {
    const double old = Pp(A, rs);
    dp = in * m / v;
    const double now = old + dp;
    Pp(A, rs) = static_cast<Real>(now);
    if (now < e && m > 0.0) {
      setSat(Clamp01(Tiny0(now / m + 1.0)));
      dp = -old;
      Pp(A, rs) = 0;
    }
  }
  Qsum(A, rs) = static_cast<Real>(dp);
}

void SetSatUnlessFixed(Real* A, int32_t* IA, int32_t rs, double s) {
  if (!(Flags(IA, rs) & gf::FIXSAT)) Sat(A, rs) = static_cast<Real>(s);
}

// Tied grid points take the weighted state of their masters.
void TiedFromMasters(Real* A, int32_t* IA, std::initializer_list<Real& (*)(Real*, int32_t)> words) {
  EachTied(A, IA, [&](int32_t, int32_t t, int32_t m1, int32_t m2, double w1, double w2) {
    for (auto w : words) w(A, t) = static_cast<Real>(w1 * w(A, m1) + w2 * w(A, m2));
  });
}

// The grid-point update of the implicit scheme: qsum holds the pore-pressure change of the
// solve. Attached points take it as it is (the solve gave their group one change).
void ImplicitUpdate(Real* A, int32_t* IA) {
  EachGridPoint([&](int32_t rs) {
    const int32_t flags = Flags(IA, rs);
    if (flags & (gf::NULLGP | gf::NOFLUID)) return;
    const double dp = Qsum(A, rs);
    if (flags & gf::ATTACHED) {
      if (flags & gf::FIXPP) Qsum(A, rs) = 0;
      else Pp(A, rs) = static_cast<Real>(Pp(A, rs) + dp);
      return;
    }
    const double v = PoreVol(A, rs), m = Fmod(A, rs);
    const double f = m > 0.0 ? dp * v / m : 0.0;
    const double s = Sat(A, rs);
    if (flags & gf::FIXPP) {
      if (!(flags & gf::FIXSAT)) {
        if (Pp(A, rs) != 0) Sat(A, rs) = 1;
        else if (v > 0.0) Sat(A, rs) = static_cast<Real>(Clamp01(Tiny0((v * s + f) / v)));
      }
      TallyFixed(Qkeep(A, rs));
      Qsum(A, rs) = 0;
      return;
    }
    // Unsaturated points keep their state; no change reaches the zone stresses either.
    if (s < kGpSaturated) {
      Qsum(A, rs) = 0;
      return;
    }
    const double old = Pp(A, rs), now = old + dp;
    Pp(A, rs) = static_cast<Real>(now);
    if (now < Ften(A, rs)) {
      const double x = dp != 0.0 ? std::fabs(now * f / dp) : 0.0;
      if (!(flags & gf::FIXSAT) && v > 0.0) Sat(A, rs) = static_cast<Real>(Clamp01(Tiny0(1.0 - x / v)));
      Pp(A, rs) = 0;
      Qsum(A, rs) = static_cast<Real>(-old);
    }
  });
  EachTied(A, IA, [&](int32_t, int32_t t, int32_t m1, int32_t m2, double w1, double w2) {
    Pp(A, t) = static_cast<Real>(w1 * Pp(A, m1) + w2 * Pp(A, m2));
  });
}

}  // namespace

// Attachment passes after the explicit grid-point update (ordinary, fast flow).
static void GWATTEXP(Real* A, int32_t* IA) {
  EachGroup(IA, [&](int32_t r) {
    const GroupSums g = SumGroup(A, IA, r);
    if (g.fixed) {
      TallyFixed(g.q);
      return;
    }
    if (g.n == 0) return;
    const double pbar = g.pp / g.n, sbar = g.s / g.n, mbar = g.m / g.n, ebar = g.e / g.n;
    const double in = -g.q * sc.flowdt;
    double p = pbar, s = sbar, dp = 0;
    if (sbar >= kGpSaturated) {
      dp = in * mbar / g.v;
      p = pbar + dp;
      if (p < ebar) {
        const double x = dp != 0.0 ? std::fabs(p * in / dp) : 0.0;
        s = Clamp01(1.0 - x / g.v);
        p = 0;
        dp = -pbar;
      }
    } else {
      const double vw = sbar * g.v + in;
      if (vw < 0.0) {
        s = 0;
      } else if (vw < g.v) {
        s = vw / g.v;
      } else {
        s = 1;
        p = dp = (vw - g.v) * mbar / g.v;
      }
    }
    EachMember(IA, r, [&](int32_t rs) {
      Pp(A, rs) = static_cast<Real>(p);
      Qsum(A, rs) = static_cast<Real>(dp);
      SetSatUnlessFixed(A, IA, rs, s);
    });
  });
  TiedFromMasters(A, IA, {&Pp, &Qsum, &Sat});
}

static void GWATTEFF(Real* A, int32_t* IA) {
  EachGroup(IA, [&](int32_t r) {
    const GroupSums g = SumGroup(A, IA, r);
    if (g.fixed) {
      TallyFixed(g.q);
      return;
    }
    if (g.n == 0) return;
    const double mbar = g.m / g.n;
    const double in = -g.q * sc.flowdt;
    const double vol = g.ffvol / g.n + in + (mbar != 0.0 ? (in - g.v) * (g.ffdpp / g.n) / mbar : 0.0);
    const double p = g.pp / g.n, s = g.s / g.n;
    EachMember(IA, r, [&](int32_t rs) {
      Pp(A, rs) = static_cast<Real>(p);
      SetSatUnlessFixed(A, IA, rs, s);
      FfVol(A, rs) = static_cast<Real>(vol);
      FfStiff(A, rs) = 0;
      FfDpp(A, rs) = 0;
    });
  });
  TiedFromMasters(A, IA, {&Pp, &Sat, &FfVol});
  EachTied(A, IA, [&](int32_t, int32_t t, int32_t, int32_t, double, double) {
    FfStiff(A, t) = 0;
    FfDpp(A, t) = 0;
  });
}

namespace {

// The grid-point half; with flows, the zone flows of each row are made just ahead of the
// points that take them (the fused sub-step).
void GridPointHalf(Real* A, int32_t* IA, bool flows) {
  const bool fast = sc.ifastfl != 0;
  auto update = [&](int32_t rs) {
    // A point that no flow zone touches has no pore volume and no flow.
    if (Flags(IA, rs) & (gf::NULLGP | gf::ATTACHED | gf::NOFLUID)) return;
    if (!(PoreVol(A, rs) > 0) && !(Flags(IA, rs) & gf::FIXPP)) return;
    UpdatePoint(A, IA, rs, fast);
  };
  // Explicit scheme without attachments: each point's flow is kept and used in one pass,
  // which the zone pass below follows one row behind (a zone's corners are final once
  // both its rows are done).
  const bool fused = sc.implic == 0 && mp.iatpnt == 0;
  if (sc.implic != 0) {
    ImplicitUpdate(A, IA);
  } else if (!fused) {
    EachGridPoint([&](int32_t rs) { Qkeep(A, rs) = Qsum(A, rs); });
    // A tied point's flow joins its masters' before their update, so none is lost.
    TiedQsumToMasters(A, IA);
    EachGridPoint(update);
    if (fast) GWATTEFF(A, IA);
    else GWATTEXP(A, IA);
  }

  auto zone = [&](int32_t zs) {
    if (IA[zs + gw::MODEL] == gm::NULLMODEL) return;
    int32_t rec[4];
    Corners(zs, rec);
    double pp = 0, dq = 0;
    for (int32_t r : rec) {
      pp += 0.25 * Pp(A, r);
      dq += 0.25 * Qsum(A, r);
    }
    A[zs + gw::PP] = static_cast<Real>(pp);
    if (fast) return;
    const double ds = BIOTCOEF(A, IA, zs) * dq;
    const int32_t flags = IA[zs + gw::FLAGS];
    for (int t = 0; t < 4; ++t) {
      if ((t < 2 && (flags & gf::OFFAB)) || (t >= 2 && (flags & gf::OFFCD))) continue;
      for (int w : {gw::TRI_SXX(t), gw::TRI_SYY(t), gw::TRI_SZZ(t)})
        A[zs + w] = static_cast<Real>(A[zs + w] - ds);
    }
  };
  // The flows are cleared row by row once no zone reads them any more.
  auto clearRow = [&](int32_t j) {
    for (int32_t i = 1; i <= grd.izones + 1; ++i) Qsum(A, GPREC(i, j)) = 0;
  };
  auto pointRow = [&](int32_t j) {
    for (int32_t i = 1; i <= grd.izones + 1; ++i) {
      const int32_t rs = GPREC(i, j);
      Qkeep(A, rs) = Qsum(A, rs);
      update(rs);
    }
  };
  // A point's row is complete once the zone rows on both sides of it have their flows in.
  if (flows) GwZoneFlowRow(A, IA, 1);
  if (fused) pointRow(1);
  for (int32_t j = 1; j <= grd.jzones; ++j) {
    if (flows && j < grd.jzones) GwZoneFlowRow(A, IA, j + 1);
    if (fused) pointRow(j + 1);
    for (int32_t i = 1; i <= grd.izones; ++i) zone(GPREC(i, j));
    clearRow(j);
  }
  clearRow(grd.jzones + 1);

  double m = 0.5 * (aps.apqin + aps.apqout);
  m = std::max(m, gwts.flxscale);
  if (m != 0.0) flowrat = std::fabs(aps.apqin - aps.apqout) / m;
}

}  // namespace

void GWGSTEP(Real* A, int32_t* IA) { GridPointHalf(A, IA, false); }

bool GwSubStepFused(Real* A, int32_t* IA) {
  // The zone flows stay in their rows (no interface contacts) and nothing runs between the
  // halves (no applied groundwater conditions; the caller has no TALO call there).
  if (sc.implic != 0 || mp.iatpnt != 0 || mp.intpnt != 0 || mp.igwpnt != 0) return false;
  GwZoneHalfBegin(A);
  APPEVAL(A, IA, 3, 2);  // nothing to apply: only its own state is set
  GridPointHalf(A, IA, true);
  return true;
}
