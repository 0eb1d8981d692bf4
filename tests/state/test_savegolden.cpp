// Save files of an earlier program (tests/state/data/golden_dp.* for mura, golden_sp.* for
// mura_sp, binary and text as SAVE writes them): the program restores each and lists it
// as golden.dat listed the model just before saving it. A change of the save layout, a
// word of the parameter block or a record moved, fails here before users' files do.
// tests/state/data/golden.sh BUILD_DIR writes the files and listings again: only for a
// deliberate change of the layout, or of the version to its first decimal, whose files
// RESTORE refuses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

#include "child.h"
#include "testutil.h"

namespace fs = std::filesystem;

namespace {

#ifdef MURA_SINGLE
constexpr const char* kVariant = "sp";
#else
constexpr const char* kVariant = "dp";
#endif

fs::path Data(const std::string& name) {
  return fs::path(MURA_SOURCE_DIR) / ".." / "tests" / "state" / "data" / name;
}

// The lines from the line `first` to the line `last`, both kept, each with its end; empty
// when either is missing.
std::string Lines(const std::string& text, const std::string& first, const std::string& last) {
  std::istringstream in(text);
  std::string out;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    inside = inside || line == first;
    if (!inside) continue;
    out += line + "\n";
    if (line == last) return out;
  }
  return "";
}

// Where two listings part: the first line that differs, with its number, or "" when
// they are the same.
std::string FirstDifference(const std::string& got, const std::string& want) {
  std::istringstream g(got), w(want);
  std::string a, b;
  for (int n = 1;; ++n) {
    const bool moreGot = static_cast<bool>(std::getline(g, a));
    const bool moreWant = static_cast<bool>(std::getline(w, b));
    if (!moreGot && !moreWant) return "";
    if (moreGot != moreWant || a != b)
      return "line " + std::to_string(n) + ": got '" + (moreGot ? a : "(end)") + "', want '" +
             (moreWant ? b : "(end)") + "'";
  }
}

TEST(SaveGolden, RestoredFilesListAsTheModelDidWhenSaved) {
  const std::string listing =
      Lines(testutil::ReadFile(Data("golden.dat")), "; listing", "; end of listing");
  ASSERT_FALSE(listing.empty());
  const std::string want = testutil::ReadFile(Data(std::string("golden_") + kVariant + ".lst"));
  ASSERT_FALSE(want.empty());
  for (const char* ext : {".sav", ".txt"}) {
    const std::string file = std::string("golden_") + kVariant + ext;
    SCOPED_TRACE(file);
    const bool text = std::string(ext) == ".txt";
    testutil::TempDir dir;
    fs::copy_file(Data(file), fs::path(dir.Path()) / "golden.sav");
    testutil::Child c = testutil::StartProgram(dir.Path(), {});
    ASSERT_GT(c.pid, 0);
    testutil::Send(c, std::string("set beep off xform ") + (text ? "on" : "off") +
                          "\nrestore golden.sav\nset xform off\n" + listing + "stop\n");
    close(c.input);
    int status = 0;
    std::string out;
    const bool ended = testutil::WaitEnd(c, status, std::chrono::seconds(120), &out);
    close(c.output);
    ASSERT_TRUE(ended) << out;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find(" The following state has been restored:"), std::string::npos) << out;
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    EXPECT_EQ(FirstDifference(Lines(out, "mura:; listing", "mura:; end of listing"), want), "");
  }
}

}  // namespace
