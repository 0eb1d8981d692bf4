// Mechanical stepping speed: an elastic grid under gravity (fixed base, rollers at the
// sides) stepped by the zone loop and the grid-point loop alone, then by the whole
// calculation cycle (STEP n without the progress table).
// Usage: mura_bench_mech_{dp,sp} [nx ny steps]; prints zone-steps per second.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/commands.h"
#include "frame/mainarray.h"
#include "frame/program.h"
#include "solver/cycle.h"
#include "solver/solvecontrol.h"
#include "records/gpb.h"
#include "solver/testgrid.h"

// FNV-1a over the used entries of both views: a change of speed must keep it.
static uint64_t ArrayHash(const Real* A, const int32_t* IA) {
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

int main(int argc, char** argv) {
  const int32_t nx = argc > 1 ? std::atoi(argv[1]) : 500;
  const int32_t ny = argc > 2 ? std::atoi(argv[2]) : 500;
  const int32_t steps = argc > 3 ? std::atoi(argv[3]) : 200;
  const int64_t entries =
      int64_t(nx + 1) * (ny + 1) * kGridBaseWords + int64_t(nx) * ny * 5 + 1000;
  if (!MainArrayAllocate(entries * kBytesPerEntry)) {
    std::fprintf(stderr, "cannot allocate the main array\n");
    return 1;
  }
  Real* A = marr.A;
  int32_t* IA = marr.IA;
  SETDFLT(A, IA);
  if (!testgrid::Make(A, IA, nx, ny) || !testgrid::MakeElastic(A, IA, 1e8, 2e8, 2000) ||
      !testgrid::InitModels(A, IA)) {
    std::fprintf(stderr, "cannot build the grid\n");
    return 1;
  }
  testgrid::FixRow(IA, 1, gf::FIXX | gf::FIXY);
  testgrid::FixColumn(IA, 1, gf::FIXX);
  testgrid::FixColumn(IA, nx + 1, gf::FIXX);
  mset.gravy = -10;
  GPMASS(A, IA);
  if (ERRFLG()) {
    std::fprintf(stderr, "mass set-up failed: %d\n", errs.iercod);
    return 1;
  }
  mcmode = ModelService::kStressUpdate;
  for (int n = 0; n < 10; ++n) testgrid::Step(A, IA);

  using Clock = std::chrono::steady_clock;
  double tz = 0, tg = 0;
  for (int n = 0; n < steps; ++n) {
    ++sc.ncycle;
    const auto t0 = Clock::now();
    ZONELOOP(A, IA);
    const auto t1 = Clock::now();
    sc.unbmax = sc.ratmax = 0;
    GPLOOP(A, IA);
    const auto t2 = Clock::now();
    tz += std::chrono::duration<double>(t1 - t0).count();
    tg += std::chrono::duration<double>(t2 - t1).count();
  }
  const double zs = double(nx) * ny * steps;
  std::printf("%s: %d x %d zones, %d steps: %.3f s (zones %.3f s, grid points %.3f s)\n",
              kPrecisionWord, nx, ny, steps, tz + tg, tz, tg);
  std::printf("%s: %.2f million zone-steps per second (ratio %.3e)\n", kPrecisionWord,
              zs / (tz + tg) / 1e6, double(sc.ratmax));

  job.imsgon = 0;
  prg.isolve = 0;
  scmd.nsteps = steps;
  const auto c0 = Clock::now();
  CYCLOOP(A, IA);
  const double tc = std::chrono::duration<double>(Clock::now() - c0).count();
  std::printf("%s: cycle %d steps: %.3f s, %.2f million zone-steps per second (ratio %.3e)\n",
              kPrecisionWord, steps, tc, zs / tc / 1e6, double(sc.ratmax));
  std::printf("%s: main array hash %016llx\n", kPrecisionWord,
              static_cast<unsigned long long>(ArrayHash(A, IA)));
  return 0;
}
