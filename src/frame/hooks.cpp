// The hooks as they stand before start-up fills them in: no front end, no histories open,
// no movie, no TALO symbols.
#include "frame/hooks.h"

#include "frame/tokens.h"

namespace {

int NoneAttached() { return 0; }
// The line is emptied so that it agrees with the returned length of 0.
int NoInput(std::string& line) {
  line.clear();
  return 0;
}
int NoMessage(int) { return 0; }
int NotEchoed(const std::string&, int) { return 0; }
void NoState(int) {}
void Nothing() {}
void NoVector(double, double, double, double) {}
void NoNotice(int, const std::string&, const std::string&) {}
void NoTexts(Real*, int32_t*) {}
// Serves both historyDue and replotDue, so that by default neither a sample nor a replay is asked
// for.
bool NotDue() { return false; }
void NoSample(Real*, int32_t*, int32_t&) {}
void NoRunEnd(Real*, int32_t*, int32_t) {}
void NoReplot(Real*, int32_t*) {}
void NoHistoryBound(Real*, int32_t*, bool, int32_t) {}
int NoOption(Real*, int32_t*, int) { return 0; }
// The token is reported as bad in either case; nomore is raised only for a missing token and is
// otherwise left as it was.
void NoSymbol(Real*, int32_t*, int k, int32_t& sym) {
  sym = 0;
  if (TOKEN(k).empty()) tok.nomore = 1;
  tok.badtok = 1;
}
void NoInt(Real*, int32_t*, int32_t, int32_t& value) { value = 0; }
void NoReal(Real*, int32_t*, int32_t, double& value) { value = 0.0; }
// Fails like a name that matches no string variable.
void NoString(Real*, int32_t*, int, int, int) { tok.badtok = 1; }

}  // namespace

// Every pointer has a default, so a hook can be called without a null test. A member added to one
// of the structs needs an entry here too, in declaration order, or it starts as null. The entries
// are plain function addresses, so they are in place before any start-up code runs.
Hooks hooks = {
    .frontEnd = {.attached = NoneAttached,
                 .waitInput = NoInput,
                 .readMessage = NoMessage,
                 .echoLine = NotEchoed,
                 .cyclingState = NoState,
                 .cyclingDone = Nothing,
                 .modelCatalogues = Nothing,
                 .drawVector = NoVector,
                 .saveRestoreNotice = NoNotice,
                 .fetchTexts = NoTexts,
                 .restoreTexts = NoTexts},
    .stepping = {.historyDue = NotDue,
                 .historySample = NoSample,
                 .historyRunEnd = NoRunEnd,
                 .plotRunBegins = Nothing,
                 .replotDue = NotDue,
                 .replot = NoReplot},
    .history = {.structRecordFreed = NoHistoryBound},
    .program = {.closeFiles = Nothing},
    .plot = {.historyOption = NoOption},
    .talo = {.symbolOfToken = NoSymbol,
             .symbolInt = NoInt,
             .symbolReal = NoReal,
             .stringText = NoString},
};
