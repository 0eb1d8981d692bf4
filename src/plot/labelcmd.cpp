// LABEL: captions of tables and histories, plot labels, arrows and lines in the label list.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/drav.h"
#include "frame/alloc.h"
#include "frame/callfile.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "platform/terminal.h"
#include "plot/label.h"
#include "plot/plot.h"
#include "records/gpb.h"

namespace {

constexpr const char* kLabelDictionary = "table delete history plot arrow line reset %";

// Word of the dictionary to record kind (0: not a kind).
constexpr int32_t kKindOfWord[] = {0, 1, 0, 2, 3, 4, 7, 0};

void PutText(int32_t* IA, int32_t rec, const std::string& text) {
  for (int32_t w = 0; w < lbw::TEXTCHARS / 4; ++w) {
    uint32_t v = 0;
    for (int32_t b = 0; b < 4; ++b) {
      const size_t c = static_cast<size_t>(4 * w + b);
      const unsigned char ch = c < text.size() ? static_cast<unsigned char>(text[c]) : ' ';
      v |= static_cast<uint32_t>(ch) << (8 * b);
    }
    IA[rec + lbw::TEXT + w] = static_cast<int32_t>(v);
  }
}

}  // namespace

int32_t LBLFIND(const Real* A, const int32_t* IA, int32_t kind, int32_t id, std::string& text) {
  text.assign(lbw::TEXTCHARS, ' ');
  for (int32_t r = mp.ilbpnt; r != 0; r = IA[r + lbw::LINK]) {
    if (IA[r + lbw::KIND] != kind || IA[r + lbw::ID] != id) continue;
    text = LBLTEXT(A, IA, r + lbw::TEXT);
    return r;
  }
  return 0;
}

// Unlinks the record at index rec and frees it; an index not in the list changes nothing.
static void LBLDEL(Real* A, int32_t* IA, int32_t rec) {
  if (rec == 0) return;
  int32_t* link = &mp.ilbpnt;
  while (*link != 0 && *link != rec) link = &IA[*link + lbw::LINK];
  if (*link == 0) return;
  *link = IA[rec + lbw::LINK];
  FREEMEM(A, IA, lbw::SIZE, rec);
}

// Deletes every record.
static void LBLCLEAR(Real* A, int32_t* IA) {
  while (mp.ilbpnt != 0) LBLDEL(A, IA, mp.ilbpnt);
}

// The last non-blank position among the first 79 characters, at least 1.
static int32_t LBLLEN(std::string_view text) {
  const std::string_view t = text.substr(0, 79);
  const size_t last = t.find_last_not_of(' ');
  return last == std::string_view::npos ? 1 : static_cast<int32_t>(last + 1);
}

// Reads the text line (keyboard, front end or CALL file): the first 79 characters and a
// blank, and its length. False when no line could be read (the error, if any, raised).
// CALL files that end before it give a blank line (NEXTLINE): the last one back to the
// keyboard, or the one the COMMAND section CALLed, whose section then goes on.
static bool LBLREAD(Real* A, int32_t* IA, std::string& text, int32_t& len) {
  std::string line;
  if (prg.ikbinp == 1) {
    if (drav.attached == 0) {
      ConWrite(">");
      ConFlush();
    }
    LINEEDIT(A, IA);
    if (kin.inputEnded) return false;
    line = tok.inplin;
    if (prg.ilogon != 0 && drav.attached == 0) LogWriteLine(txt::TrimRight(" >" + line.substr(0, 77)));
  } else {
    NEXTLINE(A, IA);
    if (ERRFLG()) return false;
    line = tok.inplin;
    if (prg.iecho != 0) {
      PAGELINE(txt::TrimRight(" >" + line.substr(0, 77)));
      PAGECLR();
    }
  }
  line = line.substr(0, line.find('\0'));
  text = txt::Pad(line.substr(0, 79), 79) + " ";
  len = LBLLEN(text);
  return true;
}

void LABELCMD(Real* A, int32_t* IA, int k) {
  bool del = false;
  int n = 0;
  for (;;) {
    KWMATCH(kLabelDictionary, k, n);
    if (tok.badtok != 0) {
      tok.lstarg = k - 1;
      RAISE(err::kBadKeyword);
      return;
    }
    if (n != 2) break;
    del = true;
    ++k;
  }
  if (n == 7) {
    LBLCLEAR(A, IA);
    return;
  }
  const int32_t kind = kKindOfWord[n];
  int32_t id = 0;
  if (!ArgInt(A, IA, k + 1, id)) return;
  double xy[4] = {0, 0, 0, 0};
  const int ncoord = del ? 0 : (kind == 3 ? 2 : (kind == 4 || kind == 7 ? 4 : 0));
  for (int c = 0; c < ncoord; ++c)
    if (!ArgReal(A, IA, k + 2 + c, xy[c])) return;
  std::string old;
  int32_t rec = LBLFIND(A, IA, kind, id, old);
  if (del) {
    LBLDEL(A, IA, rec);
    return;
  }
  const bool fresh = rec == 0;
  if (fresh) {
    GETMEM(A, IA, lbw::SIZE, rec);
    if (ERRFLG()) return;
  }
  // The text is read before the list is touched: a line that cannot be read leaves the
  // list as it was.
  std::string text(lbw::TEXTCHARS, ' ');
  int32_t len = 1;
  if (kind != 7 && !LBLREAD(A, IA, text, len)) {
    if (fresh) FREEMEM(A, IA, lbw::SIZE, rec);
    return;
  }
  if (fresh) {
    IA[rec + lbw::LINK] = mp.ilbpnt;
    mp.ilbpnt = rec;
    IA[rec + lbw::KIND] = kind;
    IA[rec + lbw::ID] = id;
  }
  A[rec + lbw::X1] = static_cast<Real>(xy[0]);
  A[rec + lbw::Y1] = static_cast<Real>(xy[1]);
  A[rec + lbw::X2] = static_cast<Real>(xy[2]);
  A[rec + lbw::Y2] = static_cast<Real>(xy[3]);
  IA[rec + lbw::LEN] = len;
  PutText(IA, rec, text);
}
