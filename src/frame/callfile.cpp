// CALL files and the input stack.
#include "frame/callfile.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "fmt/format.h"
#include "frame/console.h"
#include "frame/datetime.h"
#include "frame/errors.h"
#include "frame/program.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "platform/inputfile.h"
#include "platform/newfile.h"
#include "platform/textfile.h"

namespace {

// Descriptor of the file that keeps one name and line number per CALL level; -1 while none is
// open.
int g_scratch = -1;
std::string g_scratchPath;

// A read of an input file that may never end gives way to ESC: error 104.
bool InputEscaped() {
  if (ESCPOLL(1) == 0) return false;
  // An error already pending is kept rather than replaced by the escape.
  if (!ERRFLG()) RAISE(err::kEscape);
  return true;
}

// Records count from 1 and have a fixed length, so a level's record is rewritten in place. The
// name is blank-padded to 80 characters, with the binary line number behind it.
bool WriteRecord(int rec, const std::string& name, int32_t line) {
  if (g_scratch < 0 || rec < 1) return false;
  char buf[kCallRecordLen];
  std::string n = txt::Pad(name, 80);
  std::memcpy(buf, n.data(), 80);
  std::memcpy(buf + 80, &line, sizeof line);
  off_t at = static_cast<off_t>(rec - 1) * kCallRecordLen;
  return pwrite(g_scratch, buf, kCallRecordLen, at) == kCallRecordLen;
}

bool ReadRecord(int rec, std::string& name, int32_t& line) {
  if (g_scratch < 0 || rec < 1) return false;
  char buf[kCallRecordLen];
  off_t at = static_cast<off_t>(rec - 1) * kCallRecordLen;
  if (pread(g_scratch, buf, kCallRecordLen, at) != kCallRecordLen) return false;
  // The name comes back with its padding; TXTOPEN trims it.
  name.assign(buf, 80);
  std::memcpy(&line, buf + 80, sizeof line);
  return true;
}

// The name of a CALL file made absolute in the working folder of its CALL (as it stands
// when that cannot be found).
std::string AbsoluteName(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(txt::TrimRight(name), ec);
  return ec ? txt::TrimRight(name) : p.string();
}

}  // namespace

int OpenCallScratch(const std::string& dir, int secondsOfDay, std::string& path) {
  auto nameOf = [&](int k) {
    // Each further candidate is one second later and wraps at midnight: 86399 with k = 1 gives t =
    // 0, hence QC000000.tmp.
    const int t = (secondsOfDay + k) % 86400;
    return fmt::format("{}/QC{:02d}{:02d}{:02d}.tmp", dir, t / 3600, t / 60 % 60, t % 60);
  };
  const int fd = CreateFirstFree(nameOf, 86400, path, NewFileAccess::kReadWrite, 0600);
  if (fd < 0) path.clear();
  return fd;
}

const std::string& CallScratchPath() { return g_scratchPath; }
int CallScratchDescriptor() { return g_scratch; }

void CALLINIT() {
  SetInputInterruptCheck(InputEscaped);
  // The previous scratch file is closed and deleted before its descriptor and path are replaced
  // below.
  CALLEXIT();
  TXTCLOSE();
  cst = CallStack{};
  prg.ikbinp = 1;
  int h = 0, m = 0, s = 0, flag = 0;
  GETTIME(h, m, s, flag);
  std::error_code ec;
  std::string dir = std::filesystem::current_path(ec).string();
  if (ec) dir = ".";
  g_scratch = OpenCallScratch(dir, h * 3600 + m * 60 + s, g_scratchPath);
}

// Can be called repeatedly: once the descriptor is -1 there is nothing left to close or delete.
void CALLEXIT() {
  if (g_scratch >= 0) {
    close(g_scratch);
    unlink(g_scratchPath.c_str());
  }
  g_scratch = -1;
  g_scratchPath.clear();
}

int TXTOPEN(const std::string& name) { return OpenTextFile(txt::TrimRight(name)); }

int TXTREAD(std::string& field, bool* cut, bool* textCut) {
  std::string line;
  bool rest = false;
  int r = ReadTextLine(line, &rest);
  field = line.substr(0, kLineCols);
  bool open = false;
  // The call on the left fills open before the right side of || reads it, so the order of the two
  // matters.
  if (cut) *cut = r == 0 && (CommandPastColumn(line, kLineCols, open) || (rest && open));
  if (textCut) *textCut = r == 0 && (TextPastColumn(line, kLineCols, open) || (rest && open));
  return r;
}

void TXTCLOSE() { CloseTextFile(); }

