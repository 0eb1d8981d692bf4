// A model as a restore must give it back, word for word: the used part of both views of
// the main array, the saved records and the history samples.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "frame/build.h"
#include "frame/stateregistry.h"
#include "models/hysttab.h"
#include "records/gpb.h"
#include "state/history.h"

namespace testsnap {

// What a model is: the used part of both views, the saved records and the samples.
struct Snapshot {
  std::vector<int32_t> iview;
  std::vector<Real> rview;
  std::vector<Real> samples;
  std::vector<std::pair<const StateRecord*, std::shared_ptr<void>>> saved;
  int32_t hyst = 0;
};

inline Snapshot Take(Real* A, int32_t* IA) {
  Snapshot s;
  s.iview.assign(IA + 1, IA + mp.mfree + 1);
  if (kDoubleBuild) s.rview.assign(A + 1, A + mp.mfree + 1);
  for (int32_t n = 1; hst.hsopen && n <= hst.hslast; ++n) {
    double v = 0;
    HISRREC(A, IA, v, n);
    s.samples.push_back(static_cast<Real>(v));
  }
  for (const StateRecord& r : StateRecords())
    if (r.persist == Persist::kSaved && r.data != nullptr)
      s.saved.emplace_back(&r, std::shared_ptr<void>(r.copy(r.data), r.destroy));
  s.hyst = hysttab.Live();
  return s;
}

// The model equals the snapshot word for word.
inline void ExpectSame(const Snapshot& a, const Snapshot& b) {
  ASSERT_EQ(a.iview.size(), b.iview.size());
  size_t words = 0;
  for (size_t k = 0; k < a.iview.size(); ++k) words += a.iview[k] != b.iview[k];
  EXPECT_EQ(words, 0u) << "integer words differ";
  ASSERT_EQ(a.rview.size(), b.rview.size());
  words = 0;
  for (size_t k = 0; k < a.rview.size(); ++k)
    words += std::memcmp(&a.rview[k], &b.rview[k], sizeof(Real)) != 0;
  EXPECT_EQ(words, 0u) << "real words differ";
  EXPECT_TRUE(a.samples == b.samples);
  for (size_t k = 0; k < a.saved.size(); ++k)
    EXPECT_TRUE(a.saved[k].first->same(a.saved[k].second.get(), b.saved[k].second.get()))
        << a.saved[k].first->name;
  EXPECT_EQ(a.hyst, b.hyst);
}

}  // namespace testsnap
