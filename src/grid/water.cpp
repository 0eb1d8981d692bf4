// WATER: the pore-fluid settings and the water table; hydrostatic pore pressures below
// the water table; the grid-point fluid fields set to one value.
#include "grid/water.h"

#include <algorithm>
#include <cmath>

#include "flow/flow.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/tokens.h"
#include "grid/recaddr.h"
#include "grid/zonegeom.h"
#include "records/gridrec.h"
#include "grid/table.h"
#include "records/gpb.h"

namespace {

// Turns WATER keyword and value pairs into shared fluid settings and keeps the stored pore
// pressures in step with the water table. WATERCMD stores each value in mset or wat and copies the
// bulk and tension values to grid-point fields. Once the whole line is read, WATERPP visits every
// record and WTPPONE takes the water level at its x from the table. Because this comes last, a
// density given after the table on the same line still counts.
constexpr const char* kWaterWords = "density table bulk tension nwdensity secap biot_c %";
// The values must follow the order of kWaterWords, counted from 1, since the parsed word number is
// compared with them directly.
enum WaterWord { kDensity = 1, kTable, kBulk, kTension, kNwDensity, kSecap, kBiot };

bool GridExists() { return grd.izones > 0 && grd.jzones > 0; }

// Pressure of a water column from level yw down to y (0 above the water table).
double Hydrostatic(double yw, double y) {
  // The minus sign makes the pressure positive for a downward, negative gravy: with gravy = -10,
  // rhow = 1000, yw = 5 and y = 2 the result is 10 * 1000 * 3 = 30000.
  return -double(mset.gravy) * double(mset.rhow) * std::max(0.0, yw - y);
}

// The refusals of a keyword under the configured flow modes; raises the error.
bool Allowed(int word) {
  switch (word) {
    case kTable:
      if (cfg.igwflo || cfg.itpflo) RAISE(err::kNotForConfig);
      break;
    case kBulk:
    case kTension:
      if (cfg.itpflo) RAISE(err::kNotForConfig);
      break;
    case kNwDensity:
    case kSecap:
      if (!cfg.itpflo) RAISE(err::kNotForConfig);
      break;
    case kBiot:
      if (!cfg.icfats) RAISE(err::kNoAts);
      break;
    default: break;
  }
  // The caller clears the error state just before this call, so an error seen here was raised by
  // the switch above.
  return !ERRFLG();
}

}  // namespace

bool WATERDEF(Real* A, int32_t* IA) {
  if (wat.iwtab <= 0) return false;
  int32_t header = 0;
  TABFIND(A, IA, wat.iwtab, header);
  // Tests the header and not the first point, so a table that exists but has no points still
  // counts as defined.
  return header != 0;
}

void WTPPONE(Real* A, int32_t* IA, int32_t n, double value, int32_t i, int32_t j) {
  const int32_t zs = GPREC(i, j);
  if (IA[zs + gw::MODEL] != gm::NULLMODEL) {
    double pp = value;
    if (n != 0) {
      double xc = 0, yc = 0, yw = 0;
      ZONEMID(A, IA, zs, xc, yc);
      TABLOOK(A, IA, xc, n, yw);
      pp = Hydrostatic(yw, yc);
    }
    // The difference must be taken before PP is overwritten, because ZPPSTRS is given the change
    // and not the new pressure.
    double change = pp - double(A[zs + gw::PP]);
    A[zs + gw::PP] = static_cast<Real>(pp);
    ZPPSTRS(A, IA, zs, change);
  }
  if (cfg.igwflo && cfg.ofgpp > 0 && !(IA[zs + gw::FLAGS] & gf::NULLGP)) {
    const double x = double(A[zs + gw::X]) + A[zs + gw::XLS];
    const double y = double(A[zs + gw::Y]) + A[zs + gw::YLS];
    double yw = 0;
    TABLOOK(A, IA, x, n, yw);
    A[zs + OPTW(cfg.ofgpp)] = static_cast<Real>(Hydrostatic(yw, y));
  }
}

