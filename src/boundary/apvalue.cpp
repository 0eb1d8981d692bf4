// Value triples of applied items: which triple a component uses, its linear variation over
// the item's extent, re-basing onto a new extent, and the time multipliers.
#include "boundary/applied.h"
#include "frame/alloc.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "grid/table.h"
#include "platform/terminal.h"
#include "records/gpb.h"
#include "state/history.h"
#include "talo/talo.h"

namespace {

// Current position of grid point (i,j). An INTERIOR item's range ends in 0, 0: its extent
// is its one grid point, so a missing end stands for the first.
void Pos(const Real* A, int32_t i, int32_t j, double& x, double& y) {
  const int32_t r = GPREC(i, j);
  x = double(A[r + gw::X]) + A[r + gw::XLS];
  y = double(A[r + gw::Y]) + A[r + gw::YLS];
}

void EndPos(const Real* A, int32_t i1, int32_t j1, int32_t i2, int32_t j2, double& x, double& y) {
  if (i2 == 0 || j2 == 0) Pos(A, i1, j1, x, y);
  else Pos(A, i2, j2, x, y);
}

double Slope(double change, double extent) { return extent == 0.0 ? 0.0 : change / extent; }

void SetOff(int32_t v) {
  aps.iapoff[0] = v;
  aps.iapoff[1] = v + 6;
  aps.iapoff[2] = v + 12;
}

}  // namespace

void getapoff(int32_t component, int32_t kind, int32_t multiplied) {
  const bool mul = multiplied != 0;
  int32_t v = 17;
  if (kind == 0) {
    ConWrite(" error : iaptyp.eq.0 in getapoff\n");
  } else if (aps.iapthm != 0 || aps.iapgw != 0) {
    v = 17;
  } else if (kind == apk::FORCE || kind == apk::TRACT) {
    // A multiplied part in triples 1-2 beside a constant part in triples 3-4.
    if (component == 1) v = mul ? 17 : 19;
    else if (component == 2) v = mul ? 18 : 20;
  } else if (kind == apk::STRESS) {
    // Multiplied xx, xy, yy in triples 1-3, constant ones in triples 4-6.
    if (component >= 1 && component <= 3) v = (mul ? 16 : 19) + component;
  } else if (kind != apk::QUIET && component == 2) {
    v = 18;
  }
  SetOff(v);
}

void APSEGGEO(Real* A, int32_t*, int32_t i1, int32_t j1, int32_t i2, int32_t j2, double dvx,
              double dvy) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  Pos(A, i1, j1, x1, y1);
  EndPos(A, i1, j1, i2, j2, x2, y2);
  aps.apx0 = x1;
  aps.apy0 = y1;
  aps.aplx = x2 - x1;
  aps.aply = y2 - y1;
  aps.apsx = Slope(dvx, aps.aplx);
  aps.apsy = Slope(dvy, aps.aply);
}

double APVALXY(Real* A, int32_t*, int32_t item, int32_t component, int32_t kind,
               int32_t multiplied, double x, double y) {
  getapoff(component, kind, multiplied);
  aps.apval = A[item + aps.iapoff[0]];
  aps.apdvx = A[item + aps.iapoff[1]];
  aps.apdvy = A[item + aps.iapoff[2]];
  aps.apsx = Slope(aps.apdvx, aps.aplx);
  aps.apsy = Slope(aps.apdvy, aps.aply);
  return aps.apval + (x - aps.apx0) * aps.apsx + (y - aps.apy0) * aps.apsy;
}

double APVALPT(Real* A, int32_t*, int32_t item, int32_t component, int32_t kind,
               int32_t multiplied) {
  getapoff(component, kind, multiplied);
  return A[item + aps.iapoff[0]];
}

void APREBASE(Real* A, int32_t* IA, int32_t source, int32_t component, int32_t i1, int32_t j1,
              int32_t i2, int32_t j2, int32_t target) {
  const int32_t ti1 = IA[target + ai::I1], tj1 = IA[target + ai::J1];
  const int32_t ti2 = IA[target + ai::I2], tj2 = IA[target + ai::J2];
  double a = 0, b = 0, c = 0, d = 0;
  Pos(A, ti1, tj1, a, b);
  EndPos(A, ti1, tj1, ti2, tj2, c, d);
  auto rebase = [&](double v, double dvx, double dvy, int wv, int wx, int wy) {
    APSEGGEO(A, IA, i1, j1, i2, j2, dvx, dvy);
    A[target + wv] = static_cast<Real>((a - aps.apx0) * aps.apsx + v + (b - aps.apy0) * aps.apsy);
    A[target + wx] = static_cast<Real>(aps.apsx * (c - a));
    A[target + wy] = static_cast<Real>(aps.apsy * (d - b));
  };
  if (source == 0) {
    rebase(aps.apval, aps.apdvx, aps.apdvy, aps.iapoff[0], aps.iapoff[1], aps.iapoff[2]);
    return;
  }
  for (int k = 1; k <= 6; ++k) {
    if (component != 0 && k != component) continue;
    rebase(A[source + ai::VAL(k)], A[source + ai::DVX(k)], A[source + ai::DVY(k)], ai::VAL(k),
           ai::DVX(k), ai::DVY(k));
  }
}

void APVZERO(Real* A, int32_t*, int32_t item, int32_t component) {
  if (item == 0) return;
  for (int k = 1; k <= 6; ++k) {
    if (component != 0 && k != component) continue;
    A[item + ai::VAL(k)] = 0;
    A[item + ai::DVX(k)] = 0;
    A[item + ai::DVY(k)] = 0;
  }
}

void APPMULT(Real* A, int32_t* IA, int32_t kind, int32_t id, double time, double& result) {
  result = 0;
  if (kind == aph::NONE || id == 0) return;
  if (kind == aph::TABLE) {
    TABLOOK(A, IA, time, id, result);
  } else if (kind == aph::TALO) {
    // The symbol's value; a function is run first, at every evaluation.
    TSYMREAL(A, IA, id, result);
  } else {
    HISATT(A, IA, id, time, result);
  }
}
