// The PLOT command: help, the passes over the item list (replay of the last PLOT, replot
// after a zoom), the item loop with its option and modifier parsers, and the items.
#include <string>

#include "bridge/bridge.h"
#include "bridge/dravplot.h"
#include "flow/flow.h"
#include "flow/plotitems.h"
#include "frame/config.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "frame/commands.h"
#include "graphics/device.h"
#include "graphics/graph.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "graphics/legend.h"
#include "graphics/plotlife.h"
#include "graphics/screen.h"
#include "grid/plotitems.h"
#include "grid/recaddr.h"
#include "interface/intplot.h"
#include "listing/zonequant.h"
#include "models/hyst.h"
#include "plot/contour.h"
#include "plot/gridanno.h"
#include "plot/items.h"
#include "plot/plot.h"
#include "plot/plotcmd.h"
#include "plot/vecfill.h"
#include "records/gridrec.h"
#include "solver/fos.h"
#include "state/gpb.h"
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

struct QuantityItem {
  int32_t code;
  int32_t quantity;
  const char* contour;
  const char* profile;  // nullptr: no profile variant
  int32_t profileCode;
};

constexpr QuantityItem kQuantityItems[] = {
    {pit::SXX, zqSxx, "XX-stress contours", "XX-stress", zqSxx},
    {pit::SYY, zqSyy, "YY-stress contours", "YY-stress", zqSyy},
    {pit::SXY, zqSxy, "XY-stress contours", "XY-stress", zqSxy},
    {pit::MOHR, zqMohr, "M-C Strength/Stress Ratios", "M-C Strength/Stress Ratios", 1},
    {pit::HOEK, zqHoek, "H-B Strength/Stress Ratios", "H-B Strength/Stress Ratios", 1},
    {pit::TCONT, zqTcont, "Tension Region Contour", nullptr, 0},
    {pit::SANDIA, zqSandia, "Sandia Safety Factor", nullptr, 0},
    {pit::SZZ, zqSzz, "ZZ-stress contours", "ZZ-stress", zqSzz},
    {pit::SDIF, zqSdif, "Princ. Stress Dif. contours", "Principal Stress Difference", zqSdif},
    {pit::PERMEABILITY, zqPermeability, "Permeability", nullptr, 0},
    {pit::SIG1, zqSig1, "Maximum principal stress", "Max. Stress", zqSig1},
    {pit::SIG2, zqSig2, "Minimum principal stress", "Min. Stress", zqSig2},
    {pit::THETA, zqTheta, "Angle of minimum stress", "Angle of minimum stress", zqTheta},
    {pit::SSR, zqSsr, "Max. shear strain-rate", "Max. shear strain-rate", zqSsr},
    {pit::SSR3D, zqSsr, "Max. shear strain-rate", "Max. shear strain-rate", zqSsr},
    {pit::SSI, zqSsi, "Max. shear strain increment", "Max. shear strain increment", zqSsi},
    {pit::SSI3D, zqSsi, "Max. shear strain increment", "Max. shear strain increment", zqSsi},
    {pit::VSR, zqVsr, "Volumetric strain rate", "Volumetric strain rate", zqVsr},
    {pit::VSI, zqVsi, "Volumetric strain increment", "Volumetric strain increment", zqVsi},
    {pit::HEAD, zqHead, "Head", "Head", zqHead},
    {pit::VSXX, zqVsxx, "Viscous SXX-Stress Contours", "Viscous XX-Stress", zqVsxx},
    {pit::VSXY, zqVsxy, "Viscous SXY-Stress Contours", "Viscous XY-Stress", zqVsxy},
    {pit::VSYY, zqVsyy, "Viscous SYY-Stress Contours", "Viscous YY-Stress", zqVsyy},
    {pit::VSZZ, zqVszz, "Viscous SZZ-Stress Contours", "Viscous ZZ-Stress", zqVszz},
    {pit::ESXX, zqEsxx, "Effec. SXX-Stress Contours", "Effective XX-Stress", zqEsxx},
    {pit::ESXY, zqEsxy, "Effec. SXY-Stress Contours", "Effective XY-Stress", zqEsxy},
    {pit::ESYY, zqEsyy, "Effec. SYY-Stress Contours", "Effective YY-Stress", zqEsyy},
    {pit::ESZZ, zqEszz, "Effec. SZZ-Stress Contours", "Effective ZZ-Stress", zqEszz},
    {pit::MASS, zqMass, "Inertial Mass Contours", nullptr, 0},
};

const QuantityItem* FindQuantity(int32_t code) {
  for (const QuantityItem& q : kQuantityItems)
    if (q.code == code) return &q;
  return nullptr;
}

