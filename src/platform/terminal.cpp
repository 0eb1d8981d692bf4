#include "platform/terminal.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

std::string* g_capture = nullptr;
std::deque<std::string>* g_queue = nullptr;
std::deque<int32_t>* g_keys = nullptr;

volatile sig_atomic_t g_interrupt = 0;  // SIGINT seen, not yet taken as ESC
volatile sig_atomic_t g_stopSignal = 0;  // SIGTERM or SIGHUP seen: the run is to end
volatile sig_atomic_t g_raw = 0;        // the terminal is in raw mode
struct termios g_cooked;                // the mode before raw mode
struct termios g_rawmode;
bool g_haveCooked = false;
bool g_ended = false;
int g_pushback = -1;  // a byte read past a lone ESC
uint64_t g_writes = 0;

// The bytes of an escape sequence arrive together; a lone ESC waits no longer than this.
constexpr int kSequenceWaitMs = 50;

constexpr int kNone = -1;       // no byte within the time
constexpr int kInterrupt = -2;  // SIGINT while waiting
constexpr int kEnded = -3;      // end of input or hang-up

void OnInterrupt(int) { g_interrupt = 1; }

void OnTerminate(int sig) {
  if (g_raw) tcsetattr(STDIN_FILENO, TCSANOW, &g_cooked);
  signal(sig, SIG_DFL);
  raise(sig);
}

// Milliseconds of the monotonic clock (safe in a signal handler).
int64_t MonotonicMs() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// A stop signal repeated within this time is the same request: a sender that signals
// the process and then its process group (as timeout does) delivers it twice at once.
constexpr int64_t kRepeatMs = 1000;
std::atomic<int64_t> g_stopAtMs{0};  // when the first stop signal came

// SIGTERM and SIGHUP only ask for the end: the program stops at its next safe point, as
// STOP does. A second one, sent later while the first is pending, ends the process at once.
void OnStopSignal(int sig) {
  const int64_t now = MonotonicMs();
  if (g_stopSignal != 0) {
    if (g_stopSignal < 0 || now - g_stopAtMs.load() >= kRepeatMs) OnTerminate(sig);
    return;
  }
  g_stopAtMs.store(now);
  g_stopSignal = sig;
}

// Blocks the signals that end a wait (SIGINT when asked, SIGTERM, SIGHUP); orig receives
// the mask to wait with.
void BlockWaitSignals(bool interrupt, sigset_t& orig) {
  sigset_t block;
  sigemptyset(&block);
  if (interrupt) sigaddset(&block, SIGINT);
  sigaddset(&block, SIGTERM);
  sigaddset(&block, SIGHUP);
  sigprocmask(SIG_BLOCK, &block, &orig);
}

void InstallStopHandler();

// Ctrl-Z: cooked mode while stopped, raw mode again when continued.
void OnStop(int) {
  int saved = errno;
  if (g_raw) tcsetattr(STDIN_FILENO, TCSANOW, &g_cooked);
  signal(SIGTSTP, SIG_DFL);
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &s, nullptr);
  raise(SIGTSTP);
  InstallStopHandler();
  if (g_raw) tcsetattr(STDIN_FILENO, TCSANOW, &g_rawmode);
  errno = saved;
}

void InstallStopHandler() {
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &sa, nullptr);
}

void RestoreAtExit() { ConRestoreTerminal(); }

// One byte from the terminal: waits up to timeoutMs (-1 for ever). With watchInterrupt a
// SIGINT ends the wait; the signal is blocked outside ppoll so that none is missed.
int ReadByte(int timeoutMs, bool watchInterrupt) {
  if (g_pushback >= 0) {
    int b = g_pushback;
    g_pushback = -1;
    return b;
  }
  if (g_ended) return kEnded;
  sigset_t orig;
  BlockWaitSignals(true, orig);
  int result = kNone;
  for (;;) {
    if (g_stopSignal != 0) {
      result = kEnded;
      break;
    }
    if (watchInterrupt && g_interrupt) {
      result = kInterrupt;
      break;
    }
    struct pollfd p {
      STDIN_FILENO, POLLIN, 0
    };
    struct timespec ts {
      timeoutMs / 1000, (timeoutMs % 1000) * 1000000L
    };
    int r = ppoll(&p, 1, timeoutMs < 0 ? nullptr : &ts, &orig);
    if (r < 0) {
      if (errno == EINTR) {
        if (g_stopSignal != 0 || (watchInterrupt && g_interrupt)) continue;
        if (timeoutMs < 0) continue;
        break;
      }
      g_ended = true;
      result = kEnded;
      break;
    }
    if (r == 0) break;
    unsigned char c = 0;
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n == 1) {
      result = c;
      break;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    g_ended = true;
    result = kEnded;
    break;
  }
  sigprocmask(SIG_SETMASK, &orig, nullptr);
  return result;
}

