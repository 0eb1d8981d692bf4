// SOLVE fos: the factor of safety by strength reduction. Every trial starts from a silent
// save of the model, divides the strengths by the trial factor and steps in stages until
// the force ratio either falls below its limit (stable) or stops changing (unstable).
#include "cycle/fos.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cycle/cycle.h"
#include "cycle/solvecommand.h"
#include "frame/console.h"
#include "frame/constants.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/heldfiles.h"
#include "frame/hooks.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "grid/recaddr.h"
#include "interface/interface.h"
#include "models/blockwords.h"
#include "platform/folderlock.h"
#include "platform/newfile.h"
#include "platform/replacefile.h"
#include "plot/plot.h"
#include "records/gpb.h"
#include "records/gridrec.h"
#include "records/structrec.h"
#include "state/savefile.h"
#include "structure/structure.h"
#include "talo/talo.h"
#include "talo/talorec.h"
#include "talo/talostate.h"
#include "talo/texec.h"

namespace {

constexpr int32_t kMaxResponseSteps = 50000;
constexpr double kHuge = 1.0e20;

// A reduced friction angle (degrees): atan(v tan phi).
double Reduced(double phi, double v) { return std::atan(v * std::tan(phi * dgtord)) / dgtord; }

// Friction x (degrees) or strength x of one block word, reduced by v or set to s.
void ReduceAngle(Real* A, int32_t w, double v, double s) {
  A[w] = static_cast<Real>(v != 0 ? Reduced(A[w], v) : s);
}
void ReduceStrength(Real* A, int32_t w, double v, double s) {
  A[w] = static_cast<Real>(v != 0 ? v * A[w] : s);
}

bool FrictionLow(double phi) { return phi < 5.0; }

// The settings a stage changes, kept over the whole search and put back at its end.
struct KeptSettings {
  int32_t ilarge, iageon, idytlim, iautor, ifastfl, imechon, iflowon, isolve, imsgon;
  Real forclim, sratlim;
  void Take() {
    ilarge = sc.ilarge;
    iageon = sc.iageon;
    idytlim = sc.idytlim;
    iautor = sc.iautor;
    ifastfl = sc.ifastfl;
    imechon = sc.imechon;
    iflowon = cfg.iflowon;
    isolve = prg.isolve;
    imsgon = job.imsgon;
    forclim = sc.forclim;
    sratlim = sc.sratlim;
  }
  void PutBack() const {
    sc.ilarge = ilarge;
    sc.iageon = iageon;
    sc.idytlim = idytlim;
    sc.iautor = iautor;
    sc.ifastfl = ifastfl;
    sc.imechon = imechon;
    cfg.iflowon = iflowon;
    prg.isolve = isolve;
    job.imsgon = imsgon;
    sc.forclim = forclim;
    sc.sratlim = sratlim;
  }
};

// A restore inside the search: the step counter keeps counting the steps of all stages.
void SearchRestore(Real* A, int32_t* IA, const std::string& name) {
  const int32_t ncycle = sc.ncycle;
  FOSSAVE(A, IA, 4, name);
  sc.ncycle = ncycle;
}

// Whether every zone has a model the search can reduce; prints why not.
bool ModelsAllowed(int32_t* IA) {
  for (int32_t j = 1; j <= grd.jzones; ++j) {
    for (int32_t i = 1; i <= grd.izones; ++i) {
      const int32_t m = IA[GPREC(i, j) + gw::MODEL];
      if (m == gm::NULLMODEL || m == 3 || m == 5) continue;
      if (m < 0) PAGELINE(" *** Talo or C++ models are present");
      PAGELINE(" *** Only built-in Mohr-Coulomb and Ubiquitous-Joint models allowed");
      return false;
    }
  }
  return true;
}

// The response-time set-up: strengths raised, interfaces glued, structural strengths
// raised, and the stresses of every zone doubled to put the model out of balance.
void ResponseSetUp(Real* A, int32_t* IA) {
  int32_t flags[kFosFlags + 1] = {};
  flags[fosf::COHESION] = flags[fosf::TENSION] = 1;
  flags[fosf::JCOHESION] = flags[fosf::JTENSION] = 1;
  int32_t fifteen = 0;
  FOSREDUC(A, IA, 0.0, kHuge, flags, kFosFlags, fifteen);
  for (int32_t r = mp.intpnt; r != 0; r = IA[r + irw::NEXT]) IA[r + irw::FLAGS] |= irw::GLUED;
  if (mp.istpnt != 0) {
    for (int32_t r = IA[mp.istpnt + stb::PROPS]; r != 0; r = IA[r + spw::LINK]) {
      A[r + spw::SBOND] = static_cast<Real>(kHuge);
      A[r + spw::NCOHESION] = static_cast<Real>(kHuge);
    }
  }
  for (int32_t j = 1; j <= grd.jzones; ++j) {
    for (int32_t i = 1; i <= grd.izones; ++i) {
      const int32_t zs = GPREC(i, j);
      if (IA[zs + gw::MODEL] == gm::NULLMODEL) continue;
      for (int t = 0; t < 4; ++t) {
        A[zs + gw::TRI_SXX(t)] = static_cast<Real>(2.0 * A[zs + gw::TRI_SXX(t)]);
        A[zs + gw::TRI_SYY(t)] = static_cast<Real>(2.0 * A[zs + gw::TRI_SYY(t)]);
      }
    }
  }
}

// TALOCALL point 20 with the bracket: true when a function asked the search to stop.
bool TalocallStop(Real* A, int32_t* IA) {
  TARGPUSH(A, IA, 3);
  TaloTransient& r = tls.run;
  r.iargt[1] = tvt::REAL;
  r.iargr[1] = fos.foslo;
  r.iargt[2] = tvt::REAL;
  r.iargr[2] = fos.foshi;
  r.iargt[3] = tvt::INTEGER;
  r.iargi[3] = 0;
  TCALLRUN(A, IA, 20);
  const bool stop = (r.iargt[3] == tvt::REAL ? r.iargr[3] != 0 : r.iargi[3] != 0);
  TARGPOP(A, IA);
  return stop;
}

// One trial: the model before the search with the strengths divided by f.
// Returns 1 when the search must end early (ESC, an error or the clock limit).
int Trial(Real* A, int32_t* IA, double f, int32_t nr, const int32_t* flags, int32_t& stable) {
  SearchRestore(A, IA, kFosTempFile);
  if (ERRFLG()) return 1;
  int32_t fifteen = 0;
  FOSREDUC(A, IA, 1.0 / f, 0.0, flags, kFosFlags, fifteen);
  fos.fostrial = f;
  const int stop = FOSTRIAL(A, IA, nr, stable, fifteen);
  fos.fostrial = 0;
  return stop;
}

void Premature() { PAGELINE(" *** Search for FoS terminated prematurely"); }

// The scratch saves held now, and their keys among the held files.
struct ScratchSave {
  std::string name;
  int key = 0;
};
std::vector<ScratchSave> scratchSaves;
std::string foundFile;
// The lock of the working directory held over a search (-1: none): two programs searching
// in one folder would read each other's scratch saves.
int searchLock = -1;

int ScratchKey(const std::string& name) {
  for (const ScratchSave& s : scratchSaves)
    if (s.name == name) return s.key;
  return 0;
}

// Whether an entry of the working directory bears a name of the scratch saves.
bool ScratchSaveName(const std::string& leaf) {
  if (leaf == kFosTempFile || leaf == kSolElTempFile) return true;
  for (int n = 0; n < kFosFoundNames; ++n)
    if (leaf == FosFoundName(n)) return true;
  return false;
}

}  // namespace

