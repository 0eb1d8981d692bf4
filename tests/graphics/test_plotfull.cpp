// Plot files on a full disk: every kind of plot file reports the write that failed as the
// bitmaps do (error 74), with the file size limit of the process standing in for the disk.
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/session.h"
#include "frame/errors.h"
#include "graphics/record.h"
#include "testutil.h"

namespace {

// Files of the process can grow to at most bytes while the object lives (the signal the
// limit would raise is ignored, so the write fails instead).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit r = old_;
    r.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
};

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
      const FileSizeLimit limit(512);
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

}  // namespace
