// The PLOT command: help, the passes over the item list (replay of the last PLOT, replot
// after a zoom), and the item loop with its option and modifier parsers; each item is
// drawn through its row of the item table.
#include <string>

#include "bridge/dravplot.h"
#include "records/config.h"
#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "talo/talo.h"
#include "graphics/device.h"
#include "graphics/graph.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "graphics/legend.h"
#include "graphics/plotlife.h"
#include "graphics/screen.h"
#include "grid/recaddr.h"
#include "interface/intplot.h"
#include "listing/listing.h"
#include "listing/zonequant.h"
#include "plot/contour.h"
#include "plot/histplot.h"
#include "plot/items.h"
#include "plot/itemtable.h"
#include "plot/plot.h"
#include "plot/plotcmd.h"
#include "records/gpb.h"
#include "state/history.h"
#include "structure/splot.h"

namespace {

PlotItemOverride itemOverride = nullptr;

// The default pen of an item on the current device.
void DefaultPen(Real* A, int32_t* IA) {
  int32_t colour = 2;
  switch (cdev.ipldev) {
    case kDevScreen:
    case kDevRecord: colour = gdev.icolsc != 0 ? 10 : 1; break;
    case kDevDxf: colour = 15; break;
    case kDevFrontEnd: colour = 10; break;
    default: break;
  }
  SETPEN(A, IA, colour, 1);
}

// Per-command state at the start of a pass.
void ResetPass(Real* A, int32_t* IA) {
  SETPEN(A, IA, 0, 0);
  plps.iline = 0;
  plps.iabsol = 0;
  plps.invers = 0;
  plps.hold = 0;
  plps.nopast = 0;
  plps.nplitm = 0;
  plps.noscal = 0;
  plps.ihsopt = 0;
  plps.tokbnd = 400;
  scrf.igraph = 0;
  hpo = HistoryPlotOptions{};  // also the x history, reversals and curve pens of the last PLOT
  greq = GraphRequest{};
  csleg.skipZero = 0;
  csleg.pending = 0;
}

// Per-item state before the item word is read.
void ResetItem(Real* A, int32_t* IA) {
  const std::string alias = plmod.aliastx;
  plmod = PlotItemModifiers{};
  plmod.aliastx = alias;  // the alias text lasts; ialias selects it
  errs.iercod = 0;
  csleg.levelBelow = 0;
  csleg.levelAbove = 0;
  plps.nplitm += 1;
  zqs.icntreq = 0;
  zqs.ivalchk = 0;
  DefaultPen(A, IA);
}

bool SinglePhase() { return cfg.igwflo != 0; }
bool AnyFlow() { return cfg.igwflo != 0 || cfg.itpflo != 0; }

// Configuration errors of an item, raised after its options and modifiers.
err::Code ConfigError(int32_t code) {
  switch (code) {
    case pit::HEAD:
      if (!SinglePhase()) return err::kNoFlowConfig;
      return mset.gravy == 0 ? err::kHeadNeedsGravity : err::kUnreported;
    case pit::FLOW:
    case pit::SATURATION:
    case pit::FMODULUS: return AnyFlow() ? err::kUnreported : err::kNoFlowConfig;
    case pit::FTENSION: return SinglePhase() ? err::kUnreported : err::kNoFlowConfig;
    case pit::NWPP:
    case pit::NWFLOW: return cfg.itpflo != 0 ? err::kUnreported : err::kNoFlowConfig;
    case pit::TEMPERATURE: return cfg.itherm != 0 ? err::kUnreported : err::kNoThermalConfig;
    case pit::VSXX:
    case pit::VSXY:
    case pit::VSYY:
    case pit::VSZZ:
    case pit::VSTRESS: return cfg.idynam != 0 ? err::kUnreported : err::kNoDynamicConfig;
    default: return err::kUnreported;
  }
}

// Draws one item through its row of the item table; k is the current token position
// (items that read tokens advance it).
void DrawItem(Real* A, int32_t* IA, int32_t code, int32_t& k, const std::string& name) {
  if (itemOverride != nullptr && itemOverride(A, IA, code, k)) return;
  if (const PlotItemRoutine draw = PlotItemFor(code).draw) draw(A, IA, code, k, name);
}

}  // namespace

