// Output names that are not plain files: a device is written as it stands and never
// deleted or replaced; a symbolic link is written through and stays a link; a pipe with
// no reader is refused without a wait. Every writer of a named file is run against them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/session.h"
#include "frame/program.h"
#include "graphics/record.h"
#include "platform/replacefile.h"
#include "testutil.h"

namespace fs = std::filesystem;

namespace {

// One writer: the commands that write the file named @ (after a small model is made).
struct Writer {
  const char* what;
  std::vector<std::string> lines;
};

std::vector<Writer> Writers() {
  return {
      {"PostScript", {"set plot ps", "plot grid", "copy @"}},
      {"HPGL", {"set plot hpgl", "plot grid", "copy @"}},
      {"DXF", {"set plot dxf", "plot grid", "copy @"}},
      {"printer metafile", {"set plot _rinter", "plot grid", "copy @"}},
      {"SVG metafile", {"set plot emf", "plot grid", "copy @"}},
      {"BMP", {"set plot bmp", "plot grid", "copy @"}},
      {"SAVE", {"save @"}},
      {"text SAVE", {"set xform on", "save @"}},
      {"HISTORY WRITE", {"history unbal", "step 2", "set hisfile @", "history write 1"}},
      {"TALO text file",
       {"def wt", " array a(1)", " a(1) = 'line'", " o = open('@', 1, 1)", " w = write(a, 1)", " c = close(0)", "end",
        "wt"}},
      {"TALO binary file",
       {"def wb", " array a(1)", " a(1) = 'line'", " o = open('@', 1, 0)", " w = write(a, 1)", " c = close(0)", "end",
        "wb"}},
      {"SYSTEM COPY", {"system copy src.txt @"}},
      {"log", {"set log @", "set log on", "print info", "set log off"}},
  };
}

// Runs the writer on a fresh small model with the file's name for @; the screen's output.
std::string RunWriter(const Writer& w, const std::string& name) {
  MuraSession s(200000);
  RecordScreen(true);
  std::vector<std::string> lines = {"set beep off", "grid 2 2", "model elastic", "prop bulk 1e8 shear 1e8 dens 1000",
                                    "fix x y j 1"};
  for (std::string l : w.lines) {
    if (const size_t at = l.find('@'); at != std::string::npos) l.replace(at, 1, name);
    lines.push_back(l);
  }
  const std::string out = s.Run(lines);
  RecordScreen(false);
  return out;
}

// Hidden temporary files left in a directory.
std::vector<std::string> HiddenFiles(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().starts_with(".")) out.push_back(e.path().filename().string());
  return out;
}

TEST(OutputNames, ADeviceIsWrittenAsItStandsByEveryWriter) {
  for (const Writer& w : Writers()) {
    SCOPED_TRACE(w.what);
    testutil::TempDir dir;
    dir.Write("src.txt", "a few bytes\n");
    if (!testutil::MakeCharNode("n3", 3)) GTEST_SKIP() << "no device node (mknod needs root)";
    const std::string out = RunWriter(w, "n3");
    EXPECT_TRUE(testutil::IsCharNode("n3")) << out;
    EXPECT_EQ(out.find("Deleting existing file"), std::string::npos) << out;
    EXPECT_TRUE(HiddenFiles(dir.Path()).empty());
  }
}

// A link to a file in another directory, or to a name not made yet: the link stays and the
// file it leads to gets the new contents; no temporary file is left on either side.
TEST(OutputNames, ASymbolicLinkIsWrittenThroughByEveryWriter) {
  for (const Writer& w : Writers()) {
    for (const bool targetExists : {true, false}) {
      SCOPED_TRACE(std::string(w.what) + (targetExists ? ", link to a file" : ", link to no file"));
      testutil::TempDir dir;
      dir.Write("src.txt", "a few bytes\n");
      fs::create_directory("other");
      if (targetExists) dir.Write("other/t.x", "old\n");
      ASSERT_EQ(symlink("other/t.x", "link.x"), 0);
      const std::string out = RunWriter(w, "link.x");
      EXPECT_TRUE(testutil::IsLink("link.x")) << out;
      std::error_code ec;
      EXPECT_EQ(fs::read_symlink("link.x", ec), fs::path("other/t.x"));
      const std::string now = dir.Read("other/t.x");
      EXPECT_FALSE(now.empty()) << out;
      EXPECT_NE(now, "old\n") << out;
      EXPECT_TRUE(HiddenFiles(dir.Path()).empty());
      EXPECT_TRUE(HiddenFiles(dir.Path() + "/other").empty());
    }
  }
}

