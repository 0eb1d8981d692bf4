// A model routine called on one property block, as the set-up and the zone kernels call
// it: shared by the tests of the built-in plasticity models.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "app/session.h"
#include "models/modelif.h"
#include "records/gpb.h"

namespace modeltest {

inline const double kPi = std::acos(-1.0);
inline double Rad(double deg) { return deg * kPi / 180.0; }
inline double NFac(double deg) { return (1 + std::sin(Rad(deg))) / (1 - std::sin(Rad(deg))); }

// Stresses of a plane (normal n, tangent t) from the in-plane components.
struct Traction {
  double nn, tn, tt;
};
inline Traction OnPlane(double angleDeg, double s11, double s22, double s12) {
  const double t[2] = {std::cos(Rad(angleDeg)), std::sin(Rad(angleDeg))};
  const double n[2] = {-t[1], t[0]};
  auto q = [&](const double* a, const double* b) {
    return a[0] * s11 * b[0] + a[1] * s22 * b[1] + (a[0] * b[1] + a[1] * b[0]) * s12;
  };
  return {q(n, n), q(t, n), q(t, t)};
}

class Harness : public ::testing::Test {
 protected:
  MuraSession s{40000};
  int32_t blk = 0;
  ZoneModelState st;
  Real* b = nullptr;
  ModelRoutine routine = nullptr;
  int size = 0;

  void Use(ModelRoutine r, int words) {
    routine = r;
    size = words;
    GETMEM(s.A(), s.IA(), words, blk);
    ASSERT_FALSE(ERRFLG());
    b = s.A() + blk;
    sc.imechon = 1;
  }
  // Zeroes the block and sets the given words.
  void Props(std::initializer_list<std::pair<int, double>> words) {
    for (int i = 0; i < size; ++i) b[i] = 0;
    for (const auto& [w, v] : words) b[w] = static_cast<Real>(v);
  }
  int Call(ModelService mode) {
    errs = ErrorState{};
    routine(s.A(), s.IA(), blk, mode, st);
    return ERRFLG() ? errs.iercod : 0;
  }
  int Init() { return Call(ModelService::kInitialise); }
  // One update from the stresses sig (xx, yy, zz, xy) with the increments de, as sub-zone
  // sub (5: whole zone); the call state keeps its rotation accumulator and temperature.
  int Update(const double (&sig)[4], const double (&de)[4], double sub = 5) {
    const double rot = st.zrotac, temp = st.ztemp;
    st = ZoneModelState{};
    st.zrotac = rot;
    st.ztemp = temp;
    st.zs11 = sig[0];
    st.zs22 = sig[1];
    st.zs33 = sig[2];
    st.zs12 = sig[3];
    st.zde11 = de[0];
    st.zde22 = de[1];
    st.zde33 = de[2];
    st.zde12 = de[3];
    st.zsubno = sub;
    return Call(ModelService::kStressUpdate);
  }
};

}  // namespace modeltest
