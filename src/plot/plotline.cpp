// The PLOT and COPY commands of the command loop and the saved PLOT line they share.
#include <algorithm>
#include <iterator>
#include <string>

#include "frame/errors.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "graphics/graphics.h"
#include "graphics/plotlife.h"
#include "plot/plot.h"

void SavePlotLine() {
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
    if (gdev.plotFileOpen) PLOTFCLOSE();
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