bool SinglePhase() { return cfg.igwflo != 0; }
bool AnyFlow() { return cfg.igwflo != 0 || cfg.itpflo != 0; }
bool CreepVelocity() { return cfg.icreep != 0 && sc.crdt != 0; }

// Configuration errors of an item, raised after its options and modifiers.
int32_t ConfigError(int32_t code) {
  switch (code) {
    case pit::HEAD:
      if (!SinglePhase()) return 78;
      return mset.gravy == 0 ? 95 : 0;
    case pit::FLOW:
    case pit::SATURATION:
    case pit::FMODULUS: return AnyFlow() ? 0 : 78;
    case pit::FTENSION: return SinglePhase() ? 0 : 78;
    case pit::NWPP:
    case pit::NWFLOW: return cfg.itpflo != 0 ? 0 : 78;
    case pit::TEMPERATURE: return cfg.itherm != 0 ? 0 : 86;
    case pit::VSXX:
    case pit::VSXY:
    case pit::VSYY:
    case pit::VSZZ:
    case pit::VSTRESS: return cfg.idynam != 0 ? 0 : 117;
    default: return 0;
  }
}

// A field item: contour or, with the line modifier, a profile.
void Field(Real* A, int32_t* IA, int32_t source, int32_t mode, int32_t profileCode, const char* contour,
           const char* profile) {
  if (plps.iline != 0 && profile != nullptr) PROFPLOT(A, IA, source, profileCode, profile);
  else CONTOUR(A, IA, source, mode, contour);
}

constexpr int32_t kGridPoint = 1, kZone = 2;

// The factor-of-safety legend line.
void FosLine(Real* A, int32_t* IA) {
  std::string line;
  if (sc.fosval == 0) line = "FOS not calculated";
  else if (fos.ifosint == 0) line = "Factor of Safety " + ff::F(sc.fosval, 5, 2);
  else line = "Factor of Safety (Est.) " + ff::F(sc.fosval, 5, 2);
  line.resize(30, ' ');
  LEGLINE(A, IA, line, gks.ipncol, gks.ipnsty, 30);
}

void StrengthLegend(Real* A, int32_t* IA, int32_t code) {
  auto line = [&](std::string s) {
    s.resize(30, ' ');
    LEGLINE(A, IA, s, gks.ipncol, gks.ipnsty, 30);
  };
  if (code == pit::MOHR) {
    line("    Friction = " + ff::E(plset.pltfri, 11, 4) + " ");
    line("    Cohesion = " + ff::E(plset.pltcoh, 11, 4) + " ");
    line("    Tension  = " + ff::E(plset.pltten < 0 ? 0.0 : plset.pltten, 11, 4) + " ");
  } else if (code == pit::HOEK) {
    line("ucs=" + ff::E(plset.ucs, 9, 2) + " m=" + ff::F(plset.hbm, 4, 1) + " s=" + ff::F(plset.hbs, 4, 2));
  } else if (code == pit::SANDIA) {
    line("ucs=" + ff::E(plset.ucs, 11, 3));
  }
}

