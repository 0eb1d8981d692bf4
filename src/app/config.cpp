// CONFIG: the optional physics of a model. Every option that needs data per grid point
// or zone appends its fields to the grid record and keeps their offsets.
#include <initializer_list>

#include "app/commands.h"
#include "records/config.h"
#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/tokens.h"
#include "records/damping.h"
#include "records/gpb.h"

static void CONFRST();

namespace {

constexpr const char* kConfigWords =
    "gwflow nomatrix axisymmetry thermal p_stress extra dynamic creep cppudm gw2flow tpflow ats %";

enum ConfigWord {
  kGwflow = 1, kNomatrix, kAxisym, kThermal, kPstress, kExtra, kDynamic, kCreep, kCppudm,
  kGw2flow, kTpflow, kAts
};

// Appends n words to the grid record; returns the width before them (w).
int32_t Append(int32_t n) {
  int32_t w = cfg.igrwid;
  cfg.igrwid += n;
  return w;
}

// A named field of an option: its word (1 = the first appended word) and its offset.
struct Field {
  int32_t word;
  int32_t* offset;
};

// Appends n words and points each named field at its word (offset w + word).
void AppendFields(int32_t n, std::initializer_list<Field> fields) {
  const int32_t w = Append(n);
  for (const Field& f : fields) *f.offset = w + f.word;
}

void AppendGwflow() {
  AppendFields(cfg.ngwwid, {
      {1, &cfg.ofgpp},   {2, &cfg.offlow},  {3, &cfg.ofgw3},   {4, &cfg.ofgwmod},
      {5, &cfg.ofgwblk}, {6, &cfg.ofgw6},   {7, &cfg.ofsat},   {8, &cfg.ofgw8},
      {9, &cfg.offmod},  {10, &cfg.ofgw10},
      {11, &cfg.ofgwwt},  // four corner weights, 11 .. 14
      {15, &cfg.ofgwfs}, {16, &cfg.ofgw16}, {17, &cfg.ofgwac},
      {18, &cfg.ofgw18},  // 19 .. 21 follow it
      {22, &cfg.ofgwzp}, {23, &cfg.ofgwzm}, {24, &cfg.ofgwdv}, {25, &cfg.ofgw25},
      {26, &cfg.ofgw26},
  });
}

void AppendThermal() {
  AppendFields(8, {
      {1, &cfg.oftemp},  {2, &cfg.ofth2},   {3, &cfg.ofdtemp}, {4, &cfg.ofth4},
      {5, &cfg.ofthmod}, {6, &cfg.ofthblk}, {7, &cfg.ofth7},   {8, &cfg.ofth8},
  });
}

void AppendDynamic() {
  AppendFields(30, {
      {1, &cfg.ofaccx},      {2, &cfg.ofaccy},      {3, &cfg.oftmass[0]},  {4, &cfg.oftmass[1]},
      {5, &cfg.oftmass[2]},  {6, &cfg.oftmass[3]},  {7, &cfg.ofquietx},    {8, &cfg.ofquiety},
      {9, &cfg.ofdy9},       {10, &cfg.ofdy10},     {11, &cfg.ofdy11},     {12, &cfg.ofdsxx},
      {13, &cfg.ofdsyy},     {14, &cfg.ofdsxy},     {15, &cfg.ofdszz},     {16, &cfg.ofzmstep},
      {17, &cfg.ofgmstep},   {18, &cfg.ofrayv1},    {19, &cfg.ofrayv2},    {20, &cfg.ofrayk},
      {21, &cfg.ofdmpknd},   {22, &cfg.ofdmpcof},   {23, &cfg.ofdy23},     {24, &cfg.ofdy24},
      {25, &cfg.ofdy25},     {26, &cfg.ofdy26},     {27, &cfg.ofdy27},     {28, &cfg.ofavq},
      {29, &cfg.ofavl},      {30, &cfg.ofhyst},
  });
}

void AppendTwoPhase() {
  AppendFields(36, {
      {1, &cfg.ofgpp},   {2, &cfg.oftp2},   {3, &cfg.offlow},  {4, &cfg.oftp4},
      {5, &cfg.ofgw3},   {6, &cfg.ofsat},   {7, &cfg.ofsres},  {8, &cfg.ofgw8},
      {9, &cfg.ofgw10},  {10, &cfg.offmod}, {11, &cfg.offmod2}, {12, &cfg.oftp12},
      {13, &cfg.oftp13}, {14, &cfg.oftp14}, {15, &cfg.oftpor}, {16, &cfg.oftp16},
      {17, &cfg.oftpco}, {18, &cfg.ofvgn},  {19, &cfg.oftp19}, {20, &cfg.oftp20},
      {21, &cfg.ofvgp},  {22, &cfg.oftp22}, {32, &cfg.ofgwwt}, {36, &cfg.oftp36},
  });
}

// Checks at the end of the line; several may fail, the last code raised is reported.
void FinalChecks() {
  if (cfg.igwflo && cfg.itherm) {
    cfg.iflowon = 0;
    cfg.ithermon = 0;
  }
  if (cfg.ipstrs && cfg.iaxsym) RAISE(err::kAxisymPlaneStress);
  if (cfg.itpflo && cfg.igwflo) RAISE(err::kGwAndTwoPhase);
  if (cfg.itpflo && cfg.icfats) RAISE(err::kAtsAndTwoPhase);
  if (cfg.icfats && !cfg.igwflo) cfg.ofgw25 = Append(1) + 1;
}

// Reads the options from token 2 on; returns with the error flag raised on failure.
void ReadOptions(Real* A, int32_t* IA) {
  bool gwDone = false, tpDone = false, extraDone = false, dynDone = false;
  for (int k = 2;; ++k) {
    int n = 0;
    KWGET(kConfigWords, k, n);
    if (grd.izones != 0 || grd.jzones != 0) {
      RAISE(err::kConfigAfterGrid);
      return;
    }
    if (cfg.icfdone) CONFRST();
    if (tok.nomore) {
      if (k > 2) FinalChecks();
      return;
    }
    if (tok.badtok) {
      RAISE(err::kBadKeyword);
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
          if (count < 1 || count > 99) {
            RAISE(err::kExtraIdRange);
            return;
          }
          extraDone = true;
          cfg.iextra = 1;
          cfg.nextra = count;
          cfg.ofextra = Append(count) + 1;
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

// Resets the configuration to the standard one (the option-field offsets are left as
// they are; they mean something only while their option is set).
static void CONFRST() {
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
    cfg = before;
    dmp = dampBefore;
  }
}
