// HISTORY: defines histories, sets the sampling interval, resets, lists, writes, dumps
// and bounds the samples, and reads input histories.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/hooks.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "records/gridrec.h"
#include "grid/range.h"
#include "grid/recaddr.h"
#include "models/propdict.h"
#include "records/gpb.h"
#include "state/history.h"
#include "state/set.h"
#include "state/openout.h"
#include "structure/structure.h"
#include "talo/talo.h"
#include "talo/texec.h"

// Works through one HISTORY command line from token 2 on, trying each token first as a user
// history number, then as a main keyword, then as a quantity of the model. HISCMD owns the loop,
// and a Line carries the location, the pending number and what the line has done so far from one
// token to the next. Sampled histories end in HISNEW, while series read from files go through
// HISNUM and then HISREAD or HISRINT. The token matchers report through tok.badtok and tok.nomore,
// which must be tested and cleared before the next attempt. A step that returns false ends the
// command, with or without an error.
static void HISRESET(Real* A, int32_t* IA);
static void HISSEL(Real* A, int32_t* IA, int mode, int& k, int32_t& number);

namespace {

// KWMATCH gives the position of the matched word counted from 1, and enum Main follows this order.
// A word added here needs its enumerator at the same place.
constexpr const char* kMainWords =
    "reset nstep write dump unbalance list gwtime crtime thtime read dytime max r_integrate "
    "limits sratio node element hyst %";
constexpr const char* kWriteWords = "table %";
// The position of a word, less 1, indexes both kVariableCodes and kVariableTitles, so the three
// lists must stay in step. For example, xvelocity is word 3 and takes code 5 and the title "X
// velocity".
constexpr const char* kVariableWords =
    "x y xvelocity yvelocity _asxx _asxy _asyy _bsxx _bsxy _bsyy _csxx _csxy _csyy _dsxx "
    "_dsxy _dsyy _aszz _bszz _cszz _dszz pp xdisplacement ydisplacement sxx syy sxy szz sig1 "
    "sig2 angle temperature xacceleration yacceleration vsxx vsxy vsyy vszz esxx esxy esyy "
    "eszz ssr ssi vsr vsi gpp density ssr3d ssi3d %";
constexpr const char* kNodeWords =
    "xvelocity yvelocity xdisplacement ydisplacement avelocity adisplacement sbond sforce "
    "nbond nforce sdisplacement ndisplacement %";
constexpr const char* kElementWords = "shear axial moment1 moment2 %";
constexpr const char* kHystWords = "c0 c1 c2 c3 modfac model %";

// Numbered from 1 to match what KWMATCH returns for kMainWords: reset gives 1 and hyst gives 18.
enum Main {
  kReset = 1, kNstep, kWrite, kDump, kUnbalance, kList, kGwtime, kCrtime, kThtime, kRead,
  kDytime, kMax, kRIntegrate, kLimits, kSratio, kNode, kElement, kHyst
};

// Codes of the variable words; 0 for a field that CONFIG appends (looked up when used).
constexpr std::array<int32_t, 49> kVariableCodes = {
    539, 540, 5,  6,  7,  8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18, 19,
    20,  21,  22, 23, 25, 26,  529, 530, 531, 532, 533, 534, 535, 0,   0,   0,  0,
    0,   0,   0,  536, 531, 537, 538, 541, 542, 543, 544, 0,  27,  545, 546};

// Every title is 14 characters long, so the location added after it starts in the same column. Sxy
// and esxy have titles of their own but share code 531, since pore pressure does not change a
// shear stress.
constexpr std::array<const char*, 49> kVariableTitles = {
    "X coordinate  ", "Y coordinate  ", "X velocity    ", "Y velocity    ", "SXX triangle A",
    "SXY triangle A", "SYY triangle A", "SXX triangle B", "SXY triangle B", "SYY triangle B",
    "SXX triangle C", "SXY triangle C", "SYY triangle C", "SXX triangle D", "SXY triangle D",
    "SYY triangle D", "SZZ triangle A", "SZZ triangle B", "SZZ triangle C", "SZZ triangle D",
    "Pore pressure ", "X displacement", "Y displacement", "Ave. SXX      ", "Ave. SYY      ",
    "Ave. SXY      ", "Ave. SZZ      ", "Prin. stress 1", "Prin. stress 2", "Prin. angle   ",
    "Temperature   ", "X acceleration", "Y acceleration", "Viscous SXX   ", "Viscous SXY   ",
    "Viscous SYY   ", "Viscous SZZ   ", "Effective SXX ", "Effective SXY ", "Effective SYY ",
    "Effective SZZ ", "Shear Str. Rt.", "Shear Strain  ", "Vol. Str. Rt. ", "Vol. Strain   ",
    "Grid-point pp ", "Density       ", "Sh.Str.Rt.(3D)", "Sh. Strain(3D)"};

// The code is read together with the history's kind: 9 is angular velocity for a node but shear
// force for an element.
struct StructQuantity {
  int32_t code;
  const char* title;
};
// In the order of kNodeWords, as HISSEL indexes it with the word's position less 1. The codes
// themselves follow no sequence.
constexpr std::array<StructQuantity, 12> kNodeQuantities = {{{5, "X Velocity    "},
                                                             {6, "Y Velocity    "},
                                                             {7, "X Displacement"},
                                                             {8, "Y Displacement"},
                                                             {9, "Angular Vel.  "},
                                                             {10, "Angular Disp. "},
                                                             {34, "Shear Bond    "},
                                                             {39, "Shear Force   "},
                                                             {47, "Normal Bond   "},
                                                             {48, "Normal Force  "},
                                                             {66, "Shear Disp.   "},
                                                             {51, "Normal Disp.  "}}};
constexpr std::array<StructQuantity, 4> kElementQuantities = {
    {{9, "Shear Force   "}, {10, "Axial Force   "}, {11, "Moment 1      "}, {12, "Moment 2      "}}};

// Fewer tokens than this: no range on the line.
constexpr int kNoRange = 1000;

// The word of token k as typed, in 12 columns.
std::string Typed12(int k) { return txt::Pad(TOKEN(k).substr(0, std::min<size_t>(TOKEN(k).size(), 12)), 12); }

std::string At4(int32_t i, int32_t j) { return "(" + ff::I(i, 4) + "," + ff::I(j, 4) + ")"; }
std::string At3(int32_t i, int32_t j) { return "(" + ff::I(i, 3) + "," + ff::I(j, 3) + ")"; }

// The code of a variable word that CONFIG appends: its position, or -1 with the error the
// missing option gives.
int32_t OptionCode(int w, err::Code& error) {
  // The error is set before the option is tested, so it is filled in on success too and means
  // something only when the result is -1. The default case serves gpp, word 46, the one zero entry
  // of kVariableCodes outside 31 to 37.
  switch (w) {
    case 31: error = err::kNoThermalConfig; return cfg.itherm != 0 ? cfg.oftemp : -1;
    case 32: error = err::kNoDynamicConfig; return cfg.idynam != 0 ? cfg.ofaccx : -1;
    case 33: error = err::kNoDynamicConfig; return cfg.idynam != 0 ? cfg.ofaccy : -1;
    case 34: error = err::kNoDynamicConfig; return cfg.idynam != 0 ? cfg.ofdsxx : -1;
    case 35: error = err::kNoDynamicConfig; return cfg.idynam != 0 ? cfg.ofdsxy : -1;
    case 36: error = err::kNoDynamicConfig; return cfg.idynam != 0 ? cfg.ofdsyy : -1;
    case 37: error = err::kNoDynamicConfig; return cfg.idynam != 0 ? cfg.ofdszz : -1;
    default: error = err::kGppMode; return (cfg.igwflo != 0 || cfg.itpflo != 0) ? cfg.ofgpp : -1;
  }
}

// Token k as a history number: an integer that is not the name of a TALO symbol.
bool HistoryNumber(Real* A, int32_t* IA, int k, int32_t& n) {
  if (TOKEN(k).empty()) return false;
  int32_t sym = 0;
  TSYMTOK(A, IA, k, sym);
  const bool symbol = tok.badtok == 0;
  // The symbol lookup was only a trial, so its flags must not reach the caller, which tests the
  // same flags after its own match.
  tok.badtok = 0;
  tok.nomore = 0;
  if (symbol) return false;
  long long v = 0;
  // The range is symmetric and leaves out -2147483648, whose absolute value does not fit in 32
  // bits.
  if (!ff::ReadInt(TOKEN(k), v) || v < -2147483647 || v > 2147483647) return false;
  n = static_cast<int32_t>(v);
  return true;
}

// One more than the highest id in the list of input histories, or 1 when the list is empty. With
// ids 1 and 4 it gives 5, so gaps are not filled. These ids are internal and separate from the
// user numbers.
int32_t NextInputId(const int32_t* IA) {
  int32_t id = 0;
  for (int32_t r = mp.ihspin; r != 0; r = IA[r + ih::LINK]) id = std::max(id, IA[r + ih::ID]);
  return id + 1;
}

// One line of a HISTORY command being read.
struct Line {
  Real* A;
  int32_t* IA;
  int32_t i = 1, j = 1;     // the location of grid and zone histories
  // Must be true before a zone record is addressed; ZoneModel and Quantity both test it.
  bool grid = false;        // the grid exists
  int first = kNoRange;     // token where the range begins
  // -1 stands for no number asked for.
  int32_t pending = -1;     // user number for the next history
  bool given = false;       // a number was given on the line
  // Once set, HISCMD clears the pending number at each pass, so a second history cannot take the
  // number of the first.
  bool created = false;     // a history was made on the line

