// Command loop and dispatch.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "app/errrept.h"
#include "bridge/bridge.h"
#include "frame/alloc.h"
#include "app/cmdtable.h"
#include "app/commands.h"
#include "frame/callfile.h"
#include "frame/console.h"
#include "frame/datetime.h"
#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/mainarray.h"
#include "app/loopcmds.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "app/startup.h"
#include "frame/stateregistry.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "graphics/graphics.h"
#include "graphics/pspage.h"
#include "platform/terminal.h"
#include "plot/plot.h"
#include "records/gpb.h"
#include "state/history.h"
#include "talo/talo.h"

namespace {

// COMMAND-section state of the loop.
struct CommandSection {
  int32_t line = 0;       // next packed COMMAND-section line record (0 = exhausted)
  int32_t resume = 0;     // node at which the suspended function goes on
  bool operator==(const CommandSection&) const = default;
};

CommandSection g_cs;

// A command that runs out of memory outside the main array fails with the memory error
// instead of ending the program. A plot file it opened belongs to a plot that never reached
// its end: it is dropped, and an older file of its name stays as it was.
template <class F>
void Guarded(F&& run) {
  const bool plotFileBefore = PlotUnit() != nullptr;
  try {
    run();
  } catch (const std::bad_alloc&) {
    if (!plotFileBefore && PlotUnit() != nullptr) PlotUnitDiscard();
    RAISE(err::kMemory);
  }
}

void EchoInputLine() {
  PAGELINE(" >" + tok.inplin.substr(0, 77));
}

void Prompt() {
  if (!IsDravAttached()) {
    ConWrite("\rmura:");
    ConFlush();
  }
}

void TaloFallback(Real* A, int32_t* IA) {
  int32_t sym = 0;
  TSYMTOK(A, IA, 1, sym);
  if (tok.badtok) {
    RAISE(err::kNotRecognized);
    return;
  }
  int32_t node = TSYMFNHDR(A, IA, sym);
  if (node == 0) {
    TERROR(terr::kNotAFunction, 0);
    return;
  }
  int32_t suspended = 0;
  TEXEC(A, IA, node, suspended, 0);
  if (ERRFLG()) return;
  if (!suspended) return;
  if (prg.itacmd == 1) {
    prg.itacmd = 0;
    TRESETAC(A, IA);
    RAISE(err::kRecursiveCommands);
    return;
  }
  prg.itacmd = 1;
  TCMDSECT(A, IA, node, g_cs.line, g_cs.resume);
}

}  // namespace

void FRAMECLOSE() {
  if (prg.ikbinp == 0) CALLRSET();
  // A TALO file still open is closed as TALO's close does: its lines stay under its name.
  TFCLOSE(marr.A, marr.IA);
  if (LogIsOpen()) {
    LogWriteLine(" * MURA log-file closed " + DATETXT());
    LogClose();
    prg.ilogop = 0;
  }
  HISFCLOSE();
  // A plot file open now belongs to a plot that never ended: the older file stays.
  if (gdev.plotFileOpen != 0 || PlotUnit() != nullptr) PlotUnitDiscard();
  CALLEXIT();
  OVFCLOSE();
  HISCLOSE();
}

void PROGRAMEND(int status) {
  if (prg.embedded) {
    prg.stopRequested = true;
    return;
  }
  ConFlush();
  std::exit(status);
}

StateObject CommandSectionState() { return StateObjectOf<g_cs>(); }

int DISPATCH(Real* A, int32_t* IA) {
  int n = 0;
  KWGET(kCommandDictionary, 1, n);
  if (tok.nomore) return 0;  // empty line, comment or help listing
  if (tok.badtok) {
    Guarded([&] { TaloFallback(A, IA); });
    return 0;
  }
  if (n < 1 || n > kCommandCount) return 0;
  const CommandEntry& c = CommandTable()[static_cast<size_t>(n - 1)];
  if ((c.flags & kCmdNoSection) && prg.itacmd == 1 && !((c.flags & kCmdPauseAllows) && prg.ipause != 0)) {
    RAISE(err::kNotFromTalo);
    return 0;
  }
  if (c.handler) Guarded([&] { c.handler(A, IA); });
  return (c.flags & kCmdEndsPass) && !ERRFLG() ? 1 : 0;
}

int CMDLOOP(Real* A, int32_t* IA) {
  prg.itacmd = 0;
  g_cs = CommandSection{};
  cst.sectionCalls = 0;
  if (prg.inicall == 1) {
    prg.ipause = 0;
    if (IsDravAttached()) {
      prg.inicall = 0;
      prg.istart = 0;
    } else {
      TOKENIZE(A, IA);
      int n = 0;
      KWMATCH(kFrontEndWords, 1, n);
      if (!ERRFLG() && tok.badtok == 0 && (n == 3 || n == 5)) {
        prg.inicall = 0;
        prg.istart = 0;
        if (DISPATCH(A, IA)) return 0;
      } else {
        CLRERR();
        tok.inplin = INITCALL();
        TOKENIZE(A, IA);
        CALLPUSH(A, IA);
        if (ERRFLG() && errs.iercod == err::kCannotOpen) {
          errs.ierflg = 0;
          errs.iername[0] = '\0';
        }
        prg.inicall = 0;
        prg.istart = 0;
      }
    }
  }

  for (;;) {
    if (prg.stopRequested) return 1;
    if (ConStopSignal() != 0) {
      StopCmd(A, IA);
      return 1;
    }
    // 1. Continuation.
    tok.icontp = 0;
    if (tok.icontn) {
      tok.icontp = 1;
      tok.icontn = 0;
    }
    // 2. Pending error.
    if (ERRFLG()) {
      // A failed command abandons the COMMAND section and the functions it suspended.
      if (prg.itacmd == 1) TRESETAC(A, IA);
      prg.itacmd = 0;
      cst.sectionCalls = 0;
      // Without memory even for the message, the error is dropped rather than the run.
      Guarded([&] { ERRREPT(A, IA); });
      errs.ierflg = 0;
    }
    // 3. Line source.
    tok.lincut = 0;
    bool echo = false;
    bool keyboard = false;
    if (prg.itacmd == 1 && prg.ipause == 1) {
      keyboard = true;
    } else if (prg.itacmd == 1 && cst.sectionCalls > 0) {
      // A file CALLed from the section: its end acts as RETURN (CALLPOP counts it off), and
      // once the last of them has ended the section goes on. A line continued with '&'
      // takes the next line as NEXTLINE gives it: the enclosing file's, or a blank one
      // at the end of the section's own file.
      if (tok.icontp == 1) {
        NEXTLINE(A, IA);
        if (ERRFLG()) continue;
      } else if (NextFileLine(A, IA) != 0) {
        continue;
      }
      echo = prg.iecho != 0;
    } else if (prg.itacmd == 1 && g_cs.line == 0) {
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
      ESCCHK();
      if (ERRFLG()) {
        if (prg.ikbinp == 0 || cst.sectionCalls > 0) CALLRSET();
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
        StopCmd(A, IA);
        return 1;
      }
    }
    // 4. Echo.
    if (echo) EchoInputLine();
    // A line cut at 80 columns is never run in part.
    if (tok.lincut) {
      tok.lincut = 0;
      RAISE(err::kLineTooLong);
      continue;
    }
    // 5.
    prg.lstlin = txt::Pad(tok.inplin, 80);
    // 6. Tokenize.
    TOKENIZE(A, IA);
    if (ERRFLG()) continue;
    if (tok.icontn) continue;
    tok.icontp = 0;
    // 7. Dispatch.
    if (DISPATCH(A, IA)) return 0;
  }
}
