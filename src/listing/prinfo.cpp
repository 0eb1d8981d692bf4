// PRINT information: the status report by topic (general, output, model, dynamic, creep,
// groundwater, thermal). The listings only read settings; the output listing makes the
// active contour colour order the user's fill order.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/tokens.h"
#include "graphics/appearance.h"
#include "graphics/device.h"
#include "graphics/graphics.h"
#include "graphics/hardcopy.h"
#include "graphics/screen.h"
#include "grid/recaddr.h"
#include "listing/listing.h"
#include "listing/prinfo.h"
#include "plot/contour.h"
#include "plot/plot.h"
#include "records/gridrec.h"
#include "records/gpb.h"
#include "state/set.h"
#include "structure/structure.h"

namespace {

// Prints settings held in global structures as fixed-width report lines. PRINFO reads an optional
// topic word after token k, runs one listing and closes the page; without a topic it runs the
// general one and leaves the word for its caller. The listings assemble lines from small
// formatting helpers whose results have constant widths, so columns line up only while those
// widths hold. The name and extent functions turn device codes, colour numbers and model
// coordinates into what the listings show.
constexpr const char* kTopics = "general output model dynamic creep groundwater thermal %";

// Both words take three columns, hence the blank after ON. Sw with X(12) therefore fills the same
// 15 columns as E with X(3), which keeps the last column of the general listing straight.
std::string Sw(int32_t flag) { return flag != 0 ? "ON " : "off"; }
std::string E(double v) { return ff::E(v, 12, 4, 1); }
std::string X(int n) { return ff::X(n); }
void Line(const std::string& s) { PAGELINE(s); }
// The slot numbers the heading lines of one listing from 1, in the order they are written.
void Head(const std::string& s, int slot) { PAGELINE(s, 1, slot); }

// Every result is eight columns wide, including the blank one for an unknown kind, so the text to
// its right does not shift.
std::string KindName(int32_t kind) {
  switch (kind) {
    case 1: return "Local   ";
    case 2: return "Combined";
    case 3: return "Rayleigh";
    default: return X(8);
  }
}

std::string StrainWord() { return sc.ilarge != 0 ? "large" : "small"; }

// f = alpha / (2 pi frac), or frac / (2 pi beta) for stiffness-only damping.
double Frequency(double frac, double alpha, double beta) {
  // A nonzero alpha wins even when beta is set as well. With frac 0.05, alpha 3.1416 gives 3.1416
  // / 0.31416 = 10, and beta 0.0007958 alone gives 0.05 / 0.005 = 10. A frac of zero or less falls
  // through to 0, which avoids a division by zero.
  if (frac > 0 && alpha != 0) return alpha / (2.0 * std::numbers::pi * frac);
  if (frac > 0 && beta != 0) return frac / (2.0 * std::numbers::pi * beta);
  return 0.0;
}

void General(Real* A, int32_t* IA) {
  const ModelExtent ext = ModelExtentOf(A, IA);
  Head("Configure Settings:  Basic Model Info:            Basic Output Info:", 1);
  Head("-------------------  ---------------------------  ---------------------------", 2);
  Line("  Axisymmetry : " + Sw(cfg.iaxsym) + X(4) + "Dynamic    : " + Sw(cfg.idynon) + X(12) +
       "Echo    : " + Sw(prg.iecho));
  Line("  Creep       : " + Sw(cfg.icreep) + X(4) + "Flow       : " + Sw(cfg.iflowon) + X(12) +
       "Legend  : " + Sw(plset.ilegon));
  Line("  Dynamic     : " + Sw(cfg.idynam) + X(4) + "Gravity-X  : " + E(mset.gravx) + X(3) +
       "Log     : " + Sw(prg.ilogon));
  // The count is shown only when the option is on; otherwise 0 is printed whatever nextra holds.
  Line("  Extra       : " + ff::I(cfg.iextra != 0 ? cfg.nextra : 0, 3) + X(4) + "       -Y  : " +
       E(mset.gravy) + X(3) + "Message : " + Sw(job.imsgon));
  Line("  Gwflow      : " + Sw(cfg.igwflo) + X(4) + "Grid Size  : " + ff::I(grd.izones, 4) + " X " +
       ff::I(grd.jzones, 4) + X(4) + "Movie   : " + Sw(plst.movieOn));
  Line("  P_stress    : " + Sw(cfg.ipstrs) + X(4) + "Implicit   : " + Sw(sc.implic) + X(12) +
       "Output  : " + ff::L(gdev.plotfn, 17));
  Line("  Thermal     : " + Sw(cfg.itherm) + X(4) + "Mechanical : " + Sw(sc.imechon) + X(12) +
       "Paper   : " + PaperName());
  Line("  Cppudm      : " + Sw(cfg.icppud) + X(4) + "Extent-Xmin: " + E(ext.xmin) + X(3) +
       "Plot    : " + PlotDeviceName());
  // From here the left column has no more entries. The 23 blanks replace it: 16 for the label, 3
  // for the value and 4 for the gap.
  Line(X(23) + "       Xmax: " + E(ext.xmax) + X(3) + "Replot  : " + Sw(plset.ireplot));
  Line(X(23) + "       Ymin: " + E(ext.ymin) + X(3) + "Xform   : " + Sw(prg.ixform));
  Line(X(23) + "       Ymax: " + E(ext.ymax));
  Line(X(23) + "Step       : " + ff::I(sc.ncycle, 9));
  Line(X(23) + "Strain     : " + StrainWord());
  Line(X(23) + "Thermal    : " + Sw(cfg.itherm));
  Line(X(23) + "Precision  : " + std::string(kDoubleBuild ? "double" : "single"));
  Line(X(23) + "Adjust T.S.: " + Sw(cfg.icfats));
  Line(" ");
  Line("Available Keywords are: GENERAL, OUTPUT, MODEL, DYNAMIC,");
  Line("                        CREEP, GROUNDWATER, and THERMAL");
}

// Position p (1-13) of the active contour order: "p : cc name".
std::string FillEntry(int p, int width) {
  // Positions count from 1 and the array from 0. The width argument lets a column with two-digit
  // positions stay aligned.
  const int32_t c = plps.icntcol[p - 1];
  return ff::I(p, width) + " : " + ff::I(c, 2) + " " + ColourName(c);
}

}  // namespace

