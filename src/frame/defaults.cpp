// Global defaults of a pass.
#include <cstring>

#include "frame/commands.h"
#include "frame/errors.h"
#include "frame/mainarray.h"
#include "frame/tokens.h"
#include "state/gpb.h"
#include "talo/talo.h"

void SETDFLT(Real* A, int32_t* IA) {
  // Zero the whole main array (both views).
  std::memset(A + 1, 0, sizeof(Real) * static_cast<size_t>(marr.mainsz));
  if (static_cast<void*>(IA) != static_cast<void*>(A))
    std::memset(IA + 1, 0, sizeof(int32_t) * static_cast<size_t>(marr.mainsz));
  gpb = GlobalParameterBlock{};
  errs = ErrorState{};
  CLRERR();
  TALONEW(A, IA);
}
