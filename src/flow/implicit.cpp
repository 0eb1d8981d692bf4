// Implicit groundwater and thermal schemes: a Crank-Nicolson step whose increments x solve
// C x / dt = -K (T + x/2) + applied terms, found grid point by grid point with a relaxed
// Jacobi iteration on a work array of three reals per grid point (estimate W1, relaxation
// factor W2, flows of the estimates W3). The two schemes share the iteration; they differ
// in their zone pass, capacities, fixed bits and applied-condition pass.
#include <algorithm>
#include <cmath>
#include <string>

#include "boundary/applied.h"
#include "flow/flow.h"
#include "flow/gwfields.h"
#include "flow/gwflow.h"
#include "flow/ifcontact.h"
#include "flow/thermal.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "models/modelif.h"
#include "records/gpb.h"

namespace {

using ifcontact::Contact;
using ifcontact::ContactOf;

// Slot of grid point (i,j) in the work array at b.
int32_t SlotIJ(int32_t b, int32_t i, int32_t j) {
  return b + imw::SLOT * ((j - 1) * (grd.izones + 1) + (i - 1));
}

// Slot of the grid point whose record starts at rs.
int32_t SlotOf(int32_t b, int32_t rs) {
  int32_t i = 0, j = 0;
  GPIJ(rs - 1, i, j);
  return SlotIJ(b, i, j);
}

// Every grid point with its slot, in slot order.
template <class Fn>
void EachPoint(int32_t b, Fn fn) {
  int32_t n = b;
  for (int32_t j = 1; j <= grd.jzones + 1; ++j)
    for (int32_t i = 1; i <= grd.izones + 1; ++i, n += imw::SLOT) fn(GPREC(i, j), n);
}

void Init(Real* A, int32_t* IA, int32_t& head) {
  if (head == 0) {
    int32_t b = 0;
    GETMEM(A, IA, imw::SLOT * (grd.izones + 1) * (grd.jzones + 1), b);
    if (ERRFLG()) {
      RAISE(err::kImplicitTooLarge);
      return;
    }
    head = b;
    imp.iwkoffi = imw::SLOT;
    imp.iwkoffj = imw::SLOT * (grd.izones + 1);
    imp.iwkoffij = imp.iwkoffj + imw::SLOT;
  }
  EachPoint(head, [&](int32_t, int32_t n) {
    A[n + imw::W1] = 0;
    A[n + imw::W2] = 0;
  });
}

// Capacity of a grid point in either scheme (0 where there is none).
double ThCap(Real* A, int32_t rs) {
  const double inv = thf::Cap(A, rs);
  return inv != 0.0 ? 1.0 / inv : 0.0;
}
double GwCap(Real* A, int32_t rs) {
  const double m = gwf::Fmod(A, rs), v = gwf::PoreVol(A, rs);
  return m > 0.0 && v > 0.0 ? v / m : 0.0;
}

// Attached groups. Mode 1: the members share one relaxation factor, from the summed
// capacity over the summed conductance; mode 2: the members share their flows in
// proportion to their capacities, so that the group takes one increment. Members with a
// null bit are left out; a group with a fixed member is skipped.
template <class Cap>
void Attach(Real* A, int32_t* IA, int32_t b, int mode, double dt, int32_t nullBit, int32_t fixBit,
            Cap cap) {
  if (b == 0) return;
  const double omega = sc.omegaw;
  gwf::EachGroup(IA, [&](int32_t r) {
    bool fixed = false;
    double c = 0, s = 0, q = 0;
    gwf::EachMember(IA, r, [&](int32_t rs) {
      const int32_t flags = gwf::Flags(IA, rs);
      if (flags & fixBit) fixed = true;
      if (flags & nullBit) return;
      const int32_t n = SlotOf(b, rs);
      const double ck = cap(A, rs);
      c += ck;
      if (mode == 2) {
        q += A[n + imw::W3];
        return;
      }
      // The conductance back from the relaxation factor; members without capacity or
      // factor carry none.
      const double w2 = A[n + imw::W2];
      if (ck == 0.0 || w2 == 0.0 || omega - w2 == 0.0) return;
      const double g = 0.5 * dt * w2 / (omega - w2);
      if (g != 0.0) s += ck / g;
    });
    if (fixed || c == 0.0) return;
    double w2 = 0;
    if (mode == 1 && s > 0.0) {
      const double g = c / s;
      w2 = omega * g / (0.5 * dt + g);
    }
    gwf::EachMember(IA, r, [&](int32_t rs) {
      if (gwf::Flags(IA, rs) & nullBit) return;
      const int32_t n = SlotOf(b, rs);
      if (mode == 1) A[n + imw::W2] = static_cast<Real>(w2);
      else A[n + imw::W3] = static_cast<Real>(q / c * cap(A, rs));
    });
  });
}

// Adds q to W3 of the grid point at rs.
void AddW3(Real* A, int32_t b, int32_t rs, double q) {
  Real& w = A[SlotOf(b, rs) + imw::W3];
  w = static_cast<Real>(w + q);
}

// What the two schemes give the shared iteration: the work array, the step, the flag bits
// that keep a grid point's estimate at 0 (at the start, in the update), the word holding
// the explicit increment on entry and the implicit one on return, the inverse capacity, and
// whether the progress line is shown.
struct Scheme {
  int32_t b = 0;
  double dt = 0;
  int32_t fixStart = 0, fixUpdate = 0;
  Real& (*incr)(Real*, int32_t) = nullptr;
  double (*invcap)(Real*, int32_t) = nullptr;
  bool progress = false;
};

// Jacobi iteration: passes() builds W3, the flows of the current estimates, for every grid
// point before any estimate changes. Not converging is warned about; the last estimates
// stand.
template <class Passes>
void Iterate(Real* A, int32_t* IA, const Scheme& sch, Passes passes) {
  const int32_t b = sch.b;
  EachPoint(b, [&](int32_t rs, int32_t n) {
    if (!(gwf::Flags(IA, rs) & sch.fixStart))
      A[n + imw::W1] = static_cast<Real>(double(sch.incr(A, rs)) * A[n + imw::W2]);
  });
  // The relative residue needs a previous largest estimate of 0.001 (held in single precision).
  const double floor = static_cast<double>(0.001f);
  const double allow = imp.resallow;
  double mprev = 0, res = 0;
  bool done = false;
  for (int32_t k = 1; k <= imp.nimpmax; ++k) {
    EachPoint(b, [&](int32_t, int32_t n) { A[n + imw::W3] = 0; });
    passes();
    double m = 0;
    res = 0;
    EachPoint(b, [&](int32_t rs, int32_t n) {
      if (gwf::Flags(IA, rs) & sch.fixUpdate) return;
      const double w3 = -sch.dt * A[n + imw::W3] * sch.invcap(A, rs);
      A[n + imw::W3] = static_cast<Real>(w3);
      const double w1 = A[n + imw::W1];
      const double d = (0.5 * w3 + double(sch.incr(A, rs)) - w1) * A[n + imw::W2];
      const double now = static_cast<Real>(w1 + d);
      A[n + imw::W1] = static_cast<Real>(now);
      m = std::max(m, std::fabs(now));
      double r = std::fabs(d);
      if (mprev >= floor) r /= mprev;
      res = std::max(res, r);
    });
    if (sch.progress) PAGELINE(ff::I(k, 3) + ff::E(res, 9, 2, 1), 4);
    if (res < allow && k > 3) {
      done = true;
      break;
    }
    mprev = m;
  }
  if (!done) {
    PAGELINE(" *** Implicit scheme failed to converge");
    PAGELINE(" ***   Maximum Residue " + ff::E(res, 11, 4, 1));
    PAGELINE(" *** Allowable Residue " + ff::E(allow, 11, 4, 1));
    PAGECLR();
  }
  EachPoint(b, [&](int32_t rs, int32_t n) { sch.incr(A, rs) = A[n + imw::W1]; });
}

double ThInvCap(Real* A, int32_t rs) { return thf::Cap(A, rs); }
double GwInvCap(Real* A, int32_t rs) {
  const double v = gwf::PoreVol(A, rs);
  return v > 0.0 ? double(gwf::Fmod(A, rs)) / v : 0.0;
}

// Zone flows from the estimates, interface corners taking half from their own estimates
// and half from those of the grid points they touch, which also take that half.
template <class Model>
void Flows(Real* A, const int32_t* IA, int32_t b, const int32_t rec[4], const int32_t link[4],
           Model model) {
  bool linked = false;
  for (int k = 0; k < 4; ++k) {
    ftmp.p[k] = A[SlotOf(b, rec[k]) + imw::W1];
    if (link[k] != 0) linked = true;
  }
  model();
  const double f = linked ? 0.5 : 1.0;
  for (int k = 0; k < 4; ++k) AddW3(A, b, rec[k], f * ftmp.q[k]);
  if (!linked) return;
  Contact ct[4];
  for (int k = 0; k < 4; ++k) {
    if (link[k] == 0) continue;
    ct[k] = ContactOf(A, IA, link[k]);
    if (ct[k].g1 == 0) continue;
    double p = ct[k].w1 * double(A[SlotOf(b, ct[k].g1) + imw::W1]);
    if (ct[k].g2 != 0) p += ct[k].w2 * double(A[SlotOf(b, ct[k].g2) + imw::W1]);
    ftmp.p[k] = p;
  }
  model();
  for (int k = 0; k < 4; ++k) {
    const double h = 0.5 * ftmp.q[k];
    if (ct[k].g1 == 0) {
      AddW3(A, b, rec[k], h);
      continue;
    }
    AddW3(A, b, ct[k].g1, h * ct[k].w1);
    if (ct[k].g2 != 0) AddW3(A, b, ct[k].g2, h * ct[k].w2);
  }
}

}  // namespace

