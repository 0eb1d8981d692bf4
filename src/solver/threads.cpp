#include "solver/threads.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

int setCount = 0;
int lastZone = 1;
int64_t runCount = 0;
bool inRun = false;
// Worker threads could not be started (no address space left for their stacks, or the
// process's thread limit): the loops run on one thread until the next run tries again.
bool startFailed = false;

// Below this many zones a step is too short to share.
constexpr int64_t kMinShared = 1024;

// Spins of a waiting thread before it sleeps: a few tens of microseconds, enough to bridge
// the short serial parts of a step, short enough to give a busy machine its cores back.
constexpr int kSpins = 4000;

inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Waits until the atomic differs from `old`: spins a while, then sleeps on it.
template <class T>
T WaitChange(const std::atomic<T>& a, T old) {
  for (int k = 0; k < kSpins; ++k) {
    const T v = a.load(std::memory_order_acquire);
    if (v != old) return v;
    Relax();
  }
  for (;;) {
    a.wait(old, std::memory_order_acquire);
    const T v = a.load(std::memory_order_acquire);
    if (v != old) return v;
  }
}

// The workers of the loops: thread 0 is the caller, the others wait for jobs.
class Pool {
 public:
  ~Pool() {
    stop_ = true;
    gen_.fetch_add(1, std::memory_order_release);
    gen_.notify_all();
    for (std::thread& w : workers_) w.join();
  }

  // Runs the job on n threads; false, with nothing run, when the workers cannot be started.
  bool Run(int n, void (*fn)(void*, int), void* ctx) {
    try {
      while (int(workers_.size()) < n - 1) {
        const int t = int(workers_.size()) + 1;
        const uint64_t now = gen_.load(std::memory_order_relaxed);  // the next job is new to it
        workers_.emplace_back([this, t, now] { Work(t, now); });
      }
    } catch (const std::system_error&) {
      return false;  // the workers started so far wait for the next job
    } catch (const std::bad_alloc&) {
      return false;
    }
    fn_ = fn;
    ctx_ = ctx;
    active_ = n;
    // Every worker answers every job, so that none reads the job while the next is set.
    pending_.store(int(workers_.size()), std::memory_order_relaxed);
    gen_.fetch_add(1, std::memory_order_release);
    gen_.notify_all();
    fn(ctx, 0);
    for (int p = pending_.load(std::memory_order_acquire); p != 0;) p = WaitChange(pending_, p);
    return true;
  }

 private:
  void Work(int t, uint64_t seen) {
    for (;;) {
      seen = WaitChange(gen_, seen);
      if (stop_) return;
      if (t < active_) fn_(ctx_, t);
      if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) pending_.notify_one();
    }
  }

  std::vector<std::thread> workers_;
  std::atomic<uint64_t> gen_{0};
  std::atomic<int> pending_{0};
  void (*fn_)(void*, int) = nullptr;
  void* ctx_ = nullptr;
  int active_ = 0;
  bool stop_ = false;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

// The cores this process may run on.
int Cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return std::max(int(std::thread::hardware_concurrency()), 1);
}

// OMP_NUM_THREADS as the OpenMP runtimes read it (the first count of a list); 0 when unset
// or not a count.
int EnvironmentCount() {
  const char* s = std::getenv("OMP_NUM_THREADS");
  if (s == nullptr) return 0;
  char* end = nullptr;
  const long n = std::strtol(s, &end, 10);
  if (end == s || n < 1) return 0;
  return int(std::min(n, 1024L));
}

}  // namespace

int MechThreads() {
  if (setCount > 0) return setCount;
  static const int count = [] {
    const int n = EnvironmentCount();
    return n > 0 ? n : Cores();
  }();
  return count;
}

void SetMechThreads(int n) {
  setCount = std::max(n, 0);
  startFailed = false;
}

int MechThreadsFor(int32_t rows, int32_t cols) {
  if (startFailed || int64_t(rows) * cols < kMinShared) return 1;
  return std::clamp(MechThreads(), 1, std::max(rows / 2, 1));
}

int MechParallel(int n, void (*fn)(void*, int), void* ctx) {
  // Once workers could not be started, the rest of the run does not try again.
  if (n > 1 && !startFailed && ThePool().Run(n, fn, ctx)) return n;
  if (n > 1) startFailed = true;
  // The parts one after another on this thread: each writes only its own bands.
  for (int t = 0; t < std::max(n, 1); ++t) fn(ctx, t);
  return 1;
}

int LastZoneThreads() { return lastZone; }

void SetLastZoneThreads(int n) { lastZone = n; }

void MechRunBegin() {
  ++runCount;
  inRun = true;
  startFailed = false;
}

void MechRunEnd() {
  ++runCount;
  inRun = false;
}

int64_t MechRun() { return inRun ? runCount : 0; }
