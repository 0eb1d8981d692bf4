// Command loop and dispatch.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "bridge/bridge.h"
#include "frame/alloc.h"
#include "fmt/format.h"
#include "frame/commands.h"
#include "frame/console.h"
#include "frame/datetime.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/keywords.h"
#include "frame/mainarray.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/startup.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "graphics/graphics.h"
#include "platform/terminal.h"
#include "plot/plot.h"
#include "state/gpb.h"
#include "state/history.h"
#include "talo/talo.h"

namespace {

// Takes one input line per pass of CMDLOOP, splits it into tokens and hands it to DISPATCH, which
// picks a handler by the first word. The line comes from the keyboard, a CALL file or the stored
// lines of a COMMAND section. A first word that is no command goes to TaloFallback; when the
// function it runs suspends, g_cs keeps the section's next line and the node to resume at, and the
// loop feeds those lines before going on with the function. Handlers only raise errors; the loop
// reports them at the start of its next pass. NEW ends the loop with 0, a stop request with 1.
constexpr const char* kFrontEndWords = "off main slope record drav %";

// COMMAND-section state of the loop.
struct CommandSection {
  int32_t line = 0;       // next packed COMMAND-section line record (0 = exhausted)
  int32_t resume = 0;     // node at which the suspended function goes on
  // While this is above zero, an unpaused section takes its lines from NEXTLINE instead of from
  // its own records.
  int32_t callCount = 0;  // CALL files opened from within the section
};

CommandSection g_cs;

void EchoInputLine() {
  PAGELINE(" >" + tok.inplin.substr(0, 77));
}

void Prompt() {
  if (!IsDravAttached()) {
    ConWrite("\rmura:");
    ConFlush();
  }
}

// Resolves token 1 as a TALO symbol, then as a function: an unknown symbol gives error 1, a symbol
// without a function TALO error 32. A function that comes back suspended has reached a COMMAND
// section, whose lines CMDLOOP then runs.
void TaloFallback(Real* A, int32_t* IA) {
  int32_t sym = 0;
  TSYMTOK(A, IA, 1, sym);
  if (tok.badtok) {
    RAISE(1);
    return;
  }
  int32_t node = TSYMFNHDR(A, IA, sym);
  if (node == 0) {
    TERROR(32, 0);
    return;
  }
  int32_t suspended = 0;
  TEXEC(A, IA, node, suspended, 0);
  if (ERRFLG()) return;
  if (!suspended) return;
  // g_cs has room for one suspended function, so a function started from within a section may not
  // open a second one. The section is left before the error is raised.
  if (prg.itacmd == 1) {
    prg.itacmd = 0;
    RAISE(119);
    return;
  }
  prg.itacmd = 1;
  TCMDSECT(A, IA, node, g_cs.line, g_cs.resume);
}

void DoTitle(Real* A, int32_t* IA) {
  std::string_view t2 = TOKEN(2);
  // The @ form needs no further input line, so it is handled before the COMMAND-section test and
  // works there too.
  if (!t2.empty() && t2[0] == '@') {
    TSTRSUBS(A, IA, tok.itokst[2] + 1, tok.itokst[3] - 1, 2);
    tok.badtok = 0;
    return;
  }
  if (prg.itacmd == 1) {
    RAISE(109);
    return;
  }
  std::string line;
  if (prg.ikbinp == 1) {
    ConWrite(" (esc to abort) (return to clear)\n");
    ConWrite(txt::TrimRight(" TITLE:" + prg.title) + "\n");
    ConWrite(" new title>");
    ConFlush();
    LINEEDIT(A, IA);
    if (kin.iesced) return;
    line = tok.inplin;
  } else {
    // In a data file the title is the line after the command, so it is consumed here and never
    // dispatched.
    NEXTLINE(A, IA);
    if (ERRFLG()) return;
    line = tok.inplin;
    if (prg.iecho) ConWrite(txt::TrimRight(" >" + line.substr(0, 77)) + "\n");
  }
  if (prg.ilogon) LogWriteLine(" >" + line.substr(0, 77));
  // At most 79 characters are kept, which leaves column 80 blank.
  prg.title = txt::Pad(line.substr(0, 79), 80);
}

// Three forms: a number waits that many seconds, "key" waits for a key, and the plain form gives
// input to the keyboard until CONTINUE.
void DoPause() {
  int n = 0;
  KWMATCH("key %", 2, n);
  bool isKey = tok.badtok == 0;
  long long secs = 0;
  std::string_view t2 = TOKEN(2);
  if (!t2.empty() && ff::ReadInt(t2, secs)) {
    ConWrite(" Reading of data file has been PAUSED for" + ff::I(secs, 6) + " seconds\n");
    ConFlush();
    auto secondsOfDay = [] {
      time_t now = time(nullptr);
      struct tm tm {};
      localtime_r(&now, &tm);
      return std::pair<int, long>(tm.tm_hour, tm.tm_hour * 3600L + tm.tm_min * 60 + tm.tm_sec);
    };
    auto [startHour, start] = secondsOfDay();
    for (;;) {
      // This poll does not wait. ESC also drops the CALL files, while a space only ends the pause
      // early.
      int key = PAUSEKEY(1);
      if (key == 27) {
        CALLRSET();
        break;
      }
      if (key == 32) break;
      auto [hour, nowSec] = secondsOfDay();
      // Seconds of the day start again at midnight, where the difference would turn negative; the
      // drop in the hour ends the wait there.
      if (nowSec - start > secs || hour < startHour) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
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
    return;
  }
  CLRERR();
  // The CALL stack is left alone, so CONTINUE only has to clear ikbinp and ipause for reading to
  // go on at the next line of the file.
  prg.ikbinp = 1;
  prg.ipause = 1;
  PAGELINE(" Reading of data file has been paused");
  PAGELINE(" type CONTINUE to resume reading of data file");
}


// Repeats the plot line last kept by SavePlotLine on the device in ihcdev. A file name given with
// the command replaces plotfn, and a plot file still open is closed first.
void DoCopy(Real* A, int32_t* IA) {
  gdev.ipldev = gdev.ihcdev;
  int k = 2;
  RESTARG(A, IA, k);
  if (tok.lenarg > 0) {
    gdev.plotfn = txt::Pad(STRARGTXT(), 80);
    if (gdev.plotFileOpen) PLOTFCLOSE();
  }
  // The command's own argument must be read before this call, which overwrites the current tokens
  // with the saved ones.
  RESTPLOTLINE();
  tok.inplin = tok.toktxt.substr(0, 80);
  PLOTCMD(A, IA);
  SavePlotLine();
}

void DoDump(Real* A, int32_t* IA) {
  int32_t first = 0, last = 0, mode = 0;
  if (!DUMPARGS(A, IA, first, last, mode)) return;
  DUMPCMD(A, IA, first, last, mode);
  CLRERR();
}

void DoFrontEnd(Real* A, int32_t* IA) {
  (void)A;
  (void)IA;
  int n = 0;
  int mode = 2;
  // Token 1 "slope" gives mode 3 at once. Otherwise the mode is the position of token 2 in the
  // word list, so "drav off" gives 1 and "drav record" 4; a missing or unknown word gives 2.
  KWMATCH(kFrontEndWords, 1, n);
  if (tok.badtok == 0 && n == 3) {
    prg.islope = 1;
    mode = 3;
  } else {
    KWMATCH(kFrontEndWords, 2, n);
    mode = tok.badtok == 0 ? n : 2;
  }
  const char* env = std::getenv("DRAV");
  std::string path = txt::Pad(env ? env : "", 80);
  int pos = 0;
  KWFIND("nojit %", pos);
  CLRERR();
  SetDravMode(path, mode, pos > 0 ? 1 : 0, prg.prgdir);
}

// STOP and QUIT: close everything and end the process.
void DoStop() {
  FRAMECLOSE();
  PROGRAMEND(0);
}

}  // namespace

void SavePlotLine() {
  prg.pltsav = tok.toktxt;
  std::copy(std::begin(tok.itokst), std::end(tok.itokst), std::begin(prg.itksav));
  prg.pltntok = tok.ntoken;
}

// Puts back the token text, starts and count together, since the starts only fit the text they
// were made from. With nothing saved yet the text is 2000 blanks.
void RESTPLOTLINE() {
  tok.toktxt = prg.pltsav.empty() ? std::string(2000, ' ') : prg.pltsav;
  std::copy(std::begin(prg.itksav), std::end(prg.itksav), std::begin(tok.itokst));
  tok.ntoken = prg.pltntok;
}

void FRAMECLOSE() {
  // The open data file is dropped before CALLEXIT deletes the scratch files.
  if (prg.ikbinp == 0) CALLRSET();
  if (LogIsOpen()) {
    LogWriteLine(" * MURA log-file closed " + DATETXT());
    LogClose();
    prg.ilogop = 0;
  }
  HISFCLOSE();
  if (gdev.plotFileOpen) PLOTFCLOSE();
  CALLEXIT();
  OVFCLOSE();
  HISCLOSE();
}

// In an embedded run this returns to its caller, and CMDLOOP leaves at its next test of
// stopRequested; code after a call must allow for that.
void PROGRAMEND(int status) {
  if (prg.embedded) {
    prg.stopRequested = true;
    return;
  }
  ConFlush();
  std::exit(status);
}

int DISPATCH(Real* A, int32_t* IA) {
  int n = 0;
  KWGET(kCommandDictionary, 1, n);
  if (tok.nomore) return 0;  // empty line, comment or help listing
  if (tok.badtok) {
    TaloFallback(A, IA);
    return 0;
  }
  // n is the word's position in kCommandDictionary counted from 1, so the case numbers must move
  // with any change of order there.
  switch (n) {
    case 1: GRIDCMD(A, IA); break;
    case 2: INITCMD(A, IA); break;
    case 3: PRINTCMD(A, IA); break;
    case 4: MODEL(A, IA); break;
    case 5: APPLYCMD(A, IA, 1); break;
    case 6:
    case 35:
      prg.isolve = 0;
      STEPCMD(A, IA);
      break;
    case 7: FIXFREE(A, IA, 1); break;
    case 8: PROP(A, IA); break;
    case 9:  // NEW
      // CALLRSET puts input back at the keyboard, so NEW typed during a pause passes the test
      // below even inside a COMMAND section.
      if (prg.ipause) {
        CALLRSET();
        prg.ipause = 0;
      }
      cfg.icfdone = 0;
      TFCLOSE(A, IA);
      if (prg.itacmd == 1 && prg.ikbinp == 0) {
        RAISE(109);
        break;
      }
      return 1;
    case 10: TABLECMD(A, IA); break;
    case 11:
    case 34: DoStop(); break;
    case 12: FIXFREE(A, IA, 2); break;
    case 13: break;
    case 14: SETCMD(A, IA); break;
    case 15: SAVRES(A, IA, 1); break;
    case 16:
      if (prg.itacmd == 1 && prg.ipause == 0) {
        RAISE(109);
        break;
      }
      TFCLOSE(A, IA);
      DLLFREE(A, IA);
      SAVRES(A, IA, 2);
      // The corner offsets follow whatever grid the restore left, even a failed one.
      CORNOFF(A, IA);
      break;
    case 17:
      if (prg.ipause) {
        if (prg.itacmd == 1) {
          RAISE(109);
          break;
        }
        CALLRSET();
        prg.ipause = 0;
      }
      CALLPUSH(A, IA);
      // Only a CALL that succeeded counts; otherwise the loop would read from a file that was not
      // opened.
      if (!ERRFLG() && prg.itacmd == 1) g_cs.callCount += 1;
      break;
    case 18:
    case 49:
      CALLPOP(A, IA);
      if (!ERRFLG() && prg.itacmd == 1 && g_cs.callCount > 0) g_cs.callCount -= 1;
      break;
    case 19:
      gdev.ipldev = 1;
      PLOTCMD(A, IA);
      SavePlotLine();
      break;
    case 20: WINDOWCM(A, IA); break;
    case 21: WATERCMD(A, IA); break;
    case 22:
      prg.isolve = 1;
      STEPCMD(A, IA);
      break;
    case 23: GENCMD(A, IA); break;
    case 24: DoTitle(A, IA); break;
    case 25:
    case 50:
    case 51: DoFrontEnd(A, IA); break;
    case 26: SCLINECM(A, IA); break;
    case 27: HISCMD(A, IA); break;
    case 28: STRUCMD(A, IA); break;
    case 29: MARKCMD(A, IA, 1); break;
    case 30: MARKCMD(A, IA, 2); break;
    case 31: INTCMD(A, IA); break;
    case 32: ATTCMD(A, IA); break;
    case 33: SYSCMD(A, IA); break;
    case 36:
      CONFCMD(A, IA);
      // Marks the configuration as complete, so that the next CONFCMD starts from the defaults
      // instead of adding to it.
      if (!ERRFLG()) cfg.icfdone = 1;
      break;
    case 37: MOVIECMD(A, IA); break;
    case 38:
      if (prg.itacmd == 1) {
        RAISE(109);
        break;
      }
      TDEFINE(A, IA);
      break;
    case 39: APPLYCMD(A, IA, 2); break;
    case 40: GROUPCMD(A, IA); break;
    case 41: TRACKCMD(A, IA); break;
    case 42: IEBCMD(A, IA); break;
    case 43: TOPTCMD(A, IA); break;
    case 44: DoPause(); break;
    case 45:
      prg.ikbinp = 0;
      prg.ipause = 0;
      break;
    case 46: DoCopy(A, IA); break;
    case 47: DoDump(A, IA); break;
    case 48: LABELCMD(A, IA, 2); break;
    default: break;
  }
  return 0;
}

int CMDLOOP(Real* A, int32_t* IA) {
  prg.itacmd = 0;
  g_cs = CommandSection{};
  if (prg.inicall == 1) {
    prg.ipause = 0;
    if (IsDravAttached()) {
      prg.inicall = 0;
      prg.istart = 0;
    } else {
      TOKENIZE(A, IA);
      int n = 0;
      KWMATCH(kFrontEndWords, 1, n);
      // Words 3 and 5, "slope" and "drav", are run as a command; with anything else the line from
      // INITCALL is called as a start-up file.
      if (!ERRFLG() && tok.badtok == 0 && (n == 3 || n == 5)) {
        prg.inicall = 0;
        prg.istart = 0;
        if (DISPATCH(A, IA)) return 0;
      } else {
        CLRERR();
        tok.inplin = INITCALL();
        TOKENIZE(A, IA);
        CALLPUSH(A, IA);
        // Error 16, a file that cannot be opened, is dropped here: the start-up file is optional.
        // Other errors stay for the report below.
        if (ERRFLG() && errs.iercod == 16) errs.ierflg = 0;
        prg.inicall = 0;
        prg.istart = 0;
      }
    }
  }

  for (;;) {
    if (prg.stopRequested) return 1;
    // 1. Continuation.
    tok.icontp = 0;
    // icontn, set while the previous line was tokenized, becomes icontp for this one, telling
    // TOKENIZE to add to the tokens it has.
    if (tok.icontn) {
      tok.icontp = 1;
      tok.icontn = 0;
    }
    // 2. Pending error.
    if (ERRFLG()) {
      // An error abandons the COMMAND section, and the suspended function is not resumed.
      prg.itacmd = 0;
      g_cs.callCount = 0;
      ERRREPT(A, IA);
    }
    // 3. Line source.
    bool echo = false;
    bool keyboard = false;
    // The order of these tests matters: a pause comes before a called file, and a called file
    // before the section's own lines, even when those are used up.
    if (prg.itacmd == 1 && prg.ipause == 1) {
      keyboard = true;
    } else if (prg.itacmd == 1 && g_cs.callCount > 0) {
      NEXTLINE(A, IA);
      if (ERRFLG()) continue;
      echo = prg.iecho != 0;
    } else if (prg.itacmd == 1 && g_cs.line == 0) {
      // The section has run out, so the function goes on from its resume node. It may suspend
      // again at another section, which is then set up in the same way.
      prg.itacmd = 0;
      int32_t node = g_cs.resume;
      int32_t suspended = 0;
      TEXEC(A, IA, node, suspended, 0);
      if (ERRFLG()) continue;
      if (suspended) {
        prg.itacmd = 1;
        TCMDSECT(A, IA, node, g_cs.line, g_cs.resume);
      }
      continue;
    } else if (prg.itacmd == 1) {
      // Polled before each stored line so that ESC can break a long section; it then drops the
      // files, the section and the suspended function together.
      ESCCHK();
      if (ERRFLG()) {
        if (prg.ikbinp == 0 || g_cs.callCount > 0) CALLRSET();
        g_cs = CommandSection{};
        prg.itacmd = 0;
        prg.ikbinp = 1;
        TRESETAC(A, IA);
        continue;
      }
      TSTRLINE(A, IA, g_cs.line);
      echo = prg.iecho != 0;
    } else if (prg.ikbinp == 1) {
      keyboard = true;
    } else {
      NEXTLINE(A, IA);
      if (ERRFLG()) continue;
      echo = prg.iecho != 0;
    }
    if (keyboard) {
      Prompt();
      LINEEDIT(A, IA);
      if (kin.inputEnded) {
        // The end of standard input acts as STOP.
        if (prg.embedded) {
          kin.inputEnded = false;
          return 1;
        }
        DoStop();
        return 1;
      }
    }
    // 4. Echo.
    if (echo) EchoInputLine();
    // 5.
    prg.lstlin = txt::Pad(tok.inplin, 80);
    // 6. Tokenize.
    TOKENIZE(A, IA);
    if (ERRFLG()) continue;
    // A line that is to be continued is not dispatched; the next pass reads the rest first.
    if (tok.icontn) continue;
    tok.icontp = 0;
    // 7. Dispatch.
    if (DISPATCH(A, IA)) return 0;
  }
}