void HoldScratchSave(const std::string& name) {
  if (ScratchKey(name) == 0) scratchSaves.push_back({name, HoldFile(-1, name)});
}

void LetGoScratchSave(const std::string& name) {
  LetGoFile(ScratchKey(name));
  std::erase_if(scratchSaves, [&](const ScratchSave& s) { return s.name == name; });
}

void DropScratchSave(const std::string& name) {
  if (ScratchKey(name) == 0) return;
  LetGoScratchSave(name);
  RemoveScratchFile(name);
}

bool WriteScratchSave(Real* A, int32_t* IA, const std::string& name) {
  // The file a link leads to is the user's, and so is the link.
  if (IsSymbolicLink(name)) {
    RAISEFILE(err::kCannotOpen, name);
    return false;
  }
  HoldScratchSave(name);
  FOSSAVE(A, IA, 3, name);
  if (!ERRFLG()) return true;
  LetGoScratchSave(name);
  return false;
}

std::string FosFoundName(int n) { return "$$fos$$" + (n == 0 ? std::string() : std::to_string(n)) + ".org"; }

bool SaveFoundModel(Real* A, int32_t* IA) {
  // The name is made here, so that no file or folder of the user's is ever taken.
  const int fd = CreateFirstFree(FosFoundName, kFosFoundNames, foundFile, NewFileAccess::kWrite, 0600);
  if (fd < 0) {
    RAISEFILE(err::kCannotOpen, foundFile);
    foundFile.clear();
    return false;
  }
  ::close(fd);
  HoldScratchSave(foundFile);
  FOSSAVE(A, IA, 3, foundFile);
  return !ERRFLG();
}

