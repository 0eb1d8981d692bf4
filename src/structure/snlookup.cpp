// Node lookups of the structural elements.
#include "state/gpb.h"
#include "structure/structure.h"

int32_t SNFIRST(Real*, int32_t* IA) { return mp.istpnt != 0 ? IA[mp.istpnt] : 0; }

int32_t SNGRID(Real* A, int32_t* IA, int32_t i, int32_t j) {
  for (int32_t n = SNFIRST(A, IA); n != 0; n = IA[n + sn::LINK])
    if (IA[n + sn::KIND] == 2 && IA[n + sn::GPI] == i && IA[n + sn::GPJ] == j) return n;
  return 0;
}

int32_t SNFIND(Real* A, int32_t* IA, int32_t number) {
  for (int32_t n = SNFIRST(A, IA); n != 0; n = IA[n + sn::LINK])
    if (IA[n + sn::NUMBER] == number) return n;
  return 0;
}
