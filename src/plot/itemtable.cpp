// The PLOT item table and its check against the item dictionary, with the small routines
// that fit each item's drawing routine (here or in its subsystem) to the table's signature.
#include "plot/itemtable.h"

#include <array>
#include <string>
#include <string_view>

#include "flow/plotitems.h"
#include "flow/flow.h"
#include "frame/fieldfmt.h"
#include "frame/keywords.h"
#include "graphics/kernel.h"
#include "graphics/screen.h"
#include "grid/plotitems.h"
#include "grid/recaddr.h"
#include "interface/intplot.h"
#include "listing/zonequant.h"
#include "plot/gridanno.h"
#include "plot/items.h"
#include "plot/plot.h"
#include "plot/plotcmd.h"
#include "plot/vecfill.h"
#include "records/gridrec.h"
#include "records/fossearch.h"
#include "records/gpb.h"
#include "structure/splot.h"

namespace {

// Adapters for drawing routines that need no more than the main array, or the token position.
template <void (*Draw)(Real*, int32_t*)>
void Plain(Real* A, int32_t* IA, int32_t, int32_t&, const std::string&) {
  // The code, token position and name are dropped here, so an item wrapped in Plain cannot advance
  // the command line.
  Draw(A, IA);
}
template <void (*Draw)(Real*, int32_t*, int32_t&)>
void Reads(Real* A, int32_t* IA, int32_t, int32_t& k, const std::string&) {
  // k goes through by reference, so the tokens the routine consumes are also consumed for the
  // caller.
  Draw(A, IA, k);
}

// Flow picks its vector source with this test; with igwflo at 0 it turns to NWFLOWV instead.
bool SinglePhase() { return cfg.igwflo != 0; }
// Decides where PorePressure finds its values: grid points when either flow option is on, zones
// when both are off.
bool AnyFlow() { return cfg.igwflo != 0 || cfg.itpflo != 0; }
// Both conditions must hold before velocities go through the scratch words; otherwise they are
// read straight from the grid record.
bool CreepVelocity() { return cfg.icreep != 0 && sc.crdt != 0; }

constexpr int32_t kGridPoint = 1, kZone = 2;

// A field item: contour or, with the line modifier, a profile.
void Field(Real* A, int32_t* IA, int32_t source, int32_t mode, int32_t profileCode, const char* contour,
           const char* profile) {
  // A null profile caption forces the contour even when the line modifier is on. The contour path
  // ignores profileCode and the profile path ignores mode, so a caller must supply both correctly.
  if (plps.iline != 0 && profile != nullptr) PROFPLOT(A, IA, source, profileCode, profile);
  else CONTOUR(A, IA, source, mode, contour);
}

// Items of a zone quantity, computed into the grid scratch words.
struct QuantityItem {
  int32_t code;
  // Goes into zqs.icntqty to select what is computed.
  int32_t quantity;
  // Also the legend title when permeability is drawn as filled blocks.
  const char* contour;
  const char* profile;  // nullptr: no profile variant
  // Left at 0 in rows without a profile caption, because Field then never reads it.
  int32_t profileCode;
};

// Rows are searched by code, so their order is free. An item routed to Quantity without a row here
// draws nothing. The profile code usually repeats the quantity, but the two strength ratios pass
// 1.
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

// The strength parameters under the strength-ratio and safety-factor contours.
void StrengthLegend(Real* A, int32_t* IA, int32_t code) {
  // The string is taken by value so that it can be padded to the 30 characters announced to
  // LEGLINE. For friction, a 15-character label, an 11-wide number and a blank make 27, and three
  // blanks are added.
  auto line = [&](std::string s) {
    s.resize(30, ' ');
    LEGLINE(A, IA, s, gks.ipncol, gks.ipnsty, 30);
  };
  // Codes other than these three add no legend lines, so Quantity can call this for any of its
  // items.
  if (code == pit::MOHR) {
    line("    Friction = " + ff::E(plset.pltfri, 11, 4) + " ");
    line("    Cohesion = " + ff::E(plset.pltcoh, 11, 4) + " ");
    // A negative tension is shown as 0; the stored setting keeps its value.
    line("    Tension  = " + ff::E(plset.pltten < 0 ? 0.0 : plset.pltten, 11, 4) + " ");
  } else if (code == pit::HOEK) {
    line("ucs=" + ff::E(plset.ucs, 9, 2) + " m=" + ff::F(plset.hbm, 4, 1) + " s=" + ff::F(plset.hbs, 4, 2));
  } else if (code == pit::SANDIA) {
    line("ucs=" + ff::E(plset.ucs, 11, 3));
  }
}

// Finds the item's row, posts the quantity request in zqs, draws from the scratch word and then
// adds the strength legend. The request has to be in place before the drawing call, which receives
// just the word to read and not the quantity.
void Quantity(Real* A, int32_t* IA, int32_t code, int32_t&, const std::string&) {
  const QuantityItem* q = nullptr;
  for (const QuantityItem& row : kQuantityItems)
    if (row.code == code) {
      q = &row;
      break;
    }
  // Leaving here keeps the request state in zqs untouched for a code without a row.
  if (q == nullptr) return;
  zqs.icntqty = q->quantity;
  zqs.icntreq = 1;
  // Raised for the tension region alone, and before Field runs.
  if (code == pit::TCONT) plmod.itcont = 1;
  if (code == pit::PERMEABILITY && plmod.iblock != 0) {
    // The block fill takes its values from the scratch word, so they are computed explicitly
    // first.
    ZCONVAL(A, IA);
    // ZBLOCK expects a selector, the word number plus 1, whereas Field and CONTOUR take the word
    // number itself.
    ZBLOCK(A, IA, gw::SCRATCH + 1, q->contour);
  } else {
    // Mass is the one quantity in this table contoured on grid points; the others are zone values.
    Field(A, IA, gw::SCRATCH, code == pit::MASS ? kGridPoint : kZone, q->profileCode, q->contour, q->profile);
  }
  // Written after the drawing call, so these lines follow whatever legend that call produced.
  StrengthLegend(A, IA, code);
}

// Grid-point fields held in the grid record.
void VelocityComponent(Real* A, int32_t* IA, int32_t code, int32_t&, const std::string&) {
  // A code other than XVELOCITY is treated as the y component, so the table must send just the two
  // velocity codes here.
  const bool x = code == pit::XVELOCITY;
  if (CreepVelocity()) {
    // In this case the component is requested through zqs and read from scratch. The profile codes
    // and captions stay the same as in the other branch, so the two plots are labelled alike.
    zqs.icntqty = x ? zqXvelocity : zqYvelocity;
    zqs.icntreq = 1;
    Field(A, IA, gw::SCRATCH, kGridPoint, x ? 8 : 9, x ? "X-velocity contours" : "Y-velocity contours",
          x ? "X-vel" : "Y-vel");
  } else {
    Field(A, IA, x ? gw::XVEL : gw::YVEL, kGridPoint, x ? 8 : 9, x ? "X-velocity contours" : "Y-velocity contours",
          x ? "X-vel" : "Y-vel");
  }
}
void XDisplacement(Real* A, int32_t* IA) {
  Field(A, IA, gw::XDISP, kGridPoint, 6, "X-displacement contours", "X-disp");
}
void YDisplacement(Real* A, int32_t* IA) {
  Field(A, IA, gw::YDISP, kGridPoint, 7, "Y-displacement contours", "Y-disp");
}
void PorePressure(Real* A, int32_t* IA) {
  // The storage place, the mode and the profile code change together: a grid-point option word
  // with code 1, or the zone word PP with code 21. Mixing them would read values at the wrong kind
  // of location.
  if (AnyFlow()) Field(A, IA, OPTW(cfg.ofgpp), kGridPoint, 1, "Pore pressure contours", "Pore press");
  else Field(A, IA, gw::PP, kZone, 21, "Pore pressure contours", "Pore press");
}
void Temperature(Real* A, int32_t* IA) {
  // The word is located through a cfg offset, as for the other optional fields below. Profile code
  // 8 is also used for x-velocity, so the code alone does not identify the field; the source word
  // does.
  Field(A, IA, OPTW(cfg.oftemp), kGridPoint, 8, "Temperature", "Temperature");
}
void Saturation(Real* A, int32_t* IA) {
  Field(A, IA, OPTW(cfg.ofsat), kGridPoint, 2, "Saturation contours", "Saturation");
}
void FluidModulus(Real* A, int32_t* IA) {
  Field(A, IA, OPTW(cfg.offmod), kGridPoint, 2, "Fluid modulus contours", "Fluid modulus");
}
void FluidTension(Real* A, int32_t* IA) {
  Field(A, IA, OPTW(cfg.ofgwfs), kGridPoint, 2, "Fluid tens. limit contours", "Fluid tensile limit");
}
void NwPorePressure(Real* A, int32_t* IA) {
  Field(A, IA, OPTW(cfg.oftp2), kGridPoint, 1, "nw-Pore pressure contours", "nw-Pore press");
}

// Zone fields of two-phase flow.
void Porosity(Real* A, int32_t* IA) {
  // Without two-phase flow the item draws nothing and raises no error, and the offset is not used.
  if (cfg.itpflo != 0) Field(A, IA, OPTW(cfg.oftpor), kZone, 1, "Poro", "Poro");
}
void WetPermeability(Real* A, int32_t* IA) {
  if (cfg.itpflo != 0) Field(A, IA, OPTW(cfg.oftp4), kZone, 1, "wpermeability", "wpermeability");
}

// Drawn as blocks or contours from the stored density word; the line modifier is not consulted, so
// there is no profile.
void Density(Real* A, int32_t* IA) {
  zqs.icntqty = 50;
  if (plmod.iblock != 0) ZBLOCK(A, IA, gw::DENS + 1, "Density");
  else CONTOUR(A, IA, gw::DENS, kZone, "Density");
}

// The force ratio of each grid point.
void ForceRatio(Real* A, int32_t* IA) {
  // The request precedes CONTOUR, which is called directly rather than through Field, so the line
  // modifier does not turn this item into a profile.
  zqs.icntqty = zqSratio;
  zqs.icntreq = 1;
  CONTOUR(A, IA, gw::SCRATCH, kGridPoint, "Force Ratio Contours");
}

// Vector items.
void Velocity(Real* A, int32_t* IA) {
  if (CreepVelocity()) {
    // VELVEC has to run first, since VECPLOT then reads the two scratch words. The selectors
    // SCRATCH + 1 and SCRATCH + 2 mean words SCRATCH and SCRATCH + 1.
    VELVEC(A, IA);
    VECPLOT(A, IA, gw::SCRATCH + 1, gw::SCRATCH + 2, "Velocity vectors", 0);
  } else {
    VECPLOT(A, IA, gw::XVEL + 1, gw::YVEL + 1, "Velocity vectors", 0);
  }
}
void Displacement(Real* A, int32_t* IA) {
  VECPLOT(A, IA, gw::XDISP + 1, gw::YDISP + 1, "Displacement vectors", 0);
}
void ReactionForces(Real* A, int32_t* IA) {
  // Prepares the vectors that the next call reads from the two scratch words; the final 1 asks for
  // local axes.
  ReactionForceVectors(A, IA);
  VECPLOT(A, IA, gw::SCRATCH + 1, gw::SCRATCH + 2, "Reaction forces", 1);
}
void Flow(Real* A, int32_t* IA) {
  if (SinglePhase()) FLOWVEC(A, IA);
  else NWFLOWV(A, IA, 1);
  // The minus sign on the first selector marks zone values; the second stays positive. Counting
  // selectors from 1 lets even word 0 carry a sign.
  VECPLOT(A, IA, -(gw::SCRATCH + 1), gw::SCRATCH + 2, "Flow vectors", 0);
}
void NwFlow(Real* A, int32_t* IA) {
  NWFLOWV(A, IA, 2);
  VECPLOT(A, IA, -(gw::SCRATCH + 1), gw::SCRATCH + 2, "nw-Flow vectors", 0);
}
void ExtraVector(Real* A, int32_t* IA) {
  const int32_t* opt = plmod.opt;
  EXVECPLT(A, IA, opt[0], opt[1], opt[2]);
}

// Tensor items.
void Stress(Real* A, int32_t* IA) {
  // Set explicitly, because PSTRESS takes the choice of total or effective stress from shared
  // state and not from an argument.
  tps.ieffst = 0;
  PSTRESS(A, IA, "Principal stresses");
}
void EffectiveStress(Real* A, int32_t* IA) {
  tps.ieffst = 1;
  PSTRESS(A, IA, "Effective Principal Stress");
  // Put back so that a later tensor plot does not inherit the effective setting.
  tps.ieffst = 0;
}
void ViscousStress(Real* A, int32_t* IA) {
  // The viscous stresses are zone values: a negative first selector.
  tps = TensorPlotSource{{-cfg.ofdsxx, cfg.ofdsyy, cfg.ofdsxy}, 0};
  PSTRESS(A, IA, "Viscous Principal Stresses");
  // Restores the default source; otherwise the next stress item would still draw from the viscous
  // words.
  tps = TensorPlotSource{};
}

// Grid and boundary, magnified by the option results.
void Outline(Real* A, int32_t* IA, int32_t code, int32_t&, const std::string&) {
  const int32_t* opt = plmod.opt;
  int32_t kind = code == pit::GRID ? 1 : 2;
  // Maps the plain kinds to the magnified ones. Grid (1) becomes 3, or 4 when opt[1] is set;
  // boundary (2) becomes 5 or 6. The higher kind of each pair magnifies by the existing pltmax.
  if (opt[0] != 0) kind = opt[1] != 0 ? kind * 2 + 2 : kind * 2 + 1;
  GRIDPLOT(A, IA, kind);
}

void Plasticity(Real* A, int32_t* IA) { PLASTATE(A, IA, "Plasticity Indicator"); }

// Not the first item, or no numbers: the history locations on the grid.
void History(Real* A, int32_t* IA, int32_t& k) {
  // On this path k is not advanced, as GRIDANNO takes no token position.
  if (HistoryLocationsItem()) GRIDANNO(A, IA, 4);
  else HISTPLOT(A, IA, k);
}
void Table(Real* A, int32_t* IA, int32_t& k) {
  // Set before TABPLOT runs, whatever modifiers the user gave.
  plps.iline = 1;
  TABPLOT(A, IA, k);
}

// Grid annotations by GRIDANNO mode.
template <int32_t Mode>
void Annotation(Real* A, int32_t* IA) {
  // The mode is a template argument so that each one yields a function of the shape Plain accepts.
  // The table uses 1, 2, 3, 5 and 6; mode 4 is drawn by History.
  GRIDANNO(A, IA, Mode);
}

// Structural elements by kind, with the option results (magnify, valid).
template <int32_t Kind>
void Element(Real* A, int32_t* IA) {
  // Kinds 1 to 7 are beam, cable, pile, rockbolt, liner, support and strip in the table; cforce
  // shares the routine as kind 8.
  SELPLOT(A, IA, Kind, plmod.opt[0], plmod.opt[1]);
}
void Structure(Real* A, int32_t* IA) {
  const int32_t* opt = plmod.opt;
  SPLOT(A, IA, opt[0], opt[1], opt[2]);
  // Cleared after the drawing, as in Interface, so that a value left in igraph does not carry over
  // to the next item.
  scrf.igraph = 0;
}
void Interface(Real* A, int32_t* IA) {
  INTPLOT(A, IA, plmod.opt[0], plmod.opt[1]);
  scrf.igraph = 0;
}

void Apply(Real* A, int32_t* IA) {
  APPLYPLT(A, IA, plmod.opt[0]);
  plst.iplmreq = 1;
}

void DxfOverlay(Real* A, int32_t* IA, int32_t& k) {
  // The token-reading step comes first, since OVDXF gets no token position and relies on what has
  // been set up by then.
  OVDXFNAM(A, IA, k);
  OVDXF(A, IA);
}

// The factor-of-safety legend line.
void FosLine(Real* A, int32_t* IA) {
  std::string line;
  // A stored value of exactly 0 stands for no result. The longest form, 24 characters of text and
  // a 5-wide number, makes 29 and still fits the 30-character line.
  if (sc.fosval == 0) line = "FOS not calculated";
  else if (fos.ifosint == 0) line = "Factor of Safety " + ff::F(sc.fosval, 5, 2);
  else line = "Factor of Safety (Est.) " + ff::F(sc.fosval, 5, 2);
  line.resize(30, ' ');
  LEGLINE(A, IA, line, gks.ipncol, gks.ipnsty, 30);
}

// Items of a name: a hysteresis quantity, or a zone property.
void Hysteresis(Real* A, int32_t* IA, int32_t, int32_t&, const std::string& name) {
  zqs.icntqty = 50;
  // The name has 12 characters, so that length replaces the default of 30. The line modifier wins
  // over the block fill when both are set.
  if (plps.iline != 0) PROFPLOT(A, IA, gw::SCRATCH, 1, name, 12);
  else if (plmod.iblock != 0) ZBLOCK(A, IA, name + std::string(18, ' '));
  else CONTOUR(A, IA, gw::SCRATCH, kZone, name);
}
void Property(Real* A, int32_t* IA, int32_t, int32_t&, const std::string& name) {
  zqs.icntqty = 50;
  // Tests for the prefix, so trailing blanks or further characters in the name do not matter. It
  // comes before the block test, so joint angles are drawn as lines even with the fill modifier
  // on.
  if (name.rfind("jangle", 0) == 0) UJPLOT(A, IA, gw::SCRATCH, name);
  else if (plmod.iblock != 0) ZBLOCK(A, IA, name);
  else CONTOUR(A, IA, gw::SCRATCH, kZone, name);
}

// Counted from the dictionary at compile time, so the table is measured against the words
// themselves and not a number kept by hand.
constexpr int32_t kItemCount = DictWordCount(kPlotItemDictionary);

// Row i must hold code i + 1, because PlotItemFor indexes by code. A new item needs its dictionary
// word, pit:: code and row at the same position, or the assertions below stop the build. A null
// routine marks a word that draws nothing.
constexpr auto kItems = std::to_array<PlotItemRow>({
    {"velocity", pit::VELOCITY, Plain<Velocity>},
    {"displacement", pit::DISPLACEMENT, Plain<Displacement>},
    {"sxx", pit::SXX, Quantity},
    {"syy", pit::SYY, Quantity},
    {"sxy", pit::SXY, Quantity},
    {"xvelocity", pit::XVELOCITY, VelocityComponent},
    {"yvelocity", pit::YVELOCITY, VelocityComponent},
    {"xdisplacement", pit::XDISPLACEMENT, Plain<XDisplacement>},
    {"ydisplacement", pit::YDISPLACEMENT, Plain<YDisplacement>},
    {"grid", pit::GRID, Outline},
    {"pp", pit::PP, Plain<PorePressure>},
    {"boundary", pit::BOUNDARY, Outline},
    {"stress", pit::STRESS, Plain<Stress>},
    {"pen", pit::PEN, nullptr},
    {"water", pit::WATER, Plain<WTPLOT>},
    {"noheader", pit::NOHEADER, nullptr},
    {"plasticity", pit::PLASTICITY, Plain<Plasticity>},
    {"history", pit::HISTORY, Reads<History>},
    {"beam", pit::BEAM, Plain<Element<1>>},
    {"cable", pit::CABLE, Plain<Element<2>>},
    {"rforce", pit::RFORCE, Plain<ReactionForces>},
    {"mohr", pit::MOHR, Quantity},
    {"hoek", pit::HOEK, Quantity},
    {"tcont", pit::TCONT, Quantity},
    {"sandia", pit::SANDIA, Quantity},
    {"cforce", pit::CFORCE, Plain<Element<8>>},
    {"density", pit::DENSITY, Plain<Density>},
    {"apply", pit::APPLY, Plain<Apply>},
    {"sig1", pit::SIG1, Quantity},
    {"sig2", pit::SIG2, Quantity},
    {"scale", pit::SCALE, nullptr},
    {"model", pit::MODEL, Plain<MODELPLT>},
    {"region", pit::REGION, Plain<MARKREG>},
    {"theta", pit::THETA, Quantity},
    {"number", pit::NUMBER, Plain<Annotation<1>>},
    {"szz", pit::SZZ, Quantity},
    {"sdif", pit::SDIF, Quantity},
    {"temperature", pit::TEMPERATURE, Plain<Temperature>},
    {"gnumber", pit::GNUMBER, Plain<Annotation<2>>},
    {"mark", pit::MARK, Plain<Annotation<3>>},
    {"flow", pit::FLOW, Plain<Flow>},
    {"head", pit::HEAD, Quantity},
    {"table", pit::TABLE, Reads<Table>},
    {"fix", pit::FIX, Plain<Annotation<5>>},
    {"attach", pit::ATTACH, Plain<Annotation<6>>},
    {"ssr", pit::SSR, Quantity},
    {"ssi", pit::SSI, Quantity},
    {"vsr", pit::VSR, Quantity},
    {"vsi", pit::VSI, Quantity},
    {"iface", pit::IFACE, Plain<Interface>},
    {"structure", pit::STRUCTURE, Plain<Structure>},
    {"fail", pit::FAIL, Reads<FAILOPT>},  // reads the rest of the line
    {"sline", pit::SLINE, Plain<STRMPLOT>},
    {"track", pit::TRACK, Plain<TRKPLOT>},
    {"saturation", pit::SATURATION, Plain<Saturation>},
    {"support", pit::SUPPORT, Plain<Element<6>>},
    {"permeability", pit::PERMEABILITY, Quantity},
    {"hold", pit::HOLD, nullptr},
    {"fmodulus", pit::FMODULUS, Plain<FluidModulus>},
    {"ftension", pit::FTENSION, Plain<FluidTension>},
    {"noscale", pit::NOSCALE, nullptr},
    {"pile", pit::PILE, Plain<Element<3>>},
    {"vsxx", pit::VSXX, Quantity},
    {"vsxy", pit::VSXY, Quantity},
    {"vsyy", pit::VSYY, Quantity},
    {"vszz", pit::VSZZ, Quantity},
    {"esxx", pit::ESXX, Quantity},
    {"esxy", pit::ESXY, Quantity},
    {"esyy", pit::ESYY, Quantity},
    {"eszz", pit::ESZZ, Quantity},
    {"estress", pit::ESTRESS, Plain<EffectiveStress>},
    {"vstress", pit::VSTRESS, Plain<ViscousStress>},
    {"sratio", pit::SRATIO, Plain<ForceRatio>},
    {"label", pit::LABEL, Reads<LBLDRAW>},
    {"mass", pit::MASS, Quantity},
    {"dxf", pit::DXF, Reads<DxfOverlay>},
    {"overlay", pit::OVERLAY, Plain<OVUSER>},
    {"group", pit::GROUP, Plain<GRPPLOT>},
    {"nwpp", pit::NWPP, Plain<NwPorePressure>},
    {"nwflow", pit::NWFLOW, Plain<NwFlow>},
    {"fos", pit::FOS, Plain<FosLine>},
    {"isomax", pit::ISOMAX, Plain<ISOMAX>},
    {"isomin", pit::ISOMIN, Plain<ISOMIN>},
    {"-isomax", pit::RISOMAX, Plain<ISOMAXR>},
    {"-isomin", pit::RISOMIN, Plain<ISOMINR>},
    {"rockbolt", pit::ROCKBOLT, Plain<Element<4>>},
    {"liner", pit::LINER, Plain<Element<5>>},
    {"strip", pit::STRIP, Plain<Element<7>>},
    {"poro", pit::PORO, Plain<Porosity>},
    {"wpermeability", pit::WPERMEABILITY, Plain<WetPermeability>},
    {"hyst", pit::HYST, Hysteresis},
    {"ssr3d", pit::SSR3D, Quantity},
    {"ssi3d", pit::SSI3D, Quantity},
});
// Catches a word added to one list but not to the other.
static_assert(kItems.size() == kItemCount, "plot item table and item dictionary differ in length");

// Items that no dictionary word names.
constexpr PlotItemRow kPropertyItem{"", pit::PROPERTY, Property};
constexpr PlotItemRow kExtraItem{"", pit::EXTRA, Plain<ExtraVector>};
// The null routine means callers must test draw before calling through it.
constexpr PlotItemRow kNoItem{"", 0, nullptr};

// True when row i holds code i+1 and the rows' words are the dictionary's words, in
// order, and no more.
constexpr bool CodesRunInOrder() {
  // Incremented before each comparison, so the first row must hold 1. With rows 3 and 4 exchanged,
  // the third row would hold 4 against an expected 3 and the result is false.
  int32_t code = 0;
  for (const PlotItemRow& row : kItems)
    if (row.code != ++code) return false;
  return true;
}
static_assert(CodesRunInOrder(), "plot item codes are not 1, 2, 3, ... in table order");
// Compares the spelling as well, which the code check cannot do: two exchanged words with codes
// still in sequence would pass that one.
static_assert(RowsSpellDictionary(kItems, kPlotItemDictionary),
              "plot item table and item dictionary differ");

}  // namespace

// Dictionary codes index the table directly: code 3 gives kItems[2], the sxx row. That range is
// tested first, so PROPERTY and EXTRA are reached only with values outside 1 to kItemCount. The
// reference is to a constant with static storage, so callers may keep it.
const PlotItemRow& PlotItemFor(int32_t code) {
  if (code >= 1 && code <= kItemCount) return kItems[code - 1];
  if (code == pit::PROPERTY) return kPropertyItem;
  if (code == pit::EXTRA) return kExtraItem;
  return kNoItem;
}
