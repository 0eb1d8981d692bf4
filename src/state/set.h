// The SET command: the keyword loop and the keyword branches, one
// group per kind of setting.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/build.h"

// The SET keywords; their order decides abbreviations.
inline constexpr const char* kSetDictionary =
    "gravity large small columns _p-stress damping _palette _monochrome _cga back clock step "
    "force _ega aspect log output _baud csc ucs hbm hbs _char plot @@@@@@@ range pslow pfast a4 "
    "a3 xform legend _vga filcolor echo flow mechanical thermal dt maxdt mindt fobu fobl umul "
    "lmul latency creeptime pltfriction pltcohesion plttension thdt nthermal nmechanical "
    "_tolerance temperature ngwater datum implicit gwdt hisfile vector pltangle ncontours "
    "dynamic rayleigh dytime dydt message @@@@@@@ crdt ncwrite 3d_damping replot gwtime a_us "
    "paginate st_damping dy_damping pagelength talocall _chkesc multistep mode pcx "
    "psterminator sratio dxf seed beep display overlay fastflow fpcoef autoname foreground "
    "overwrite cust1 cust2 munb aunb lambda synchronize geometry tolint update gardner onephase "
    "ats biot cd nexgpm dravpath jrepath kmin incflow funsat fastwb nfunstep pmom_func "
    "maxdravmem %";

// What a keyword branch tells the keyword loop.
enum class SetStep {
  kNotMine,    // the word belongs to another group
  kNext,       // go on with the next keyword
  kFail,       // an error was raised: the command ends
  kEnd,        // the command ends here
  kEndDirect,  // the command ends here without clearing the page-header slots
};

// Keyword branches. word is the matched SET keyword at token k; a branch reads its
// arguments from token k+1 on and leaves k on the last token it consumed.
using SetGroup = SetStep (*)(Real* A, int32_t* IA, std::string_view word, int& k);
SetStep SetSolveKeyword(Real* A, int32_t* IA, std::string_view word, int& k);   // solution control
SetStep SetFlowKeyword(Real* A, int32_t* IA, std::string_view word, int& k);    // flow, thermal, dynamic, damping
SetStep SetOutputKeyword(Real* A, int32_t* IA, std::string_view word, int& k);  // output, paging, log
SetStep SetEnvKeyword(Real* A, int32_t* IA, std::string_view word, int& k);     // display, customer lines, cd

// The groups of the plots' settings live in plot/ (plot/setplot.h), a layer above: the
// application fills them in at start-up (app/hookfill.cpp); until then they take no word.
struct SetPlotGroups {
  SetGroup plot;        // plot device and page
  SetGroup appearance;  // colours, screen, captures, labels, plot numbers
};
extern SetPlotGroups setPlotGroups;

// Argument readers of the branches: false with the getter's code raised (8, 2 or 3).
bool SetReadReal(Real* A, int32_t* IA, int k, double& v);
bool SetReadInt(Real* A, int32_t* IA, int k, int32_t& v);
// An on/off argument into flag; kFail with error 4 raised on a bad word.
SetStep SetOnOff(Real* A, int32_t* IA, int& k, int32_t& flag);
// SetOnOff that pages the line of the new state.
SetStep SetOnOffReported(Real* A, int32_t* IA, int& k, int32_t& flag, const char* on, const char* off);
// The argument at k+1 stored into a setting; k moves onto it.
SetStep SetRealInto(Real* A, int32_t* IA, int& k, Real& target);
SetStep SetIntInto(Real* A, int32_t* IA, int& k, int32_t& target);
// The words from token k on joined by single blanks, as typed (no substitution).
std::string SetJoinedRest(int k);

// Directories left by SET cd name, newest last (process-wide).
inline constexpr int kCdHistory = 10;
struct CdHistory {
  std::string entries[kCdHistory];
  int32_t count = 0;
  bool operator==(const CdHistory&) const = default;
};
inline CdHistory cdh;

// Forgets a displayed history (its records are being freed).
void DISPCLR();

// The value source of SET display: mode 3 gives the on flag and the 30-character title,
// mode 2 the on flag and the current value.
void DISPOPT(Real* A, int32_t* IA, int mode, int32_t& on, double& value, std::string& title);

// SET keyword [arguments] [keyword [arguments] ...]
void SETCMD(Real* A, int32_t* IA);
