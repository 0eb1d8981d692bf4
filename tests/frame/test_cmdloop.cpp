#include <gtest/gtest.h>

#include "frame/program.h"
#include "frame/session.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "graphics/graphics.h"

namespace {

TEST(CommandLoop, CopyRepeatsTheLastPlotLineOnTheHardCopyDevice) {
  MuraSession s{20000};
  s.Run("copy");  // before any PLOT: an empty line is replayed
  EXPECT_EQ(tok.ntoken, 0);
  s.Run("plot grid");
  gdev.plotFileOpen = 1;
  s.Run("copy my file.eps");
  EXPECT_EQ(cdev.ipldev, gdev.ihcdev);
  EXPECT_EQ(txt::TrimRight(gdev.plotfn), "my file.eps");
  EXPECT_EQ(gdev.plotFileOpen, 0);
  ASSERT_EQ(tok.ntoken, 2);
  EXPECT_EQ(TOKEN(1), "plot");
  EXPECT_EQ(TOKEN(2), "grid");
  // COPY without a name keeps the file name.
  s.Run("copy");
  EXPECT_EQ(txt::TrimRight(gdev.plotfn), "my file.eps");
}

TEST(CommandLoop, SlopeModeOnlyFromTheFirstWord) {
  MuraSession s{20000};
  s.Run("gui slope");
  EXPECT_EQ(prg.islope, 0);
  s.Run("slope");
  EXPECT_EQ(prg.islope, 1);
}

}  // namespace
