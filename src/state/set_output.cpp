// SET: listing, paging, log and echo settings.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "frame/datetime.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/hooks.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "records/plotsettings.h"
#include "state/history.h"
#include "state/openout.h"
#include "state/set.h"

namespace {

// A file name longer than its 32-character field is refused ("Too many characters"), not
// cut into another name.
SetStep NameTooLong(int k) {
  tok.lstarg = k - 1;
  RAISE(err::kTooManyChars);
  return SetStep::kFail;
}

// The lines that open a log or restart its recording.
std::vector<std::string> HeaderLines(const std::string& first) {
  return {first, " " + job.title, " From File : " + txt::TrimRight(plset.savnam)};
}

void LogHeader(const std::string& first) {
  for (const std::string& line : HeaderLines(first)) LogWriteLine(line);
}

SetStep Log(Real* A, int32_t* IA, int& k) {
  int32_t on = 1;
  if (ONOFF(A, IA, k, on, kSetDictionary) != 0) {
    // A file name: logging stops; the next LOG ON opens the new file.
    CLRERR();
    if (TOKEN(k).size() > 32) return NameTooLong(k);
    prg.logname = txt::TrimRight(std::string(TOKEN(k)));
    PAGELINE(" log file will be sent to " + prg.logname);
    LogClose();
    prg.ilogop = 0;
    prg.ilogon = 0;
    return SetStep::kNext;
  }
  const std::string date = DATETXT();
  if (on) {
    if (LogIsOpen()) {
      LogHeader(" * log-file recording re-started " + date);
      prg.ilogon = 1;
    } else {
      // At the keyboard an existing log asks append or overwrite; otherwise it is appended to.
      std::FILE* unit = nullptr;
      int32_t cancelled = 1;
      OPENOUT(A, IA, unit, prg.logname, cancelled, oom::APPEND | oom::REPLACE);
      if (cancelled == 0) {
        // The log is kept once its opening lines are on disk. When they cannot be written
        // (a full disk), a new log leaves no file and an old one goes back to what it held.
        std::string head;
        for (const std::string& line : HeaderLines(" * MURA log-file opened " + date))
          head += txt::TrimRight(line) + "\n";
        if (std::fwrite(head.data(), 1, head.size(), unit) != head.size() || !OUTCOMMIT(unit)) {
          OUTDISCARD(unit);
          LogReportFailure();
          return SetStep::kNext;
        }
        OUTRELEASE(unit);
        LogAdopt(unit);
        prg.ilogop = 1;
        prg.ilogon = 1;
      }
    }
  } else {
    if (prg.ilogon) LogWriteLine(" * log-file recording stopped " + date);
    LogClose();
    prg.ilogop = 0;
    prg.ilogon = 0;
  }
  return SetStep::kNext;
}

}  // namespace

SetStep SetOutputKeyword(Real* A, int32_t* IA, std::string_view w, int& k) {
  if (w == "columns") {
    if (SetIntInto(A, IA, k, prg.ncols) == SetStep::kFail) return SetStep::kFail;
    prg.ncols = std::clamp(prg.ncols, 65, 132);
    return SetStep::kNext;
  }
  if (w == "pagelength") return SetIntInto(A, IA, k, prg.npglen);
  if (w == "paginate") return SetOnOffReported(A, IA, k, prg.ipagin, " Pagination is ON", " Pagination is OFF");
  if (w == "echo") return SetOnOff(A, IA, k, prg.iecho);
  if (w == "log") return Log(A, IA, k);
  if (w == "message") {
    if (hooks.frontEnd.attached()) return SetStep::kEndDirect;
    return SetOnOff(A, IA, k, job.imsgon);
  }
  if (w == "ncwrite") return SetIntInto(A, IA, k, prg.ncwrite);
  if (w == "beep") return SetOnOff(A, IA, k, prg.ibeep);
  if (w == "xform") {
    if (SetOnOff(A, IA, k, prg.ixform) == SetStep::kFail) return SetStep::kFail;
    PAGELINE(prg.ixform ? " XFORM will be used for SAVE files" : " XFORM has been turned off ");
    PAGEBLNK();
    return SetStep::kNext;
  }
  if (w == "hisfile") {
    if (TOKEN(k + 1).size() > 32) return NameTooLong(k + 1);
    HISFCLOSE();
    ++k;
    prg.hisfile = txt::TrimRight(std::string(TOKEN(k)));
    return SetStep::kNext;
  }
  return SetStep::kNotMine;
}
