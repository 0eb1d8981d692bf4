// The four steps of every plot (open, window-limit lines, end, close), the hard-copy
// device switch and the automatic plot window.
#pragma once
#include <cstdint>
#include <string>

#include "frame/build.h"

// Begins a plot on `ipldev`: auto-ranges the window when asked (or when it is empty), sets
// the zone corner offsets and iplotg; the screen may fail with 179 or 58.
void PLOTOPEN(Real* A, int32_t* IA);
// Window-limit legend lines (not on the screen, nor with SET legend off).
void PLOTLIM(Real* A, int32_t* IA);
// Finishes the page; on the screen waits for the user (hold = 1: wait also where it
// otherwise would not) and takes the captures asked for.
void PLOTEND(Real* A, int32_t* IA, int32_t hold);
// Closes the device (also after an error) and clears iplotg.
void PLOTCLOS(Real* A, int32_t* IA);
// Switches `ipldev` to the hard-copy device; error 88 when the printer metafile would go
// to a port.
void COPYDEV();
// Sets the plot window to a square around the non-null grid points and the structural
// element ends.
void AUTOWIN(Real* A, int32_t* IA);

// Axis scale of the current window at the end of a plot: drawn on the screen and on
// HPGL, handed to the page devices; nothing for graphs, line profiles, noscale or with
// legends off.
void PLOTAXES(Real* A, int32_t* IA);
// The exponent of the axis scale: e in 1 character for 1-9, in 2 for 10 and above and for
// -9 to -1, else in 3.
std::string AxisExponentDigits(int32_t e);
// The exponent label of the axis scale: " (*10^" e ")" for 1-9, "(*10^" e ")" with e in
// two characters (three below -9); empty for 0.
std::string AxisExponentLabel(int32_t e);
// The screen's plot frame, title block and legend-column box (nothing with legends off).
void SCRTITLE(Real* A, int32_t* IA);
// The length-scale bar of reference length L that the grid items add to the legend of
// the hard-copy devices (HPGL, PostScript, DXF, Windows-style hard copy).
void PLTSCBAR(Real* A, int32_t* IA, double length);
// The legend step and the clip to the plot area of the HPGL, PostScript and Windows-style
// hard-copy devices, for an item that draws inside the plot after its caption.
void PLTLEGSTP(Real* A, int32_t* IA);
