// Function intrinsics: mathematics, conversions, strings, memory, console output,
// matrices, files, parsing, zone and grid-point copies, the periodic recomputation and
// socket channels. Arguments are read from the argument slots.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

#include "talo/tsocket.h"
#include "frame/alloc.h"
#include "frame/constants.h"
#include "frame/errors.h"
#include "frame/mainarray.h"
#include "frame/pager.h"
#include "cycle/cycle.h"
#include "records/gpb.h"
#include "talo/intrinsic.h"
#include "talo/intrinsic_run.h"
#include "talo/talo.h"
#include "talo/talorec.h"
#include "talo/talostate.h"
#include "talo/talostr.h"
#include "talo/texec.h"
#include "talo/tio.h"

namespace {

int32_t ArgType(int32_t k) { return tls.run.iargt[k] != 0 ? tls.run.iargt[k] : tvt::INTEGER; }

// The real form of argument k: the real, the integer converted, 0.0 for another type.
double RealForm(int32_t k) {
  switch (ArgType(k)) {
    case tvt::REAL: return tls.run.iargr[k];
    case tvt::INTEGER: return tls.run.iargi[k];
    default: return 0.0;
  }
}

// The real form of argument 2 of max, min and atan2: the integer converted for type 1,
// the real word otherwise.
double RealForm2(int32_t k) {
  return ArgType(k) == tvt::INTEGER ? static_cast<double>(tls.run.iargi[k]) : tls.run.iargr[k];
}

TaloValue Arg(int32_t k) {
  TaloValue v;
  v.type = ArgType(k);
  v.ival = tls.run.iargi[k];
  v.rval = tls.run.iargr[k];
  return v;
}

// A reported error: sqrt, ln and log of a bad argument do not end the run by an abort of
// their own; the raised flag stops it all the same.
void Report(terr::Code code) { TERROR(code, 0); }
void ReportAbort(Real* A, int32_t* IA, terr::Code code) {
  TERROR(code, 0);
  TABORT(A, IA);
}

// The copy routines take grid numbers; those outside the grid are TALO error 14.
bool CopyArgsInGrid(Real* A, int32_t* IA, int32_t extra) {
  const int32_t imax = grd.izones + extra, jmax = grd.jzones + extra;
  for (int32_t k = 1; k <= 3; k += 2) {
    const int32_t i = TARGINT(k), j = TARGINT(k + 1);
    if (i < 1 || i > imax || j < 1 || j > jmax) {
      ReportAbort(A, IA, terr::kGridIndexOutOfRange);
      return false;
    }
  }
  return true;
}

}  // namespace

