// The state registry's table: every global record, in the order the defaults of a pass
// reset them. Pass records go back to their member initializers (scalars to their start
// values) unless a row names its own reset; run records are set once when the run starts
// (the in-process session also resets them through the table).
#include "frame/stateregistry.h"

#include <concepts>
#include <cstring>
#include <type_traits>

#include "boundary/applied.h"
#include "boundary/apstate.h"
#include "bridge/drav.h"
#include "boundary/boundary.h"
#include "boundary/dynstep.h"
#include "bridge/dravplot.h"
#include "flow/flow.h"
#include "flow/gwflow.h"
#include "flow/thermal.h"
#include "flow/tpflow.h"
#include "frame/alloc.h"
#include "frame/callfile.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "frame/filename.h"
#include "app/loopcmds.h"
#include "frame/mainarray.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "app/startup.h"
#include "frame/tokens.h"
#include "graphics/appearance.h"
#include "graphics/device.h"
#include "graphics/dxf.h"
#include "graphics/graph.h"
#include "graphics/graphics.h"
#include "graphics/hardcopy.h"
#include "graphics/hpgl.h"
#include "graphics/kernel.h"
#include "graphics/legend.h"
#include "graphics/psmeta.h"
#include "graphics/pspage.h"
#include "graphics/record.h"
#include "graphics/screen.h"
#include "graphics/wdcopy.h"
#include "grid/random.h"
#include "grid/range.h"
#include "grid/zonegeom.h"
#include "interface/interface.h"
#include "listing/listing.h"
#include "listing/zonequant.h"
#include "models/hystdamp.h"
#include "models/hysttab.h"
#include "models/modelif.h"
#include "models/saverec.h"
#include "models/plugin.h"
#include "platform/files.h"
#include "platform/hcpage.h"
#include "platform/plotwin.h"
#include "platform/settings.h"
#include "platform/terminal.h"
#include "plot/contour.h"
#include "plot/failplot.h"
#include "plot/grafmode.h"
#include "plot/plot.h"
#include "plot/plotcmd.h"
#include "plot/pstress.h"
#include "records/mechstate.h"
#include "cycle/cycle.h"
#include "cycle/fos.h"
#include "cycle/solvecommand.h"
#include "records/gpb.h"
#include "solver/mechsolve.h"
#include "state/history.h"
#include "state/set.h"
#include "structure/selforce.h"
#include "structure/splot.h"
#include "structure/structure.h"
#include "talo/intrinsic_run.h"
#include "talo/talo.h"
#include "talo/talostate.h"
#include "talo/tcompact.h"
#include "talo/tsocket.h"

