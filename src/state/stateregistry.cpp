// The state registry's table: every global record, in the order the defaults of a pass
// reset them. Pass records go back to their member initializers (scalars to their start
// values) unless a row names its own reset; run records are set once when the run starts.
#include "frame/stateregistry.h"

#include <concepts>
#include <cstring>
#include <type_traits>

#include "boundary/apstate.h"
#include "bridge/drav.h"
#include "boundary/boundary.h"
#include "boundary/dynstep.h"
#include "flow/flow.h"
#include "flow/gwflow.h"
#include "flow/thermal.h"
#include "flow/tpflow.h"
#include "frame/alloc.h"
#include "frame/callfile.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "frame/filename.h"
#include "frame/geometry.h"
#include "frame/mainarray.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/tokens.h"
#include "graphics/appearance.h"
#include "graphics/graph.h"
#include "graphics/graphics.h"
#include "graphics/hardcopy.h"
#include "graphics/hpgl.h"
#include "graphics/kernel.h"
#include "graphics/legend.h"
#include "graphics/psmeta.h"
#include "graphics/pspage.h"
#include "graphics/screen.h"
#include "grid/range.h"
#include "interface/interface.h"
#include "listing/listing.h"
#include "listing/zonequant.h"
#include "models/hysttab.h"
#include "models/modelif.h"
#include "models/saverec.h"
#include "models/plugin.h"
#include "plot/contour.h"
#include "plot/failplot.h"
#include "plot/grafmode.h"
#include "plot/plot.h"
#include "plot/pstress.h"
#include "solver/mechstate.h"
#include "solver/fos.h"
#include "solver/solvecontrol.h"
#include "records/gpb.h"
#include "state/history.h"
#include "state/set.h"
#include "structure/selforce.h"
#include "structure/structure.h"
#include "talo/talo.h"
#include "talo/talostate.h"
#include "talo/tcompact.h"

