// SET: the displayed quantity, the customer lines, the working-directory history and the
// front end's stored settings.
#include <cstdlib>
#include <string>
#include <string_view>

#include "frame/callfile.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "frame/hooks.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/regsettings.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/gpb.h"
#include "state/history.h"
#include "state/set.h"
#include "talo/symtab.h"
#include "talo/talo.h"

namespace {

// Carries out the SET keywords for the displayed quantity, the two customer lines, the working
// directory and the front end's values. SetEnvKeyword picks the branch from the matched word. The
// display and customer branches move k over the tokens they used and let the command go on, while
// the directory and front-end branches end it. The displayed quantity is a pair shared by three
// routines: Display sets mset.idspkd (0 off, 1 history, 2 TALO symbol) and mset.idspref, DISPOPT
// reads them, and DISPCLR resets them when a history is shown.
constexpr int kCustomerLen = 33;

// Error code on token k.
SetStep Fail(err::Code code, int k) {
  tok.lstarg = k - 1;
  RAISE(code);
  return SetStep::kFail;
}

// SET display: off, history n, or a TALO name. The earlier choice stays on failure.
SetStep Display(Real* A, int32_t* IA, int& k) {
  int n = 0;
  KWMATCH("off %", k + 1, n);
  if (tok.nomore) return Fail(err::kMissingParameter, k + 1);
  if (tok.badtok == 0) {
    mset.idspkd = 0;
    mset.idspref = 0;
    ++k;
    return SetStep::kNext;
  }
  KWMATCH("history %", k + 1, n);
  if (tok.badtok == 0) {
    int32_t number = 0;
    if (!SetReadInt(A, IA, k + 2, number)) return SetStep::kFail;
    int32_t kind = 0, rec = 0;
    // The sign is dropped, so -3 finds the same history as 3.
    HISFIND(A, IA, std::abs(number), kind, rec);
    if (rec == 0) return Fail(err::kNoHistory, k + 2);
    if (kind == 1) return Fail(err::kInputHistoryAxis, k + 2);
    // Both fields change together, after the checks have passed. With kind 1 the reference is a
    // history record, so DISPCLR has to run when that record is freed.
    mset.idspkd = 1;
    mset.idspref = rec;
    k += 2;
    return SetStep::kNext;
  }
  // Neither "off" nor "history" matched; their failure is cleared so that badtok below speaks for
  // the symbol lookup.
  CLRERR();
  int32_t sym = 0;
  TSYMTOK(A, IA, k + 1, sym);
  if (tok.badtok) return Fail(err::kBadKeyword, k + 1);
  mset.idspkd = 2;
  mset.idspref = sym;
  ++k;
  return SetStep::kNext;
}

// A new text for customer line n (1 or 2), taken from the next input line.
SetStep CUSTEDIT(Real* A, int32_t* IA, int line, int& k) {
  std::string& field = prg.customer[line - 1];
  const std::string_view next = TOKEN(k + 1);
  // This case comes before the itacmd test, so a string variable is accepted even where reading
  // the next input line is refused.
  if (!next.empty() && next[0] == '@') {
    // The text of a TALO string variable.
    TSTRSUBS(A, IA, tok.itokst[k + 1] + 1, tok.itokst[k + 2] - 1, 1);
    if (tok.badtok) {
      tok.badtok = 0;
      return Fail(err::kBadKeyword, k + 1);
    }
    // The field is kept at exactly 33 characters: a 5-character text gains 28 blanks, and one of
    // 40 loses its last 7.
    field = txt::Pad(std::string_view(tok.strarg).substr(0, static_cast<size_t>(tok.lenarg)), kCustomerLen)
                .substr(0, kCustomerLen);
    ++k;
    SETCUST(line, prg.customer[0], prg.customer[1]);
    return SetStep::kNext;
  }
  if (prg.itacmd != 0) {
    RAISE(err::kNotFromTalo);
    return SetStep::kFail;
  }
  if (prg.ikbinp == 1) {
    if (!hooks.frontEnd.attached()) {
      ConWrite("  (esc to abort) (return to clear)\n");
      ConWrite("  Customer Address line " + std::to_string(line) + ": " + field + "\n");
      ConWrite(std::string(27, ' ') + std::string(kCustomerLen, '_') + "\n");
      ConWrite(" new address (33 char max)>");
      ConFlush();
    }
    LINEEDIT(A, IA);
    // Escape keeps the old text and is not an error: the flag is reset and the command goes on.
    if (kin.iesced != 0) {
      kin.iesced = 0;
      return SetStep::kNext;
    }
  } else {
    NEXTLINE(A, IA);
    if (ERRFLG()) return SetStep::kFail;
    if (prg.iecho != 0) PAGELINE(">" + tok.inplin.substr(0, kCustomerLen));
  }
  const std::string text = txt::Pad(tok.inplin, kCustomerLen).substr(0, kCustomerLen);
  if (prg.ilogon != 0) LogWriteLine(">" + text);
  field = text;
  SETCUST(line, prg.customer[0], prg.customer[1]);
  return SetStep::kNext;
}

// Pops the newest entry before changing directory, so the entry is used up even if the change
// fails. With count 3 it takes entries[2] and leaves count 2. The freed slot is cleared because
// CdHistory's == compares all ten strings, not just the first count.
void CdBack() {
  if (cdh.count == 0) {
    ConWrite(" *** Back failed - no cd history\n");
    return;
  }
  const std::string dir = cdh.entries[static_cast<size_t>(--cdh.count)];
  cdh.entries[static_cast<size_t>(cdh.count)].clear();
  if (ChangeDirectory(dir) != 0) ConWrite(" *** cannot cd to:" + dir + "\n");
}

// cd name/back/print; ends the command.
void Cd(Real* A, int32_t* IA, int k) {
  int n = 0;
  KWMATCH("name back print %", k + 1, n);
  // A bare "cd" lists the history just as "print" does; CLRERR then keeps SetEnvKeyword from
  // seeing the absent word as a failure.
  if (tok.nomore || (tok.badtok == 0 && n == 3)) {
    CLRERR();
    if (cdh.count == 0) {
      ConWrite("No cd history\n");
      return;
    }
    ConWrite("Current directory history:\n");
    for (int i = 0; i < cdh.count; ++i)
      ConWrite(" " + std::to_string(i + 1) + " " + cdh.entries[static_cast<size_t>(i)] + "\n");
    ConWrite("Enter \"set cd back\" to change to previous directory\n");
    return;
  }
  if (tok.badtok) {
    CLRERR();
    ConWrite(" *** Bad keyword after \"cd\"\n");
    return;
  }
  if (n == 2) {
    CdBack();
    return;
  }
  int j = k + 2;
  const std::string raw = SetJoinedRest(j);
  if (raw.empty()) {
    ConWrite(" *** Expected directory path after \"name\"\n");
    return;
  }
  // The limit is on the text as typed. A text starting with @ is exempt, since its typed length
  // says nothing about the length of its value.
  if (raw[0] != '@' && raw.size() > 80) {
    Fail(err::kTooManyChars, k + 2);  // longer than the path field: refused, not cut
    return;
  }
  RESTARG(A, IA, j);
  const std::string path = txt::TrimRight(STRARGTXT());
  std::string here;
  int len = 0;
  const bool known = GetWorkDir(here, len) == 0;
  if (known) {
    // The directory left goes onto the history; a full history drops its oldest entry.
    here.resize(static_cast<size_t>(len));
    if (cdh.count == kCdHistory) {
      // With ten entries, 1 to 9 move down to 0 to 8 and count falls to 9, so the directory being
      // left goes into slot 9.
      for (int i = 1; i < kCdHistory; ++i) cdh.entries[static_cast<size_t>(i - 1)] = cdh.entries[static_cast<size_t>(i)];
      --cdh.count;
    }
    // Pushed before the change is tried, because the failure path below returns by popping this
    // entry with CdBack.
    cdh.entries[static_cast<size_t>(cdh.count++)] = here;
  }
  if (ChangeDirectory(path) != 0) {
    ConWrite(" *** cannot cd to:" + path + "\n");
    // Back to the directory just left, which leaves the history again.
    if (known) CdBack();
  }
}

// dravpath, jrepath, maxdravmem: one word into the settings store; ends the command.
void FrontEndValue(Real* A, int32_t* IA, std::string_view w, int k) {
  STRARG(A, IA, k + 1);
  const std::string value = txt::TrimRight(STRARGTXT());
  if (value.empty()) {
    if (w == "maxdravmem")
      ConWrite(" *** Expected size after \"maxdravmem\"\n");
    else
      ConWrite(" *** Expected directory path after \"" + std::string(w) + "\"\n");
  }
  if (w == "jrepath") ConWrite("set jrepath=[" + value + "]\n");
  // The length passed for storing is 9 for the memory size and 57 for either path; the second
  // jrepath message cuts its text to the same 57.
  const int len = w == "maxdravmem" ? 9 : 57;
  SaveFieldStringInRegistry(w, value, static_cast<int>(w.size()), len);
  if (w == "jrepath") ConWrite("set jrepath after=[" + value.substr(0, 57) + "]\n");
}

}  // namespace