const std::string& FoundModelFile() { return foundFile; }

bool LockSearchFiles() {
  int fd = -1;
  const int status = LockFolder(".", fd);
  if (status == kFolderLockBusy) {
    RAISE(err::kSearchFilesInUse);
    return false;
  }
  UnlockFolder(searchLock);
  searchLock = fd;
  return true;
}

void DropSearchFiles() {
  DropScratchSave(kFosTempFile);
  DropScratchSave(foundFile);
  foundFile.clear();
  UnlockFolder(searchLock);
  searchLock = -1;
}

void FOSREDUC(Real* A, int32_t* IA, double v, double s, const int32_t* flags, int32_t count,
              int32_t& fifteen) {
  auto on = [&](int n) { return n <= count && flags[n] != 0; };
  fifteen = 0;
  for (int32_t j = 1; j <= grd.jzones; ++j) {
    for (int32_t i = 1; i <= grd.izones; ++i) {
      const int32_t zs = GPREC(i, j);
      const int32_t m = IA[zs + gw::MODEL];
      if (m != 3 && m != 5) continue;
      const int32_t b = IA[zs + gw::PROPS];
      if (b <= 0) continue;
      // Models 3 and 5 share the words of friction, dilation, cohesion and tension.
      double phi = 90, c = 1;
      if (on(fosf::FRICTION)) {
        ReduceAngle(A, b + mw::mohr::FRICTION, v, s);
        if (fos.ifosasc != 0) A[b + mw::mohr::DILATION] = A[b + mw::mohr::FRICTION];
        phi = A[b + mw::mohr::FRICTION];
      }
      if (on(fosf::COHESION)) {
        ReduceStrength(A, b + mw::mohr::COHESION, v, s);
        c = A[b + mw::mohr::COHESION];
      }
      if (on(fosf::TENSION)) ReduceStrength(A, b + mw::mohr::TENSION, v, s);
      if (m == 5) {
        if (on(fosf::JFRICTION)) {
          ReduceAngle(A, b + mw::ubiq::JFRICTION, v, s);
          if (fos.ifosasc != 0) A[b + mw::ubiq::JDILATION] = A[b + mw::ubiq::JFRICTION];
          phi = A[b + mw::ubiq::JFRICTION];
        }
        if (on(fosf::JCOHESION)) {
          ReduceStrength(A, b + mw::ubiq::JCOHESION, v, s);
          c = A[b + mw::ubiq::JCOHESION];
        }
        if (on(fosf::JTENSION)) ReduceStrength(A, b + mw::ubiq::JTENSION, v, s);
      }
      if (FrictionLow(phi) && c == 0) fifteen = 1;
    }
  }
  if (on(fosf::INTERFACE) && v != 0) {
    for (int32_t r = mp.intpnt; r != 0; r = IA[r + irw::NEXT]) {
      A[r + irw::FRIC] = static_cast<Real>(Reduced(A[r + irw::FRIC], v));
      A[r + irw::COH] = static_cast<Real>(v * A[r + irw::COH]);
      if (A[r + irw::COH] == 0 && FrictionLow(A[r + irw::FRIC])) fifteen = 1;
    }
  }
  if (on(fosf::STRUCTURE) && v != 0) SELFOSRED(A, IA, v, fifteen);
}

// Reads include (mode 0) or exclude (mode 1) words after token k into flags; k moves to
// the last such word.
static void FOSINCL(Real*, int32_t*, int& k, int32_t* flags, int mode) {
  for (;;) {
    int n = 0;
    KWMATCH(kFosInclDictionary, k + 1, n);
    if (tok.nomore || tok.badtok || n < 1 || n > kFosFlags) {
      tok.nomore = tok.badtok = 0;
      return;
    }
    flags[n] = mode == 0 ? 1 : 0;
    ++k;
  }
}