void SetPlotItemOverride(PlotItemOverride routine) { itemOverride = routine; }

namespace {

// plot help, plot ?, plot ITEM help: the dictionaries, nothing drawn. True when asked.
bool Help(Real* A, int32_t* IA) {
  int p = 0;
  KWFIND("help %", p);
  if (p == 0) KWFIND("? %", p);
  tok.badtok = 0;
  tok.nomore = 0;
  if (p == 0) return false;
  if (p == 2) {
    DICTHELP(kPlotItemDictionary, 2, 1);
    return true;
  }
  int code = 0;
  KWMATCH(kPlotItemDictionary, p - 1, code);
  int32_t k = p;
  if (tok.badtok == 0) {
    int32_t opt[3] = {0, 0, 0};
    switch (code) {
      case pit::HISTORY:
      case pit::TABLE: HISPLOPT(A, IA, k); break;
      case pit::IFACE: {
        int32_t c = 0;
        INTPLKEY(A, IA, k, c);
        break;
      }
      case pit::STRUCTURE: SPLTOPT(A, IA, k, opt); break;
      case pit::APPLY: AVECPLT(A, IA, k, code, opt); break;
      case pit::FAIL: FAILOPT(A, IA, k); break;
      default: break;
    }
  }
  if (ERRFLG()) return true;
  k = p;
  PLTMOD(A, IA, k);
  tok.nomore = 0;
  tok.badtok = 0;
  return true;
}

// The parser flags cleared before a parser is asked.
void ClearFlags() {
  tok.badtok = 0;
  tok.nomore = 0;
}

// Items that a graph does not rule out.
bool GraphItem(int32_t code) {
  return code == pit::HISTORY || code == pit::HOLD || code == pit::LABEL || code == pit::DXF ||
         code == pit::OVERLAY || code == pit::FOS;
}

// The item loop of a pass. Returns false at the end of the list, true when the pass
// restarts on the replayed command.
enum class PassEnd { Done, Replay };

PassEnd Items(Real* A, int32_t* IA, int32_t start, bool firstPass) {
  int32_t k = start - 1;
  for (;;) {
    if (ERRFLG()) return PassEnd::Done;
    ResetItem(A, IA);
    if (firstPass && plps.nplitm == 1) TIMELEG(A, IA);
    if (ERRFLG()) return PassEnd::Done;
    ++k;
    if (k >= plps.tokbnd) return PassEnd::Done;
    const int32_t at = k;  // the item word
    int code = 0;
    if (TOKEN(k).empty()) {
      if (k == 2 && firstPass) return PassEnd::Replay;
      if (k != 2) return PassEnd::Done;
      CLRERR();
      code = pit::GRID;
    } else {
      ClearFlags();
      KWMATCH(kPlotItemDictionary, k, code);
      if (tok.badtok != 0) code = 0;
    }
    zqs.i3dstr = (code == pit::SSR3D || code == pit::SSI3D) ? 1 : 0;
    if (code == pit::PORO && cfg.igwflo != 0 && cfg.itpflo == 0) code = 0;
    std::string name(12, ' ');
    if (code == pit::HYST) {
      ++k;
      HYSPLOT(A, IA, k, name);
      if (ERRFLG()) return PassEnd::Done;
      if (tok.badtok != 0) {
        RAISE(err::kBadKeyword);
        return PassEnd::Done;
      }
    }
    if (code == 0) {
      ClearFlags();
      PLTPROP(A, IA, k, name);
      if (ERRFLG()) return PassEnd::Done;
      if (tok.badtok == 0) {
        code = pit::PROPERTY;
        zqs.ivalchk = 1;
      } else {
        ClearFlags();
        int32_t n = 0;
        EXVARTOK(A, IA, k, n);
        if (ERRFLG()) return PassEnd::Done;
        if (tok.badtok == 0) {
          code = pit::EXTRA;
          plmod.opt[0] = n;
        } else {
          tok.lstarg = k - 1;
          RAISE(err::kBadKeyword);
          return PassEnd::Done;
        }
      }
    }
    if (code == pit::NOHEADER || code == pit::HOLD) plps.nplitm -= 1;  // not counted
    if (code == pit::NOHEADER) plset.ilgoff = 1;
    if (code == pit::FAIL && plps.nplitm != 1) {
      tok.lstarg = at - 1;
      RAISE(err::kBadKeyword);
      return PassEnd::Done;
    }
    // Options, then modifiers.
    for (;;) {
      ClearFlags();
      int32_t kk = k + 1;
      AVECPLT(A, IA, kk, code, plmod.opt);
      if (ERRFLG()) return PassEnd::Done;
      if (tok.badtok != 0 || tok.nomore != 0) {
        k = kk - 1;
        break;
      }
      k = kk;
    }
    if (k >= plps.tokbnd) k = plps.tokbnd - 1;
    for (;;) {
      ClearFlags();
      int32_t kk = k + 1;
      PLTMOD(A, IA, kk);
      if (ERRFLG()) {
        k = kk;
        break;
      }
      if (tok.badtok != 0 || tok.nomore != 0) break;
      k = kk;
    }
    ClearFlags();
    if (scrf.igraph != 0 && plps.nplitm > 1 && !GraphItem(code)) continue;
    if (code == pit::HOLD) {
      if (cdev.ipldev != gdev.ihcdev) plps.hold = 1;
      continue;
    }
    if (scrf.igraph == 0 && plps.nplitm == 1) PLOTLIM(A, IA);
    if (code == pit::NOSCALE) plps.noscal = 1;
    if (!ERRFLG()) {
      if (const err::Code e = ConfigError(code)) {
        tok.lstarg = at - 1;
        RAISE(e);
        return PassEnd::Done;
      }
    }
    // A failed modifier ends the command: the item draws nothing.
    if (ERRFLG()) return PassEnd::Done;
    DrawItem(A, IA, code, k, name);
    if (ERRFLG()) return PassEnd::Done;
  }
}

}  // namespace

