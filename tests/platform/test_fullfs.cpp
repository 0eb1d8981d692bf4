// SYSTEM COPY and SET LOG on a small file system of their own that is full: the failure is
// reported, an older file of the name is left as it was (a log goes back to what it held),
// and with no older file no file is left, nor a temporary file. With room, the copy is
// whole and the log is opened (appended to an older one).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/session.h"
#include "frame/errors.h"
#include "fullfs.h"
#include "testutil.h"

namespace {

TEST(FullDisk, ASystemCopyOrANewLogLeavesTheOldFileWholeOrNoFile) {
  testutil::TempDir dir;
  const testutil::SmallFileSystem disk(dir.Path() + "/disk");
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.Why() << ")";
  const std::string source(24000, 'a');
  dir.Write("src.txt", source);
  // A whole page of the file system: an older file has no room left at its end either.
  const std::string old = "an older file\n" + std::string(4096 - 15, 'o') + "\n";
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    const char* shown;  // the report of the failure (empty: an error code is enough)
  } cases[] = {
      {"SYSTEM COPY", {"system copy src.txt disk/f.txt"}, ""},
      {"SET LOG", {"set log disk/f.txt", "set log on", "set log off"},
       " *** Error writing log file disk/f.txt - logging turned off"},
  };
  for (const Case& c : cases) {
    for (const bool withOld : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (withOld ? ", older file" : ", no older file"));
      for (const std::string& f : testutil::FilesIn("disk")) std::filesystem::remove("disk/" + f);
      if (withOld) dir.Write("disk/f.txt", old);
      ASSERT_TRUE(disk.Fill());
      MuraSession s(100000);
      s.Run("grid 2 2");
      errs.ierlst = 0;
      const std::string out = s.Run(c.lines);
      if (*c.shown != '\0') EXPECT_NE(out.find(c.shown), std::string::npos) << out;
      else EXPECT_NE(errs.ierlst, 0) << out;
      if (withOld) {
        EXPECT_EQ(testutil::FilesIn("disk"), (std::vector<std::string>{"f.txt", "fill"})) << out;
        EXPECT_EQ(dir.Read("disk/f.txt"), old) << out;
      } else {
        EXPECT_EQ(testutil::FilesIn("disk"), std::vector<std::string>{"fill"}) << out;
      }
      // With room.
      std::filesystem::remove("disk/fill");
      errs.ierlst = 0;
      const std::string again = s.Run(c.lines);
      EXPECT_EQ(errs.ierlst, 0) << again;
      EXPECT_EQ(testutil::FilesIn("disk"), std::vector<std::string>{"f.txt"}) << again;
      const std::string now = dir.Read("disk/f.txt");
      if (std::string(c.name) == "SYSTEM COPY") {
        EXPECT_EQ(now, source) << again;
      } else {
        EXPECT_EQ(now.substr(0, withOld ? old.size() : 0), withOld ? old : "") << again;
        EXPECT_NE(now.find(" * MURA log-file opened "), std::string::npos) << now;
        EXPECT_NE(now.find(" * log-file recording stopped "), std::string::npos) << now;
      }
    }
  }
}

}  // namespace