namespace {

// Gives a record of type T a set of functions working on void pointers, so that one plain table
// can hold records of different types. The pointers passed in must really point to a T, which Row
// ensures by taking the address and the functions from the same object.
template <class T>
struct Ops {
  // The copy is made on the heap and belongs to the caller, who must hand it back to Destroy of
  // the same row; another row's Destroy would delete it as the wrong type.
  static void* Copy(const void* p) { return new T(*static_cast<const T*>(p)); }
  static void Destroy(void* p) { delete static_cast<T*>(p); }
  // Compares through the type's own == and not byte by byte, so padding between members does not
  // count as a difference. By the usual floating-point rule, a member holding NaN compared with ==
  // is unequal even to its own copy.
  static bool Same(const void* a, const void* b) {
    return *static_cast<const T*>(a) == *static_cast<const T*>(b);
  }
};

// The start value of a scalar record, taken before the run begins.
template <auto& Obj>
inline const std::remove_cvref_t<decltype(Obj)> kStart = Obj;

// A pass record back to its defaults: a struct to its member initializers, a scalar to
// its start value; Keep, when given, copies back the words that survive NEW.
template <auto& Obj, auto Keep = nullptr>
void ToDefaults(Real*, int32_t*) {
  using T = std::remove_cvref_t<decltype(Obj)>;
  // The choice is made at compile time from the record's type: classes take the value-initialized
  // form, and everything else, such as an int flag or a Real, takes its saved start value.
  if constexpr (std::is_class_v<T>) {
    if constexpr (!std::is_null_pointer_v<decltype(Keep)>) {
      // The whole old record is copied before the assignment below wipes it, since Keep needs the
      // old words afterwards.
      const T kept = Obj;
      Obj = T{};
      // The order of arguments is destination, then source. Swapped, the call would write into the
      // const copy and the surviving words would be lost.
      Keep(&Obj, &kept);
    } else {
      // Assigning in place keeps the object's address, which the table holds, while every member
      // returns to its initializer. A new member therefore needs a proper initializer, as that is
      // the value each pass starts with.
      Obj = T{};
    }
  } else {
    // T{} would give 0 for a scalar, which is wrong for one declared with another start value: a
    // flag that starts at 1 must come back as 1.
    Obj = kStart<Obj>;
  }
}

// Builds one table row from an object named as a template argument, so its type, size, address and
// functions cannot disagree. The texts are kept as string views and must outlive the table, which
// string literals do.
template <auto& Obj, auto Keep = nullptr>
constexpr StateRecord Row(std::string_view name, std::string_view owner, Persist persist, Life life,
                          std::string_view note, StateRoutine reset, StateRoutine rebuild) {
  using T = std::remove_cvref_t<decltype(Obj)>;
  // Stops the build with a readable message when a record lacks ==, instead of an error deep
  // inside Ops. A struct usually meets it with a defaulted operator==.
  static_assert(std::equality_comparable<T>, "a registered record compares by value");
  // The values follow the member order of StateRecord, so a change to that struct's order has to
  // be repeated here and in the two rows written out by hand in the table.
  return StateRecord{name,        owner,         persist,        life,
                     note,        reset,         rebuild,        &Obj,
                     sizeof(T),   &Ops<T>::Copy, &Ops<T>::Destroy, &Ops<T>::Same,
                     Keep};
}

// Rows by kind; the name is the record's own.
#define PASS(obj, owner, persist, note) \
  Row<obj>(#obj, owner, persist, Life::kPass, note, &ToDefaults<obj>, nullptr)
// The keep function goes in twice: into the reset, which applies it, and into the row, where code
// walking the table can find out that some words survive.
#define PASS_KEEP(obj, keep, owner, persist, note) \
  Row<obj, keep>(#obj, owner, persist, Life::kPass, note, &ToDefaults<obj, keep>, nullptr)
// For records with their own reset or rebuild routine. Either may be nullptr, which means that
// step is skipped for the row, not that the defaults are used.
#define PASS_BY(obj, reset, rebuild, owner, persist, note) \
  Row<obj>(#obj, owner, persist, Life::kPass, note, reset, rebuild)
// Both routines are null, so neither loop at the end touches the record; whatever changes it
// during a run stays changed over NEW.
#define RUN(obj, owner, persist, note) Row<obj>(#obj, owner, persist, Life::kRun, note, nullptr, nullptr)

// SOLVE synchronize survives NEW.
void KeepSynch(void* into, const void* from) {
  // Only this one member is carried over. The void pointers fit the common Keep form, and both
  // must point to a SolveControl.
  static_cast<SolveControl*>(into)->isynch = static_cast<const SolveControl*>(from)->isynch;
}

// The array is used from entry 1, hence the + 1 in both calls: mainsz entries are cleared and
// entry 0 is left alone. The size comes from marr, a run record, so it is still valid while the
// pass records are being reset.
void ZeroMainArray(Real* A, int32_t* IA) {
  std::memset(A + 1, 0, sizeof(Real) * static_cast<size_t>(marr.mainsz));
  // A and IA may be two views of one block, in which case the first call has already cleared it;
  // the second is needed only when IA has storage of its own.
  if (static_cast<void*>(IA) != static_cast<void*>(A))
    std::memset(IA + 1, 0, sizeof(int32_t) * static_cast<size_t>(marr.mainsz));
}

// Wraps a routine without arguments in the signature the table needs. The row runs after the main
// array is zeroed, so the zones no longer hold handles to the objects when they are reset.
void ResetHysteresis(Real*, int32_t*) { HYSTRESET(); }

// More than an assignment is needed, because the histories also own files. This one call covers
// the hfs row too, which is why that row has no reset.
void ResetHistories(Real*, int32_t*) { HistoryDefaults(); }

// Resetting errs alone would not be enough: the parser's flags live outside it, and tok is a run
// record that the pass reset passes over, so CLRERR is called as well.
void ResetErrors(Real*, int32_t*) {
  errs = ErrorState{};
  CLRERR();
}

constexpr std::string_view kGpb = "global parameter block";
// Short names for the rows below. The loops in this table's reset and rebuild do not look at this
// value; it describes how a record relates to the save file and does not decide whether NEW resets
// it.
constexpr Persist kSaved = Persist::kSaved, kTransient = Persist::kTransient, kHandles = Persist::kHandles;

// Row order is the order of execution. The main array is cleared first, so nothing built in it by
// a later row is wiped, and DLLTABIN comes last for that reason. The two rows without an object,
// "A, IA" and "hysttab", have a null address, size 0 and null copy, destroy and compare functions,
// so code using those must test for null first. A new global record needs a row here, or a new
// pass starts with its old value.
const StateRecord kRecords[] = {
    // The model itself.
    {"A, IA", "frame", kHandles, Life::kPass,
     "both views of the main array; saved: entries 1 to mfree; the plug-in instance and "
     "hysteresis words of the zones are rebuilt from their own records of the save file",
     &ZeroMainArray, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr},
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
    RUN(seeds, "grid", kSaved,
        "global parameter block; set when the run starts, by SET seed and by the generator"),
    PASS(wat, "grid", kSaved, kGpb),
    PASS(grp, "grid", kSaved, kGpb),
    PASS(strset, "structure", kSaved, kGpb),
    PASS(ffg, "boundary", kSaved, kGpb),
    PASS(imp, "flow", kSaved, kGpb),
    PASS(dtx, "bridge", kSaved, kGpb),
    PASS(pvw, "plot", kSaved,
         "global parameter block; SAVE copies pwl, plset.iwauto and the scan lines in, RESTORE "
         "copies them back"),
    // Solver.
    PASS(scmd, "solver", kTransient, "the current stepping command"),
    PASS(gmratio, "solver", kTransient, ""),
    PASS(axtol, "solver", kTransient, ""),
    PASS(nzupd, "solver", kTransient, ""),
    PASS(zsmsum, "solver", kTransient, ""),
    PASS(zsmmean, "solver", kTransient, ""),
    PASS(fsnmax, "solver", kTransient, ""),
    PASS(icurrec, "solver", kTransient, ""),
    PASS(cgp, "solver", kTransient, ""),
    // Histories.
    PASS_BY(hst, &ResetHistories, nullptr, "state", kSaved,
            "scalars record: nhist, hnstep, ihsnum, ihspnt; HistoryDefaults also deletes the "
            "scratch file and closes the history file"),
    PASS_BY(hfs, nullptr, nullptr, "state", kHandles,
            "scratch file and history file of the run: closed by the histories' reset"),
    PASS(hpo, "state", kTransient, "options of the history readers"),
    PASS(hit, "state", kTransient, "the sample iterator"),
    // Graphics and plots.
    PASS(cdev, "graphics", kTransient, ""),
    RUN(gks, "graphics", kTransient, "pen and pen track live for the run"),
    PASS(hcs, "graphics", kSaved, "scalars record: ia3pg"),
    PASS(pwl, "graphics", kTransient, "saved through pvw"),
    RUN(gdev, "graphics", kHandles, "start-up settings; plotFileOpen names the open plot file"),
    RUN(svp, "graphics", kTransient, "screen viewport of the last open"),
    RUN(drav, "bridge", kTransient, "the front end's connection lives as long as the process and its JVM"),
    RUN(scrf, "graphics", kHandles, "iwinop and igron follow the plot window"),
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
    PASS_BY(errs, &ResetErrors, nullptr, "frame", kTransient, "with the parser flags"),
    PASS_BY(zco, &ToDefaults<zco>, &CORNOFF, "frame", kTransient, "derived from the grid: CORNOFF"),
    PASS(zcc, "frame", kTransient, ""),
    PASS_BY(pg, nullptr, nullptr, "frame", kTransient,
            "PAGEINIT at the start of the pass, before the defaults"),
    RUN(prg, "frame", kTransient, "ncwrite is in the save file's scalars record"),
    RUN(tok, "frame", kTransient, "holds the NEW line for the first line of the pass"),
    RUN(cst, "frame", kHandles, "CALL files stay open over NEW"),
    RUN(ovf, "frame", kHandles, "the overflow file stays open for the run"),
    RUN(marr, "frame", kHandles, "the main array block of the run"),
    // Constitutive models.
    PASS(mmod, "models", kTransient, ""),
    {"hysttab", "models", kHandles, Life::kPass,
     "hysteretic damping objects on the heap, named by handles in the zones' ofhyst words; "
     "SAVE writes the objects after the array, RESTORE reads them back and rewrites the words",
     &ResetHysteresis, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr},
    RUN(saveio, "state", kTransient, "the record stream of the save file being written or read"),
    PASS(zms, "models", kTransient, ""),
    PASS(zpf, "models", kTransient, ""),
    PASS(mcmode, "models", kTransient, ""),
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
    PASS(ilenchg, "interface", kTransient, ""),
    PASS(selmean, "structure", kTransient, ""),
    PASS(nss, "structure", kTransient, ""),
    PASS_BY(stw, &ToDefaults<stw>, &SntolRebuild, "structure", kTransient,
            "node-search tolerance; after RESTORE rebuilt from the restored elements"),
    // Listings.
    PASS(ppl, "listing", kTransient, ""),
    PASS(zqs, "listing", kTransient, ""),
    PASS(zstrten, "listing", kTransient, ""),
    RUN(fos, "solver", kTransient, "the factor-of-safety search in progress and its last interrupt flag"),
    // TALO.
    RUN(tcallhook, "talo", kTransient, "test hook"),
    // Last: the plug-in model table is made in the cleared main array.
    PASS_BY(idllpt, &DLLTABIN, nullptr, "models", kTransient, "DLLTABIN: the plug-in model table"),
};

#undef PASS
#undef PASS_KEEP
#undef PASS_BY
#undef RUN

}  // namespace

// Returns a view of the static table, not a copy; it stays valid for the whole run and its rows
// cannot be changed through it.
std::span<const StateRecord> StateRecords() { return kRecords; }

// Brings the pass records to their defaults, top to bottom. Rows such as hfs and pg are pass
// records with a null reset, since other code resets them, so the pointer is tested as well as the
// life. Calling it drops the current model, because the first row zeroes the main array.
void ResetPassState(Real* A, int32_t* IA) {
  for (const StateRecord& r : kRecords)
    if (r.life == Life::kPass && r.reset) r.reset(A, IA);
}

// Recomputes what is derived from restored data, so it must run after the saved records and the
// main array are back in place. Three rows have such a routine, run in table order: TREOPT,
// CORNOFF, then SntolRebuild. Life is not tested here: a rebuild routine given to a run record
// would be called too.
void RebuildRestoredState(Real* A, int32_t* IA) {
  for (const StateRecord& r : kRecords)
    if (r.rebuild) r.rebuild(A, IA);
}
