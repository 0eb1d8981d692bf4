// Reading and loading an interface node by its kind (grid point or beam node).
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "records/config.h"
#include "grid/recaddr.h"
#include "interface/interface.h"
#include "records/gridrec.h"
#include "structure/structure.h"

namespace intnode {

inline bool IsBeam(const int32_t* IA, int32_t n) { return IA[n + inw::J] == 0; }
// Grid record start of a grid node.
inline int32_t Rs(const int32_t* IA, int32_t n) { return GPRECOF(IA[n + inw::REC]); }

inline void Pos(const Real* A, const int32_t* IA, int32_t n, double& x, double& y) {
  if (IsBeam(IA, n)) {
    const int32_t s = IA[n + inw::REC];
    x = double(A[s + sn::X]) + A[s + sn::XREST];
    y = double(A[s + sn::Y]) + A[s + sn::YREST];
  } else {
    const int32_t rs = Rs(IA, n);
    x = static_cast<double>(A[rs + gw::X]) + A[rs + gw::XLS];
    y = static_cast<double>(A[rs + gw::Y]) + A[rs + gw::YLS];
  }
}

// Sum of the unit normals of a node's own side at (px, py): of the segment to its next node
// (length dn) and of the one from its previous node (length dp); a missing or zero-length
// segment adds nothing.
inline void OwnSideNormal(const Real* A, const int32_t* IA, int32_t own, int32_t ownPrev, double px,
                          double py, double dn, double dp, double& mx, double& my) {
  mx = 0;
  my = 0;
  if (own != 0 && dn > 0) {
    double x = 0, y = 0;
    Pos(A, IA, own, x, y);
    mx += -(y - py) / dn;
    my += (x - px) / dn;
  }
  if (ownPrev != 0 && dp > 0) {
    double x = 0, y = 0;
    Pos(A, IA, ownPrev, x, y);
    mx += -(py - y) / dp;
    my += (px - x) / dp;
  }
}

inline void Vel(const Real* A, const int32_t* IA, int32_t n, double& vx, double& vy) {
  if (IsBeam(IA, n)) {
    const int32_t s = IA[n + inw::REC];
    vx = A[s + sn::XVEL];
    vy = A[s + sn::YVEL];
  } else {
    const int32_t rs = Rs(IA, n);
    vx = A[rs + gw::XVEL];
    vy = A[rs + gw::YVEL];
  }
}

// The second node of n's contact (0 for a vertex contact, or when it is missing) and the
// weight of its target, from the signed weight q.
inline int32_t SecondNode(const int32_t* IA, int32_t t, double& q) {
  if (q == 1) return 0;
  const int32_t second = q > 0 ? IA[t + inw::NEXT] : IA[t + inw::PREV];
  q = std::fabs(q);
  return second;
}

// Signed distance of node n from its contact point on the other side along the normal
// (nx, ny): the target, or the point at weight q between the target and second.
inline double Gap(const Real* A, const int32_t* IA, int32_t n, int32_t t, int32_t second,
                  double q, double nx, double ny) {
  double px = 0, py = 0, cx = 0, cy = 0;
  Pos(A, IA, n, px, py);
  Pos(A, IA, t, cx, cy);
  if (second != 0) {
    double sx = 0, sy = 0;
    Pos(A, IA, second, sx, sy);
    cx = q * cx + (1 - q) * sx;
    cy = q * cy + (1 - q) * sy;
  }
  return nx * (px - cx) + ny * (py - cy);
}

// Adds (fx, fy) to the force sums of the node.
inline void AddForce(Real* A, const int32_t* IA, int32_t n, double fx, double fy) {
  const int32_t base = IsBeam(IA, n) ? IA[n + inw::REC] + sn::XFORCE : Rs(IA, n) + gw::XFORCE;
  A[base] = static_cast<Real>(A[base] + fx);
  A[base + 1] = static_cast<Real>(A[base + 1] + fy);
}

// Pore pressure of a grid node (gwflow only).
inline double Pp(const Real* A, const int32_t* IA, int32_t n) {
  return A[Rs(IA, n) + OPTW(cfg.ofgpp)];
}

// Interface-node words of the grid-point option fields (gwflow w+6, thermal w+7).
inline void SetSlots(Real*, int32_t* IA, int32_t rs, int32_t value) {
  if (cfg.igwflo != 0) IA[rs + OPTW(cfg.ofgw6)] = value;
  if (cfg.itherm != 0) IA[rs + OPTW(cfg.ofth7)] = value;
}

// Clears the interface-node words of the grid points that name a node of the list: the
// nodes' own grid points and any other that a grid-point copy gave the same word.
inline void ClearSlots(int32_t* IA, int32_t head) {
  if (cfg.igwflo == 0 && cfg.itherm == 0) return;
  std::vector<int32_t> nodes;
  for (int32_t n = head; n != 0; n = IA[n + inw::NEXT])
    if (!IsBeam(IA, n)) nodes.push_back(n);
  if (nodes.empty()) return;
  std::sort(nodes.begin(), nodes.end());
  const auto named = [&](int32_t w) { return std::binary_search(nodes.begin(), nodes.end(), w); };
  for (int32_t j = 1; j <= grd.jgpts; ++j)
    for (int32_t i = 1; i <= grd.igpts; ++i) {
      const int32_t rs = GPREC(i, j);
      if (cfg.igwflo != 0 && named(IA[rs + OPTW(cfg.ofgw6)])) IA[rs + OPTW(cfg.ofgw6)] = 0;
      if (cfg.itherm != 0 && named(IA[rs + OPTW(cfg.ofth7)])) IA[rs + OPTW(cfg.ofth7)] = 0;
    }
}

}  // namespace intnode
