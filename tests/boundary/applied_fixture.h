// Helpers of the applied-condition tests: items built over a chain of grid points, their
// node grid points, and values of their triples at grid points.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boundary/applied.h"
#include "grid/bpath.h"
#include "grid/grid_fixture.h"
#include "grid/recaddr.h"

class AppliedTest : public GridTest {
 protected:
  // Tolerance of values computed from positions held as Real.
  static constexpr double kTol = kDoubleBuild ? 1e-12 : 1e-5;

  void SetUp() override { BoundaryDefaults(); }

  // A mechanical (or other) item over the grid points in chain order, in front of the list.
  int32_t Item(const std::vector<IJ>& pts, int family = apf::MECH) {
    APLFAMILY(family);
    int32_t path = 0, tail = 0;
    for (const IJ& p : pts) {
      int32_t n = 0;
      GETMEM(A(), IA(), bpn::SIZE, n);
      IA()[n + bpn::I] = p.first;
      IA()[n + bpn::J] = p.second;
      if (tail == 0) path = n;
      else IA()[tail + bpn::LINK] = n;
      tail = n;
    }
    aps.iappth = path;
    int32_t item = 0;
    APPNEW(A(), IA(), 2, item, pts.front().first, pts.front().second, pts.back().first,
           pts.back().second, APLHEAD(family));
    FREELIST(A(), IA(), path, bpn::SIZE, bpn::LINK);
    aps.iappth = 0;
    aps.iapcur = APLHEAD(family);
    return item;
  }
  // Straight run of grid points from (i1,j) to (i2,j).
  static std::vector<IJ> Row(int i1, int i2, int j) {
    std::vector<IJ> r;
    for (int i = i1; i1 <= i2 ? i <= i2 : i >= i2; i += i1 <= i2 ? 1 : -1) r.push_back({i, j});
    return r;
  }

  std::vector<IJ> Nodes(int32_t item) {
    std::vector<IJ> r;
    for (int32_t p = IA()[item + ai::HEAD]; p != 0; p = IA()[p + an::LINK])
      r.push_back({IA()[p + an::I], IA()[p + an::J]});
    return r;
  }
  std::vector<int32_t> Range(int32_t item) {
    return {IA()[item + ai::I1], IA()[item + ai::J1], IA()[item + ai::I2], IA()[item + ai::J2]};
  }
  std::vector<int32_t> List(int32_t head) {
    std::vector<int32_t> r;
    for (int32_t it = head; it != 0; it = IA()[it + ai::LINK]) r.push_back(it);
    return r;
  }
  int32_t NodeAt(int32_t item, int i, int j) {
    for (int32_t p = IA()[item + ai::HEAD]; p != 0; p = IA()[p + an::LINK])
      if (IA()[p + an::I] == i && IA()[p + an::J] == j) return p;
    return 0;
  }

  void SetTriple(int32_t item, int slot, double v, double dvx, double dvy) {
    A()[item + ai::VAL(slot)] = static_cast<Real>(v);
    A()[item + ai::DVX(slot)] = static_cast<Real>(dvx);
    A()[item + ai::DVY(slot)] = static_cast<Real>(dvy);
  }
  // Value of triple `slot` at grid point (i,j), over the item's own extent.
  double At(int32_t item, int slot, int i, int j) {
    // A component and kind whose constant words are the triple.
    static constexpr int32_t kRead[7][2] = {{0, 0},         {1, apk::VEL},    {2, apk::VEL},
                                            {1, apk::FORCE}, {2, apk::FORCE}, {2, apk::STRESS},
                                            {3, apk::STRESS}};
    const ApplyState kept = aps;
    aps.iapthm = aps.iapgw = 0;
    APSEGGEO(A(), IA(), IA()[item + ai::I1], IA()[item + ai::J1], IA()[item + ai::I2],
             IA()[item + ai::J2], 0, 0);
    const int32_t r = GPREC(i, j);
    const double v =
        APVALXY(A(), IA(), item, kRead[slot][0], kRead[slot][1], 0,
                double(A()[r + gw::X]) + A()[r + gw::XLS], double(A()[r + gw::Y]) + A()[r + gw::YLS]);
    aps = kept;
    return v;
  }

  // Screen output of a call.
  template <class F>
  std::string Out(F&& f) {
    const size_t before = s.Output().size();
    f();
    return s.Output().substr(before);
  }
};
