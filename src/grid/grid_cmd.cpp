// GRID nx ny: the grid records of (nx+1) by (ny+1) grid points, each also carrying
// the zone of which it is the (i,j) corner.
#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/mainarray.h"
#include "frame/tokens.h"
#include "grid/gridmake.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "records/gpb.h"

namespace {

// Reads a count from token k; a count below 1 is refused as a bad integer.
bool ReadCount(Real* A, int32_t* IA, int k, int32_t& n) {
  if (GETINT(A, IA, k, n)) {
    errs.ierflg = 1;
    return false;
  }
  if (n < 1) {
    tok.lstarg = k - 1;
    RAISE(err::kBadInteger);
    return false;
  }
  return true;
}

// Option fields of the record at rs; an offset of 0 is a field the CONFIG does not hold.
void SetInt(int32_t* IA, int32_t rs, int32_t pos, int32_t v) {
  if (pos > 0) IA[rs + OPTW(pos)] = v;
}
void SetReal(Real* A, int32_t rs, int32_t pos, double v) {
  if (pos > 0) A[rs + OPTW(pos)] = static_cast<Real>(v);
}

}  // namespace

void GRIDMAKE(Real* A, int32_t* IA, int32_t nx, int32_t ny) {
  const int32_t w = cfg.igrwid;
  // Counts up to the largest integer: the product is formed in steps that stop before it
  // could overflow.
  const int64_t columns = int64_t{nx} + 1, rows = int64_t{ny} + 1;
  if (columns * w >= marr.mainsz || columns * w * rows >= marr.mainsz) {
    RAISE(err::kTooManyZones);
    return;
  }
  const int64_t need = columns * rows * w;
  int32_t block = 0;
  GETMEM(A, IA, static_cast<int32_t>(need), block);
  if (ERRFLG()) {
    errs.iercod = err::kTooManyZones;
    return;
  }

  mp.igroff = block - 1;
  grd.izones = nx;
  grd.jzones = ny;
  grd.igpts = nx + 1;
  grd.jgpts = ny + 1;
  grd.ioffi = w;
  grd.ioffj = (nx + 1) * w;
  grd.ioffij = (nx + 1) * w + w;

  for (int32_t i = 1; i <= nx + 1; ++i) {
    for (int32_t j = 1; j <= ny + 1; ++j) {
      const int32_t rs = GPREC(i, j);
      IA[rs + gw::MODEL] = gm::NULLMODEL;
      IA[rs + gw::FLAGS] = gf::GRIDINIT;
      A[rs + gw::X] = static_cast<Real>(i - 1);
      A[rs + gw::XLS] = 0;
      A[rs + gw::Y] = static_cast<Real>(j - 1);
      A[rs + gw::YLS] = 0;
      IA[rs + gw::DAMPK] = cfg.istdamp;
      A[rs + gw::DAMPC] = dmp.stdampc;
      if (cfg.igwflo) {
        SetInt(IA, rs, cfg.ofgwmod, 1);
        SetReal(A, rs, cfg.ofsat, 1.0);
      }
      if (cfg.itherm) SetInt(IA, rs, cfg.ofthmod, 1);
      if (cfg.idynam) {
        SetInt(IA, rs, cfg.ofzmstep, 1);
        SetInt(IA, rs, cfg.ofgmstep, 1);
        SetReal(A, rs, cfg.ofrayv1, 1.0);
        SetReal(A, rs, cfg.ofrayv2, 1.0);
        SetInt(IA, rs, cfg.ofdmpknd, dmp.idydamp);
        SetReal(A, rs, cfg.ofdmpcof, dmp.dydampc);
      }
    }
  }
  CORNOFF(A, IA);
}

void GRIDCMD(Real* A, int32_t* IA) {
  if (grd.izones != 0 || grd.jzones != 0) {
    RAISE(err::kGridFixed);
    return;
  }
  int32_t nx = 0, ny = 0;
  if (!ReadCount(A, IA, 2, nx)) return;
  if (!ReadCount(A, IA, 3, ny)) return;
  GRIDMAKE(A, IA, nx, ny);
}
