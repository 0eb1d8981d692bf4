// The extra-variable plot item: one extra grid variable as contours, blocks or a line
// profile, two as vectors, three as principal-stress crosses.
#include <string>

#include "records/config.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "plot/items.h"
#include "plot/plot.h"
#include "records/gpb.h"
#include "talo/talo.h"

namespace {

std::string N(int32_t v) { return ff::I(v, 2); }
std::string Blanks(int n) { return std::string(size_t(n), ' '); }

}  // namespace

void EXVECPLT(Real* A, int32_t* IA, int32_t q, int32_t r, int32_t s) {
  if (q == 0 || ERRFLG()) return;
  const bool zones = q < 0;
  if (zones) q = -q;
  for (int32_t v : {q, r, s})
    if (v < 0 || v > cfg.nextra) {
      TERROR(terr::kBadExtraVariable, 0);
      return;
    }
  // Word selectors (the word number plus 1) of the variables.
  const int32_t w = cfg.ofextra + q - 1;
  const int32_t wr = cfg.ofextra + r - 1, ws = cfg.ofextra + s - 1;
  constexpr int32_t kGridPoint = 1, kZone = 2;  // contour modes

  if (r == 0 && s == 0) {
    if (plps.iline != 0) {
      PROFPLOT(A, IA, w - 1, zones ? 3 : 2, " EX_" + N(q) + Blanks(21));
    } else if (plmod.iblock != 0) {
      ZBLOCK(A, IA, w, "EX_" + N(q) + " Values" + Blanks(15));
    } else {
      CONTOUR(A, IA, w - 1, zones ? kZone : kGridPoint, "EX_" + N(q) + " Contours" + Blanks(13));
    }
    return;
  }
  if (s == 0) {
    VECPLOT(A, IA, zones ? -w : w, wr, "Vector (EX_" + N(q) + ",EX_" + N(r) + ")" + Blanks(7), 0);
    return;
  }
  tps.ExTensorWords[0] = zones ? -w : w;
  tps.ExTensorWords[1] = wr;
  tps.ExTensorWords[2] = ws;
  PSTRESS(A, IA, "Tensor (EX_" + N(q) + ",EX_" + N(r) + ",EX_" + N(s) + ") ");
  tps.ExTensorWords[0] = tps.ExTensorWords[1] = tps.ExTensorWords[2] = 0;
}
