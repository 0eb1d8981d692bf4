// Error state of the command part: a failing routine stores a code and raises the
// flag; every caller tests the flag after each call and returns.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/build.h"
#include "frame/errcodes.h"

struct ErrorState {
  int32_t ierflg = 0;   // 1 while an error is pending
  int32_t iercod = 0;   // code 1..234; negative: signalled by a TALO function
  int32_t ierlst = 0;   // code last reported
  int32_t ierri = 0;    // zone or grid point named by some messages
  int32_t ierrj = 0;
  int64_t nbyreq = 0;   // bytes required / available (message 162)
  int64_t nbyavl = 0;
  // The file messages 16 and 17 name when the routine that raised them gave it (empty:
  // the name in strarg when the message is shown, which a caller may have changed since).
  // The report of the error and the dropping of the flag by CLRERR clear it, so that a
  // code raised later without a name (a TALO function's) never shows an old one.
  char iername[81] = {};
  bool operator==(const ErrorState&) const = default;
};

// One per thread: the zone loop's threads keep their own and hand it back in zone order.
inline thread_local ErrorState errs;

// Sets the code and raises the flag.
inline void RAISE(err::Code code) {
  errs.iercod = code;
  errs.ierflg = 1;
  errs.iername[0] = '\0';
}
// The same for a code held as a number: one kept from an earlier error (a TALO
// function's negative code included) or worked out from a file status.
inline void RAISECODE(int32_t code) {
  errs.iercod = code;
  errs.ierflg = 1;
  errs.iername[0] = '\0';
}
// Raises a code whose message names a file (16, 17) with the file's name: trailing
// blanks dropped, at most 80 characters.
inline void RAISEFILE(int32_t code, std::string_view name) {
  RAISECODE(code);
  size_t n = name.size();
  while (n > 0 && name[n - 1] == ' ') --n;
  n = n < sizeof errs.iername - 1 ? n : sizeof errs.iername - 1;
  name.copy(errs.iername, n);
  errs.iername[n] = '\0';
}
// Sets the code, the zone or grid point named by the message, and raises the flag.
inline void RAISEIJ(err::Code code, int32_t i, int32_t j) {
  errs.ierri = i;
  errs.ierrj = j;
  RAISE(code);
}
inline bool ERRFLG() { return errs.ierflg != 0; }

