// The front end in a real JVM, each in a child process of its own (a process can create
// one JVM only): the jar's method signatures, a scripted front end that runs the program's
// commands until it fails, and the refused start of a jar that lacks a method.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "child.h"
#include "frame/build.h"
#include "platform/jvm.h"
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
  // No counters file of javap's JVM in /tmp.
  const std::string out = Command(std::string(MURA_JAVAP) + " -J-XX:-UsePerfData -s -cp " + MURA_DRAV_JAR +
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
  testutil::ScopedEnv scriptEnv("MURA_DRAV_SCRIPT", dir.Path() + "/script");
  testutil::ScopedEnv logEnv("MURA_DRAV_LOG", dir.Path() + "/log");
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
  EXPECT_TRUE(Contains(log, "msg 5 10706\nmsg 90\nsend grid 2 2\n")) << log;
  EXPECT_TRUE(Contains(log, "msg 2 1  *** Cannot re-define grid at this stage.\n")) << log;
  // A Java exception is described and ends the connection.
  EXPECT_TRUE(Contains(out, "java.lang.IllegalStateException: the front end failed")) << out;
  EXPECT_TRUE(Contains(out, "DRAV canceled.\n"));
  EXPECT_TRUE(Contains(out, "Bytes available")) << out;
  EXPECT_FALSE(Contains(log, "Bytes available"));
}

// The values of a "body" line of the log (the bytes of a grid section and its end marker).
std::vector<int> BodyBytes(const std::string& log, size_t from) {
  std::vector<int> b;
  const size_t at = log.find("body ", from);
  if (at == std::string::npos) return b;
  std::istringstream in(log.substr(at + 5, log.find('\n', at) - at - 5));
  for (int v = 0; in >> v;) b.push_back(v);
  return b;
}

TEST(DravJvm, JavaClientAsksForTheZoneGrid) {
  testutil::TempDir dir;
  dir.Write("script",
            "grid 2 2\nmodel elastic\ngroup soil\nprop dens 2000 bulk 3e8 shear 1.1e8\n# 6 1\nstop\n");
  testutil::ScopedEnv scriptEnv("MURA_DRAV_SCRIPT", dir.Path() + "/script");
  testutil::ScopedEnv logEnv("MURA_DRAV_LOG", dir.Path() + "/log");
  testutil::Child c = testutil::StartProgram(dir.Path(), {});
  testutil::Send(c, "gui\n");
  int status = 0;
  std::string out;
  ASSERT_TRUE(testutil::WaitEnd(c, status, 120s, &out)) << out;
  const std::string log = dir.Read("log");
  const size_t size = log.find("setGridSize 2 2\n");
  ASSERT_NE(size, std::string::npos) << log;
  EXPECT_EQ(testutil::Count(log, "setGridZone "), 9);
  for (int j = 1; j <= 3; ++j) {
    for (int i = 1; i <= 3; ++i) {
      const bool zone = i <= 2 && j <= 2;  // the points beyond carry what their records hold
      const std::string call = "setGridZone " + std::to_string(i) + " " + std::to_string(j) + " " +
                               std::to_string(i - 1) + ".0 " + std::to_string(j - 1) + ".0 ";
      const size_t at = log.find(call, size);
      ASSERT_NE(at, std::string::npos) << call << "\n" << log;
      const std::string line = log.substr(at, log.find('\n', at) - at);
      // The flag word, then the model and the group's place.
      if (zone) {
        EXPECT_EQ(line.substr(line.rfind(' ', line.rfind(' ') - 1)), " 2 1") << line;
      }
    }
  }
  const size_t done = log.find("setGridDone\n", size);
  ASSERT_NE(done, std::string::npos);
  const size_t msg = log.find("msg 7 1 ", done);
  ASSERT_NE(msg, std::string::npos) << log;
  const std::vector<int> b = BodyBytes(log, msg);
  std::vector<int32_t> w;
  for (size_t k = 0; k + 3 < b.size(); k += 4) w.push_back(static_cast<int32_t>(
      (static_cast<uint32_t>(b[k]) << 24) | (static_cast<uint32_t>(b[k + 1]) << 16) |
      (static_cast<uint32_t>(b[k + 2]) << 8) | static_cast<uint32_t>(b[k + 3])));
  const auto f = [](float v) { return std::bit_cast<int32_t>(v); };
  const std::vector<int32_t> expected = {2, 2, 1, 4, 's', 'o', 'i', 'l', 2, f(2000.0f), f(3e8f), f(1.1e8f),
                                         0, 0, 0, 0, 0, 0, 0, 0, 5718036};
  EXPECT_EQ(w, expected) << log;
  EXPECT_EQ(b.size() % 4, 0u);
  EXPECT_TRUE(Contains(log.substr(msg), "msg 7 6\n"));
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

// The JVM of process pid left neither its attach socket nor its counters file in /tmp.
void ExpectNoJvmFiles(pid_t pid) {
  const passwd* pw = getpwuid(geteuid());
  const std::string user = pw != nullptr ? pw->pw_name : "", id = std::to_string(pid);
  for (const std::string& made : {"/tmp/.java_pid" + id, "/tmp/hsperfdata_" + user + "/" + id})
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(made))) << made;
}

