/*
 * Reads the system clock as local time and gives it out as separate numbers or as one fixed-width
 * text.
 */
#include "frame/datetime.h"

#include <ctime>

#include "fmt/format.h"

namespace {
std::tm Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}
}  // namespace

static void GETDATE(int& year, int& month, int& day) {
  std::tm tm = Now();
  year = tm.tm_year + 1900;
  month = tm.tm_mon + 1;
  day = tm.tm_mday;
}

void GETTIME(int& hours, int& minutes, int& seconds, int& flag) {
  std::tm tm = Now();
  hours = tm.tm_hour;
  minutes = tm.tm_min;
  seconds = tm.tm_sec;
  flag = 1;
}

std::string DATETXT() {
  static const char* kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  int y, mo, d, h, mi, s, f;
  GETDATE(y, mo, d);
  GETTIME(h, mi, s, f);
  // Month 3 starts at offset 6, giving "Mar"; year 2007 gives "07". The padded fields keep the
  // width at 16.
  return fmt::format("{:2d}-{}-{:02d}  {:2d}:{:02d}", d, std::string(kMonths + 3 * (mo - 1), 3), y % 100,
                     h, mi);
}
