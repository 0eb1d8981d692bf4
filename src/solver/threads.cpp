#include "solver/threads.h"

#include <omp.h>

#include <algorithm>

namespace {

int setCount = 0;
int lastZone = 1;

// Below this many zones a step is too short to share.
constexpr int64_t kMinShared = 1024;

}  // namespace

int MechThreads() { return setCount > 0 ? setCount : std::max(omp_get_max_threads(), 1); }

void SetMechThreads(int n) { setCount = std::max(n, 0); }

int MechThreadsFor(int32_t rows, int32_t cols) {
  if (int64_t(rows) * cols < kMinShared) return 1;
  return std::clamp(MechThreads(), 1, std::max(rows / 2, 1));
}

int LastZoneThreads() { return lastZone; }

void SetLastZoneThreads(int n) { lastZone = n; }