// Draws one item; k is the current token position (items that read tokens advance it).
void DrawItem(Real* A, int32_t* IA, int32_t code, int32_t& k, const std::string& name) {
  if (itemOverride != nullptr && itemOverride(A, IA, code, k)) return;
  int32_t* opt = plmod.opt;
  if (const QuantityItem* q = FindQuantity(code)) {
    zqs.icntqty = q->quantity;
    zqs.icntreq = 1;
    if (code == pit::TCONT) plmod.itcont = 1;
    if (code == pit::PERMEABILITY && plmod.iblock != 0) {
      ZCONVAL(A, IA);
      ZBLOCK(A, IA, gw::SCRATCH + 1, q->contour);
    } else {
      Field(A, IA, gw::SCRATCH, code == pit::MASS ? kGridPoint : kZone, q->profileCode, q->contour, q->profile);
    }
    StrengthLegend(A, IA, code);
    return;
  }
  switch (code) {
    case pit::XVELOCITY:
    case pit::YVELOCITY: {
      const bool x = code == pit::XVELOCITY;
      if (CreepVelocity()) {
        zqs.icntqty = x ? zqXvelocity : zqYvelocity;
        zqs.icntreq = 1;
        Field(A, IA, gw::SCRATCH, kGridPoint, x ? 8 : 9, x ? "X-velocity contours" : "Y-velocity contours",
              x ? "X-vel" : "Y-vel");
      } else {
        Field(A, IA, x ? gw::XVEL : gw::YVEL, kGridPoint, x ? 8 : 9, x ? "X-velocity contours" : "Y-velocity contours",
              x ? "X-vel" : "Y-vel");
      }
      return;
    }
    case pit::XDISPLACEMENT:
      Field(A, IA, gw::XDISP, kGridPoint, 6, "X-displacement contours", "X-disp");
      return;
    case pit::YDISPLACEMENT:
      Field(A, IA, gw::YDISP, kGridPoint, 7, "Y-displacement contours", "Y-disp");
      return;
    case pit::PP:
      if (AnyFlow()) Field(A, IA, OPTW(cfg.ofgpp), kGridPoint, 1, "Pore pressure contours", "Pore press");
      else Field(A, IA, gw::PP, kZone, 21, "Pore pressure contours", "Pore press");
      return;
    case pit::TEMPERATURE: Field(A, IA, OPTW(cfg.oftemp), kGridPoint, 8, "Temperature", "Temperature"); return;
    case pit::SATURATION: Field(A, IA, OPTW(cfg.ofsat), kGridPoint, 2, "Saturation contours", "Saturation"); return;
    case pit::FMODULUS:
      Field(A, IA, OPTW(cfg.offmod), kGridPoint, 2, "Fluid modulus contours", "Fluid modulus");
      return;
    case pit::FTENSION:
      Field(A, IA, OPTW(cfg.ofgwfs), kGridPoint, 2, "Fluid tens. limit contours", "Fluid tensile limit");
      return;
    case pit::NWPP: Field(A, IA, OPTW(cfg.oftp2), kGridPoint, 1, "nw-Pore pressure contours", "nw-Pore press"); return;
    case pit::PORO:
      if (cfg.itpflo != 0) Field(A, IA, OPTW(cfg.oftpor), kZone, 1, "Poro", "Poro");
      return;
    case pit::WPERMEABILITY:
      if (cfg.itpflo != 0) Field(A, IA, OPTW(cfg.oftp4), kZone, 1, "wpermeability", "wpermeability");
      return;
    case pit::DENSITY:
      zqs.icntqty = 50;
      if (plmod.iblock != 0) ZBLOCK(A, IA, gw::DENS + 1, "Density");
      else CONTOUR(A, IA, gw::DENS, kZone, "Density");
      return;
    case pit::VELOCITY:
      if (CreepVelocity()) {
        VELVEC(A, IA);
        VECPLOT(A, IA, gw::SCRATCH + 1, gw::SCRATCH + 2, "Velocity vectors", 0);
      } else {
        VECPLOT(A, IA, gw::XVEL + 1, gw::YVEL + 1, "Velocity vectors", 0);
      }
      return;
    case pit::DISPLACEMENT: VECPLOT(A, IA, gw::XDISP + 1, gw::YDISP + 1, "Displacement vectors", 0); return;
    case pit::RFORCE:
      ReactionForceVectors(A, IA);
      VECPLOT(A, IA, gw::SCRATCH + 1, gw::SCRATCH + 2, "Reaction forces", 1);
      return;
    case pit::FLOW:
      if (SinglePhase()) FLOWVEC(A, IA);
      else NWFLOWV(A, IA, 1);
      VECPLOT(A, IA, -(gw::SCRATCH + 1), gw::SCRATCH + 2, "Flow vectors", 0);
      return;
    case pit::NWFLOW:
      NWFLOWV(A, IA, 2);
      VECPLOT(A, IA, -(gw::SCRATCH + 1), gw::SCRATCH + 2, "nw-Flow vectors", 0);
      return;
    case pit::GRID:
    case pit::BOUNDARY: {
      int32_t kind = code == pit::GRID ? 1 : 2;
      if (opt[0] != 0) kind = opt[1] != 0 ? kind * 2 + 2 : kind * 2 + 1;
      GRIDPLOT(A, IA, kind);
      return;
    }
    case pit::STRESS:
      tps.ieffst = 0;
      PSTRESS(A, IA, "Principal stresses");
      return;
    case pit::ESTRESS:
      tps.ieffst = 1;
      PSTRESS(A, IA, "Effective Principal Stress");
      tps.ieffst = 0;
      return;
    case pit::VSTRESS:
      // The viscous stresses are zone values: a negative first selector.
      tps = TensorPlotSource{{-cfg.ofdsxx, cfg.ofdsyy, cfg.ofdsxy}, 0};
      PSTRESS(A, IA, "Viscous Principal Stresses");
      tps = TensorPlotSource{};
      return;
    case pit::WATER: WTPLOT(A, IA); return;
    case pit::PLASTICITY: PLASTATE(A, IA, "Plasticity Indicator"); return;
    case pit::HISTORY:
      // Not the first item, or no numbers: the history locations on the grid.
      if (HistoryLocationsItem()) GRIDANNO(A, IA, 4);
      else HISTPLOT(A, IA, k);
      return;
    case pit::TABLE:
      plps.iline = 1;
      TABPLOT(A, IA, k);
      return;
    case pit::BEAM: SELPLOT(A, IA, 1, opt[0], opt[1]); return;
    case pit::CABLE: SELPLOT(A, IA, 2, opt[0], opt[1]); return;
    case pit::PILE: SELPLOT(A, IA, 3, opt[0], opt[1]); return;
    case pit::ROCKBOLT: SELPLOT(A, IA, 4, opt[0], opt[1]); return;
    case pit::LINER: SELPLOT(A, IA, 5, opt[0], opt[1]); return;
    case pit::SUPPORT: SELPLOT(A, IA, 6, opt[0], opt[1]); return;
    case pit::STRIP: SELPLOT(A, IA, 7, opt[0], opt[1]); return;
    case pit::CFORCE: SELPLOT(A, IA, 8, opt[0], opt[1]); return;
    case pit::APPLY:
      APPLYPLT(A, IA, opt[0]);
      plst.iplmreq = 1;
      return;
    case pit::MODEL: MODELPLT(A, IA); return;
    case pit::REGION: MARKREG(A, IA); return;
    case pit::GROUP: GRPPLOT(A, IA); return;
    case pit::NUMBER: GRIDANNO(A, IA, 1); return;
    case pit::GNUMBER: GRIDANNO(A, IA, 2); return;
    case pit::MARK: GRIDANNO(A, IA, 3); return;
    case pit::FIX: GRIDANNO(A, IA, 5); return;
    case pit::ATTACH: GRIDANNO(A, IA, 6); return;
    case pit::IFACE:
      INTPLOT(A, IA, opt[0], opt[1]);
      scrf.igraph = 0;
      return;
    case pit::STRUCTURE:
      SPLOT(A, IA, opt[0], opt[1], opt[2]);
      scrf.igraph = 0;
      return;
    case pit::FAIL: FAILOPT(A, IA, k); return;
    case pit::SLINE: STRMPLOT(A, IA); return;
    case pit::TRACK: TRKPLOT(A, IA); return;
    case pit::ISOMAX: ISOMAX(A, IA); return;
    case pit::ISOMIN: ISOMIN(A, IA); return;
    case pit::RISOMAX: ISOMAXR(A, IA); return;
    case pit::RISOMIN: ISOMINR(A, IA); return;
    case pit::LABEL: LBLDRAW(A, IA, k); return;
    case pit::DXF:
      OVDXFNAM(A, IA, k);
      OVDXF(A, IA);
      return;
    case pit::OVERLAY: OVUSER(A, IA); return;
    case pit::FOS: FosLine(A, IA); return;
    case pit::SRATIO:
      // The force ratio of each grid point.
      zqs.icntqty = zqSratio;
      zqs.icntreq = 1;
      CONTOUR(A, IA, gw::SCRATCH, kGridPoint, "Force Ratio Contours");
      return;
    case pit::HYST:
      zqs.icntqty = 50;
      if (plps.iline != 0) PROFPLOT(A, IA, gw::SCRATCH, 1, name, 12);
      else if (plmod.iblock != 0) ZBLOCK(A, IA, name + std::string(18, ' '));
      else CONTOUR(A, IA, gw::SCRATCH, kZone, name);
      return;
    case pit::PROPERTY:
      zqs.icntqty = 50;
      if (name.rfind("jangle", 0) == 0) UJPLOT(A, IA, gw::SCRATCH, name);
      else if (plmod.iblock != 0) ZBLOCK(A, IA, name);
      else CONTOUR(A, IA, gw::SCRATCH, kZone, name);
      return;
    case pit::EXTRA: EXVECPLT(A, IA, opt[0], opt[1], opt[2]); return;
    default: return;  // pen, scale: nothing to draw
  }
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
        RAISE(4);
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
          RAISE(4);
          return PassEnd::Done;
        }
      }
    }
    if (code == pit::NOHEADER || code == pit::HOLD) plps.nplitm -= 1;  // not counted
    if (code == pit::NOHEADER) plset.ilgoff = 1;
    if (code == pit::FAIL && plps.nplitm != 1) {
      tok.lstarg = at - 1;
      RAISE(4);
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
      if (const int32_t e = ConfigError(code)) {
        tok.lstarg = at - 1;
        RAISE(e);
        return PassEnd::Done;
      }
    }
    // A failed modifier ends the command: the item draws nothing.
    if (ERRFLG()) return PassEnd::Done;
    if (code == pit::FAIL) {
      // FAILOPT reads the rest of the line.
      FAILOPT(A, IA, k);
    } else {
      DrawItem(A, IA, code, k, name);
    }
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
      PlotDevice* dev = PlotDeviceFor(cdev.ipldev);
      if (dev == nullptr || !dev->Built()) {
        RAISE(90);
        return;
      }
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