std::string ColourName(int32_t c) {
  static const char* const kNames[16] = {
      "Black", "Blue", "Green", "Cyan", "Red", "Magenta", "Brown", "White",
      "Gray", "Light Blue", "Light Green", "Light Cyan", "Light Red", "Light Magenta", "Yellow",
      "Intense White"};
  // The range test comes before the lookup, so an unknown colour never indexes the array. Thirteen
  // columns fit the longest names, such as "Light Magenta".
  return ff::L(c >= 0 && c < 16 ? kNames[c] : "", 13);
}

std::string PlotDeviceName() {
  const bool colour = hcs.ipscol != 0;
  // Both texts passed in must be 15 characters long, padded by hand, because the result is not
  // padded again.
  auto pick = [&](const char* c, const char* bw) { return std::string(colour ? c : bw); };
  switch (gdev.ihcdev) {
    case kDevHpgl: return "HP Pen Plotter ";
    case kDevPostScript:
      // This flag is tested before the colour mode, so the name is the same for colour and black
      // and white.
      if (hcs.iprmf != 0) return "Printer        ";
      return pick("Color P-Script ", "PostScript     ");
    case kDevDxf: return hcd.idxf256 != 0 ? "AutoCAD DXF 256" : "AutoCAD DXF 16 ";
    case kDevHardCopy:
      // The flags are tested in a fixed order and the first one set decides: clipboard, metafile,
      // then bitmap. With none set the device is reported as the Windows printer.
      if (hcd.iwdclip != 0) return pick("Clipboard Color", "Clipboard B/W  ");
      if (hcd.iwdemf != 0) return pick("MetaFile  Color", "MetaFile  B/W  ");
      if (hcd.iwdbmp != 0) {
        if (hcd.iwdknd == 4) return pick("PCX BitmapColor", "PCX Bitmap B/W ");
        if (hcd.iwdknd == 5) return pick("BMP BitmapColor", "BMP Bitmap B/W ");
        if (hcd.iwdknd == 6) return pick("JPG BitmapColor", "JPG Bitmap B/W ");
        return pick("Bitmap    Color", "Bitmap    B/W  ");
      }
      return pick("Win Printer Col", "Win Printer B/W");
    case kDevFrontEnd: return "DRAV front end ";
    default: return "Unknown device ";
  }
}

