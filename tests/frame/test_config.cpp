/*
 * Runs CONFIG command lines through a MuraSession and checks what they leave in the global records
 * cfg, dmp and errs. Run takes one line or a vector of lines and returns the text printed, so a
 * test can check records and messages alike. The standard grid width is 45 columns; options that
 * need room add theirs after it, and their offsets depend on the order typed. A refused command
 * must leave the earlier state in force, so several tests go on issuing commands in the same
 * session after an error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/errors.h"
#include "app/session.h"
#include "records/gpb.h"

namespace {

// One row checks one field, so a command line is repeated for each field of interest. The pointer
// to member lets a single loop compare different fields of ConfigRecord.
struct Layout {
  const char* line;
  // Expected total width after the command, checked again in each row.
  int32_t igrwid;
  int32_t ConfigRecord::*field;  // an offset or flag to check
  int32_t value;
};

// Offsets and widths of option fields: each option appends at the current width.
TEST(Config, OptionFieldOffsets) {
  // Worked example: gwflow takes 26 columns and thermal 8. "gwflow thermal" puts gwflow at 46 to
  // 71 and thermal at 72 to 79; the other order gives thermal 46 to 53 and gwflow 54 to 79.
  // Repeats differ: a second thermal appends 8 more (45 + 8 + 8 = 61, offset 54), while a second
  // gwflow adds nothing. After gwflow, ats adds no column: its offset 70 lies inside the 26.
  const Layout cases[] = {
      {"config gwflow thermal", 79, &ConfigRecord::ofgpp, 46},
      {"config gwflow thermal", 79, &ConfigRecord::oftemp, 72},
      {"config gwflow thermal", 79, &ConfigRecord::iflowon, 0},
      {"config gwflow thermal", 79, &ConfigRecord::ithermon, 0},
      {"config thermal gwflow", 79, &ConfigRecord::oftemp, 46},
      {"config thermal gwflow", 79, &ConfigRecord::ofgpp, 54},
      {"config gwflow", 71, &ConfigRecord::ofgwwt, 56},
      {"config gwflow", 71, &ConfigRecord::ofgwzp, 67},
      {"config gwflow", 71, &ConfigRecord::iflowon, 1},
      {"config gwflow", 71, &ConfigRecord::effpp, 1},
      {"config dynamic extra 5", 80, &ConfigRecord::ofaccx, 46},
      {"config dynamic extra 5", 80, &ConfigRecord::ofextra, 76},
      {"config dynamic extra 5", 80, &ConfigRecord::nextra, 5},
      {"config dynamic extra 5", 80, &ConfigRecord::ofdmpknd, 66},
      {"config dynamic extra 5", 80, &ConfigRecord::ofhyst, 75},
      {"config dynamic extra 5", 80, &ConfigRecord::idynon, 1},
      {"config ats", 46, &ConfigRecord::ofgw25, 46},
      {"config gwflow ats", 71, &ConfigRecord::ofgw25, 70},
      {"config tpflow", 81, &ConfigRecord::ofgpp, 46},
      {"config tpflow", 81, &ConfigRecord::ofgwwt, 77},
      {"config tpflow", 81, &ConfigRecord::oftp36, 81},
      {"config tpflow", 81, &ConfigRecord::itpon, 1},
      {"config gw2flow", 81, &ConfigRecord::itpflo, 1},
      {"config thermal thermal", 61, &ConfigRecord::oftemp, 54},
      {"config gwflow gwflow", 71, &ConfigRecord::ofgpp, 46},
      {"config extra 3 extra", 48, &ConfigRecord::ofextra, 46},
      {"config axisymmetry", 45, &ConfigRecord::nblkex, 16},
      {"config creep", 45, &ConfigRecord::istdamp, 2},
      {"config", 45, &ConfigRecord::icfdone, 1},
  };
  for (const Layout& c : cases) {
    MuraSession s(2000);
    s.Run(c.line);
    EXPECT_EQ(errs.ierlst, 0) << c.line;
    EXPECT_EQ(cfg.icfdone, 1) << c.line;
    EXPECT_EQ(cfg.igrwid, c.igrwid) << c.line;
    // Member access binds tighter than the pointer-to-member operator, so this reads
    // cfg.*(c.field).
    EXPECT_EQ(cfg.*c.field, c.value) << c.line;
  }
}

// A refused CONFIG reports its code and leaves the configuration as it was.
TEST(Config, RefusalsLeaveConfigurationUnchanged) {
  // Both 0 and 100 are out of range for extra. A bare extra is refused here, though the offset
  // table accepts it after "extra 3".
  const struct {
    const char* line;
    int code;
  } cases[] = {
      {"config extra 100", 108},     {"config extra 0", 108},      {"config extra", 8},
      {"config extra x", 2},         {"config axisymmetry p_stress", 154},
      {"config tpflow gwflow", 204}, {"config gw2flow ats", 224},  {"config gwflow foo", 4},
  };
  for (const auto& c : cases) {
    MuraSession s(2000);
    s.Run(c.line);
    EXPECT_EQ(errs.ierlst, c.code) << c.line;
    EXPECT_EQ(cfg.igrwid, 45) << c.line;
    // In "config gwflow foo" the error follows a valid option, so igwflo must be 0 again and not
    // only the width.
    EXPECT_EQ(cfg.igwflo + cfg.itpflo + cfg.iaxsym + cfg.iextra + cfg.icfats + cfg.effpp, 0) << c.line;
    EXPECT_EQ(cfg.icfdone, 0) << c.line;
    // The next CONFIG starts from the standard configuration.
    s.Run("config thermal");
    EXPECT_EQ(cfg.igrwid, 53) << c.line;
    EXPECT_EQ(cfg.oftemp, 46) << c.line;
  }
}

TEST(Config, LinesOfTheCommand) {
  MuraSession s(2000);
  std::string out = s.Run("config axisymmetry p_stress");
  EXPECT_NE(out.find(" Special MURA configuration:\n   axisymmetric geometry\n   plane stress analysis\n"
                     " *** Cannot couple axisymmetry and plane stress\n"),
            std::string::npos)
      << out;
  // Options are reported in the order typed, with the coupling error after them. The nomatrix
  // notice is expected at the place of the second nomatrix.
  out = s.Run("config nomatrix gwflow nomatrix extra 2 dynamic creep cppudm tpflow ats");
  EXPECT_NE(out.find(" Special MURA configuration:\n   groundwater flow\n"
                     " **** NOMATRIX option is not available ****\n"
                     "   extra grid variables (for TALO)\n   dynamic analysis\n   creep analysis\n"
                     "   cppudm-s allowed\n   two phase flow\n   ats on\n"
                     " *** Cannot couple config ATS and 2 phase flow\n"),
            std::string::npos)
      << out;
}

TEST(Config, SecondCommandReplacesFirst) {
  MuraSession s(2000);
  s.Run(std::vector<std::string>{"config gwflow", "config thermal"});
  EXPECT_EQ(cfg.igwflo, 0);
  EXPECT_EQ(cfg.iflowon, 0);
  EXPECT_EQ(cfg.itherm, 1);
  EXPECT_EQ(cfg.oftemp, 46);
  // 45 + 8: the 26 columns of gwflow are gone, not merely unused.
  EXPECT_EQ(cfg.igrwid, 53);
  // A failing second command keeps the first one in force.
  s.Run("config dynamic foo");
  EXPECT_EQ(errs.ierlst, 4);
  EXPECT_EQ(cfg.itherm, 1);
  EXPECT_EQ(cfg.idynam, 0);
  EXPECT_EQ(cfg.idynon, 0);
  EXPECT_EQ(cfg.igrwid, 53);
  EXPECT_EQ(cfg.icfdone, 1);
  // A dynamic option that took effect would have moved the damping switch away from ldmpg1.
  EXPECT_EQ(dmp.ldmpg1, 1);
  // CONFIG alone returns to the standard configuration; NEW too.
  s.Run("config");
  EXPECT_EQ(cfg.itherm, 0);
  EXPECT_EQ(cfg.igrwid, 45);
  s.Run(std::vector<std::string>{"config gwflow", "new"});
  EXPECT_EQ(cfg.igwflo, 0);
  // Unlike a bare CONFIG, which sets icfdone to 1, NEW clears it.
  EXPECT_EQ(cfg.icfdone, 0);
  EXPECT_EQ(cfg.igrwid, 45);
}

TEST(Config, RefusedOnceAGridExists) {
  MuraSession s(2000);
  s.Run("config gwflow");
  // Setting the zone counts directly stands in for a GRID command.
  grd.izones = 3;
  grd.jzones = 3;
  std::string out = s.Run("config thermal");
  EXPECT_EQ(errs.ierlst, 76);
  EXPECT_NE(out.find(" *** CONFIG must be done before grid is specified"), std::string::npos);
  EXPECT_EQ(cfg.igwflo, 1);
  EXPECT_EQ(cfg.itherm, 0);
  EXPECT_EQ(cfg.igrwid, 71);
}

TEST(Config, DynamicAndCreepSetTheActiveDamping) {
  MuraSession s(2000);
  EXPECT_EQ(dmp.ldmpg1, 1);
  s.Run("config creep");
  EXPECT_EQ(dmp.ldmpg2, 1);
  EXPECT_EQ(dmp.ldmpg1, 0);
  // The second command also has to undo the damping chosen by creep: istdamp goes from 2 to 1.
  s.Run("config dynamic");
  EXPECT_EQ(cfg.istdamp, 1);
  EXPECT_EQ(dmp.ldmpg3, 1);
  EXPECT_EQ(dmp.ldmps3, 1);
  // The cast matters when Real is single precision, where 0.8 rounds to another value than the
  // double literal.
  EXPECT_DOUBLE_EQ(dmp.dampg, static_cast<Real>(0.8));
}

}  // namespace
