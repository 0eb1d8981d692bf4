// Grid annotation items: zone numbers (mode 1), grid-point numbers (2), marked grid points
// (3), history locations (4), fixity codes (5) and attachments (6).
//
// Texts are never cut: a zone or grid-point text longer than its field of 7 characters and
// a history number of more than 3 digits are written with all their characters.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "frame/alloc.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "grid/zonegeom.h"
#include "records/mainptrs.h"
#include "frame/text.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "grid/recaddr.h"
#include "interface/attach.h"
#include "plot/gridanno.h"
#include "plot/items.h"
#include "plot/plot.h"
#include "records/gridrec.h"
#include "records/structrec.h"
#include "records/gpb.h"
#include "state/history.h"

namespace {

constexpr std::array<const char*, 7> kCaptions = {"",
                                                  " Zone Numbers",
                                                  " Gridpoint Numbers",
                                                  " Marked Gridpoints",
                                                  " History Locations",
                                                  " Fixed Gridpoints",
                                                  " Attached Gridpoints"};

// Fixity codes in the order of their key lines.
enum Fix { kX, kY, kB, kSh, kN, kP, kT, kS, kG, kE, kFixCodes };
constexpr std::array<const char*, kFixCodes> kFixCode = {"X", "Y", "B", "Sh", "N", "P", "T", "S", "G", "E"};
constexpr std::array<const char*, kFixCodes> kFixKey = {
    "  X  X-direction", "  Y  Y-direction",     "  B  Both directions", "  Sh Shear direction",
    "  N  Normal direction", "  P  Pore-pressure", "  T  Temperature", "  S  Saturation",
    "  G  Nwpp",        "  E  Seepage"};

// Caption names of the grid-point quantities of histories (their first five characters).
constexpr std::array<std::string_view, 10> kGridPointNames = {"X coo", "Y coo", "X dis", "Y dis", "X vel",
                                                              "Y vel", "X acc", "Y acc", "Tempe", "Grid-"};

void Caption(Real* A, int32_t* IA, int32_t mode, int32_t colour) {
  if (plmod.ialias != 0) LEGLINE(A, IA, plmod.aliastx, colour, 1, 80);
  else LEGLINE(A, IA, txt::Pad(kCaptions[size_t(mode)], 27), colour, 1, 27);
}

// False when ESC was pressed or an error is pending.
bool Poll() {
  if (ERRFLG()) return false;
  ESCCHK();
  return !ERRFLG();
}

bool InWindow(double x, double y) { return x >= pwl.xmin && x <= pwl.xmax && y >= pwl.ymin && y <= pwl.ymax; }

double GpX(const Real* A, int32_t rs) { return double(A[rs + gw::X]) + A[rs + gw::XLS]; }
double GpY(const Real* A, int32_t rs) { return double(A[rs + gw::Y]) + A[rs + gw::YLS]; }

// Zone (i,j) exists and is not null.
bool LiveZone(Real* A, int32_t* IA, int32_t i, int32_t j) {
  return i >= 1 && j >= 1 && i <= grd.izones && j <= grd.jzones && !ZNULL(A, IA, GPREC(i, j));
}

// Text of length n at least the field width, so that nothing is cut.
void Text(Real* A, int32_t* IA, double x, double y, const std::string& text, int32_t field, int32_t colour) {
  TEXTCOL(A, IA, x, y, std::max<int32_t>(field, int32_t(text.size())), text, colour);
}

// The fixity code string of a grid point, and the codes it uses.
std::string FixCodes(int32_t flags, std::array<bool, kFixCodes>& used) {
  const bool fx = (flags & gf::FIXX) != 0, fy = (flags & gf::FIXY) != 0;
  const bool skew = (flags & gf::LOCALAX) != 0;
  std::string s;
  auto add = [&](Fix f) {
    s += kFixCode[size_t(f)];
    used[size_t(f)] = true;
  };
  if (fx && fy) add(kB);
  else if (fx) add(skew ? kSh : kX);
  else if (fy) add(skew ? kN : kY);
  if (flags & gf::FIXPP) add(kP);
  if (flags & gf::FIXSAT) add(kS);
  if (flags & gf::FIXNWPP) add(kG);
  if (flags & gf::SEEPAGE) add(kE);
  if (flags & gf::FIXTEMP) add(kT);
  return s;
}

// Modes 1, 2, 3 and 5: the loop over the zones or grid points.
void GridLoop(Real* A, int32_t* IA, int32_t mode, int32_t colour) {
  const int32_t imax = mode == 1 ? grd.izones : grd.izones + 1;
  const int32_t jmax = mode == 1 ? grd.jzones : grd.jzones + 1;
  std::array<bool, kFixCodes> used{};
  for (int32_t i = 1; i <= imax; ++i) {
    for (int32_t j = 1; j <= jmax; ++j) {
      if (!Poll()) return;
      const int32_t rs = GPREC(i, j);
      const int32_t flags = IA[rs + gw::FLAGS];
      if (flags & gf::NULLGP) continue;
      const bool zone = LiveZone(A, IA, i, j);
      if (mode == 1 && !zone) continue;
      double px = GpX(A, rs), py = GpY(A, rs);
      double cx = 0, cy = 0;
      if (i <= grd.izones && j <= grd.jzones) ZONECG(A, IA, GPINDEX(i, j), cx, cy);
      if (mode == 1) {
        px = cx;
        py = cy;
      }
      if (mode != 3 && zone) {
        px = 0.9 * px + 0.1 * cx;
        py = 0.9 * py + 0.1 * cy;
      }
      if (!InWindow(px, py)) continue;
      if (mode == 1 || mode == 2) {
        Text(A, IA, px, py, std::to_string(i) + "," + std::to_string(j), 7, colour);
      } else if (mode == 3) {
        if (flags & gf::MARKED) MKCROSS(A, IA, px, py, colour, 1);
      } else {
        const std::string codes = FixCodes(flags, used);
        if (!codes.empty()) Text(A, IA, px, py, codes, 0, colour);
      }
    }
  }
  if (mode != 5) return;
  for (int f = 0; f < kFixCodes; ++f) {
    if (ERRFLG()) return;
    if (used[size_t(f)]) LEGLINE(A, IA, txt::Pad(kFixKey[size_t(f)], 27), colour, 1, 27);
  }
}

// True when rec is still a record of the list headed by head (linked through word 0).
bool InList(const int32_t* IA, int32_t head, int32_t rec) {
  for (int32_t r = head; r != 0; r = IA[r]) {
    if (r == rec) return true;
  }
  return false;
}

}  // namespace