void THIMINIT(Real* A, int32_t* IA) { Init(A, IA, imp.ithimwk); }
void GWIMINIT(Real* A, int32_t* IA) { Init(A, IA, imp.igwimwk); }

void THIMATT(Real* A, int32_t* IA, int mode) {
  Attach(A, IA, imp.ithimwk, mode, sc.thermdt, gf::NOTHERM, gf::FIXTEMP, ThCap);
}

// The flow-null bit keeps members without pore volume out of the sums.
void GWIMATT(Real* A, int32_t* IA, int mode) {
  Attach(A, IA, imp.igwimwk, mode, sc.flowdt, gf::NOFLUID, gf::FIXPP, GwCap);
}

static void THIMAPP(Real* A, int32_t* IA) {
  const int32_t b = imp.ithimwk;
  constexpr int32_t kConvection = 1;
  for (int32_t it = mp.ithpnt; it != 0; it = IA[it + ai::LINK]) {
    if (IA[it + ai::INT] == 1 || IA[it + ai::IX] != kConvection) continue;
    const double h = A[it + ai::VAL2];
    for (int32_t a = IA[it + ai::HEAD]; a != 0; a = IA[a + an::LINK]) {
      const int32_t c = IA[a + an::LINK];
      if (c == 0) break;
      const int32_t ra = GPRECOF(IA[a + an::GP]), rc = GPRECOF(IA[c + an::GP]);
      const double xa = double(A[ra + gw::X]) + A[ra + gw::XLS], ya = double(A[ra + gw::Y]) + A[ra + gw::YLS];
      const double xc = double(A[rc + gw::X]) + A[rc + gw::XLS], yc = double(A[rc + gw::Y]) + A[rc + gw::YLS];
      const double hl = 0.5 * std::sqrt((xc - xa) * (xc - xa) + (yc - ya) * (yc - ya));
      double wa = 1, wc = 1;
      if (cfg.iaxsym != 0) {
        wa = (3 * xa + xc) / 4;
        wc = (xa + 3 * xc) / 4;
      }
      // The heat the boundary takes for the estimated temperature change.
      AddW3(A, b, ra, h * hl * wa * A[SlotOf(b, ra) + imw::W1]);
      AddW3(A, b, rc, h * hl * wc * A[SlotOf(b, rc) + imw::W1]);
    }
  }
}

