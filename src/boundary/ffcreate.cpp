// Free-field columns: creation from the side zone columns, release, the search for the
// boundary columns, and the equilibrium forces of the columns and the boundary.
#include <algorithm>
#include <cmath>
#include <string>

#include "boundary/applied.h"
#include "boundary/boundary.h"
#include "boundary/ffield.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/tokens.h"
#include "grid/modelblock.h"
#include "grid/recaddr.h"
#include "grid/zonegeom.h"
#include "interface/attach.h"
#include "interface/interface.h"
#include "models/hyst.h"
#include "models/modelif.h"
#include "models/plugin.h"
#include "records/gridrec.h"
#include "records/gpb.h"

namespace {

inline double PosX(Real* A, int32_t rs) { return double(A[rs + gw::X]) + A[rs + gw::XLS]; }
inline double PosY(Real* A, int32_t rs) { return double(A[rs + gw::Y]) + A[rs + gw::YLS]; }

// The x and y words of a grid point: fixity bit, last unbalanced force, constant load.
constexpr int32_t kFix[2] = {gf::FIXX, gf::FIXY};
constexpr int kUnbal[2] = {gw::XUNBAL, gw::YUNBAL}, kLoad[2] = {gw::XLOAD, gw::YLOAD};

inline bool NullZone(int32_t* IA, int32_t i, int32_t j) {
  return IA[GPREC(i, j) + gw::MODEL] == gm::NULLMODEL;
}

// Rows of a side's column and the grid columns it copies.
struct Side {
  int32_t n;     // grid points of the column
  int32_t zone;  // zone column copied
  int32_t gp;    // boundary grid-point column
};
inline Side SideOf(int side) {
  return side == 1 ? Side{ffg.nffl, ffg.iffil, 1} : Side{ffg.nffr, ffg.iffir, ffg.iffir + 1};
}

// Mean of a stress word over the present triangles of a zone (word w of triangle A).
double Mean(Real* A, int32_t* IA, int32_t zs, int w, int stride) {
  return ZONEAVG(A, IA, zs, w + 1, w + 1 + stride, w + 1 + 2 * stride, w + 1 + 3 * stride);
}

// Grid point (i,j) of a GPINDEX offset is (a) or (b).
bool IsOneOf(int32_t offset, int32_t i1, int32_t i2) {
  int32_t i = 0, j = 0;
  GPIJ(offset, i, j);
  return j == 1 && (i == i1 || i == i2);
}

// The first null zone (model 1) of zone column i, or ny+1.
int32_t ColumnLength(int32_t* IA, int32_t i) {
  for (int32_t j = 1; j <= grd.jzones; ++j)
    if (NullZone(IA, i, j)) return j;
  return grd.jzones + 1;
}

// Whether grid-point column i, rows 1..n, up to its first null grid point, is vertical.
bool Vertical(Real* A, int32_t* IA, int32_t i, int32_t n) {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  bool first = true;
  for (int32_t j = 1; j <= n; ++j) {
    const int32_t rs = GPREC(i, j);
    if ((IA[rs + gw::FLAGS] & gf::NULLGP) != 0) break;
    const double x = PosX(A, rs), y = PosY(A, rs);
    if (first) {
      xmin = xmax = x;
      ymin = ymax = y;
      first = false;
    }
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  return std::fabs(xmax - xmin) <= 0.001 * std::fabs(ymax - ymin);
}

// A private copy of the fluid block of zone zs for the column record dst (error 9).
void CopyFluidBlock(Real* A, int32_t* IA, int32_t zs, int32_t dst) {
  const int32_t from = IA[zs + OPTW(cfg.ofgwblk)];
  IA[dst + OPTW(cfg.ofgwblk)] = 0;
  if (from == 0) return;
  const int32_t len = ModelBlockLength(A, IA, ModelFamily::kFluid, IA[zs + OPTW(cfg.ofgwmod)]);
  int32_t blk = 0;
  GETMEM(A, IA, len, blk);
  if (ERRFLG()) {
    IA[dst + OPTW(cfg.ofgwmod)] = gm::NULLMODEL;
    return;
  }
  for (int32_t k = 0; k < len; ++k) {
    A[blk + k] = A[from + k];
    IA[blk + k] = IA[from + k];
  }
  IA[dst + OPTW(cfg.ofgwblk)] = blk;
}

// Copies the zone and grid point of the side's source columns into the column rows
// 1..n. Errors 10 (property block).
void CopyColumn(Real* A, int32_t* IA, int side) {
  const Side sd = SideOf(side);
  const int32_t w = cfg.igrwid;
  const int32_t hw = OPTW(cfg.ofhyst);
  for (int32_t j = 1; j <= sd.n; ++j) {
    const int32_t dst = FFROW(side, j);
    const int32_t src = GPREC(sd.gp, j);
    if (j < sd.n) {
      const int32_t zs = GPREC(sd.zone, j);
      for (int32_t k = 0; k < w; ++k) {
        A[dst + k] = A[zs + k];
        IA[dst + k] = IA[zs + k];
      }
      IA[dst + hw] = 0;
      if (IA[zs + hw] != 0) CopyHystObject(IA[dst + hw], IA[zs + hw]);
      IA[dst + gw::PROPS] = 0;
      const int32_t m = IA[zs + gw::MODEL];
      const int32_t from = IA[zs + gw::PROPS];
      if (from != 0) {
        int32_t blk = 0;
        if (ISDLLMOD(m)) {
          int32_t instance = CreateDllModelInstance(m);
          GETMEM(A, IA, 2, blk);
          if (ERRFLG()) {
            DeleteDllModelInstance(instance);
            IA[dst + gw::MODEL] = gm::NULLMODEL;
            errs.iercod = err::kTooManyZones;
            return;
          }
          IA[blk] = instance;
          CopyDllModelInstance(IA[from], instance);
        } else {
          const int32_t len = ModelBlockLength(A, IA, ModelFamily::kMech, m);
          GETMEM(A, IA, len, blk);
          if (ERRFLG()) {
            IA[dst + gw::MODEL] = gm::NULLMODEL;
            errs.iercod = err::kTooManyZones;
            return;
          }
          for (int32_t k = 0; k < len; ++k) {
            A[blk + k] = A[from + k];
            IA[blk + k] = IA[from + k];
          }
        }
        IA[dst + gw::PROPS] = blk;
      }
      if (cfg.igwflo != 0) {
        CopyFluidBlock(A, IA, zs, dst);
        if (ERRFLG()) return;
      }
      const int32_t flags = IA[zs + gw::FLAGS];
      zpf.ioffab = (flags & gf::OFFAB) != 0 ? 1 : 0;
      zpf.ioffcd = (flags & gf::OFFCD) != 0 ? 1 : 0;
      const double sxx = Mean(A, IA, zs, gw::TRI_SXX(0), 3);
      const double sxy = Mean(A, IA, zs, gw::TRI_SXY(0), 3);
      const double syy = Mean(A, IA, zs, gw::TRI_SYY(0), 3);
      const double szz = Mean(A, IA, zs, gw::TRI_SZZ(0), 1);
      A[dst + gw::TRI_SXX(0)] = static_cast<Real>(sxx);
      A[dst + gw::TRI_SXY(0)] = static_cast<Real>(sxy);
      A[dst + gw::TRI_SYY(0)] = static_cast<Real>(syy);
      A[dst + gw::SZZ] = static_cast<Real>(szz);
      IA[dst + OPTW(cfg.ofzmstep)] = 1;
    }
    IA[dst + gw::FLAGS] = IA[src + gw::FLAGS] | gf::OFFAB | gf::OFFCD;
    const double x = PosX(A, src), y = PosY(A, src);
    A[dst + gw::X] = static_cast<Real>(x);
    A[dst + gw::XLS] = 0;
    A[dst + gw::Y] = static_cast<Real>(y);
    A[dst + gw::YLS] = 0;
    A[dst + gw::XDISP] = A[src + gw::XDISP];
    A[dst + gw::YDISP] = A[src + gw::YDISP];
    IA[dst + OPTW(cfg.ofgmstep)] = 1;
    if (cfg.igwflo != 0) {
      for (int32_t of : {cfg.ofgpp, cfg.ofsat, cfg.offmod, cfg.ofgw10}) A[dst + OPTW(of)] = A[src + OPTW(of)];
      A[dst + OPTW(cfg.offlow)] = 0;
      A[dst + OPTW(cfg.ofgw3)] = 0;
    }
    if (cfg.itpflo != 0) {
      // Both fluids of the grid point; the zone's two-phase words came with its record.
      for (int32_t of : {cfg.ofgpp, cfg.oftp2, cfg.ofsat, cfg.ofsres, cfg.ofgw10, cfg.offmod,
                         cfg.offmod2, cfg.ofvgn, cfg.oftp19, cfg.oftp20, cfg.ofvgp})
        A[dst + OPTW(of)] = A[src + OPTW(of)];
      for (int32_t of : {cfg.offlow, cfg.oftp4, cfg.ofgw3, cfg.ofgw8, cfg.oftp36})
        A[dst + OPTW(of)] = 0;
    }
    // The damping of the column grid point is that of the boundary grid point beside it
    // (also at the top row, which copies no zone).
    for (int32_t of : {cfg.ofdmpknd, cfg.ofdmpcof, cfg.ofdy25, cfg.ofdy26, cfg.ofdy27}) {
      A[dst + OPTW(of)] = A[src + OPTW(of)];
      IA[dst + OPTW(of)] = IA[src + OPTW(of)];
    }
  }
}

// Equilibrium forces, steps 2-3 (column) and 4-5 (boundary) for one side.
void ColumnBalance(Real* A, int32_t* IA, int side) {
  const Side sd = SideOf(side);
  for (int32_t j = 1; j < sd.n; ++j) {
    const int32_t z = FFROW(side, j), u = FFROW(side, j + 1);
    if (IA[z + gw::MODEL] == gm::NULLMODEL) continue;
    const double sxy = A[z + gw::TRI_SXY(0)], syy = A[z + gw::TRI_SYY(0)];
    A[z + gw::XFORCE] = static_cast<Real>(A[z + gw::XFORCE] + sxy);
    A[z + gw::YFORCE] = static_cast<Real>(A[z + gw::YFORCE] + syy);
    A[u + gw::XFORCE] = static_cast<Real>(A[u + gw::XFORCE] - sxy);
    A[u + gw::YFORCE] = static_cast<Real>(A[u + gw::YFORCE] - syy);
  }
  for (int32_t j = 1; j <= grd.jzones + 1; ++j) {
    const int32_t r = FFROW(side, j);
    double fx = double(A[r + gw::XFORCE]) + A[r + gw::XLOAD] + A[r + gw::XAPPF];
    double fy = double(A[r + gw::YFORCE]) + A[r + gw::YLOAD] + A[r + gw::YAPPF];
    const int32_t flags = IA[r + gw::FLAGS];
    if ((flags & gf::FIXX) == 0) {
      A[r + ffw::XEQUIL] = static_cast<Real>(-fx);
      fx = 0;
    }
    if ((flags & gf::FIXY) == 0) {
      A[r + ffw::YEQUIL] = static_cast<Real>(-fy);
      fy = 0;
    }
    A[r + gw::XFORCE] = 0;
    A[r + gw::YFORCE] = 0;
    A[r + gw::XUNBAL] = static_cast<Real>(fx);
    A[r + gw::YUNBAL] = static_cast<Real>(fy);
  }
}

// Force of the column zones' stresses on the boundary grid point of row j: each zone gives
// half its height times its sxx and sxy to the rows at its ends (negated on the left), as
// the free-field step adds them.
void Coupling(Real* A, int32_t* IA, int side, int32_t j, double& fx, double& fy) {
  const Side sd = SideOf(side);
  const double sgn = side == 1 ? -1.0 : 1.0;
  Real cx = 0, cy = 0;
  for (int32_t z = std::max(1, j - 1); z <= std::min(j, sd.n - 1); ++z) {
    const int32_t rz = FFROW(side, z);
    if (IA[rz + gw::MODEL] == gm::NULLMODEL) continue;
    const double h = (PosY(A, FFROW(side, z + 1)) - PosY(A, rz)) / 2.0;
    cx = static_cast<Real>(cx + sgn * h * A[rz + gw::TRI_SXX(0)]);
    cy = static_cast<Real>(cy + sgn * h * A[rz + gw::TRI_SXY(0)]);
  }
  fx = cx;
  fy = cy;
}

// Half the width of the grid's boundary zone in row j, which turns a force on the boundary
// grid point into one per unit width of the column.
double HalfWidth(Real* A, int side, int32_t j) {
  const Side sd = SideOf(side);
  const int32_t c = side == 1 ? 2 : ffg.iffir;
  return std::fabs(PosX(A, GPREC(sd.gp, j)) - PosX(A, GPREC(c, j))) / 2.0;
}

// A boundary grid point that a quiet condition released from a fixity is held by the static
// reaction it keeps, whichever of the two commands came first. Its last unbalanced force
// and its loads may not hold that reaction yet (no step since): they are put as the next
// step finds them, the grid point held (unbalanced 0) and the reaction among its loads
// (its loads less its last unbalanced force: minus its internal and varying forces), and
// its column carries those loads.
void HeldByReactions(Real* A, int32_t* IA, int side) {
  const Side sd = SideOf(side);
  for (int32_t j = 1; j <= sd.n; ++j) {
    const int32_t b = GPREC(sd.gp, j), col = FFROW(side, j);
    double r[2];
    QuietReactionsAt(A, IA, GPINDEX(sd.gp, j), r);
    const double d = HalfWidth(A, side, j);
    const int32_t flags = IA[b + gw::FLAGS];
    for (int c = 0; c < 2; ++c) {
      if (r[c] == 0.0 || (flags & kFix[c]) != 0 || d == 0) continue;
      A[b + kLoad[c]] = static_cast<Real>(double(A[b + kLoad[c]]) - A[b + kUnbal[c]]);
      A[b + kUnbal[c]] = 0;
      A[col + kLoad[c]] = static_cast<Real>(A[b + kLoad[c]] / d);
    }
  }
}

void BoundaryBalance(Real* A, int32_t* IA, int side) {
  const Side sd = SideOf(side);
  for (int32_t j = 1; j <= sd.n; ++j) {
    double fx = 0, fy = 0;
    Coupling(A, IA, side, j, fx, fy);
    const int32_t r = FFROW(side, j);
    A[r + gw::XFORCE] = static_cast<Real>(A[r + gw::XFORCE] + fx);
    A[r + gw::YFORCE] = static_cast<Real>(A[r + gw::YFORCE] + fy);
  }
  for (int32_t j = 1; j <= sd.n; ++j) {
    const int32_t c = FFROW(side, j), b = GPREC(sd.gp, j);
    const int32_t flags = IA[b + gw::FLAGS];
    const double gx = double(A[b + gw::XUNBAL]) + A[c + gw::XFORCE];
    const double gy = double(A[b + gw::YUNBAL]) + A[c + gw::YFORCE];
    if ((flags & gf::FIXX) == 0) {
      A[c + ffw::XBOUND] = static_cast<Real>(-gx);
      A[b + gw::XUNBAL] = 0;
    } else {
      A[b + gw::XUNBAL] = static_cast<Real>(gx);
    }
    if ((flags & gf::FIXY) == 0) {
      A[c + ffw::YBOUND] = static_cast<Real>(-gy);
      A[b + gw::YUNBAL] = 0;
    } else {
      A[b + gw::YUNBAL] = static_cast<Real>(gy);
    }
    A[c + gw::XFORCE] = 0;
    A[c + gw::YFORCE] = 0;
  }
}

}  // namespace

int32_t FFROW(int side, int32_t j) { return GPREC(grd.izones + 1 + side, j); }

// 1 when grid column i is bridged across row 1 by an attach group or an interface.
static int FFBRIDGE(Real* A, int32_t* IA, int32_t i) {
  (void)A;
  for (int32_t r = mp.iatpnt; r != 0; r = IA[r + atw::LINK]) {
    const int32_t m1 = IA[r + atw::MEMBERS];
    if (m1 == 0) continue;
    const int32_t m2 = IA[m1 + amw::LINK];
    if (m2 == 0) continue;
    const int32_t g1 = IA[m1 + amw::GP], g2 = IA[m2 + amw::GP];
    int32_t i1 = 0, j1 = 0, i2 = 0, j2 = 0;
    GPIJ(g1, i1, j1);
    GPIJ(g2, i2, j2);
    if (j1 == 1 && j2 == 1 && ((i1 == i && i2 == i + 1) || (i1 == i + 1 && i2 == i))) return 1;
  }
  for (int32_t r = mp.intpnt; r != 0; r = IA[r + irw::NEXT]) {
    if (IA[r + irw::BEAMA] != 0 || IA[r + irw::BEAMB] != 0) continue;
    bool sides[2] = {false, false};
    for (int s = 0; s < 2; ++s)
      for (int32_t n = IA[r + (s == 0 ? irw::HEADA : irw::HEADB)]; n != 0; n = IA[n + inw::NEXT])
        if (IsOneOf(IA[n + inw::REC], i, i + 1)) sides[s] = true;
    if (sides[0] && sides[1]) return 1;
  }
  return 0;
}

// Left and right boundary zone columns along row 1 (0 when none).
static void FFCOLS(Real* A, int32_t* IA, int32_t& iL, int32_t& iR) {
  const int32_t nx = grd.izones;
  iL = iR = 0;
  for (int32_t i = 1; i <= nx; ++i) {
    if (!NullZone(IA, i, 1)) {
      iL = i;
      break;
    }
  }
  if (iL == 0) return;
  iR = nx;
  for (int32_t i = iL + 1; i <= nx; ++i) {
    if (NullZone(IA, i, 1) && FFBRIDGE(A, IA, i) == 0) {
      iR = i - 1;
      break;
    }
  }
}

// Clears the dynamic state of both columns.
static void FFZERO(Real* A, int32_t* IA) {
  if (mp.ifflpt == 0) return;
  const int32_t ny = grd.jzones;
  for (int side = 1; side <= 2; ++side) {
    for (int32_t j = 1; j <= ny + 1; ++j) {
      const int32_t r = FFROW(side, j);
      if (j <= ny) {
        for (int k = 9; k <= 17; ++k) A[r + k] = 0;
        for (int k = 19; k <= 21; ++k) A[r + k] = 0;
        for (int t = 0; t < 4; ++t) A[r + OPTW(cfg.oftmass[t])] = 0;
      }
      for (int k : {gw::XVEL, gw::YVEL, gw::XFORCE, gw::YFORCE, gw::XLOAD, gw::YLOAD, gw::XAPPF,
                    gw::YAPPF, gw::RMASS})
        A[r + k] = 0;
      A[r + OPTW(cfg.ofaccx)] = 0;
      A[r + OPTW(cfg.ofaccy)] = 0;
      if (cfg.igwflo != 0 || cfg.itpflo != 0) {
        A[r + OPTW(cfg.offlow)] = 0;
        A[r + OPTW(cfg.ofgw3)] = 0;
      }
      if (cfg.itpflo != 0) A[r + OPTW(cfg.oftp4)] = 0;
    }
  }
  (void)IA;
}

// Releases the zone data of both columns (property blocks, plug-in instances,
// hysteresis objects) and leaves every row null.
static void FFCLEAR(Real* A, int32_t* IA) {
  if (mp.ifflpt == 0) return;
  const int32_t ny = grd.jzones, w = cfg.igrwid;
  for (int side = 1; side <= 2; ++side) {
    for (int32_t j = 1; j <= ny; ++j) {
      const int32_t r = FFROW(side, j);
      const int32_t blk = IA[r + gw::PROPS];
      const int32_t m = IA[r + gw::MODEL];
      if (blk != 0) {
        if (ISDLLMOD(m)) {
          DeleteDllModelInstance(IA[blk]);
          FREEMEM(A, IA, 2, blk);
        } else {
          FREEMEM(A, IA, ModelBlockLength(A, IA, ModelFamily::kMech, m), blk);
        }
      }
      IA[r + gw::PROPS] = 0;
      IA[r + gw::MODEL] = gm::NULLMODEL;
      if (cfg.igwflo != 0) {
        const int32_t fblk = IA[r + OPTW(cfg.ofgwblk)];
        if (fblk != 0)
          FREEMEM(A, IA, ModelBlockLength(A, IA, ModelFamily::kFluid, IA[r + OPTW(cfg.ofgwmod)]), fblk);
        IA[r + OPTW(cfg.ofgwblk)] = 0;
      }
      // The record's hysteresis object goes with it: its handle is in the integer view.
      if (cfg.idynam != 0) DeleteHystObject(IA[r + OPTW(cfg.ofhyst)]);
      // In mura_sp both views share storage: clearing the integers clears the reals too.
      for (int32_t k = 0; k < w; ++k) IA[r + k] = 0;
      IA[r + gw::MODEL] = gm::NULLMODEL;
      if (cfg.igwflo != 0) IA[r + OPTW(cfg.ofgwmod)] = gm::NULLMODEL;
      IA[r + gw::FLAGS] |= gf::NULLGP;
      IA[FFROW(side, j + 1) + gw::FLAGS] |= gf::NULLGP;
    }
  }
}

void FFCREATE(Real* A, int32_t* IA, int32_t& flag) {
  const int32_t nx = grd.izones, ny = grd.jzones;
  int n = 0;
  KWMATCH("ilimits %", 3, n);
  const bool ilimits = tok.badtok == 0 && tok.nomore == 0 && n == 1;
  tok.badtok = 0;
  tok.nomore = 0;
  int32_t iL = 0, iR = 0;
  if (!ilimits) {
    errs.ierflg = 0;
    FFCOLS(A, IA, iL, iR);
    for (int32_t i = 1; i < nx; ++i) {
      if (NullZone(IA, i, 1)) {
        PAGELINE(" **** Warning! Null zones detected in j=1 row, <ilimits> may need to be used", 3);
        PAGELINE(" ", 3);
        PAGEBLNK();
        break;
      }
    }
  } else {
    flag = 1;
    iL = 1;
    iR = nx;
  }
  if (iL == 0) {
    RAISE(err::kFreeFieldNullBase);
    return;
  }
  if (iL != 1) {
    RAISE(err::kFreeFieldColumn);
    return;
  }
  ffg.iffir = iR;
  ffg.iffil = 1;
  ffg.nffl = ColumnLength(IA, 1);
  ffg.nffr = ColumnLength(IA, iR);
  if (!Vertical(A, IA, 1, ffg.nffl) || !Vertical(A, IA, iR + 1, ffg.nffr)) {
    RAISE(err::kFreeFieldVertical);
    return;
  }
  if (mp.ifflpt == 0) {
    int32_t blk = 0;
    GETMEM(A, IA, 2 * (ny + 1) * cfg.igrwid, blk);
    if (ERRFLG()) return;
    mp.ifflpt = blk - 1;
    mp.iffrpt = mp.ifflpt + (ny + 1) * cfg.igrwid;
  }
  FFCLEAR(A, IA);
  for (int side = 1; side <= 2; ++side) {
    CopyColumn(A, IA, side);
    if (ERRFLG()) return;
  }
  FFZERO(A, IA);
}

void GiveBackColumnForces(Real* A, int32_t* IA) {
  if (mp.ifflpt <= 0) return;
  for (int side = 1; side <= 2; ++side) {
    const Side sd = SideOf(side);
    for (int32_t j = 1; j <= sd.n; ++j) {
      const int32_t b = GPREC(sd.gp, j), col = FFROW(side, j);
      double f[2];
      Coupling(A, IA, side, j, f[0], f[1]);
      f[0] += A[col + ffw::XBOUND];
      f[1] += A[col + ffw::YBOUND];
      for (int c = 0; c < 2; ++c) {
        A[b + kUnbal[c]] = static_cast<Real>(A[b + kUnbal[c]] - f[c]);
        if ((IA[b + gw::FLAGS] & kFix[c]) == 0) AwaitReaction(GPINDEX(sd.gp, j), c, f[c]);
      }
    }
  }
}

void FFRELEASE(Real* A, int32_t* IA) {
  if (mp.ifflpt <= 0) return;
  FFCLEAR(A, IA);
  FREEMEM(A, IA, 2 * (grd.jzones + 1) * cfg.igrwid, mp.ifflpt + 1);
  mp.ifflpt = mp.iffrpt = 0;
  ffg = FreeFieldGlobals{};
}

void FFEQUIL(Real* A, int32_t* IA) {
  if (mp.ifflpt == 0) return;
  FFCOUPLE(A, IA);
  if (ERRFLG()) return;
  HeldByReactions(A, IA, 1);
  HeldByReactions(A, IA, 2);
  ColumnBalance(A, IA, 1);
  ColumnBalance(A, IA, 2);
  BoundaryBalance(A, IA, 1);
  BoundaryBalance(A, IA, 2);
}

void FFREACT(Real* A, int32_t*, int32_t i, int32_t j, int component, double& value) {
  if (mp.ifflpt == 0) return;
  const int side = i == 1 ? 1 : i == ffg.iffir + 1 ? 2 : 0;
  if (side == 0) return;
  const double d = HalfWidth(A, side, j);
  if (d == 0) return;
  value /= d;
  const int32_t col = FFROW(side, j);
  if (component == 1) A[col + ffw::XEQUIL] = static_cast<Real>(-(value + A[col + gw::XUNBAL]));
  else A[col + ffw::YEQUIL] = static_cast<Real>(-(value + A[col + gw::YUNBAL]));
}
