// The program at a real terminal (a pseudo-terminal) and on a pipe: keys, page pauses, ESC.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

class WorkDir {
 public:
  WorkDir() {
    std::string t = (fs::temp_directory_path() / "mura_term_XXXXXX").string();
    path_ = mkdtemp(t.data());
  }
  ~WorkDir() { fs::remove_all(path_); }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(fs::path(path_) / name) << text;
  }
  // Names of the CALL-stack scratch files present.
  std::vector<fs::path> Scratch() const {
    std::vector<fs::path> r;
    for (const auto& e : fs::directory_iterator(path_))
      if (e.path().filename().string().rfind("QC", 0) == 0) r.push_back(e.path());
    return r;
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Runs the program in dir, reading from in_fd (or the terminal of a pseudo-terminal).
[[noreturn]] void ExecProgram(const std::string& dir) {
  if (chdir(dir.c_str()) != 0) _exit(126);
  setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
  execl(MURA_PROGRAM, "mura", static_cast<char*>(nullptr));
  _exit(127);
}

// The program's side of a conversation: what it wrote so far and what is still to read.
class Conversation {
 public:
  // Reads until the output after position `from` holds text; false after the timeout.
  bool WaitFor(const std::string& text, size_t from = 0, int ms = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (out.find(text, from) == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return false;
    }
    return true;
  }
  // Reads whatever arrives within ms.
  void Drain(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (!ReadSome(static_cast<int>(left.count()) + 1)) break;
    }
  }
  void Send(const std::string& bytes) { ASSERT_EQ(write(inFd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  int ExitStatus() {
    int status = 0;
    Drain(200);
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ~Conversation() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (outFd >= 0) close(outFd);
    if (inFd >= 0 && inFd != outFd) close(inFd);
  }

  std::string out;
  pid_t pid = -1;
  int inFd = -1;
  int outFd = -1;

 private:
  bool ReadSome(int ms) {
    struct pollfd p {
      outFd, POLLIN, 0
    };
    if (poll(&p, 1, ms) <= 0) return false;
    char buf[8192];
    ssize_t n = read(outFd, buf, sizeof buf);
    if (n <= 0) return false;
    out.append(buf, static_cast<size_t>(n));
    return true;
  }
};

void StartOnTerminal(Conversation& c, const WorkDir& dir) {
  struct winsize ws {
    24, 80, 0, 0
  };
  int master = -1;
  c.pid = forkpty(&master, nullptr, nullptr, &ws);
  ASSERT_GE(c.pid, 0);
  if (c.pid == 0) ExecProgram(dir.Path());
  c.inFd = c.outFd = master;
}

void StartOnPipe(Conversation& c, const WorkDir& dir) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  c.pid = fork();
  ASSERT_GE(c.pid, 0);
  if (c.pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(in[1]);
    close(out[0]);
    ExecProgram(dir.Path());
  }
  close(in[0]);
  close(out[1]);
  c.inFd = in[1];
  c.outFd = out[0];
}

const std::string kHome = "\x1b[H", kEnd = "\x1bOF", kLeft = "\x1b[D", kRight = "\x1b[C",
                  kDel = "\x1b[3~", kF1 = "\x1bOP", kF3 = "\x1b[13~", kWordLeft = "\x1b[1;5D",
                  kWordRight = "\x1b[1;5C", kBackspace = "\x7f", kEsc = "\x1b";

TEST(Terminal, LineEditorKeys) {
  WorkDir dir;
  Conversation c;
  StartOnTerminal(c, dir);
  ASSERT_TRUE(c.WaitFor("mura:"));
  struct Step {
    std::string keys;
    std::string shows;  // the title the next TITLE shows
  } steps[] = {
      {"grid 10 10" + kWordLeft + "x" + kHome + kDel + kWordRight + "y" + kEnd + kBackspace + kLeft +
           kRight + "\r",
       "rid y10 x1"},
      {"abc" + kEsc, "rid y10 x1"},  // ESC leaves the title unchanged
      {kF1 + kF1 + "\r", "ti"},      // F1 copies from the recall line, the last line typed
      {"x" + kF3 + "\r", "xitle"},
      {std::string(75, 'z') + "\r", std::string(72, 'z')},
  };
  for (const auto& s : steps) {
    size_t at = c.out.size();
    c.Send("title\r");
    ASSERT_TRUE(c.WaitFor(" new title>", at)) << c.out.substr(at);
    at = c.out.size();
    c.Send(s.keys);
    ASSERT_TRUE(c.WaitFor("mura:", at)) << c.out.substr(at);
    at = c.out.size();
    c.Send("title\r");
    ASSERT_TRUE(c.WaitFor(" TITLE:" + s.shows + "\r\n", at)) << c.out.substr(at);
    ASSERT_TRUE(c.WaitFor(" new title>", at));
    at = c.out.size();
    c.Send(kEsc);
    ASSERT_TRUE(c.WaitFor("mura:", at));
  }
  c.Send("stop\r");
  EXPECT_EQ(c.ExitStatus(), 0);
  // The terminal is back in its own mode.
  struct termios t {};
  ASSERT_EQ(tcgetattr(c.outFd, &t), 0);
  EXPECT_TRUE(t.c_lflag & ICANON);
  EXPECT_TRUE(t.c_lflag & ECHO);
  EXPECT_TRUE(dir.Scratch().empty());
}

TEST(Terminal, PagePauseAnyKeyAndEscape) {
  WorkDir dir;
  std::string lines;
  for (int i = 1; i <= 30; ++i) lines += "; line " + std::to_string(i) + "\n";
  dir.Write("long.dat", lines + "pause\n");
  Conversation c;
  StartOnTerminal(c, dir);
  ASSERT_TRUE(c.WaitFor("mura:"));
  const std::string prompt = "\r          Hit any key to continue (ESC to stop) ...";
  const std::string more = " type CONTINUE to resume reading of data file";
  // The file's echoes do not pause; the first line at the keyboard does.
  size_t at = c.out.size();
  c.Send("call long.dat\r");
  ASSERT_TRUE(c.WaitFor(" Reading of data file has been paused\r\n" + prompt, at)) << c.out.substr(at);
  c.Drain(200);
  EXPECT_EQ(c.out.find(more, at), std::string::npos);  // waiting for the key
  c.Send(" ");
  ASSERT_TRUE(c.WaitFor(" \r\n" + more + "\r\n", at));
  ASSERT_TRUE(c.WaitFor("mura:", at));
  // ESC at the pause: the rest of the output is not shown.
  c.Send("continue\r");
  at = c.out.size();
  c.Send("call long.dat\r");
  ASSERT_TRUE(c.WaitFor(prompt, at)) << c.out.substr(at);
  at = c.out.size();
  c.Send(kEsc);
  ASSERT_TRUE(c.WaitFor("mura:", at));
  EXPECT_EQ(c.out.find(more, at), std::string::npos) << c.out.substr(at);
  c.Send("stop\r");
  EXPECT_EQ(c.ExitStatus(), 0);
}

// PAUSE n and PAUSE key read the console when there is no plot window: space (any key for
// PAUSE key) goes on with the file, ESC or Ctrl-C drops it; other keys typed during the
// pause never reach the next line.
TEST(Terminal, PauseTakesConsoleKeys) {
  struct Case {
    std::string pause;
    std::string during;  // typed while the pause waits
    std::string end;     // then typed at once; empty: Ctrl-C
    bool resumes;
  } cases[] = {
      {"pause 30", "ab", " ", true},
      {"pause 30", "ab", kEsc, false},
      {"pause 30", "ab", "", false},
      {"pause key", "", "qzz", true},
      {"pause key", "", kEsc, false},
      {"pause key", "", "", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.pause + (k.end.empty() ? " Ctrl-C" : " end " + k.end));
    WorkDir dir;
    dir.Write("p.dat", k.pause + "\n; resumed\n");
    Conversation c;
    StartOnTerminal(c, dir);
    ASSERT_TRUE(c.WaitFor("mura:"));
    size_t at = c.out.size();
    c.Send("call p.dat\r");
    ASSERT_TRUE(c.WaitFor(" Reading of data file has been PAUSED", at)) << c.out.substr(at);
    c.Drain(100);
    if (!k.during.empty()) {
      c.Send(k.during);
      c.Drain(300);
      EXPECT_EQ(c.out.find(" >; resumed", at), std::string::npos) << "the pause ended early";
    }
    if (k.end.empty()) {
      kill(c.pid, SIGINT);
    } else {
      c.Send(k.end);
    }
    ASSERT_TRUE(c.WaitFor("mura:", at)) << c.out.substr(at);
    c.Drain(300);
    EXPECT_EQ(c.out.find(" >; resumed", at) != std::string::npos, k.resumes) << c.out.substr(at);
    // Nothing typed during the pause shows at the prompt or runs as a line.
    const size_t prompt = c.out.rfind("mura:");
    EXPECT_EQ(c.out.substr(prompt), "mura:") << c.out.substr(at);
    at = c.out.size();
    c.Send("\r");
    ASSERT_TRUE(c.WaitFor("mura:", at));
    EXPECT_EQ(c.out.find("***", at), std::string::npos) << c.out.substr(at);
    c.Send("stop\r");
    EXPECT_EQ(c.ExitStatus(), 0);
  }
}

// A file that calls itself, slowly enough (many lines per level) to be stopped by ESC
// long before the nesting limit.
std::string SelfCallingFile() {
  std::string text;
  for (int k = 0; k < 500; ++k) text += "; line\n";
  return text + "call self.dat\n";
}

TEST(Terminal, EscapeStopsAFileThatCallsItself) {
  WorkDir dir;
  dir.Write("self.dat", SelfCallingFile());
  Conversation c;
  StartOnTerminal(c, dir);
  ASSERT_TRUE(c.WaitFor("mura:"));
  c.Send("call self.dat\r");
  c.Drain(300);
  ASSERT_EQ(dir.Scratch().size(), 1u);
  EXPECT_GT(fs::file_size(dir.Scratch()[0]), 84u);  // one record per level
  size_t at = c.out.size();
  c.Send(kEsc);
  // The echoes of the file filled the page: the message comes, then the page pause.
  ASSERT_TRUE(c.WaitFor(" *** Terminated by ESCape\r\n\r          Hit any key", at)) << c.out.substr(at);
  c.Send(" ");
  ASSERT_TRUE(c.WaitFor(" \r\n\r\n\rmura:", at)) << c.out.substr(at);
  EXPECT_EQ(c.out.find("PAUSED", at), std::string::npos);
  c.Send("stop\r");
  EXPECT_EQ(c.ExitStatus(), 0);
  EXPECT_TRUE(dir.Scratch().empty());
}

TEST(Pipe, InterruptActsAsEscape) {
  WorkDir dir;
  dir.Write("self.dat", SelfCallingFile());
  Conversation c;
  StartOnPipe(c, dir);
  c.Send("call self.dat\n");
  ASSERT_TRUE(c.WaitFor(" >call self.dat\n"));
  ASSERT_TRUE(c.WaitFor(" >call self.dat\n", c.out.find(" >call self.dat\n") + 1));
  size_t at = c.out.size();
  kill(c.pid, SIGINT);
  ASSERT_TRUE(c.WaitFor(" *** Terminated by ESCape\n\n", at)) << c.out.substr(c.out.size() - 200);
  c.Send("stop\n");
  EXPECT_EQ(c.ExitStatus(), 0);
  EXPECT_TRUE(dir.Scratch().empty());
}

TEST(Pipe, TwoRunsInOneDirectoryKeepTheirOwnScratchFiles) {
  WorkDir dir;
  Conversation a, b;
  StartOnPipe(a, dir);
  StartOnPipe(b, dir);
  a.Send("; a\n");
  b.Send("; b\n");
  ASSERT_TRUE(a.WaitFor("mura:; a\n"));
  ASSERT_TRUE(b.WaitFor("mura:; b\n"));
  EXPECT_EQ(dir.Scratch().size(), 2u);
  a.Send("stop\n");
  b.Send("stop\n");
  EXPECT_EQ(a.ExitStatus(), 0);
  EXPECT_EQ(b.ExitStatus(), 0);
  EXPECT_TRUE(dir.Scratch().empty());
}

}  // namespace
