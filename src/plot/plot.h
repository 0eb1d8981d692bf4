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
};

inline PlotCommandState plst;

void PLOTCMD(Real* A, int32_t* IA);
void WINDOWCM(Real* A, int32_t* IA);
void SCLINECM(Real* A, int32_t* IA);
void MOVIECMD(Real* A, int32_t* IA);
void LABELCMD(Real* A, int32_t* IA, int k);
