#include "app/session.h"

#include "app/commands.h"
#include "frame/callfile.h"
#include "frame/console.h"
#include "frame/mainarray.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "app/startup.h"
#include "frame/tokens.h"
#include "models/modelif.h"
#include "platform/terminal.h"
#include "records/gpb.h"
#include "talo/talo.h"

MuraSession::MuraSession(int32_t entries, bool startupFile) {
  ConSetCapture(&output_);
  ConSetInputQueue(&queue_);
  prg = ProgramState{};
  prg.embedded = true;
  kin = KeyInputState{};
  kta = KeyTypeAhead{};
  tok = TokenStore{};
  TCMDINIT();
  gpb = GlobalParameterBlock{};  // as at program start: the generator seeds too
  CALLINIT();
  MainArrayAllocate(static_cast<int64_t>(entries) * kBytesPerEntry);
  prg.inicall = startupFile ? 1 : 0;
  prg.istart = 1;
  MAINPASSINIT(marr.A, marr.IA);
}

MuraSession::~MuraSession() {
  FRAMECLOSE();
  ConSetCapture(nullptr);
  ConSetInputQueue(nullptr);
  MainArrayRelease();
  prg = ProgramState{};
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
