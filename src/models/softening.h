// Helpers of the strain-softening models: the table check, and the sub-zone bookkeeping
// by which a per-zone plastic strain measure is combined at the last active call of a
// zone. The joint models use the same last-call rule to turn their joint angle.
#pragma once
#include <cmath>
#include <cstdint>

#include "frame/build.h"
#include "frame/errors.h"
#include "grid/table.h"
#include "models/modelif.h"

// Finds property table n; when it does not exist raises error 25 and returns non-zero,
// on which the caller returns at once.
int32_t CMTABCHK(Real* A, int32_t* IA, int32_t n);

namespace soften {

// Sub-zone number of a call (1..4 triangles A..D, 5 whole zone), kept in 1..5.
inline int SubZone(const ZoneModelState& st) {
  const int n = static_cast<int>(st.zsubno);
  return n < 1 ? 1 : (n > 5 ? 5 : n);
}

// At the last active call of a zone, the range of sub-zone slots [from, to] whose mean
// is the zone's measure: 1..4; 3..4 with the pair A-B off; 1..2 at sub-zone 2 with the
// pair C-D off; 5 alone for a whole-zone call. False at every other call.
inline bool LastCall(int n, int& from, int& to) {
  if (n == 5) {
    from = to = 5;
    return true;
  }
  if (n == 4) {
    from = zpf.ioffab != 0 ? 3 : 1;
    to = 4;
    return true;
  }
  if (n == 2 && zpf.ioffcd != 0) {
    from = 1;
    to = 2;
    return true;
  }
  return false;
}

inline double Mean(const double* slots, int from, int to) {
  double s = 0;
  for (int i = from; i <= to; ++i) s += slots[i];
  return s / (to - from + 1);
}

// Shear plastic strain increment of a Mohr-Coulomb return with multiplier lam.
inline double ShearMeasure(double lam, double npsi) {
  const double m = (lam - lam * npsi) / 3.0;
  const double a = lam - m, b = -lam * npsi - m;
  return std::sqrt(0.5 * (a * a + m * m + b * b));
}

// Table number held in a block word (stored as a real, truncated).
inline int32_t TableNo(const Real* b, int word) { return static_cast<int32_t>(b[word]); }

// At the start of softening: each property word pw[i] whose table word tw[i] is non-zero is
// checked, sorted and takes its table's value at 0; false on an error.
inline bool StartTables(Real* A, int32_t* IA, Real* b, const int* tw, const int* pw, int count) {
  for (int i = 0; i < count; ++i) {
    const int32_t n = TableNo(b, tw[i]);
    if (n == 0) continue;
    if (CMTABCHK(A, IA, n) != 0) return false;
    TABSORT(A, IA, n);
    if (ERRFLG()) return false;
    double y = 0;
    TABLOOK(A, IA, 0.0, n, y);
    b[pw[i]] = static_cast<Real>(y);
  }
  return true;
}

// Each property word pw[i] whose table word tw[i] is non-zero takes its table's value at x.
inline void FollowTables(Real* A, int32_t* IA, Real* b, const int* tw, const int* pw, int count,
                         double x) {
  for (int i = 0; i < count; ++i) {
    const int32_t n = TableNo(b, tw[i]);
    if (n == 0) continue;
    double y = 0;
    TABLOOK(A, IA, x, n, y);
    b[pw[i]] = static_cast<Real>(y);
  }
}

}  // namespace soften
