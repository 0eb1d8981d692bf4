/*
 * Checks the values in force at the start of a session and after NEW, and what the start-up report
 * and banner print. The tests change the global records directly, then run NEW, SETDFLT or
 * TITLEBNR and look at the records, the session's output or a log file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "frame/constants.h"
#include "app/defaults.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "app/session.h"
#include "models/modelif.h"
#include "records/gpb.h"
#include "state/history.h"
#include "testutil.h"

namespace {

TEST(Defaults, NewResetsTheModelButNotTheRunSettings) {
  MuraSession s(2000);
  // Each value differs from its default, so a field that NEW fails to reset, or resets when it
  // should be kept, shows up below.
  sc.ncycle = 5;
  sc.crtime = 3;
  sc.steplim = 7;
  sc.imechon = 0;
  sc.isynch = 1;
  cfg.igrwid = 80;
  cfg.icfdone = 1;
  grd.izones = 3;
  mp.mfree = 50;
  mp.idtpnt = 12;
  mset.gravy = -10;
  dmp.ldmpg1 = 0;
  hst.hnstep = 3;
  seeds = RandomSeeds{7, 8, 9};
  prg.iecho = 0;
  prg.ipagin = 0;
  job.title = "a title";
  s.Run("new");
  EXPECT_EQ(sc.ncycle, 0);
  EXPECT_EQ(sc.crtime, 0);
  EXPECT_EQ(sc.steplim, 100000);
  EXPECT_EQ(sc.imechon, 1);
  EXPECT_EQ(cfg.igrwid, 45);
  EXPECT_EQ(cfg.icfdone, 0);
  EXPECT_EQ(grd.izones, 0);
  EXPECT_EQ(mp.mfree, 2 + ndllmx);  // the plug-in model table only
  EXPECT_EQ(mp.idtpnt, 0);
  EXPECT_EQ(mset.gravy, 0);
  EXPECT_EQ(dmp.ldmpg1, 1);
  EXPECT_EQ(hst.hnstep, 10);
  // The empty title is 80 blanks, not a string of length zero.
  EXPECT_EQ(job.title, std::string(80, ' '));
  // Kept over NEW: the generator seeds, the synchronize flag, echo and paging.
  EXPECT_EQ(seeds.iseed1, 7);
  EXPECT_EQ(seeds.iseed3, 9);
  EXPECT_EQ(sc.isynch, 1);
  EXPECT_EQ(prg.iecho, 0);
  EXPECT_EQ(prg.ipagin, 0);
  EXPECT_EQ(dgtord, static_cast<Real>(3.141592653589793 / 180.0));
}

TEST(Defaults, SeedsStartOncePerRun) {
  MuraSession s(2000);
  EXPECT_EQ(seeds.iseed1, 1);
  EXPECT_EQ(seeds.iseed2, 10000);
  EXPECT_EQ(seeds.iseed3, 3000);
}

TEST(Defaults, ReportUnlessConfigSucceeded) {
  MuraSession s(200000);
  // 200000 entries at 12 bytes make 2.40 million bytes in the double build, and at 4 bytes 0.80
  // million in single.
  EXPECT_NE(s.Output().find("\n                Memory:" + std::string(kDoubleBuild ? "        2.40" : "        0.80") +
                            " MBytes\n                Precision:     " + kPrecisionName + "\n"),
            std::string::npos)
      << s.Output();
  size_t before = s.Output().size();
  cfg.icfdone = 1;  // RESTORE after a CONFIG of the same model
  SETDFLT(s.A(), s.IA());
  // Searching from the old length passes over the report printed at start-up.
  EXPECT_EQ(s.Output().find("Memory:", before), std::string::npos);
  cfg.icfdone = 0;
  SETDFLT(s.A(), s.IA());
  EXPECT_NE(s.Output().find("Memory:", before), std::string::npos);
}

TEST(Defaults, BannerShortFormInTheLog) {
  namespace fs = std::filesystem;
  MuraSession s(2000);
  testutil::TempDir dir;
  fs::path log = fs::path(dir.Path()) / "banner.log";
  ASSERT_TRUE(LogOpen(log.string(), false));
  prg.ilogon = 1;
  TITLEBNR(s.A(), s.IA());
  // Logging is switched off before the file is closed, and the file is read only after closing,
  // when its text is complete.
  prg.ilogon = 0;
  LogClose();
  std::ifstream in(log);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "\n\n               M U R A  5.00\n               -------------\n\n");
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(BannerRow(r).size(), 44u);
}

}  // namespace
