// CONFIG: the optional physics of a model. Every option that needs data per grid point
// or zone appends its fields to the grid record and keeps their offsets.
#include "frame/commands.h"
#include "frame/config.h"
#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/tokens.h"
#include "state/damping.h"
#include "state/gpb.h"

namespace {

// Turns on a model's optional physics from the words of one command and lays out the grid record
// to match. Options with data per point take a block at the end of the record through Append and
// store the field positions in cfg, so the order of the words decides the layout. CONFCMD saves
// the state, lets ReadOptions work through the words and finish with FinalChecks, and puts the
// state back if an error was raised. CONFRST returns to the bare record when a completed
// configuration is replaced.
constexpr const char* kConfigWords =
    "gwflow nomatrix axisymmetry thermal p_stress extra dynamic creep cppudm gw2flow tpflow ats %";

// The values must follow the order of kConfigWords, because KWGET gives the position of the word:
// "thermal" is the fourth, so kThermal is 4.
enum ConfigWord {
  kGwflow = 1, kNomatrix, kAxisym, kThermal, kPstress, kExtra, kDynamic, kCreep, kCppudm,
  kGw2flow, kTpflow, kAts
};

// Appends n words to the grid record; returns the width before them (w).
int32_t Append(int32_t n) {
  // Field offsets count from 1, hence the w + 1 of the callers: with igrwid at 30 and n = 8, 30 is
  // returned, the fields are 31 to 38 and igrwid becomes 38.
  int32_t w = cfg.igrwid;
  cfg.igrwid += n;
  return w;
}

void AppendGwflow() {
  // ngwwid must be at least 26, the highest offset set below, or the last fields would run into
  // the next block.
  int32_t w = Append(cfg.ngwwid);
  cfg.ofgpp = w + 1;
  cfg.offlow = w + 2;
  cfg.ofgw3 = w + 3;
  cfg.ofgwmod = w + 4;
  cfg.ofgwblk = w + 5;
  cfg.ofgw6 = w + 6;
  cfg.ofsat = w + 7;
  cfg.ofgw8 = w + 8;
  cfg.offmod = w + 9;
  cfg.ofgw10 = w + 10;
  cfg.ofgwwt = w + 11;  // four corner weights, w+11 .. w+14
  cfg.ofgwfs = w + 15;
  cfg.ofgw16 = w + 16;
  cfg.ofgwac = w + 17;
  cfg.ofgw18 = w + 18;  // w+19 .. w+21 follow it
  cfg.ofgwzp = w + 22;
  cfg.ofgwzm = w + 23;
  cfg.ofgwdv = w + 24;
  cfg.ofgw25 = w + 25;
  cfg.ofgw26 = w + 26;
}

void AppendThermal() {
  int32_t w = Append(8);
  cfg.oftemp = w + 1;
  cfg.ofth2 = w + 2;
  cfg.ofdtemp = w + 3;
  cfg.ofth4 = w + 4;
  cfg.ofthmod = w + 5;
  cfg.ofthblk = w + 6;
  cfg.ofth7 = w + 7;
  cfg.ofth8 = w + 8;
}

void AppendDynamic() {
  int32_t w = Append(30);
  cfg.ofaccx = w + 1;
  cfg.ofaccy = w + 2;
  // Four words, w+3 to w+6, one for each t; the next field therefore starts at w+7.
  for (int t = 0; t < 4; ++t) cfg.oftmass[t] = w + 3 + t;
  cfg.ofquietx = w + 7;
  cfg.ofquiety = w + 8;
  cfg.ofdy9 = w + 9;
  cfg.ofdy10 = w + 10;
  cfg.ofdy11 = w + 11;
  cfg.ofdsxx = w + 12;
  cfg.ofdsyy = w + 13;
  cfg.ofdsxy = w + 14;
  cfg.ofdszz = w + 15;
  cfg.ofzmstep = w + 16;
  cfg.ofgmstep = w + 17;
  cfg.ofrayv1 = w + 18;
  cfg.ofrayv2 = w + 19;
  cfg.ofrayk = w + 20;
  cfg.ofdmpknd = w + 21;
  cfg.ofdmpcof = w + 22;
  cfg.ofdy23 = w + 23;
  cfg.ofdy24 = w + 24;
  cfg.ofdy25 = w + 25;
  cfg.ofdy26 = w + 26;
  cfg.ofdy27 = w + 27;
  cfg.ofavq = w + 28;
  cfg.ofavl = w + 29;
  cfg.ofhyst = w + 30;
}

void AppendTwoPhase() {
  // Several offsets are shared with AppendGwflow but lie elsewhere in the block: offlow is w+3
  // here and w+2 there. The two options therefore exclude each other, which FinalChecks enforces
  // with error 204.
  int32_t w = Append(36);
  cfg.ofgpp = w + 1;
  cfg.oftp2 = w + 2;
  cfg.offlow = w + 3;
  cfg.oftp4 = w + 4;
  cfg.ofgw3 = w + 5;
  cfg.ofsat = w + 6;
  cfg.ofsres = w + 7;
  cfg.ofgw8 = w + 8;
  cfg.ofgw10 = w + 9;
  cfg.offmod = w + 10;
  cfg.offmod2 = w + 11;
  cfg.oftp12 = w + 12;
  cfg.oftp13 = w + 13;
  cfg.oftp14 = w + 14;
  cfg.oftpor = w + 15;
  cfg.oftp16 = w + 16;
  cfg.oftpco = w + 17;
  cfg.ofvgn = w + 18;
  cfg.oftp19 = w + 19;
  cfg.oftp20 = w + 20;
  cfg.ofvgp = w + 21;
  cfg.oftp22 = w + 22;
  // The four corner weights take w+32 to w+35, just before the last field.
  cfg.ofgwwt = w + 32;
  cfg.oftp36 = w + 36;
}

// Checks at the end of the line; several may fail, the last code raised is reported.
void FinalChecks() {
  // With both flow and thermal configured, both calculations start switched off, though their
  // fields stay in the record.
  if (cfg.igwflo && cfg.itherm) {
    cfg.iflowon = 0;
    cfg.ithermon = 0;
  }
  if (cfg.ipstrs && cfg.iaxsym) RAISE(154);
  if (cfg.itpflo && cfg.igwflo) RAISE(204);
  if (cfg.itpflo && cfg.icfats) RAISE(224);
  // ats needs the field ofgw25. The groundwater block already holds it; without that block a
  // single word is added for it.
  if (cfg.icfats && !cfg.igwflo) cfg.ofgw25 = Append(1) + 1;
}

// Reads the options from token 2 on; returns with the error flag raised on failure.
void ReadOptions(Real* A, int32_t* IA) {
  // These keep a repeated word from adding its block twice; gw2flow and tpflow share one, being
  // the same option.
  bool gwDone = false, tpDone = false, extraDone = false, dynDone = false;
  for (int k = 2;; ++k) {
    int n = 0;
    KWGET(kConfigWords, k, n);
    // The record width cannot change once a grid exists, so even the command without options is
    // refused then.
    if (grd.izones != 0 || grd.jzones != 0) {
      RAISE(76);
      return;
    }
    // CONFRST clears icfdone, so this acts on the first pass only and keeps the options read from
    // this line.
    if (cfg.icfdone) CONFRST();
    if (tok.nomore) {
      if (k > 2) FinalChecks();
      return;
    }
    if (tok.badtok) {
      RAISE(4);
      return;
    }
    switch (n) {
      case kGwflow:
        if (!gwDone) {
          gwDone = true;
          cfg.igwflo = 1;
          AppendGwflow();
          cfg.iflowon = 1;
          cfg.effpp = 1;
        }
        PAGELINE("   groundwater flow");
        break;
      case kNomatrix:
        if (cfg.igwflo) PAGELINE(" **** NOMATRIX option is not available ****");
        break;
      case kAxisym:
        cfg.iaxsym = 1;
        cfg.nblkex += 6;
        PAGELINE("   axisymmetric geometry");
        break;
      case kThermal:
        cfg.itherm = 1;
        AppendThermal();
        cfg.ithermon = 1;
        PAGELINE("   thermal analysis");
        break;
      case kPstress:
        cfg.ipstrs = 1;
        PAGELINE("   plane stress analysis");
        break;
      case kExtra:
        if (!extraDone) {
          int32_t count = 0;
          if (GETINT(A, IA, k + 1, count)) {
            errs.ierflg = 1;
            return;
          }
          // The count is checked before Append, so a refused one does not widen the record.
          if (count < 1 || count > 99) {
            RAISE(108);
            return;
          }
          extraDone = true;
          cfg.iextra = 1;
          cfg.nextra = count;
          cfg.ofextra = Append(count) + 1;
          // Steps over the count: in "extra 5" the next option is looked for after the 5.
          ++k;
        }
        PAGELINE("   extra grid variables (for TALO)");
        break;
      case kDynamic:
        if (!dynDone) {
          dynDone = true;
          cfg.idynam = 1;
          AppendDynamic();
        }
        cfg.idynon = 1;
        DAMPDEF(A, IA);
        PAGELINE("   dynamic analysis");
        break;
      case kCreep:
        cfg.icreep = 1;
        cfg.istdamp = 2;
        DAMPDEF(A, IA);
        PAGELINE("   creep analysis");
        break;
      case kCppudm:
        cfg.icppud = 1;
        PAGELINE("   cppudm-s allowed");
        break;
      case kGw2flow:
      case kTpflow:
        if (!tpDone) {
          tpDone = true;
          cfg.itpflo = 1;
          AppendTwoPhase();
          cfg.iflowon = 1;
          cfg.itpon = 1;
          cfg.effpp = 1;
        }
        PAGELINE("   two phase flow");
        break;
      case kAts:
        cfg.icfats = 1;
        PAGELINE("   ats on");
        break;
      default:
        break;
    }
  }
}

}  // namespace

// Clears flags and widths but not the field offsets, which keep their old values; test an option's
// flag before using its offsets.
void CONFRST() {
  cfg.igwflo = cfg.itpflo = cfg.itherm = cfg.idynam = cfg.iextra = cfg.iaxsym = 0;
  cfg.ipstrs = cfg.icreep = cfg.icppud = cfg.icfats = cfg.inomat = 0;
  cfg.icfdone = 0;
  cfg.iflowon = cfg.effpp = cfg.ithermon = cfg.idynon = cfg.itpon = 0;
  cfg.igrwid = kGridBaseWords;
  cfg.nblkex = 10;
  cfg.istdamp = 1;
}

void CONFCMD(Real* A, int32_t* IA) {
  PAGELINE(" Special MURA configuration:");
  // A command that fails leaves the configuration as it was before it, so that the
  // grid-record layout never carries half of a refused configuration.
  const ConfigRecord before = cfg;
  const DampingSettings dampBefore = dmp;
  ReadOptions(A, IA);
  if (ERRFLG()) {
    // This also undoes a CONFRST made on the way, so the earlier configuration is back in full,
    // with its icfdone.
    cfg = before;
    dmp = dampBefore;
  }
}
