// Set-up of the attached grid points before stepping: the law of motion is told to skip
// them (flag 0x100), every group gets its mass, starting velocity and fixity, and every
// tied point the weights that place it between its masters.
#include <algorithm>
#include <cmath>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "grid/recaddr.h"
#include "interface/attach.h"
#include "interface/interface.h"
#include "records/gridrec.h"
#include "records/mechstate.h"
#include "records/gpb.h"

namespace {

// Raises the code naming the grid point (GPINDEX offset).
void RaiseAt(err::Code code, int32_t gp) {
  int32_t i = 0, j = 0;
  GPIJ(gp, i, j);
  RAISEIJ(code, i, j);
}

double PosX(const Real* A, int32_t rs) { return double(A[rs + gw::X]) + A[rs + gw::XLS]; }
double PosY(const Real* A, int32_t rs) { return double(A[rs + gw::Y]) + A[rs + gw::YLS]; }

// Group pass: flags, combined mass, mean velocity and fixity; false on error 54.
bool SetUpGroup(Real* A, int32_t* IA, int32_t g) {
  A[g + atw::AXF] = 0;
  A[g + atw::W2] = 0;
  IA[g + atw::AXMEM] = 0;
  double inv = 0, vx = 0, vy = 0;
  int32_t n = 0, fixx = 0, fixy = 0;
  for (int32_t m = IA[g + atw::MEMBERS]; m != 0; m = IA[m + amw::LINK]) {
    const int32_t gp = IA[m + amw::GP], rs = GPRECOF(gp);
    int32_t& flags = IA[rs + gw::FLAGS];
    if ((flags & gf::STRUCT) != 0) {
      RaiseAt(err::kAttachToNode, gp);
      return false;
    }
    flags |= gf::ATTACHED;
    if (A[rs + gw::RMASS] != 0) inv += 1.0 / A[rs + gw::RMASS];
    vx += A[rs + gw::XVEL];
    vy += A[rs + gw::YVEL];
    ++n;
    if ((flags & gf::FIXX) != 0) fixx = 1;
    if ((flags & gf::FIXY) != 0) fixy = 1;
  }
  A[g + atw::RMASS] = static_cast<Real>(inv != 0 ? 1.0 / inv : 0.0);
  A[g + atw::XVEL] = static_cast<Real>(n > 0 ? vx / n : 0.0);
  A[g + atw::YVEL] = static_cast<Real>(n > 0 ? vy / n : 0.0);
  IA[g + atw::FIXX] = fixx;
  IA[g + atw::FIXY] = fixy;
  return true;
}

// Adds a share w of the tied point's mass (inverse iS) to the group's inverse mass.
void AddMassShare(Real* A, int32_t g, double w, double iS) {
  if (g == 0) return;
  const double sum = w * iS + (A[g + atw::RMASS] != 0 ? 1.0 / A[g + atw::RMASS] : 0.0);
  if (sum != 0) A[g + atw::RMASS] = static_cast<Real>(1.0 / sum);
}

// Axisymmetric weights of a tied point and the force factors of its masters' groups.
void AxiWeights(Real* A, int32_t* IA, int32_t r, double w1, double w2, double x1, double x2,
                double xS) {
  const int32_t g1 = IA[r + atw::G1], g2 = IA[r + atw::G2];
  const double r1 = x1 <= axtol ? x2 / 4.0 : x1;
  if (g1 != 0) IA[g1 + atw::AXMEM] = x1 <= axtol ? IA[r + atw::M1] : 0;
  A[r + atw::AXW1] = static_cast<Real>(r1 != 0 ? w1 * xS / r1 : 0.0);
  const double r2 = x2 <= axtol ? x1 / 4.0 : x2;
  if (g2 != 0) IA[g2 + atw::AXMEM] = x2 <= axtol ? IA[r + atw::M2] : 0;
  A[r + atw::AXW2] = static_cast<Real>(r2 != 0 ? w2 * xS / r2 : 0.0);
  const double f = r2 != 0 ? (xS / 4.0) / r2 : 0.0;
  for (int32_t g : {g1, g2}) {
    if (g == 0) continue;
    const double old = A[g + atw::AXF];
    A[g + atw::AXF] = static_cast<Real>(old == 0 ? f : std::min(old, f));
  }
}

// Tied pass: flag, weights, starting velocity, mass shares; false on error.
bool SetUpTied(Real* A, int32_t* IA, int32_t r) {
  const int32_t gS = IA[r + atw::SLAVE];
  const int32_t s = GPRECOF(gS), m1 = GPRECOF(IA[r + atw::M1]), m2 = GPRECOF(IA[r + atw::M2]);
  int32_t& flags = IA[s + gw::FLAGS];
  if ((flags & gf::STRUCT) != 0) {
    RaiseAt(err::kAttachToNode, gS);
    return false;
  }
  // A tied point that is also a group member would be moved by two laws at once.
  if (ATTFIND(A, IA, gS) != 0) {
    RaiseAt(err::kTiedAndGrouped, gS);
    return false;
  }
  flags |= gf::ATTACHED;
  const double x1 = PosX(A, m1), y1 = PosY(A, m1), x2 = PosX(A, m2), y2 = PosY(A, m2);
  const double xS = PosX(A, s), yS = PosY(A, s);
  const double dx = x2 - x1, dy = y2 - y1, len = std::sqrt(dx * dx + dy * dy);
  double w1 = 0, w2 = 0;
  if (len > 0) {
    const double t = std::max(0.0, (dx * (xS - x1) + dy * (yS - y1)) / len) / len;
    w1 = 1.0 - t;
    w2 = t;
  }
  A[r + atw::W1] = static_cast<Real>(w1);
  A[r + atw::W2] = static_cast<Real>(w2);
  if (cfg.iaxsym != 0) AxiWeights(A, IA, r, w1, w2, x1, x2, xS);
  A[s + gw::XVEL] = static_cast<Real>(w1 * A[m1 + gw::XVEL] + w2 * A[m2 + gw::XVEL]);
  A[s + gw::YVEL] = static_cast<Real>(w1 * A[m1 + gw::YVEL] + w2 * A[m2 + gw::YVEL]);
  const double iS = A[s + gw::RMASS] != 0 ? 1.0 / A[s + gw::RMASS] : 0.0;
  AddMassShare(A, IA[r + atw::G1], w1, iS);
  AddMassShare(A, IA[r + atw::G2], w2, iS);
  A[m1 + gw::FNORM] = static_cast<Real>(A[m1 + gw::FNORM] + A[s + gw::FNORM] * w1);
  A[m2 + gw::FNORM] = static_cast<Real>(A[m2 + gw::FNORM] + A[s + gw::FNORM] * w2);
  return true;
}

}  // namespace

void ATTCHECK(Real* A, int32_t* IA) {
  for (int32_t r = mp.iatpnt; r != 0; r = IA[r + atw::LINK])
    if (IA[r + atw::MEMBERS] != 0 && !SetUpGroup(A, IA, r)) return;
  for (int32_t r = mp.iatpnt; r != 0; r = IA[r + atw::LINK])
    if (IA[r + atw::SLAVE] != 0 && !SetUpTied(A, IA, r)) return;
}