void FOSSAVE(Real* A, int32_t* IA, int mode, const std::string& name) {
  const std::string keptArg = tok.strarg;
  const int32_t keptLen = tok.lenarg;
  const int32_t keptKb = prg.ikbinp;
  const int32_t keptAbt = pg.ipgabt;
  const int32_t keptMsg = job.imsgon;
  const std::string keptSavnam = plset.savnam;
  const SolveCommand keptCmd = scmd;
  tok.strarg = txt::Pad(name, 80);
  tok.lenarg = static_cast<int32_t>(std::min<size_t>(name.size(), 80));
  prg.ikbinp = 0;
  pg.ipgabt = 1;
  {
    // A scratch save is written by the one that holds it.
    const HolderWrites own(mode == 3 ? ScratchKey(name) : 0);
    SAVRES(A, IA, mode);
  }
  // The restore resets the command's own words; the run goes on with them.
  scmd = keptCmd;
  job.imsgon = keptMsg;
  plset.savnam = keptSavnam;
  pg.ipgabt = keptAbt;
  prg.ikbinp = keptKb;
  tok.lenarg = keptLen;
  tok.strarg = keptArg;
}

// One stage of steps.
static void FOSSTAGE(Real* A, int32_t* IA, int32_t steps) {
  fos.nstgbeg = sc.ncycle;
  fos.nstglen = steps;
  job.imsgon = 0;
  sc.ilarge = 0;
  sc.forclim = 0;
  sc.sratlim = static_cast<Real>(0.001);
  sc.iageon = 0;
  sc.idytlim = 0;
  sc.iautor = 0;
  sc.ifastfl = 0;
  cfg.iflowon = 0;
  sc.imechon = 1;
  prg.isolve = 1;
  const int32_t kept = pg.ipgabt;
  pg.ipgabt = 1;
  STEPSETUP(A, IA, SetUpFor::kFosStage);
  if (ERRFLG()) return;
  scmd.nsteps = steps;
  CYCLOOP(A, IA);
  if (ERRFLG()) return;
  pg.ipgabt = kept;
  fos.nfosstg += 1;
}

int FOSTRIAL(Real* A, int32_t* IA, int32_t nr, int32_t& stable, int32_t fifteen) {
  const int stages = fifteen != 0 ? 15 : 6;
  double previous = 0;
  stable = 0;
  for (int n = 0; n < stages; ++n) {
    scmd.ratsum = 0;
    const int32_t start = sc.ncycle;
    FOSSTAGE(A, IA, nr);
    if (fos.ifosesc != 0 || ERRFLG()) return 1;
    // A stage stopped by the clock has not found equilibrium: the search ends.
    if (scmd.iclkstop != 0) return 1;
    const int32_t taken = sc.ncycle - start;
    const double mean = taken > 0 ? scmd.ratsum / taken : 0.0;
    if (taken < nr) {
      stable = 1;
      return 0;
    }
    if (mean != 0 && std::fabs(mean - previous) / mean < 0.1) return 0;
    previous = mean;
  }
  return 0;
}

int FOSPROG(Real*, int32_t*) {
  if (scmd.ifos == 0 && sc.ielast != 1) return 0;
  fos.ifosesc = 0;
  if (ESCPOLL(1) != 0) {
    fos.ifosesc = 1;
    return 1;
  }
  if (scmd.ifos == 0) return 0;
  const int pct =
      fos.nstglen <= 0 ? 0 : int((sc.ncycle - fos.nstgbeg) * 100.0 / fos.nstglen + 0.5);
  const int32_t kept = pg.ipgabt;
  pg.ipgabt = 0;
  PAGELINE(" " + ff::I(pct, 3) + "%  " + ff::I(fos.nfosstg, 4) + "    " + fos.foslabel + " [" +
               ff::F(fos.foslo, 5, 2) + " - " + ff::F(fos.foshi, 5, 2) + "]",
           4);
  pg.ipgabt = kept;
  return 0;
}

