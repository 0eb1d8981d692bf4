// The principal-stress item (stress, estress, vstress and the extra-variable tensor) and the
// plasticity-state item.
#include "plot/pstress.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>

#include "bridge/dravplot.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/geometry.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "graphics/device.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "graphics/plotlife.h"
#include "graphics/pspage.h"
#include "grid/recaddr.h"
#include "grid/zonegeom.h"
#include "listing/zonequant.h"
#include "models/modelif.h"
#include "models/plugin.h"
#include "models/propdict.h"
#include "plot/items.h"
#include "plot/plot.h"
#include "plot/plstate.h"
#include "records/gridrec.h"
#include "records/gpb.h"

namespace {

// Draws principal-stress crosses and plasticity-state symbols for what lies inside the plot
// window. For the crosses, ForEachItem loads one tensor at a time into the shared record prstr and
// ZPSTRESS adds the principal values, which the callback reads before the next item overwrites
// them. PSTRESS makes that walk once to find the range, derives the drawing scale from it, and
// then walks again to draw. PLASTATE works separately: it draws symbols zone by zone, noting the
// codes it meets, and writes their legend lines afterwards.
bool FrontEnd() { return cdev.ipldev == kDevFrontEnd; }

bool InWindow(double x, double y) {
  return x >= pwl.xmin && x <= pwl.xmax && y >= pwl.ymin && y <= pwl.ymax;
}

// The first 27 characters of a caption, blank-padded.
std::string Caption27(std::string_view title) { return txt::Pad(title, 30).substr(0, 27); }

// Runs f for every item inside the window with prstr holding its stresses, position and
// principal values; stops when f returns false.
template <class F>
void ForEachItem(Real* A, int32_t* IA, F f) {
  // The sign of the first selector says where the tensor lives: positive in gridpoint records,
  // negative in zone records, zero for the zone's own averaged stresses. Hence the absolute values
  // when the words are read.
  const int32_t* w = tps.ExTensorWords;
  const int32_t nx = grd.izones, ny = grd.jzones;
  // A tensor held in record words: entry GPINDEX + selector is word selector - 1.
  auto fromWords = [&](int32_t rs) {
    prstr.sxx = A[rs - 1 + std::abs(w[0])];
    prstr.syy = A[rs - 1 + std::abs(w[1])];
    prstr.sxy = A[rs - 1 + std::abs(w[2])];
  };
  if (w[0] > 0) {
    for (int32_t j = 1; j <= ny + 1; ++j)
      for (int32_t i = 1; i <= nx + 1; ++i) {
        const int32_t rs = GPREC(i, j);
        if ((IA[rs + gw::FLAGS] & gf::NULLGP) != 0) continue;
        // The cast makes the sum of the coordinate and its second part run in double.
        const double x = double(A[rs + gw::X]) + A[rs + gw::XLS];
        const double y = double(A[rs + gw::Y]) + A[rs + gw::YLS];
        if (!InWindow(x, y)) continue;
        prstr.x = x;
        prstr.y = y;
        fromWords(rs);
        ZPSTRESS();
        if (!f()) return;
      }
    return;
  }
  for (int32_t j = 1; j <= ny; ++j)
    for (int32_t i = 1; i <= nx; ++i) {
      const int32_t rs = GPREC(i, j);
      if (ZNULL(A, IA, rs)) continue;
      double x = 0, y = 0;
      ZONECG(A, IA, GPINDEX(i, j), x, y);
      if (!InWindow(x, y)) continue;
      prstr.x = x;
      prstr.y = y;
      if (w[0] != 0) {
        fromWords(rs);
      } else {
        const ZoneStress s = ZSTRAVG(A, IA, rs);
        prstr.sxx = s.sxx;
        prstr.syy = s.syy;
        prstr.sxy = s.sxy;
        // Applies to the zone's own stresses only, not to tensors from record words. Compression
        // is negative, so adding PP reduces it: -100 with a PP of 30 becomes -70. The shear
        // component is unchanged.
        if (tps.ieffst == 1) {
          prstr.sxx += A[rs + gw::PP];
          prstr.syy += A[rs + gw::PP];
        }
      }
      ZPSTRESS();
      if (!f()) return;
    }
}

// The pen of the tension pass.
void TensionPen(Real* A, int32_t* IA) { SETPEN(A, IA, gdev.igrmod == 4 ? 2 : 4, gks.ipnsty); }

// Colour of a state code: the table's, colour 1 for codes 1-5 on a monochrome screen.
int32_t StateColour(int32_t n) {
  if (cdev.ipldev == kDevScreen && gdev.igrmod == 6 && n >= 1 && n <= 5) return 1;
  return kPlasticityStates[n].colour;
}

void StateSymbol(Real* A, int32_t* IA, int32_t n, double x, double y) {
  // The test must come before StateColour, which indexes the 12-entry table unchecked; codes read
  // from zones can fall outside it.
  if (n < 0 || n > 11) return;
  const int32_t c = StateColour(n);
  switch (kPlasticityStates[n].marker) {
    case '*': MKSTAR(A, IA, x, y, c, 1); break;
    case 'X': MKCROSS(A, IA, x, y, c, 1); break;
    case 'o': MKCIRCLE(A, IA, x, y, c, 1); break;
    case '+': MKPLUS(A, IA, x, y, c, 1); break;
    case '#': MKHASH(A, IA, x, y, c, 1); break;
    case '^': MKUP(A, IA, x, y, c, 1); break;
    case '.': MKDOT(A, IA, x, y, c, 1); break;
    case 'v': MKDOWN(A, IA, x, y, c, 1); break;
    // Codes 0 and 9 to 11 have no marker and draw nothing here.
    default: break;
  }
}

// Position of "state" in a model's property block (0 when the model has none).
int32_t StatePosition(Real* A, int32_t* IA, int32_t model, std::map<int32_t, int32_t>& cache) {
  // One dictionary lookup serves all zones of a model; a result of 0 is cached as well.
  if (auto it = cache.find(model); it != cache.end()) return it->second;
  int32_t m = model, k = 0, result = 0, flag = 0;
  std::string name = txt::Pad("state", 12);
  // The lookup can change badtok, which belongs to the command being parsed, so it is put back
  // afterwards.
  const int32_t badtok = tok.badtok;
  PROPDICT(A, IA, 6, m, k, result, name, flag);
  tok.badtok = badtok;
  if (flag != 0) result = 0;
  cache[model] = result;
  return result;
}

}  // namespace

