// The PLOT command's parsers: the item dictionary and codes, the item option parser, the
// modifier parser, property items and the model-time legend lines.
#pragma once
#include <cstdint>
#include <string>

#include "frame/build.h"

// Item words; an item's code is its position (1, 2, ...).
inline constexpr const char* kPlotItemDictionary =
    "velocity displacement sxx syy sxy xvelocity yvelocity xdisplacement ydisplacement grid pp "
    "boundary stress pen water noheader plasticity history beam cable rforce mohr hoek tcont "
    "sandia cforce density apply sig1 sig2 scale model region theta number szz sdif temperature "
    "gnumber mark flow head table fix attach ssr ssi vsr vsi iface structure fail sline track "
    "saturation support permeability hold fmodulus ftension noscale pile vsxx vsxy vsyy vszz esxx "
    "esxy esyy eszz estress vstress sratio label mass dxf overlay group nwpp nwflow fos isomax "
    "isomin -isomax -isomin rockbolt liner strip poro wpermeability hyst ssr3d ssi3d %";

namespace pit {  // item codes; -1 a zone property, -2 an extra grid variable
inline constexpr int32_t PROPERTY = -1, EXTRA = -2;
inline constexpr int32_t VELOCITY = 1, DISPLACEMENT = 2, SXX = 3, SYY = 4, SXY = 5, XVELOCITY = 6,
                         YVELOCITY = 7, XDISPLACEMENT = 8, YDISPLACEMENT = 9, GRID = 10, PP = 11,
                         BOUNDARY = 12, STRESS = 13, PEN = 14, WATER = 15, NOHEADER = 16,
                         PLASTICITY = 17, HISTORY = 18, BEAM = 19, CABLE = 20, RFORCE = 21, MOHR = 22,
                         HOEK = 23, TCONT = 24, SANDIA = 25, CFORCE = 26, DENSITY = 27, APPLY = 28,
                         SIG1 = 29, SIG2 = 30, SCALE = 31, MODEL = 32, REGION = 33, THETA = 34,
                         NUMBER = 35, SZZ = 36, SDIF = 37, TEMPERATURE = 38, GNUMBER = 39, MARK = 40,
                         FLOW = 41, HEAD = 42, TABLE = 43, FIX = 44, ATTACH = 45, SSR = 46, SSI = 47,
                         VSR = 48, VSI = 49, IFACE = 50, STRUCTURE = 51, FAIL = 52, SLINE = 53,
                         TRACK = 54, SATURATION = 55, SUPPORT = 56, PERMEABILITY = 57, HOLD = 58,
                         FMODULUS = 59, FTENSION = 60, NOSCALE = 61, PILE = 62, VSXX = 63, VSXY = 64,
                         VSYY = 65, VSZZ = 66, ESXX = 67, ESXY = 68, ESYY = 69, ESZZ = 70,
                         ESTRESS = 71, VSTRESS = 72, SRATIO = 73, LABEL = 74, MASS = 75, DXF = 76,
                         OVERLAY = 77, GROUP = 78, NWPP = 79, NWFLOW = 80, FOS = 81, ISOMAX = 82,
                         ISOMIN = 83, RISOMAX = 84, RISOMIN = 85, ROCKBOLT = 86, LINER = 87,
                         STRIP = 88, PORO = 89, WPERMEABILITY = 90, HYST = 91, SSR3D = 92, SSI3D = 93;
}  // namespace pit

// The modifier words.
inline constexpr const char* kPlotModifierDictionary =
    "maximum interval zero green cyan red magenta yellow white black blue brown gray lblue "
    "lgreen lcyan lred lmagenta iwhite line fill minimum colscale coltable absolute inverse "
    "block _time alias back no_past %";

// The applied-condition kinds of the apply item (1-7).
inline constexpr const char* kApplyKindDictionary =
    "aforces avelocity aacceleration athermal agwater appressure adynamic %";

// Reads one option of the item at token k into the option results opt (plmod.opt) and
// the plot settings; k returns at the last token looked at. badtok: token k is no option
// of the item (it goes to the modifier parser); nomore: the line ended.
void AVECPLT(Real* A, int32_t* IA, int32_t& k, int32_t code, int32_t* opt);
// Reads the modifier at token k; k returns at the last token used. badtok: no modifier;
// nomore: no token; a bad value raises the getter's error.
void PLTMOD(Real* A, int32_t* IA, int32_t& k);
// Token k as a zone property: badtok clear with the property's 12-character name, or
// badtok set and nothing changed.
void PLTPROP(Real* A, int32_t* IA, int32_t k, std::string& name);
// The model-time legend lines (creep, flow, thermal, dynamic time when not 0).
void TIMELEG(Real* A, int32_t* IA);

// Tests only: a routine that draws items in place of the built-in ones; it returns
// false for the items it leaves to them. nullptr restores the built-in routines.
using PlotItemOverride = bool (*)(Real* A, int32_t* IA, int32_t code, int32_t& k);
void SetPlotItemOverride(PlotItemOverride routine);