void WATERPP(Real* A, int32_t* IA, int32_t n, double value) {
  if (!GridExists()) return;
  // Runs one past the zone counts to reach the last column and row of grid points.
  for (int32_t i = 1; i <= grd.izones + 1; ++i)
    for (int32_t j = 1; j <= grd.jzones + 1; ++j) WTPPONE(A, IA, n, value, i, j);
}

// Sets the grid-point option field at `offset` of every grid point to value (groundwater
// flow configured only).
static void WTENSSET(Real* A, int32_t* IA, double value, int32_t offset) {
  (void)IA;
  if (!cfg.igwflo || offset <= 0 || !GridExists()) return;
  for (int32_t j = 1; j <= grd.jzones + 1; ++j)
    for (int32_t i = 1; i <= grd.izones + 1; ++i)
      A[GPREC(i, j) + OPTW(offset)] = static_cast<Real>(value);
}

void WTENSDEF(Real* A, int32_t* IA) {
  if (!cfg.igwflo || !GridExists()) return;
  // A tension already this large is left alone. The value set below also meets this test, so a
  // second call returns here without repeating the warning.
  if (std::fabs(double(wat.wtens)) >= 1e10) return;
  wat.wtens = static_cast<Real>(-1e10);
  WTENSSET(A, IA, wat.wtens, cfg.ofgw10);
  PAGELINE("**** Warning! Water tension is set to" + ff::E(1e10, 12, 4, 1) + " to " +
           "prevent desaturation -required for implicit or fastflow sheme");
  PAGECLR();
}

// WATER keyword value [keyword value ...]
void WATERCMD(Real* A, int32_t* IA) {
  int k = 2;
  for (;; k += 2) {
    int word = 0;
    KWGET(kWaterWords, k, word);
    if (tok.nomore) break;
    if (tok.badtok) {
      RAISE(err::kBadKeyword);
      return;
    }
    CLRERR();
    if (!Allowed(word)) return;
    if (word == kTable) {
      int32_t n = 0;
      if (GETINT(A, IA, k + 1, n)) {
        errs.ierflg = 1;
        return;
      }
      wat.iwtab = n;
      // Table 0 switches the water table off: the pressures are zeroed at once, as the final step
      // of the command acts only on a positive number.
      if (n == 0) {
        WATERPP(A, IA, 0, 0.0);
        cfg.effpp = 0;
      }
      continue;
    }
    double v = 0;
    if (GETREAL(A, IA, k + 1, v)) {
      errs.ierflg = 1;
      return;
    }
    switch (word) {
      case kDensity: mset.rhow = static_cast<Real>(v); break;
      case kBulk:
        wat.wbulk = static_cast<Real>(std::fabs(v));
        WTENSSET(A, IA, wat.wbulk, cfg.offmod);
        wat.wbulk0 = wat.wbulk;
        break;
      case kTension:
        // Stored as negative whichever sign is typed, so 5 and -5 both give -5.
        wat.wtens = static_cast<Real>(-std::fabs(v));
        WTENSSET(A, IA, wat.wtens, cfg.ofgw10);
        break;
      case kNwDensity: wat.rhonw = static_cast<Real>(v); break;
      case kSecap: wat.wsecap = static_cast<Real>(std::max(v, 0.00001)); break;
      // Values outside 0 to 1 become 1, not the nearer limit: -0.2 gives 1, as does 1.5.
      case kBiot: wat.biotc = static_cast<Real>(v < 0 || v > 1 ? 1.0 : v); break;
      default: break;
    }
  }
  tok.nomore = 0;
  // k moves on only after a complete pair, so 2 here means the line held no keyword.
  if (k == 2) {
    RAISE(err::kMissingParameter);
    return;
  }
  // The table may have been named on an earlier line, so a new density alone also updates the
  // pressures. If the table does not exist yet, effpp is still set, and TABLECMD computes the
  // pressures once the table is entered.
  if (wat.iwtab > 0) {
    if (WATERDEF(A, IA)) WATERPP(A, IA, wat.iwtab, 0.0);
    cfg.effpp = 1;
  }
}
