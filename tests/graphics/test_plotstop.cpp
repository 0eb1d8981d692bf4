// A COPY cut short by ESC, by a stop signal or by a failed allocation: the plot file it was
// writing is dropped, so an older file of the name is left byte for byte and, without one,
// no file is left; nor is a temporary file. A COPY that ends replaces the older file.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "app/session.h"
#include "child.h"
#include "frame/errors.h"
#include "graphics/device.h"
#include "graphics/graphics.h"
#include "graphics/pspage.h"
#include "graphics/record.h"
#include "plot/plot.h"
#include "platform/terminal.h"
#include "testutil.h"

namespace fs = std::filesystem;

namespace {

// The temporary file written for name in dir; empty when there is none.
std::string TemporaryOf(const fs::path& dir, const std::string& name) {
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n.starts_with("." + name + ".") && n.ends_with(".tmp")) return e.path().string();
  }
  return "";
}

// ESC pressed while the plot is being drawn, on every kind of plot file: the printer
// metafile appended to an older file goes back to what it held.
TEST(PlotFiles, ACopyStoppedByEscLeavesTheOldFileWholeOrNoFile) {
  testutil::TempDir dir;
  const std::string old = "an older plot file\n" + std::string(3000, 'o') + "\n";
  for (const char* device : {"ps", "hpgl", "dxf", "_rinter", "emf", "bmp", "pcx", "jpg"}) {
    const bool asks = std::string(device) == "ps" || std::string(device) == "hpgl" ||
                      std::string(device) == "dxf" || std::string(device) == "_rinter";
    for (const bool withOld : {true, false}) {
      SCOPED_TRACE(std::string(device) + (withOld ? ", older file" : ", no older file"));
      fs::remove("p.out");
      if (withOld) dir.Write("p.out", old);
      MuraSession s(400000);
      RecordScreen(true);
      s.Run(std::vector<std::string>{"grid 40 40", "model elastic", std::string("set plot ") + device, "plot grid"});
      // At the keyboard an older file is overwritten (the metafile appended to) when asked;
      // the ESC is read by the plot's poll, once every 1000 drawing calls.
      std::deque<int32_t> keys;
      if (withOld && asks) keys.push_back(std::string(device) == "_rinter" ? 'a' : 'o');
      keys.push_back(27);
      const size_t before = s.Output().size();
      testutil::Tok(s, "copy p.out");
      ConSetKeyQueue(&keys);
      CopyCmd(s.A(), s.IA());
      ConSetKeyQueue(nullptr);
      RecordScreen(false);
      const std::string out = s.Output().substr(before);
      EXPECT_TRUE(keys.empty()) << out;
      EXPECT_EQ(errs.iercod, 104) << out;
      CLRERR();
      if (withOld) EXPECT_EQ(dir.Read("p.out"), old) << out;
      else EXPECT_FALSE(fs::exists("p.out")) << out;
      EXPECT_EQ(TemporaryOf(dir.Path(), "p.out"), "") << out;
      // Without ESC the plot takes the name (the metafile is appended to the older file).
      errs.ierlst = 0;
      const std::string again = s.Run("copy p.out");
      EXPECT_EQ(errs.ierlst, 0) << again;
      const std::string now = dir.Read("p.out");
      EXPECT_GT(now.size(), old.size() + 1000) << again;
      if (std::string(device) == "_rinter" && withOld) EXPECT_EQ(now.substr(0, old.size()), old) << again;
      else EXPECT_NE(now.substr(0, 20), old.substr(0, 20)) << again;
    }
  }
}

// A plot file still open when the run ends belongs to a plot that never reached its end:
// STOP drops it.
TEST(PlotFiles, APlotFileOpenWhenTheRunEndsIsDropped) {
  testutil::TempDir dir;
  dir.Write("p.out", "an older plot file\n");
  MuraSession s(100000);
  s.Run("grid 2 2");
  ASSERT_TRUE(OpenPlotUnit(s.A(), s.IA(), "p.out"));
  PlotUnitLine("half a page");
  s.Run("stop");
  EXPECT_EQ(PlotUnit(), nullptr);
  EXPECT_EQ(dir.Read("p.out"), "an older plot file\n");
  EXPECT_EQ(TemporaryOf(dir.Path(), "p.out"), "");
}

