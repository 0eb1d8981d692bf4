// OPTIMIZE: compiles TALO functions into compact code (mura_sp only).
#include <string>

#include "frame/errors.h"
#include "frame/mainarray.h"
#include "frame/tokens.h"
#include "records/gpb.h"
#include "talo/talo.h"
#include "talo/talorec.h"
#include "talo/tcompact.h"
#include "talo/tcompile.h"

// Compiles every function on the p-code chain when no name follows the command, otherwise the
// named ones in order.
void TOPTCMD(Real* A, int32_t* IA) {
  if (kDoubleBuild) {
    RAISE(err::kOptimizeDouble);
    return;
  }
  if (NTOKENS() <= 1) {
    int32_t steps = TWALKMAX();
    // The step cap ends the walk even if the links form a loop.
    for (int32_t k = mp.ipcpnt; k != 0 && k <= marr.mainsz && steps-- > 0; k = IA[k + tnode::LINK]) {
      if (IA[k + tnode::OPCODE] != topc::HEADER) continue;
      TOPTFN(A, IA, k, 1);
      // Mixed-mode code is only reported and stays p-code, so the walk continues.
      if (ERRFLG()) return;
    }
    return;
  }
  for (int k = 2; k <= NTOKENS(); ++k) {
    int32_t sym = 0;
    TSYMTOK(A, IA, k, sym);
    const int32_t header = tok.badtok == 0 && sym > 0 ? TSYMFNHDR(A, IA, sym) : 0;
    if (header == 0) {
      TERROR(terr::kNotAFunction, 0);
      tok.lstarg = k - 1;
      RAISE(err::kBadKeyword);
      // Functions named before the bad one stay compiled.
      return;
    }
    TOPTFN(A, IA, header, 1);
    if (ERRFLG()) return;
  }
}
