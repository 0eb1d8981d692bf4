// Plot services of later issues: each refuses with error 90.
#include <string>

#include "frame/errors.h"
#include "plot/items.h"
#include "plot/plot.h"

void WINDOWCM(Real*, int32_t*) { RAISE(90); }
void SCLINECM(Real*, int32_t*) { RAISE(90); }
void MOVIECMD(Real*, int32_t*) { RAISE(90); }
void LABELCMD(Real*, int32_t*, int) { RAISE(90); }

void HISTPLOT(Real*, int32_t*, int32_t&) { RAISE(90); }
void TABPLOT(Real*, int32_t*, int32_t&) { RAISE(90); }
void APPLYPLT(Real*, int32_t*, int32_t) { RAISE(90); }
void FAILOPT(Real*, int32_t*, int32_t&) { RAISE(90); }
void ISOMAX(Real*, int32_t*) { RAISE(90); }
void ISOMIN(Real*, int32_t*) { RAISE(90); }
void ISOMAXR(Real*, int32_t*) { RAISE(90); }
void ISOMINR(Real*, int32_t*) { RAISE(90); }
void LBLDRAW(Real*, int32_t*, int32_t&) { RAISE(90); }
void OVDXFNAM(Real*, int32_t*, int32_t&) { RAISE(90); }
void OVDXF(Real*, int32_t*) { RAISE(90); }
void OVUSER(Real*, int32_t*) { RAISE(90); }
void UJPLOT(Real*, int32_t*) { RAISE(90); }
