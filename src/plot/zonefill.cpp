// Items that colour whole zones: the marked regions, the constitutive models and the
// block item (one colour per distinct zone value, or per plasticity state).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "frame/alloc.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "graphics/device.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "grid/range.h"
#include "grid/recaddr.h"
#include "listing/zonequant.h"
#include "models/propdict.h"
#include "plot/items.h"
#include "plot/plot.h"
#include "plot/plstate.h"
#include "records/gridrec.h"
#include "records/gpb.h"

static void REGFILL(Real* A, int32_t* IA, int32_t i, int32_t j, int32_t colour, int32_t e);

namespace {

constexpr int32_t kMaxBlockClasses = 39;

// Position 1..m of a count in a colour cycle of m entries; the remainder is taken
// non-negative so that any count lands inside the colour order.
int32_t CyclePos(int64_t c, int64_t m) { return int32_t(((c % m) + m) % m) + 1; }

// Fill colour of a count (region number, model class, value class).
int32_t ClassColour(int64_t c) { return plps.icntcol[CyclePos(c, gdev.icolsc != 0 ? 13 : 3) - 1]; }

std::string Field27(std::string_view s) {
  std::string t(s.substr(0, std::min<size_t>(s.size(), 27)));
  t.resize(27, ' ');
  return t;
}

// The caption line of the region and model items.
void Caption(Real* A, int32_t* IA, std::string_view text) {
  const int32_t colour = gdev.icolsc != 0 ? 10 : 1;
  if (plmod.ialias != 0) LEGLINE(A, IA, plmod.aliastx, colour, 1, 80);
  else LEGLINE(A, IA, Field27(text), colour, 1, 27);
}

// False when ESC was pressed (or an error is pending).
bool Poll() {
  if (ERRFLG()) return false;
  ESCCHK();
  return !ERRFLG();
}

void FillZone(Real* A, int32_t* IA, int32_t rs, int32_t colour, int32_t shade) {
  ZCORNER(A, IA, rs);
  FILLPOLY(A, IA, gks.zx + 1, gks.zy + 1, 4, colour, shade);
}

bool StateTitle(std::string_view title) {
  std::string_view t = title.substr(0, std::min<size_t>(title.size(), 27));
  if (t.substr(0, std::min<size_t>(t.size(), 5)) != "state") return false;
  return t.find_first_not_of(' ', 5) == std::string_view::npos;
}

// Class of a value in state mode: the integer part of v + 1; an elastic zone (v = 0) on
// PostScript is class 0.
int64_t StateClass(double v) {
  if (v == 0.0 && cdev.ipldev == kDevPostScript) return 0;
  const double c = std::trunc(v + 1.0);
  constexpr double lim = double(std::numeric_limits<int32_t>::max());
  return int64_t(std::clamp(std::isnan(c) ? 0.0 : c, -lim, lim));
}

std::string StateText(double v) {
  const double t = std::trunc(v);
  const int32_t code = t >= 1 && t <= 8 ? int32_t(t) : 0;
  return Field27(kPlasticityStates[size_t(code)].blockText);
}

}  // namespace

void MARKREG(Real* A, int32_t* IA) {
  if (ERRFLG()) return;
  Caption(A, IA, "Marked Regions");
  if (ERRFLG()) return;
  CORNOFF(A, IA);
  const int32_t nx = grd.izones, ny = grd.jzones;
  for (int32_t i = 1; i <= nx + 1; ++i)
    for (int32_t j = 1; j <= ny + 1; ++j) {
      const int32_t rs = GPREC(i, j);
      IA[rs + gw::SCRATCH] = 0;
      IA[rs + gw::FLAGS] &= ~gf::SELECTED;
    }
  int32_t e = 0;
  for (int32_t i = 1; i <= nx; ++i)
    for (int32_t j = 1; j <= ny; ++j) {
      if (!Poll()) return;
      const int32_t rs = GPREC(i, j);
      if (ZNULL(A, IA, rs) || IA[rs + gw::SCRATCH] != 0) continue;
      ++e;
      REGFILL(A, IA, i, j, ClassColour(e), e);
      if (ERRFLG()) return;
    }
}

// The marked region holding zone (i,j) in colour, shade e (region number e).
static void REGFILL(Real* A, int32_t* IA, int32_t i, int32_t j, int32_t colour, int32_t e) {
  if (ERRFLG()) return;
  int32_t pc = 0, ps = 0;
  GETPEN(pc, ps);
  SETPEN(A, IA, colour, e);
  int32_t i1 = 0, i2 = 0, j1 = 0, j2 = 0;
  RNGFLOOD(A, IA, i, j, i1, i2, j1, j2, 0);
  i2 = std::min(i2, grd.izones);
  j2 = std::min(j2, grd.jzones);
  for (int32_t ii = i1; ii <= i2 && !ERRFLG(); ++ii)
    for (int32_t jj = j1; jj <= j2; ++jj) {
      if (!Poll()) break;
      const int32_t rs = GPREC(ii, jj);
      if (!(IA[rs + gw::FLAGS] & gf::SELECTED) || IA[rs + gw::SCRATCH] != 0) continue;
      FillZone(A, IA, rs, colour, e);
      IA[rs + gw::SCRATCH] = 1;
    }
  SETPEN(A, IA, pc, ps);
}

