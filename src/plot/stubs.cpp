// Least plot-command services until plotting is built: the commands are accepted and do nothing.
#include "plot/plot.h"

void PLOTCMD(Real*, int32_t*) {}
void WINDOWCM(Real*, int32_t*) {}
void SCLINECM(Real*, int32_t*) {}
void MOVIECMD(Real*, int32_t*) {}
void LABELCMD(Real*, int32_t*, int) {}
