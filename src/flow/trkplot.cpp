// Plots of particle tracks and of flow streamlines traced from the inflow boundary of the
// saturated region.
#include <cmath>
#include <string>

#include "flow/flow.h"
#include "flow/plotitems.h"
#include "flow/track.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/text.h"
#include "graphics/kernel.h"
#include "grid/recaddr.h"
#include "plot/plot.h"
#include "records/gridrec.h"
#include "records/gpb.h"

static void TRKDRAW(Real* A, int32_t* IA, int32_t rec, int32_t final);

namespace {

constexpr double kSaturated = 0.99999;
constexpr int kMaxSteps = 2500;

void Caption(Real* A, int32_t* IA, const char* text) {
  if (plmod.ialias != 0) LEGLINE(A, IA, plmod.aliastx, gks.ipncol, gks.ipnsty, 80);
  else LEGLINE(A, IA, txt::Pad(text, 27), gks.ipncol, gks.ipnsty, 27);
}

// Unit vector of (qx, qy); false for the zero vector.
bool Direction(double& qx, double& qy) {
  const double l = std::hypot(qx, qy);
  if (l == 0) return false;
  qx /= l;
  qy /= l;
  return true;
}

// Mean distance of the point last given to PTINZONE to the zone's corners.
double MeanCornerDistance() { return 0.25 * (zcd.d[0] + zcd.d[1] + zcd.d[2] + zcd.d[3]); }

// Traces one streamline from the corner mean of zone (i,j) along u into the scratch
// record, draws it and frees its points.
void Trace(Real* A, int32_t* IA, int32_t rec, int32_t i, int32_t j, double ux, double uy, double step,
           double spacing) {
  double x = zcd.xmid, y = zcd.ymid;
  TRKPTADD(A, IA, rec, x, y, 0.0);
  for (int n = 0; n < kMaxSteps && !ERRFLG(); ++n) {
    x += step * ux;
    y += step * uy;
    if (PTINZONE(A, IA, i, j, x, y) != 0) {
      const double m = MeanCornerDistance();
      step = 0.08 * m;
      spacing = 0.5 * m;
      TRKPTADD(A, IA, rec, x, y, spacing);
      if (ERRFLG()) return;
      PTDISCH(A, IA, i, j, x, y, ux, uy, 1);
      if (!Direction(ux, uy)) break;
      continue;
    }
    static constexpr int kDi[8] = {1, 0, -1, -1, -1, 0, 1, 1};
    static constexpr int kDj[8] = {1, 1, 1, 0, -1, -1, -1, 0};
    int found = -1;
    for (int k = 0; k < 8 && found < 0; ++k)
      if (PTINZONE(A, IA, i + kDi[k], j + kDj[k], x, y) != 0) found = k;
    if (found < 0 || zcd.sat < kSaturated) break;
    i += kDi[found];
    j += kDj[found];
    const double m = MeanCornerDistance();
    TRKPTADD(A, IA, rec, x, y, spacing);
    if (ERRFLG()) return;
    PTDISCH(A, IA, i, j, x, y, ux, uy, 1);
    if (!Direction(ux, uy)) break;
    step = 0.08 * m;
    spacing = 0.5 * m;
  }
  if (ERRFLG()) return;
  TRKPTADD(A, IA, rec, x, y, 0.0);
  if (ERRFLG()) return;
  TRKDRAW(A, IA, rec, 0);
}

// Gives the scratch record's points back, also after an error (which stays pending).
void FreePoints(Real* A, int32_t* IA, int32_t rec) {
  int32_t head = IA[rec + trk::FIRSTPT];
  IA[rec + trk::FIRSTPT] = 0;
  IA[rec + trk::LASTPT] = 0;
  const ErrorState pending = errs;
  errs.ierflg = 0;
  if (head != 0) FREELIST(A, IA, head, tpt::SIZE, tpt::NEXT);
  if (pending.ierflg != 0) errs = pending;
}

}  // namespace

