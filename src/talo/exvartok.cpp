// Extra grid variables named on a command line as ex_n.
#include "frame/commands.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/tokens.h"
#include "state/gpb.h"
#include "talo/talo.h"

// n stays 0 unless the prefix, the digits, the extra-variable option and the range all pass. With
// nextra at 5, ex_3 gives 3 and ex_6 gives error 34; a bare ex_ sets badtok without an error.
void EXVARTOK(Real*, int32_t*, int k, int32_t& n) {
  n = 0;
  tok.badtok = 0;
  const std::string_view t = TOKEN(k);
  if (t.size() <= 3 || t.substr(0, 3) != "ex_") {
    tok.badtok = 1;
    return;
  }
  long long v = 0;
  if (!ff::ReadInt(t.substr(3), v)) {
    tok.lstarg = k - 1;
    tok.badtok = 1;
    RAISE(2);
    return;
  }
  if (!cfg.iextra) {
    tok.badtok = 1;
    TERROR(33, 0);
    return;
  }
  if (v < 1 || v > cfg.nextra) {
    tok.badtok = 1;
    TERROR(34, 0);
    return;
  }
  n = static_cast<int32_t>(v);
}
