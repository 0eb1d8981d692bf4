// Dashpots of the quiet boundaries and of 3-D damping: the coefficients of every grid
// point on a quiet segment from the impedances of the zone beside it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <string>

#include "boundary/applied.h"
#include "boundary/boundary.h"
#include "boundary/dynstep.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "grid/recaddr.h"
#include "grid/zonegeom.h"
#include "records/gridrec.h"
#include "records/gpb.h"

namespace {

inline int32_t Opt(int32_t of) { return OPTW(of); }

inline double PosX(Real* A, int32_t rs) { return double(A[rs + gw::X]) + A[rs + gw::XLS]; }
inline double PosY(Real* A, int32_t rs) { return double(A[rs + gw::Y]) + A[rs + gw::YLS]; }

// Record start of row j of a free-field column (side 1 left, 2 right).
inline int32_t ColumnRec(int side, int32_t j) { return GPREC(grd.izones + 1 + side, j); }
inline bool ColumnExists(int side) { return (side == 1 ? mp.ifflpt : mp.iffrpt) != 0; }

// The dashpot words and quiet bits of one grid record cleared.
void ClearRec(Real* A, int32_t* IA, int32_t rs) {
  A[rs + Opt(cfg.ofquietx)] = 0;
  A[rs + Opt(cfg.ofquiety)] = 0;
  A[rs + Opt(cfg.ofdy9)] = 0;
  A[rs + Opt(cfg.ofdy10)] = 0;
  IA[rs + gw::FLAGS] &= ~(gf::QUIETX | gf::QUIETY);
}

inline bool NullZone(int32_t* IA, int32_t i, int32_t j) {
  if (i < 1 || j < 1 || i > grd.izones || j > grd.jzones) return true;
  return IA[GPREC(i, j) + gw::MODEL] == gm::NULLMODEL;
}

// A bad segment: the diagnostic line on the console, in the pager and the log, and the
// error that stops the step.
void BadSegment(int32_t ia, int32_t ja, int32_t ib, int32_t jb, int32_t zone) {
  PAGELINE(" error in APPQET: i1,j1,i2,j2 " + ff::ListInt(ia) + ff::ListInt(ja) + ff::ListInt(ib) +
           ff::ListInt(jb) + " n=" + ff::ListInt(zone));
  RAISEIJ(err::kBadQuietSegment, ia, ja);
}

// One quiet segment from node a to node b of an item; false when the segment is bad.
bool Segment(Real* A, int32_t* IA, int32_t item, int32_t na, int32_t nb) {
  const bool qx = IA[item + ai::QX] != 0, qy = IA[item + ai::QY] != 0;
  const bool loc = IA[item + ai::LOC] != 0;
  const int32_t ia = IA[na + an::I], ja = IA[na + an::J];
  const int32_t ib = IA[nb + an::I], jb = IA[nb + an::J];
  int32_t iz = std::min(ia, ib), jz = std::min(ja, jb);
  if (std::abs(ia - ib) + std::abs(ja - jb) != 1) {
    BadSegment(ia, ja, ib, jb, GPINDEX(iz, jz));
    return false;
  }
  if (NullZone(IA, iz, jz)) {
    if (ia == ib)
      --iz;
    else
      --jz;
    if (NullZone(IA, iz, jz)) {
      BadSegment(ia, ja, ib, jb, iz >= 1 && jz >= 1 ? GPINDEX(iz, jz) : 0);
      return false;
    }
  }
  const int32_t zs = GPREC(iz, jz);
  ZMODULI(A, IA, zs, 1);
  const double cp = zimpp, cs = zimps;
  const int32_t ra = GPREC(ia, ja), rb = GPREC(ib, jb);
  const double dx = PosX(A, rb) - PosX(A, ra), dy = PosY(A, rb) - PosY(A, ra);
  const double len = std::sqrt(dx * dx + dy * dy);
  if (len == 0) {
    BadSegment(ia, ja, ib, jb, zs - 1);
    return false;
  }
  double as = cs * len / 2.0, an = cp * len / 2.0;
  if (loc) {
    if (!qx) as = 0;
    if (!qy) an = 0;
  }
  const double tx = dx / len, ty = dy / len;
  double cx = tx * tx * as + ty * ty * an, cy = ty * ty * as + tx * tx * an;
  if (!loc) {
    if (!qx) cx = 0;
    if (!qy) cy = 0;
  }
  const bool ff = IA[item + ai::FFSIDE] != 0;
  for (int32_t node : {na, nb}) {
    const int32_t rs = GPREC(IA[node + an::I], IA[node + an::J]);
    int32_t& flags = IA[rs + gw::FLAGS];
    const bool local = (flags & gf::LOCALAX) != 0;
    double cxe = cx, cye = cy;
    if (local) {
      double c7 = A[node + an::SIN], c8 = A[node + an::COS];
      // Local axes given by another item: that item's node holds the cosines the law of
      // motion turns with.
      const int32_t own = IA[rs + gw::APPREC];
      if (c7 == 0 && c8 == 0 && own != 0) {
        c7 = A[own + an::SIN];
        c8 = A[own + an::COS];
      }
      cxe = cx * c8 * c8 + cy * c7 * c7;
      cye = cx * c7 * c7 + cy * c8 * c8;
    }
    if (qx) flags |= gf::QUIETX;
    if (qy) flags |= gf::QUIETY;
    if (local != loc) flags |= gf::QUIETX | gf::QUIETY;
    A[rs + Opt(cfg.ofquietx)] = static_cast<Real>(A[rs + Opt(cfg.ofquietx)] + cxe);
    A[rs + Opt(cfg.ofquiety)] = static_cast<Real>(A[rs + Opt(cfg.ofquiety)] + cye);
    if (ff) {
      A[rs + Opt(cfg.ofdy9)] = static_cast<Real>(A[rs + Opt(cfg.ofdy9)] + cxe);
      A[rs + Opt(cfg.ofdy10)] = static_cast<Real>(A[rs + Opt(cfg.ofdy10)] + cye);
    }
  }
  // The base of a free-field column beside the segment gets its own dashpots, per unit
  // width of the column.
  if (ja == jb) {
    for (int side = 1; side <= 2; ++side) {
      if (!ColumnExists(side)) continue;
      const int32_t c = side == 1 ? ffg.iffil : ffg.iffir;
      if (std::min(ia, ib) != c || std::max(ia, ib) != c + 1) continue;
      const int32_t rs = ColumnRec(side, ja);
      if (qx) {
        A[rs + Opt(cfg.ofquietx)] = static_cast<Real>(cs);
        IA[rs + gw::FLAGS] |= gf::QUIETX;
      }
      if (qy) {
        A[rs + Opt(cfg.ofquiety)] = static_cast<Real>(cp);
        IA[rs + gw::FLAGS] |= gf::QUIETY;
      }
    }
  }
  return true;
}

// 3-D damping: every grid point below the top of the chosen column is tied by dashpots
// to the column row at its height (D11), with the out-of-plane radiation of its zones.
void Damping3D(Real* A, int32_t* IA) {
  const int side = fset.iffsid;
  if (side < 1 || side > 2 || !ColumnExists(side)) {
    RAISE(err::kDamping3dNeedsFF);
    return;
  }
  const int32_t nx = grd.izones, ny = grd.jzones;
  auto zoneNull = [&](int32_t r) { return IA[ColumnRec(side, r) + gw::MODEL] == gm::NULLMODEL; };
  double ytop = 0;
  for (int32_t r = 1; r <= ny + 1; ++r) {
    ytop = PosY(A, ColumnRec(side, r));
    if (zoneNull(r)) break;
  }
  for (int32_t j = 1; j <= ny + 1; ++j) {
    for (int32_t i = 1; i <= nx + 1; ++i) {
      const int32_t rs = GPREC(i, j);
      const double y = PosY(A, rs);
      int32_t k = 0;
      bool done = false;
      double ylast = 0;
      for (int32_t r = 1; r <= ny + 1 && !done; ++r) {
        const double yr = PosY(A, ColumnRec(side, r));
        ylast = yr;
        if (yr > y) {
          k = std::max(r - 1, 1);
          done = true;
        } else if (zoneNull(r)) {
          if (r == 1) k = 0;
          else k = (y - yr <= 0.2 * (yr - PosY(A, ColumnRec(side, r - 1)))) ? r - 1 : 0;
          done = true;
        }
      }
      // At the very top of a full column the top row interpolates from the row below.
      if (!done) k = y == ylast ? ny : 0;
      IA[rs + Opt(cfg.ofdy11)] = k;
      IA[rs + gw::FLAGS] |= gf::QUIETX | gf::QUIETY;
    }
  }
  const double width = fset.dmpwid;
  for (int32_t j = 1; j <= ny; ++j) {
    for (int32_t i = 1; i <= nx; ++i) {
      const int32_t zs = GPREC(i, j);
      if (IA[zs + gw::MODEL] == gm::NULLMODEL) continue;
      double xm = 0, ym = 0;
      ZONEMID(A, IA, zs, xm, ym);
      if (ym > ytop) continue;
      double a = 0, b = 0, c = 0, d = 0;
      ZTRIAREA(A, IA, zs, a, b, c, d);
      ZMODULI(A, IA, zs, 1);
      const double coef = 0.5 * (a + b + c + d) * 0.5 * zimps / width;
      for (int32_t g : {zs, zs + grd.ioffi, zs + grd.ioffij, zs + grd.ioffj})
        for (int32_t of : {cfg.ofquietx, cfg.ofquiety, cfg.ofdy9, cfg.ofdy10})
          A[g + Opt(of)] = static_cast<Real>(A[g + Opt(of)] + coef);
    }
  }
}

}  // namespace

void APPQET(Real* A, int32_t* IA) {
  if (cfg.idynon == 0) return;
  const int32_t nx = grd.izones, ny = grd.jzones;
  for (int32_t j = 1; j <= ny + 1; ++j)
    for (int32_t i = 1; i <= nx + 1; ++i) ClearRec(A, IA, GPREC(i, j));
  for (int side = 1; side <= 2; ++side)
    if (ColumnExists(side))
      for (int32_t j = 1; j <= ny + 1; ++j) ClearRec(A, IA, ColumnRec(side, j));

  for (int32_t it = mp.iappnt; it != 0; it = IA[it + ai::LINK]) {
    if (IA[it + ai::QX] == 0 && IA[it + ai::QY] == 0) continue;
    for (int32_t a = IA[it + ai::HEAD]; a != 0 && IA[a + an::LINK] != 0; a = IA[a + an::LINK])
      if (!Segment(A, IA, it, a, IA[a + an::LINK])) return;
  }

  if (fset.i3ddmp != 0) Damping3D(A, IA);
}