// Legend captions of the track and streamline items.
static void TRKTITLE(Real* A, int32_t* IA) { Caption(A, IA, "Fluid particle tracks"); }
static void SLNTITLE(Real* A, int32_t* IA) { Caption(A, IA, "Flow streamlines"); }

// Draws a record's point chain (a ParticleTrack or a record shaped like one) with a plus
// at its first point; final = 1 goes on to the record's current position.
static void TRKDRAW(Real* A, int32_t* IA, int32_t rec, int32_t final) {
  int32_t p = IA[rec + trk::FIRSTPT];
  if (p == 0 || ERRFLG()) return;
  int32_t colour = 0, style = 0;
  GETPEN(colour, style);
  MKPLUS(A, IA, A[p + tpt::X], A[p + tpt::Y], colour, style);
  PENPLOT(A, IA, A[p + tpt::X], A[p + tpt::Y], kPenUp);
  for (p = IA[p + tpt::NEXT]; p != 0; p = IA[p + tpt::NEXT]) PENPLOT(A, IA, A[p + tpt::X], A[p + tpt::Y], kPenDown);
  if (final == 1) PENPLOT(A, IA, A[rec + trk::X], A[rec + trk::Y], kPenDown);
}

void TRKPLOT(Real* A, int32_t* IA) {
  if (ERRFLG()) return;
  TRKTITLE(A, IA);
  if (mp.itrpnt == 0) return;
  for (int32_t t = IA[mp.itrpnt + trl::FIRST]; t != 0 && !ERRFLG(); t = IA[t + trk::NEXT]) TRKDRAW(A, IA, t, 1);
}

void STRMPLOT(Real* A, int32_t* IA) {
  if (ERRFLG() || cfg.igwflo == 0) return;
  FLOWVEC(A, IA);
  int32_t rec = 0;
  GETMEM(A, IA, trk::SIZE, rec);
  if (ERRFLG()) return;
  SLNTITLE(A, IA);
  // Boundary sides p -> q by corner (1-based) and the zone across each: top, left,
  // bottom, right.
  static constexpr int kP[4] = {1, 2, 3, 4}, kQ[4] = {2, 3, 4, 1};
  static constexpr int kAi[4] = {0, -1, 0, 1}, kAj[4] = {1, 0, -1, 0};
  for (int32_t i = 1; i <= grd.izones && !ERRFLG(); ++i)
    for (int32_t j = 1; j <= grd.jzones && !ERRFLG(); ++j) {
      if (TRKZBAD(A, IA, i, j) != 0) continue;
      bool boundary[4];
      bool any = false;
      for (int s = 0; s < 4; ++s) any |= boundary[s] = TRKZBAD(A, IA, i + kAi[s], j + kAj[s]) != 0;
      if (!any) continue;
      const int32_t zs = GPREC(i, j);
      ZCORNERS(A, IA, zs);
      if (zcd.sat < kSaturated) continue;
      double ux = A[zs + gw::SCRATCH], uy = A[zs + gw::SCRATCH + 1];
      Direction(ux, uy);
      for (int s = 0; s < 4; ++s) {
        if (!boundary[s]) continue;
        const double xp = zcd.x[kP[s] - 1], yp = zcd.y[kP[s] - 1];
        const double xq = zcd.x[kQ[s] - 1], yq = zcd.y[kQ[s] - 1];
        const double l = std::hypot(xq - xp, yq - yp);
        if ((xq - xp) * uy - (yq - yp) * ux <= 0.15 * l) continue;
        Trace(A, IA, rec, i, j, ux, uy, 0.08 * l, 0.5 * l);
        FreePoints(A, IA, rec);
        break;
      }
    }
  FreePoints(A, IA, rec);
  const ErrorState pending = errs;
  errs.ierflg = 0;
  FREEMEM(A, IA, trk::SIZE, rec);
  if (pending.ierflg != 0) errs = pending;
}
