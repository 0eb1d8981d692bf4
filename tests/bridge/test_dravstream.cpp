// The front end's byte stream and messages over a fake front end: value encodings, the
// answers to incoming requests, the wait for a command line, the quit request, the GUI
// modes of a started front end, and the texts kept with a saved model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "bridge/drav.h"
#include "bridge/dravstart.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "fakefrontend.h"
#include "app/session.h"
#include "app/startup.h"
#include "platform/settings.h"
#include "platform/terminal.h"
#include "records/gpb.h"
#include "cycle/cycle.h"
#include "testutil.h"

namespace {

class DravStream : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallHooks();  // the frame's poll and prompt reach the front end, as after start-up
    gpb = GlobalParameterBlock{};  // no model: an earlier test's grid has lost its array
    Attach();
    ConSetCapture(&out);
  }
  void TearDown() override {
    ConSetCapture(nullptr);
    DravSetFrontEnd(nullptr);
    drav = DravConnection{};
  }
  // The fake front end attached (again after a session's start, which detaches it).
  void Attach() {
    drav = DravConnection{};
    drav.attached = 1;
    drav.started = 1;
    drav.kind = 1;
    DravSetFrontEnd(&fe);
  }
  FakeFrontEnd fe;
  std::string out;
};

const std::vector<int> kMarker = {0x00, 0x57, 0x40, 0x14};

