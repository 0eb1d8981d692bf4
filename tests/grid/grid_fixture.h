// Helpers of the grid tests: a session with a grid, zone models set by hand, token
// lines fed straight to the parser, and the set of selected records.
#pragma once
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/session.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "grid/gridrec.h"
#include "state/gpb.h"

using IJ = std::pair<int, int>;
using IJSet = std::set<IJ>;

class GridTest : public ::testing::Test {
 protected:
  explicit GridTest(int32_t entries = 200000) : s(entries) {}
  MuraSession s;

  Real* A() { return s.A(); }
  int32_t* IA() { return s.IA(); }
  int32_t Word(int i, int j, int k) { return IA()[GPINDEX(i, j) + 1 + k]; }
  double RWord(int i, int j, int k) { return A()[GPINDEX(i, j) + 1 + k]; }
  int32_t& Flags(int i, int j) { return IA()[GPINDEX(i, j) + 1 + gw::FLAGS]; }

  // GRID nx ny, then every zone non-null (model 2) and every grid point not null,
  // except the zones listed as null; a grid point stays null when all its zones are.
  void Build(int nx, int ny, const IJSet& nullZones = {}) {
    s.Run("grid " + std::to_string(nx) + " " + std::to_string(ny));
    ASSERT_EQ(grd.izones, nx);
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i)
        IA()[GPINDEX(i, j) + 1 + gw::MODEL] = nullZones.count({i, j}) ? gm::NULLMODEL : 2;
    for (int j = 1; j <= ny + 1; ++j)
      for (int i = 1; i <= nx + 1; ++i) {
        bool any = false;
        for (auto [di, dj] : {IJ{0, 0}, IJ{-1, 0}, IJ{-1, -1}, IJ{0, -1}}) {
          int zi = i + di, zj = j + dj;
          if (zi >= 1 && zi <= nx && zj >= 1 && zj <= ny && !nullZones.count({zi, zj})) any = true;
        }
        if (any) Flags(i, j) &= ~gf::NULLGP;
      }
  }

  // Tokenizes a line as the command loop does, with no error pending.
  void Tok(const std::string& line) {
    tok.icontp = 0;
    CLRERR();
    tok.inplin = txt::Pad(line, 80);
    TOKENIZE(A(), IA());
  }

  IJSet Selected() {
    IJSet r;
    for (int j = 1; j <= grd.jzones + 1; ++j)
      for (int i = 1; i <= grd.izones + 1; ++i)
        if (Flags(i, j) & gf::SELECTED) r.insert({i, j});
    return r;
  }

  static IJSet Box(int i1, int i2, int j1, int j2) {
    IJSet r;
    for (int j = j1; j <= j2; ++j)
      for (int i = i1; i <= i2; ++i) r.insert({i, j});
    return r;
  }
};