// The outputs get their "off" values first, so with nothing displayed the caller receives on = 0,
// value 0 and, in mode 3, 30 blanks. The title is not touched in mode 2.
void DISPOPT(Real* A, int32_t* IA, int mode, int32_t& on, double& value, std::string& title) {
  on = 0;
  value = 0;
  if (mode == 3) title.assign(30, ' ');
  if (mset.idspkd == 1) {
    on = 1;
    if (mode == 2) HISVAL(A, IA, mset.idspref, value);
    if (mode == 3) title = txt::Pad(HISTITLE(IA, 0, mset.idspref, 30), 30).substr(0, 30);
  } else if (mset.idspkd == 2) {
    on = 1;
    if (mode == 2) TSYMREAL(A, IA, mset.idspref, value);
    if (mode == 3) title = txt::Pad(TaloName(IA, mset.idspref), 30).substr(0, 30);
  }
}

// A TALO symbol (kind 2) does not refer to a history record and stays displayed.
void DISPCLR() {
  if (mset.idspkd == 1) {
    mset.idspkd = 0;
    mset.idspref = 0;
  }
}

SetStep SetEnvKeyword(Real* A, int32_t* IA, std::string_view w, int& k) {
  if (w == "display") return Display(A, IA, k);
  if (w == "cust1" || w == "cust2") return CUSTEDIT(A, IA, w == "cust1" ? 1 : 2, k);
  if (w == "cd") {
    Cd(A, IA, k);
    // Cd returns nothing, so an error it raised, such as a path that is too long, is picked up
    // here from the error flag.
    return ERRFLG() ? SetStep::kFail : SetStep::kEndDirect;
  }
  if (w == "dravpath" || w == "jrepath" || w == "maxdravmem") {
    FrontEndValue(A, IA, w, k);
    return SetStep::kEndDirect;
  }
  return SetStep::kNotMine;
}
