#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <variant>
#include <vector>

#include "frame/stateregistry.h"
#include "models/hyst.h"
#include "models/hystdamp.h"
#include "models/hysttab.h"
#include "models/saverec.h"

namespace {

// The objects compute in double in both programs.
constexpr double kTol = 1e-12;
const double kLog10e = 1.0 / std::log(10.0);

// Backbone factors written out from their definitions, amplitude gamma in percent.
double DefaultF(double gamma, double c0, double c1) {
  const double l = std::log10(gamma);
  const double s = std::clamp((c1 - l) / (c1 - c0), 0.0, 1.0);
  return std::clamp(s * s * (3 - 2 * s) - 6 * s * (1 - s) * kLog10e / (c1 - c0), 0.0, 1.0);
}
double SigF(double gamma, double a, double b, double x0, double y0) {
  const double e = std::exp(-(std::log10(gamma) - x0) / b);
  return std::clamp(y0 + a / (1 + e) + a * e * kLog10e / (b * (1 + e) * (1 + e)), 0.0, 1.0);
}

// Virgin loading to a plane excursion X (strain[0] = de11 - de22 = X).
double Virgin(HystDamping& h, double x) { return h.UpdatePlane(x, 0, 0); }

TEST(HystBackbone, DefaultCurveAtItsKnownPoints) {
  // c0 = -3, c1 = 0.5: L = -3 gives 1, L = -2 (s = 5/7) 0.6498, L = 0 (s = 1/7) -0.0358
  // limited to 0.
  struct Case {
    double x, want;
  } cases[] = {{1e-5, 1.0}, {1e-4, 0.649809}, {1e-2, 0.0}, {1e-7, 1.0}};
  for (const Case& c : cases) {
    HystDamping h;
    EXPECT_NEAR(Virgin(h, c.x), c.want, 1e-6) << "X " << c.x;
    EXPECT_NEAR(h.modfac, c.want, 1e-6);
    EXPECT_EQ(h.reversals, 0);
  }
  // The unlimited value at L = 0 is negative, as the secant-to-tangent term says.
  const double s = 1.0 / 7.0;
  EXPECT_NEAR(s * s * (3 - 2 * s) - 6 * s * (1 - s) * kLog10e / 3.5, -0.0358, 1e-4);
  HystDamping h;
  EXPECT_NEAR(Virgin(h, 3e-4), DefaultF(3e-2, -3, 0.5), kTol);
}

TEST(HystBackbone, CurveKindsAgainstTheirFormulas) {
  struct Case {
    int32_t model;
    double c[4];
    double x;  // virgin excursion; gamma = 100 x
  } cases[] = {
      {hm::DEFAULT, {-4, 1, 0, 0}, 2e-5},  {hm::SIG3, {1.0, -0.5, -1.0, 0}, 1e-3},
      {hm::SIG3, {1.0, -0.5, 2.0, 0}, 3e-2}, {hm::SIG4, {0.9, -0.4, -1.2, 0.1}, 5e-4},
      {hm::SIG4, {0.9, -0.4, -1.2, 0.1}, 1e-6}, {hm::HARDIN, {0.1, 0, 0, 0}, 3e-3},
  };
  for (const Case& c : cases) {
    HystDamping h;
    h.SetModel(c.model, c.c[0], c.c[1], c.c[2], c.c[3]);
    const double gamma = 100 * c.x;
    double want = 0;
    switch (c.model) {
      case hm::DEFAULT: want = DefaultF(gamma, c.c[0], c.c[1]); break;
      case hm::HARDIN: want = 1 / ((1 + gamma / c.c[0]) * (1 + gamma / c.c[0])); break;
      default: want = SigF(gamma, c.c[0], c.c[1], c.c[2], c.model == hm::SIG4 ? c.c[3] : 0);
    }
    EXPECT_NEAR(Virgin(h, c.x), want, kTol) << "model " << c.model << " x " << c.x;
  }
  // sig3 at its centre: a/2 less the tangent term a log10(e) / 4b.
  HystDamping s3;
  s3.SetModel(hm::SIG3, 1.0, -0.5, -1.0, 0);
  EXPECT_NEAR(Virgin(s3, 1e-3), 0.5 + kLog10e / (-0.5 * 4), kTol);
  // hardin with gamma equal to the reference strain: a quarter.
  HystDamping hd;
  hd.SetModel(hm::HARDIN, 0.2, 0, 0, 0);
  EXPECT_NEAR(Virgin(hd, 2e-3), 0.25, kTol);
  // A value that is not a number is limited to 1; a model of no known kind gives 1.
  HystDamping nan;
  nan.SetModel(hm::DEFAULT, 0, 0, 0, 0);
  EXPECT_EQ(Virgin(nan, 1e-3), 1.0);
  HystDamping other;
  other.SetModel(7, 1, 1, 1, 1);
  EXPECT_EQ(Virgin(other, 1e-3), 1.0);
}

TEST(HystBackbone, PlaneAndAxisymmetricStrainMeasures) {
  const double f = DefaultF(1e-2, -3, 0.5);
  struct Case {
    bool axi;
    double de11, de22, de12, de33;
  } cases[] = {
      {false, 1e-4, 0, 0, 0},         {false, 0.4e-4, -0.6e-4, 0, 0},
      {false, 0, 0, 0.5e-4, 0},       {false, 0.6e-4, 0, 0.4e-4, 0},
      {true, 0, 0, 1e-4, 0},          {true, std::sqrt(3.0) * 1e-4, 0, 0, 0},
      {true, 0, 0, 0, std::sqrt(3.0) * 1e-4},
  };
  for (const Case& c : cases) {
    HystDamping h;
    const double got = c.axi ? h.UpdateAxi(c.de11, c.de22, c.de12, c.de33)
                             : h.UpdatePlane(c.de11, c.de22, c.de12);
    EXPECT_NEAR(got, f, 1e-9) << c.axi << " " << c.de11 << " " << c.de22 << " " << c.de12;
    // The direction follows the total strain during virgin loading: a unit vector.
    double n = 0;
    for (double d : h.direction) n += d * d;
    EXPECT_NEAR(n, 1.0, kTol);
  }
}

TEST(HystPath, ReversalsAndAClosedLoop) {
  // The free list as at the start of a pass: no spare nodes left by earlier stepping.
  ReversalStack::FreeListState().reset(nullptr, nullptr);
  ASSERT_EQ(ReversalStack::FreeNodes(), 0);
  HystDamping h;
  for (int k = 1; k <= 3; ++k) Virgin(h, 1e-4);
  EXPECT_NEAR(h.amax, 3e-4, kTol);
  EXPECT_EQ(h.stackUp.Count() + h.stackDown.Count(), 0);  // monotonic: nothing pushed

  // Turning back: one state on the up stack, sign flipped, gamma = 50 X.
  EXPECT_NEAR(h.UpdatePlane(-1e-4, 0, 0), DefaultF(50 * 2e-4, -3, 0.5), kTol);
  EXPECT_EQ(h.reversals, 1);
  EXPECT_EQ(h.sign, -1);
  EXPECT_EQ(h.stackUp.Count(), 1);
  EXPECT_EQ(h.stackDown.Count(), 0);
  EXPECT_NEAR(h.stackUp.TopNode()->s.level, 2e-4, kTol);
  EXPECT_NEAR(h.stackUp.TopNode()->s.amax, 3e-4, kTol);
  EXPECT_NEAR(h.reversalStrain[0], 2e-4, kTol);
  EXPECT_NEAR(h.pathBase, 2e-4, kTol);

  EXPECT_NEAR(h.UpdatePlane(-1e-4, 0, 0), DefaultF(50 * 1e-4, -3, 0.5), kTol);
  EXPECT_NEAR(h.path, 1e-4, kTol);
  EXPECT_NEAR(h.amax, 1e-4, kTol);

  // Turning again: a state on the down stack.
  h.UpdatePlane(0.5e-4, 0, 0);
  EXPECT_EQ(h.reversals, 2);
  EXPECT_EQ(h.sign, 1);
  EXPECT_EQ(h.stackDown.Count(), 1);
  EXPECT_NEAR(h.stackDown.TopNode()->s.level, 1.5e-4, kTol);

  // Passing the first reversal level closes the small loop: back on the virgin branch with
  // the excursion from the origin; one state popped, one dropped.
  EXPECT_NEAR(h.UpdatePlane(1e-4, 0, 0), DefaultF(100 * 2.5e-4, -3, 0.5), kTol);
  EXPECT_EQ(h.reversals, 0);
  EXPECT_EQ(h.stackUp.Count() + h.stackDown.Count(), 0);
  EXPECT_NEAR(h.amax, 3e-4, kTol);
  EXPECT_NEAR(h.path, 2.5e-4, kTol);
  EXPECT_EQ(ReversalStack::FreeNodes(), 2);
  // The next reversal takes its node from the free list.
  Virgin(h, 1e-4);
  h.UpdatePlane(-1e-4, 0, 0);
  EXPECT_EQ(h.stackUp.Count(), 1);
  EXPECT_EQ(ReversalStack::FreeNodes(), 1);
}

TEST(HystPath, BackAtTheReversalStrain) {
  // Virgin loading back to zero strain: factor 1, modfac kept.
  HystDamping v;
  const double f = Virgin(v, 1e-4);
  EXPECT_EQ(Virgin(v, -1e-4), 1.0);
  EXPECT_EQ(v.modfac, f);
  EXPECT_EQ(v.reversals, 0);

  // After a reversal, back exactly at the reversal strain while X < amax: no new
  // reversal, and the factor of X = 1e-20.
  HystDamping h;
  Virgin(h, 3e-4);
  h.UpdatePlane(-1e-4, 0, 0);
  h.UpdatePlane(-1e-4, 0, 0);
  ASSERT_EQ(h.reversals, 1);
  EXPECT_EQ(h.UpdatePlane(1e-4, 0, 0), DefaultF(50 * 1e-20, -3, 0.5));
  EXPECT_EQ(h.reversals, 1);
  EXPECT_EQ(h.sign, -1);
  EXPECT_EQ(h.stackUp.Count(), 1);
  EXPECT_NEAR(h.amax, 1e-4, kTol);
}

// A save-record stream in memory; it can be made to fail at a given record.
class MemoryIo : public SaveRecordIo {
 public:
  std::vector<std::variant<int32_t, double>> rec;
  size_t next = 0;
  size_t failAt = SIZE_MAX;
  int WriteInt(int32_t v) override { return Put(v); }
  int WriteDouble(double v) override { return Put(v); }
  int ReadInt(int32_t& v) override { return Get(v); }
  int ReadDouble(double& v) override { return Get(v); }

