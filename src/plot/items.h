// The plot items: each draws through the graphics kernel and writes its caption as a
// legend line.
#pragma once
#include <cstdint>
#include <string_view>

#include "frame/build.h"

// The grid items, by kind: 1 grid, 2 boundary; 3 grid and 5 boundary magnified so that
// the largest visible displacement shows as 1/14 of the window width (left in pltmax);
// 4 grid and 6 boundary magnified by pltmax.
void GRIDPLOT(Real* A, int32_t* IA, int32_t kind);

// Contours (lines, or filled bands with the fill modifier) of a grid-record word (source)
// per grid point (mode 1) or per zone (2), with the caption and the contour legend lines.
void CONTOUR(Real* A, int32_t* IA, int32_t source, int32_t mode, std::string_view caption);

// Graph of a grid-record word (source) against distance along the line modifier's line,
// sampled on grid points or zones as the profile code says (listing/profile.h); the
// caption is a field of length characters (30, or 12 for the hysteresis item).
void PROFPLOT(Real* A, int32_t* IA, int32_t source, int32_t code, std::string_view caption,
              int32_t length = 30);

// Plot items. VECPLOT: the words wx, wy of a vector (word number plus 1, a negative wx
// zone values), flag 1 local axes (reaction forces).
void ZBLOCK(Real* A, int32_t* IA, std::string_view caption);
void VECPLOT(Real* A, int32_t* IA, int32_t wx, int32_t wy, std::string_view caption, int32_t flag);
void VELVEC(Real* A, int32_t* IA);
void NWFLOWV(Real* A, int32_t* IA, int32_t kind);
void PSTRESS(Real* A, int32_t* IA, std::string_view caption);
void PLASTATE(Real* A, int32_t* IA, std::string_view caption);
void HISTPLOT(Real* A, int32_t* IA, int32_t& k);
void TABPLOT(Real* A, int32_t* IA, int32_t& k);
void APPLYPLT(Real* A, int32_t* IA, int32_t kind);
void MODELPLT(Real* A, int32_t* IA);
void MARKREG(Real* A, int32_t* IA);
void GRIDANNO(Real* A, int32_t* IA, int32_t mode);
void FAILOPT(Real* A, int32_t* IA, int32_t& k);
void ISOMAX(Real* A, int32_t* IA);
void ISOMIN(Real* A, int32_t* IA);
void ISOMAXR(Real* A, int32_t* IA);
void ISOMINR(Real* A, int32_t* IA);
void LBLDRAW(Real* A, int32_t* IA, int32_t& k);
void OVDXFNAM(Real* A, int32_t* IA, int32_t& k);
void OVDXF(Real* A, int32_t* IA);
void OVUSER(Real* A, int32_t* IA);
void EXVECPLT(Real* A, int32_t* IA, int32_t n1, int32_t n2, int32_t n3);

// Zone fills. MARKREG: every marked region in its own colour. MODELPLT: every non-null zone in
// the colour of its model, one legend line per model. ZBLOCK: every non-null zone in the
// colour of its value (word selector = word number + 1), one legend line per distinct value
// in ascending order; the title "state" shows plasticity state names. Without a word the
// value is the zone plot scratch (selector 31).
void ZBLOCK(Real* A, int32_t* IA, int32_t word, std::string_view title);

// The ubiquitous-joint orientations: the caption (the first 27 characters of the title, or
// the alias), the hard-copy legend step and clip, then UJDRAW. UJDRAW: a line through the
// centre of every ubiquitous-joint zone in the window, at the angle (degrees) held in
// grid-record word `word`, as long as the zone's shorter diagonal.
void UJPLOT(Real* A, int32_t* IA, int32_t word, std::string_view title);
