// The banded pass of the zone loop: the bands' scratch, the check of the zones' models, the
// bands and their held rows on the threads, and the merge of what they hand back.
#include "solver/zonebands.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <iterator>
#include <vector>

#include "frame/errors.h"
#include "grid/recaddr.h"
#include "models/modeltraits.h"
#include "records/gpb.h"
#include "records/gridrec.h"
#include "solver/threads.h"

namespace {

// Scratch of the banded pass, kept between steps.
struct BandScratch {
  std::vector<HeldCorners> held;  // first-row terms of every band
  std::vector<ZoneLoopOut> out;
  std::vector<ErrorState> err;
  std::vector<double> meas;       // each zone's stress measure (0 when not updated)
};
BandScratch bands;

// The run whose zones were found all shareable (0: none).
int64_t shareableRun = 0;

// The error state a band starts from: no error, every other word marked unwritten.
ErrorState Unwritten() {
  ErrorState e;
  e.iercod = e.ierlst = e.ierri = e.ierrj = INT32_MIN;
  e.nbyreq = e.nbyavl = INT64_MIN;
  return e;
}

// The words a band wrote, over what the bands before it left.
void MergeErrors(ErrorState& into, const ErrorState& band) {
  const ErrorState u = Unwritten();
  if (band.ierflg != u.ierflg) into.ierflg = band.ierflg;
  if (band.iercod != u.iercod) {
    into.iercod = band.iercod;
    std::copy(std::begin(band.iername), std::end(band.iername), std::begin(into.iername));
  }
  if (band.ierlst != u.ierlst) into.ierlst = band.ierlst;
  if (band.ierri != u.ierri) into.ierri = band.ierri;
  if (band.ierrj != u.ierrj) into.ierrj = band.ierrj;
  if (band.nbyreq != u.nbyreq) into.nbyreq = band.nbyreq;
  if (band.nbyavl != u.nbyavl) into.nbyavl = band.nbyavl;
}

// What a band handed back, over what the bands before it left: as one thread leaves it
// after the zones of both. (The measures are summed apart, in zone order.)
void MergeZoneOut(ZoneLoopOut& into, const ZoneLoopOut& band) {
  if (band.lastZone != 0) {
    into.lastZone = band.lastZone;
    into.pairs = band.pairs;
  }
  if (band.flowZone) {
    into.flowZone = true;
    into.meanev = band.meanev;
  }
  if (band.perc != 0) into.perc = 1;
  if (into.badZone == 0) into.badZone = band.badZone;
  into.snmax = std::max(into.snmax, band.snmax);
  into.updated += band.updated;
}

// The zones of rows j0..j1 of a band, in order, with the band's call state; the first
// row's zones hold their lower-corner terms in held[0..nx-1].
void BandRows(const ZoneBandPass& p, int32_t j0, int32_t j1, HeldCorners* held, ZoneLoopOut& out) {
  ZoneModelState st;
  auto zm = [&](int32_t j) { return p.measure ? bands.meas.data() + int64_t(j - 1) * p.nx : nullptr; };
  p.row(p.ctx, p.A, p.IA, j0, held, zm(j0), st, out);
  for (int32_t j = j0 + 1; j <= j1; ++j) p.row(p.ctx, p.A, p.IA, j, nullptr, zm(j), st, out);
}

// Adds the held terms of a band's first row j0 to its grid points, in zone order.
void AddHeld(const ZoneBandPass& p, int32_t j0, const HeldCorners* held) {
  Real* A = p.A;
  int32_t zs = GPREC(1, j0);
  for (int32_t i = 1; i <= p.nx; ++i, zs += p.ioffi) {
    const HeldCorners& h = held[i - 1];
    if (!h.used) continue;
    const int32_t rec[2] = {zs, zs + p.ioffi};  // corners a, b
    for (int c = 0; c < 2; ++c) {
      Real* r = A + rec[c];
      r[gw::XFORCE] = static_cast<Real>(r[gw::XFORCE] - h.fx[c]);
      r[gw::YFORCE] = static_cast<Real>(r[gw::YFORCE] - h.fy[c]);
      if (p.measure) r[gw::FMEAS] = static_cast<Real>(r[gw::FMEAS] + h.meas);
    }
    if (h.flow) {
      for (int c = 0; c < 2; ++c) {
        Real& q = A[rec[c] + OPTW(cfg.offlow)];
        q = static_cast<Real>(q + h.q[c]);
      }
    }
  }
}

// One banded pass: each thread takes the same bands every step.
struct BandJob {
  const ZoneBandPass* p;
  int nb;       // bands
  int threads;
  std::atomic<bool> serialOnly{false};
  const bool* safe;  // by model number: the model has mt::THREADS
};

// A thread's share of the model check: rows t, t + n, ...
void CheckRows(BandJob& job, int t, int n) {
  const ZoneBandPass& p = *job.p;
  for (int32_t j = 1 + t; j <= p.ny && !job.serialOnly.load(std::memory_order_relaxed); j += n) {
    int32_t zs = GPREC(1, j);
    for (int32_t i = 1; i <= p.nx; ++i, zs += p.ioffi) {
      const int32_t m = p.IA[zs + gw::MODEL];
      if (m < 1 || m > kBuiltinModels || !job.safe[m]) {
        job.serialOnly.store(true, std::memory_order_relaxed);
        return;
      }
    }
  }
}

void CheckJob(void* p, int t) {
  BandJob& job = *static_cast<BandJob*>(p);
  CheckRows(job, t, job.threads);
}

// The bands a thread takes: each runs with an error state of its own.
void RunBands(void* p, int t) {
  BandJob& job = *static_cast<BandJob*>(p);
  const ZoneBandPass& pass = *job.p;
  const ErrorState own = errs;
  int first, end;
  BandsOfThread(t, job.threads, job.nb, first, end);
  for (int b = first; b < end; ++b) {
    errs = Unwritten();
    ZoneLoopOut out;  // the band's own, copied out once: no cache line shared while it runs
    BandRows(pass, BandStart(b, job.nb, pass.ny), BandStart(b + 1, job.nb, pass.ny) - 1,
             bands.held.data() + size_t(b) * pass.nx, out);
    bands.out[b] = out;
    bands.err[b] = errs;
  }
  errs = own;
}

// The held rows, once every band is done.
void RunHeld(void* p, int t) {
  BandJob& job = *static_cast<BandJob*>(p);
  const ZoneBandPass& pass = *job.p;
  int first, end;
  BandsOfThread(t, job.threads, job.nb, first, end);
  for (int b = first; b < end; ++b)
    AddHeld(pass, BandStart(b, job.nb, pass.ny), bands.held.data() + size_t(b) * pass.nx);
}

}  // namespace