 private:
  template <class T>
  int Put(T v) {
    if (rec.size() == failAt) return 1;
    rec.emplace_back(v);
    return 0;
  }
  template <class T>
  int Get(T& v) {
    if (next >= rec.size() || next == failAt || !std::holds_alternative<T>(rec[next])) return 1;
    v = std::get<T>(rec[next++]);
    return 0;
  }
};

// An object with two states on the up stack and one on the down stack.
void Cycled(HystDamping& h) {
  h.SetModel(hm::SIG4, 0.9, -0.4, -1.2, 0.1);
  h.UpdatePlane(4e-4, 0, 1e-4);
  h.UpdatePlane(-1e-4, 0, 0);
  h.UpdatePlane(-1e-4, 0, 0);
  h.UpdatePlane(0.5e-4, 0, 0);
  h.UpdatePlane(0.2e-4, 0, 0);
  h.UpdatePlane(-0.1e-4, 0, 0);
}

void ExpectSame(const HystDamping& a, const HystDamping& b) {
  EXPECT_EQ(a.model, b.model);
  EXPECT_EQ(a.reversals, b.reversals);
  EXPECT_EQ(a.sign, b.sign);
  for (double HystDamping::*f : {&HystDamping::amax, &HystDamping::excursion,
                                 &HystDamping::modfac, &HystDamping::pathBase, &HystDamping::path,
                                 &HystDamping::log10e, &HystDamping::c0, &HystDamping::c1,
                                 &HystDamping::c2, &HystDamping::c3})
    EXPECT_EQ(a.*f, b.*f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(a.strain[i], b.strain[i]);
    EXPECT_EQ(a.direction[i], b.direction[i]);
    EXPECT_EQ(a.reversalStrain[i], b.reversalStrain[i]);
  }
  for (auto s : {&HystDamping::stackUp, &HystDamping::stackDown}) {
    const ReversalPoint* p = (a.*s).TopNode();
    const ReversalPoint* q = (b.*s).TopNode();
    for (; p != nullptr && q != nullptr; p = p->next, q = q->next) {
      EXPECT_EQ(p->s.level, q->s.level);
      EXPECT_EQ(p->s.pathBase, q->s.pathBase);
      EXPECT_EQ(p->s.amax, q->s.amax);
      EXPECT_EQ(p->s.reversals, q->s.reversals);
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p->s.reversalStrain[i], q->s.reversalStrain[i]);
        EXPECT_EQ(p->s.direction[i], q->s.direction[i]);
      }
    }
    EXPECT_TRUE(p == nullptr && q == nullptr) << "stack lengths differ";
  }
}

