// Flow and heat across interfaces: the grid points an interface corner node touches.
#pragma once

#include <cmath>
#include <cstdint>

#include "frame/build.h"
#include "grid/recaddr.h"
#include "interface/interface.h"

namespace ifcontact {

// Grid record start of an interface node on the grid (0 for a structural node or none).
inline int32_t NodeGrid(const int32_t* IA, int32_t n) {
  if (n == 0 || IA[n + inw::J] == 0) return 0;
  return GPRECOF(IA[n + inw::REC]);
}

// Contact of interface corner node n: the grid points g1, g2 it touches with weights
// (g1 = 0 when out of contact).
struct Contact {
  int32_t g1 = 0, g2 = 0;
  double w1 = 0, w2 = 0;
};

inline Contact ContactOf(const Real* A, const int32_t* IA, int32_t n) {
  Contact c;
  const double a = A[n + inw::Q];
  if (a == 0.0) return c;
  const int32_t t = IA[n + inw::TARGET];
  c.g1 = NodeGrid(IA, t);
  if (c.g1 == 0) return c;
  const double aa = std::fabs(a);
  if (aa == 1.0) {
    c.w1 = 1.0;
    return c;
  }
  c.g2 = NodeGrid(IA, a > 0.0 ? IA[t + inw::NEXT] : IA[t + inw::PREV]);
  if (c.g2 == 0) {
    c.w1 = 1.0;
    return c;
  }
  c.w1 = aa;
  c.w2 = 1.0 - aa;
  return c;
}

}  // namespace ifcontact
