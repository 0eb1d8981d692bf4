// TALO console, file and socket input and output: out and in, TALO binary and text
// files, talo_msg errors, and element transfers over a loopback socket channel.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "talo/tsocket.h"
#include "frame/errors.h"
#include "frame/program.h"
#include "app/session.h"
#include "talo/symtab.h"
#include "talo/talorec.h"
#include "talo/talostr.h"
#include "talo/tio.h"
#include "child.h"
#include "testutil.h"

namespace {

class TaloIo : public ::testing::Test {
 protected:
  MuraSession s{100000};
  Real* A = s.A();
  int32_t* IA = s.IA();
  testutil::TempDir dir;

  void SetUp() override { prg.ibeep = 0; }

  int32_t Sym(const std::string& name) const {
    int32_t sym = 0;
    int error = 0;
    TSYMFIND(A, IA, name, 0, sym, error);
    return sym;
  }
  // Defines a function from lines separated by '|'.
  void Define(const std::string& name, const std::string& body) {
    std::vector<std::string> lines{"define " + name};
    size_t b = 0;
    for (;;) {
      const size_t e = body.find('|', b);
      lines.push_back(body.substr(b, e == std::string::npos ? std::string::npos : e - b));
      if (e == std::string::npos) break;
      b = e + 1;
    }
    lines.push_back("end");
    errs.ierlst = 0;
    const std::string out = s.Run(lines);
    ASSERT_EQ(errs.ierlst, 0) << name << "\n" << out;
  }
  std::string Run(const std::string& lines) {
    errs.ierlst = 0;
    return s.Run(testutil::SplitLines(lines));
  }
  int32_t Int(const std::string& name) const {
    EXPECT_EQ(IA[Sym(name) + tsym::TYPE], tvt::INTEGER) << name;
    return IA[Sym(name) + tsym::VALUE];
  }
  // Element k (from 1) of a one-dimensional array symbol: type and value pair.
  int32_t Elem(const std::string& name, int k) const {
    const int32_t h = IA[Sym(name) + tsym::VALUE];
    return IA[h + tarr::ELEMENTS] + (k - 1) * tarr::ELWORDS;
  }
  int32_t ElType(const std::string& name, int k) const { return IA[Elem(name, k) + tarr::ELTYPE]; }
  std::string ElStr(const std::string& name, int k) const {
    EXPECT_EQ(ElType(name, k), tvt::STRING) << name << k;
    return TaloStringText(IA, IA[Elem(name, k) + tarr::ELVALUE]);
  }
  // Checks the three elements 7, 2.5 and "hello".
  void ExpectSample(const std::string& name) const {
    ASSERT_EQ(ElType(name, 1), tvt::INTEGER);
    EXPECT_EQ(IA[Elem(name, 1) + tarr::ELVALUE], 7);
    ASSERT_EQ(ElType(name, 2), tvt::REAL);
    EXPECT_EQ(A[Elem(name, 2) + tarr::ELVALUE], Real(2.5));
    EXPECT_EQ(ElStr(name, 3), "hello");
  }
};

std::string Word(int32_t w) {
  std::string s(4, '\0');
  for (int k = 0; k < 4; ++k) s[k] = static_cast<char>((static_cast<uint32_t>(w) >> (8 * k)) & 0xff);
  return s;
}

// The records of 7, 2.5 and "hello" as a TALO binary file or a socket carries them.
std::string SampleRecords() {
  double d = 2.5;
  uint64_t u;
  std::memcpy(&u, &d, 8);
  return Word(1) + Word(7) + Word(2) + Word(static_cast<int32_t>(u & 0xffffffff)) +
         Word(static_cast<int32_t>(u >> 32)) + Word(3) + Word(5) + "hello" + std::string(3, '\0');
}

TEST_F(TaloIo, OutAndIn) {
  Define("talk", "s100 = ''|loop k (1, 10)|s100 = s100 + 'abcdefghi' + string(k - 1)|end_loop|"
                 "o1 = out(s100)|o2 = out('')|o3 = out(5)|"
                 "v1 = in('first?')|v2 = in('second?')|v3 = in('third?')|v4 = in(3)");
  const std::string out = Run("talk;12;1e3;  abc def  ");
  ASSERT_EQ(errs.ierlst, 0) << out;
  std::string s100;
  for (int k = 0; k < 10; ++k) s100 += "abcdefghi" + std::to_string(k);
  EXPECT_NE(out.find("\n " + s100.substr(0, 78) + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n ?\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" first?"), std::string::npos) << out;
  EXPECT_EQ(Int("o1"), 0);
  EXPECT_EQ(Int("o3"), 1);
  EXPECT_EQ(Int("v1"), 12);
  ASSERT_EQ(IA[Sym("v2") + tsym::TYPE], tvt::REAL);
  EXPECT_EQ(A[Sym("v2") + tsym::VALUE], Real(1000));
  ASSERT_EQ(IA[Sym("v3") + tsym::TYPE], tvt::STRING);
  EXPECT_EQ(TaloStringText(IA, IA[Sym("v3") + tsym::VALUE]), "  abc def");
  EXPECT_EQ(Int("v4"), 0);
}

TEST_F(TaloIo, BinaryFileWrittenAndReadBack) {
  Define("wr", "array aa(3) bb(3) cc(2,2)|aa(1) = 7|aa(2) = 2.5|aa(3) = 'hello'|"
               "s1 = open('t.bin', 1, 0)|s2 = open('u.bin', 1, 0)|w1 = write(aa, 3)|"
               "w0 = write(aa, 0)|c1 = close(0)|c2 = close(0)|"
               "r0 = open('t.bin', 0, 0)|n1 = read(bb, 3)|n2 = read(cc, 4)|c3 = close(0)");
  Run("wr");
  ASSERT_EQ(errs.ierlst, 0);
  EXPECT_EQ(Int("s1"), 0);
  EXPECT_EQ(Int("s2"), 7);  // one TALO file at a time
  EXPECT_EQ(Int("w1"), 0);
  EXPECT_EQ(Int("w0"), 0);
  EXPECT_EQ(Int("c1"), 0);
  EXPECT_EQ(Int("c2"), 1);
  EXPECT_EQ(Int("r0"), 0);
  EXPECT_EQ(Int("n1"), 3);
  EXPECT_EQ(Int("n2"), 0);  // the file is used up
  EXPECT_EQ(dir.Read("t.bin"), Word(kTaloKindWord) + SampleRecords());
  ExpectSample("bb");
  // Too small an array is TALO error 71, which does not abort: the read gives -1 and the
  // raised flag ends the run with the closing line of a TALO error (206).
  Define("small", "array dd(2)|r0 = open('t.bin', 0, 0)|n1 = read(dd, 3)");
  const std::string out = Run("small");
  EXPECT_NE(out.find(" *** array size smaller than READ/WRITE size request"), std::string::npos);
  EXPECT_EQ(out.find("TALO execution error"), std::string::npos) << out;
  EXPECT_EQ(errs.ierlst, 206);
  EXPECT_EQ(TFREADWR(A, IA, IA[Sym("dd") + tsym::VALUE], 3), -1);
  EXPECT_EQ(errs.iercod, 206);
  errs.ierflg = 0;
  Run("new");
}

// A file without the kind word is refused; records of an impossible string length end the
// read with -1 and leave no element naming a string. No value follows a type word other
// than 1 to 3: the element is read as the integer 0 and the read goes on.
TEST_F(TaloIo, BinaryReadChecksTypeAndLength) {
  const std::string kind = Word(kTaloKindWord);
  dir.Write("plain.bin", "hello world");
  dir.Write("short.bin", "TA");
  dir.Write("neg.bin", kind + Word(1) + Word(4) + Word(3) + Word(-5) + "abcd");
  dir.Write("huge.bin", kind + Word(1) + Word(4) + Word(3) + Word(0x7ffffff0) + "abcd");
  dir.Write("wrap.bin", kind + Word(1) + Word(4) + Word(3) + Word(0x7ffffffd) + "abcd");
  dir.Write("max.bin", kind + Word(1) + Word(4) + Word(3) + Word(0x7fffffff) + "abcd");
  dir.Write("cut.bin", kind + SampleRecords().substr(0, 20));
  struct Case {
    const char* file;
    int32_t open, read;
  } cases[] = {{"plain.bin", 8, 0}, {"short.bin", 6, 0}, {"none.bin", 6, 0},
               {"neg.bin", 0, -1},   {"huge.bin", 0, -1},  {"wrap.bin", 0, -1},
               {"max.bin", 0, -1},   {"cut.bin", 0, 2}};
  Define("decl", "array ee(3)|decl = 0");
  Run("decl");
  for (const Case& c : cases) {
    Define("rd", std::string("ee(1) = 'x'|ee(2) = 'y'|ee(3) = 'z'|n = -9|s = open('") +
                     c.file + "', 0, 0)|if s = 0 then|n = read(ee, 3)|c = close(0)|end_if");
    Run("rd");
    ASSERT_EQ(errs.ierlst, 0) << c.file;
    EXPECT_EQ(Int("s"), c.open) << c.file;
    if (c.open != 0) continue;
    EXPECT_EQ(Int("n"), c.read) << c.file;
    if (c.read < 0) {
      // The element being read holds no string; the ones not reached keep theirs.
      EXPECT_NE(ElType("ee", 2), tvt::STRING) << c.file;
      EXPECT_EQ(ElStr("ee", 3), "z") << c.file;
    }
  }
  // Type words 0, 7 and 4 (no value type of a file) among an integer and a string.
  dir.Write("type.bin", kind + Word(0) + Word(1) + Word(42) + Word(7) + Word(3) + Word(2) + std::string("ab\0\0", 4) +
                            Word(4) + Word(1) + Word(-6));
  Define("rdt", "array ef(7)|ef(1) = 'x'|ef(7) = 'w'|s = open('type.bin', 0, 0)|n = read(ef, 7)|c = close(0)");
  Run("rdt");
  ASSERT_EQ(errs.ierlst, 0);
  EXPECT_EQ(Int("n"), 6);
  for (int k : {1, 3, 5}) {
    EXPECT_EQ(ElType("ef", k), tvt::INTEGER) << k;
    EXPECT_EQ(IA[Elem("ef", k) + tarr::ELVALUE], 0) << k;
  }
  EXPECT_EQ(IA[Elem("ef", 2) + tarr::ELVALUE], 42);
  EXPECT_EQ(ElStr("ef", 4), "ab");
  EXPECT_EQ(ElType("ef", 6), tvt::INTEGER);
  EXPECT_EQ(IA[Elem("ef", 6) + tarr::ELVALUE], -6);
  // A string longer than one chunk of the reader arrives whole; one cut short inside its
  // words is begun (counted) but leaves no string behind.
  std::string text;
  for (int k = 0; text.size() < 5001; ++k) text += std::to_string(k) + ",";
  text.resize(5001);
  const std::string rec = Word(3) + Word(5001) + text + std::string(3, '\0');
  dir.Write("long.bin", kind + rec + Word(1) + Word(9));
  dir.Write("longcut.bin", kind + rec.substr(0, 4500));
  Define("rdl", "ee(3) = 'z'|s = open('long.bin', 0, 0)|n = read(ee, 2)|c = close(0)");
  Run("rdl");
  ASSERT_EQ(errs.ierlst, 0);
  EXPECT_EQ(Int("n"), 2);
  EXPECT_EQ(ElStr("ee", 1), text);
  EXPECT_EQ(IA[Elem("ee", 2) + tarr::ELVALUE], 9);
  Define("rdc", "s = open('longcut.bin', 0, 0)|n = read(ee, 3)|c = close(0)");
  Run("rdc");
  ASSERT_EQ(errs.ierlst, 0);
  EXPECT_EQ(Int("n"), 1);
  EXPECT_NE(ElType("ee", 1), tvt::STRING);
  EXPECT_EQ(ElStr("ee", 3), "z");
}

TEST_F(TaloIo, TextFile) {
  Define("tw", "array aa(3) bb(10)|aa(1) = 'one'|aa(2) = ''|aa(3) = 'three'|"
               "s1 = open('t.txt', 1, 1)|w1 = write(aa, 3)|c1 = close(0)|"
               "s2 = open('t.txt', 0, 1)|n1 = read(bb, 10)|c2 = close(0)|"
               "aa(2) = 4|s3 = open('u.txt', 1, 1)|w2 = write(aa, 3)");
  const std::string out = Run("tw");
  // The integer element stops the second write with error 74, which does not abort.
  EXPECT_EQ(errs.ierlst, 206);
  EXPECT_NE(out.find(" *** READ/WRITE array variable not a string"), std::string::npos) << out;
  EXPECT_EQ(out.find("TALO execution error"), std::string::npos) << out;
  EXPECT_EQ(Int("s1"), 0);
  EXPECT_EQ(Int("w1"), 0);
  EXPECT_EQ(dir.Read("t.txt"), "one\n \nthree\n");
  EXPECT_EQ(Int("n1"), 3);
  EXPECT_EQ(ElStr("bb", 1), "one" + std::string(77, ' '));
  EXPECT_EQ(ElStr("bb", 3), "three" + std::string(75, ' '));
  // The write's result counts the elements handled, the integer one included.
  EXPECT_EQ(TFREADWR(A, IA, IA[Sym("aa") + tsym::VALUE], 3), 2);
  EXPECT_EQ(errs.iercod, 206);
  errs.ierflg = 0;
  Run("new");  // closes the file left open
  EXPECT_EQ(dir.Read("u.txt"), "one\none\n");
}

// Closing a text file lets the same name be opened for writing again in the run.
TEST_F(TaloIo, TextFileWrittenTwice) {
  Define("decl", "array wa(1)|decl = 0");
  Run("decl");
  for (const char* text : {"first", "second"}) {
    Define("wr", std::string("wa(1) = '") + text +
                     "'|o = open('res.txt', 1, 1)|w = write(wa, 1)|c = close(0)");
    const std::string out = Run("wr");
    ASSERT_EQ(errs.ierlst, 0) << out;
    EXPECT_EQ(Int("o"), 0) << text;
    EXPECT_EQ(Int("w"), 0) << text;
    EXPECT_EQ(Int("c"), 0) << text;
    EXPECT_EQ(dir.Read("res.txt"), std::string(text) + "\n");
  }
}

// A text file closed by TALO can be opened and written again in the same run; the new
// file replaces the old one.
TEST_F(TaloIo, TextFileWrittenAgainAfterClose) {
  Define("tt", "array aa(1)|aa(1) = 'one'|s1 = open('t.txt', 1, 1)|w1 = write(aa, 1)|c1 = close(0)|"
               "aa(1) = 'two'|s2 = open('t.txt', 1, 1)|w2 = write(aa, 1)|c2 = close(0)");
  Run("tt");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(Int("s2"), 0);
  EXPECT_EQ(Int("w2"), 0);
  EXPECT_EQ(dir.Read("t.txt"), "two\n");
}

// A file the disk cannot take whole: the write says so, close says so too (-1), and the
// old file of that name stays; the file size limit of the process stands in for the disk.
TEST_F(TaloIo, CloseOfAFileTheDiskCannotTakeFails) {
  {
    std::FILE* f = std::fopen("old.txt", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("old\n", f);
    std::fclose(f);
  }
  Define("fill", "array aa(60)|loop k (1, 60)|  aa(k) = 'twenty characters..'|end_loop|"
                 "o = open('old.txt', 1, 1)|w = write(aa, 60)|c = close(0)");
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 512;
  setrlimit(RLIMIT_FSIZE, &small);
  Run("fill");
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(Int("o"), 0);
  EXPECT_EQ(Int("w"), -1);
  EXPECT_EQ(Int("c"), -1);
  EXPECT_EQ(dir.Read("old.txt"), "old\n");
  for (const auto& e : std::filesystem::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().rfind(".old.txt.", 0), std::string::npos) << e.path();
}

// Only a regular file (a symbolic link to one too) is opened to be read; a device or a
// socket is refused at open as a missing file is, in both modes.
TEST_F(TaloIo, OnlyARegularFileIsOpenedToBeRead) {
  dir.Write("t.bin", Word(kTaloKindWord) + SampleRecords());
  dir.Write("t.txt", "one\n");
  ASSERT_EQ(symlink("t.bin", "l.bin"), 0);
  ASSERT_EQ(symlink("t.txt", "l.txt"), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strcpy(a.sun_path, "ss");
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  struct Case {
    const char* name;
    int mode;
    int32_t open;
  } cases[] = {{"l.bin", 0, 0}, {"l.txt", 1, 0}, {"/dev/null", 0, 6},
               {"/dev/null", 1, 6}, {"ss", 0, 6},  {"ss", 1, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode));
    Define("tryopen", std::string("s = open('") + c.name + "', 0, " + std::to_string(c.mode) + ")|c = close(0)");
    const std::string out = Run("tryopen");
    ASSERT_EQ(errs.ierlst, 0) << out;
    EXPECT_EQ(Int("s"), c.open);
    EXPECT_EQ(Int("c"), c.open == 0 ? 0 : 1);
  }
  close(sock);
}

// A socket opening through open (mode 2) while a binary file is open for writing is
// refused with 7: the file keeps its mode, later writes reach it, close closes it and it
// takes the old file's place. With no file open, mode 2 still opens channel 0.
TEST_F(TaloIo, SocketOpeningWhileAFileIsOpenLeavesTheFileAlone) {
  const int lis = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(lis, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(lis, 4), 0);  // connections wait in the backlog: no peer thread
  socklen_t len = sizeof a;
  getsockname(lis, reinterpret_cast<sockaddr*>(&a), &len);
  SetSocketPortBase(ntohs(a.sin_port));
  struct Reset {
    int fd;
    ~Reset() {
      CloseAllSocketChannels();
      SetSocketPortBase(kSocketPortBase);
      close(fd);
    }
  } reset{lis};
  dir.Write("m2.bin", "OLD\n");
  Define("m2", "array aa(3)|aa(1) = 7|aa(2) = 2.5|aa(3) = 'hello'|r0 = open('m2.bin', 1, 0)|"
               "w1 = write(aa, 3)|r2 = open('x', 0, 2)|w2 = write(aa, 3)|c = close(0)|"
               "r3 = open('x', 0, 2)");
  const std::string out = Run("m2");
  ASSERT_EQ(errs.ierlst, 0) << out;
  EXPECT_EQ(Int("r0"), 0);
  EXPECT_EQ(Int("w1"), 0);
  EXPECT_EQ(Int("r2"), 7);
  EXPECT_EQ(Int("w2"), 0);
  EXPECT_EQ(Int("c"), 0);
  EXPECT_EQ(Int("r3"), 0);
  EXPECT_EQ(dir.Read("m2.bin"), Word(kTaloKindWord) + SampleRecords() + SampleRecords());
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();
}

// A string holding line feeds (here read from a binary file) is written to a text file as
// one line, its line feeds as blanks: the file reads back element for element.
TEST_F(TaloIo, LineFeedsInAStringKeepATextFileInStep) {
  const auto str = [](const std::string& t) {
    return Word(3) + Word(static_cast<int32_t>(t.size())) + t + std::string((4 - t.size() % 4) % 4, '\0');
  };
  dir.Write("nl.bin", Word(kTaloKindWord) + str("ab\ncd") + str("\n") + str("x\n\ny\n") + str("last"));
  Define("nl", "array aa(4) bb(10)|r0 = open('nl.bin', 0, 0)|n = read(aa, 4)|c0 = close(0)|"
               "r1 = open('nl.txt', 1, 1)|w = write(aa, 4)|c1 = close(0)|"
               "r2 = open('nl.txt', 0, 1)|m = read(bb, 10)|c2 = close(0)");
  const std::string out = Run("nl");
  ASSERT_EQ(errs.ierlst, 0) << out;
  EXPECT_EQ(Int("n"), 4);
  EXPECT_EQ(Int("w"), 0);
  EXPECT_EQ(dir.Read("nl.txt"), "ab cd\n \nx  y \nlast\n");
  EXPECT_EQ(Int("m"), 4);
  EXPECT_EQ(ElStr("bb", 1), "ab cd" + std::string(75, ' '));
  EXPECT_EQ(ElStr("bb", 4), "last" + std::string(76, ' '));
}

TEST_F(TaloIo, ErrorSignalledByAFunction) {
  Define("sig", "nerr = -1|error = 1");
  std::string out = Run("sig");
  EXPECT_NE(out.find(" *** Unidentified error signalled by a TALO function"), std::string::npos)
      << out;
  Define("setmsg", "talo_msg = 'pressure too high'");
  Run("setmsg");
  out = Run("sig");
  EXPECT_NE(out.find("\n pressure too high\n"), std::string::npos) << out;
}

// A peer on the loopback interface: connects to port, sends the kind word (or another
// word), then echoes what it receives, or sends the given bytes.
void Peer(int port, int32_t kindWord, size_t echoBytes, std::string send) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    if (std::chrono::steady_clock::now() > until) {
      close(fd);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  timeval tv{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  const std::string w = Word(kindWord);
  ::send(fd, w.data(), 4, MSG_NOSIGNAL);
  std::string got;
  char buf[256];
  while (got.size() < echoBytes) {
    const ssize_t r = recv(fd, buf, sizeof buf, 0);
    if (r <= 0) break;
    got.append(buf, static_cast<size_t>(r));
  }
  send = got + send;
  ::send(fd, send.data(), send.size(), MSG_NOSIGNAL);
  recv(fd, buf, sizeof buf, 0);  // until the channel is closed
  close(fd);
}

// A free loopback port for channel 0 .. 5 (port base + channel).
int FreePortBase() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port) - 2;
}

TEST_F(TaloIo, SocketRoundTripOnLoopback) {
  const int base = FreePortBase();
  SetSocketPortBase(base);
  SetSocketWaitLimit(5000);
  struct Reset {
    ~Reset() {
      CloseAllSocketChannels();
      SetSocketPortBase(kSocketPortBase);
      SetSocketWaitLimit(0);
    }
  } reset;
  const std::string records = SampleRecords();
  // The peer echoes the three records, then sends a type word 4 (no value follows), one
  // string of negative length and one of the largest length.
  std::thread peer(Peer, base + 2, kTaloKindWord, records.size(),
                   Word(4) + Word(3) + Word(-1) + Word(3) + Word(0x7fffffff) + "abcd");
  Define("sock", "array aa(3) bb(3) cc(1)|aa(1) = 7|aa(2) = 2.5|aa(3) = 'hello'|"
                 "bb(3) = 'old'|so = sopen(1, 2)|sw = swrite(aa, 3, 2)|sr = sread(bb, 3, 2)|"
                 "sx = sread(cc, 1, 2)|sy = sread(cc, 1, 2)|slong = sread(cc, 1, 2)|sc = sclose(2)|"
                 "sb = sopen(1, 6)|sd = sread(cc, 1, 4)|sz = sread(cc, 0, 2)");
  const std::string out = Run("sock");
  peer.join();
  ASSERT_EQ(errs.ierlst, 0) << out;
  EXPECT_EQ(Int("so"), 0);
  EXPECT_EQ(Int("sw"), 0);
  EXPECT_EQ(Int("sr"), 3);
  ExpectSample("bb");
  EXPECT_EQ(Int("sx"), 1);  // type 4: read, no value follows
  EXPECT_EQ(Int("sy"), -1);  // negative string length refused
  EXPECT_EQ(Int("slong"), -1);  // a length beyond the free memory is refused
  EXPECT_EQ(Int("sc"), 0);
  EXPECT_EQ(Int("sb"), 10);  // channel outside 0 to 5
  EXPECT_EQ(Int("sd"), 1);   // channel 4 not open: nothing is transferred
  EXPECT_EQ(Int("sz"), 0);

  // Connecting: the program sends the kind word; a listener that gets another word
  // refuses the peer.
  std::thread wrongPeer(Peer, base + 3, 0x12345678, 0, std::string());
  Define("sock2", "so = sopen(1, 3)");
  Run("sock2");
  wrongPeer.join();
  EXPECT_EQ(Int("so"), 9);
}

// A TALO output file still open when the run or the model ends is closed as close does:
// the name stands from the open on, an older file of the name stays whole until then and
// is then replaced, a line written before error 74 stays, and no temporary file is left.
TEST(TaloFileEnds, AFileLeftOpenIsClosedByStopQuitNewAndRestore) {
  struct File {
    const char* name;
    std::vector<std::string> def;  // the function keepopen, which leaves the file open
    std::string written;
  };
  const File files[] = {
      {"e74.txt",
       {"def keepopen", " array eb(2)", " eb(1) = 'a'", " eb(2) = 3", " o = open('e74.txt', 1, 1)", " w = write(eb, 2)", "end"},
       "a\n"},
      {"b.bin", {"def keepopen", " array eb(1)", " eb(1) = 7", " o = open('b.bin', 1, 0)", " w = write(eb, 1)", "end"},
       Word(kTaloKindWord) + Word(1) + Word(7)},
  };
  for (const File& f : files) {
    for (const char* ending : {"stop", "quit", "new", "restore m.sav"}) {
      for (const bool old : {false, true}) {
        SCOPED_TRACE(std::string(f.name) + ", " + ending + (old ? ", over an old file" : ", a new file"));
        testutil::TempDir dir;
        MuraSession s(100000);
        s.Run(std::vector<std::string>{"grid 1 1", "model elastic", "save m.sav"});
        if (old) dir.Write(f.name, "old\n");
        s.Run(f.def);
        const std::string out = s.Run("keepopen");
        EXPECT_EQ(dir.Read(f.name), old ? "old\n" : "") << out;
        EXPECT_TRUE(std::filesystem::exists(f.name));
        s.Run(ending);
        EXPECT_EQ(dir.Read(f.name), f.written);
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
          EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();
      }
    }
  }
}

// A FIFO opened to be read, with no writer or with one that closes at once, in either
// mode, typed or from a CALL file: the open gives 6 at once as for a missing file, the
// read after it is refused (error 75), and the session goes on to its next input.
TEST(TaloFileNoWait, AFifoIsNeverWaitedOn) {
  using namespace std::chrono_literals;
  for (const int mode : {0, 1}) {
    for (const bool writer : {false, true}) {
      for (const bool called : {false, true}) {
        SCOPED_TRACE(std::string("mode ") + std::to_string(mode) + (writer ? ", a writer" : ", no writer") +
                     (called ? ", CALL" : ", typed"));
        testutil::TempDir dir;
        ASSERT_EQ(mkfifo("ff", 0600), 0);
        const std::string def = "def rd\narray zb(3)\nst = open('ff', 0, " + std::to_string(mode) +
                                ")\no = out('open=' + string(st))\nn = read(zb, 3)\nend\nrd\n";
        dir.Write("rd.dat", def);
        testutil::Child child = testutil::StartProgram(dir.Path(), {});
        ASSERT_GT(child.pid, 0);
        // A writer that opens the FIFO once a reader has it, and closes it at once.
        std::atomic<bool> done{false};
        std::thread w([&] {
          while (writer && !done) {
            const int fd = open("ff", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
              close(fd);
              return;
            }
            std::this_thread::sleep_for(5ms);
          }
        });
        testutil::Send(child, "set beep off\n" + (called ? std::string("call rd.dat\n") : def) +
                                  "set vector 321\nstop\n");
        std::string screen;
        int status = 0;
        const bool ended = testutil::WaitEnd(child, status, 20s, &screen);
        done = true;
        w.join();
        close(child.input);
        close(child.output);
        EXPECT_TRUE(ended) << screen;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const size_t at = screen.find(" open=6\n *** READ request, but file not open for reading\n");
        EXPECT_NE(at, std::string::npos) << screen;
        EXPECT_NE(screen.find(" Maximum Number of Vectors =      321", at), std::string::npos) << screen;
      }
    }
  }
}

}  // namespace