bool ReadSearchOptions(Real* A, int32_t* IA) {
  fos.modeFile = kFosModeFile;
  fos.ifosasc = 0;
  fos.restoreAtEnd = 1;
  std::fill(std::begin(fos.include), std::end(fos.include), 0);
  fos.include[fosf::FRICTION] = fos.include[fosf::COHESION] = 1;
  fos.include[fosf::JFRICTION] = fos.include[fosf::JCOHESION] = 1;
  // The options follow fos, wherever it stands on the line.
  const int first = scmd.ifostok > 0 ? scmd.ifostok : 3;
  int n = 0;
  KWGET(kFosOptDictionary, first, n);
  if (n == -1) {  // the dictionary was listed
    CLRERR();
    return false;
  }
  CLRERR();
  if (grd.izones == 0 && grd.jzones == 0) return false;

  for (int k = first;; ++k) {
    KWMATCH(kFosOptDictionary, k, n);
    if (tok.nomore) {
      tok.nomore = tok.badtok = 0;
      break;
    }
    if (tok.badtok) {
      RAISE(err::kBadKeyword);
      return false;
    }
    switch (n) {
      case 1: fos.ifosasc = 1; break;
      case 2: {
        STRARG(A, IA, k + 1);
        const std::string name = txt::Trim(STRARGTXT());
        if (!name.empty()) fos.modeFile = name.substr(0, 80);
        ++k;
        break;
      }
      case 3: FOSINCL(A, IA, k, fos.include, 0); break;
      case 4: FOSINCL(A, IA, k, fos.include, 1); break;
      case 5: fos.restoreAtEnd = 0; break;
      default: break;
    }
  }
  // The failure-mode file is the user's: never a name of the scratch saves in the working
  // directory as given, whatever stands under it (a link there is not followed), nor a file
  // the program holds or such a name by whatever path or link it is reached. The refusal
  // stops the command as a held file's does.
  std::string leaf;
  const bool scratchName = NamesInWorkingDirectory(fos.modeFile, leaf) && ScratchSaveName(leaf);
  if (!scratchName && RefuseHeldFile(fos.modeFile)) {
    RAISE(err::kUnreported);
    return false;
  }
  if (scratchName || (LeadsIntoWorkingDirectory(fos.modeFile, leaf) && ScratchSaveName(leaf))) {
    ReportHeldFile();
    RAISE(err::kUnreported);
    return false;
  }
  return true;
}

static_assert(std::size(FosSearch{}.include) == kFosFlags + 1);