  // Creates a sampled history with the pending number.
  bool Make(int32_t code, const std::string& title, int32_t hi, int32_t hj, int32_t kind) {
    // HISNEW is handed a copy, which leaves pending as it was. HISCMD drops it at the next pass
    // because created is now set.
    int32_t number = pending;
    HISNEW(A, IA, code, title, hi, hj, number, kind);
    created = true;
    return !ERRFLG();
  }

  // The result is 0 both without a grid and for a zone whose model word is 0, so callers need one
  // test for the two cases.
  int32_t ZoneModel() const { return grid ? IA[GPREC(i, j) + gw::MODEL] : 0; }

  // The reader options from token k on; k is left at the first token that is no option.
  bool Options(int& k) {
    HPORESET();
    const auto option = hooks.plot.historyOption;
    // The hook returns how many tokens it used: 2 moves k on by two, and 0 or less means that
    // token k is no option.
    for (int used = option(A, IA, k); used > 0; used = option(A, IA, k)) {
      if (ERRFLG()) return false;
      k += used;
    }
    return true;
  }

  bool Write(int& k) {
    if (!Options(k)) return false;
    int w = 0;
    KWMATCH(kWriteWords, k, w);
    const bool table = tok.badtok == 0;
    // A missing table word is no error: the same token is then left for HISCMD and the samples go
    // to the history file.
    tok.badtok = 0;
    tok.nomore = 0;
    if (table) {
      int32_t n = 0;
      if (GETINT(A, IA, k + 1, n) != 0) {
        // GETINT reports a bad integer through its result. The flag is raised here so that ERRFLG
        // sees the failure in HISCMD.
        errs.ierflg = 1;
        return false;
      }
      HIS2TAB(A, IA, n);
      k += 2;
      return !ERRFLG();
    }
    // The file is opened at the first WRITE only; while ihwopn stays 1, later tables go to the
    // file already open.
    if (hfs.ihwopn == 0) {
      // Starts as cancelled, so only an OPENOUT that sets it to 0 counts as open. A cancelled open
      // writes nothing and lets the rest of the line run.
      int32_t cancelled = 1;
      OPENOUT(A, IA, hfs.hisFile, prg.hisfile, cancelled, oom::APPEND | oom::REPLACE);
      if (cancelled != 0) return true;
      hfs.ihwopn = 1;
    }
    HISTABL(A, IA, 2);
    // A new or overwritten file replaces the old one once this table is on disk.
    if (!OUTCOMMIT(hfs.hisFile)) {
      OUTDISCARD(hfs.hisFile);
      // With the output discarded, the next WRITE has to open the file again.
      hfs.ihwopn = 0;
      // An error already standing is kept, as it is nearer to the cause than a general file error.
      if (!ERRFLG()) RAISEFILE(err::kFileAccess, prg.hisfile);
    }
    return !ERRFLG();
  }