bool ZoneBands(const ZoneBandPass& p, int threads, ZoneLoopOut& out) {
  const int32_t nx = p.nx, ny = p.ny;
  const int nb = BandCount(threads, ny);
  if (!MechScratch(bands.out, size_t(nb)) || !MechScratch(bands.err, size_t(nb)) ||
      !MechScratch(bands.held, size_t(nb) * nx) || (p.measure && !MechScratch(bands.meas, size_t(nx) * ny)))
    return false;
  bool safe[kBuiltinModels + 1] = {};
  for (int32_t m = 1; m <= kBuiltinModels; ++m) safe[m] = ModelRow(m).Has(mt::THREADS);
  BandJob job{&p, nb, threads, {false}, safe};
  // Within a run without TALO code the models found shareable stay so.
  const int64_t run = MechRun();
  if (run == 0 || run != shareableRun || mp.ipcpnt != 0) {
    MechParallel(threads, CheckJob, &job);
    if (job.serialOnly.load()) {
      shareableRun = 0;
      return false;
    }
  }
  shareableRun = run;
  const ErrorState kept = errs;
  const int ran = MechParallel(threads, RunBands, &job);
  MechParallel(threads, RunHeld, &job);
  SetLastZoneThreads(ran);

  // What one thread leaves, band by band.
  errs = kept;
  for (int b = 0; b < nb; ++b) {
    MergeErrors(errs, bands.err[b]);
    MergeZoneOut(out, bands.out[b]);
  }
  if (p.measure) {
    // The measures summed in zone order, as one thread sums them (a zone not updated adds 0).
    double smsum = 0;
    const double* zm = bands.meas.data();
    const size_t nz = size_t(nx) * ny;
    for (size_t k = 0; k < nz; ++k) smsum += zm[k];
    out.smsum = smsum;
  }
  return true;
}
