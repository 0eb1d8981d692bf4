// Pore pressures from the mechanical volume change of a sub-step (undrained update, or the
// fast-flow volumes), its attachment passes, and the weighted zone flows of fast flow.
#include <algorithm>
#include <cmath>

#include "flow/flow.h"
#include "flow/gwfields.h"
#include "flow/gwflow.h"
#include "records/mechstate.h"

using namespace gwf;

namespace {

// Fast-flow balance sums of one pass: |ffvol|, ffstiff x gpvol, gpvol.
struct FastSums {
  // The sums feed vunbavg after the pass, whereas Add raises the global vunbmax directly, so
  // GWMECH has to zero that before the first point.
  double vol = 0, stiff = 0, gp = 0;
  void Add(double ffvol, double ffstiff, double gpvol, double ffref) {
    const double r = ffref == 0.0 ? 1.0 : std::fabs(ffvol * ffstiff / (ffref * gpvol));
    vol += std::fabs(ffvol);
    stiff += ffstiff * gpvol;
    gp += gpvol;
    vunbmax = std::max(vunbmax, r);
  }
};

void SetSat(Real* A, int32_t* IA, int32_t rs, double s) {
  if (!(Flags(IA, rs) & gf::FIXSAT)) Sat(A, rs) = static_cast<Real>(s);
}

void Ordinary(Real* A, int32_t* IA, int32_t rs) {
  // Qsum counts outflow, so x is the volume gained, and a positive x raises pressure or
  // saturation.
  const double x = -double(Qsum(A, rs)), v = PoreVol(A, rs), m = Fmod(A, rs), e = Ften(A, rs);
  const double s = Sat(A, rs);
  if (!(v > 0.0)) return;  // no pore volume: no flow zone around the point
  if (s >= kGpSaturated) {
    double pp = Pp(A, rs) + m * x / v;
    if (pp < e) {
      // The pressure deficit becomes missing water: m = 1000 and pp = -100 give a saturation of
      // 0.9 before the cap.
      if (m > 0.0) SetSat(A, IA, rs, std::min(std::max(Tiny0(pp / m + 1.0), 0.0), kDesatCap));
      pp = 0;
    }
    Pp(A, rs) = static_cast<Real>(pp);
    return;
  }
  // The water s v is kept while its space becomes v - x: s = 0.6, v = 2, x = 0.5 gives 1.2 / 1.5 =
  // 0.8. Pressure is untouched.
  SetSat(A, IA, rs, v - x > 0.0 ? std::min(Tiny0(s * v / (v - x)), 1.0) : 1.0);
}

void Fast(Real* A, int32_t* IA, int32_t rs, FastSums& sums) {
  const int32_t flags = Flags(IA, rs);
  const bool fixed = (flags & gf::FIXPP) != 0, fixsat = (flags & gf::FIXSAT) != 0;
  const double gpvol = GpVol(A, rs);
  // A point without volume share has no defined increment.
  if (!(gpvol > 0.0)) return;
  double x = -double(Qsum(A, rs));
  const double v = PoreVol(A, rs), m = Fmod(A, rs), e = Ften(A, rs), s = Sat(A, rs);
  const double ffref = fsnmax;
  if (s >= kGpSaturated) {
    const double dpp0 = FfDpp(A, rs);
    // Takes off the volume absorbed by fluid compression under the last increment dpp0: m = 1000,
    // v = 2, dpp0 = 100, x = 0.5 gives 0.05 + 0.5 - 0.2 = 0.35.
    if (m > 0.0) x = x * dpp0 / m + x - dpp0 * v / m;
    double ffvol = FfVol(A, rs) + x;
    const double ffstiff = FfStiff(A, rs);
    if (!fixed) sums.Add(ffvol, ffstiff, gpvol, ffref);
    double dpp = fset.fpcoef * ffstiff / gpvol * ffvol;
    FfStiff(A, rs) = 0;
    // Limits the increment so that the compression v dpp / m takes at most a fifth of ffvol: ffvol
    // = 0.5, m = 1000, v = 2 caps it at 50. With v = 0 the test fails, so the division by v is not
    // reached.
    if (m > 0.0 && dpp != 0.0 && 0.2 * std::fabs(ffvol) < std::fabs(v * dpp / m))
      dpp = std::copysign(std::fabs(0.2 * ffvol * m / v), dpp);
    double d = dpp;
    if (fixed) {
      // A fixed pressure cannot take up the volume; at zero pressure and zero tension limit it
      // goes into the saturation instead.
      if (Pp(A, rs) == 0 && e == 0.0 && !fixsat && v > 0.0) {
        const double vw = v * s + ffvol;
        Sat(A, rs) = static_cast<Real>(vw < 0.0 ? 0.0 : (vw >= v ? 1.0 : vw / v));
      }
      d = ffvol = dpp = 0;
    }
    FfVol(A, rs) = static_cast<Real>(ffvol);
    FfDpp(A, rs) = static_cast<Real>(dpp);
    double pp = Pp(A, rs) + d;
    if (pp < e) {
      if (!fixsat) Sat(A, rs) = static_cast<Real>(kDesatCap);
      FfDpp(A, rs) = 0;
      pp = 0;
    }
    Pp(A, rs) = static_cast<Real>(pp);
    return;
  }
  const double dpp0 = FfDpp(A, rs);
  if (m > 0.0) x = (x - v) * dpp0 / m + x;
  const double ffvol = FfVol(A, rs) + x;
  const double ffstiff = FfStiff(A, rs);
  sums.Add(ffvol, ffstiff, gpvol, ffref);
  const double vw = s * v + ffvol;
  double d = 0;
  // Water fills the pore space first and only the excess drives pressure: v = 2, s = 0.9, ffvol =
  // 0.3 gives vw = 2.1, so 0.1 is left for d.
  if (vw >= 0.0 && vw < v) {
    if (!fixsat) Sat(A, rs) = static_cast<Real>(std::min(vw / v, 1.0));
  } else if (vw >= v) {
    d = (vw - v) * fset.fpcoef * ffstiff / gpvol;
    if (!fixsat) Sat(A, rs) = 1;
  } else if (!fixsat) {
    Sat(A, rs) = 0;
  }
  FfVol(A, rs) = 0;
  FfStiff(A, rs) = 0;
  if (fixed) d = 0;
  Pp(A, rs) = static_cast<Real>(Pp(A, rs) + d);
  FfDpp(A, rs) = static_cast<Real>(d);
}

// Desaturation of a group whose pressure p fell below its tension limit.
double GroupDesat(double x, double p, double d, double v) {
  // In GWATTMEC d = m x / v, so y is |p| v / m and the result 1 - |p| / m, as in Ordinary: x =
  // -0.6, p = -100, d = -300, v = 2 gives 0.9.
  const double y = d != 0.0 ? std::fabs(x * p / d) : 0.0;
  return std::min(std::max(1.0 - y / v, 0.0), kDesatCap);
}

void Tied(Real* A, int32_t* IA, std::initializer_list<Real& (*)(Real*, int32_t)> words) {
  EachTied(A, IA, [&](int32_t, int32_t t, int32_t m1, int32_t m2, double w1, double w2) {
    for (auto w : words) w(A, t) = static_cast<Real>(w1 * w(A, m1) + w2 * w(A, m2));
  });
}

}  // namespace