// A plot device that passes every call on to the built-in one of its code and runs out of
// memory at its n-th draw, with part of the page written.
class FailingDevice final : public PlotDevice {
 public:
  FailingDevice(int32_t code, int failAt) : code_(code), real_(PlotDeviceFor(code)), failAt_(failAt) {
    SetPlotDevice(code_, this);
  }
  ~FailingDevice() override { SetPlotDevice(code_, nullptr); }
  FailingDevice(const FailingDevice&) = delete;
  FailingDevice& operator=(const FailingDevice&) = delete;

  int32_t Open(Real* A, int32_t* IA) override { return real_->Open(A, IA); }
  void View(double x1, double x2, double y1, double y2) override { real_->View(x1, x2, y1, y2); }
  void Limits(Real* A, int32_t* IA) override { real_->Limits(A, IA); }
  void TitleBlock(Real* A, int32_t* IA) override { real_->TitleBlock(A, IA); }
  int32_t Wait(int32_t mode) override { return real_->Wait(mode); }
  void Capture(Real* A, int32_t* IA) override { real_->Capture(A, IA); }
  void End(Real* A, int32_t* IA, int32_t hold) override { real_->End(A, IA, hold); }
  void Close(bool errorEnded) override { real_->Close(errorEnded); }
  void Pen(int32_t colour, int32_t style) override { real_->Pen(colour, style); }
  void FillColour(int32_t colour) override { real_->FillColour(colour); }
  void Move(double x, double y) override { real_->Move(x, y); }
  void Draw(double x, double y) override {
    if (++draws_ == failAt_) throw std::bad_alloc();
    real_->Draw(x, y);
  }
  bool Symbol(int32_t kind, double x, double y, double size) override { return real_->Symbol(kind, x, y, size); }
  void Text(double x, double y, int32_t n, std::string_view text, TextKind kind) override {
    real_->Text(x, y, n, text, kind);
  }
  void Legend(Real* A, int32_t* IA, std::string_view caption, int32_t length) override {
    real_->Legend(A, IA, caption, length);
  }
  void Fill(const double* x, const double* y, int32_t n, int32_t colour, int32_t shade) override {
    real_->Fill(x, y, n, colour, shade);
  }
  void ScaleBar(double length) override { real_->ScaleBar(length); }
  void LegendStep(Real* A, int32_t* IA) override { real_->LegendStep(A, IA); }
  void GraphArea() override { real_->GraphArea(); }
  void AxisScale(int32_t width, int32_t ix, int32_t iy, double sx, double sy, int32_t ex, int32_t ey) override {
    real_->AxisScale(width, ix, iy, sx, sy, ex, ey);
  }

 private:
  int32_t code_;
  PlotDevice* real_;
  int failAt_;
  int draws_ = 0;
};

// A COPY that runs out of memory part-way through its page fails with the memory error and
// drops its file at once: the next COPY, to another name, leaves the older file of the
// first name byte for byte (the metafile appended to goes back to what it held).
TEST(PlotFiles, ACopyThatRunsOutOfMemoryLeavesTheOldFile) {
  testutil::TempDir dir;
  const std::string old = "an older plot file\n" + std::string(3000, 'o') + "\n";
  struct Case {
    const char* device;
    int32_t code;
  } cases[] = {{"ps", kDevPostScript}, {"hpgl", kDevHpgl}, {"dxf", kDevDxf}, {"_rinter", kDevPostScript}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    dir.Write("p.out", old);
    fs::remove("q.out");
    MuraSession s(400000);
    RecordScreen(true);
    s.Run(std::vector<std::string>{"grid 20 20", "model elastic", std::string("set plot ") + c.device, "plot grid"});
    std::string out;
    {
      FailingDevice failing(c.code, 30);
      out = s.Run("copy p.out");
    }
    EXPECT_EQ(errs.ierlst, err::kMemory) << out;
    EXPECT_EQ(PlotUnit(), nullptr);
    EXPECT_EQ(gdev.plotFileOpen, 0);
    EXPECT_EQ(dir.Read("p.out"), old) << out;
    EXPECT_EQ(TemporaryOf(dir.Path(), "p.out"), "") << out;
    errs.ierlst = 0;
    out = s.Run("copy q.out");
    RecordScreen(false);
    EXPECT_EQ(errs.ierlst, 0) << out;
    EXPECT_EQ(dir.Read("p.out"), old) << out;
    EXPECT_EQ(TemporaryOf(dir.Path(), "p.out"), "") << out;
    EXPECT_GT(dir.Read("q.out").size(), 1000u) << out;
  }
}

