// Helpers of the MODEL and PROPERTY tests: option fields laid out as CONFIG lays them
// out, and access to zone words, option fields and property blocks.
#pragma once
#include <string>

#include "grid/grid_fixture.h"

class ModelTest : public GridTest {
 protected:
  explicit ModelTest(int32_t entries = 200000) : GridTest(entries) {}

  // The error code the command reported (0 when none).
  int Code(const std::string& line) {
    errs.ierlst = 0;
    s.Run(line);
    return errs.ierlst;
  }
  // Fields of CONFIG gwflow (26 words after the current width).
  void ConfigGwflow() {
    const int32_t w = cfg.igrwid;
    cfg.igwflo = cfg.iflowon = cfg.effpp = 1;
    cfg.ofgpp = w + 1;
    cfg.offlow = w + 2;
    cfg.ofgw3 = w + 3;
    cfg.ofgwmod = w + 4;
    cfg.ofgwblk = w + 5;
    cfg.ofsat = w + 7;
    cfg.offmod = w + 9;
    cfg.ofgw10 = w + 10;
    cfg.igrwid = w + 26;
  }
  // Fields of CONFIG thermal (8 words).
  void ConfigThermal() {
    const int32_t w = cfg.igrwid;
    cfg.itherm = cfg.ithermon = 1;
    cfg.oftemp = w + 1;
    cfg.ofdtemp = w + 3;
    cfg.ofthmod = w + 5;
    cfg.ofthblk = w + 6;
    cfg.igrwid = w + 8;
  }
  int32_t Opt(int i, int j, int32_t offset) { return IA()[GPINDEX(i, j) + offset]; }
  Real& ROpt(int i, int j, int32_t offset) { return A()[GPINDEX(i, j) + offset]; }
  // Word k of zone (i,j)'s block whose index lies in its word or option field.
  double Prop(int i, int j, int k) { return A()[Word(i, j, gw::PROPS) + k]; }
  double Fluid(int i, int j, int k) { return A()[Opt(i, j, cfg.ofgwblk) + k]; }
  double Thermal(int i, int j, int k) { return A()[Opt(i, j, cfg.ofthblk) + k]; }
  // Grid points carrying the flag bit.
  IJSet With(int32_t bit) {
    IJSet r;
    for (int j = 1; j <= grd.jzones + 1; ++j)
      for (int i = 1; i <= grd.izones + 1; ++i)
        if (Flags(i, j) & bit) r.insert({i, j});
    return r;
  }
};
