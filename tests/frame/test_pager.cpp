/*
 * Tests the screen pager: when it pauses, what it repeats after a pause and what goes to the log.
 * The fixture feeds keys through a queue, so a test loads the answers before it writes lines. The
 * state in pg and prg carries over between calls, which is why PAGECLR comes between the parts of
 * a test.
 */
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <sstream>
#include <string>

#include "fmt/format.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "app/session.h"
#include "platform/terminal.h"
#include "testutil.h"

namespace {

const std::string kPause = "\r          Hit any key to continue (ESC to stop) ... \n";
// Unlike kPause, this prompt is wiped: the 51 blanks cover its 10 leading blanks and 41 characters
// of text.
const std::string kBreak = "\r          Hit Any Key to Continue (ESC to stop) ...\r" + std::string(51, ' ') + " \n";

class Pager : public ::testing::Test {
 protected:
  MuraSession s{20000};
  std::deque<int32_t> keys;
  testutil::TempDir dir;
  std::string log = dir.Path() + "/pager.log";
  void SetUp() override { ConSetKeyQueue(&keys); }
  void TearDown() override { LogClose(); }
  std::string Lines(int from, int to) {
    std::string out;
    for (int i = from; i <= to; ++i) out += fmt::format("line {}\n", i);
    return out;
  }
  std::string Write(int from, int to) {
    size_t before = s.Output().size();
    for (int i = from; i <= to; ++i) PAGELINE(fmt::format("line {}", i));
    return s.Output().substr(before);
  }
  // Closes the log first, so lines paged after this call are not in the text it returns.
  std::string ReadLog() {
    LogClose();
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST_F(Pager, PausesAfterThePageAndRepeatsTheHeaders) {
  keys = {' ', 'x'};
  size_t before = s.Output().size();
  PAGELINE("head 1", 1, 1);
  PAGELINE("head 2", 1, 2);
  std::string out = s.Output().substr(before);
  out += Write(3, 30);
  EXPECT_EQ(out, "head 1\nhead 2\n" + Lines(3, 23) + kPause + "head 1\nhead 2\n" + Lines(24, 30));
  EXPECT_EQ(pg.npglin, 9);
  PAGEOUT(2, 1);  // slot 1 no longer repeated
  out = Write(31, 50);
  EXPECT_EQ(out, Lines(31, 44) + kPause + "head 2\n" + Lines(45, 50));
  PAGECLR();
  EXPECT_EQ(pg.npglin, 0);
  EXPECT_EQ(pg.ihdrus[1], 0);
}

TEST_F(Pager, EscapeSilencesTheScreenButNotTheLog) {
  ASSERT_TRUE(LogOpen(log, false));
  prg.ilogon = 1;
  keys = {27};
  EXPECT_EQ(Write(1, 30), Lines(1, 23) + kPause);
  EXPECT_EQ(pg.ipgabt, 1);
  PAGECLR();
  EXPECT_EQ(Write(31, 32), Lines(31, 32));
  PAGELINE("status", 4);
  EXPECT_EQ(ReadLog(), Lines(1, 32));
}

TEST_F(Pager, NoPauseWhenPagingIsOffOrInputIsAFileOrAPipe) {
  prg.ipagin = 0;
  EXPECT_EQ(Write(1, 30), Lines(1, 30));
  prg.ipagin = 1;
  PAGECLR();
  prg.ikbinp = 0;
  EXPECT_EQ(Write(1, 30), Lines(1, 30));
  prg.ikbinp = 1;
  PAGECLR();
  ConSetKeyQueue(nullptr);
  EXPECT_EQ(Write(1, 30), Lines(1, 30));
}

TEST_F(Pager, WidthStatusLinesAndBlankLines) {
  ASSERT_TRUE(LogOpen(log, false));
  prg.ilogon = 1;
  std::string full(132, 'w');
  size_t before = s.Output().size();
  PAGELINE(full);
  PAGELINE("step 1000", 4);
  PAGELINE("step 2", 4);
  PAGELINE("done");
  PAGEBLNK();
  // A long line is cut to 79 characters. A status line starts with a carriage return and is padded
  // over a longer one before it, and ordinary output first blanks it.
  EXPECT_EQ(s.Output().substr(before),
            std::string(79, 'w') + "\n\rstep 1000\rstep 2   \r         \rdone\n\n");
  EXPECT_EQ(pg.npglin, 3);  // status lines are not counted
  EXPECT_EQ(ReadLog(), std::string(79, 'w') + "\ndone\n\n");
}

TEST_F(Pager, PageBreakCounter) {
  keys = {' '};
  int count = 0;
  size_t before = s.Output().size();
  // The 23rd call pauses and sets the counter back to 0; after ESC it is -100 instead, which tells
  // the caller to stop.
  for (int i = 0; i < 23; ++i) PAGEBRK(count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(s.Output().substr(before), kBreak);
  keys = {'q', 27};  // the poll drops q, the pause takes ESC
  count = 22;
  PAGEBRK(count);
  EXPECT_EQ(count, -100);
  EXPECT_TRUE(keys.empty());
  keys = {27};
  count = 0;
  PAGEBRK(count);  // ESC seen by the poll
  EXPECT_EQ(count, -100);
}

}  // namespace
