// Mechanical stepping speed, and a hash of the main array that a change of speed must keep.
//
// Usage: mura_bench_mech_{dp,sp} [modes [n [steps [threads]]]]
//   modes    comma list of elastic, mohr, gw (default: all three)
//   n        zones per side of the square grid (default 500)
//   steps    steps timed after 10 warm-up steps (default 100)
//   threads  comma list of thread counts, "all" for every core (default 1,2,4,all)
// The models: an elastic block under gravity (base fixed, sides free); the same with
// Mohr-Coulomb zones yielding from an initial stress; the elastic block with coupled
// groundwater flow (one flow and one mechanical sub-step per step). Every case is one
// STEP command of the cycle, run in a child process whose OMP_NUM_THREADS is the thread
// count ("all": unset), so that the count is read as the programs read it.
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "frame/errors.h"
#include "records/gpb.h"

namespace {

// FNV-1a over the used entries of both views.
uint64_t ArrayHash(const Real* A, const int32_t* IA) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t k = 0; k < n; ++k) h = (h ^ b[k]) * 1099511628211ull;
  };
  const size_t used = static_cast<size_t>(mp.mfree - 1);
  mix(A + 1, used * sizeof(Real));
  if (static_cast<const void*>(IA) != static_cast<const void*>(A)) mix(IA + 1, used * sizeof(int32_t));
  return h;
}

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) out.push_back(item);
  return out;
}

std::vector<std::string> SetUp(const std::string& mode, int n) {
  const std::string grid = "grid " + std::to_string(n) + " " + std::to_string(n);
  const std::string common[] = {"fix x y j 1", "set grav 10", "set ncwrite 1000000"};
  std::vector<std::string> lines;
  if (mode == "elastic") {
    lines = {grid, "model elastic", "prop bulk 2e8 shear 1e8 density 2000"};
  } else if (mode == "mohr") {
    lines = {grid, "model mohr", "prop bulk 2e8 shear 1e8 density 2000 coh 0 fric 20 tension 0",
             "ini sxx -2e4 syy -1e5 szz -2e4"};
  } else if (mode == "gw") {
    lines = {"config gwflow", grid, "model elastic", "prop bulk 2e8 shear 1e8 density 2000",
             "prop perm 1e-10 poros 0.3", "water bulk 2e9 dens 1000", "set flow on"};
  } else {
    return {};
  }
  lines.insert(lines.end(), std::begin(common), std::end(common));
  return lines;
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// One case in this process: prints "RESULT wall cpu hash".
int RunCase(const std::string& mode, int n, int steps) {
  const std::vector<std::string> lines = SetUp(mode, n);
  if (lines.empty()) {
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 1;
  }
  const int64_t entries = int64_t(n + 1) * (n + 1) * 100 + 200000;
  if (entries > INT32_MAX) {
    std::fprintf(stderr, "grid too large\n");
    return 1;
  }
  MuraSession s{static_cast<int32_t>(entries)};
  s.Run(lines);
  s.Run("step 10");
  if (errs.ierlst != 0) {
    std::fprintf(stderr, "set-up failed:\n%s\n", s.Output().c_str());
    return 1;
  }
  const std::string cmd = "step " + std::to_string(steps);
  const double c0 = CpuSeconds();
  const auto w0 = std::chrono::steady_clock::now();
  s.Run(cmd);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
  const double cpu = CpuSeconds() - c0;
  if (errs.ierlst != 0) {
    std::fprintf(stderr, "stepping failed:\n%s\n", s.Output().c_str());
    return 1;
  }
  std::printf("RESULT %.6f %.6f %016llx\n", wall, cpu,
              static_cast<unsigned long long>(ArrayHash(s.A(), s.IA())));
  return 0;
}

int Cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return CPU_COUNT(&set);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--case") == 0)
    return RunCase(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));

  const std::vector<std::string> modes = Split(argc > 1 ? argv[1] : "elastic,mohr,gw");
  const int n = argc > 2 ? std::atoi(argv[2]) : 500;
  const int steps = argc > 3 ? std::atoi(argv[3]) : 100;
  const std::vector<std::string> threads = Split(argc > 4 ? argv[4] : "1,2,4,all");
  const double zoneSteps = double(n) * n * steps;
  std::printf("%s: %d x %d zones, %d steps timed, %d cores\n", kPrecisionWord, n, n, steps, Cores());
  bool allSame = true;
  for (const std::string& mode : modes) {
    std::map<std::string, int> hashes;
    for (const std::string& t : threads) {
      if (t == "all") unsetenv("OMP_NUM_THREADS");
      else setenv("OMP_NUM_THREADS", t.c_str(), 1);
      const std::string cmd = std::string(argv[0]) + " --case " + mode + " " + std::to_string(n) +
                              " " + std::to_string(steps);
      FILE* p = popen(cmd.c_str(), "r");
      char line[256] = {};
      double wall = 0, cpu = 0;
      char hash[32] = {};
      bool ok = false;
      while (p != nullptr && std::fgets(line, sizeof line, p) != nullptr)
        if (std::sscanf(line, "RESULT %lf %lf %31s", &wall, &cpu, hash) == 3) ok = true;
      if (p != nullptr) pclose(p);
      const int count = t == "all" ? Cores() : std::atoi(t.c_str());
      if (!ok || wall <= 0) {
        std::printf("%s %-7s threads %3d: failed\n", kPrecisionWord, mode.c_str(), count);
        allSame = false;
        continue;
      }
      hashes[hash] += 1;
      std::printf("%s %-7s threads %3d: %8.2f M zone-steps/s (%.3f s; CPU %.3f s, %.2f per CPU-s)"
                  "  hash %s\n",
                  kPrecisionWord, mode.c_str(), count, zoneSteps / wall / 1e6, wall, cpu,
                  cpu > 0 ? zoneSteps / cpu / 1e6 : 0.0, hash);
      std::fflush(stdout);
    }
    if (hashes.size() > 1) allSame = false;
    std::printf("%s %-7s hash %s\n", kPrecisionWord, mode.c_str(),
                hashes.size() == 1 ? "the same at every thread count" : "DIFFERS between thread counts");
  }
  return allSame ? 0 : 1;
}
