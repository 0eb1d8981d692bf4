// The front end in a real JVM, each in a child process of its own (a process can create
// one JVM only): the jar's method signatures, a scripted front end that runs the program's
// commands until it fails, and the refused start of a jar that lacks a method.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "child.h"
#include "frame/build.h"
#include "testutil.h"

namespace {

using namespace std::chrono_literals;

std::string Command(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(DravJar, EverySignatureOfTheClassInterface) {
  const std::string out = Command(std::string(MURA_JAVAP) + " -s -cp " + MURA_DRAV_JAR +
                                  " mura500.gui.kernel.Bridge mura500.gui.main.BridgeInfo"
                                  " mura500.gui.main.tools.mura.GridBridgeInfo mura500.gui.main.MainMura"
                                  " mura500.gui.main.MainSlope mura500.gui.main.MainMuraRecord 2>&1");
  const char* expected[][2] = {
      {"main", "([Ljava/lang/String;)V"}, {"Add", "(I)V"}, {"Remove", "()I"}, {"Pending", "()I"},
      {"setDravTitle", "([B)V"}, {"getDravConsole", "()Ljava/lang/String;"},
      {"getDravRecord", "()Ljava/lang/String;"}, {"setDravConsole", "(Ljava/lang/String;)V"},
      {"setDravRecord", "(Ljava/lang/String;)V"}, {"showDRAV", "()V"}, {"hideDRAV", "()V"},
      {"setMoveto", "(FF)V"}, {"setLineto", "(FF)V"}, {"setSymbol", "(IFFF)V"}, {"setVector", "(FFFF)V"},
      {"setTensor", "(FFFFF)V"}, {"setColor", "(I)V"}, {"setPolyline", "(I)V"}, {"setPolygon", "(I)V"},
      {"setPolyFill", "(I)V"}, {"addPolyPoint", "(FF)V"}, {"setArr", "()V"}, {"setText", "([I)V"},
      {"setCapText", "([IIII)V"}, {"connectMura", "(IIFI)V"}, {"setGridSize", "(II)V"},
      {"setGridZone", "(IIFFIII)V"}, {"setGridDone", "()V"},
  };
  for (const auto& e : expected) {
    // javap writes "public static ... name(args);" and on the next line the descriptor.
    const size_t at = out.find(std::string(" ") + e[0] + "(");
    ASSERT_NE(at, std::string::npos) << e[0];
    const size_t d = out.find("descriptor: ", at);
    ASSERT_NE(d, std::string::npos);
    EXPECT_EQ(out.substr(d + 12, std::string(e[1]).size() + 1), std::string(e[1]) + "\n") << e[0];
    EXPECT_NE(out.rfind("static", at), std::string::npos);
  }
  EXPECT_EQ(testutil::Count(out, " main("), 3);
}

TEST(DravJvm, ScriptedFrontEndRunsTheProgram) {
  testutil::TempDir dir;
  // The front end fails at its third prompt: the console takes the rest of the commands.
  dir.Write("script", "grid 2 2\ngrid 2 2\n!throw\n");
  setenv("MURA_DRAV_SCRIPT", (dir.Path() + "/script").c_str(), 1);
  setenv("MURA_DRAV_LOG", (dir.Path() + "/log").c_str(), 1);
  testutil::Child c = testutil::StartProgram(dir.Path(), {});
  testutil::Send(c, "gui\nprint memory\nstop\n");
  int status = 0;
  std::string out;
  ASSERT_TRUE(testutil::WaitEnd(c, status, 120s, &out)) << out;
  const std::string log = dir.Read("log");
  EXPECT_TRUE(Contains(out, "Calling the DRAV ...\nDid not load key from registry\n[dravpath] is (")) << out;
  EXPECT_TRUE(Contains(out, "Did not load key [maxdravmem] from registry, maxdravmem is set to 512 MB\n"));
  EXPECT_TRUE(Contains(log, "main full ")) << log;
  EXPECT_TRUE(Contains(log, std::string("connectMura ") + (kDoubleBuild ? "1" : "0") + " 1 5.0 346\n"));
  EXPECT_TRUE(Contains(log, "setDravTitle MURA 5.00.346 - graphical front end\n"));
  // Each prompt is the state dump and code 90; the program's lines come back as message 2.
  EXPECT_TRUE(Contains(log, "msg 5 0\nmsg 90\nsend grid 2 2\n"));
  EXPECT_TRUE(Contains(log, "msg 2 1  *** Cannot re-define grid at this stage.\n")) << log;
  // A Java exception is described and ends the connection.
  EXPECT_TRUE(Contains(out, "java.lang.IllegalStateException: the front end failed")) << out;
  EXPECT_TRUE(Contains(out, "DRAV canceled.\n"));
  EXPECT_TRUE(Contains(out, "Bytes available")) << out;
  EXPECT_FALSE(Contains(log, "Bytes available"));
}

TEST(DravJvm, JarWithoutAMethodIsNotStarted) {
  testutil::TempDir dir;
  std::filesystem::create_directories(dir.Path() + "/config/mura");
  dir.Write("config/mura/settings", std::string("dravpath=") + MURA_NOLINETO_DIR + "\n");
  testutil::Child c = testutil::StartProgram(dir.Path(), {});
  // The second start runs in the JVM of the first.
  testutil::Send(c, "gui\ngui\nprint memory\nstop\n");
  int status = 0;
  std::string out;
  ASSERT_TRUE(testutil::WaitEnd(c, status, 120s, &out)) << out;
  EXPECT_EQ(testutil::Count(out, "Calling the DRAV ..."), 2) << out;
  EXPECT_EQ(testutil::Count(out, std::string("Loaded [dravpath] from registry, path name: ") + MURA_NOLINETO_DIR), 2);
  EXPECT_EQ(testutil::Count(out, "java.lang.NoSuchMethodError: setLineto"), 2);
  EXPECT_EQ(testutil::Count(out, "Java/DRAV failed to initialize.\nDRAV canceled.\n"), 2);
  EXPECT_EQ(testutil::Count(out, "Can't create"), 0);
  // Not attached: the console keeps the commands.
  EXPECT_TRUE(Contains(out, "memory")) << out;
}

}  // namespace