// Centre and radius of Mohr's circle: sxx -10, syy -4 and sxy 4 give c = -7, r = 5, s1 = -2 and s2
// = -12. Thus s1 is never below s2. With no shear and equal normal stresses each direction is
// principal, and the angle is set to 0.
void ZPSTRESS() {
  const double c = 0.5 * (prstr.sxx + prstr.syy);
  const double d = 0.5 * (prstr.sxx - prstr.syy);
  const double r = std::sqrt(d * d + prstr.sxy * prstr.sxy);
  prstr.s1 = c + r;
  prstr.s2 = c - r;
  prstr.a = (d == 0.0 && prstr.sxy == 0.0) ? 0.0 : 0.5 * VECANGLE(prstr.sxy, d);
}

// Widens the in-plane pair to take in szz: -2 and -12 with szz -15 become -2 and -15. The angle is
// left as it was.
void PRSORDER() {
  prstr.s1 = std::max(prstr.s1, prstr.szz);
  prstr.s2 = std::min(prstr.s2, prstr.szz);
}

// If nothing lies in the window, maxabs stays 0 and the other two keep their starting values.
void PRSRANGE(Real* A, int32_t* IA, double& maxabs, double& max, double& min) {
  maxabs = 0;
  max = -1e25;
  min = 1e25;
  ForEachItem(A, IA, [&] {
    maxabs = std::max({maxabs, std::fabs(prstr.s2), std::fabs(prstr.s1)});
    max = std::max({max, prstr.s2, prstr.s1});
    min = std::min({min, prstr.s2, prstr.s1});
    return true;
  });
}

// One cross on a paper or screen device, in the pass of prstr.
static void PRSCROSS(Real* A, int32_t* IA) {
  const double x = prstr.x, y = prstr.y;
  for (int k = 1; k <= 2; ++k) {
    const double s = k == 1 ? prstr.s1 : prstr.s2;
    const double t = k == 1 ? prstr.a : prstr.a + 0.5 * std::numbers::pi;
    const double h = std::fabs(s) / 2.0 * prstr.scale;
    const double dx = h * std::cos(t), dy = h * std::sin(t);
    // Compression, or zero, is a plain line in pass 1; tension is a pair of outward arrows in pass
    // 2. A cross with mixed signs is therefore completed over both passes.
    if (s <= 0.0) {
      if (prstr.pass != 1) continue;
      PENPLOT(A, IA, x - dx, y - dy, kPenUp);
      PENPLOT(A, IA, x + dx, y + dy, kPenDown);
    } else if (prstr.pass == 2) {
      DRARROW(A, IA, x, y, dx, dy);
      DRARROW(A, IA, x, y, -dx, -dy);
    }
  }
}

// One cross sent to the front end.
static void PRSDRAV() {
  DrawDravTensor(prstr.x, prstr.y, prstr.s1 * prstr.scale, prstr.s2 * prstr.scale, prstr.a);
}

void PRSDRAW(Real* A, int32_t* IA) {
  // Two passes let the pen change once between all the lines and all the arrows, instead of within
  // each cross. The front end receives a whole tensor in one call and needs a single pass.
  const int32_t passes = FrontEnd() ? 1 : 2;
  for (int32_t p = 1; p <= passes; ++p) {
    bool stopped = false;
    ForEachItem(A, IA, [&] {
      prstr.pass = p;
      ESCCHK();
      if (ERRFLG()) {
        stopped = true;
        return false;
      }
      if (FrontEnd()) PRSDRAV();
      else PRSCROSS(A, IA);
      return true;
    });
    // Returning false from the callback ends only the walk, so the outer loop needs its own test.
    if (stopped || ERRFLG()) return;
    TensionPen(A, IA);
  }
}

