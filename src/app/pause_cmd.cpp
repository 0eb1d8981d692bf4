// PAUSE: wait for n seconds or for a key, or hand the keyboard control until CONTINUE.
#include <chrono>
#include <ctime>
#include <string_view>
#include <thread>
#include <utility>

#include "app/commands.h"
#include "frame/callfile.h"
#include "frame/console.h"
#include "frame/fieldfmt.h"
#include "frame/keywords.h"
#include "app/loopcmds.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/tokens.h"
#include "platform/terminal.h"

namespace {

// Hour of the day and seconds since midnight.
std::pair<int, long> SecondsOfDay() {
  time_t now = time(nullptr);
  struct tm tm {};
  localtime_r(&now, &tm);
  return {tm.tm_hour, tm.tm_hour * 3600L + tm.tm_min * 60 + tm.tm_sec};
}

}  // namespace

void PauseCmd(Real*, int32_t*) {
  int n = 0;
  KWMATCH("key %", 2, n);
  const bool isKey = tok.badtok == 0;
  long long secs = 0;
  std::string_view t2 = TOKEN(2);
  if (!t2.empty() && ff::ReadInt(t2, secs)) {
    ConWrite(" Reading of data file has been PAUSED for" + ff::I(secs, 6) + " seconds\n");
    ConFlush();
    auto [startHour, start] = SecondsOfDay();
    for (;;) {
      // Space resumes, ESC (or Ctrl-C) drops the CALL files; other keys are taken and dropped.
      int key = PAUSEKEY(1);
      if (key == 27) {
        CALLRSET();
        break;
      }
      if (key == 32) break;
      auto [hour, now] = SecondsOfDay();
      if (now - start > secs || hour < startHour) break;
      if (key == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Keys typed during the wait do not reach the next line.
    ConDiscardKeys();
    CLRERR();
    return;
  }
  if (isKey) {
    ConWrite(" Reading of data file has been PAUSED\n");
    ConWrite(" Type any key to resume reading of data file\n");
    ConFlush();
    int32_t code = 0, ch = 0, scan = 0;
    GETKEY(code, ch, scan);
    if (ch == 27) CALLRSET();
    ConDiscardKeys();
    return;
  }
  CLRERR();
  prg.ikbinp = 1;
  prg.ipause = 1;
  PAGELINE(" Reading of data file has been paused");
  PAGELINE(" type CONTINUE to resume reading of data file");
}