namespace {

using stateops::ToDefaults;

// Builds the row of a record that can be named at compile time. The object is a template argument,
// so its address, size and type-erased copy, destroy and compare functions all come from that one
// name and cannot disagree. Keep is an optional function for fields that outlive a reset, and
// covers names further state that belongs with the row.
template <auto& Obj, auto Keep = nullptr>
constexpr StateRecord Row(std::string_view name, std::string_view owner, Persist persist, Life life,
                          std::string_view note, StateRoutine reset, StateRoutine rebuild,
                          std::string_view covers = {}) {
  using T = std::remove_cvref_t<decltype(Obj)>;
  using O = stateops::Ops<T>;
  // The row stores O::Same, which compares two objects of the type; a record without operator==
  // stops the build here with a readable message.
  static_assert(std::equality_comparable<T>, "a registered record compares by value");
  // The values are positional. Name and owner share a type, as do reset and rebuild, so swapping
  // such a pair would still compile.
  return StateRecord{name, owner, persist, life, note, reset, rebuild, &Obj, sizeof(T), &O::Copy, &O::Destroy,
                     &O::Same, Keep, covers};
}

// A row of a record kept in its owner's .cpp file; with `own` false its reset is done
// elsewhere (the note says where).
StateRecord FileRow(StateObject o, std::string_view name, std::string_view owner, Persist persist, Life life,
                    std::string_view note, bool own = true) {
  // The StateObject brings the address, size and functions along, so the record's type can stay
  // private to its owner's .cpp file. With own false the reset is null and ResetPassState passes
  // the row by, while the data can still be copied and compared. The model catalogue uses this:
  // MAINPASSINIT builds it after SETDFLT. No row made here has a rebuild routine.
  return StateRecord{name, owner, persist, life, note, own ? o.reset : nullptr, nullptr, o.data, o.bytes,
                     o.copy, o.destroy, o.same, nullptr, {}};
}

// A row of state that stays in its .cpp file and is only reset (platform handles and
// what a test hook or a device leaves behind).
constexpr StateRecord ResetRow(std::string_view name, std::string_view owner, Persist persist, Life life,
                               std::string_view note, StateRoutine reset, std::string_view covers = {}) {
  // Such a row has a null data pointer, size 0 and no copy, destroy or compare function, so code
  // that walks the table for the data has to test for that before it calls them.
  return StateRecord{name, owner, persist, life, note, reset, nullptr, nullptr, 0, nullptr, nullptr, nullptr,
                     nullptr, covers};
}

// Rows by kind; the name is the record's own.
#define PASS(obj, owner, persist, note) \
  Row<obj>(#obj, owner, persist, Life::kPass, note, &ToDefaults<obj>, nullptr)
// The keep function is given twice: to ToDefaults, so that the reset spares the field, and to Row,
// so that the record carries it as well.
#define PASS_KEEP(obj, keep, owner, persist, note) \
  Row<obj, keep>(#obj, owner, persist, Life::kPass, note, &ToDefaults<obj, keep>, nullptr)
// For records whose reset or rebuild is a routine of their own; either may be nullptr. The last
// argument is optional: __VA_OPT__ puts in the comma only when a covers text follows, so the tls
// row ends after its note and covers takes its empty default.
#define PASS_BY(obj, reset, rebuild, owner, persist, note, ...) \
  Row<obj>(#obj, owner, persist, Life::kPass, note, reset, rebuild __VA_OPT__(, ) __VA_ARGS__)
// Life::kRun keeps the record out of ResetPassState, which is how it lives on over NEW.
#define RUN(obj, owner, persist, note) \
  Row<obj>(#obj, owner, persist, Life::kRun, note, &ToDefaults<obj>, nullptr)
// Unlike in PASS_BY, covers is a required argument here, so a row with nothing to name passes {},
// as ovf and marr do. The rebuild routine is fixed at nullptr.
#define RUN_BY(obj, reset, owner, persist, note, covers) \
  Row<obj>(#obj, owner, persist, Life::kRun, note, reset, nullptr, covers)

// A pass record held once per thread (thread_local): the row is the main thread's copy.
template <class T>
StateRecord ThreadRow(T& obj, std::string_view name, std::string_view owner, Persist persist,
                      std::string_view note, StateRoutine reset) {
  // The address of a thread_local object is not a compile-time constant, so it comes in as a
  // function argument and the table is filled when the program starts. The data pointer therefore
  // names the copy of the thread that built the table, whereas a reset routine writes to the copy
  // of the thread that calls it.
  return StateRecord{name,      owner,         persist,          Life::kPass,
                     note,      reset,         nullptr,          &obj,
                     sizeof(T), &stateops::Ops<T>::Copy, &stateops::Ops<T>::Destroy, &stateops::Ops<T>::Same,
                     nullptr,     {}};
}

// SOLVE synchronize survives NEW.
void KeepSynch(void* into, const void* from) {
  // Moves one field between two SolveControl objects. The casts check nothing, so this function
  // may be given with the sc row and no record of another type. With isynch at 1 before a reset,
  // sc has its start values afterwards except that isynch is still 1.
  static_cast<SolveControl*>(into)->isynch = static_cast<const SolveControl*>(from)->isynch;
}

// A block fresh from the allocator is zero already: clearing it would only make every
// page of it resident.
void ZeroMainArray(Real* A, int32_t* IA) {
  // This routine reads the flag but does not lower or raise it, so the flag's owner has to drop it
  // once the block has been written to.
  if (marr.zeroed) return;
  // Entries count from 1, so the clear runs from A[1] to A[mainsz] and leaves A[0] alone. The
  // product is formed in size_t: 300000000 entries of 8 bytes are 2400000000 bytes, more than a
  // 32-bit int can hold.
  std::memset(A + 1, 0, sizeof(Real) * static_cast<size_t>(marr.mainsz));
  // The two views may share one block. If they start at the same address, the clear above has
  // already covered IA and a second one would be wasted work.
  if (static_cast<void*>(IA) != static_cast<void*>(A))
    std::memset(IA + 1, 0, sizeof(int32_t) * static_cast<size_t>(marr.mainsz));
}

// A thread_local object cannot be a template argument, so ToDefaults is not available for zpf,
// udmmode and errs, and each has a small routine instead. The assignment reaches the calling
// thread's copy and no other.
void ResetPairFlags(Real*, int32_t*) { zpf = ZonePairFlags{}; }

// The start value is a named mode, so a change of the enumeration's numbering does not disturb the
// reset.
void ResetUdmMode(Real*, int32_t*) { udmmode = ModelService::kInitialise; }

// The array row runs earlier in the same pass, so the handles in the zones' words are already zero
// at this point. The objects on the heap have to be released without their help.
void ResetHysteresis(Real*, int32_t*) { HYSTRESET(); }

// Serves two rows: besides the hst values it deletes the scratch file and closes the history file,
// which is why the hfs row has a null reset.
void ResetHistories(Real*, int32_t*) { HistoryDefaults(); }

// The parser flags need CLRERR because tok is a run record: it carries the NEW line into the next
// pass and is not reset with the pass.
void ResetErrors(Real*, int32_t*) {
  errs = ErrorState{};
  CLRERR();
}

// Run resets: each also closes or gives back what its record holds open.
void StartSeeds(Real*, int32_t*) { RANDRESET(); }

void StartPlotFile(Real*, int32_t*) {
  // gdev names the open plot file, so the unit is discarded while that record is still intact.
  // With no unit open there is nothing to discard.
  if (PlotUnit() != nullptr) PlotUnitDiscard();
  gdev = GraphicsDeviceState{};
}

// The window is closed first and its flags are reset last, because iwinop and igron follow the
// window; reset earlier, they could be changed again by the closing.
void StartPlotWindow(Real*, int32_t*) {
  PlotWindowShutdown();
  PlotWindowSetDisplay(nullptr);
  scrf = ScreenFlags{};
}

// The front end in use and the gathered pen path are kept outside drav, in the bridge's own files.
// Resetting the record alone would leave them behind, hence the two calls before it.
void StartFrontEnd(Real*, int32_t*) {
  DravSetFrontEnd(nullptr);
  DravPlotReset();
  drav = DravConnection{};
}

// Recording is switched off before the recorded lines are cleared, so that nothing is added to
// them afterwards.
void StartPlotDevices(Real*, int32_t*) {
  RecordScreen(false);
  PlotRecordClear();
  // Both ends are included, so codes 1 to 7 each lose the device a test may have put in. A new
  // device code above 7 needs this bound raised as well.
  for (int32_t code = 1; code <= 7; ++code) SetPlotDevice(code, nullptr);
}

// The page is closed only if one is open, and true asks for it to be abandoned rather than
// finished.
void StartHardCopyPage(Real*, int32_t*) {
  if (HardCopyDeviceOpen()) CloseHardCopyDevice(true);
}

// The log has a run row, so NEW leaves it open and ResetRunState closes it.
void StartLog(Real*, int32_t*) { LogClose(); }

// The capture and input queue can point into a MuraSession. Its destructor reaches this routine
// through ResetRunState, so the console is unhooked before the session's members are destroyed.
// The constructor has to set its hooks after ResetRunState for the same reason: set earlier, they
// would be removed here.
void StartConsoleHooks(Real*, int32_t*) {
  ConSetCapture(nullptr);
  ConSetInputQueue(nullptr);
  ConSetKeyQueue(nullptr);
  ConDropInterrupt();
}

// Files are closed before the record is overwritten, since cst is what knows of the CALL files
// still open. The text file and the stack's scratch file lie outside cst, so assigning a fresh
// CallStack would not close them.
void StartCallFiles(Real*, int32_t*) {
  CALLEXIT();
  TXTCLOSE();
  cst = CallStack{};
}

// Same order as for the CALL files: close first, then forget. A fresh OverflowStore over an open
// file would lose the means to close it.
void StartOverflow(Real*, int32_t*) {
  OVFCLOSE();
  ovf = OverflowStore{};
}

// From here until MainArrayAllocate succeeds again no pass reset may run, because the first pass
// row writes to the array. The MuraSession constructor keeps to this by allocating between
// ResetRunState and ResetPassState.
void StartMainArray(Real*, int32_t*) { MainArrayRelease(); }

// Open channels are closed before the port base and wait limit return to their start values, so no
// channel stays open under settings that no longer apply.
void StartSockets(Real*, int32_t*) {
  CloseAllSocketChannels();
  SetSocketPortBase(kSocketPortBase);
  SetSocketWaitLimit(0);
}

// Shared note of the rows that make up the parameter block; rows with something to add, such as sc
// and seeds, spell it out in their own text.
constexpr std::string_view kGpb = "global parameter block";
// Short names to keep the rows readable. The loops at the end do not look at this value: resets go
// by life and rebuilds by whether a routine is given.
constexpr Persist kSaved = Persist::kSaved, kTransient = Persist::kTransient, kHandles = Persist::kHandles;

// Row order is the order of execution for both resets and for the rebuild. The array is cleared by
// the first row and the plug-in model table is made in it by the last; with DLLTABIN ahead of
// ZeroMainArray, the new table would be wiped. A new row whose reset writes to the array therefore
// belongs after the first. Because FileRow and ThreadRow run at start-up, other files' static
// initializers must not count on the table being filled. After RESTORE four rows rebuild, in this
// order: tls, hst, zco and stw.
const StateRecord kRecords[] = {
    // The model itself.
    {"A, IA", "frame", kHandles, Life::kPass,
     "both views of the main array; saved: entries 1 to mfree; the plug-in instance and "
     "hysteresis words of the zones are rebuilt from their own records of the save file",
     &ZeroMainArray, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, {}},
    ResetRow("talo/tio.cpp:textUnit", "talo", kHandles, Life::kPass,
             "the open TALO text file; TFCLOSE (NEW and RESTORE close it first)", &TFCLOSE),
    PASS_BY(tls, &TALONEW, &TREOPT, "talo", kSaved,
            "TALONEW; the TALO records live in the main array, their heads in the parameter "
            "block; the TALOCALL heads are saved, the file words hold handles (closed, never "
            "restored); TREOPT compiles the optimized functions again after RESTORE"),
    // The global parameter block, member by member.
    PASS(mp, "frame", kSaved, kGpb),
    PASS(cfg, "frame", kSaved, kGpb),
    PASS(grd, "grid", kSaved, kGpb),
    PASS_KEEP(sc, &KeepSynch, "solver", kSaved, "global parameter block; isynch survives NEW"),
    PASS(mset, "state", kSaved, kGpb),
    PASS(fset, "state", kSaved, kGpb),
    PASS(dmp, "state", kSaved, kGpb),
    RUN_BY(seeds, &StartSeeds, "grid", kSaved,
           "global parameter block; set when the run starts, by SET seed and by the generator; "
           "the generator's spare Gaussian value goes with them (not saved)",
           "grid/random.cpp:gcache"),
    PASS(wat, "grid", kSaved, kGpb),
    PASS(grp, "grid", kSaved, kGpb),
    PASS(strset, "structure", kSaved, kGpb),
    PASS(ffg, "boundary", kSaved, kGpb),
    PASS(imp, "flow", kSaved, kGpb),
    PASS(dtx, "bridge", kSaved, kGpb),
    PASS(pvw, "plot", kSaved,
         "global parameter block; SAVE copies pwl, plset.iwauto and the scan lines in, RESTORE "
         "copies them back"),
    PASS(cpw, "interface", kSaved, kGpb),
    // Solver.
    PASS(scmd, "cycle", kTransient, "the current stepping command"),
    PASS(gmratio, "solver", kTransient, ""),
    PASS(axtol, "solver", kTransient, ""),
    PASS(nzupd, "solver", kTransient, ""),
    PASS(zsmsum, "solver", kTransient, ""),
    PASS(zsmmean, "solver", kTransient, ""),
    PASS(fsnmax, "solver", kTransient, ""),
    PASS(icurrec, "solver", kTransient, ""),
    FileRow(LastZoneLoopState(), "solver/zkernpl.cpp:lastLoop", "solver", kTransient, Life::kPass,
            "the outputs of the last zone loop"),
    PASS(cgp, "solver", kTransient, ""),
    PASS(imeasure, "solver", kTransient, ""),
    // Histories.
    PASS_BY(hst, &ResetHistories, &UnbindLostStructHistories, "state", kSaved,
            "scalars record: nhist, hnstep, ihsnum, ihspnt; HistoryDefaults also deletes the "
            "scratch file and closes the history file; after RESTORE a structural history "
            "whose record is gone is unbound"),
    PASS_BY(hfs, nullptr, nullptr, "state", kHandles,
            "scratch file and history file of the run: closed by the histories' reset"),
    PASS(hpo, "state", kTransient, "options of the history readers"),
    PASS(hit, "state", kTransient, "the sample iterator"),
    // Graphics and plots.
    PASS(cdev, "graphics", kTransient, ""),
    RUN(gks, "graphics", kTransient, "pen and pen track live for the run"),
    PASS(hcs, "graphics", kSaved, "scalars record: ia3pg"),
    PASS(pwl, "graphics", kTransient, "saved through pvw"),
    RUN_BY(gdev, &StartPlotFile, "graphics", kHandles,
           "start-up settings; plotFileOpen names the open plot file: closed by the run reset",
           "graphics/plotfile.cpp:PlotUnit()::unit"),
    RUN(svp, "graphics", kTransient, "screen viewport of the last open"),
    RUN_BY(drav, &StartFrontEnd, "bridge", kTransient,
           "the front end's connection lives as long as the process and its JVM; with it the "
           "front end in use and the pen path gathered for it",
           "bridge/dravstream.cpp:g_fe bridge/dravplot.cpp:g_path bridge/dravplot.cpp:g_penUp"),
    RUN_BY(scrf, &StartPlotWindow, "graphics", kHandles,
           "iwinop and igron follow the plot window; the run reset closes the window and the "
           "display connection",
           "platform/plotwin.cpp:w platform/plotwin.cpp:g_lost"),
    ResetRow("graphics/dispatch.cpp:Table()::table", "graphics", kTransient, Life::kRun,
             "the device of each device code (tests put their own in); the recording device's "
             "lines and file",
             &StartPlotDevices, "graphics/dev_record.cpp:Recorder()::device"),
    ResetRow("graphics/dxf.cpp:dx", "graphics", kTransient, Life::kRun,
             "DXF driver state of the plot; set afresh at every open", [](Real*, int32_t*) { DxfDriverReset(); }),
    ResetRow("graphics/wdcopy.cpp:wd", "graphics", kTransient, Life::kRun,
             "hard-copy driver: page state, the page operations recorded for tests, the file name",
             [](Real*, int32_t*) { HardCopyDriverReset(); },
             "graphics/wdcopy.cpp:recording graphics/wdcopy.cpp:ops graphics/wdcopy.cpp:openedName"),
    ResetRow("platform/hcpage.cpp:page", "graphics", kHandles, Life::kRun,
             "the open hard-copy page: abandoned by the run reset", &StartHardCopyPage),
    ResetRow("plot/plotcmd.cpp:itemOverride", "plot", kTransient, Life::kRun, "test hook",
             [](Real*, int32_t*) { SetPlotItemOverride(nullptr); }),
    PASS(plset, "plot", kSaved, "scalars record: ncontr, iscan, pltcoh, pltfri, pltten, ucs, hbm, hbs"),
    RUN(spl, "plot", kTransient, "the last PLOT command, replayed"),
    PASS(plmod, "plot", kTransient, "modifiers of the current plot item"),
    PASS(tps, "plot", kTransient, "source words of the current tensor plot"),
    PASS(prstr, "plot", kTransient, "stress state of the last principal-stress cross"),
    PASS(plps, "plot", kTransient, "flags and colour order of the current plot"),
    PASS(prfl, "plot", kTransient, "profile line of the line modifier"),
    PASS(fpo, "plot", kTransient, "keywords of the last fail item"),
    PASS(scl, "plot", kTransient, "scan lines of SCLINE, in use while plset.iscan; saved through pvw"),
    PASS(ctl, "plot", kTransient, "contour letters of the current PLOT command"),
    PASS(glim, "graphics", kTransient, "range of the last graph"),
    PASS(greq, "graphics", kTransient, "graph limits asked for"),
    PASS(gtr, "graphics", kTransient, "graph transform and curve state"),
    PASS(csleg, "graphics", kTransient, "pending colour-scale legend"),
    RUN(psd, "graphics", kTransient, "PostScript writer: colour, style and path of the run"),
    RUN(ldate, "graphics", kTransient, "legend date text; set by SAVE and RESTORE with the restored-date flag"),
    RUN(mfp, "graphics", kTransient, "printer metafile: current page point"),
    RUN(hps, "graphics", kTransient, "HPGL scale factors of the plot area"),
    RUN(hpen, "graphics", kTransient, "HPGL pen selection, kept over plots and files"),
    RUN(plst, "plot", kTransient, "movie settings of the run"),
    RUN(gmtab, "plot", kTransient, "graphics-mode table of SET mode: sizes of the last trial opens"),
    RUN(hcd, "graphics", kTransient, "hard-copy device choice of SET PLOT: process-wide"),
    RUN(pap, "graphics", kTransient, "colours and fill order of the run; the fill order is in the save file's lists record"),
    RUN(bcap, "graphics", kTransient, "bitmap captures of SET pcx: process-wide"),
    RUN(cdh, "state", kTransient, "directory history of SET cd: process-wide"),
    // Frame.
    PASS(kin, "frame", kTransient, ""),
    RUN(kta, "frame", kTransient, "keys typed ahead"),
    RUN(hcname, "frame", kTransient, "SET overwrite: process-wide"),
    PASS(job, "frame", kSaved, "title and date record: title"),
    ThreadRow(errs, "errs", "frame", kTransient, "with the parser flags", &ResetErrors),
    PASS_BY(zco, &ToDefaults<zco>, &CORNOFF, "frame", kTransient, "derived from the grid: CORNOFF"),
    PASS(zcc, "grid", kTransient, ""),
    PASS_BY(pg, nullptr, nullptr, "frame", kTransient,
            "PAGEINIT at the start of the pass, before the defaults; with it the length of a "
            "status line standing on the console (its write count is read only while the "
            "length is not 0)",
            "frame/pager.cpp:g_status frame/pager.cpp:g_statusWrite"),
    FileRow(CommandSectionState(), "app/cmdloop.cpp:g_cs", "app", kTransient, Life::kPass,
            "the COMMAND section in progress; CMDLOOP also clears it when the pass's loop starts"),
    ResetRow("frame/pager.cpp:g_log", "frame", kHandles, Life::kRun, "the log file stays open over NEW",
             &StartLog),
    ResetRow("platform/terminal.cpp:g_capture", "frame", kTransient, Life::kRun,
             "the console's test hooks (screen capture, typed lines, keys) and an interrupt not "
             "yet taken",
             &StartConsoleHooks,
             "platform/terminal.cpp:g_queue platform/terminal.cpp:g_keys platform/terminal.cpp:g_interrupt"),
    ResetRow("platform/settings.cpp:g_machinePath", "frame", kTransient, Life::kRun,
             "the machine-wide settings file (tests point it elsewhere)",
             [](Real*, int32_t*) { SettingsSetMachinePath(kMachineSettingsPath); }),
    ResetRow("platform/files.cpp:g_streams", "frame", kHandles, Life::kRun, "the binary file streams",
             [](Real*, int32_t*) { CloseAllStreams(); }),
    ResetRow("platform/heldfiles.cpp:g_held", "frame", kHandles, Life::kRun,
             "the files the program holds besides the log, the CALL files and the streams: each "
             "is let go by its holder (OPENOUT's units, the scratch files of the histories, the "
             "overflow store and SOLVE)",
             nullptr, "platform/heldfiles.cpp:g_lastKey"),
    RUN(prg, "frame", kTransient, "ncwrite is in the save file's scalars record"),
    RUN(tok, "frame", kTransient, "holds the NEW line for the first line of the pass"),
    RUN_BY(cst, &StartCallFiles, "frame", kHandles,
           "CALL files stay open over NEW; with them the CALL stack's scratch file",
           "frame/callfile.cpp:g_scratch frame/callfile.cpp:g_scratchPath platform/textfile.cpp:g_file"),
    RUN_BY(ovf, &StartOverflow, "frame", kHandles, "the overflow file stays open for the run", {}),
    RUN_BY(marr, &StartMainArray, "frame", kHandles, "the main array block of the run; released by the run reset", {}),
    // Constitutive models.
    PASS(mmod, "models", kTransient, ""),
    {"hysttab", "models", kHandles, Life::kPass,
     "hysteretic damping objects on the heap, named by handles in the zones' ofhyst words; "
     "SAVE writes the objects after the array, RESTORE reads them back and rewrites the words",
     &ResetHysteresis, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, {}},
    FileRow(ReversalStack::FreeListState(), "models/hystdamp.cpp:freeNodes", "models", kTransient, Life::kPass,
            "spare reversal-stack nodes: given back to the heap"),
    FileRow(ModelCatalogueState(), "models/catalogue.cpp:catalogue", "models", kTransient, Life::kPass,
            "BuildModelCatalogue after the defaults of every pass", false),
    RUN(saveio, "state", kTransient, "the record stream of the save file being written or read"),
    ResetRow("state/openout.cpp:g_open", "state", kHandles, Life::kRun,
             "output files open, each held while open: each is closed and struck off by its owner "
             "(OUTCLOSE: history file, TALO text file, plot file)",
             nullptr),
    PASS(zms, "models", kTransient, ""),
    ThreadRow(zpf, "zpf", "models", kTransient, "", &ResetPairFlags),
    ThreadRow(udmmode, "udmmode", "models", kTransient, "", &ResetUdmMode),
    PASS(iumodk, "models", kTransient, ""),
    PASS(ipropad, "models", kTransient, ""),
    RUN(ndllmx, "models", kTransient, "capacity of the plug-in model table"),
    // Grid, fluids, boundaries, interfaces, structures.
    PASS(rng, "grid", kTransient, ""),
    PASS(zcd, "flow", kTransient, ""),
    PASS(zmeanev, "flow", kTransient, ""),
    PASS(thexpfl, "flow", kTransient, ""),
    PASS(thexpgr, "flow", kTransient, ""),
    PASS(flowrat, "flow", kTransient, ""),
    PASS(thermrat, "flow", kTransient, ""),
    PASS(vunbavg, "flow", kTransient, ""),
    PASS(vunbmax, "flow", kTransient, ""),
    PASS(igwporc, "flow", kTransient, ""),
    PASS(igwperc, "flow", kTransient, ""),
    PASS(igwunsw, "flow", kTransient, ""),
    PASS(ftmp, "flow", kTransient, ""),
    PASS(gwts, "flow", kTransient, "derived: the flow time-step pass before stepping sets it"),
    PASS(gwgrav, "flow", kTransient, "derived: each flow sub-step sets it"),
    PASS(thx, "flow", kTransient, ""),
    PASS(tpgrav, "flow", kTransient, "derived: each two-phase flow sub-step sets it"),
    PASS(zrho, "boundary", kTransient, ""),
    PASS(zimpp, "boundary", kTransient, ""),
    PASS(zimps, "boundary", kTransient, ""),
    PASS(dyg, "boundary", kTransient, "derived: the dynamic time step sets it before stepping"),
    RUN(dygrun, "boundary", kTransient, "the structural step line is printed once a run"),
    PASS(aps, "boundary", kTransient, ""),
    ResetRow("boundary/aplist.cpp:keptFix", "boundary", kTransient, Life::kPass,
             "the FIXes noted beside applied velocities; APFIXSCAN notes them afresh", &APFIXFORGET),
    ResetRow("boundary/apedit.cpp:pendingReactions", "boundary", kTransient, Life::kPass,
             "quiet reactions waiting for the end of an APPLY; placed or dropped there",
             &APREACTFORGET),
    FileRow(DilationWarningState(), "cycle/setup.cpp:warnedDilation", "cycle", kTransient,
            Life::kPass, "zones of the last high-dilation warning"),
    ResetRow("cycle/fos.cpp:scratchSaves", "cycle", kHandles, Life::kRun,
             "the scratch saves of the SOLVE fos or SOLVE elastic running, held files, and the "
             "lock of the folder's search files: dropped by the command that made them",
             nullptr, "cycle/fos.cpp:foundFile cycle/fos.cpp:searchLock"),
    PASS(ilenchg, "interface", kTransient, ""),
    RUN(contactLedger, "interface", kTransient, "energy accounts of the contact springs, kept for tests"),
    PASS(selmean, "structure", kTransient, ""),
    FileRow(StructureIdState(), "structure/structid.cpp:ids", "structure", kTransient, Life::kPass,
            "structure numbers of the last STRUCID"),
    FileRow(ProfileSeriesState(), "structure/sdiagram.cpp:series", "structure", kTransient, Life::kPass,
            "profile series of the last line-mode diagram"),
    PASS(nss, "structure", kTransient, ""),
    PASS_BY(stw, &ToDefaults<stw>, &SntolRebuild, "structure", kTransient,
            "node-search tolerance; after RESTORE rebuilt from the restored elements"),
    // Listings.
    PASS(ppl, "listing", kTransient, ""),
    PASS(zqs, "listing", kTransient, ""),
    PASS(zstrten, "listing", kTransient, ""),
    RUN(fos, "cycle", kTransient, "the factor-of-safety search in progress and its last interrupt flag"),
    // TALO.
    RUN(tcallhook, "talo", kTransient, "test hook"),
    ResetRow("talo/iscalar.cpp:piValue", "talo", kTransient, Life::kRun, "the scalars pi and degrad",
             [](Real*, int32_t*) { ResetTaloConstants(); }, "talo/iscalar.cpp:degradValue"),
    ResetRow("talo/tcrun.cpp:Globals()::cells", "talo", kTransient, Life::kRun,
             "variables outside the array that compact code names; one cell per variable, kept "
             "over NEW",
             [](Real*, int32_t*) { ResetGlobalCells(); }),
    ResetRow("talo/tcrun.cpp:RunningBlocks()::blocks", "talo", kTransient, Life::kRun,
             "the compact code blocks running, innermost last; empty between commands",
             [](Real*, int32_t*) { ResetRunningBlocks(); }),
    ResetRow("talo/tsocket.cpp:table", "talo", kHandles, Life::kRun,
             "TALO's socket channels and the listening socket; the port base and wait limit "
             "tests set",
             &StartSockets,
             "talo/tsocket.cpp:portBase talo/tsocket.cpp:waitLimitMs platform/socket.cpp:listenFd"),
    // Last: the plug-in model table is made in the cleared main array.
    PASS_BY(idllpt, &DLLTABIN, nullptr, "models", kTransient,
            "DLLTABIN: the plug-in model table; it deletes every live plug-in instance",
            "models/dllbridge.cpp:Instances()::t"),
};

#undef PASS
#undef PASS_KEEP
#undef PASS_BY
#undef RUN
#undef RUN_BY

}  // namespace

// The span takes its length from the array, so adding a row needs no count to be changed. It
// refers to static storage and stays valid for the whole run.
std::span<const StateRecord> StateRecords() { return kRecords; }

// Needs an allocated main array, because the first row may write to all of it. The MuraSession
// destructor therefore tests marr.A before calling this, and calls it ahead of ResetRunState,
// which releases the array.
void ResetPassState(Real* A, int32_t* IA) {
  // A pass row with a null reset is skipped because something else sets it: hfs goes with the
  // histories, pg with PAGEINIT and the catalogue with BuildModelCatalogue.
  for (const StateRecord& r : kRecords)
    if (r.life == Life::kPass && r.reset) r.reset(A, IA);
}

// To be called once the saved records are back in place, since the routines derive their results
// from them: TREOPT compiles functions again and SntolRebuild works from the restored elements.
void RebuildRestoredState(Real* A, int32_t* IA) {
  // There is no test of life here, so a run row given a rebuild routine would take part as well.
  for (const StateRecord& r : kRecords)
    if (r.rebuild) r.rebuild(A, IA);
}

// Brings the program back to its state before a run, so settings made earlier are lost. prg has a
// run row, for example, so MuraSession sets prg.embedded after this call. The tables filled by
// InstallHooks have no row and stay in place, which lets the constructor install them first.
void ResetRunState() {
  // Both pointers are null because the array may not exist yet, or may be released by the marr row
  // partway through. A run reset must not use A or IA. Run rows with a null reset, such as the
  // held files and the SOLVE scratch saves, are left to the code that holds them.
  for (const StateRecord& r : kRecords)
    if (r.life == Life::kRun && r.reset) r.reset(nullptr, nullptr);
}