  bool Read(int k) {
    int kk = k + 1;
    int32_t number = pending;
    int32_t n = 0;
    // A number counts as one only when another token follows it. In "read 3 name" the history
    // becomes number 3, while in "read 3" the 3 is the file name. A number given here replaces the
    // pending one.
    if (!TOKEN(kk + 1).empty() && HistoryNumber(A, IA, kk, n)) {
      number = n;
      ++kk;
    }
    RESTARG(A, IA, kk);
    const std::string name = STRARGTXT();
    const int32_t id = NextInputId(IA);
    // The number is settled before the file is read because HISREAD prints it in its heading.
    HISNUM(A, IA, 1, id, number);
    if (ERRFLG()) return false;
    created = true;
    HISREAD(A, IA, id, number, name);
    // HISREAD can fail at a value line, when its record is already in the list and partly filled,
    // so the history has to be removed again.
    if (ERRFLG()) DropInputHistory(A, IA, number);
    // The file name takes the rest of the line, so the command ends here even on success.
    return false;
  }

  bool RIntegrate(int k) {
    double factor = 0.0;
    if (GETREAL(A, IA, k + 1, factor) != 0) {
      errs.ierflg = 1;
      return false;
    }
    int kk = k + 2;
    RESTARG(A, IA, kk);
    const std::string name = STRARGTXT();
    // The second history takes id + 1 rather than another call of NextInputId: no record is in the
    // list yet, so the call would give the same id again. With 4 as the highest id, the pair gets
    // 5 and 6.
    const int32_t id = NextInputId(IA);
    int32_t n1 = -1, n2 = -1;
    HISNUM(A, IA, 1, id, n1);
    if (ERRFLG()) return false;
    HISNUM(A, IA, 1, id + 1, n2);
    if (ERRFLG()) {
      // The first number is already registered and has no series behind it, so it is given back.
      DropInputHistory(A, IA, n1);
      return false;
    }
    created = true;
    HISRINT(A, IA, id, id + 1, n1, n2, factor, name);
    // Both go together, whether HISRINT failed on the first series or on the integral, so no half
    // of the pair is left.
    if (ERRFLG()) {
      DropInputHistory(A, IA, n1);
      DropInputHistory(A, IA, n2);
    }
    return false;
  }

