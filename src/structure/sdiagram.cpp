// Distribution diagrams along a connected structure: panels across the elements, or in
// line mode a graph of the values against the distance walked along the structure.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "frame/console.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/stateregistry.h"
#include "frame/text.h"
#include "graphics/device.h"
#include "graphics/graph.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "grid/recaddr.h"
#include "plot/plot.h"
#include "records/gridrec.h"
#include "records/structrec.h"
#include "records/gpb.h"
#include "structure/splot.h"
#include "structure/structure.h"

// Draws the distribution of one quantity along a connected structure. SDIAGRAM collects the
// elements of the structure, finds an end to start from, fixes the scale from the largest value in
// view and walks from node to node, passing elements to Piece. Piece either draws a panel with
// SDRAWPAN or, in line mode, adds points through SPROFPT to the shared series, which SPROFILE then
// graphs. The series must be restarted before the first piece, and STRUCID must run before
// structure numbers are compared.
static void SDRAWPAN(Real* A, int32_t* IA, double x1, double y1, double x2, double y2, double d1,
                     double d2, int32_t colour, int32_t style);
// Declared ahead, like SDRAWPAN, because Piece calls both before their definitions.
static void SPROFPT(double x, double y, double value, int32_t mode);

namespace {

// Both name tables are indexed by q - 7, so q must lie from 7 to 21: 7 is the axial force, 9 the
// moment and 16 the axial force to yield ratio.
const char* const kShortName[15] = {"Axial Force", "Shear Force", "Moment",      "Ang. Vel.",   "Ang. Disp.",
                                    "X-Velocity",  "Y-Velocity",  "X-Disp.",     "Y-Disp.",     "Ax. F-Y Rat",
                                    "Shear Disp.", "Norm Disp.",  "Sp. Norm Fc", "Sp.Shear Fc", "Axial Strn."};
const char* const kLongName[15] = {"Axial Force",         "Shear Force",        "Moment",
                                   "Angular Velocity",    "Angular Displacement", "X-Velocity",
                                   "Y-Velocity",          "X-Displacement",     "Y-Displacement",
                                   "Axial Yield-Fraction", "Shear Displacement", "Normal Displacement",
                                   "Normal Spring Force", "Shear Spring Force", "Axial Strain"};

// The profile series of the last line-mode diagram: (distance, value) per point, and the
// builder's previous point and running distance.
struct ProfileSeries {
  std::vector<std::pair<double, double>> points;
  double px = 0, py = 0, dist = 0;
  bool operator==(const ProfileSeries&) const = default;
};
// Kept between calls and emptied when the next line-mode walk begins, so the last series stays
// available to SPROFCOUNT and ProfileSeriesState.
ProfileSeries series;

double NX(const Real* A, int32_t n) { return A[n + sn::X]; }
double NY(const Real* A, int32_t n) { return A[n + sn::Y]; }
bool InWindow(double x, double y) { return x >= pwl.xmin && x <= pwl.xmax && y >= pwl.ymin && y <= pwl.ymax; }

// Type word number of an element: its subtype (strip as 6) or its family.
int32_t TypeWord(const int32_t* IA, int32_t e) {
  const int32_t sub = IA[e + se::SUBTYPE];
  if (sub != 0) return sub == est::STRIP ? 6 : sub;
  return IA[e + se::FAMILY];
}

// The words are packed in fields of five: n = 2 takes characters 5 to 9, which is "cable". Numbers
// outside 1 to 6 give five blanks, so legend widths hold.
std::string Slot(const char* words, int32_t n) {
  if (n < 1 || n > 6) return "     ";
  return std::string(words + 5 * (n - 1), 5);
}

// Selector 0 lets everything through. Selecting a family also takes in its elements with a
// subtype.
bool TypeFilter(const int32_t* IA, int32_t e) {
  const int32_t t = plmod.istsel;
  return t == 0 || t == IA[e + se::FAMILY] || t == IA[e + se::SUBTYPE];
}

// Largest minus smallest x over the grid points.
double GridWidth(const Real* A) {
  double lo = 1e300, hi = -1e300;
  for (int32_t j = 1; j <= grd.jgpts; ++j)
    for (int32_t i = 1; i <= grd.igpts; ++i) {
      const int32_t rs = GPREC(i, j);
      // The coordinate is held in two parts, which are added in double before comparing.
      const double x = double(A[rs + gw::X]) + A[rs + gw::XLS];
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
  // With no grid points the limits stay crossed, and the width is 0.
  return hi >= lo ? hi - lo : 0.0;
}

// One element from its near node to its far node with the values there.
void Piece(Real* A, int32_t* IA, int32_t nearNode, int32_t farNode, double vNear, double vFar, double scale) {
  const double x1 = NX(A, nearNode), y1 = NY(A, nearNode), x2 = NX(A, farNode), y2 = NY(A, farNode);
  // Line mode takes unscaled values and adds both ends. A node shared by two elements therefore
  // enters twice at the same distance, and a jump in value shows as a vertical step.
  if (plps.iline != 0) {
    SPROFPT(x1, y1, vNear, 0);
    SPROFPT(x2, y2, vFar, 0);
  } else {
    SDRAWPAN(A, IA, x1, y1, x2, y2, vNear * scale, vFar * scale, gks.ipncol, gks.ipnsty);
  }
}

}  // namespace

// Profile series of a line-mode diagram: mode -1 starts it at (x, y), other modes append
// (distance so far, value).
static void SPROFPT(double x, double y, double value, int32_t mode) {
  // Starting only records the position and adds no point; the value is ignored.
  if (mode == -1) {
    series.points.clear();
    series.px = x;
    series.py = y;
    series.dist = 0;
    return;
  }
  // Distance is summed along the path: from (0, 0) by (3, 4) to (3, 10) the points lie at 5 and
  // 11.
  series.dist += std::hypot(x - series.px, y - series.py);
  series.points.emplace_back(series.dist, value);
  series.px = x;
  series.py = y;
}

int32_t SPROFCOUNT() { return int32_t(series.points.size()); }

StateObject ProfileSeriesState() { return StateObjectOf<series>(); }

// The profile series' graph.
static void SPROFILE(Real* A, int32_t* IA, int32_t q, int32_t s, int32_t start, int32_t startNode) {
  double xmin = 1e20, xmax = -1e20, ymin = 1e20, ymax = -1e20;
  for (const auto& [d, v] : series.points) {
    xmin = std::min(xmin, d);
    xmax = std::max(xmax, d);
    ymin = std::min(ymin, v);
    ymax = std::max(ymax, v);
  }
  // The range of the points goes into the shared glim before GRAXES and GRPLOT are called.
  glim.xmin = xmin;
  glim.xmax = xmax;
  glim.ymin = ymin;
  glim.ymax = ymax;
  if (ERRFLG()) return;
  LEGLINE(A, IA, std::string(27, ' '), 2, 1, 27);
  LEGLINE(A, IA, txt::Pad(txt::Pad(kLongName[q - 7], 20) + " vs", 27), 2, 1, 27);
  LEGLINE(A, IA, "  Distance from Node " + ff::I(IA[startNode + sn::NUMBER], 5) + " ", 2, 1, 27);
  LEGLINE(A, IA, txt::Pad("    on " + Slot("beam cablepile rockblinerstrip", TypeWord(IA, start)) + " " + ff::I(s, 3), 27),
          2, 1, 27);
  if (cdev.ipldev == kDevScreen && gdev.igrmod == 4) GRMODE(6);
  GRAXES(A, IA);
  GRPLOT(A, IA, 0, 0, -1);
  for (const auto& [d, v] : series.points) {
    if (ERRFLG()) break;
    GRPLOT(A, IA, d, v, 3);
  }
  // This closing call is made even when the loop above stopped on an error.
  GRPLOT(A, IA, 0, 0, 4);
}

// Panel of one element from the near end to the far end with signed offsets d1, d2
// along the left normal.
static void SDRAWPAN(Real* A, int32_t* IA, double x1, double y1, double x2, double y2, double d1, double d2,
                     int32_t colour, int32_t style) {
  const double l = std::hypot(x2 - x1, y2 - y1);
  // An element of almost no length has no usable normal, and the division below would fail.
  if (l < 1e-20) return;
  // For an element from (0, 0) to (2, 0) the normal is (0, 1), so a positive offset lies above it.
  const double nx = (y1 - y2) / l, ny = (x2 - x1) / l;
  const double x3 = x1 + d1 * nx, y3 = y1 + d1 * ny;  // P2
  const double x4 = x2 + d2 * nx, y4 = y2 + d2 * ny;  // P3
  if (plmod.ifill == 0) {
    PENPLOT(A, IA, x1, y1, kPenUp);
    PENPLOT(A, IA, x3, y3, kPenDown);
    PENPLOT(A, IA, x4, y4, kPenDown);
    PENPLOT(A, IA, x2, y2, kPenDown);
    PENPLOT(A, IA, x1, y1, kPenDown);
    return;
  }
  // Offsets on the same side, or one of them zero, form a single quadrilateral. With opposite
  // signs the outline would cross itself, so it is filled as two triangles meeting on the axis.
  if (d1 * d2 >= 0) {
    const double px[4] = {x1, x3, x4, x2}, py[4] = {y1, y3, y4, y2};
    FILLPOLY(A, IA, px, py, 4, colour, style);
  } else {
    // Where the offset line P2-P3 crosses the element's axis.
    double zx = 0, zy = 0;
    // Vertical lines have no finite slope and are solved separately. In the general case, axis (0,
    // 0) to (4, 0) with offsets 1 and -3 gives slopes 0 and -1, and the crossing at (1, 0).
    if (x1 == x2) {
      if (x3 == x4) return;
      zx = x1;
      zy = y3 + (y4 - y3) * (zx - x3) / (x4 - x3);
    } else if (x3 == x4) {
      zx = x3;
      zy = y1 + (y2 - y1) * (zx - x1) / (x2 - x1);
    } else {
      const double sa = (y2 - y1) / (x2 - x1), ca = y1 - sa * x1;
      const double sb = (y4 - y3) / (x4 - x3), cb = y3 - sb * x3;
      if (sa == sb) return;
      zx = (cb - ca) / (sa - sb);
      zy = sa * zx + ca;
    }
    const double ax[3] = {x1, x3, zx}, ay[3] = {y1, y3, zy};
    const double bx[3] = {zx, x4, x2}, by[3] = {zy, y4, y2};
    FILLPOLY(A, IA, ax, ay, 3, colour, style);
    FILLPOLY(A, IA, bx, by, 3, colour, style);
  }
  // The current pen is saved, pen 0, 0 draws the two end lines of the filled panel, and the saved
  // pen is put back.
  int32_t kc = 0, ks = 0;
  GETPEN(kc, ks);
  SETPEN(A, IA, 0, 0);
  PENPLOT(A, IA, x1, y1, kPenUp);
  PENPLOT(A, IA, x3, y3, kPenDown);
  PENPLOT(A, IA, x4, y4, kPenUp);
  PENPLOT(A, IA, x2, y2, kPenDown);
  SETPEN(A, IA, kc, ks);
}

// Both s and mode are also results: s becomes 0 when no element carries that number, and mode can
// change from 2 to 3.
void SDIAGRAM(Real* A, int32_t* IA, int32_t q, int32_t& s, int32_t& mode) {
  STRUCID(A, IA);
  if (ERRFLG()) return;
  std::vector<int32_t> carrying;  // the elements carrying s, newest first
  for (int32_t e = mp.istpnt != 0 ? IA[mp.istpnt + stb::ELEMS] : 0; e != 0; e = IA[e + se::LINK])
    if (STRUCNUM(IA[e + se::NUMBER]) == s) carrying.push_back(e);
  if (carrying.empty()) {
    s = 0;
    return;
  }
  const int32_t first = carrying.front();
  // Start element: the first with a free end (an end no other element of s shares).
  auto freeEnd = [&](int32_t node) {
    int n = 0;
    for (int32_t e : carrying) n += IA[e + se::END1] == node || IA[e + se::END2] == node;
    // The element itself counts once, so a total of 1 means a free end. A closed ring has none,
    // and the walk then starts at END1 of the first element.
    return n <= 1;
  };
  int32_t start = first, startNode = IA[first + se::END1];
  for (int32_t e : carrying) {
    if (freeEnd(IA[e + se::END1])) {
      start = e;
      startNode = IA[e + se::END1];
      break;
    }
    if (freeEnd(IA[e + se::END2])) {
      start = e;
      startNode = IA[e + se::END2];
      break;
    }
  }
  // Largest value in view.
  for (int32_t e = IA[mp.istpnt + stb::ELEMS]; e != 0; e = IA[e + se::LINK]) IA[e + se::VISITED] = 0;
  bool inView = false;
  double vmax = 0;
  for (int32_t e : carrying) {
    if (!TypeFilter(IA, e)) continue;
    double v[2] = {0, 0};
    SVALUE(A, IA, e, q, v[0], v[1]);
    const int32_t ends[2] = {IA[e + se::END1], IA[e + se::END2]};
    for (int k = 0; k < 2; ++k) {
      if (!InWindow(NX(A, ends[k]), NY(A, ends[k]))) continue;
      inView = true;
      // The largest magnitude wins but keeps its sign, and end nodes outside the window do not
      // take part.
      if (std::fabs(v[k]) > std::fabs(vmax)) vmax = v[k];
    }
  }
  const bool line = plps.iline != 0;
  if (vmax != 0) {
    // The largest value is drawn one twentieth as long as the wider of window and grid. With
    // widths 40 and 20 that is 2; for a maximum of 500 the scale is 0.004, and a value of 250 is
    // offset by 1.
    const double l = std::max((pwl.xmax - pwl.xmin) / 20.0, GridWidth(A) / 20.0);
    // Both -1e20 and 0 mean that no maximum is set. The value found is stored in plmod, so a later
    // diagram uses the same scale unless it is reset.
    if (plmod.pltmax == -1e20 || plmod.pltmax == 0) plmod.pltmax = std::fabs(vmax);
    double scale = l / plmod.pltmax;
    // Values at the start element's near and far ends.
    double v1 = 0, v2 = 0;
    SVALUE(A, IA, start, q, v1, v2);
    const bool fromEnd1 = startNode == IA[start + se::END1];
    int32_t nearNode = startNode, farNode = fromEnd1 ? IA[start + se::END2] : IA[start + se::END1];
    const double dx = NX(A, farNode) - NX(A, nearNode), dy = NY(A, farNode) - NY(A, nearNode);
    const double len = std::hypot(dx, dy);
    // The sign keeps positive values on the same side whichever end the walk starts from. Going
    // right, the left normal points up and -1 turns it down; going left, the normal already points
    // down.
    const double sign = len != 0 && (dx > 0 || dy > 0.99 * len) ? -1.0 : 1.0;
    scale *= sign;
    if (line) SPROFPT(NX(A, nearNode), NY(A, nearNode), fromEnd1 ? v1 : v2, -1);
    Piece(A, IA, nearNode, farNode, fromEnd1 ? v1 : v2, fromEnd1 ? v2 : v1, scale);
    if (ERRFLG()) return;
    // Walk on from the far node, one element at a time.
    int32_t prev = start, current = farNode;
    double moment = 1.0;
    for (;;) {
      int32_t k = 0;
      for (int32_t e : carrying)
        if (TypeFilter(IA, e) && e != start && e != prev && IA[e + se::VISITED] == 0 &&
            (IA[e + se::END1] == current || IA[e + se::END2] == current)) {
          k = e;
          break;
        }
      if (k == 0) break;
      // Neighbours joined END1 to END1 or END2 to END2 run in opposite directions, which reverses
      // the sign of the moment. The factor carries on, so a second reversal restores it.
      if (q == 9 && (IA[k + se::END1] == IA[prev + se::END1] || IA[k + se::END2] == IA[prev + se::END2]))
        moment = -moment;
      SVALUE(A, IA, k, q, v1, v2);
      // SVALUE gives values for END1 and END2, so they are swapped when the element is entered at
      // END2.
      const bool atEnd1 = IA[k + se::END1] == current;
      nearNode = current;
      farNode = atEnd1 ? IA[k + se::END2] : IA[k + se::END1];
      Piece(A, IA, nearNode, farNode, moment * (atEnd1 ? v1 : v2), moment * (atEnd1 ? v2 : v1), scale);
      if (ERRFLG()) return;
      ESCCHK();
      if (ERRFLG()) return;
      // Marking the element is what makes the walk end, even on a closed loop.
      IA[k + se::VISITED] = 1;
      prev = k;
      current = farNode;
    }
  }
  if (line) {
    // A structure that added no point has no graph (the last series is not shown again).
    if (vmax != 0) SPROFILE(A, IA, q, s, start, startNode);
    return;
  }
  if (!inView) {
    // The change from 2 to 3 goes back to the caller through the reference.
    if (mode == 2 && vmax == 0 && plmod.ifill != 0) mode = 3;
    return;
  }
  if (mode != 1 && mode != 2) return;
  int32_t c = gks.ipncol;
  if (plmod.ifill != 0) c = cdev.ipldev == kDevScreen ? 10 : 2;
  if (mode == 2) {
    // The block flag is raised for the heading line alone and lowered before the next one.
    if (plmod.ifill != 0) plmod.iblock = 1;
    LEGLINE(A, IA, txt::Pad(txt::Pad(kShortName[q - 7], 11) + " on", 27), gks.ipncol, gks.ipnsty, 27);
    if (plmod.ifill != 0) plmod.iblock = 0;
    LEGLINE(A, IA, "Structure      Max. Value  ", c, 1, 27);
  }
  // The yield ratio is shown without its sign.
  const double shown = q == 16 ? std::fabs(vmax) : vmax;
  LEGLINE(A, IA,
          "#" + ff::I(s, 2) + " (" + Slot("Beam CablePile RockbLinerStrip", TypeWord(IA, first)) + ")    " +
              ff::E(shown, 11, 3, 1) + " ",
          c, 1, 27);
}