void THIMSOLV(Real* A, int32_t* IA) {
  const int32_t b = imp.ithimwk;
  if (b == 0) return;
  Scheme sch;
  sch.b = b;
  sch.dt = sc.thermdt;
  sch.fixStart = sch.fixUpdate = gf::FIXTEMP;
  sch.incr = &thf::Heat;
  sch.invcap = &ThInvCap;
  sch.progress = true;
  Iterate(A, IA, sch, [&]() {
    gwf::EachZone([&](int32_t zs) {
      const int32_t model = thf::Model(IA, zs), blk = thf::Block(IA, zs);
      if (blk == 0 || model < thm::ISOTROPIC) return;
      int32_t rec[4], link[4];
      gwf::Corners(zs, rec);
      // th_general takes its conductivity at the estimated temperature of the zone.
      double t = 0;
      for (int k = 0; k < 4; ++k) {
        link[k] = thf::Inode(IA, rec[k]);
        t += 0.25 * (double(thf::Temp(A, rec[k])) + A[SlotOf(b, rec[k]) + imw::W1]);
      }
      thx.itlaw = model == thm::GENERAL ? 1 : 0;
      thx.tlaw = t;
      const ThermalModelRoutine routine = THROUTINE(model);
      Flows(A, IA, b, rec, link, [&]() { routine(A, IA, blk, ModelService::kCornerFlows); });
      thx.itlaw = 0;
    });
    THIMAPP(A, IA);
    THIMATT(A, IA, 2);
  });
}

