// Services of the plot command used by the frame.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/build.h"
#include "records/plotsettings.h"

// Movie and plot-command state of the run (kept over NEW).
struct PlotCommandState {
  std::string movnam = "mura.dcx ";   // movie file name (80 characters)
  int32_t movieOn = 0;                // movie on/off
  int32_t movieBySteps = 0;           // frame capture by steps
  int32_t movieStepInterval = 1000;
  int32_t movieFullPalette = 1;       // frames in their own colours (0: the 16 plot colours)
  int32_t iplmreq = 0;                // a plot item disturbed the grid-point masses
  int32_t isvdat = 0;                 // legends show the date of a restored save file
  bool operator==(const PlotCommandState&) const = default;
};

inline PlotCommandState plst;

// The last PLOT line (token text and token starts), replayed by PLOT alone, COPY and by
// plotting while stepping; empty until the run's first PLOT (NEW keeps it).
struct SavedPlotLine {
  std::string pltsav;
  int32_t itksav[401] = {};
  int32_t pltntok = 0;
  bool operator==(const SavedPlotLine&) const = default;
};
inline SavedPlotLine spl;

// Puts the tokens of the PLOT line last run back into the token store.
void RESTPLOTLINE();
// The PLOT and COPY commands of the command loop: PLOT on the screen device, COPY
// repeating the last PLOT on the hard-copy device (a file name after it is the new plot file).
void PlotCmd(Real* A, int32_t* IA);
void CopyCmd(Real* A, int32_t* IA);
// Plotting while stepping: the run's plot words cleared as it begins; whether a movie frame
// or bitmap is taken after the step just made; the last PLOT replayed for it (on the screen
// device, and on the front end too when that is the device), the force sums left zero.
void PlotRunBegins();
bool ReplotDue();
void ReplotStep(Real* A, int32_t* IA);

// Modifiers of the current plot item, set before each item word is read (transient).
struct PlotItemModifiers {
  double pltmax = -1e20;                        // maximum; the grid items' magnification
  int32_t ialias = 0;                           // 1: the caption is aliastx
  std::string aliastx = std::string(80, ' ');   // alias caption
  double pltint = 0;                            // contour interval (0 = automatic)
  int32_t iblock = 0;                           // block modifier: legend entries are block keys
  double pltmin = 1e20;                         // minimum
  int32_t izero = 0;                            // zero: the zero contour left out
  int32_t ifill = 0;                            // fill
  int32_t itcont = 0;                           // tension-region contour of tcont
  int32_t istsel = 0;                           // structure item: element type selector
  int32_t ialtst = 0;                           // iface item: alternate normal/shear values
  int32_t opt[3] = {0, 0, 0};                   // option results of the item's option parser
  bool operator==(const PlotItemModifiers&) const = default;
};
inline PlotItemModifiers plmod;

// Source of a principal-stress (tensor) plot, set by the callers around each call:
// ExTensorWords are the word selectors (word number plus 1) of sxx, syy, sxy; a negative
// first word means zone values, 0 the zone stresses themselves. ieffst 1 adds the zone pore
// pressure to sxx and syy (effective stress).
struct TensorPlotSource {
  int32_t ExTensorWords[3] = {0, 0, 0};
  int32_t ieffst = 0;
  bool operator==(const TensorPlotSource&) const = default;
};
inline TensorPlotSource tps;

// Plot state that lasts over the items of one PLOT and is read by the legend column and
// the axis scale.
struct PlotPassState {
  int32_t iline = 0;   // line (profile) modifier, held for the later items
  int32_t invers = 0;  // inverse modifier: grey levels reversed
  int32_t noscal = 0;  // noscale item: no axis scale
  int32_t iabsol = 0;  // absolute modifier
  int32_t nopast = 0;  // no_past modifier
  int32_t hold = 0;    // hold item given
  int32_t nplitm = 0;  // number of the current item
  int32_t ihsopt = 0;  // a history or table item came first: its options are the history options
  int32_t tokbnd = 400;  // highest token position plus one that may hold an item
  // Contour colour order (positions 1-13 at index 0-12), the fill order of SET at each open.
  int32_t icntcol[13] = {13, 12, 4, 6, 14, 10, 2, 11, 3, 9, 1, 7, 8};
  bool operator==(const PlotPassState&) const = default;
};
inline PlotPassState plps;

// The line modifier's profile: x1, y1, x2, y2 and the number of points, and its marks
// (1 line, 2 cross, 3 both). Kept until the next line modifier.
struct ProfileLine {
  double line[5] = {0, 0, 0, 0, 0};
  int32_t iprofm = 0;
  bool operator==(const ProfileLine&) const = default;
};
inline ProfileLine prfl;

// Characters of a legend caption to write: 25 for the captions of structural-element
// histories ("(El" at 16-18; "(Nd" too on the Windows-style hard copy), else the last
// non-blank among the first 79, at least 1.
int32_t LEGLEN(std::string_view caption);

void PLOTCMD(Real* A, int32_t* IA);
// Mode 1: the extremes of x and y over the samples of the current history (the history
// options' current number) that pass begin, end and skip; +1.0e20 and -1.0e20 when none.
// Mode 0: those samples as one graph curve in the current-curve mode, the limits untouched.
void HISTPASS(Real* A, int32_t* IA, int mode, double& xmin, double& xmax, double& ymin,
              double& ymax);
void WINDOWCM(Real* A, int32_t* IA);
void SCLINECM(Real* A, int32_t* IA);
void MOVIECMD(Real* A, int32_t* IA);
void LABELCMD(Real* A, int32_t* IA, int k);
