// Least plot-command services until plotting is built: the commands are refused.
#include "frame/alloc.h"
#include "frame/commands.h"
#include "frame/errors.h"
#include "records/gridrec.h"
#include "grid/recaddr.h"
#include "plot/plot.h"
#include "state/gpb.h"

void PLOTCMD(Real*, int32_t*) { RAISE(90); }
void WINDOWCM(Real*, int32_t*) { RAISE(90); }
void SCLINECM(Real*, int32_t*) { RAISE(90); }
void MOVIECMD(Real*, int32_t*) { RAISE(90); }
void LABELCMD(Real*, int32_t*, int) { RAISE(90); }