std::string PaperName() {
  // When both flags are set, A4 is reported, since it is tested first.
  if (hcs.ia4pg != 0) return "A4";
  if (hcs.ia3pg != 0) return "A3";
  return "US";
}

ModelExtent ModelExtentOf(Real* A, int32_t* IA) {
  ModelExtent e;
  bool any = false;
  auto widen = [&](double x, double y) {
    // The first point sets all four limits instead of being compared with the zero defaults.
    // Without this a model spanning x = 10 to 20 would report xmin = 0. The braces follow the
    // member order xmin, xmax, ymin, ymax.
    if (!any) {
      e = {x, x, y, y};
      any = true;
      return;
    }
    e.xmin = std::min(e.xmin, x);
    e.xmax = std::max(e.xmax, x);
    e.ymin = std::min(e.ymin, y);
    e.ymax = std::max(e.ymax, y);
  };
  if (grd.izones > 0)
    for (int32_t j = 1; j <= grd.jgpts; ++j)
      for (int32_t i = 1; i <= grd.igpts; ++i) {
        const int32_t rs = GPREC(i, j);
        if ((IA[rs + gw::FLAGS] & gf::NULLGP) != 0) continue;
        // The coordinate is converted to double before the offset is added, so the sum is not
        // rounded to single precision when Real is a float.
        widen(double(A[rs + gw::X]) + A[rs + gw::XLS], double(A[rs + gw::Y]) + A[rs + gw::YLS]);
      }
  // Walks the element chain until a zero link. An end node of 0 means no node and is skipped, and
  // a node shared by several elements is simply measured again with no effect. This part runs even
  // when there is no grid.
  if (mp.istpnt != 0)
    for (int32_t el = IA[mp.istpnt + stb::ELEMS]; el != 0; el = IA[el + se::LINK])
      for (int32_t node : {IA[el + se::END1], IA[el + se::END2]})
        if (node != 0) widen(A[node + sn::X], A[node + sn::Y]);
  return e;
}