TEST(HystSave, WriteThenReadReproducesTheObject) {
  HystDamping h;
  Cycled(h);
  ASSERT_EQ(h.stackUp.Count(), 2);
  ASSERT_EQ(h.stackDown.Count(), 1);
  MemoryIo io;
  ASSERT_EQ(h.Write(io), 0);
  // 22 reals, 3 integers, then per stack its count and 12 records per node.
  EXPECT_EQ(io.rec.size(), 22u + 3u + (1 + 2 * 12) + (1 + 12));
  EXPECT_EQ(std::get<int32_t>(io.rec[25]), 2);  // up-stack count, after the scalars
  HystDamping r;
  ASSERT_EQ(r.Read(io), 0);
  EXPECT_EQ(io.next, io.rec.size());
  ExpectSame(h, r);
  // The copy continues the same path as the original.
  EXPECT_EQ(r.UpdatePlane(0.3e-4, 0, 0), h.UpdatePlane(0.3e-4, 0, 0));
  // So does a clone.
  auto c = h.Clone();
  ExpectSame(h, *c);
}

TEST(HystSave, AFailedRecordStopsWritingAndReading) {
  HystDamping h;
  Cycled(h);
  MemoryIo whole;
  ASSERT_EQ(h.Write(whole), 0);
  // A failure at any record, also among a node's values, is reported.
  for (size_t m : {size_t{0}, size_t{13}, size_t{24}, size_t{25}, size_t{30}, size_t{37},
                   whole.rec.size() - 1}) {
    MemoryIo w;
    w.failAt = m;
    EXPECT_EQ(h.Write(w), 1) << m;
    EXPECT_EQ(w.rec.size(), m);
    MemoryIo rd;
    rd.rec = whole.rec;
    rd.failAt = m;
    HystDamping r;
    EXPECT_EQ(r.Read(rd), 1) << m;
    EXPECT_EQ(rd.next, m);
  }
}