// The front end has nothing more to send: SIGTERM still ends the run through STOP, which
// deletes the CALL-stack scratch file; the JVM leaves nothing of its own in /tmp.
TEST(DravJvm, StopSignalWhileTheFrontEndIsSilent) {
  testutil::TempDir dir;
  dir.Write("script", "grid 2 2\n");
  testutil::ScopedEnv scriptEnv("MURA_DRAV_SCRIPT", dir.Path() + "/script");
  testutil::ScopedEnv logEnv("MURA_DRAV_LOG", dir.Path() + "/log");
  testutil::Child c = testutil::StartProgram(dir.Path(), {});
  testutil::Send(c, "gui\n");  // standard input stays open
  std::string out;
  ASSERT_TRUE(testutil::WaitFor(c, out, 120s, [&] { return Contains(dir.Read("log"), "end of script"); })) << out;
  kill(c.pid, SIGTERM);
  int status = 0;
  EXPECT_TRUE(testutil::WaitEnd(c, status, 60s, &out)) << out;
  close(c.input);
  close(c.output);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_NE(e.path().filename().string().rfind("QC", 0), 0u) << e.path();
  ExpectNoJvmFiles(c.pid);
}

// Runs the program in dir on the input until it ends (two minutes at most): its status and
// output, and its process number.
bool RunToEnd(const testutil::TempDir& dir, const std::string& input, int& status,
              std::string& out, pid_t* pid = nullptr) {
  testutil::Child c = testutil::StartProgram(dir.Path(), {});
  if (pid != nullptr) *pid = c.pid;
  testutil::Send(c, input);
  const bool ended = testutil::WaitEnd(c, status, 120s, &out);
  close(c.input);
  close(c.output);
  return ended;
}

bool ScratchFileLeft(const std::string& dir) {
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().rfind("QC", 0) == 0) return true;
  return false;
}

// Heap sizes the JVM cannot be given (it would end the whole process) are refused before
// the JVM is made and not kept in the settings; the run goes on, and a later start in the
// same run takes the default heap.
TEST(DravJvm, HeapTheJvmCannotBeGivenIsRefusedAndNotKept) {
  testutil::TempDir dir;
  dir.Write("script", "print memory\nstop\n");
  testutil::ScopedEnv scriptEnv("MURA_DRAV_SCRIPT", dir.Path() + "/script");
  testutil::ScopedEnv felog("MURA_DRAV_LOG", dir.Path() + "/log");
  int status = 0;
  std::string out;
  ASSERT_TRUE(RunToEnd(dir, "set log on\nset maxdravmem 99999999\ngui\nset maxdravmem 8\ngui\nprint version\ngui\n",
                       status, out)) << out;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << out;
  EXPECT_TRUE(Contains(out, "Loaded [maxdravmem] from registry: 99999999 MB\n")) << out;
  EXPECT_TRUE(Contains(out, "*** maxdravmem 99999999 MB is more than the memory of this machine\n"
                            "[maxdravmem] removed from registry\n"
                            "*** Can't create Java Virtual Machine\nDRAV canceled.\n")) << out;
  EXPECT_TRUE(Contains(out, "*** maxdravmem 8 MB is less than the initial heap of 24 MB\n")) << out;
  EXPECT_EQ(testutil::Count(out, "DRAV canceled.\n"), 2);
  EXPECT_TRUE(Contains(out, "mura:print version\n")) << out;
  // The third start: the default heap, the front end runs its script to STOP.
  EXPECT_TRUE(Contains(out, "Did not load key [maxdravmem] from registry, maxdravmem is set to 512 MB\n")) << out;
  EXPECT_TRUE(Contains(dir.Read("log"), "connectMura ")) << dir.Read("log");
  EXPECT_FALSE(Contains(dir.Read("config/mura/settings"), "maxdravmem"));
  EXPECT_TRUE(Contains(dir.Read("mura.log"), " * MURA log-file closed "));
  EXPECT_FALSE(ScratchFileLeft(dir.Path()));
}

