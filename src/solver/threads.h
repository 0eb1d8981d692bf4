// Threads of the mechanical step: the zone loop and the grid-point loop run in bands of
// rows, one per thread and the same rows every step, with the same arithmetic in the same
// order per zone and per grid point as one thread, so the results do not depend on the count.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

// The thread count: the one set by SetMechThreads, else OMP_NUM_THREADS when it is set,
// else the machine's cores. 1 runs the loops as a single loop.
int MechThreads();
// Sets the count (tests and benchmarks); 0 goes back to the default.
void SetMechThreads(int n);
// Threads worth using for a loop over rows x cols points or zones: 1 on small grids,
// never more than one per two rows, and 1 for the rest of a run once worker threads could
// not be started.
int MechThreadsFor(int32_t rows, int32_t cols);
// Runs fn(ctx, t) for t = 0 .. n-1 on n threads (t = 0 on the caller's) and returns when
// every one is done. Waiting threads spin briefly, then sleep. When the workers cannot be
// started, the caller's thread runs t = 0 .. n-1 in turn. Returns the threads that ran.
int MechParallel(int n, void (*fn)(void*, int), void* ctx);
// Grows a banded loop's scratch vector to n elements; false when there is no memory for
// them (the loop then runs as one loop).
template <class V>
bool MechScratch(V& v, size_t n) {
  try {
    if (v.size() < n) v.resize(n);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
// Bands of a loop over `rows` rows on `threads` threads: one per thread, of two rows at
// least.
inline int BandCount(int threads, int32_t rows) {
  return std::clamp(threads, 1, std::max(rows / 2, 1));
}
// First row of band b of nb over rows 1..rows (band nb starts at rows + 1).
inline int32_t BandStart(int b, int nb, int32_t rows) {
  return 1 + int32_t(int64_t(b) * rows / nb);
}
// The bands thread t of n takes out of nb: the same contiguous run every step, so a band's
// records stay in the cache of the core that last worked on them.
inline void BandsOfThread(int t, int n, int nb, int& first, int& end) {
  first = int(int64_t(t) * nb / n);
  end = int(int64_t(t + 1) * nb / n);
}
// A stepping command's run begins or ends. Within a run, while no TALO code exists, no
// zone's model number changes, so the zone loop checks the models once a run.
void MechRunBegin();
void MechRunEnd();
// The run's serial number, 0 outside a run.
int64_t MechRun();

// The threads the last zone loop ran with (1: one loop).
int LastZoneThreads();
void SetLastZoneThreads(int n);