  bool Hyst(int& k) {
    int n = 0;
    KWMATCH(kHystWords, k + 1, n);
    const bool named = tok.badtok == 0;
    tok.badtok = 0;
    tok.nomore = 0;
    // A hysteresis quantity needs a zone with a model; a missing grid or a model word of 0 gives
    // the same error as an unknown word.
    if (!named || ZoneModel() == 0) {
      tok.lstarg = k;
      RAISE(err::kNotModelVariable);
      return false;
    }
    // Built before k moves on, since the title takes the word as typed from token k + 1.
    const std::string title = "  " + Typed12(k + 1) + At4(i, j);
    k += 2;
    return Make(n, title, i, j, hk::HYST);
  }

  // Runs main keyword w at token k; false ends the command (an error may be raised).
  bool Keyword(int w, int& k) {
    // On true, k must have moved past the keyword and its arguments, as HISCMD does not advance it
    // after a main keyword.
    switch (w) {
      case kReset:
        HISRESET(A, IA);
        ++k;
        return true;
      case kNstep: {
        int32_t n = 0;
        if (GETINT(A, IA, k + 1, n) != 0) {
          errs.ierflg = 1;
          return false;
        }
        // Samples are taken when the step number is a multiple of the interval.
        if (n < 1) {
          tok.lstarg = k;
          RAISE(err::kBadInteger);
          return false;
        }
        hst.hnstep = n;
        k += 2;
        return true;
      }
      case kWrite:
        ++k;
        return Write(k);
      case kDump:
        ++k;
        if (!Options(k)) return false;
        HISTABL(A, IA, 1);
        return !ERRFLG();
      case kMax:
      case kLimits:
        ++k;
        if (!Options(k)) return false;
        HISLIMS(A, IA);
        return !ERRFLG();
      case kList:
        HISLIST(A, IA);
        ++k;
        return true;
      case kRead: return Read(k);
      case kRIntegrate: return RIntegrate(k);
      case kNode:
      case kElement:
        HISSEL(A, IA, w == kNode ? 1 : 2, k, pending);
        created = true;
        ++k;
        return !ERRFLG();
      case kHyst: return Hyst(k);
      default: break;
    }
    // Global quantities.
    int32_t code = hc::UNBAL;
    // UNBALANCE has no case below: it keeps this code and title.
    const char* title = "Max.  unbal.  force";
    switch (w) {
      case kGwtime:
        if (cfg.igwflo == 0 && cfg.itpflo == 0) {
          RAISE(err::kNoFlowConfig);
          return false;
        }
        code = hc::GWTIME;
        title = "Groundwater flow time";
        break;
      case kCrtime:
        code = hc::CRTIME;
        title = "Creep-flow mech. time";
        break;
      case kThtime:
        if (cfg.itherm == 0) {
          RAISE(err::kNoThermalConfig);
          return false;
        }
        code = hc::THTIME;
        title = "Thermal time";
        break;
      case kDytime:
        if (cfg.idynam == 0) {
          RAISE(err::kNoDynamicConfig);
          return false;
        }
        code = hc::DYTIME;
        title = "Dynamic time";
        break;
      case kSratio:
        code = hc::SRATIO;
        title = "Solve ratio";
        break;
      default: break;
    }
    ++k;
    // A global quantity has no location, so both indices are 0.
    return Make(code, title, 0, 0, hk::GRID);
  }

