#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/session.h"
#include "testutil.h"

namespace {

std::string Bytes(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7919 + i / 251) & 0xff);
  return s;
}

TEST(SystemCopy, CopiesWholeChunksPartChunksAndEmptyFilesExactly) {
  testutil::TempDir d;
  MuraSession s(200000);  // a chunk of 32000 bytes
  for (size_t n : {size_t{0}, size_t{1}, size_t{32000}, size_t{64000}, size_t{70001}}) {
    std::string data = Bytes(n);
    d.Write("src.bin", data);
    std::string out = s.Run("system copy src.bin dst.bin");
    EXPECT_EQ(out.find("***"), std::string::npos) << n << out;
    EXPECT_EQ(d.Read("dst.bin"), data) << n;
  }
}

TEST(SystemCopy, OntoItselfIsRefusedAndTheFileKept) {
  testutil::TempDir d;
  MuraSession s(200000);
  d.Write("a.txt", "keep me\n");
  std::string out = s.Run(std::vector<std::string>{"system copy a.txt a.txt", "system copy a.txt ./a.txt"});
  EXPECT_EQ(testutil::Count(out, " *** Access denied - file already exists\n"), 2) << out;
  EXPECT_EQ(d.Read("a.txt"), "keep me\n");
}

TEST(SystemCopy, AWriteThatFailsOnlyWhenTheTargetIsClosedIsReported) {
  testutil::TempDir d;
  if (!testutil::MakeCharNode("full", 7)) GTEST_SKIP() << "no device node (mknod needs root)";
  MuraSession s(200000);
  d.Write("a.txt", "a few bytes, buffered until the target is closed\n");
  std::string out = s.Run("system copy a.txt full");
  EXPECT_NE(out.find(" *** All bytes not written (disk full?)\n"), std::string::npos) << out;
  EXPECT_TRUE(testutil::IsCharNode("full"));
}

}  // namespace