// The listings of the topics output, model, dynamic, creep, groundwater and thermal (the
// general listing belongs to PRINFO). None reads tokens or raises an error.
static void INFOOUT(Real* A, int32_t* IA) {
  // Must run before the Fillcolor lines below, because FillEntry reads the active order from
  // plps.icntcol.
  PALSEL(A, IA, 0);
  Head("  Basic Output Settings:", 1);
  Head("  ------------------------------------   -----------------------------", 2);
  int32_t on = 0;
  double value = 0;
  std::string title;
  // Only title is used afterwards; on and value are there to satisfy the call.
  DISPOPT(A, IA, 3, on, value, title);
  static const char* const kDisplay[3] = {"None   ", "History", "TALO   "};
  // The index is checked before the lookup, and an unknown mode prints seven blanks, the width of
  // the three names.
  const std::string display =
      mset.idspkd >= 0 && mset.idspkd <= 2 ? kDisplay[mset.idspkd] : X(7);
  Line("  Autoname         : " + Sw(bcap.iautnm) + X(17) + "Ncwrite     : " + ff::I(prg.ncwrite, 3));
  Line("  Aspect Ratio     : " + E(hcs.aspect) + X(8) + "Pagination  : " + Sw(prg.ipagin));
  Line("  Background Color : " + ff::I(pap.iback, 2) + " " + ColourName(pap.iback) + X(4) +
       "Page Length : " + ff::I(prg.npglen, 3));
  Line("  Column           : " + ff::I(prg.ncols, 2) + X(18) + "Paper       : " + PaperName());
  Line("  DCX              : " + Sw(plst.movieBySteps) + X(17) + "Plot        : " + PlotDeviceName());
  Line("  Display Mode     : " + display + X(13) + "Pltcohesion : " + E(plset.pltcoh));
  Line("  Display          : " + ff::L(title, 20) + "Pltfriction : " + E(plset.pltfri));
  Line("  Echo             : " + Sw(prg.iecho) + X(17) + "Plttension  : " + E(plset.pltten));
  // The foreground colour as SET left it.
  Line("  Foreground Color : " + ff::I(gdev.ifgcol, 2) + " " + ColourName(gdev.ifgcol) + X(4) +
       "PCX         : " + Sw(bcap.ipcxon));
  Line("  Hbm              : " + E(plset.hbm) + X(8) + "PCX Step    : " + Sw(bcap.ipcxev) + " " +
       ff::I(bcap.npcxst, 5));
  Line("  Hbs              : " + E(plset.hbs) + X(8) + "PCX file    : " + ff::L(gdev.pcxnam, 17));
  Line("  Hisfile          : " + ff::L(prg.hisfile, 17) + X(3) + "Postscript");
  Line("  Legend           : " + Sw(plset.ilegon) + X(19) + "Xscale    : " + E(hcs.psscx));
  Line("  Log              : " + Sw(prg.ilogon) + X(19) + "Yscale    : " + E(hcs.psscy));
  Line("  Logfile          : " + ff::L(prg.logname, 17) + X(5) + "Xshift    : " + E(hcs.psoffx));
  Line("  Message          : " + Sw(job.imsgon) + X(19) + "Yshift    : " + E(hcs.psoffy));
  Line("  Movie            : " + Sw(plst.movieOn) + X(19) + "Rotation  : " + ff::F(hcs.psrot, 6, 0));
  Line("  Movie File       : " + ff::L(plst.movnam, 17) + X(3) + "PSTerm      : " + Sw(hcd.ipseot));
  Line("  Ncont            : " + ff::I(plset.ncontr, 3) + X(17) + "Bitmap Size :" + " " +
       ff::I(gdev.hcpagex, 4) + " X " + ff::I(gdev.hcpagey, 4));
  for (int n = 0; n < 4; ++n) PAGEBLNK();
  const bool range = plset.iprng != 0;
  Line("  Range            : " + std::string(range ? "Active    " : "Not Active"));
  // Stored in the order given: ymin, ymax, xmin, xmax.
  const struct {
    const char* name;
    // Index into plset.prng. The x limits are listed first but stored last, so xl takes entry 2
    // and yl entry 0.
    int index;
  } limits[4] = {{"    xl", 2}, {"    xu", 3}, {"    yl", 0}, {"    yu", 1}};
  for (const auto& l : limits)
    Line(ff::L(l.name, 19) + ": " + (range ? E(plset.prng[l.index]) : X(12)));
  Line("  Replot           : " + Sw(plset.ireplot));
  Line("  UCS              : " + E(plset.ucs));
  std::string type;
  int32_t width = 0, height = 0, colours = 0;
  SCRINFO(type, width, height, colours);
  Line("  Video mode       : " + ff::L(type, 5) + ff::I(width, 4) + " X " + ff::I(height, 4));
  Line("  Xform            : " + Sw(prg.ixform));
  Line(" ");
  Line("  Fillcolor Order  :");
  // Thirteen positions are laid out in columns 1-5, 6-9 and 10-13. Row n shows n, n + 5 and n + 9,
  // so the first row reads 1, 6, 10 and the fourth 4, 9, 13. Position 5 has no partners and
  // follows on its own line. The third column needs two digits.
  for (int n = 1; n <= 4; ++n)
    Line(X(4) + FillEntry(n, 1) + X(4) + FillEntry(n + 5, 1) + X(4) + FillEntry(n + 9, 2));
  Line(X(4) + FillEntry(5, 1));
  PAGEBLNK();
  Line("  SCLINEs          : " + Sw(plset.iscan));
  // The scan line table follows only when the switch is on, so this must stay the last section of
  // the listing. At most five lines are printed, however large nscan is.
  if (plset.iscan == 0) return;
  Head("    #       x1           y1           x2           y2", 1);
  Head("   --- ------------ ------------ ------------ ------------", 2);
  for (int s = 0; s < std::min(scl.nscan, 5); ++s)
    Line(X(4) + ff::I(scl.ids[s], 1) + X(2) + E(scl.x1[s]) + " " + E(scl.y1[s]) + " " +
         E(scl.x2[s]) + " " + E(scl.y2[s]));
}