class HystHandles : public ::testing::Test {
 protected:
  void SetUp() override { HYSTRESET(); }
  void TearDown() override {
    HYSTRESET();
    saveio = nullptr;
  }
};

TEST_F(HystHandles, CreateReplaceCopyDelete) {
  int32_t a = 0, b = 0;
  SetHystModel(a, hm::SIG4, 0.9, -0.4, -1.2, 0.1);
  ASSERT_NE(a, 0);
  EXPECT_EQ(hysttab.Live(), 1);
  EXPECT_EQ(GetHystValue(a, 6), 4.0);
  EXPECT_EQ(GetHystValue(a, 7), 0.0);
  EXPECT_EQ(GetHystValue(a, 4), 0.1);
  EXPECT_EQ(GetHystValue(a, 5), 1.0);  // no update yet
  SetHystModel(a, hm::HARDIN, 0.2, 0, 0, 0);  // replaces
  EXPECT_EQ(hysttab.Live(), 1);
  EXPECT_EQ(GetHystValue(a, 6), 5.0);
  EXPECT_NEAR(UpdateHystPlane(a, 2e-3, 0, 0), 0.25, kTol);

  CopyHystObject(b, a);
  ASSERT_NE(b, 0);
  ASSERT_NE(b, a);
  EXPECT_EQ(hysttab.Live(), 2);
  EXPECT_EQ(GetHystValue(b, 5), 0.25);
  UpdateHystPlane(b, 2e-3, 0, 0);  // the copy moves on alone
  EXPECT_EQ(GetHystValue(a, 5), 0.25);
  EXPECT_LT(GetHystValue(b, 5), 0.2);

  DeleteHystObject(a);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(hysttab.Live(), 1);
  DeleteHystObject(a);  // nothing left to delete
  EXPECT_EQ(hysttab.Live(), 1);
  // Handles that designate nothing: full modulus, zero values, a copy of nothing.
  for (int32_t h : {0, a, 9999, -3}) {
    EXPECT_EQ(UpdateHystPlane(h, 1e-3, 0, 0), 1.0);
    EXPECT_EQ(UpdateHystAxi(h, 1e-3, 0, 0, 0), 1.0);
    EXPECT_EQ(GetHystValue(h, 1), 0.0);
  }
  int32_t c = 77;
  CopyHystObject(c, 0);
  EXPECT_EQ(c, 0);
  HYSTRESET();
  EXPECT_EQ(hysttab.Live(), 0);
  EXPECT_EQ(GetHystValue(b, 6), 0.0);
}