  // Token k as a quantity of the model: a variable word, ex_n, a TALO symbol, a property
  // of the zone's model or a local property of a TALO-written model.
  bool Quantity(int k) {
    // The attempts run from the fixed words to the names a user can define, and the first match
    // wins. A TALO symbol spelled like a variable word is therefore never reached here.
    int w = 0;
    KWMATCH(kVariableWords, k, w);
    if (tok.badtok == 0) {
      int32_t code = kVariableCodes[static_cast<size_t>(w - 1)];
      if (code == 0) {
        err::Code error = err::kUnreported;
        // The position depends on the options in force, so it cannot stand in the constant table.
        // -1 means that the option is off.
        code = OptionCode(w, error);
        if (code == -1) {
          RAISE(error);
          return false;
        }
      }
      // Each branch opens the histories only once its name is recognised, so an unknown word
      // changes nothing.
      HISOPEN(A, IA);
      if (ERRFLG()) return false;
      return Make(code, kVariableTitles[static_cast<size_t>(w - 1)] + At4(i, j), i, j, hk::GRID);
    }
    tok.badtok = 0;
    tok.nomore = 0;
    int32_t n = 0;
    EXVARTOK(A, IA, k, n);
    if (ERRFLG()) return false;
    if (tok.badtok == 0) {
      // Extra variables lie one after the other from ofextra: ex_1 is at ofextra itself and ex_3
      // at ofextra + 2.
      const int32_t code = cfg.ofextra + n - 1;
      // Positions above the grid words that histories address are taken by zone quantities.
      if (code > hc::GRIDLAST) {
        RAISE(err::kExtraIdRange);
        return false;
      }
      HISOPEN(A, IA);
      if (ERRFLG()) return false;
      return Make(code, "EX_" + ff::I(n, 2) + " " + At3(i, j) + ff::X(6), i, j, hk::GRID);
    }
    tok.badtok = 0;
    int32_t sym = 0;
    TSYMTOK(A, IA, k, sym);
    if (tok.badtok == 0) {
      const std::string name = TSYMNAME(IA, sym);
      HISOPEN(A, IA);
      if (ERRFLG()) return false;
      // A symbol has no grid location, so its reference takes the place of i and j is 0.
      return Make(hc::TALOSYM, name + " (TALO)  ", sym, 0, hk::GRID);
    }
    tok.badtok = 0;
    tok.nomore = 0;
    if (grid) {
      int32_t model = ZoneModel();
      // The dictionary lookup works on a copy of k, since k is still needed for the title and for
      // the TPROPTOK attempt.
      int32_t kk = k, pos = 0, flag = 0;
      std::string name;
      PROPDICT(A, IA, 2, model, kk, pos, name, flag);
      if (ERRFLG()) return false;
      tok.badtok = 0;
      tok.nomore = 0;
      if (pos > 0 && model != 0) {
        int32_t code = pos;
        int32_t kind = hk::UDPROP;
        // For models from 2 up, the code is the word's position in the common property dictionary.
        // Otherwise it is pos as PROPDICT found it, and the kind UDPROP tells the two numberings
        // apart.
        if (model >= 2) {
          int n2 = 0;
          KWMATCH(kPropertyNameDictionary, k, n2);
          code = n2;
          kind = hk::PROPERTY;
        }
        HISOPEN(A, IA);
        if (ERRFLG()) return false;
        return Make(code, Typed12(k) + "  " + At3(i, j) + " PRP", i, j, kind);
      }
    }
    int32_t record = 0;
    std::string field;
    // The last attempt, where a status of 0 means found. The record found is stored as the code,
    // and the zone as the location.
    const int status = TPROPTOK(A, IA, k, record, field);
    if (status == 0) {
      HISOPEN(A, IA);
      if (ERRFLG()) return false;
      return Make(record, field + "  " + At3(i, j) + " UDP", i, j, hk::TALOPROP);
    }
    tok.badtok = 0;
    tok.nomore = 0;
    tok.lstarg = k - 1;
    RAISE(err::kNotModelVariable);
    return false;
  }
};

}  // namespace

