// Helpers of the grid tests: a session with a grid, zone models set by hand, error codes
// of commands, and the sets of flagged and selected records.
#pragma once
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "app/session.h"
#include "frame/tokens.h"
#include "grid/gridmake.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "records/gpb.h"

using IJ = std::pair<int, int>;
using IJSet = std::set<IJ>;

class GridTest : public ::testing::Test {
 protected:
  explicit GridTest(int32_t entries = 200000) : s(entries) {}
  MuraSession s;

  Real* A() { return s.A(); }
  int32_t* IA() { return s.IA(); }
  int32_t Word(int i, int j, int k) { return IA()[GPREC(i, j) + k]; }
  double RWord(int i, int j, int k) { return A()[GPREC(i, j) + k]; }
  int32_t& Flags(int i, int j) { return IA()[GPREC(i, j) + gw::FLAGS]; }

  // GRID nx ny, then every zone non-null (model 2) except the zones listed as null, and
  // the null grid points as MODEL marks them.
  void Build(int nx, int ny, const IJSet& nullZones = {}) {
    s.Run("grid " + std::to_string(nx) + " " + std::to_string(ny));
    ASSERT_EQ(grd.izones, nx);
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i)
        IA()[GPREC(i, j) + gw::MODEL] = nullZones.count({i, j}) ? gm::NULLMODEL : 2;
    NULLPASS(A(), IA());
  }

  // The error code the command reported (0 when none).
  int Code(const std::string& line) {
    errs.ierlst = 0;
    s.Run(line);
    return errs.ierlst;
  }

  // The screen output of one command line, without its echo and the next prompt.
  std::string Out(const std::string& line) {
    std::string o = s.Run(line);
    std::string r;
    for (char c : o)
      if (c != '\r') r += c;
    r.erase(0, r.find('\n') + 1);
    if (r.size() >= 5 && r.compare(r.size() - 5, 5, "mura:") == 0) r.resize(r.size() - 5);
    return r;
  }
  // The lines joined, each ended by a newline.
  static std::string JoinLines(const std::vector<std::string>& v) {
    std::string r;
    for (const auto& l : v) r += l + "\n";
    return r;
  }

  // Grid points carrying the flag bit.
  IJSet With(int32_t bit) {
    IJSet r;
    for (int j = 1; j <= grd.jzones + 1; ++j)
      for (int i = 1; i <= grd.izones + 1; ++i)
        if (Flags(i, j) & bit) r.insert({i, j});
    return r;
  }
  IJSet Selected() { return With(gf::SELECTED); }

  static IJSet Box(int i1, int i2, int j1, int j2) {
    IJSet r;
    for (int j = j1; j <= j2; ++j)
      for (int i = i1; i <= i2; ++i) r.insert({i, j});
    return r;
  }
};
