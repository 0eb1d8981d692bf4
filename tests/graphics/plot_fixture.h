// Helpers of the plot tests: a session whose plots go to the recording device, and the
// recorded lines in a compact form.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "fmt/format.h"
#include "frame/errors.h"
#include "graphics/device.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "graphics/record.h"
#include "grid/grid_fixture.h"
#include "plot/plot.h"

class PlotTest : public GridTest {
 protected:
  PlotTest() {
    cdev.ipldev = kDevRecord;
    gks = GraphicsKernelState{};
    PlotRecordClear();
  }

  // A new model (NEW) with GRID nx ny and the null zones listed; plots stay recorded.
  void Fresh(int nx, int ny, const IJSet& nullZones = {}) {
    if (grd.izones > 0) s.Run("new");
    cdev.ipldev = kDevRecord;
    Build(nx, ny, nullZones);
  }

  static void Window(double x1, double x2, double y1, double y2) {
    pwl.xmin = x1;
    pwl.xmax = x2;
    pwl.ymin = y1;
    pwl.ymax = y2;
  }
  // Puts the pen track at a point, as if the pen had been sent there.
  static void Track(double x, double y) {
    gks.askx = gks.sentx = x;
    gks.asky = gks.senty = y;
  }

  // The recorded lines of the given kinds, numbers to 6 digits, joined by "; ".
  static std::string Rec(std::set<std::string> ops = {"move", "draw"}) {
    std::string out;
    for (const PlotRecordLine& r : PlotRecordLines()) {
      if (!ops.count(r.op)) continue;
      if (!out.empty()) out += "; ";
      out += r.op;
      for (double v : r.v) out += fmt::format(" {:.6g}", v == 0.0 ? 0.0 : v);
      if (!r.text.empty()) out += " '" + r.text + "'";
    }
    return out;
  }
  static std::vector<PlotRecordLine> Lines(const std::string& op) {
    std::vector<PlotRecordLine> out;
    for (const PlotRecordLine& r : PlotRecordLines())
      if (r.op == op) out.push_back(r);
    return out;
  }
  // Fills as (zone i of the centre, colour, shade), in drawing order; one grid row of unit zones.
  struct Fill {
    int i, colour, shade;
    bool operator==(const Fill&) const = default;
  };
  static std::vector<Fill> Fills() {
    std::vector<Fill> out;
    for (const PlotRecordLine& f : Lines("fill")) {
      double cx = 0;
      const int n = int(f.v[2]);
      for (int p = 0; p < n; ++p) cx += f.v[3 + 2 * p] / n;
      out.push_back({int(std::floor(cx)) + 1, int(f.v[0]), int(f.v[1])});
    }
    return out;
  }
};