void MODELPLT(Real* A, int32_t* IA) {
  if (ERRFLG()) return;
  Caption(A, IA, "Material model");
  if (ERRFLG()) return;
  CORNOFF(A, IA);
  // Every model met gets its own class, in the order of the scan.
  std::vector<int32_t> models;
  for (int32_t i = 1; i <= grd.izones; ++i)
    for (int32_t j = 1; j <= grd.jzones; ++j) {
      if (!Poll()) return;
      const int32_t rs = GPREC(i, j);
      if (ZNULL(A, IA, rs)) continue;
      const int32_t m = IA[rs + gw::MODEL];
      auto at = std::find(models.begin(), models.end(), m);
      const bool fresh = at == models.end();
      if (fresh) {
        models.push_back(m);
        at = models.end() - 1;
      }
      const int32_t c = int32_t(at - models.begin()) + 1;
      const int32_t colour = ClassColour(c);
      if (fresh) {
        int32_t model = m, k = 0, result = 0, flag = 0;
        std::string name(12, ' ');
        if (m >= 0) PROPDICT(A, IA, 5, model, k, result, name, flag);
        else UDMPROP(A, IA, 5, model, k, result, name, flag, 0);
        if (ERRFLG()) return;
        name.resize(12, ' ');
        plmod.iblock = 1;
        LEGLINE(A, IA, name + std::string(15, ' '), colour, c + 1, 27);
        plmod.iblock = 0;
      }
      FillZone(A, IA, rs, colour, c + 1);
    }
}

void ZBLOCK(Real* A, int32_t* IA, std::string_view caption) { ZBLOCK(A, IA, gw::SCRATCH + 1, caption); }

void ZBLOCK(Real* A, int32_t* IA, int32_t word, std::string_view title) {
  if (ERRFLG()) return;
  const bool state = StateTitle(title);
  const bool ps = cdev.ipldev == kDevPostScript;
  plmod.iblock = 0;
  if (plmod.ialias != 0) LEGLINE(A, IA, plmod.aliastx, gks.ipncol, 1, 80);
  else LEGLINE(A, IA, Field27(title), gks.ipncol, 1, 27);
  plmod.iblock = 1;
  if (ERRFLG()) return;
  CORNOFF(A, IA);

  // Classes in the order met; order[] lists them by ascending value.
  std::vector<double> values;
  std::vector<int32_t> order;
  auto colourAndShade = [&](int64_t c, double v, int32_t& colour, int32_t& shade) {
    colour = ClassColour(c);
    shade = state && v == 0.0 && ps ? 0 : plps.icntcol[CyclePos(c, 13) - 1];
  };
  for (int32_t i = 1; i <= grd.izones; ++i)
    for (int32_t j = 1; j <= grd.jzones; ++j) {
      if (!Poll()) return;
      const int32_t rs = GPREC(i, j);
      if (ZNULL(A, IA, rs)) continue;
      if (zqs.ivalchk != 0 && A[rs + gw::SCRATCH + 1] < 0) continue;
      const double v = A[rs + word - 1];
      int64_t c = 0;
      const auto at = std::find(values.begin(), values.end(), v);
      if (at != values.end()) {
        c = (at - values.begin()) + 1;
      } else if (int32_t(values.size()) >= kMaxBlockClasses) {
        continue;
      } else {
        values.push_back(v);
        c = int64_t(values.size());
        size_t p = order.size();
        order.push_back(0);
        while (p > 0 && values[size_t(order[p - 1] - 1)] > v) {
          order[p] = order[p - 1];
          --p;
        }
        order[p] = int32_t(c);
      }
      if (state) c = StateClass(v);
      int32_t colour = 0, shade = 0;
      colourAndShade(c, v, colour, shade);
      FillZone(A, IA, rs, colour, shade);
    }

  for (int32_t k : order) {
    if (ERRFLG()) return;
    const double v = values[size_t(k - 1)];
    const int64_t c = state ? StateClass(v) : k;
    int32_t colour = 0, shade = 0;
    colourAndShade(c, v, colour, shade);
    const std::string text = state ? StateText(v) : ff::E(v, 12, 3, 1) + std::string(15, ' ');
    LEGLINE(A, IA, text, colour, shade, 27);
  }
}
