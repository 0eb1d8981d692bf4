// The PLOT and COPY commands of the command loop, the saved PLOT line they share, and its
// replay while stepping.
#include <algorithm>
#include <iterator>
#include <string>

#include "frame/errors.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "graphics/appearance.h"
#include "graphics/graphics.h"
#include "graphics/plotlife.h"
#include "graphics/pspage.h"
#include "grid/recaddr.h"
#include "plot/plot.h"
#include "records/gpb.h"
#include "records/gridrec.h"
#include "solver/mechsolve.h"

// Keeps the tokens of the PLOT line just run.
static void SavePlotLine() {
  spl.pltsav = tok.toktxt;
  std::copy(std::begin(tok.itokst), std::end(tok.itokst), std::begin(spl.itksav));
  spl.pltntok = tok.ntoken;
}

void RESTPLOTLINE() {
  tok.toktxt = spl.pltsav.empty() ? std::string(2000, ' ') : spl.pltsav;
  std::copy(std::begin(spl.itksav), std::end(spl.itksav), std::begin(tok.itokst));
  tok.ntoken = spl.pltntok;
}

void PlotCmd(Real* A, int32_t* IA) {
  cdev.ipldev = 1;
  PLOTCMD(A, IA);
  SavePlotLine();
}

void CopyCmd(Real* A, int32_t* IA) {
  int k = 2;
  RESTARG(A, IA, k);
  if (tok.lenarg > 0) {
    gdev.plotfn = txt::Pad(STRARGTXT(), 80);
    // Every plot that ends closes its file: one still open never ended and is dropped.
    if (gdev.plotFileOpen) PlotUnitDiscard();
  }
  // The hard-copy device; a port name for the printer metafile is refused before any
  // file is opened.
  COPYDEV();
  if (ERRFLG()) return;
  RESTPLOTLINE();
  tok.inplin = tok.toktxt.substr(0, 80);
  PLOTCMD(A, IA);
  SavePlotLine();
}

void PlotRunBegins() {
  plst.iplmreq = 0;
  plst.isvdat = 0;
}

bool ReplotDue() {
  return plst.movieBySteps != 0 && sc.ncycle % std::max(plst.movieStepInterval, 1) == 0 &&
         (plst.movieOn != 0 || bcap.ipcxon != 0 || bcap.ipcxev != 0);
}

void ReplotStep(Real* A, int32_t* IA) {
  RESTPLOTLINE();
  plset.iplend = 1;
  plset.iplrep = 1;
  const int32_t device = cdev.ipldev;
  cdev.ipldev = 1;
  PLOTCMD(A, IA);
  if (plst.iplmreq != 0) {
    GPMASS(A, IA);
    plst.iplmreq = 0;
  }
  plset.iplrep = 0;
  cdev.ipldev = device;
  if (device == 6) PLOTCMD(A, IA);
  plset.iplend = 0;
  // Plot items use the force sums as scratch.
  for (int32_t j = 1; j <= grd.jgpts; ++j) {
    for (int32_t i = 1; i <= grd.igpts; ++i) {
      const int32_t s = GPREC(i, j);
      A[s + gw::XFORCE] = 0;
      A[s + gw::YFORCE] = 0;
    }
  }
}