void PSTRESS(Real* A, int32_t* IA, std::string_view caption) {
  if (ERRFLG()) return;
  SETPEN(A, IA, gdev.igrmod == 16 || gdev.igrmod == 18 ? 9 : 1, gks.ipnsty);
  // On paper and screen, the largest stress spans 5% of the longer window side: a window 100 wide
  // with a maximum of 200 gives 5 / 200 = 0.025.
  double scale = FrontEnd() ? 1.0 : 0.05 * std::max(pwl.xmax - pwl.xmin, pwl.ymax - pwl.ymin);
  if (plmod.ialias != 0) LEGLINE(A, IA, plmod.aliastx, gks.ipncol, 1, 80);
  else LEGLINE(A, IA, Caption27(caption), gks.ipncol, 1, 27);
  double maxabs = 0, vmax = 0, vmin = 0;
  PRSRANGE(A, IA, maxabs, vmax, vmin);
  if (ERRFLG()) return;
  if (plmod.pltmax > 0) LEGLINE(A, IA, "Scaled to Max = " + ff::E(plmod.pltmax, 11, 3, 1), gks.ipncol, 1, 27);
  else plmod.pltmax = maxabs;
  if (plmod.pltmax != 0) scale /= plmod.pltmax;
  prstr.scale = scale;
  const int32_t own = gks.ipncol;
  // A positive extreme is tension and gets pen 4; otherwise the line keeps the item's own pen.
  LEGLINE(A, IA, "Max. Value = " + ff::E(vmax, 11, 3, 1) + "   ", vmax > 0 ? 4 : own, 1, 27);
  LEGLINE(A, IA, "Min. Value = " + ff::E(vmin, 11, 3, 1) + "   ", vmin > 0 ? 4 : own, 1, 27);
  PLTSCBAR(A, IA, scale);
  PRSDRAW(A, IA);
}

void PLASTATE(Real* A, int32_t* IA, std::string_view caption) {
  if (ERRFLG()) return;
  LEGLINE(A, IA, Caption27(caption), gks.ipncol, 1, 27);
  // Built-in and plug-in codes are noted apart because their legend texts come from different
  // sources. If two plug-in models show the same code, the one met last supplies its text.
  std::array<bool, 12> builtin{};
  std::array<int32_t, 12> dllModel{};  // model number of a plug-in code met, 0 none
  std::map<int32_t, int32_t> positions;
  for (int32_t j = 1; j <= grd.jzones; ++j)
    for (int32_t i = 1; i <= grd.izones; ++i) {
      ESCCHK();
      if (ERRFLG()) return;
      const int32_t rs = GPREC(i, j);
      const int32_t model = IA[rs + gw::MODEL];
      double x = 0, y = 0;
      ZONEMID(A, IA, rs, x, y);
      if (!InWindow(x, y)) continue;
      int32_t n = 0;
      if (ISDLLMOD(model)) {
        const int32_t b = IA[rs + gw::PROPS];
        // Codes above 11 are drawn and listed as 11, the last table entry; a zone with no property
        // block counts as 0.
        n = b > 0 ? std::min<int32_t>(IA[b + 1], 11) : 0;
        if (n >= 1) dllModel[n] = model;
      } else {
        const int32_t p = StatePosition(A, IA, model, positions);
        if (p == 0) continue;
        const double v = A[IA[rs + gw::PROPS] + p - 1];
        // Rounds the stored number to a code, so 1.7 becomes 2 and 2.4 stays 2. The clamp keeps
        // the cast within 32 bits, and a value that is not finite counts as 0.
        n = std::isfinite(v) ? static_cast<int32_t>(std::clamp(std::trunc(v + 0.5), -1e9, 1e9)) : 0;
        if (n >= 1 && n <= 11) builtin[n] = true;
      }
      // A hidden code has already been flagged in builtin, so the legend loop for those codes
      // repeats this test.
      if (plps.nopast != 0 && IsPastYieldState(n)) continue;
      StateSymbol(A, IA, n, x, y);
    }
  if (cdev.ipldev == kDevHpgl) {
    // In HP-GL, SM without a character ends symbol mode, so later pen moves are not marked.
    if (std::FILE* f = PlotUnit()) std::fputs("sm;\r\n", f);
  }
  for (int32_t n = 1; n <= 11; ++n) {
    if (!builtin[n] || (plps.nopast != 0 && IsPastYieldState(n))) continue;
    LEGLINE(A, IA, txt::Pad(kPlasticityStates[n].legend, 27), StateColour(n), 1, 27);
  }
  for (int32_t n = 1; n <= 11; ++n) {
    if (dllModel[n] == 0) continue;
    LEGLINE(A, IA, txt::Pad(GetDllModelStateNames(n, dllModel[n], 27), 27), StateColour(n), 1, 27);
  }
}