std::vector<int> Cat(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The state dump message as the program would send it now.
std::vector<int> Dump() {
  FakeFrontEnd f;
  FrontEnd* old = DravFrontEnd();
  DravSetFrontEnd(&f);
  SendStateDump();
  DravSetFrontEnd(old);
  return f.Bytes();
}

TEST_F(DravStream, ConsoleLinesAreCleanedStrings) {
  struct Case {
    std::string line;
    std::vector<int> bytes;
  };
  const Case cases[] = {
      {std::string(132, ' '), {2, 5, 0, 0, 0, 0}},
      {"ab\t" + std::string(129, ' '), {2, 5, 0, 0, 0, 2, 'a', 'b'}},
      {std::string("x\xC8y") + std::string(129, ' '), {2, 5, 0, 0, 0, 3, 'x', ' ', 'y'}},
  };
  for (const Case& c : cases) {
    fe.sent.clear();
    EXPECT_EQ(EchoConsoleLine(c.line, 5), 1);
    EXPECT_EQ(fe.Bytes(), c.bytes);
  }
  // Only the 132 characters of the output line are read.
  fe.sent.clear();
  EchoConsoleLine(std::string(132, 'a') + "bc", 1);
  EXPECT_EQ(fe.sent.size(), 2u + 4u + 132u);
}

TEST_F(DravStream, CodesGoSignedAndNumbersUnsigned) {
  SendBridgeCode(200);
  SendBridgeInt(-2);
  SendBridgeFloat(1.5);
  EXPECT_EQ(fe.sent, (std::vector<int32_t>{-56, 255, 255, 255, 254, 0x3F, 0xC0, 0, 0}));
}

TEST_F(DravStream, GridRequestForAllSections) {
  fe.Queue({6, 0});
  EXPECT_EQ(ReadDravMessage(0), 0);
  const std::vector<int> b = fe.Bytes();
  size_t p = 0;
  for (int k = 1; k <= 5; ++k) {
    ASSERT_LT(p + 6, b.size());
    EXPECT_EQ(b[p], 7);
    EXPECT_EQ(b[p + 1], k);
    auto end = std::search(b.begin() + static_cast<long>(p) + 2, b.end(), kMarker.begin(), kMarker.end());
    ASSERT_NE(end, b.end()) << "section " << k;
    p = static_cast<size_t>(end - b.begin()) + 4;
  }
  EXPECT_EQ(std::vector<int>(b.begin() + static_cast<long>(p), b.end()), (std::vector<int>{7, 6}));
}

TEST_F(DravStream, RequestsThatSendLittleOrNothing) {
  struct Case {
    int kind;
    std::vector<int32_t> in;
    std::vector<int> sent;
    size_t left;
  };
  const std::vector<int> dump = Dump();
  ASSERT_EQ(std::vector<int>(dump.end() - 4, dump.end()), kMarker);
  const Case cases[] = {
      {1, {6, 9}, {7, 6}, 0},
      {1, {2, 5, 99}, {}, 1},               // an unknown sub-code reads no more
      {1, {8, 3}, dump, 0},    // state dump only for the full front end
      {2, {8, 3}, {}, 0},
      {0, {8, 3}, {}, 0},
      {1, {99}, {98}, 0},
      {1, {0}, {}, 0},
      {1, {2, 99}, {}, 0},
  };
  for (const Case& c : cases) {
    drav.kind = c.kind;
    drav.quitreq = 0;
    fe.sent.clear();
    fe.incoming.assign(c.in.begin(), c.in.end());
    EXPECT_EQ(ReadDravMessage(0), 0);
    EXPECT_EQ(fe.Bytes(), c.sent) << c.in[0];
    EXPECT_EQ(fe.incoming.size(), c.left);
    EXPECT_EQ(drav.cmdready, 0);
  }
  EXPECT_EQ(drav.quitreq, 1);
}

TEST_F(DravStream, InterruptAndUnknownCodes) {
  fe.Queue({1});
  EXPECT_EQ(ReadDravMessage(0), 1);
  fe.Queue({200, 4});
  EXPECT_EQ(ReadDravMessage(0), 0);
  EXPECT_EQ(out, "Unknown code:-56 - ignored\n");
  EXPECT_EQ(fe.incoming.size(), 1u);
  // A poll with nothing waiting reads nothing.
  fe.incoming.clear();
  fe.detachWhenEmpty = false;
  EXPECT_EQ(ReadDravMessage(0), 0);
  EXPECT_TRUE(fe.sent.empty());
}

TEST_F(DravStream, CatalogueRequestIsKept) {
  fe.Queue({7});
  ReadDravMessage(0);
  EXPECT_EQ(drav.catreq, 1);
}

TEST_F(DravStream, WaitSendsDumpAndPromptThenTakesTheLine) {
  fe.Queue({1, 8, 0});  // an interrupt is skipped; a request does not end the wait
  fe.QueueCommand("grid 2 2");
  std::string line;
  EXPECT_EQ(WaitForDravInput(line), 8);
  EXPECT_EQ(line, "grid 2 2");
  const std::vector<int> dump = Dump();
  EXPECT_EQ(dump[0], 5);
  const std::vector<int> prompt = Cat(dump, {90});
  EXPECT_EQ(fe.Bytes(), Cat(Cat(prompt, dump), prompt));
  EXPECT_EQ(drav.cmdready, 0);
}

TEST_F(DravStream, QuitRequestSilencesUntilTheNextPrompt) {
  fe.Queue({2, 99});
  ReadDravMessage(0);
  EXPECT_EQ(EchoConsoleLine("a line", 5), 0);
  EXPECT_EQ(QueryDrav(), 1);
  EXPECT_TRUE(fe.sent.empty());
  fe.QueueCommand("stop");
  std::string line;
  EXPECT_EQ(WaitForDravInput(line), 4);
  EXPECT_EQ(fe.Bytes(), Cat(Cat({98}, Dump()), {90}));
  EXPECT_EQ(drav.quitreq, 0);
  fe.sent.clear();
  EXPECT_EQ(EchoConsoleLine("a line", 5), 1);
}

TEST_F(DravStream, LineThatArrivedDuringAPollIsExecuted) {
  fe.QueueCommand("print memory");
  EXPECT_EQ(ESCPOLL(0), 0);
  EXPECT_EQ(drav.cmdready, 1);
  std::string line;
  EXPECT_EQ(WaitForDravInput(line), 12);
  EXPECT_EQ(line, "print memory");
  EXPECT_TRUE(fe.sent.empty());  // no prompt: the line was there
}

TEST_F(DravStream, LongStringsAreCutInsideTheirBuffers) {
  fe.Queue({2, 1});
  fe.QueueString(std::string(300, 'a'));
  fe.Queue({99});
  ReadDravMessage(0);
  EXPECT_EQ(std::string(drav.cmdbuf.data()), std::string(199, 'a'));
  EXPECT_EQ(fe.incoming.size(), 1u);  // the stream stays in step
  std::string line;
  EXPECT_EQ(WaitForDravInput(line), 80);
  EXPECT_EQ(line, std::string(80, 'a'));
}

TEST_F(DravStream, FrontEndLostDuringTheWait) {
  // The fake detaches when it has nothing more, as DravCanceled does after an exception.
  std::string line;
  EXPECT_EQ(WaitForDravInput(line), 0);
  EXPECT_EQ(drav.attached, 0);
  EXPECT_EQ(ReadDravMessage(1), 0);
}

TEST_F(DravStream, DetachedSendsNothing) {
  drav.attached = 0;
  EXPECT_EQ(EchoConsoleLine("x", 5), 0);
  SendCyclingState(1);
  SendCyclingDone();
  SendSaveRestoreNotice(1, "a", "b");
  EXPECT_EQ(QueryDrav(), 0);
  fe.Queue({99});
  EXPECT_EQ(ReadDravMessage(1), 0);
  std::string line;
  EXPECT_EQ(WaitForDravInput(line), 0);
  EXPECT_TRUE(fe.sent.empty());
  EXPECT_EQ(fe.incoming.size(), 1u);
  fe.incoming.clear();
  drav.attached = 1;
  SendCyclingState(1);
  SendCyclingDone();
  fe.Queue({4});
  EXPECT_EQ(QueryDrav(), 4);
  EXPECT_EQ(fe.Bytes(), (std::vector<int>{9, 1, 10, 3}));
}

TEST_F(DravStream, GuiModesOfAStartedFrontEnd) {
  SetDravMode("", 3, 0, "");
  EXPECT_EQ(out, "");  // modes 3 and 4 while attached: silent
  SetDravMode("", 2, 0, "");
  EXPECT_EQ(out, "Already connecting to the DRAV ...\n");
  out.clear();
  SetDravMode("", 1, 0, "");
  EXPECT_EQ(out, "Exit connection to the DRAV ...\n");
  EXPECT_EQ(drav.attached, 0);
  out.clear();
  SetDravMode("", 1, 0, "");
  SetDravMode("", 5, 0, "");
  EXPECT_EQ(out, "");
  drav.kind = 2;
  SetDravMode("", 2, 0, "");
  EXPECT_EQ(out, "Reconnecting to the DRAV ...\n");
  EXPECT_EQ(drav.attached, 1);
  EXPECT_EQ(drav.kind, 2);  // the slope front end stays
  EXPECT_EQ(fe.calls, (std::vector<std::string>{"hide", "show"}));
}

TEST_F(DravStream, JvmOptionsFromTheSettings) {
  testutil::TempDir dir;
  testutil::ScopedEnv config("XDG_CONFIG_HOME", dir.Path() + "/config");
  SettingsSetMachinePath("");
  std::string used;
  std::vector<std::string> opts = DravJvmOptions("/prg/", 0, used);
  EXPECT_EQ(opts, (std::vector<std::string>{"-Djava.class.path=/prg/:/prg/mura500/gui/drav50.jar", "-Xms24m",
                                            "-Xmx512m", "-Xrs", "-XX:+DisableAttachMechanism",
                                            "-XX:-UsePerfData"}));
  EXPECT_EQ(out,
            "Did not load key from registry\n[dravpath] is (/prg/)\nDid not load key [maxdravmem] from "
            "registry, maxdravmem is set to 512 MB\n");
  std::filesystem::create_directories(dir.Path() + "/config/mura");
  dir.Write("config/mura/settings", "dravpath=/fe\nmaxdravmem=256\n");
  out.clear();
  opts = DravJvmOptions("/prg/", 1, used);
  EXPECT_EQ(used, "/fe");
  EXPECT_EQ(opts, (std::vector<std::string>{"-Djava.class.path=/fe:/fe/mura500/gui/drav50.jar", "-Xms24m",
                                            "-Xmx256m", "-Xint", "-Xrs",
                                            "-XX:+DisableAttachMechanism", "-XX:-UsePerfData"}));
  EXPECT_EQ(out,
            "Loaded [dravpath] from registry, path name: /fe\nLoaded [maxdravmem] from registry: 256 MB\n"
            "Run DRAV without JIT compiler\n");
}

TEST_F(DravStream, TitleKeepsOneLengthByte) {
  SetDravTitle(std::string(200, 't'));
  ASSERT_EQ(fe.title.size(), 128u);
  EXPECT_EQ(fe.title[0], 127);
  SetDravTitle("MURA");
  EXPECT_EQ(fe.title, (std::vector<signed char>{4, 'M', 'U', 'R', 'A'}));
}

TEST_F(DravStream, SaveKeepsTheTextsAndRestoreGivesThemBack) {
  ConSetCapture(nullptr);
  testutil::TempDir dir;
  MuraSession s;
  Attach();
  fe.hasConsole = true;
  fe.console = u"grid 2 2\nstep \u00e9";  // odd length, a character beyond Latin-1's ASCII
  fe.QueueCommand("grid 2 2");
  fe.QueueCommand("save t.sav");
  s.Run(std::vector<std::string>{});
  EXPECT_EQ(dtx.irectx, 0);
  EXPECT_EQ(dtx.nrecch, 0);
  EXPECT_NE(dtx.icontx, 0);
  EXPECT_EQ(dtx.nconch, 15);
  // The save notice: kind 6 and the file name twice.
  const std::vector<int> b = fe.Bytes();
  const std::vector<int> notice = {2, 6, 0, 0, 0, 5, 't', '.', 's', 'a', 'v', 0, 0, 0, 5, 't', '.', 's', 'a', 'v'};
  EXPECT_NE(std::search(b.begin(), b.end(), notice.begin(), notice.end()), b.end());
  // A later SAVE gives the earlier blocks back before it stores the texts again.
  drav.attached = 1;
  fe.QueueCommand("save t.sav");
  s.Run(std::vector<std::string>{});
  const int32_t mfree = mp.mfree;
  drav.attached = 1;
  fe.QueueCommand("save t.sav");
  s.Run(std::vector<std::string>{});
  EXPECT_EQ(mp.mfree, mfree);

  drav.attached = 1;
  fe.sent.clear();
  fe.QueueCommand("new");
  fe.QueueCommand("restore t.sav");
  s.Run(std::vector<std::string>{});
  EXPECT_EQ(fe.restored, (std::vector<std::string>{"console grid 2 2\nstep ?"}));
  EXPECT_EQ(dtx, DravTextWords{});
  const std::vector<int> r = fe.Bytes();
  const std::vector<int> restored = {2, 7, 0, 0, 0, 5, 't', '.', 's', 'a', 'v', 0, 0, 0, 0};
  EXPECT_NE(std::search(r.begin(), r.end(), restored.begin(), restored.end()), r.end());
}

// STEP in a session reaches the front end from inside the cycle: it is cycling, then it is
// done, and nothing else with the progress messages off.
TEST_F(DravStream, StepTellsTheFrontEndItCyclesAndWhenItIsDone) {
  ConSetCapture(nullptr);
  MuraSession s;
  s.Run({"grid 2 2", "model elastic", "prop shear 1e7 bulk 2e7 dens 2000", "set message off"});
  Attach();
  testutil::Tok(s, "step 3");
  STEPCMD(s.A(), s.IA());
  EXPECT_FALSE(ERRFLG());
  EXPECT_EQ(sc.ncycle, 3);
  EXPECT_EQ(fe.Bytes(), (std::vector<int>{9, 1, 10}));
}

TEST_F(DravStream, NullTextsLeaveTheWordsZero) {
  ConSetCapture(nullptr);
  testutil::TempDir dir;
  MuraSession s;
  Attach();
  fe.QueueCommand("save n.sav");
  fe.QueueCommand("restore n.sav");
  s.Run(std::vector<std::string>{});
  EXPECT_EQ(dtx, DravTextWords{});
  EXPECT_TRUE(fe.restored.empty());
}

}  // namespace