bool HistoryLocationsItem() { return plps.ihsopt == 0 || hpo.count == 0; }

// Writes the number of one history at its location: the grid point, next to it for a
// grid-point quantity, the zone centroid for a zone quantity, the structural node, or the
// midpoint of the structural element. Histories without a location draw nothing.
static void HISLOC(Real* A, int32_t* IA, int32_t number) {
  if (ERRFLG()) return;
  int32_t input = 0, rec = 0;
  HISFIND(A, IA, number, input, rec);
  if (rec == 0 || input == 1) return;
  if (IA[rec + hr::CODE] <= 0) return;  // a model-wide quantity has no place
  const int32_t fg = gdev.ifgcol;
  int32_t colour = fg;
  double x = 0, y = 0;
  const int32_t kind = IA[rec + hr::KIND];
  const int32_t nodes = mp.istpnt != 0 ? IA[mp.istpnt + stb::NODES] : 0;
  if (kind == hk::NODE) {
    const int32_t node = IA[rec + hr::I];
    if (!InList(IA, nodes, node)) return;
    x = A[node + sn::X];
    y = A[node + sn::Y];
  } else if (kind == hk::ELEMENT) {
    const int32_t el = IA[rec + hr::I];
    if (mp.istpnt == 0 || !InList(IA, IA[mp.istpnt + stb::ELEMS], el)) return;
    const int32_t n1 = IA[el + se::END1], n2 = IA[el + se::END2];
    if (!InList(IA, nodes, n1) || !InList(IA, nodes, n2)) return;
    x = 0.5 * (double(A[n1 + sn::X]) + A[n2 + sn::X]);
    y = 0.5 * (double(A[n1 + sn::Y]) + A[n2 + sn::Y]);
  } else {
    const int32_t i = IA[rec + hr::I], j = IA[rec + hr::J];
    if (i < 1 || j < 1 || i > grd.izones + 1 || j > grd.jzones + 1) return;
    const int32_t rs = GPREC(i, j);
    x = GpX(A, rs);
    y = GpY(A, rs);
    if (LiveZone(A, IA, i, j)) {
      double cx = 0, cy = 0;
      ZONECG(A, IA, GPINDEX(i, j), cx, cy);
      const std::string head = HISTITLE(IA, 0, rec, 5);
      if (std::find(kGridPointNames.begin(), kGridPointNames.end(), head) != kGridPointNames.end()) {
        x = 0.9 * x + 0.1 * cx;
        y = 0.9 * y + 0.1 * cy;
        colour = std::max(fg - 1, 0);
      } else {
        x = cx;
        y = cy;
      }
    }
  }
  if (InWindow(x, y)) Text(A, IA, x, y, std::to_string(number), 0, colour);
}

// Joins the grid points of each attachment in the current pen, with a '+' at each point.
static void ATTMARK(Real* A, int32_t* IA) {
  for (int32_t r = mp.iatpnt; r != 0; r = IA[r + atw::LINK]) {
    bool first = true;
    auto visit = [&](int32_t offset) {
      if (!Poll()) return;
      const int32_t rs = GPRECOF(offset);
      if (IA[rs + gw::FLAGS] & gf::NULLGP) return;
      const double x = GpX(A, rs), y = GpY(A, rs);
      const int32_t pen = first ? kPenUp : kPenDown;
      first = false;
      PENPLOT(A, IA, x, y, pen);
      MKPLUS(A, IA, x, y, gks.ipncol, gks.ipnsty);
      PENPLOT(A, IA, x, y, pen);
    };
    if (IA[r + atw::MEMBERS] != 0) {
      for (int32_t m = IA[r + atw::MEMBERS]; m != 0 && !ERRFLG(); m = IA[m + amw::LINK]) visit(IA[m + amw::GP]);
    } else if (IA[r + atw::SLAVE] != 0) {
      // A tied point and its two masters, in the order of the record.
      for (const int w : {atw::SLAVE, atw::M1, atw::M2}) visit(IA[r + w]);
    }
    if (ERRFLG()) return;
  }
}

void GRIDANNO(Real* A, int32_t* IA, int32_t mode) {
  if (ERRFLG() || mode < 1 || mode > 6) return;
  const int32_t colour = mode == 6 ? gks.ipncol : gdev.ifgcol;
  Caption(A, IA, mode, colour);
  if (ERRFLG()) return;
  if (mode == 6) {
    ATTMARK(A, IA);
  } else if (mode == 4) {
    if (hpo.count > 0) {
      for (int32_t k = 0; k < hpo.count && k < kHistoryListMax && !ERRFLG(); ++k) HISLOC(A, IA, hpo.list[k]);
    } else {
      for (int32_t l = hst.ihsnum; l != 0 && !ERRFLG(); l = IA[l + hn::LINK]) HISLOC(A, IA, IA[l + hn::NUMBER]);
    }
  } else {
    GridLoop(A, IA, mode, colour);
  }
}