// The helpers every writer goes through, on a pipe: with no reader the open fails at once
// (a writer never waits for one); with a reader the bytes arrive and the pipe stays a pipe.
TEST(OutputNames, APipeIsOpenedAsItStandsAndNeverWaitedFor) {
  testutil::TempDir dir;
  ASSERT_EQ(mkfifo("p", 0600), 0);
  std::string tmp;
  EXPECT_EQ(OpenAsDevice("p", false), nullptr);
  EXPECT_EQ(CreateOutput("p", true), nullptr);
  EXPECT_EQ(ReplaceOpen("p", true, tmp), nullptr);
  const int reader = open("p", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  for (int k = 0; k < 3; ++k) {
    std::FILE* f = k == 0 ? OpenAsDevice("p", false) : k == 1 ? CreateOutput("p", false) : ReplaceOpen("p", false, tmp);
    ASSERT_NE(f, nullptr) << k;
    EXPECT_TRUE(tmp.empty());
    std::fputs("abc", f);
    EXPECT_TRUE(ReplaceCommit(f, tmp, "p"));
    std::fclose(f);
    char buf[8] = {};
    EXPECT_EQ(read(reader, buf, sizeof buf), 3) << k;
    EXPECT_EQ(std::string(buf, 3), "abc");
  }
  close(reader);
  struct stat st {};
  ASSERT_EQ(lstat("p", &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(HiddenFiles(dir.Path()).empty());
}

// Every output onto a file held as the open log or as a CALL file at any depth, reached by
// another spelling or through a link, is refused as SAVE onto the log always was; the
// file stays as it was and the log goes on in the same file.
TEST(OutputNames, NothingIsWrittenOntoTheLogOrACallFile) {
  const std::vector<std::string> model = {"set beep off", "grid 2 2", "model elastic",
                                          "prop bulk 1e8 shear 1e8 dens 1000", "fix x y j 1"};
  std::vector<Writer> writers = Writers();
  writers.push_back({"SYSTEM RENAME", {"system rename src.txt @"}});
  const std::string refused = " *** Error, File Already Opened\n";
  auto lines = [](const Writer& w, const std::string& name) {
    std::string text;
    for (std::string l : w.lines) {
      if (const size_t at = l.find('@'); at != std::string::npos) l.replace(at, 1, name);
      text += l + "\n";
    }
    return text;
  };
  for (const Writer& w : writers) {
    for (const char* target : {"running data file", "outer data file", "log"}) {
      SCOPED_TRACE(std::string(w.what) + " onto the " + target);
      const std::string t = target;
      if (t == "log" && std::string(w.what) == "log") continue;  // SET LOG name closes the log first
      testutil::TempDir dir;
      dir.Write("src.txt", "a few bytes\n");
      MuraSession s(200000);
      RecordScreen(true);
      s.Run(model);
      std::string out, held, before;
      if (t == "running data file") {
        held = "run.dat";
        before = lines(w, "./run.dat");
        dir.Write(held, before);
        out = s.Run("call run.dat");
      } else if (t == "outer data file") {
        held = "outer.dat";
        before = "call inner.dat\n";
        dir.Write(held, before);
        ASSERT_EQ(symlink("outer.dat", "link.dat"), 0);
        dir.Write("inner.dat", lines(w, "link.dat"));
        out = s.Run("call outer.dat");
      } else {
        held = "mura.log";
        s.Run(std::vector<std::string>{"set log on"});
        before = dir.Read(held);
        ASSERT_EQ(symlink("mura.log", "log.lnk"), 0);
        out = s.Run(testutil::TextLines(lines(w, "log.lnk")));
        s.Run("set log off");
      }
      RecordScreen(false);
      EXPECT_NE(out.find(refused), std::string::npos) << out;
      const std::string now = dir.Read(held);
      if (t != "log") {
        EXPECT_EQ(now, before) << out;
        continue;
      }
      // The log kept what it held, and every line added since is one the screen showed or
      // a line of a function typed.
      if (now.substr(0, before.size()) != before) {
        ADD_FAILURE() << "the log lost what it held:\n" << now;
        continue;
      }
      EXPECT_NE(now.find(" * log-file recording stopped "), std::string::npos) << now;
      for (const std::string& line : testutil::TextLines(now.substr(before.size()))) {
        if (line.empty() || line.starts_with(" * log-file recording stopped ")) continue;
        const std::string bare = line.substr(line.find_first_not_of(' '));
        const std::vector<std::string> given = testutil::TextLines(lines(w, "log.lnk"));
        const bool typed = std::any_of(given.begin(), given.end(), [&](const std::string& l) {
          return l.substr(l.find_first_not_of(' ')) == bare;
        });
        EXPECT_TRUE(typed || out.find(line) != std::string::npos) << "not shown: " << line;
      }
    }
  }
}

// What a name leads to: links followed (relative ones from their own directory), a loop
// and a directory never written.
TEST(OutputNames, ResolvedNames) {
  testutil::TempDir dir;
  fs::create_directories("a/b");
  dir.Write("a/b/f", "x");
  ASSERT_EQ(symlink("b/f", "a/l1"), 0);
  ASSERT_EQ(symlink("a/l1", "l2"), 0);
  ASSERT_EQ(symlink("loop2", "loop1"), 0);
  ASSERT_EQ(symlink("loop1", "loop2"), 0);
  ASSERT_EQ(symlink("a/none", "dangling"), 0);
  struct Case {
    const char* name;
    OutputKind kind;
    const char* path;
  } cases[] = {{"l2", OutputKind::kRegular, "a/b/f"},     {"a/l1", OutputKind::kRegular, "a/b/f"},
               {"dangling", OutputKind::kMissing, "a/none"}, {"none", OutputKind::kMissing, "none"},
               {"a", OutputKind::kDirectory, "a"},          {"loop1", OutputKind::kBroken, nullptr},
               {"a/b/f/g", OutputKind::kBroken, nullptr}};
  for (const Case& c : cases) {
    const OutputTarget t = ResolveOutput(c.name);
    EXPECT_EQ(t.kind, c.kind) << c.name;
    if (c.path != nullptr) {
      EXPECT_EQ(fs::path(t.path).lexically_normal(), fs::path(c.path)) << c.name;
    }
  }
  std::string tmp;
  for (const char* name : {"a", "loop1"}) {
    EXPECT_EQ(CreateOutput(name, false), nullptr) << name;
    EXPECT_EQ(ReplaceOpen(name, false, tmp), nullptr) << name;
  }
  EXPECT_TRUE(fs::is_directory("a"));
}

}  // namespace