void HISCMD(Real* A, int32_t* IA) {
  if (ISHELP(2)) {
    int n = 0;
    KWGET(kMainWords, 2, n);
    KWGET(kVariableWords, 2, n);
    KWGET(kWriteWords, 2, n);
  }
  CLRERR();
  Line line{A, IA};
  int32_t i1 = 0, i2 = 0, j1 = 0, j2 = 0, first = 0;
  RNGIJ(A, IA, i1, i2, j1, j2, first);
  if (ERRFLG()) {
    // Histories that need no grid, such as input series, may be defined before one exists. Any
    // other range error ends the command.
    if (errs.iercod != err::kNoGrid) return;
    // No grid yet: the whole line holds history words.
    CLRERR();
  } else {
    line.grid = true;
    // A history samples one point, so only the first i and j of a range count.
    line.i = i1;
    line.j = j1;
    line.first = first;
  }
  // In "history 5 xvelocity yvelocity", 5 stays pending until the first quantity is made and takes
  // it; the second is then made with -1.
  for (int k = 2;;) {
    // A number stays pending over other words until the first history of the line.
    if (!(line.given && !line.created)) line.pending = -1;
    int32_t n = 0;
    if (HistoryNumber(A, IA, k, n)) {
      line.pending = n;
      line.given = true;
      ++k;
      continue;
    }
    int w = 0;
    KWMATCH(kMainWords, k, w);
    if (tok.nomore != 0) {
      tok.nomore = 0;
      tok.badtok = 0;
      // k is still 2 only when nothing has been read, which makes the end of the line an error.
      // Later it is the normal end.
      if (k == 2) RAISE(err::kMissingParameter);
      break;
    }
    bool go = true;
    if (tok.badtok == 0) {
      // Opened here for all main keywords, which is why HISSEL and Make do not do it themselves.
      HISOPEN(A, IA);
      if (ERRFLG()) break;
      go = line.Keyword(w, k);
    } else {
      tok.badtok = 0;
      // The words of the range itself are not quantities. With one quantity at token 2 and the
      // range from token 3, the loop stops at k = 3.
      if (k >= line.first) break;
      go = line.Quantity(k);
      // A quantity takes one token and Quantity does not move k.
      ++k;
    }
    if (!go || ERRFLG()) break;
  }
  if (ERRFLG()) PAGECLR();
}

