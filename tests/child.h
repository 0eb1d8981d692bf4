// Runs the program itself as a child process, for tests of what only a whole process shows
// (start-up sizes, signals, files left behind).
#pragma once
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pthread.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Under the address sanitizer a child cannot be given an address-space limit: the
// sanitizer's shadow needs the whole space.
#if defined(__SANITIZE_ADDRESS__)
#define MURA_NO_ADDRESS_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MURA_NO_ADDRESS_LIMIT 1
#endif
#endif

namespace testutil {

struct Child {
  pid_t pid = -1;
  int input = -1;   // the child's standard input (write end)
  int output = -1;  // its standard output and error (read end)
};

// In the forked child: becomes MURA_PROGRAM with args, or ends with 127.
[[noreturn]] inline void ExecProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(MURA_PROGRAM));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(MURA_PROGRAM, argv.data());
  _exit(127);
}

// Starts MURA_PROGRAM with args in dir (settings kept in dir/config), without an X display.
// addressLimit, when not 0, caps the child's address space in bytes. prepare, when given,
// runs in the child just before the program is started (a limit, a mount namespace); when
// it returns false the child ends with status 77 and writes nothing.
inline Child StartProgram(const std::filesystem::path& dir, const std::vector<std::string>& args,
                          rlim_t addressLimit = 0, const std::function<bool()>& prepare = nullptr) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) return {};
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  std::filesystem::create_directories(dir / "config");
  const std::string config = (dir / "config").string();
  Child c;
  c.pid = fork();
  if (c.pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    unsetenv("DISPLAY");
    if (addressLimit != 0) {
      struct rlimit r {addressLimit, addressLimit};
      setrlimit(RLIMIT_AS, &r);
    }
    if (prepare && !prepare()) _exit(77);
    ExecProgram(args);
  }
  close(in[0]);
  close(out[1]);
  c.input = in[1];
  c.output = out[0];
  fcntl(c.output, F_SETFL, fcntl(c.output, F_GETFL) | O_NONBLOCK);
  return c;
}

// Starts MURA_PROGRAM as StartProgram does, with a pseudo-terminal as its standard input,
// output and error: input and output are both the terminal's master side.
inline Child StartProgramPty(const std::filesystem::path& dir, const std::vector<std::string>& args) {
  std::filesystem::create_directories(dir / "config");
  const std::string config = (dir / "config").string();
  int master = -1;
  Child c;
  c.pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (c.pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    unsetenv("DISPLAY");
    ExecProgram(args);
  }
  if (c.pid < 0) return {};
  fcntl(master, F_SETFD, FD_CLOEXEC);
  c.input = master;
  c.output = dup(master);
  fcntl(c.output, F_SETFD, FD_CLOEXEC);
  fcntl(c.output, F_SETFL, fcntl(c.output, F_GETFL) | O_NONBLOCK);
  return c;
}

// A child that has already ended makes the write fail (EPIPE): SIGPIPE is held back for it
// and a pending one taken away, so that the test process goes on.
inline void Send(const Child& c, const std::string& text) {
  sigset_t pipe, old;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, &old);
  size_t done = 0;
  bool broken = false;
  while (done < text.size()) {
    ssize_t n = write(c.input, text.data() + done, text.size() - done);
    if (n <= 0) {
      broken = n < 0 && errno == EPIPE;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (broken) {
    const timespec none{0, 0};
    sigtimedwait(&pipe, nullptr, &none);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// What the child has written so far, without waiting (the output is read non-blocking).
inline void Drain(const Child& c, std::string& into) {
  char buf[4096];
  for (;;) {
    ssize_t n = read(c.output, buf, sizeof buf);
    if (n <= 0) return;
    into.append(buf, static_cast<size_t>(n));
  }
}

// Everything the child writes until it closes its output.
inline std::string ReadOutput(const Child& c) {
  std::string s;
  fcntl(c.output, F_SETFL, fcntl(c.output, F_GETFL) & ~O_NONBLOCK);
  Drain(c, s);
  return s;
}

// Waits until pred() holds, draining the child's output into out meanwhile; false after
// the timeout.
template <class Pred>
bool WaitFor(const Child& c, std::string& out, std::chrono::seconds timeout, Pred pred) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Drain(c, out);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Waits for the child to end, draining its output into out; false (and the child killed)
// when it outlives the timeout. usage, when given, receives what the child used.
inline bool WaitEnd(Child& c, int& status, std::chrono::seconds timeout, std::string* out = nullptr,
                    rusage* usage = nullptr) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (out) Drain(c, *out);
    if (wait4(c.pid, &status, WNOHANG, usage) == c.pid) {
      if (out) Drain(c, *out);
      return true;
    }
    if (std::chrono::steady_clock::now() > end) {
      kill(c.pid, SIGKILL);
      wait4(c.pid, &status, 0, usage);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The whole of a file the child wrote.
inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace testutil
