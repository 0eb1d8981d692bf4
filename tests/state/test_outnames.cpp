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
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/session.h"
#include "frame/callfile.h"
#include "frame/fileserv.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "graphics/record.h"
#include "platform/bitmapfile.h"
#include "platform/dcxfile.h"
#include "platform/files.h"
#include "platform/hcpage.h"
#include "platform/inputfile.h"
#include "platform/replacefile.h"
#include "platform/terminal.h"
#include "state/history.h"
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
  bool held = false;
  EXPECT_EQ(OpenAsDevice("p", false, held), nullptr);
  EXPECT_EQ(CreateOutput("p", true, held), nullptr);
  EXPECT_EQ(ReplaceOpen("p", true, tmp, held), nullptr);
  const int reader = open("p", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  for (int k = 0; k < 3; ++k) {
    std::FILE* f = k == 0   ? OpenAsDevice("p", false, held)
                   : k == 1 ? CreateOutput("p", false, held)
                            : ReplaceOpen("p", false, tmp, held);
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

// The files the program holds while it runs, and how a session comes to hold one.
enum class Held { kRunning, kOuter, kLog, kHistory, kTaloText, kTaloBinary, kHistoryScratch, kCallScratch };
struct HeldFile {
  const char* what;
  Held kind;
};
const HeldFile kHeldFiles[] = {
    {"running data file", Held::kRunning},       {"outer data file", Held::kOuter},
    {"log", Held::kLog},                         {"history file", Held::kHistory},
    {"TALO text file", Held::kTaloText},         {"TALO binary file", Held::kTaloBinary},
    {"history scratch file", Held::kHistoryScratch}, {"CALL-stack scratch file", Held::kCallScratch},
};
// Other spellings of a name in the working directory: the name itself, from ./, through a
// folder and back, a symbolic link and a hard link.
const char* const kSpellings[] = {"name", "./name", "d/../name", "symbolic link", "hard link"};

// A line of a TALO function that opens a file for output, and the one that closes it.
std::vector<std::string> TaloOpen(const std::string& name, int mode) {
  return {"def zo", " array a(1)", " a(1) = 'talo line'", " o = open('" + name + "', 1, " + std::to_string(mode) + ")",
          " w = write(a, 1)", "end", "zo", "def zc", " c = close", " oo = out('close=' + string(c))", "end"};
}

// Every output onto a file the program holds, reached by any spelling, is refused as SAVE
// onto the log always was: " *** Error, File Already Opened", and the file stays as it was
// (the log goes on in the same file, the TALO file is closed whole, the scratch files hold
// what the program wrote into them).
TEST(OutputNames, NothingIsWrittenOntoAHeldFile) {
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
  auto sameFile = [](const std::string& a, const std::string& b) {
    struct stat x {}, y {};
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
  };
  for (const Writer& w : writers) {
    const std::string writer = w.what;
    const bool taloWriter = writer.starts_with("TALO");
    for (const HeldFile& h : kHeldFiles) {
      // SET LOG and SET HISFILE close the file they name first; TALO holds one file at a time.
      if ((h.kind == Held::kLog && writer == "log") || (h.kind == Held::kHistory && writer == "HISTORY WRITE") ||
          (taloWriter && (h.kind == Held::kTaloText || h.kind == Held::kTaloBinary)))
        continue;
      for (const std::string spelling : kSpellings) {
        SCOPED_TRACE(writer + " onto the " + h.what + " by " + spelling);
        testutil::TempDir dir;
        dir.Write("src.txt", "a few bytes\n");
        fs::create_directory("d");
        MuraSession s(200000);
        RecordScreen(true);
        s.Run(model);
        // The held file's name, made before a data file names it.
        std::string held = h.kind == Held::kRunning ? "run.dat" : h.kind == Held::kOuter ? "outer.dat" : "";
        auto spelled = [&] {
          if (spelling == "name") return held;
          if (spelling == "./name") return "./" + held;
          if (spelling == "d/../name") return "d/../" + held;
          if (!fs::exists("other.lnk")) {
            EXPECT_EQ(spelling == "symbolic link" ? symlink(held.c_str(), "other.lnk") : link(held.c_str(), "other.lnk"),
                      0);
          }
          return std::string("other.lnk");
        };
        std::string out, before;
        switch (h.kind) {
          case Held::kRunning:
            dir.Write(held, "");
            before = lines(w, spelled());
            dir.Write(held, before);
            out = s.Run("call run.dat");
            break;
          case Held::kOuter:
            before = "call inner.dat\n";
            dir.Write(held, before);
            dir.Write("inner.dat", lines(w, spelled()));
            out = s.Run("call outer.dat");
            break;
          default: {
            switch (h.kind) {
              case Held::kLog: s.Run("set log on"); held = "mura.log"; break;
              case Held::kHistory:
                s.Run(std::vector<std::string>{"history unbal", "step 2", "set hisfile h.his", "history write 1"});
                held = "h.his";
                break;
              case Held::kTaloText: s.Run(TaloOpen("t.txt", 1)); held = "t.txt"; break;
              case Held::kTaloBinary: s.Run(TaloOpen("b.bin", 0)); held = "b.bin"; break;
              case Held::kHistoryScratch:
                s.Run(std::vector<std::string>{"history unbal", "step 2"});
                held = fs::path(hfs.scratchPath).filename().string();
                break;
              default: held = fs::path(CallScratchPath()).filename().string(); break;
            }
            ASSERT_TRUE(fs::exists(held)) << held;
            before = dir.Read(held);
            const std::string name = spelled();
            out = s.Run(testutil::TextLines(lines(w, name)));
          }
        }
        if (h.kind == Held::kTaloText || h.kind == Held::kTaloBinary) out += s.Run("zc");
        if (h.kind == Held::kLog) s.Run("set log off");
        const std::string now = dir.Read(held);
        RecordScreen(false);
        EXPECT_NE(out.find(refused), std::string::npos) << out;
        if (h.kind == Held::kHistoryScratch) {
          // The program's own file under its name; unless the writer stepped, as it was.
          EXPECT_TRUE(sameFile(held, hfs.scratchPath)) << out;
          if (w.lines[0] != "history unbal") {
            EXPECT_EQ(now, before) << out;
          }
          continue;
        }
        if (h.kind == Held::kTaloText || h.kind == Held::kTaloBinary) {
          EXPECT_NE(out.find("close=0"), std::string::npos) << out;
          EXPECT_NE(now.find("talo line"), std::string::npos) << now;
          continue;
        }
        if (h.kind != Held::kLog) {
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
          const std::vector<std::string> given = testutil::TextLines(lines(w, spelled()));
          const bool typed = std::any_of(given.begin(), given.end(), [&](const std::string& l) {
            return l.substr(l.find_first_not_of(' ')) == bare;
          });
          EXPECT_TRUE(typed || out.find(line) != std::string::npos) << "not shown: " << line;
        }
      }
    }
  }
}

// The routines every writer opens, updates or renames onto a file with refuse a held one
// themselves, by any name, and say so by their status without a word; the writer reports
// it with the one message (here the frame's binary stream and rename).
TEST(OutputNames, EveryOpenerRefusesAHeldFile) {
  testutil::TempDir dir;
  MuraSession s;
  dir.Write("held.log", "logged\n");
  dir.Write("src.txt", "a few bytes\n");
  ASSERT_TRUE(LogOpen("held.log", true));
  ASSERT_EQ(symlink("held.log", "held.lnk"), 0);
  std::string out, tmp;
  ConSetCapture(&out);
  bool held = false;
  // Nothing opened, and the opener said why.
  auto refused = [&](std::FILE* f) {
    if (f != nullptr) std::fclose(f);
    return f == nullptr && std::exchange(held, false);
  };
  auto stream = [](int status, int slot) {
    if (slot >= 0) CloseStream(slot);
    return status == kStatusHeld;
  };
  auto hardCopy = [](int kind) {
    const bool r = OpenHardCopyDevice(kind, "held.lnk", 1, 64, 48, 0) == 0 && HardCopyLastFault() == HardCopyFault::Held;
    DiscardHardCopyDevice();
    return r;
  };
  int slot = -1, page = 0;
  const std::vector<std::pair<const char*, std::function<bool()>>> openers = {
      {"ReplaceOpen", [&] { return refused(ReplaceOpen("held.lnk", true, tmp, held)); }},
      {"CreateOutput", [&] { return refused(CreateOutput("./held.log", false, held)); }},
      {"OpenAsDevice", [&] { return refused(OpenAsDevice("held.lnk", false, held)); }},
      {"OpenRegularFile for update", [&] { return refused(OpenRegularFile("held.lnk", "r+", &held)); }},
      {"OpenStreamForWrite", [&] { return stream(OpenStreamForWrite("held.lnk", slot, true), slot); }},
      {"RenameFile", [&] { return RenameFile("src.txt", "held.lnk") == kStatusHeld; }},
      {"WriteBitmapBytes", [&] { return WriteBitmapBytes("held.lnk", {1, 2, 3}) == kBitmapHeld; }},
      {"WriteJpegFile", [&] { return WriteJpegFile("./held.log", 1, 1, {1, 2, 3}, 90) == kBitmapHeld; }},
      {"DcxPageCount", [&] { return DcxPageCount("held.lnk") == kDcxHeldFile; }},
      {"AppendDcxPage", [&] { return AppendDcxPage("held.lnk", {1, 2, 3}, page) == kDcxHeld; }},
      {"OpenHardCopyDevice metafile", [&] { return hardCopy(kHcMetafile); }},
      {"OpenHardCopyDevice bitmap", [&] { return hardCopy(kHcPcx); }},
      {"BOPENW", [&] { return stream(BOPENW("held.lnk", slot, true), slot); }},
      {"FRENAME", [&] { return FRENAME("src.txt", "held.lnk") == kStatusHeld; }},
  };
  int reported = 0;
  for (const auto& [what, refuses] : openers) {
    const size_t shown = out.size();
    EXPECT_TRUE(refuses()) << what;
    // The frame's wrappers report it; below them nothing is printed.
    const bool frame = std::string_view(what) == "BOPENW" || std::string_view(what) == "FRENAME";
    EXPECT_EQ(out.substr(shown), frame ? " *** Error, File Already Opened\n\n" : "") << what;
    reported += frame ? 1 : 0;
  }
  ConSetCapture(nullptr);
  LogClose();
  EXPECT_EQ(testutil::Count(out, " *** Error, File Already Opened\n"), reported) << out;
  EXPECT_EQ(dir.Read("held.log"), "logged\n");
  EXPECT_EQ(dir.Read("src.txt"), "a few bytes\n");
  EXPECT_TRUE(testutil::IsLink("held.lnk"));
  // Reading is no writing; nor is a file the program does not hold.
  std::FILE* f = OpenRegularFile("held.lnk", "r");
  EXPECT_NE(f, nullptr);
  if (f != nullptr) std::fclose(f);
  EXPECT_EQ(WriteBitmapBytes("held.lnk", {1, 2, 3}), kBitmapWritten);
  EXPECT_EQ(RenameFile("src.txt", "free.txt"), 0);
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
    bool held = false;
    EXPECT_EQ(CreateOutput(name, false, held), nullptr) << name;
    EXPECT_EQ(ReplaceOpen(name, false, tmp, held), nullptr) << name;
    EXPECT_FALSE(held) << name;
  }
  EXPECT_TRUE(fs::is_directory("a"));
}

}  // namespace