// Structural histories: mode 1 node and 2 element quantities named from token k (the node
// or element word) on; k is left at the last token used. number: the pending user number
// of the first history made.
static void HISSEL(Real* A, int32_t* IA, int mode, int& k, int32_t& number) {
  int32_t id = 0;
  if (GETINT(A, IA, k + 1, id) != 0) {
    errs.ierflg = 1;
    return;
  }
  const bool node = mode == 1;
  int32_t rec = 0;
  // Without structures there are no lists to walk, and rec stays 0 as for a number that is not
  // found.
  if (mp.istpnt != 0) {
    rec = IA[mp.istpnt + (node ? stb::NODES : stb::ELEMS)];
    while (rec != 0 && IA[rec + (node ? sn::NUMBER : se::NUMBER)] != id)
      rec = IA[rec + (node ? sn::LINK : se::LINK)];
  }
  if (rec == 0) {
    tok.lstarg = id;
    RAISE(node ? err::kNoNode : err::kNoElement);
    return;
  }
  k += 2;
  int made = 0;
  for (;; ++k) {
    int w = 0;
    KWMATCH(node ? kNodeWords : kElementWords, k, w);
    const bool end = tok.nomore != 0;
    const bool other = tok.badtok != 0;
    tok.nomore = 0;
    tok.badtok = 0;
    if (end || other) {
      // At least one quantity must be named. After the first, the end of the line or a foreign
      // word simply closes the list.
      if (made == 0) {
        tok.lstarg = k - 1;
        RAISE(end ? err::kMissingParameter : err::kBadKeyword);
      }
      return;
    }
    const StructQuantity& q =
        node ? kNodeQuantities[static_cast<size_t>(w - 1)] : kElementQuantities[static_cast<size_t>(w - 1)];
    const std::string title = std::string(q.title) + StructTitleTag(node, id);
    // In "7 node 3 xvelocity yvelocity" the first history gets 7 and the second gets -1.
    int32_t given = made == 0 ? number : -1;
    // The record takes the place of i, so sampling can use it directly, while the user's node or
    // element number appears only in the title.
    HISNEW(A, IA, q.code, title, rec, 0, given, node ? hk::NODE : hk::ELEMENT);
    if (ERRFLG()) return;
    ++made;
  }
}

static void HISRESET(Real* A, int32_t* IA) {
  DISPCLR();
  FREELIST(A, IA, hst.ihsnum, hn::SIZE, hn::LINK);
  // Each input history owns a block of values besides its record, so this list is freed by hand.
  // The link is read before its record is freed.
  for (int32_t r = mp.ihspin; r != 0;) {
    const int32_t next = IA[r + ih::LINK];
    // A series may have 0 samples, and then there is no block of values to free.
    if (IA[r + ih::N] > 0) FREEMEM(A, IA, IA[r + ih::N], IA[r + ih::VALUES]);
    FREEMEM(A, IA, ih::SIZE, r);
    r = next;
  }
  // The head still holds the first freed record here and must be cleared before anything walks the
  // list again.
  mp.ihspin = 0;
  HISCLOSE();
  hst.nhist = 0;
  hst.hslast = 0;
  hst.hsopen = 0;
  FREELIST(A, IA, hst.ihspnt, hr::SIZE, hr::LINK);
  PAGELINE(" History traces have all been RESET");
  PAGEBLNK();
  PAGECLR();
}