void FOSSRCH(Real* A, int32_t* IA) {
  // The options, read by ReadSearchOptions before the command's set-up.
  const std::string modeFile = fos.modeFile;
  const bool restoreAtEnd = fos.restoreAtEnd != 0;
  int32_t flags[kFosFlags + 1] = {};
  std::copy(std::begin(fos.include), std::end(fos.include), flags);
  fos.nfosstg = 0;
  fos.foslo = fos.foshi = 0;
  fos.fostrial = 0;
  fos.ifosesc = 0;

  KeptSettings kept;
  kept.Take();
  const int32_t keptAbt = pg.ipgabt;
  double fosval = sc.fosval;
  bool modeWritten = false;  // the failure-mode file holds a state of this search
  bool escaped = false;
  auto saveMode = [&] {
    FOSSAVE(A, IA, 3, modeFile);
    if (!ERRFLG()) modeWritten = true;
  };

  if (!WriteScratchSave(A, IA, kFosTempFile)) {
    // Nothing has been stepped: the model goes back to what the command found, and the
    // error of the save stays; what stands under the name is not the search's.
    const ErrorState pending = errs;
    CLRERR();
    FOSSAVE(A, IA, 4, foundFile);
    const int32_t lst = errs.ierlst;
    errs = pending;
    errs.ierlst = lst;
    return;
  }
  // The search proper; each early end falls through to the common end.
  [&] {
    if (!ModelsAllowed(IA)) {
      RAISE(err::kNoFactorOfSafety);
      return;
    }
    // Response-time estimate.
    fos.ifosesc = 0;
    ResponseSetUp(A, IA);
    hooks.frontEnd.cyclingState(0);
    PAGELINE(" Steps Stages  Operation               Bracket", 1, 1);
    PAGELINE(" ----- ------  ---------               -------", 1, 2);
    fos.foslabel = "Response time estimate";
    fos.fostrial = kHuge;
    const int32_t start = sc.ncycle;
    FOSSTAGE(A, IA, kMaxResponseSteps);
    fos.fostrial = 0;
    if (ERRFLG()) return;
    if (fos.ifosesc != 0 || scmd.iclkstop != 0) {
      escaped = fos.ifosesc != 0;
      Premature();
      return;
    }
    const int32_t nr = sc.ncycle - start;
    if (nr >= kMaxResponseSteps) {
      PAGELINE(" *** Search has terminated");
      PAGELINE(" *** Max. number of steps (" + ff::I(kMaxResponseSteps, 5) + ") reached");
      RAISE(err::kNoFactorOfSafety);
      return;
    }
    // An early end by ESC, an error or the clock: the best estimate when bracketed.
    auto early = [&] {
      escaped = fos.ifosesc != 0;
      if (ERRFLG()) return;
      Premature();
      if (fos.foslo != 0 && fos.foshi != 0) {
        fosval = (fos.foslo + fos.foshi) / 2;
        PAGELINE(" *** Best current estimate of FoS = " + ff::F(fosval, 5, 2));
      }
    };
    int32_t stable = 0;
    // A stable factor.
    fos.foslabel = "Initial stable state  ";
    double f = 1;
    for (int t = 0;; ++t) {
      if (t == 5) {
        Premature();
        fosval = 2 * f;
        PAGELINE(" *** FoS is smaller than " + ff::F(fosval, 5, 2));
        return;
      }
      if (Trial(A, IA, f, nr, flags, stable) != 0) return early();
      if (stable != 0) break;
      f /= 2;
    }
    fos.foslo = f;
    // An unstable factor.
    fos.foslabel = "Initial unstable state";
    f = 2 * fos.foslo;
    for (int t = 0;; ++t) {
      if (t == 5) {
        Premature();
        fosval = f / 2;
        PAGELINE(" *** FoS is larger than " + ff::F(fosval, 5, 2));
        return;
      }
      if (Trial(A, IA, f, nr, flags, stable) != 0) return early();
      if (stable == 0) break;
      f *= 2;
    }
    fos.foshi = f;
    saveMode();
    if (ERRFLG()) return;
    // Bisection.
    fos.foslabel = "Bracketing ...        ";
    for (int t = 0; t < 50; ++t) {
      f = (fos.foslo + fos.foshi) / 2;
      if (Trial(A, IA, f, nr, flags, stable) != 0) return early();
      if (stable != 0) {
        fos.foslo = f;
      } else {
        fos.foshi = f;
        saveMode();
        if (ERRFLG()) return;
      }
      const double delta = std::fabs(fos.foslo - fos.foshi);
      const bool stop = TalocallStop(A, IA);
      if (ERRFLG()) return;
      if (stop || delta < 0.005 * (fos.foslo + fos.foshi) / 2) {
        fosval = (fos.foslo + fos.foshi) / 2;
        PAGELINE(std::string(43, ' '), 4);
        PAGELINE(" *** Final estimate for Safety Factor =" + ff::F(fosval, 5, 2));
        if (restoreAtEnd)
          PAGELINE(" To see failure mode, restore " + ff::L(modeFile, 30));
        return;
      }
    }
    early();
  }();

  // The end, always. An error of the search stays pending over the file work.
  ErrorState pending = errs;
  CLRERR();
  auto keepFirst = [&] {
    if (ERRFLG() && pending.ierflg == 0) pending = errs;
    CLRERR();
  };
  // Only a failure-mode state of this search comes back into the model; without one the
  // model before the search does (a file of an earlier search is never read, and the
  // raised strengths of the response estimate never stay).
  SearchRestore(A, IA, modeWritten ? modeFile : std::string(kFosTempFile));
  keepFirst();
  if (escaped) fos.ifosint = 1;
  sc.fosval = static_cast<Real>(fosval);
  FOSSAVE(A, IA, 3, modeFile);
  keepFirst();
  if (restoreAtEnd) {
    SearchRestore(A, IA, foundFile);
    keepFirst();
  }
  sc.fosval = static_cast<Real>(fosval);
  kept.PutBack();
  if (pending.ierflg != 0) {
    const int32_t lst = errs.ierlst;
    errs = pending;
    errs.ierlst = lst;
  }
  if (escaped && ERRFLG() && errs.iercod == err::kMemory) CLRERR();
  PAGEOUT(2, 0);
  pg.ipgabt = keptAbt;
  fos.fostrial = 0;
}
