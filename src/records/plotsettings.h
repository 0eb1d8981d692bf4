// The plot settings of the model: legends, contour and vector counts, the plot range, the
// failure-envelope numbers, the overlays and the save file named in the titles.
#pragma once
#include <cstdint>
#include <string>

#include "frame/build.h"

// Plot settings reset for every new model (the save file keeps ncontr, iscan, the
// strength-plot values and hbm, hbs).
struct PlotSettings {
  int32_t iwauto = 1;                 // window chosen automatically
  int32_t ilegon = 1, ilgoff = 0;     // legends and titles on
  int32_t ncontr = 5;                 // default number of contour intervals
  int32_t nvecmx = 200000;            // largest number of vectors of a vector plot
  int32_t iscan = 0;                  // scan lines active
  int32_t iprng = 0;                  // fixed plot range on
  double prng[4] = {0, 0, 0, 0};      // its four values in the order given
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
  int32_t ireplot = 1;                // SET replot
  int32_t iplrep = 0;                 // replaying the last PLOT while stepping
  int32_t iplend = 0;                 // a frame drawn while stepping: no wait at its end
  bool operator==(const PlotSettings&) const = default;
};
inline PlotSettings plset;