// Attachment passes after the undrained mechanical update (ordinary, fast flow).
static void GWATTMEC(Real* A, int32_t* IA) {
  EachGroup(IA, [&](int32_t r) {
    const GroupSums g = SumGroup(A, IA, r);
    if (g.fixed || g.n == 0 || !(g.v > 0.0)) return;
    // Pressure, saturation, modulus and tension limit are averaged while q and v stay totals, so
    // the group responds as one body of fluid.
    const double pbar = g.pp / g.n, sbar = g.s / g.n, mbar = g.m / g.n, ebar = g.e / g.n;
    const double x = -g.q;
    double p = pbar, s = sbar;
    if (sbar >= kGpSaturated) {
      const double d = mbar * x / g.v;
      p = pbar + d;
      if (p < ebar) {
        s = GroupDesat(x, p, d, g.v);
        p = 0;
      }
    } else {
      s = g.v - x > 0.0 ? std::min(sbar * g.v / (g.v - x), 1.0) : 1.0;
    }
    EachMember(IA, r, [&](int32_t rs) {
      Pp(A, rs) = static_cast<Real>(p);
      SetSat(A, IA, rs, s);
    });
  });
  Tied(A, IA, {&Pp, &Sat});
}

static void GWATTMFF(Real* A, int32_t* IA) {
  EachGroup(IA, [&](int32_t r) {
    const GroupSums g = SumGroup(A, IA, r);
    if (g.fixed || g.n == 0 || !(g.v > 0.0) || !(g.gpvol > 0.0)) return;
    const double pbar = g.pp / g.n, sbar = g.s / g.n, mbar = g.m / g.n, ebar = g.e / g.n;
    const double x = -g.q;
    // Each member stores the whole group's vol and d, so dividing their sums by n recovers one
    // group value. GWTSTEP likewise leaves the group's total volume in each member, hence gpvol /
    // n below.
    const double vol = (mbar != 0.0 ? (x - g.v) * (g.ffdpp / g.n) / mbar : 0.0) + x + g.ffvol / g.n;
    const double d = fset.fpcoef * g.ffstiff * vol / (g.gpvol / g.n);
    double p = pbar + d, s = sbar;
    if (p < ebar) {
      s = GroupDesat(x, p, d, g.v);
      p = 0;
    }
    EachMember(IA, r, [&](int32_t rs) {
      Pp(A, rs) = static_cast<Real>(p);
      FfDpp(A, rs) = static_cast<Real>(d);
      FfVol(A, rs) = static_cast<Real>(vol);
      FfStiff(A, rs) = 0;
      SetSat(A, IA, rs, s);
    });
  });
  Tied(A, IA, {&Pp, &Sat, &FfDpp, &FfVol});
  EachTied(A, IA, [&](int32_t, int32_t t, int32_t, int32_t, double, double) { FfStiff(A, t) = 0; });
}

