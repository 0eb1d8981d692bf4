// Matrix intrinsics: transpose and inverse of whole two-dimensional TALO arrays. The
// inverse is Crout's LU decomposition with implicit partial pivoting, then forward and
// back substitution on the columns of the identity. A matrix is singular when a pivot,
// measured against the largest entry of its row, is no larger than the round-off of the
// stored reals (n times their epsilon).
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "talo/intrinsic.h"
#include "talo/talo.h"
#include "talo/talorec.h"
#include "talo/talostr.h"

namespace {

// The value pair of element (i,j), from 1, of the r-row array of header h.
int32_t Element(const int32_t* IA, int32_t h, int32_t r, int32_t i, int32_t j) {
  return IA[h + tarr::ELEMENTS] + ((i - 1) + r * (j - 1)) * tarr::ELWORDS;
}

bool TwoDims(const int32_t* IA, int32_t h, int32_t& r, int32_t& s) {
  if (h <= 0 || IA[h + tarr::NDIM] != 2) return false;
  r = IA[h + tarr::DIM];
  s = IA[h + tarr::DIM + 1];
  return true;
}

int DimensionError() {
  TERROR(terr::kMatrixDimensions, 0);
  return 1;
}

// Element value as a real: an integer converted, a string 0.0.
double RealOf(const Real* A, const int32_t* IA, int32_t p) {
  switch (IA[p + tarr::ELTYPE]) {
    case tvt::REAL: return A[p + tarr::ELVALUE];
    case tvt::STRING: return 0.0;
    default: return IA[p + tarr::ELVALUE];
  }
}

void StoreReal(Real* A, int32_t* IA, int32_t p, double v) {
  if (IA[p + tarr::ELTYPE] == tvt::STRING) TSTRFREE(A, IA, IA[p + tarr::ELVALUE]);
  IA[p + tarr::ELTYPE] = tvt::REAL;
  A[p + tarr::ELVALUE] = static_cast<Real>(v);
}

}  // namespace

int TMATTRAN(Real* A, int32_t* IA, int32_t a, int32_t b) {
  int32_t r = 0, s = 0, rb = 0, sb = 0;
  if (!TwoDims(IA, a, r, s) || !TwoDims(IA, b, rb, sb) || rb != s || sb != r)
    return DimensionError();
  // The elements of a are taken first (strings copied), so that a square array may be
  // transposed onto itself.
  struct Item {
    int32_t type;
    int32_t ival;
    Real rval;
  };
  std::vector<Item> items;
  items.reserve(static_cast<size_t>(r) * static_cast<size_t>(s));
  for (int32_t j = 1; j <= s; ++j) {
    for (int32_t i = 1; i <= r; ++i) {
      const int32_t p = Element(IA, a, r, i, j);
      Item it{IA[p + tarr::ELTYPE], IA[p + tarr::ELVALUE], A[p + tarr::ELVALUE]};
      if (it.type == tvt::STRING) it.ival = TSTRCOPY(A, IA, it.ival);
      items.push_back(it);
    }
  }
  size_t at = 0;
  for (int32_t j = 1; j <= s; ++j) {
    for (int32_t i = 1; i <= r; ++i, ++at) {
      const int32_t q = Element(IA, b, s, j, i);
      if (IA[q + tarr::ELTYPE] == tvt::STRING) TSTRFREE(A, IA, IA[q + tarr::ELVALUE]);
      const Item& it = items[at];
      IA[q + tarr::ELTYPE] = it.type;
      if (it.type == tvt::REAL)
        A[q + tarr::ELVALUE] = it.rval;
      else
        IA[q + tarr::ELVALUE] = it.ival;
    }
  }
  return 0;
}

int TMATINV(Real* A, int32_t* IA, int32_t a, int32_t b) {
  int32_t r = 0, s = 0, rb = 0, sb = 0;
  if (!TwoDims(IA, a, r, s) || !TwoDims(IA, b, rb, sb) || r != s || rb != r || sb != r)
    return DimensionError();
  const int32_t n = r;
  const double singular = n * static_cast<double>(std::numeric_limits<Real>::epsilon());
  // Work matrices, 1-based, column by column.
  const auto at = [n](int32_t i, int32_t j) {
    return static_cast<size_t>(i - 1) + static_cast<size_t>(n) * static_cast<size_t>(j - 1);
  };
  std::vector<double> w(static_cast<size_t>(n) * n), y(static_cast<size_t>(n) * n, 0.0);
  std::vector<double> vv(static_cast<size_t>(n) + 1);
  std::vector<int32_t> idx(static_cast<size_t>(n) + 1);
  for (int32_t j = 1; j <= n; ++j)
    for (int32_t i = 1; i <= n; ++i) w[at(i, j)] = RealOf(A, IA, Element(IA, a, n, i, j));
  for (int32_t i = 1; i <= n; ++i) y[at(i, i)] = 1.0;

  // Row scales; a row of zeros is a singular matrix.
  for (int32_t i = 1; i <= n; ++i) {
    double big = 0.0;
    for (int32_t j = 1; j <= n; ++j) big = std::max(big, std::fabs(w[at(i, j)]));
    if (big == 0.0) return 1;
    vv[static_cast<size_t>(i)] = 1.0 / big;
  }
  for (int32_t j = 1; j <= n; ++j) {
    for (int32_t i = 1; i < j; ++i) {
      double sum = w[at(i, j)];
      for (int32_t k = 1; k < i; ++k) sum -= w[at(i, k)] * w[at(k, j)];
      w[at(i, j)] = sum;
    }
    double big = 0.0;
    int32_t p = j;
    for (int32_t i = j; i <= n; ++i) {
      double sum = w[at(i, j)];
      for (int32_t k = 1; k < j; ++k) sum -= w[at(i, k)] * w[at(k, j)];
      w[at(i, j)] = sum;
      const double d = vv[static_cast<size_t>(i)] * std::fabs(sum);
      if (d > big || (d == big && d > 0.0)) {
        big = d;
        p = i;
      }
    }
    if (!(big > singular)) return 1;
    if (p != j) {
      for (int32_t k = 1; k <= n; ++k) std::swap(w[at(p, k)], w[at(j, k)]);
      vv[static_cast<size_t>(p)] = vv[static_cast<size_t>(j)];
    }
    idx[static_cast<size_t>(j)] = p;
    if (j < n) {
      const double inv = 1.0 / w[at(j, j)];
      for (int32_t i = j + 1; i <= n; ++i) w[at(i, j)] *= inv;
    }
  }

  for (int32_t c = 1; c <= n; ++c) {
    int32_t i0 = 0;
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t p = idx[static_cast<size_t>(i)];
      double sum = y[at(p, c)];
      y[at(p, c)] = y[at(i, c)];
      if (i0 != 0) {
        for (int32_t k = i0; k < i; ++k) sum -= w[at(i, k)] * y[at(k, c)];
      } else if (sum != 0.0) {
        i0 = i;
      }
      y[at(i, c)] = sum;
    }
    for (int32_t i = n; i >= 1; --i) {
      double sum = y[at(i, c)];
      for (int32_t k = i + 1; k <= n; ++k) sum -= w[at(i, k)] * y[at(k, c)];
      y[at(i, c)] = sum / w[at(i, i)];
    }
  }
  for (int32_t j = 1; j <= n; ++j)
    for (int32_t i = 1; i <= n; ++i) StoreReal(A, IA, Element(IA, b, n, i, j), y[at(i, j)]);
  return 0;
}