void GWIMSOLV(Real* A, int32_t* IA) {
  const int32_t b = imp.igwimwk;
  if (b == 0) return;
  if (igwunsw == 0) {
    bool unsat = false;
    gwf::EachGridPoint([&](int32_t rs) {
      if (!(gwf::Flags(IA, rs) & gf::NOFLUID) && gwf::Sat(A, rs) < gwf::kGpSaturated) unsat = true;
    });
    if (unsat) {
      PAGEBLNK();
      PAGELINE(" *** WARNING! - Unsaturated flow detected in Grid,");
      PAGELINE("                Implicit groundwater logic is NOT");
      PAGELINE("                valid.");
      PAGECLR();
      igwunsw = 1;
    }
  }
  Scheme sch;
  sch.b = b;
  sch.dt = sc.flowdt;
  sch.fixStart = gf::FIXPP;
  sch.fixUpdate = gf::FIXPP | gf::NOFLUID;
  sch.incr = &gwf::Qsum;
  sch.invcap = &GwInvCap;
  Iterate(A, IA, sch, [&]() {
    gwf::EachZone([&](int32_t zs) {
      if (gwf::FluidModel(IA, zs) <= 1) return;
      const int32_t blk = gwf::FluidBlock(IA, zs);
      int32_t rec[4], link[4];
      gwf::Corners(zs, rec);
      for (int k = 0; k < 4; ++k) link[k] = gwf::Inode(IA, rec[k]);
      Flows(A, IA, b, rec, link, [&]() { GWMODEL(A, IA, blk, ModelService::kCornerFlows); });
    });
    GWIMATT(A, IA, 2);
  });
}

void GWATTIMP(Real* A, int32_t* IA) {
  gwf::TiedQsumToMasters(A, IA);
  gwf::EachGroup(IA, [&](int32_t r) {
    bool fixed = false;
    double q = 0, cap = 0;
    gwf::EachMember(IA, r, [&](int32_t rs) {
      const int32_t flags = gwf::Flags(IA, rs);
      if (flags & gf::FIXPP) fixed = true;
      if (flags & (gf::NULLGP | gf::NOFLUID)) return;
      q += gwf::Qsum(A, rs);
      cap += GwCap(A, rs);
    });
    if (fixed || cap == 0.0) return;
    gwf::EachMember(IA, r, [&](int32_t rs) {
      if (gwf::Flags(IA, rs) & (gf::NULLGP | gf::NOFLUID)) return;
      gwf::Qsum(A, rs) = static_cast<Real>(q / cap * GwCap(A, rs));
    });
  });
}