// Every plot that ends closes its file: a plot file still open when a COPY names another
// file, SET OUTPUT names one, SET PLOT changes the device or a metafile is begun belongs to
// a plot that never ended, and is dropped.
TEST(PlotFiles, APlotFileLeftOpenIsDroppedByTheNextPlotSetting) {
  testutil::TempDir dir;
  const std::string old = "an older plot file\n";
  struct Case {
    const char* name;
    std::vector<std::string> before;  // run before the plot file is left open
    const char* command;
  } cases[] = {
      {"COPY to another name", {"set plot ps"}, "copy q.out"},
      {"SET OUTPUT", {"set plot ps"}, "set output q.out"},
      {"SET PLOT of another device", {"set plot ps"}, "set plot hpp"},
      {"a metafile begun", {"set plot _rinter", "set output q.out"}, "copy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("p.out", old);
    fs::remove("q.out");
    MuraSession s(100000);
    RecordScreen(true);
    s.Run("grid 2 2");
    s.Run(c.before);
    ASSERT_TRUE(OpenPlotUnit(s.A(), s.IA(), "p.out"));
    PlotUnitLine("half a page");
    const std::string out = s.Run(c.command);
    RecordScreen(false);
    EXPECT_EQ(PlotUnit(), nullptr);
    EXPECT_EQ(dir.Read("p.out"), old) << out;
    EXPECT_EQ(TemporaryOf(dir.Path(), "p.out"), "") << out;
  }
}

// SIGTERM or SIGINT (ESC) sent to the program while a PostScript or HPGL plot is being
// written under its temporary name.
TEST(PlotFiles, ASignalDuringACopyLeavesTheOldFile) {
  const std::string old = "an older plot file\n";
  for (const char* device : {"postscript", "hpgl"}) {
    for (const int sig : {SIGTERM, SIGINT}) {
      SCOPED_TRACE(std::string(device) + ", " + strsignal(sig));
      std::string t = (fs::temp_directory_path() / "mura_plotstop_XXXXXX").string();
      ASSERT_NE(mkdtemp(t.data()), nullptr);
      const fs::path dir(t);
      std::ofstream(dir / "keep.out") << old;
      // A main array of 600 MB takes a grid whose plot is written for about a second.
      testutil::Child child = testutil::StartProgram(dir, {"600"});
      ASSERT_GT(child.pid, 0);
      testutil::Send(child, std::string("set beep off\ngrid 300 300\nmodel elastic\nset plot ") + device +
                                "\nplot hold grid\ncopy keep.out\n");
      // The plot has begun to fill its temporary file.
      std::string screen;
      const bool writing = testutil::WaitFor(child, screen, std::chrono::seconds(120), [&] {
        const std::string tmp = TemporaryOf(dir, "keep.out");
        struct stat st {};
        return !tmp.empty() && stat(tmp.c_str(), &st) == 0 && st.st_size > 0;
      });
      EXPECT_TRUE(writing) << screen;
      kill(child.pid, sig);
      if (sig == SIGINT) {
        EXPECT_TRUE(testutil::WaitFor(child, screen, std::chrono::seconds(60), [&] {
          return screen.find(" *** Terminated by ESCape") != std::string::npos;
        })) << screen;
        testutil::Send(child, "stop\n");
      }
      int status = 0;
      EXPECT_TRUE(testutil::WaitEnd(child, status, std::chrono::seconds(60), &screen)) << screen;
      close(child.input);
      close(child.output);
      if (sig == SIGTERM) EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
      else EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_EQ(testutil::ReadFile(dir / "keep.out"), old) << screen;
      EXPECT_EQ(TemporaryOf(dir, "keep.out"), "") << screen;
      fs::remove_all(dir);
    }
  }
}

}  // namespace