// Standard input read as lines (a pipe, a file, a terminal in its normal mode): one byte
// from a buffer of our own, refilled after ppoll so that a stop signal ends the wait.
char g_lineBuf[4096];
size_t g_linePos = 0, g_lineLen = 0;

int ReadLineByte() {
  if (g_linePos < g_lineLen) return static_cast<unsigned char>(g_lineBuf[g_linePos++]);
  sigset_t orig;
  BlockWaitSignals(false, orig);
  int result = kEnded;
  for (;;) {
    if (g_stopSignal != 0) break;
    struct pollfd p {
      STDIN_FILENO, POLLIN, 0
    };
    int r = ppoll(&p, 1, nullptr, &orig);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) break;
    ssize_t n = read(STDIN_FILENO, g_lineBuf, sizeof g_lineBuf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    g_lineLen = static_cast<size_t>(n);
    g_linePos = 1;
    result = static_cast<unsigned char>(g_lineBuf[0]);
    break;
  }
  sigprocmask(SIG_SETMASK, &orig, nullptr);
  return result;
}

// Turns the bytes of one key into its code. next(timeout) gives the following bytes.
template <class Next>
int32_t Decode(int first, Next next, int& pushback) {
  if (first == 127 || first == 8) return 8;
  if (first == 10) return 13;
  if (first != 27) return first;
  int c = next(kSequenceWaitMs);
  if (c < 0) return 27;
  int32_t sc = 0;
  if (c == 'O') {
    int f = next(kSequenceWaitMs);
    switch (f) {
      case 'P': sc = scan::F1; break;
      case 'Q': sc = scan::F2; break;
      case 'R': sc = scan::F3; break;
      case 'S': sc = scan::F4; break;
      case 'H': sc = scan::HOME; break;
      case 'F': sc = scan::END; break;
      case 'A': sc = scan::UP; break;
      case 'B': sc = scan::DOWN; break;
      case 'C': sc = scan::RIGHT; break;
      case 'D': sc = scan::LEFT; break;
      case 'c': sc = scan::WORDRIGHT; break;
      case 'd': sc = scan::WORDLEFT; break;
      default: break;
    }
    return sc * 256;
  }
  if (c != '[') {
    // ESC followed by another key: ESC now, the other key next.
    pushback = c;
    return 27;
  }
  int f = next(kSequenceWaitMs);
  if (f == '[') {  // Linux console function keys: ESC [ [ A .. E
    f = next(kSequenceWaitMs);
    return (f >= 'A' && f <= 'E') ? (scan::F1 + (f - 'A')) * 256 : 0;
  }
  int param[3] = {0, 0, 0};
  int np = 0;
  for (int guard = 0; guard < 16 && f >= 0; ++guard) {
    if (f >= '0' && f <= '9') {
      if (param[np] < 1000) param[np] = param[np] * 10 + (f - '0');
    } else if (f == ';') {
      if (np < 2) ++np;
    } else if (f >= 0x40 && f <= 0x7e) {
      break;
    }
    f = next(kSequenceWaitMs);
  }
  bool ctrl = param[1] == 5 || param[0] == 5;
  switch (f) {
    case 'A': sc = scan::UP; break;
    case 'B': sc = scan::DOWN; break;
    case 'C': sc = ctrl ? scan::WORDRIGHT : scan::RIGHT; break;
    case 'D': sc = ctrl ? scan::WORDLEFT : scan::LEFT; break;
    case 'H': sc = scan::HOME; break;
    case 'F': sc = scan::END; break;
    case 'P': sc = scan::F1; break;
    case 'Q': sc = scan::F2; break;
    case 'R': sc = scan::F3; break;
    case 'S': sc = scan::F4; break;
    case '~':
      switch (param[0]) {
        case 1:
        case 7: sc = scan::HOME; break;
        case 2: sc = scan::INS; break;
        case 3: sc = scan::DEL; break;
        case 4:
        case 8: sc = scan::END; break;
        case 5: sc = scan::PGUP; break;
        case 6: sc = scan::PGDN; break;
        case 11: sc = scan::F1; break;
        case 12: sc = scan::F2; break;
        case 13: sc = scan::F3; break;
        case 14: sc = scan::F4; break;
        default: break;
      }
      break;
    default: break;
  }
  return sc * 256;
}

}  // namespace

