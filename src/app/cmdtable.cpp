// The command table and its check against the command dictionary.
#include "app/cmdtable.h"

#include <array>

#include "app/commands.h"
#include "app/loopcmds.h"
#include "boundary/applied.h"
#include "boundary/ieb.h"
#include "flow/track.h"
#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/program.h"
#include "grid/fixfree.h"
#include "grid/generate.h"
#include "grid/gridmake.h"
#include "grid/group.h"
#include "grid/init.h"
#include "grid/prop.h"
#include "grid/table.h"
#include "grid/water.h"
#include "interface/attach.h"
#include "interface/interface.h"
#include "listing/listing.h"
#include "plot/plot.h"
#include "records/gpb.h"
#include "cycle/cycle.h"
#include "state/history.h"
#include "state/savefile.h"
#include "state/set.h"
#include "structure/structure.h"
#include "talo/talo.h"

namespace {

// Handlers that take a mode, or set a loop word first.
void ApplyCmd(Real* A, int32_t* IA) { APPLYCMD(A, IA, 1); }
// INTERIOR runs the same routine as APPLY; only the last argument, 2 against 1, tells APPLYCMD
// which word was typed. FIX/FREE and MARK/UNMARK are paired the same way.
void InteriorCmd(Real* A, int32_t* IA) { APPLYCMD(A, IA, 2); }
void FixCmd(Real* A, int32_t* IA) { FIXFREE(A, IA, 1); }
void FreeCmd(Real* A, int32_t* IA) { FIXFREE(A, IA, 2); }
void MarkCmd(Real* A, int32_t* IA) { MARKCMD(A, IA, 1); }
void UnmarkCmd(Real* A, int32_t* IA) { MARKCMD(A, IA, 2); }
void LabelCmd(Real* A, int32_t* IA) { LABELCMD(A, IA, 2); }
void SaveCmd(Real* A, int32_t* IA) { SAVRES(A, IA, 1); }
// Serves both "step" and "cycle". The flag is cleared before the call because prg outlives the
// command: after a SOLVE it would still be 1 when STEPCMD starts.
void StepCmd(Real* A, int32_t* IA) {
  prg.isolve = 0;
  STEPCMD(A, IA);
}
void SolveCmd(Real* A, int32_t* IA) {
  prg.isolve = 1;
  STEPCMD(A, IA);
}
void ConfigCmd(Real* A, int32_t* IA) {
  CONFCMD(A, IA);
  // Set only on success, and after CONFCMD, which reads the old value: a 1 left by an earlier
  // CONFIG makes it go back to the standard configuration before taking the new options. So
  // "config gwflow" followed by "config dynamic" ends with dynamic alone. SETDFLT also skips the
  // start-up report while this is 1.
  if (!ERRFLG()) cfg.icfdone = 1;
}

// DISPATCH runs row n - 1 for word n, so "grid" is word 1 and row 0. The "____" row has no handler
// but must stay, as it holds number 13 and keeps the later rows in step.
constexpr auto kTable = std::to_array<CommandEntry>({
    {"grid", GRIDCMD, 0},
    {"initialize", INITCMD, 0},
    {"print", PRINTCMD, 0},
    {"model", MODEL, 0},
    {"apply", ApplyCmd, 0},
    {"step", StepCmd, 0},
    {"fix", FixCmd, 0},
    {"property", PROP, 0},
    {"new", NewCmd, kCmdEndsPass},
    {"table", TABLECMD, 0},
    {"stop", StopCmd, 0},
    {"free", FreeCmd, 0},
    {"____", nullptr, 0},
    {"set", SETCMD, 0},
    {"save", SaveCmd, 0},
    {"restore", RestoreCmd, kCmdNoSection | kCmdPauseAllows},
    {"call", CallCmd, 0},
    {"return", ReturnCmd, 0},
    {"plot", PlotCmd, 0},
    {"window", WINDOWCM, 0},
    {"water", WATERCMD, 0},
    {"solve", SolveCmd, 0},
    {"generate", GENCMD, 0},
    {"title", TitleCmd, 0},
    {"gui", FrontEndCmd, 0},
    {"scline", SCLINECM, 0},
    {"history", HISCMD, 0},
    {"structure", STRUCMD, 0},
    {"mark", MarkCmd, 0},
    {"unmark", UnmarkCmd, 0},
    {"interface", INTCMD, 0},
    {"attach", ATTCMD, 0},
    {"system", SYSCMD, 0},
    {"quit", StopCmd, 0},
    {"cycle", StepCmd, 0},
    {"configure", ConfigCmd, 0},
    {"movie", MOVIECMD, 0},
    {"define", TDEFINE, kCmdNoSection},
    {"interior", InteriorCmd, 0},
    {"group", GROUPCMD, 0},
    {"track", TRACKCMD, 0},
    {"ieboundary", IEBCMD, 0},
    {"optimize", TOPTCMD, 0},
    {"pause", PauseCmd, 0},
    {"continue", ContinueCmd, 0},
    {"copy", CopyCmd, 0},
    {"_dump", DumpCmd, 0},
    {"label", LabelCmd, 0},
    {"_", ReturnCmd, 0},
    {"drav", FrontEndCmd, 0},
    {"slope", FrontEndCmd, 0},
});

// One row per word of the dictionary, and the table's words are the dictionary's words,
// in order.
static_assert(kTable.size() == kCommandCount, "command table and command dictionary differ in length");
// Equal lengths alone would let two swapped rows through, and DISPATCH would then run the wrong
// handler for both words.
static_assert(RowsSpellDictionary(kTable, kCommandDictionary),
              "command table and command dictionary differ");

}  // namespace

// The span views static storage, so it stays valid for the whole run. Indexing it is unchecked;
// DISPATCH first rejects numbers outside 1 to kCommandCount.
std::span<const CommandEntry> CommandTable() { return kTable; }
