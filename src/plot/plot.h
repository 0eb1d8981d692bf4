// Services of the plot command used by the frame.
#pragma once
#include <cstdint>
#include <string>

#include "frame/build.h"

struct PlotCommandState {
  std::string movnam = "mura.dcx ";   // movie file name (80 characters)
  int32_t movieOn = 0;                // movie on/off
  int32_t movieBySteps = 0;           // frame capture by steps
  int32_t movieStepInterval = 1000;
  int32_t iplrep = 0;                 // replaying the last PLOT while stepping
  int32_t iplend = 0;
  int32_t iplmreq = 0;                // a plot item disturbed the grid-point masses
  int32_t isvdat = 0;                 // legends show the date of a restored save file
};

inline PlotCommandState plst;

// Plot settings reset for every new model.
struct PlotSettings {
  int32_t iwauto = 1;                 // window chosen automatically
  int32_t ilegon = 1, ilgoff = 0;     // legends and titles on
  int32_t ncontr = 5;                 // default number of contour intervals
  int32_t nvecmx = 200000;            // largest number of vectors of a vector plot
  int32_t iscan = 0;                  // scan lines active
  int32_t iprng = 0;                  // fixed plot range on
  double pltang = 0;                  // failure-surface plot: angle, friction, cohesion,
  double pltfri = 0, pltcoh = 0;      // tension and the Hoek-Brown parameters
  double pltten = -1;
  double ucs = 0, hbm = 0, hbs = 0;
  int32_t ovaxis[3] = {1, 2, 3};      // overlay transform: axis codes, offsets, scales
  double ovoff[2] = {0, 0};
  double ovscl[2] = {1, 1};
  std::string ovrfil = "mura.ovr";    // user overlay file
  std::string dxffil = "mura.dxf";    // DXF overlay file
  std::string savnam = std::string(80, ' ');  // save file named in plot titles
};
inline PlotSettings plset;

// Resets the model-level plot settings (movie and file names of the run are kept).
inline void PlotDefaults() {
  plset = PlotSettings{};
  plst.iplrep = 0;
  plst.iplend = 0;
}

void PLOTCMD(Real* A, int32_t* IA);
// Mode 1: the extremes of x and y over the samples of the current history (the history
// options' current number) that pass begin, end and skip; +1.0e20 and -1.0e20 when none.
void HISTPASS(Real* A, int32_t* IA, int mode, double& xmin, double& xmax, double& ymin,
              double& ymax);
void WINDOWCM(Real* A, int32_t* IA);
void SCLINECM(Real* A, int32_t* IA);
void MOVIECMD(Real* A, int32_t* IA);
void LABELCMD(Real* A, int32_t* IA, int k);