// A JVM that ends the process from within its creation (here: too little metaspace for its
// own classes) cannot be stopped from doing so; the program's STOP cleanup runs first.
TEST(DravJvm, JvmEndingItsCreationLeavesTheRunClosed) {
  testutil::TempDir dir;
  testutil::ScopedEnv options("JAVA_TOOL_OPTIONS", "-XX:MaxMetaspaceSize=1m -Xshare:off");
  int status = 0;
  std::string out;
  ASSERT_TRUE(RunToEnd(dir, "set log on\ngui\nprint version\nstop\n", status, out)) << out;
  EXPECT_TRUE(Contains(out, "*** Can't create Java Virtual Machine\n")) << out;
  EXPECT_FALSE(Contains(out, "mura:print version")) << out;
  const std::string log = dir.Read("mura.log");
  const size_t closing = log.find(" * MURA log-file closed ");
  ASSERT_NE(closing, std::string::npos) << log;
  EXPECT_EQ(log.find('\n', closing), log.size() - 1) << log;
  EXPECT_FALSE(ScratchFileLeft(dir.Path()));
}

// A JVM library outside a Java runtime would end the process before the JVM reads any
// option, hooks included, or crash it later: the start is refused instead and the run goes
// on; the JVM leaves nothing of its own in /tmp. The library is a copy of the JDK's, alone
// in a folder named by jrepath or in lib/server of a home where lib/modules and
// lib/libjimage.so are left out, linked to the JDK's or written.
TEST(DravJvm, JvmLibraryOutsideAJavaRuntimeIsRefused) {
  namespace fs = std::filesystem;
  const fs::path jvm = JvmDefaultLibrary();
  std::error_code ec;
  if (!fs::is_regular_file(jvm, ec)) GTEST_SKIP() << "no JDK: no JVM library at " << jvm;
  const fs::path jdk = fs::canonical(jvm).parent_path().parent_path().parent_path();
  std::string head(4096, '\0');  // a jimage header whose index runs past the file's end
  std::FILE* f = std::fopen((jdk / "lib/modules").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  head.resize(std::fread(head.data(), 1, head.size(), f));
  std::fclose(f);
  const std::string linked = "@jdk";  // a link to the JDK's file
  const std::string noModules = "no lib/modules three folders above it";
  const std::string noImage = "lib/modules three folders above it is not a jimage file";
  const std::string noLibrary = "lib/libjimage.so three folders above it is missing or not a jimage library";
  struct Case {
    const char* library;
    std::vector<std::pair<const char*, std::string>> files;  // under the home
    std::string why;
  };
  const Case cases[] = {
      {"jre/libjvm.so", {}, noModules},
      {"h/lib/server/libjvm.so", {{"lib/modules", ""}}, noImage},
      {"h/lib/server/libjvm.so", {{"lib/modules", ""}, {"lib/libjimage.so", linked}}, noImage},
      {"h/lib/server/libjvm.so", {{"lib/modules", "not a jimage\n"}, {"lib/libjimage.so", linked}}, noImage},
      {"h/lib/server/libjvm.so", {{"lib/modules", head}, {"lib/libjimage.so", linked}}, noImage},
      {"h/lib/server/libjvm.so", {{"lib/modules", linked}}, noLibrary},
      {"h/lib/server/libjvm.so", {{"lib/modules", linked}, {"lib/libjimage.so", "not a library\n"}}, noLibrary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.library) + " " + c.why);
    testutil::TempDir dir;
    const fs::path library = fs::path(dir.Path()) / c.library;
    const fs::path home = library.parent_path().parent_path().parent_path();
    fs::create_directories(library.parent_path());
    fs::create_directories(dir.Path() + "/config/mura");
    fs::copy_file(jvm, library);
    for (const auto& [name, bytes] : c.files) {
      if (bytes == linked)
        fs::create_symlink(jdk / name, home / name);
      else
        dir.Write((home / name).string(), bytes);
    }
    dir.Write("config/mura/settings", "jrepath=" + library.parent_path().string() + "\n");
    int status = 0;
    std::string out;
    pid_t pid = 0;
    ASSERT_TRUE(RunToEnd(dir, "set beep off\nset log on\ngui\nprint version\nstop\n", status, out, &pid))
        << out;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << out;
    EXPECT_TRUE(Contains(out, "Loaded [" + library.string() + "]\n"
                              "*** libjvm.so lies outside a Java runtime: " + c.why + "\n"
                              "*** Can't create Java Virtual Machine\nDRAV canceled.\n")) << out;
    EXPECT_TRUE(Contains(out, "mura:print version\n")) << out;
    EXPECT_TRUE(Contains(dir.Read("mura.log"), " * MURA log-file closed ")) << dir.Read("mura.log");
    EXPECT_FALSE(ScratchFileLeft(dir.Path()));
    ExpectNoJvmFiles(pid);
  }
}

}  // namespace
