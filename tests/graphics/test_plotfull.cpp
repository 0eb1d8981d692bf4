// Plot files on a full disk: every kind of plot file reports the write that failed as the
// bitmaps do (error 74), with the file size limit of the process standing in for the disk,
// and on a small file system of its own that is full, an older file of the name is left
// whole and no new file is left.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "frame/errors.h"
#include "graphics/record.h"
#include "fullfs.h"
#include "testutil.h"

namespace {

TEST(PlotFiles, AFullDiskIsReportedForEveryKindOfPlotFile) {
  for (const char* device : {"ps", "hpgl", "dxf", "_rinter", "emf", "bmp"}) {
    SCOPED_TRACE(device);
    testutil::TempDir dir;
    MuraSession s(200000);
    RecordScreen(true);
    s.Run(std::vector<std::string>{"grid 4 4", "model elastic", std::string("set plot ") + device, "plot grid"});
    std::string out;
    errs.ierlst = 0;
    {
      const testutil::FileSizeLimit limit(512);
      out = s.Run("copy p.out");
    }
    RecordScreen(false);
    EXPECT_EQ(errs.ierlst, 74) << out;
    EXPECT_EQ(testutil::Count(out, " *** All bytes not written (disk full?)\n"), 1) << out;
    // The same plot with room for it is written whole, and no error is reported.
    errs.ierlst = 0;
    RecordScreen(true);
    out = s.Run("copy q.out");
    RecordScreen(false);
    EXPECT_EQ(errs.ierlst, 0) << out;
    EXPECT_GT(dir.Read("q.out").size(), 512u);
  }
}

using testutil::FilesIn;
using testutil::SmallFileSystem;

// A COPY that finds the file system full: an older file of the name is left as it was,
// and with no older file no file is left; nor is a temporary file. Then, with room, the
// same COPY replaces the old file (the printer metafile appends to it).
TEST(PlotFiles, ACopyOnAFullFileSystemLeavesTheOldFileWholeOrNoFile) {
  testutil::TempDir dir;
  const SmallFileSystem disk(dir.Path() + "/disk");
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.Why() << ")";
  const std::string old = "an older plot file\n" + std::string(3000, 'o') + "\n";
  for (const char* device : {"ps", "hpgl", "dxf", "_rinter", "emf", "bmp", "pcx", "jpg"}) {
    for (const bool withOld : {true, false}) {
      SCOPED_TRACE(std::string(device) + (withOld ? ", older file" : ", no older file"));
      for (const std::string& f : FilesIn("disk")) std::filesystem::remove("disk/" + f);
      if (withOld) dir.Write("disk/p.out", old);
      ASSERT_TRUE(disk.Fill());
      MuraSession s(200000);
      RecordScreen(true);
      s.Run(std::vector<std::string>{"grid 10 10", "model elastic", std::string("set plot ") + device, "plot grid"});
      errs.ierlst = 0;
      const std::string out = s.Run("copy disk/p.out");
      RecordScreen(false);
      EXPECT_EQ(errs.ierlst, 74) << out;
      if (withOld) {
        EXPECT_EQ(FilesIn("disk"), (std::vector<std::string>{"fill", "p.out"})) << out;
        EXPECT_EQ(dir.Read("disk/p.out"), old) << out;
      } else {
        EXPECT_EQ(FilesIn("disk"), std::vector<std::string>{"fill"}) << out;
      }
      // With room the new plot takes the name.
      std::filesystem::remove("disk/fill");
      errs.ierlst = 0;
      RecordScreen(true);
      const std::string again = s.Run("copy disk/p.out");
      RecordScreen(false);
      EXPECT_EQ(errs.ierlst, 0) << again;
      EXPECT_EQ(FilesIn("disk"), std::vector<std::string>{"p.out"}) << again;
      const std::string now = dir.Read("disk/p.out");
      if (std::string(device) == "_rinter" && withOld) {
        EXPECT_EQ(now.substr(0, old.size()), old) << again;
        EXPECT_GT(now.size(), old.size() + 100) << again;
      } else {
        EXPECT_NE(now.substr(0, 20), old.substr(0, 20)) << again;
      }
    }
  }
}

}  // namespace
