// Helpers of the MODEL and PROPERTY tests: access to zone words, option fields and
// property blocks.
#pragma once
#include <string>

#include "grid/grid_fixture.h"
#include "grid/recaddr.h"

class ModelTest : public GridTest {
 protected:
  explicit ModelTest(int32_t entries = 200000) : GridTest(entries) {}

  int32_t Opt(int i, int j, int32_t offset) { return IA()[GPREC(i, j) + OPTW(offset)]; }
  Real& ROpt(int i, int j, int32_t offset) { return A()[GPREC(i, j) + OPTW(offset)]; }
  // Word k of zone (i,j)'s block whose index lies in its word or option field.
  double Prop(int i, int j, int k) { return A()[Word(i, j, gw::PROPS) + k]; }
  double Fluid(int i, int j, int k) { return A()[Opt(i, j, cfg.ofgwblk) + k]; }
  double Thermal(int i, int j, int k) { return A()[Opt(i, j, cfg.ofthblk) + k]; }
};
