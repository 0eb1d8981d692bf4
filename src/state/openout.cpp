// Output-file opening.
#include "state/openout.h"

#include <stdio_ext.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "frame/console.h"
#include "frame/heldfiles.h"
#include "frame/hooks.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/text.h"
#include "platform/inputfile.h"
#include "platform/replacefile.h"
#include "platform/terminal.h"

namespace {

enum class Decision { kAppend, kOverwrite, kCreate, kDevice, kCancel };

// Files opened here and still open. A file that replaces (or creates) one is written
// under a temporary name until it is committed. Each but a port is held (frame/heldfiles.h)
// by its unit and its name while it is open here.
struct OpenFile {
  std::FILE* f = nullptr;
  std::string tmp;   // the temporary name until committed, else empty
  std::string name;  // the name it replaces
  long keep = -1;    // an appended file: its size when opened or last committed, else -1
  int hold = 0;      // its key among the held files (0: a port, not held)
};
std::vector<OpenFile> g_open;

OpenFile* Find(std::FILE* f) {
  for (OpenFile& o : g_open)
    if (o.f == f) return &o;
  return nullptr;
}

bool IsPort(const std::string& name) {
  static constexpr std::array<const char*, 7> kPorts = {"com1", "com2", "com3", "com4",
                                                        "lpt1", "lpt2", "lpt3"};
  return std::any_of(kPorts.begin(), kPorts.end(), [&](const char* p) { return name == p; });
}

void Keep(std::FILE* f, const std::string& name, const std::string& tmp = {}, long keep = -1, bool hold = true) {
  g_open.push_back({f, tmp, name, keep, hold ? HoldFile(::fileno(f), name) : 0});
}

// Waits for one of the offered keys (lower or upper case); others are ignored. A keyboard
// that has gone away cancels.
Decision AskKeys(const char* offered) {
  for (;;) {
    if (ConInputEnded()) return Decision::kCancel;
    int32_t code = 0, ch = 0, scan = 0;
    GETKEY(code, ch, scan);
    const char c = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    if (c == 0 || std::string_view(offered).find(c) == std::string_view::npos) continue;
    switch (c) {
      case 'a': return Decision::kAppend;
      case 'o': return Decision::kOverwrite;
      case 'd': return Decision::kDevice;
      default: return Decision::kCancel;
    }
  }
}

Decision Ask(int mode) {
  Decision d;
  if (mode == oom::APPEND || mode == oom::PLOTFILE) {
    ConWrite("\r File Already Exists!\n Warning - if file is device do not use append!\n"
             " A)ppend, O)verwrite, D)evice, or C)ancel? >");
    ConFlush();
    d = AskKeys("aodc");
    ConWrite("\r" + std::string(50, ' '));
  } else {
    ConWrite("\r File Already Exists! O)verwrite or C)ancel? >");
    ConFlush();
    d = AskKeys("oc");
    ConWrite("\r" + std::string(46, ' '));
  }
  PAGEBLNK();
  return d;
}

// Appending: the new lines start after two blank lines on a line of their own. size
// receives the file's size before them. Only a regular file is appended to this way.
std::FILE* OpenAppend(const std::string& name, bool& endFailed, long& size, bool& held) {
  endFailed = false;
  std::FILE* f = OpenRegularFile(name, "r+", &held);
  if (!f) return nullptr;
  if (std::fseek(f, 0, SEEK_END) != 0) {
    endFailed = true;
    std::fclose(f);
    return nullptr;
  }
  size = std::ftell(f);
  bool lineOpen = false;
  if (size > 0) {
    if (std::fseek(f, -1, SEEK_END) != 0) {
      endFailed = true;
      std::fclose(f);
      return nullptr;
    }
    lineOpen = std::fgetc(f) != '\n';
    std::fseek(f, 0, SEEK_END);
  }
  std::fputs(lineOpen ? "\n\n\n" : "\n\n", f);
  return f;
}

}  // namespace

