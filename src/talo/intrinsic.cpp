// The run-time modes of the intrinsic dispatcher: a jump on the mode to the service of the
// family, which goes straight to the numbered name.
#include "talo/intrinsic.h"
#include "talo/intrinsic_run.h"
#include "talo/talorec.h"

void TINTRUN(Real* A, int32_t* IA, int32_t mode, int32_t& kind, int32_t number, int32_t& ivalue,
             double& rvalue) {
  const int32_t in = kind;
  switch (mode) {
    case 2: TSCALRD(A, IA, number, kind, ivalue, rvalue); return;
    case 3: TSCALWR(A, IA, number, in, ivalue, rvalue); return;
    case 4: TGVARRD(A, IA, number, kind, ivalue, rvalue); return;
    case 5: TGVARWR(A, IA, number, in, ivalue, rvalue); return;
    case 6: TFUNCEV(A, IA, number, kind, ivalue, rvalue); return;
    case 7:
    case 11:
    case 16:
      kind = tvt::REAL;
      ivalue = 0;
      TZPROPRD(A, IA, mode == 7 ? 1 : (mode == 11 ? 2 : 3), number, rvalue);
      return;
    case 8:
    case 12:
    case 17: TZPROPWR(A, IA, mode == 8 ? 1 : (mode == 12 ? 2 : 3), number, in, ivalue, rvalue); return;
    case 9:
      kind = tvt::REAL;
      ivalue = 0;
      TEXVARRD(A, IA, number, rvalue);
      return;
    case 10: TEXVARWR(A, IA, number, in, ivalue, rvalue); return;
    case 13: {
      // The storage of a scalar: ivalue 1 when it has a variable (TSCALPTR gives it).
      const void* p = TSCALPTR(number, kind);
      ivalue = p != nullptr ? 1 : 0;
      rvalue = 0.0;
      return;
    }
    case 14: TTABRD(A, IA, number, kind, ivalue, rvalue); return;
    case 15: TTABWR(A, IA, number, in, ivalue, rvalue); return;
    default:
      kind = 0;
      ivalue = 0;
      rvalue = 0.0;
      return;
  }
}