static void INFOMOD(Real*, int32_t*) {
  // The frequencies are not read from settings but worked back from the stored fraction and the
  // alpha and beta factors, once for the grid and once for the structural elements. Both print as
  // 0 when the damping is off.
  const double fg = Frequency(dmp.rayxg, dmp.rayag, dmp.raybg);
  const double fs = Frequency(dmp.rayxs, dmp.rayas, dmp.raybs);
  Head("Model Settings:", 1);
  Head("----------------------------   --------------------------------", 2);
  Line("  Clock       : " + E(sc.clocklim) + X(5) + "Mechanical      : " + Sw(sc.imechon));
  Line("  Damping Type: " + X(17) + "Ngw             : " + ff::I(sc.ngw, 4));
  Line("    Static    : " + KindName(cfg.istdamp) + X(9) + "Nmech           : " + ff::I(sc.nmech, 4));
  Line("    Dynamic   : " + KindName(dmp.idydamp) + X(9) + "Nther           : " + ff::I(sc.ntherm, 4));
  Line("    Stat. Str.: " + KindName(dmp.kdmpss) + X(9) + "Rayleigh Damping: " +
       Sw(dmp.rayag != 0 || dmp.raybg != 0));
  Line("    Dyn. Str. : " + KindName(dmp.kdmpds) + X(11) + "frac          : " + E(dmp.rayxg));
  Line("  Damp. Factor - Local/Comb:" + X(7) + "freq          : " + E(fg));
  Line("    Static    : " + E(dmp.stdampc) + X(7) + "stiffness     : " + Sw(dmp.raybg != 0));
  Line("    Dynamic   : " + E(dmp.dydampc) + X(7) + "mass          : " + Sw(dmp.rayag != 0));
  // The step limit is held as a real number, so its fraction is cut off before it is printed as an
  // integer: 99.9 shows as 99.
  Line("    Stat. Str.: " + E(dmp.dlocss) + X(5) + "Step            : " +
       ff::I(static_cast<long long>(std::trunc(double(sc.steplim))), 8));
  Line("    Dyn. Str. : " + E(dmp.dlocds) + X(5) + "Strain Mode     : " + StrainWord());
  Line("  Dynamic     : " + Sw(cfg.idynon) + X(14) + "Struct. Rayleigh: " +
       Sw(dmp.rayas != 0 || dmp.raybs != 0));
  Line("  Flow        : " + Sw(cfg.iflowon) + X(16) + "frac          : " + E(dmp.rayxs));
  Line("  Force       : " + E(sc.forclim) + X(8) + "freq         : " + E(fs));
  Line("  Gravity-X   : " + E(mset.gravx) + X(8) + "stiffness    : " + Sw(dmp.raybs != 0));
  Line("         -Y   : " + E(mset.gravy) + X(8) + "mass         : " + Sw(dmp.rayas != 0));
  Line("  Implicit    : " + Sw(sc.implic) + X(14) + "Thermal         : " + Sw(cfg.ithermon));
}

static void INFODYN(Real*, int32_t*) {
  Line("  3D-Damping      : " + Sw(fset.i3ddmp));
  Line("    width         : " + E(fset.dmpwid));
  // Only the value 2 means right; anything else prints as left.
  Line("    free field    : " + std::string(fset.iffsid == 2 ? "right" : "left "));
  Line("  Config Dynamic  : " + Sw(cfg.idynam));
  Line("  Damping         : See PRINT INFO MODEL");
  Line("  Dynamic Calc.   : " + Sw(cfg.idynon));
  Line("  Dynamic Timestep: " + E(sc.dyndt));
  Line("  Dynamic Time    : " + E(sc.dytime));
  // Zero means that no critical grid point has been recorded, and the line is then left out.
  // Otherwise GPIJ turns the stored value back into i and j.
  if (fset.icritgp != 0) {
    int32_t i = 0, j = 0;
    GPIJ(fset.icritgp, i, j);
    Line("  Last Critical Gp: (" + ff::I(i, 4) + "," + ff::I(j, 4) + ")");
  }
}

