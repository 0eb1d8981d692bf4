// SYSTEM: list, rename, copy, delete and type files, change directory, open a shell.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bridge/bridge.h"
#include "app/commands.h"
#include "frame/errors.h"
#include "frame/fileserv.h"
#include "frame/keywords.h"
#include "frame/mainarray.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "graphics/graphics.h"
#include "platform/inputfile.h"
#include "platform/shell.h"
#include "platform/terminal.h"
#include "records/gpb.h"

namespace {

constexpr const char* kSystemWords = "dir rename copy help delete erase type dos cd %";

// A line to the screen and, when logging, to the log (not through the pager).
void ScreenAndLog(const std::string& line) {
  std::string s = txt::TrimRight(line);
  ConWrite(s + "\n");
  if (prg.ilogon) LogWriteLine(s);
}

// A failed file routine's status as an error code: the file messages follow the status
// numbers (status 2 is file not found).
constexpr int32_t kFileStatusBase = err::kFileNotFound - 2;
// A held file has been refused with its own message.
void RaiseStatus(int status) {
  if (status == kStatusHeld) return;
  RAISECODE(status == 17 ? err::kNotSameDevice : kFileStatusBase + status % 256);
}

void SysDir(Real* A, int32_t* IA) {
  STRARG(A, IA, 3);
  std::string pattern = tok.lenarg > 0 ? STRARGTXT() : "*.*";
  std::string line(80, ' ');
  int count = 0;
  bool keyStopped = false;
  for (int call = 1; ListDirectory(pattern, line, call); ++call) {
    if (WINKEY() != 0) {
      keyStopped = true;
      break;
    }
    PAGEBRK(count);
    if (count < 0) return;
    ScreenAndLog(line.substr(0, 79));
  }
  if (keyStopped) {
    PAGEBRK(count);
    ConWrite("\n");
  }
}

void SysRename(Real* A, int32_t* IA) {
  STRARG(A, IA, 3);
  std::string from = PACKNAME(STRARGTXT());
  STRARG(A, IA, 4);
  std::string to = PACKNAME(STRARGTXT());
  int s = FRENAME(from, to);
  if (s != 0) RaiseStatus(s);
}

// Copying a file onto itself would truncate it before it is read.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

void SysCopy(Real* A, int32_t* IA) {
  STRARG(A, IA, 3);
  std::string from = PACKNAME(STRARGTXT());
  STRARG(A, IA, 4);
  std::string to = PACKNAME(STRARGTXT());
  // Chunks as large as the free part of the main array, within 1024 and 32000 bytes; the
  // buffer is had before any file is opened.
  int64_t chunk = 4 * (static_cast<int64_t>(marr.mainsz) - mp.mfree);
  chunk = std::clamp<int64_t>(chunk, 1024, 32000);
  std::vector<char> buffer(static_cast<size_t>(chunk));
  int in = -1, out = -1;
  int s = BOPENR(from, in);
  if (s != 0) {
    RaiseStatus(s);
    return;
  }
  if (SameFile(from, to)) {
    BCLOSE(in);
    RAISE(err::kAccessDenied);
    return;
  }
  // The copy takes its name only when it is whole: one cut short (a failed read or write,
  // ESC or a stop signal while a FIFO or a device is read) leaves the old file or no file.
  s = BOPENW(to, out, true);
  if (s != 0) {
    BCLOSE(in);
    RaiseStatus(s);
    return;
  }
  for (;;) {
    int64_t n = chunk;
    s = BREAD(buffer.data(), in, n);
    if (s == 7) {
      s = 0;
      break;
    }
    if (s != 0) break;
    s = BWRITE(buffer.data(), out, n);
    if (s != 0 || n < chunk) break;
  }
  BCLOSE(in);
  if (s != 0) {
    BDISCARD(out);
  } else {
    s = BCLOSE(out);  // buffered bytes that cannot be written fail here
  }
  // ESC has already raised its own error.
  if (s == 0 || ERRFLG()) return;
  if (s == 8) {
    RAISEFILE(err::kFileAccess, from);
    return;
  }
  RaiseStatus(s);
}

void SysDelete(Real* A, int32_t* IA) {
  int k = 3;
  RESTARG(A, IA, k);
  std::string name = PACKNAME(STRARGTXT());
  int s = FDELETE(name);
  if (s != 0) RaiseStatus(s);
}

void SysType(Real* A, int32_t* IA) {
  STRARG(A, IA, 3);
  if (tok.lenarg == 0) return;
  std::string name = STRARGTXT();
  std::FILE* in = OpenInputFile(name, true);
  if (in == nullptr) {
    RAISEFILE(err::kCannotOpen, name);
    return;
  }
  struct Closer {
    std::FILE* f;
    ~Closer() { std::fclose(f); }
  } closer{in};
  // Lines are shown with their first 79 characters; the rest of a long line (or of a
  // file without line ends) is passed over, never held.
  int count = 0;
  std::string line;
  size_t length = 0;
  int next = std::getc(in);
  for (bool more = next != EOF; more;) {
    char c = static_cast<char>(next);
    next = std::getc(in);
    more = next != EOF;
    bool lineEnd = c == '\n';
    if (!lineEnd) {
      if (line.size() < 80) line.push_back(c);
      ++length;
    }
    if (!lineEnd && more) continue;
    if (length == line.size() && !line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 79) line.resize(79);
    PAGEBRK(count);
    if (count < 0) return;
    ConWrite(txt::TrimRight(line) + "\n");
    line.clear();
    length = 0;
  }
  if (std::ferror(in) && !ERRFLG()) RAISEFILE(err::kFileAccess, name);
}

void SysShell() {
  ConWrite("\n********* type EXIT to return to MURA ***********\n\n");
  RunShellCommand("exec /bin/sh");
}

void SysCd(Real* A, int32_t* IA) {
  int k = 3;
  RESTARG(A, IA, k);
  std::string dir = STRARGTXT();
  if (ChangeDirectory(dir) != 0) ConWrite(" *** cannot change directory to: " + dir + "\n");
}

}  // namespace

void SYSCMD(Real* A, int32_t* IA) {
  int n = 0;
  KWGET(kSystemWords, 2, n);
  if (tok.nomore) {  // no keyword, or the dictionary was listed
    CLRERR();
    if (!IsDravAttached()) SysShell();
    return;
  }
  if (tok.badtok) {
    RAISE(err::kBadKeyword);
    return;
  }
  switch (n) {
    case 1: SysDir(A, IA); break;
    case 2: SysRename(A, IA); break;
    case 3: SysCopy(A, IA); break;
    case 5:
    case 6: SysDelete(A, IA); break;
    case 7: SysType(A, IA); break;
    case 9: SysCd(A, IA); break;
    default: SysShell(); break;  // dos (help never gets here: it lists the words)
  }
}
