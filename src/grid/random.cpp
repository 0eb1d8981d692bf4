// Wichmann-Hill uniform generator and the polar Gaussian generator.
#include "grid/random.h"

#include <cmath>

namespace {

// The second value of the last Gaussian pair (not saved with the model).
struct GaussCache {
  double value = 0.0;
  bool valid = false;
};
GaussCache gcache;

}  // namespace

double URAND() {
  int32_t s1 = seeds.iseed1, s2 = seeds.iseed2, s3 = seeds.iseed3;
  // All three seeds zero is a fixed point of the recurrence (every draw would be 0):
  // restart from the start values instead.
  if (s1 == 0 && s2 == 0 && s3 == 0) {
    const RandomSeeds start;
    s1 = start.iseed1;
    s2 = start.iseed2;
    s3 = start.iseed3;
  }
  // Integer arithmetic; C++ division truncates towards zero.
  s1 = 171 * (s1 % 177) - 2 * (s1 / 177);
  if (s1 < 0) s1 += 30269;
  s2 = 172 * (s2 % 176) - 35 * (s2 / 176);
  if (s2 < 0) s2 += 30307;
  s3 = 170 * (s3 % 178) - 63 * (s3 / 178);
  if (s3 < 0) s3 += 30323;
  seeds.iseed1 = s1;
  seeds.iseed2 = s2;
  seeds.iseed3 = s3;
  const double x = static_cast<double>(s1) / 30269.0 + static_cast<double>(s2) / 30307.0 +
                   static_cast<double>(s3) / 30323.0;
  return x - std::trunc(x);
}

double GRAND() {
  if (gcache.valid) {
    gcache.valid = false;
    return gcache.value;
  }
  double p = 0.0, q = 0.0, s = 0.0;
  do {
    p = 2.0 * URAND() - 1.0;
    q = 2.0 * URAND() - 1.0;
    s = p * p + q * q;
  } while (s > 1.0 || s == 0.0);  // s = 0 would give 0/0
  const double f = std::sqrt(-2.0 * std::log(s) / s);
  gcache.value = p * f;
  gcache.valid = true;
  return q * f;
}

double RANDDEV(double mean, double dev, int32_t kind) {
  if (kind == 2) return mean + dev * GRAND();
  return mean + dev * (4.0 * URAND() - 2.0);
}

void RANDRESET() {
  seeds = RandomSeeds{};
  gcache = GaussCache{};
}
