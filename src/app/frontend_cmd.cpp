// gui, drav and slope: start or switch the front end.
#include <cstdlib>
#include <string>

#include "bridge/bridge.h"
#include "frame/keywords.h"
#include "app/loopcmds.h"
#include "frame/program.h"
#include "frame/text.h"
#include "frame/tokens.h"

// Chooses the front-end mode and passes it to SetDravMode with the DRAV environment path. A first
// word of slope gives mode 3 and sets prg.islope; otherwise the second word gives its place in the
// list, or 2 when unmatched.
void FrontEndCmd(Real*, int32_t*) {
  int n = 0;
  int mode = 2;
  KWMATCH(kFrontEndWords, 1, n);
  if (tok.badtok == 0 && n == 3) {
    prg.islope = 1;
    mode = 3;
  } else {
    KWMATCH(kFrontEndWords, 2, n);
    mode = tok.badtok == 0 ? n : 2;
  }
  const char* env = std::getenv("DRAV");
  std::string path = txt::Pad(env ? env : "", 80);
  int pos = 0;
  KWFIND("nojit %", pos);
  CLRERR();
  SetDravMode(path, mode, pos > 0 ? 1 : 0, prg.prgdir);
}