void OPENOUT(Real*, int32_t*, std::FILE*& unit, std::string_view field, int32_t& cancelled,
             int mode) {
  // A new file replaces an old one only once it is complete: SAVE, TALO output and the
  // callers that ask (the history file and plot files); the log is written in place. A
  // file appended to is written in place and cut back to its old end when a write fails.
  const bool createNow = (mode & oom::CREATE_NOW) != 0;
  mode &= ~oom::CREATE_NOW;
  const bool replacing = (mode & oom::REPLACE) != 0 || mode == oom::BINARY || mode == oom::TEXT;
  mode &= ~oom::REPLACE;
  cancelled = 1;
  unit = nullptr;
  const std::string name = txt::TrimRight(field);
  // A file the program holds (one open here among them), by whatever name it is reached:
  // refused before any question.
  if (RefuseHeldFile(name)) return;
  if (IsPort(name)) {
    // A port is a device: opened as it stands, without a question, and not held.
    bool held = false;
    std::FILE* f = OpenAsDevice(name, false, held);
    if (!f) {
      if (held) ReportHeldFile();
      PAGELINE(" *** Error opening file");
      return;
    }
    Keep(f, name, {}, -1, false);
    unit = f;
    cancelled = 0;
    return;
  }
  // A device, a pipe or a socket is written as it stands: no question, nothing deleted.
  const OutputKind kind = name.empty() ? OutputKind::kMissing : ResolveOutput(name).kind;
  const bool exists = kind == OutputKind::kRegular || kind == OutputKind::kDirectory;
  Decision d = Decision::kCancel;
  if (kind == OutputKind::kOther) {
    d = Decision::kDevice;
  } else if (!exists) {
    d = (mode >= oom::APPEND && mode <= oom::PLOTFILE) ? Decision::kCreate : Decision::kCancel;
  } else {
    const bool frontEndFree = mode == oom::TEXT || hooks.frontEnd.attached() == 0;
    const bool ask = prg.ikbinp == 1 && prg.itacmd == 0 && frontEndFree && ConHasKeys();
    if (ask && mode >= oom::APPEND && mode <= oom::PLOTFILE) {
      d = Ask(mode);
    } else if (mode == oom::APPEND) {
      d = Decision::kAppend;
    } else if (mode >= oom::BINARY && mode <= oom::PLOTFILE) {
      d = Decision::kOverwrite;
    }
  }
  const bool binary = mode == oom::BINARY;
  std::FILE* f = nullptr;
  std::string tmp;
  long keep = -1;
  bool held = false;
  switch (d) {
    case Decision::kCancel:
      PAGELINE(" File Operation Canceled");
      return;
    case Decision::kDevice:
      f = OpenAsDevice(name, binary, held);
      break;
    case Decision::kAppend: {
      PAGELINE(" Appending to existing file");
      bool endFailed = false;
      f = OpenAppend(name, endFailed, keep, held);
      if (endFailed) {
        PAGELINE(" *** Error reaching end-of-file");
        return;
      }
      break;
    }
    case Decision::kOverwrite:
      PAGELINE(" Deleting existing file");
      // The old file goes only when the new one is complete (OUTCOMMIT, OUTCLOSE), or at
      // once for a file written in place.
      f = replacing ? ReplaceOpen(name, binary, tmp, held) : CreateOutput(name, binary, held);
      break;
    case Decision::kCreate:
      PAGELINE(" Creating new file");
      f = replacing && !createNow ? ReplaceOpen(name, binary, tmp, held) : CreateOutput(name, binary, held);
      break;
  }
  if (!f) {
    if (held) ReportHeldFile();
    PAGELINE(" *** Error opening file");
    return;
  }
  Keep(f, name, tmp, keep);
  unit = f;
  cancelled = 0;
}

bool OUTCOMMIT(std::FILE* unit) {
  if (!unit) return false;
  OpenFile* o = Find(unit);
  if (o == nullptr || o->tmp.empty()) {
    if (std::ferror(unit) != 0 || std::fflush(unit) != 0) return false;
    if (o != nullptr && o->keep >= 0) o->keep = std::max(o->keep, std::ftell(unit));
    return true;
  }
  if (!ReplaceCommit(unit, o->tmp, o->name)) return false;
  o->tmp.clear();
  return true;
}

namespace {

void Forget(std::FILE* unit) {
  for (const OpenFile& e : g_open)
    if (e.f == unit) LetGoFile(e.hold);
  g_open.erase(std::remove_if(g_open.begin(), g_open.end(),
                              [&](const OpenFile& e) { return e.f == unit; }),
               g_open.end());
}

}  // namespace

void OUTRELEASE(std::FILE* unit) {
  if (!unit) return;
  OUTCOMMIT(unit);
  Forget(unit);
}

bool OUTCLOSE(std::FILE*& unit) {
  if (!unit) return true;
  const OpenFile* o = Find(unit);
  if (o != nullptr && (!o->tmp.empty() || o->keep >= 0) && !OUTCOMMIT(unit)) {
    OUTDISCARD(unit);
    return false;
  }
  Forget(unit);
  // A line that could not be written leaves the stream's error mark.
  const bool clean = std::ferror(unit) == 0;
  const bool closed = std::fclose(unit) == 0 && clean;
  unit = nullptr;
  return closed;
}

void OUTDISCARD(std::FILE*& unit) {
  if (!unit) return;
  const OpenFile* o = Find(unit);
  const std::string tmp = o != nullptr ? o->tmp : std::string();
  const long keep = o != nullptr ? o->keep : -1;
  Forget(unit);
  if (keep >= 0) {
    // An appended file goes back to what it held: the lines not yet written are dropped
    // and those cut short are taken off.
    __fpurge(unit);
    [[maybe_unused]] const int cut = ::ftruncate(::fileno(unit), static_cast<off_t>(keep));
  }
  ReplaceDiscard(unit, tmp);
  unit = nullptr;
}
