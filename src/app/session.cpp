#include "app/session.h"

#include "app/commands.h"
#include "app/loopcmds.h"
#include "frame/callfile.h"
#include "frame/console.h"
#include "frame/mainarray.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "app/startup.h"
#include "frame/stateregistry.h"
#include "frame/tokens.h"
#include "models/modelif.h"
#include "platform/terminal.h"
#include "records/gpb.h"
#include "talo/talo.h"

// Every record of the registry as at program start, whatever an earlier session or test
// left behind: the run records first (this also releases a main array left over), then,
// in the new array, the pass records, before the first pass reads any of them.
MuraSession::MuraSession(int32_t entries, bool startupFile) {
  InstallHooks();
  ResetRunState();
  ConSetCapture(&output_);
  ConSetInputQueue(&queue_);
  prg.embedded = true;
  TCMDINIT();
  CALLINIT();
  MainArrayAllocate(static_cast<int64_t>(entries) * kBytesPerEntry);
  ResetPassState(marr.A, marr.IA);
  prg.inicall = startupFile ? 1 : 0;
  prg.istart = 1;
  MAINPASSINIT(marr.A, marr.IA);
}

// STOP's clean-up, then every record back to its start, so that nothing of the session
// reaches code run after it.
MuraSession::~MuraSession() {
  FRAMECLOSE();
  if (marr.A != nullptr) ResetPassState(marr.A, marr.IA);
  ResetRunState();
}

std::string MuraSession::Run(const std::vector<std::string>& lines) {
  size_t before = output_.size();
  for (const std::string& l : lines) queue_.push_back(l);
  while (!prg.stopRequested) {
    if (CMDLOOP(marr.A, marr.IA) != 0) break;
    // NEW: the next pass.
    prg.inicall = 0;
    DLLFREE(marr.A, marr.IA);
    MAINPASSINIT(marr.A, marr.IA);
  }
  return output_.substr(before);
}

bool MuraSession::Stopped() const { return prg.stopRequested; }
Real* MuraSession::A() const { return marr.A; }
int32_t* MuraSession::IA() const { return marr.IA; }
