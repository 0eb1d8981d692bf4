// Sessions with interfaces: grids made by commands, records read by their named words.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "frame/errors.h"
#include "frame/program.h"
#include "app/session.h"
#include "grid/recaddr.h"
#include "interface/interface.h"
#include "records/gridrec.h"
#include "records/gpb.h"
#include "testutil.h"

class Iface : public ::testing::Test {
 protected:
  MuraSession s{400000};
  void SetUp() override { prg.ibeep = 0; }
  Real* A() const { return s.A(); }
  int32_t* IA() const { return s.IA(); }
  // Runs the lines; errs.ierlst then holds the code of the last error they reported.
  std::string Run(const std::string& lines) {
    errs.ierlst = 0;
    return s.Run(testutil::SplitLines(lines));
  }

  // Two 4 x 2 blocks of unit zones, the upper one resting on the lower: grid points of
  // row 4 lie on those of row 3 (zone row 3 is null and flat).
  void TwoBlocks(const std::string& model = "model elastic;prop shear 1e9 bulk 2e9 dens 2000") {
    Run("grid 4 5;gen 0,0 0,5 4,5 4,0;" + model + ";model null j 3;ini y add -1 j 4 6");
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
  }

  int32_t Record(int32_t number) const {
    for (int32_t r = mp.intpnt; r != 0; r = IA()[r + irw::NEXT])
      if (IA()[r + irw::ID] == number) return r;
    return 0;
  }
  // (i, j) of the nodes of a side in list order.
  std::vector<std::pair<int, int>> Side(int32_t ir, int side) const {
    std::vector<std::pair<int, int>> out;
    for (int32_t n = IA()[ir + irw::HEADA + side]; n != 0; n = IA()[n + inw::NEXT])
      out.emplace_back(IA()[n + inw::I], IA()[n + inw::J]);
    return out;
  }
  int32_t Node(int32_t ir, int side, int index) const {
    int32_t n = IA()[ir + irw::HEADA + side];
    for (int k = 0; k < index && n != 0; ++k) n = IA()[n + inw::NEXT];
    return n;
  }
  double GpWord(int i, int j, int w) const { return A()[GPREC(i, j) + w]; }
  // The contact lengths of both sides of interface record ir, summed.
  double LengthSum(int32_t ir) const {
    double sum = 0;
    for (int side = 0; side < 2; ++side)
      for (int32_t n = IA()[ir + irw::HEADA + side]; n != 0; n = IA()[n + inw::NEXT]) sum += A()[n + inw::LEN];
    return sum;
  }
  // SET GRAVITY of 10 m/s2 down and gx sideways: its magnitude and its angle from -y
  // towards +x.
  static std::string TiltedGravity(double gx) {
    char line[80];
    std::snprintf(line, sizeof line, "set grav %.6g %.6g", std::hypot(10.0, gx),
                  std::atan2(gx, 10.0) * 180 / std::acos(-1.0));
    return line;
  }
};