void TFUNCEV(Real* A, int32_t* IA, int32_t n, int32_t& type, int32_t& iv, double& rv) {
  type = tvt::REAL;
  iv = 0;
  rv = 0.0;
  const double x = RealForm(1);
  const auto integer = [&](int32_t v) {
    type = tvt::INTEGER;
    iv = v;
  };
  switch (n) {
    case 1:  // abs
      if (ArgType(1) == tvt::INTEGER)
        integer(tls.run.iargi[1] == INT32_MIN ? INT32_MIN : std::abs(tls.run.iargi[1]));
      else
        rv = std::fabs(x);
      return;
    case 2:  // sgn
      if (ArgType(1) == tvt::INTEGER)
        integer(tls.run.iargi[1] >= 0 ? 1 : -1);
      else
        rv = x >= 0.0 ? 1.0 : -1.0;
      return;
    case 3: integer(TTRUNC(x)); return;  // int
    case 4:  // max
    case 5:  // min
      if (ArgType(1) == tvt::INTEGER && ArgType(2) == tvt::INTEGER) {
        const int32_t a = tls.run.iargi[1], b = tls.run.iargi[2];
        integer(n == 4 ? std::max(a, b) : std::min(a, b));
      } else {
        const double b = RealForm2(2);
        rv = n == 4 ? std::max(x, b) : std::min(x, b);
      }
      return;
    case 6:  // sqrt
      if (x < 0.0) return Report(terr::kSqrtOfNegative);
      rv = std::sqrt(x);
      return;
    case 7: rv = std::exp(x); return;
    case 8:  // ln
    case 9:  // log
      if (x <= 0.0) return Report(terr::kLogOfNonPositive);
      rv = n == 8 ? std::log(x) : std::log10(x);
      return;
    case 10: rv = std::sin(x); return;
    case 11: rv = std::cos(x); return;
    case 12: rv = std::tan(x); return;
    case 13: rv = std::atan(x); return;
    case 14: {  // atan2(y, x2): on the y axis +pi/2 or -pi/2 by the sign of y
      double y = x;
      if (y == 0.0) y = 0.0;  // -0.0 lies on the positive side: (-pi, pi]
      const double x2 = RealForm2(2);
      if (x2 == 0.0)
        rv = (y < 0.0 ? -0.5 : 0.5) * static_cast<double>(pi);
      else
        rv = std::atan2(y, x2);
      return;
    }
    case 15: integer(TARGINT(1) & TARGINT(2)); return;
    case 16: integer(TARGINT(1) | TARGINT(2)); return;
    case 17: integer(~TARGINT(1)); return;
    case 18:  // string
    case 40: {  // fstring
      int32_t precision = 0;
      if (n == 40) precision = std::clamp(TARGINT(2), 1, 7);
      const int32_t s = TTOSTR(A, IA, Arg(1), precision);
      if (s > 0) {
        type = tvt::STRING;
        iv = s;
      }
      return;
    }
    case 19: rv = x; return;  // float
    case 20: {  // get_mem
      int32_t index = 0;
      GETMEM(A, IA, TARGINT(1), index);
      integer(index);
      return;
    }
    case 21: {  // lose_mem: only a live block inside the given-out part of the array
      const int32_t size = TARGINT(1), k = TARGINT(2);
      integer(0);
      if (size > 0 && k >= 1 && static_cast<int64_t>(k) + size <= mp.mfree &&
          !MEMFREED(IA, size, k))
        FREEMEM(A, IA, size, k);
      return;
    }
    case 22:  // out
      if (ArgType(1) != tvt::STRING) return integer(1);
      TSTROUT(A, IA, 0, tls.run.iargi[1], 1);
      integer(0);
      return;
    case 23: {  // in
      if (ArgType(1) != tvt::STRING) return integer(0);
      const TaloValue v = TSTRIN(A, IA, tls.run.iargi[1]);
      type = v.type;
      iv = v.ival;
      rv = v.rval;
      return;
    }
    case 24: integer(ArgType(1)); return;  // type
    case 25:  // mat_transpose
    case 28:  // mat_inverse
      integer(1);
      if (ArgType(1) != tvt::ARRAY || ArgType(2) != tvt::ARRAY) {
        ReportAbort(A, IA, terr::kMatrixNeedsArray);
        return;
      }
      if (n == 25) {
        if (TMATTRAN(A, IA, tls.run.iargi[1], tls.run.iargi[2]) != 0) {
          TABORT(A, IA);
          return;
        }
        integer(0);
        return;
      }
      integer(TMATINV(A, IA, tls.run.iargi[1], tls.run.iargi[2]) != 0 ? 1 : 0);
      return;
    case 26: case 27: case 29: integer(0); return;  // mat_lud, mat_backsub, mat_det
    case 30:  // open
      if (ArgType(2) != tvt::INTEGER || ArgType(3) != tvt::INTEGER) return integer(3);
      if (ArgType(1) != tvt::STRING) return integer(1);
      if (TSTRFNAM(A, IA, tls.run.iargi[1]) != 0) return integer(2);
      integer(TFOPEN(A, IA, tls.run.iargi[2], tls.run.iargi[3]));
      return;
    case 31:  // read
    case 34:  // write
      integer(-1);
      if (tls.files.itfopn == 0 || tls.files.itfdir != (n == 31 ? 0 : 1)) {
        ReportAbort(A, IA, n == 31 ? terr::kNotOpenForReading : terr::kNotOpenForWriting);
        return;
      }
      if (ArgType(1) != tvt::ARRAY) {
        ReportAbort(A, IA, terr::kReadWriteNeedsArray);
        return;
      }
      integer(TFREADWR(A, IA, tls.run.iargi[1], TARGINT(2)));
      return;
    case 32: integer(TFCLOSEOPEN(A, IA)); return;  // close
    case 33:  // parse
    case 35:  // pre_parse
    case 38: {  // cparse
      const int32_t last = n == 38 ? 3 : 2;
      bool ok = ArgType(1) == tvt::STRING;
      for (int32_t k = 2; k <= last; ++k) ok = ok && ArgType(k) == tvt::INTEGER;
      if (!ok) {
        ReportAbort(A, IA, terr::kBadParseArguments);
        return;
      }
      const int mode = n == 33 ? 0 : (n == 35 ? 1 : 2);
      const TaloValue v = TSTRPARS(A, IA, TARGINT(2), tls.run.iargi[1], mode,
                                   mode == 2 ? TARGINT(2) : 0, mode == 2 ? TARGINT(3) : 0);
      type = v.type;
      iv = v.ival;
      rv = v.rval;
      return;
    }
    case 36:  // z_copy
      if (CopyArgsInGrid(A, IA, 0))
        TZCOPY(A, IA, TARGINT(1), TARGINT(2), TARGINT(3), TARGINT(4));
      return;
    case 37:  // gp_copy
      if (CopyArgsInGrid(A, IA, 1))
        TGPCOPY(A, IA, TARGINT(1), TARGINT(2), TARGINT(3), TARGINT(4));
      return;
    case 39: integer(CYCRECAL(A, IA) != 0 ? 1 : 0); return;  // do_update
    case 41:  // sopen
      if (ArgType(1) != tvt::INTEGER || ArgType(2) != tvt::INTEGER) return integer(3);
      integer(OpenSocketChannel(tls.run.iargi[1], tls.run.iargi[2], kTaloKindWord));
      return;
    case 42:  // sclose
      if (ArgType(1) != tvt::INTEGER) return integer(3);
      integer(CloseSocketChannel(tls.run.iargi[1]));
      return;
    case 43:  // sread
    case 44:  // swrite
      integer(-1);
      if (ArgType(1) != tvt::ARRAY || ArgType(2) != tvt::INTEGER || ArgType(3) != tvt::INTEGER) {
        ReportAbort(A, IA, terr::kBadSocketArguments);
        return;
      }
      integer(TSREADWR(A, IA, tls.run.iargi[1], tls.run.iargi[2], tls.run.iargi[3], n == 44 ? 1 : 0));
      return;
    case 45: rv = std::acos(x); return;
    case 46: rv = std::asin(x); return;
    default: return;
  }
}
