// The recording device.
#include <algorithm>
#include <fstream>
#include <initializer_list>

#include "fmt/format.h"
#include "frame/text.h"
#include "graphics/device.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "graphics/legend.h"
#include "graphics/plotlife.h"
#include "graphics/record.h"
#include "graphics/screen.h"

namespace {

// Each override turns its call into a PlotRecordLine through Put or Emit, which keep it in memory
// and, when a file is open, write it there too. View, TitleBlock and Legend also run the screen's
// own routines, so the shared plot state moves on as it would on the screen.
class RecordDevice final : public PlotDevice {
 public:
  std::vector<PlotRecordLine> lines;
  std::ofstream file;

  // The text is stored in the record in either case, but it becomes part of the printed line only
  // when quoted is true.
  void Put(const char* op, std::initializer_list<double> v = {}, std::string_view text = {}, bool quoted = false) {
    PlotRecordLine r;
    r.op = op;
    r.v.assign(v.begin(), v.end());
    r.text = std::string(text);
    Emit(std::move(r), quoted);
  }

  // Builds the printed line as operation, numbers, then quoted text. Numbers are printed to ten
  // significant digits, so 1/3 reads 0.3333333333, while r.v keeps the full doubles. The file is
  // written first because push_back moves the record away.
  void Emit(PlotRecordLine r, bool quoted) {
    r.line = r.op;
    for (double d : r.v) r.line += fmt::format(" {:.10g}", d);
    if (quoted) r.line += " '" + r.text + "'";
    if (file.is_open()) file << r.line << '\n';
    lines.push_back(std::move(r));
  }

  // In place of the screen the recorder lays out a 640 x 480 plot window, maps the view
  // onto it and runs the screen's title block and legend entries, whose cells and pixel
  // lines come back here.
  int32_t Open(Real*, int32_t*) override {
    // Without a file the lines of successive plots pile up until PlotRecordClear is called.
    if (file.is_open()) lines.clear();  // a file keeps the whole run; memory the last plot
    SCRLAYOUT(640, 480);
    Put("open");
    return 0;
  }
  void View(double x1, double x2, double y1, double y2) override {
    SETVIEW(x1, x2, y1, y2);
    // The legend cursor starts one row below the step line, which SCRTITLE puts at plottoprow - 2.
    gks.legy = svp.plottoprow - 3;
    Put("view", {x1, x2, y1, y2});
  }
  void Limits(Real*, int32_t*) override { Put("limits", {pwl.xmin, pwl.xmax, pwl.ymin, pwl.ymax}); }
  void TitleBlock(Real* A, int32_t* IA) override {
    // Recorded before SCRTITLE runs, so the lines and texts of the title block follow their
    // heading in the record.
    Put("titleblock");
    SCRTITLE(A, IA);
  }
  int32_t Wait(int32_t mode) override {
    Put("wait", {double(mode)});
    // 0 means that no capture was requested; the recorder never stops for a key.
    return 0;
  }
  void Capture(Real*, int32_t*) override { Put("capture"); }
  void End(Real*, int32_t*, int32_t hold) override { Put("end", {double(hold)}); }
  void Close(bool errorEnded) override {
    Put("close", {errorEnded ? 1.0 : 0.0});
    // The file is flushed but stays open, so the next plot is appended to it.
    if (file.is_open()) file.flush();
  }

  void Pen(int32_t colour, int32_t style) override { Put("pen", {double(colour), double(style)}); }
  void Move(double x, double y) override { Put("move", {x, y}); }
  void Draw(double x, double y) override { Put("draw", {x, y}); }
  void Text(double x, double y, int32_t n, std::string_view text, TextKind kind) override {
    const char* op = kind == TextKind::Char ? "char" : kind == TextKind::Sized ? "text" : "textcol";
    // The count is recorded as it was passed, but the text is cut to it: n = 3 with "abcdef"
    // records 3 and 'abc', and a negative n records an empty text.
    Put(op, {x, y, double(n)}, text.substr(0, std::min<size_t>(text.size(), n < 0 ? 0 : n)), true);
  }
  void Legend(Real* A, int32_t* IA, std::string_view caption, int32_t length) override {
    std::string_view shown = caption.substr(0, std::min<size_t>(caption.size(), length < 0 ? 0 : length));
    // Only the record gets the cut and trimmed caption; SCRLEGENTRY receives the original caption
    // and length.
    Put("legend", {double(gks.ipncol), double(gks.ipnsty)}, txt::TrimRight(std::string(shown)), true);
    SCRLEGENTRY(A, IA, caption, length);
  }
  void Fill(const double* x, const double* y, int32_t n, int32_t colour, int32_t shade) override {
    PlotRecordLine r;
    r.op = "fill";
    // Colour, shade and count come first, then the x y pairs, so a triangle gives 3 + 6 = 9
    // numbers.
    r.v = {double(colour), double(shade), double(n)};
    for (int32_t k = 0; k < n; ++k) {
      r.v.push_back(x[k]);
      r.v.push_back(y[k]);
    }
    Emit(std::move(r), false);
  }
  void ScaleBar(double length) override { Put("scalebar", {length}); }
  void GraphArea() override { Put("grapharea"); }
  void AxisScale(int32_t width, int32_t ix, int32_t iy, double sx, double sy, int32_t ex, int32_t ey) override {
    Put("axes", {double(width), double(ix), double(iy), sx, sy, double(ex), double(ey)});
  }
};

RecordDevice& Recorder() {
  static RecordDevice device;
  return device;
}

}  // namespace

PlotDevice& RecordingDevice() { return Recorder(); }

const std::vector<PlotRecordLine>& PlotRecordLines() { return Recorder().lines; }

void PlotRecordClear() { Recorder().lines.clear(); }

std::string PlotRecordText() {
  std::string out;
  for (const PlotRecordLine& r : Recorder().lines) out += r.line + "\n";
  return out;
}

// True for code 7, and also for the screen's code while RecordScreen has the recorder in its
// place. The comparison is by object, not by code, and a pending error does not change the answer.
bool RecorderIsCurrent() { return PlotDeviceFor(cdev.ipldev) == &Recorder(); }

void RecordLine(const char* op, std::vector<double> v, std::string_view text, bool quoted) {
  PlotRecordLine r;
  r.op = op;
  r.v = std::move(v);
  r.text = std::string(text);
  Recorder().Emit(std::move(r), quoted);
}

// A file that is still open is closed first, since an open stream cannot be opened again. With an
// empty name, or if the file cannot be opened, recording goes on in memory alone. Switching off
// passes nullptr, which puts the built-in screen device back.
void RecordScreen(bool on, const std::string& file) {
  RecordDevice& rec = Recorder();
  if (rec.file.is_open()) rec.file.close();
  if (on && !file.empty()) rec.file.open(file, std::ios::out | std::ios::trunc);
  SetPlotDevice(kDevScreen, on ? &rec : nullptr);
}