void PLOTCMD(Real* A, int32_t* IA) {
  if (Help(A, IA)) return;
  ctl = ContourLabels{};
  bool open = true;   // the pass opens the plot
  bool first = true;  // first pass of the command
  for (;;) {
    int p = 0;
    KWFIND("nohead %", p);
    ClearFlags();
    if (p != 0) plset.ilgoff = 1;
    int32_t start = 2;
    int n = 0;
    KWMATCH("pen %", 2, n);
    if (tok.badtok == 0) {
      if (plset.iplrep == 0) {
        COPYDEV();
        if (ERRFLG()) return;
      }
      start = 3;
    }
    ClearFlags();
    if (open) {
      PLOTOPEN(A, IA);
      open = false;
    }
    PassEnd end = PassEnd::Done;
    if (!ERRFLG()) {
      ResetPass(A, IA);
      end = Items(A, IA, start, first);
    }
    if (end == PassEnd::Replay) {
      RESTPLOTLINE();
      tok.inplin = tok.toktxt.substr(0, 80);
      first = false;
      continue;
    }
    if (!ERRFLG()) {
      PLOTEND(A, IA, plps.hold);
      plps.iline = 0;
    } else if (cdev.ipldev == kDevFrontEnd) {
      SendPlotEndMark();  // the front end learns that the plot ended with an error
    }
    // The legend setting holds again after every plot, also after an error.
    plset.ilgoff = 1 - plset.ilegon;
    PLOTCLOS(A, IA);
    if (!ERRFLG() && scrf.ireplt != 0 && plset.ireplot != 0) {
      open = true;
      first = true;
      continue;
    }
    return;
  }
}