static void INFOCRP(Real*, int32_t*) {
  Line("  Config Creep   : " + Sw(cfg.icreep));
  Line("  Creep Time     : " + E(sc.crtime));
  // The word "auto" is filled with eight blanks to the 12 columns that a number would take.
  Line("  Creep Timestep : " + (sc.iautdt != 0 ? "auto" + X(8) : E(sc.crdt)));
  Line("  Fobl           : " + E(sc.fobl));
  Line("  Fobu           : " + E(sc.fobu));
  Line("  Latency        : " + ff::I(sc.nlatcy, 6));
  Line("  Lmul           : " + E(sc.lmul));
  Line("  Max. Timestep  : " + E(sc.maxdt));
  Line("  Min. Timestep  : " + E(sc.mindt));
  Line("  Umul           : " + E(sc.umul));
}

static void INFOGW(Real* A, int32_t* IA) {
  Line("  Config Gw Flow : " + Sw(cfg.igwflo));
  Line("  Flow Calc.     : " + Sw(cfg.iflowon));
  Line("  Fastflow       : " + Sw(sc.ifastfl));
  Line("    Relax. Param.: " + E(sc.omegaw));
  Line("  Flow Timestep  : " + E(sc.flowdt));
  Line("  Flow Time      : " + E(sc.gwtime));
  Line("  Fluid Tension  : " + E(wat.wtens));
  Line("  Water Density  : " + E(mset.rhow));
  Line("  Water Bulk Mod.: " + E(wat.wbulk));
  Line("  Water Table ID : " + ff::I(wat.iwtab, 4));
  Line("  Groundwater Head Datum:");
  // With no datum the section heading stands alone and the table is omitted.
  if (fset.idatpt == 0) return;
  Line("     Value          x1           y1           x2           y2");
  Line("  ------------ ------------ ------------ ------------ ------------");
  // Thirteen columns match the spacing of the rule above, which is 12 dashes and one blank per
  // column.
  auto e13 = [](double v) { return ff::E(v, 13, 4, 1); };
  for (int32_t b = fset.idatpt; b != 0; b = IA[b + dbw::NEXT])
    Line("  " + e13(A[b + dbw::DATUM]) + e13(A[b + dbw::XMIN]) + e13(A[b + dbw::YMIN]) +
         e13(A[b + dbw::XMAX]) + e13(A[b + dbw::YMAX]));
}

static void INFOTHM(Real*, int32_t*) {
  Line("  Config Thermal   : " + Sw(cfg.itherm));
  Line("  Thermal Calc.    : " + Sw(cfg.ithermon));
  Line("  Implicit Mode    : " + Sw(sc.implic));
  Line("  Thermal Time     : " + E(sc.thtime));
  Line("  Thermal Timestep : " + E(sc.thermdt));
}

void PRINFO(Real* A, int32_t* IA, int& k) {
  int topic = 0;
  // On entry k is the position of the PRINT keyword itself, so the topic is looked for one token
  // later. Here k is not yet moved, because the word may turn out to belong to PRINT.
  KWGET(kTopics, k + 1, topic);
  if (topic == -1) {  // "?" or "help": the topics were listed
    // The help request is cleared as an error and its token consumed, so PRINT can carry on with
    // the next item.
    CLRERR();
    ++k;
    return;
  }
  if (tok.badtok != 0 || tok.nomore != 0) {
    // No topic: general, and the word is left for PRINT.
    tok.badtok = tok.nomore = 0;
    // Both flags are reset because the missing topic is not an error. In "print information
    // limits" the general listing is printed, k stays on "information", and the PRINT loop then
    // takes "limits" as its next item.
    topic = 1;
  } else {
    ++k;
  }
  // The case numbers are positions in kTopics counted from 1, so the two must change together.
  // Topic 1, general, is handled by the default branch.
  switch (topic) {
    case 2: INFOOUT(A, IA); break;
    case 3: INFOMOD(A, IA); break;
    case 4: INFODYN(A, IA); break;
    case 5: INFOCRP(A, IA); break;
    case 6: INFOGW(A, IA); break;
    case 7: INFOTHM(A, IA); break;
    default: General(A, IA); break;
  }
  PAGECLR();
}
