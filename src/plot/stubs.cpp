// Plot services of later issues: each refuses with error 90.
#include <string>

#include "flow/fluidnames.h"
#include "frame/config.h"
#include "state/gpb.h"
#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "models/propdict.h"
#include "plot/items.h"
#include "plot/plotcmd.h"
#include "plot/plot.h"

void WINDOWCM(Real*, int32_t*) { RAISE(90); }
void SCLINECM(Real*, int32_t*) { RAISE(90); }
void MOVIECMD(Real*, int32_t*) { RAISE(90); }
void LABELCMD(Real*, int32_t*, int) { RAISE(90); }

void CONTOUR(Real*, int32_t*, int32_t, int32_t, std::string_view) { RAISE(90); }
void PROFPLOT(Real*, int32_t*, int32_t, int32_t, std::string_view) { RAISE(90); }
void ZBLOCK(Real*, int32_t*, std::string_view) { RAISE(90); }
void VECPLOT(Real*, int32_t*, int32_t, std::string_view, int32_t) { RAISE(90); }
void VELVEC(Real*, int32_t*) { RAISE(90); }
void NWFLOWV(Real*, int32_t*, int32_t) { RAISE(90); }
void PSTRESS(Real*, int32_t*, std::string_view) { RAISE(90); }
void PLASTATE(Real*, int32_t*, std::string_view) { RAISE(90); }
void HISTPLOT(Real*, int32_t*, int32_t&) { RAISE(90); }
void TABPLOT(Real*, int32_t*, int32_t&) { RAISE(90); }
void APPLYPLT(Real*, int32_t*, int32_t) { RAISE(90); }
void MODELPLT(Real*, int32_t*) { RAISE(90); }
void MARKREG(Real*, int32_t*) { RAISE(90); }
void GRIDANNO(Real*, int32_t*, int32_t) { RAISE(90); }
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
void EXVECPLT(Real*, int32_t*, int32_t, int32_t, int32_t) { RAISE(90); }

// Property items: a zone property name is recognised and refused until property plots are
// built; any other word is left to the next interpretation.
void PLTPROP(Real*, int32_t*, int32_t k, std::string& name) {
  name = std::string(12, ' ');
  int n = 0;
  KWMATCH(kPropertyNameDictionary, k, n);
  if (tok.badtok != 0 && cfg.igwflo != 0) KWMATCH(kGwPropertyDictionary, k, n);
  if (tok.badtok != 0 && cfg.itherm != 0) KWMATCH(kThPropertyDictionary, k, n);
  if (tok.badtok != 0) return;
  RAISE(90);
}