void ConInit() {
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
  struct sigaction ss {};
  ss.sa_handler = OnStopSignal;
  sigemptyset(&ss.sa_mask);
  ss.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &ss, nullptr);
  sigaction(SIGHUP, &ss, nullptr);
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &g_cooked) != 0) return;
  g_haveCooked = true;
  g_rawmode = g_cooked;
  g_rawmode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  g_rawmode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IXON);
  g_rawmode.c_cc[VMIN] = 1;
  g_rawmode.c_cc[VTIME] = 0;
  std::atexit(RestoreAtExit);
  struct sigaction st {};
  st.sa_handler = OnTerminate;
  sigemptyset(&st.sa_mask);
  sigaction(SIGQUIT, &st, nullptr);
  InstallStopHandler();
  ConEnterRaw();
}

void ConEnterRaw() {
  if (!g_haveCooked || g_raw) return;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &g_rawmode) == 0) g_raw = 1;
}

void ConRestoreTerminal() {
  if (!g_raw) return;
  ConFlush();
  tcsetattr(STDIN_FILENO, TCSANOW, &g_cooked);
  g_raw = 0;
}

uint64_t ConWriteCount() { return g_writes; }

void ConSetTitle(std::string_view title) {
  if (g_capture || !isatty(STDOUT_FILENO)) return;
  std::string seq = "\033]0;";
  for (char c : title)
    if (static_cast<unsigned char>(c) >= 32 && c != 127) seq += c;
  seq += '\a';
  std::fwrite(seq.data(), 1, seq.size(), stdout);
  std::fflush(stdout);
}

void ConDropInterrupt() { g_interrupt = 0; }

void ConWrite(std::string_view text) {
  ++g_writes;
  if (g_capture) {
    g_capture->append(text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void ConFlush() {
  if (!g_capture) std::fflush(stdout);
}

bool ConIsTerminal() { return g_queue == nullptr && isatty(STDIN_FILENO) != 0; }

bool ConHasKeys() { return g_keys != nullptr || (g_queue == nullptr && g_raw); }

bool ConInputEnded() { return g_keys == nullptr && (g_ended || g_stopSignal != 0); }

int ConStopSignal() { return g_stopSignal; }

void ConRequestStop() {
  if (g_stopSignal == 0) g_stopSignal = -1;
}

void ConEndBySignal() {
  const int sig = g_stopSignal;
  if (sig <= 0) return;
  ConRestoreTerminal();
  ConFlush();
  signal(sig, SIG_DFL);
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, sig);
  sigprocmask(SIG_UNBLOCK, &s, nullptr);
  raise(sig);
}

int ConReadLine(std::string& line) {
  line.clear();
  if (g_queue) {
    if (g_queue->empty()) return 1;
    line = g_queue->front();
    g_queue->pop_front();
    return 0;
  }
  ConFlush();
  int c;
  bool any = false;
  while ((c = ReadLineByte()) != kEnded) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  if (!any || g_stopSignal != 0) return 1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return 0;
}

int32_t ConReadKey(bool wait) {
  if (g_stopSignal != 0) return 27;  // ends every wait for a key and every long work
  if (g_interrupt) {
    g_interrupt = 0;
    return 27;
  }
  if (g_keys) {
    if (g_keys->empty()) return wait ? 13 : 0;
    int32_t k = g_keys->front();
    g_keys->pop_front();
    return k;
  }
  if (!ConHasKeys()) return wait ? 13 : 0;
  ConFlush();
  for (;;) {
    int b = ReadByte(wait ? -1 : 0, true);
    if (b == kInterrupt) {
      g_interrupt = 0;
      return 27;
    }
    if (b == kEnded) return wait ? 13 : 0;
    if (b == kNone) {
      if (!wait) return 0;
      continue;
    }
    int32_t code = Decode(
        b, [](int ms) { return ReadByte(ms, false); }, g_pushback);
    if (code != 0 || !wait) return code;
  }
}

void ConDiscardKeys() {
  if (g_keys || g_queue || !g_raw) return;
  tcflush(STDIN_FILENO, TCIFLUSH);
  g_pushback = -1;
}

int32_t ConDecodeKey(std::string_view bytes) {
  if (bytes.empty()) return 0;
  size_t pos = 1;
  int pushback = -1;
  auto next = [&](int) -> int {
    return pos < bytes.size() ? static_cast<unsigned char>(bytes[pos++]) : kNone;
  };
  return Decode(static_cast<unsigned char>(bytes[0]), next, pushback);
}

void ConSetCapture(std::string* sink) { g_capture = sink; }
void ConSetInputQueue(std::deque<std::string>* queue) { g_queue = queue; }
void ConSetKeyQueue(std::deque<int32_t>* keys) { g_keys = keys; }
