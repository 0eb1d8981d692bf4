// A plot on the front end in a real JVM (a child process): the query, the drawing calls
// through JNI and the plot-end byte reach the scripted front end's call log.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "child.h"
#include "testutil.h"

namespace {

using namespace std::chrono_literals;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(DravPlotJvm, CopyDrawsTheBoundaryOnTheFrontEnd) {
  testutil::TempDir dir;
  dir.Write("script", "grid 1 1\nmodel elastic\nset plot drav\nplot boundary\ncopy\nstop\n");
  testutil::ScopedEnv scriptEnv("MURA_DRAV_SCRIPT", dir.Path() + "/script");
  testutil::ScopedEnv logEnv("MURA_DRAV_LOG", dir.Path() + "/log");
  setenv("MURA_PLOT_RECORD", (dir.Path() + "/plot.rec").c_str(), 1);
  testutil::Child c = testutil::StartProgram(dir.Path(), {});
  unsetenv("MURA_PLOT_RECORD");
  testutil::Send(c, "gui\n");
  int status = 0;
  std::string out;
  ASSERT_TRUE(testutil::WaitEnd(c, status, 120s, &out)) << out;
  const std::string log = dir.Read("log");
  // The query, answered by the front end; the grid's outline as one closed path, sent when
  // the pen changes or at the end byte.
  const size_t query = log.find("send copy\n");
  ASSERT_NE(query, std::string::npos) << log;
  const std::string plot = log.substr(query);
  EXPECT_TRUE(Contains(plot, "msg 3\n")) << plot;
  EXPECT_TRUE(Contains(plot, "setPolygon 4\naddPolyPoint 0.0 1.0\naddPolyPoint 1.0 1.0\naddPolyPoint 1.0 0.0\n"
                             "addPolyPoint 0.0 0.0\n"))
      << plot;
  EXPECT_TRUE(Contains(plot, "setCapText ")) << plot;
  EXPECT_TRUE(Contains(plot, "msg 0\n")) << plot;
  EXPECT_LT(plot.find("msg 3\n"), plot.find("setPolygon 4\n"));
  EXPECT_LT(plot.find("setPolygon 4\n"), plot.rfind("msg 0\n"));
}

}  // namespace