// Suspends the current input and makes the named file the new top level. The code variable stays
// kUnreported while nothing has failed, and each stage runs only in that state; a failure ends in
// RAISEFILE and, outside start-up, drops the whole stack.
void CALLPUSH(Real* A, int32_t* IA) {
  int k = 2;
  RESTARG(A, IA, k);
  std::string name = STRARGTXT();
  err::Code code = err::kUnreported;
  bool pushed = false;
  std::error_code ec;
  if (tok.lenarg == 0 || name.empty()) {
    code = err::kMissingFilename;
  } else if (!std::filesystem::exists(name, ec)) {
    code = err::kCannotOpen;
  } else if (cst.ncdep >= kMaxCallDepth) {
    code = err::kCallTooDeep;
  } else {
    // One text file is open at a time; CALLPOP reopens the outer one.
    if (prg.ikbinp == 0) TXTCLOSE();
    if (cst.ncdep > 0) {
      std::string outer;
      int32_t line = 0;
      // The outer level's record is read for its name and written back with the line reached,
      // which CALLPOP needs to resume there.
      if (!ReadRecord(cst.ncdep, outer, line) || !WriteRecord(cst.ncdep, outer, cst.nclin)) code = err::kScratchIO;
    }
    if (code == err::kUnreported) {
      cst.nclin = 0;
      cst.ncdep += 1;
      pushed = true;
      // Brings the list to one entry per outer level, so that level d is found at index d - 1.
      cst.levelPaths.resize(cst.ncdep - 1);
      cst.levelPaths.push_back(AbsoluteName(name));
      if (!WriteRecord(cst.ncdep, name, 0)) code = err::kScratchIO;
    }
    if (code == err::kUnreported) {
      if (TXTOPEN(name)) {
        prg.ikbinp = 0;
        // CALLs made within a COMMAND section are counted so that NEXTLINE can tell when the
        // section's own file has ended.
        if (prg.itacmd == 1) cst.sectionCalls += 1;
        return;
      }
      code = err::kCannotOpen;
    }
  }
  RAISEFILE(code, name);
  if (prg.inicall == 1) {
    prg.inicall = 0;
    // Nothing was being read: the start-up file's level must not stay on the stack.
    if (pushed && prg.ikbinp == 1) {
      cst.ncdep = std::max(cst.ncdep - 1, 0);
      cst.levelPaths.resize(cst.ncdep);
    }
  } else {
    CALLRSET();
  }
}

// Drops the finished level and resumes the one below, or returns to the keyboard when none is
// left. Failure to read the record or reopen the file abandons all levels.
void CALLPOP(Real*, int32_t*) {
  if (prg.ikbinp == 1) return;
  TXTCLOSE();
  cst.ncdep = std::max(cst.ncdep - 1, 0);
  if (prg.itacmd == 1 && cst.sectionCalls > 0) cst.sectionCalls -= 1;
  if (cst.ncdep == 0) {
    prg.ikbinp = 1;
    cst.nclin = 0;
    cst.sectionCalls = 0;
    cst.levelPaths.clear();
    return;
  }
  cst.levelPaths.resize(std::min<size_t>(cst.levelPaths.size(), static_cast<size_t>(cst.ncdep)));
  std::string name;
  int32_t line = 0;
  if (!ReadRecord(cst.ncdep, name, line)) {
    RAISE(err::kScratchIO);
    CALLRSET();
    return;
  }
  tok.strarg = name;
  tok.lenarg = txt::LastNonBlank(name);
  // The file of this level, wherever the working folder is now.
  const size_t level = static_cast<size_t>(cst.ncdep);
  if (!TXTOPEN(cst.levelPaths.size() == level ? cst.levelPaths[level - 1] : name)) {
    RAISEFILE(err::kCannotOpen, name);
    CALLRSET();
    return;
  }
  std::string skipped;
  for (int32_t i = 0; i < line; ++i)
    if (TXTREAD(skipped) != 0) break;
  cst.nclin = line;
}

// Returns 0 with a line in tok.inplin, and 1 for keyboard input, an error or the end of a file. At
// the end the level has already been popped, so the caller must ask again for the outer file's
// next line.
int NextFileLine(Real* A, int32_t* IA) {
  if (prg.ikbinp == 1) return 1;
  ESCCHK();
  if (ERRFLG()) {
    CALLRSET();
    return 1;
  }
  // Blanked first, so that no old command is left in the line when the file turns out to have
  // ended.
  tok.inplin.assign(80, ' ');
  std::string line;
  bool cut = false;
  bool textCut = false;
  const int end = TXTREAD(line, &cut, &textCut);
  if (ERRFLG()) {  // ESC while the file was read
    CALLRSET();
    return 1;
  }
  if (end == 0) {
    tok.inplin = line;
    tok.lincut = cut ? 1 : 0;
    tok.txtcut = textCut ? 1 : 0;
    cst.nclin += 1;
    // The copy kept in lstfln stops at the first NUL; without one, find returns npos and substr
    // takes the whole line.
    kin.lstfln = txt::Pad(std::string_view(line).substr(0, line.find('\0')), 80);
    kin.lstfnc = txt::LastNonBlank(kin.lstfln);
    return 0;
  }
  CALLPOP(A, IA);
  return 1;
}

// Lines come from a file CALLed from the COMMAND section in progress.
static bool ReadingSectionFile() { return prg.itacmd == 1 && prg.ikbinp == 0 && cst.sectionCalls > 0; }

// Loops because the end of a file yields no line: each pass pops one level, until a line is read,
// an error is pending or ikbinp returns to 1.
void NEXTLINE(Real* A, int32_t* IA) {
  while (prg.ikbinp == 0) {
    // Sampled before the read, since CALLPOP may lower sectionCalls during it.
    const bool sectionFile = ReadingSectionFile();
    if (NextFileLine(A, IA) == 0 || ERRFLG()) return;
    // The section's own file ended (the line stays blank); a file nested in it hands on
    // to the enclosing file's next line, as outside a section.
    if (sectionFile && cst.sectionCalls == 0) return;
  }
}

// Abandons all levels at once and gives input back to the keyboard. The scratch file stays open
// for later CALLs, and a pending error is left for the caller to report.
void CALLRSET() {
  TXTCLOSE();
  prg.ikbinp = 1;
  cst.ncdep = 0;
  cst.nclin = 0;
  cst.sectionCalls = 0;
  cst.levelPaths.clear();
}
