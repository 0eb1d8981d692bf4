// Console line editor and key input.
#include "frame/console.h"

#include "bridge/bridge.h"
#include "frame/errors.h"
#include "frame/program.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "platform/terminal.h"

void LINEEDIT(Real*, int32_t*) {
  kin.iesced = 0;
  tok.inplin.assign(80, ' ');
  std::string line;
  int n = WaitForDravInput(line);
  if (n < 1) {
    if (ConReadLine(line) != 0) {
      kin.inputEnded = true;
      line.clear();
    } else if (!ConIsTerminal()) {
      // Show the line as a terminal would have echoed it.
      ConWrite(line);
      ConWrite("\n");
    }
    if (line.size() > 72) line.resize(72);
  }
  tok.inplin = txt::Pad(line, 80);
  kin.lstfln = txt::Pad(line, 80);
  kin.lstfnc = static_cast<int32_t>(std::min<size_t>(line.size(), 80));
}

int ESCPOLL(int) {
  if (ReadDravMessage(0)) return 1;
  return 0;
}

void GETKEY(int32_t& code, int32_t& ch, int32_t& scan) {
  if (kin.nkeybf > 0) {
    code = kin.keybuf[kin.nkeybf];
    kin.nkeybf -= 1;
  } else {
    code = ConReadKey(true);
  }
  ch = code % 256;
  scan = code / 256;
}

void ESCCHK() {
  if (ESCPOLL(1)) {
    RAISE(104);
  } else {
    errs.ierflg = 0;
  }
}

int PAUSEKEY(int) { return 0; }

void BUSYMSG(Real*, int32_t*, int mode) {
  // A status notice only makes sense on a terminal.
  if (prg.ikbinp != 1 || prg.itacmd != 0 || !ConIsTerminal()) return;
  if (mode == 1) {
    ConWrite("\r      busy; please wait ...");
  } else if (mode == 2) {
    ConWrite("\r" + std::string(27, ' ') + "\r");
  }
  ConFlush();
}