TEST_F(HystHandles, SaveRecordsThroughTheEntryPoints) {
  int32_t h = 0;
  SetHystModel(h, hm::SIG4, 0.9, -0.4, -1.2, 0.1);
  UpdateHystPlane(h, 3e-4, 0, 0);
  UpdateHystPlane(h, -1e-4, 0, 0);
  MemoryIo io;
  EXPECT_EQ(WriteHystObject(h), 1);  // no save file open
  saveio = &io;
  int32_t none = 0;
  EXPECT_EQ(WriteHystObject(none), 0);
  EXPECT_TRUE(io.rec.empty());
  ASSERT_EQ(WriteHystObject(h), 0);
  EXPECT_EQ(ReadHystObject(none), 0);
  EXPECT_EQ(none, 0);
  EXPECT_EQ(io.next, 0u);
  int32_t marker = 123456;  // a saved word: only says that an object follows
  ASSERT_EQ(ReadHystObject(marker), 0);
  ASSERT_NE(marker, 123456);
  EXPECT_EQ(hysttab.Live(), 2);
  ExpectSame(*hysttab.Get(h), *hysttab.Get(marker));
  // A failed read leaves the object attached with what it read.
  MemoryIo part;
  part.rec.assign(io.rec.begin(), io.rec.begin() + 10);
  saveio = &part;
  int32_t broken = 1;
  EXPECT_EQ(ReadHystObject(broken), 1);
  ASSERT_NE(hysttab.Get(broken), nullptr);
  EXPECT_EQ(hysttab.Get(broken)->strain[0], hysttab.Get(h)->strain[0]);
}

}  // namespace