void GWMECH(Real* A, int32_t* IA) {
  const bool fast = sc.ifastfl != 0;
  FastSums sums;
  if (fast) vunbmax = 0;
  auto point = [&](int32_t rs) {
    const int32_t flags = Flags(IA, rs);
    const bool free = (flags & (gf::NULLGP | gf::ATTACHED | gf::FIXPP)) == 0;
    // Fast flow also visits fixed-pressure points, whose volume can still change saturation;
    // attached points are left to the attachment passes.
    if (free || (fast && (flags & (gf::NULLGP | gf::ATTACHED)) == 0)) {
      if (fast) Fast(A, IA, rs, sums);
      else Ordinary(A, IA, rs);
    }
    // Attached points keep their Qsum here, because the group pass has yet to sum it.
    if (free) Qsum(A, rs) = 0;
  };
  auto zone = [&](int32_t zs) {
    if (IA[zs + gw::MODEL] == gm::NULLMODEL) return;
    int32_t rec[4];
    Corners(zs, rec);
    A[zs + gw::PP] =
        static_cast<Real>(0.25 * (double(Pp(A, rec[0])) + Pp(A, rec[1]) + Pp(A, rec[2]) + Pp(A, rec[3])));
  };
  // Without attachments the zone pass follows the point pass one row behind (a zone's
  // corners are final once both its rows are done).
  const bool fused = mp.iatpnt == 0;
  if (fused) {
    auto pointRow = [&](int32_t j) {
      for (int32_t i = 1; i <= grd.izones + 1; ++i) point(GPREC(i, j));
    };
    pointRow(1);
    for (int32_t j = 1; j <= grd.jzones; ++j) {
      pointRow(j + 1);
      for (int32_t i = 1; i <= grd.izones; ++i) zone(GPREC(i, j));
    }
  } else {
    // A tied point's volume change joins its masters' before their update.
    TiedQsumToMasters(A, IA);
    EachGridPoint(point);
  }
  if (fast) {
    const double ffref = fsnmax;
    // Mean stiffness stiff / gp times mean unbalanced volume vol / gp, relative to ffref: stiff =
    // 6, vol = 0.2, gp = 2, ffref = 3 gives 3 x 0.1 / 3 = 0.1.
    vunbavg = ffref == 0.0 || sums.gp == 0.0 ? 1.0 : std::fabs(sums.stiff * sums.vol / (ffref * sums.gp * sums.gp));
    if (!fused) GWATTMFF(A, IA);
  } else if (!fused) {
    GWATTMEC(A, IA);
  }
  // The zone means wait for the attachment passes, which rewrite corner pressures.
  if (!fused) EachZone(zone);
}

void GWWEIGHT(Real* A, int32_t* IA) {
  GWGRAVSET();
  EachZone([&](int32_t zs) {
    if (FluidModel(IA, zs) > 1) GWZFLOW(A, IA, zs, FluidBlock(IA, zs), GWMODEL);
  });
  EachGridPoint([&](int32_t rs) {
    const double q = Qsum(A, rs);
    // Only the change from the stored rate becomes a volume, so the new rate may replace it only
    // afterwards: q = 5, stored 3, flowdt = 0.1 leaves 0.2 and stores 5.
    Qsum(A, rs) = static_cast<Real>((q - WbScale(A, rs)) * sc.flowdt);
    WbScale(A, rs) = static_cast<Real>(q);
  });
}
