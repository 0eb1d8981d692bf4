// TALO console, file and socket input and output.
#include "talo/tio.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "frame/console.h"
#include "frame/errors.h"
#include "frame/fileserv.h"
#include "frame/mainarray.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "platform/inputfile.h"
#include "records/gpb.h"
#include "state/openout.h"
#include "talo/symtab.h"
#include "talo/talo.h"
#include "talo/talostate.h"
#include "talo/talostr.h"
#include "talo/tsocket.h"

namespace {

constexpr int kTextCols = 80;
std::FILE* textUnit = nullptr;  // unit 13: the open TALO text file

// The elements of an array: the first element pair and the count (product of the sizes).
struct Elements {
  int32_t first = 0;
  int64_t count = 0;
};

Elements ArrayElements(const int32_t* IA, int32_t h) {
  Elements el;
  if (h <= 0 || h > marr.mainsz) return el;
  el.first = IA[h + tarr::ELEMENTS];
  const int32_t nd = IA[h + tarr::NDIM];
  el.count = nd > 0 ? 1 : 0;
  for (int32_t m = 0; m < nd; ++m) el.count *= std::max(0, IA[h + tarr::DIM + m]);
  return el;
}

// The array must hold n elements: otherwise TALO error 71, which does not abort (the
// raised flag ends the run all the same).
bool SizeOk(const Elements& el, int32_t n) {
  if (el.first > 0 && el.count >= n) return true;
  TERROR(terr::kArrayTooSmall, 0);
  return false;
}

// Releases a string an element holds; the element is then the integer 0.
void ClearElement(Real* A, int32_t* IA, int32_t p) {
  if (IA[p + tarr::ELTYPE] == tvt::STRING) {
    const int32_t s = IA[p + tarr::ELVALUE];
    IA[p + tarr::ELTYPE] = tvt::INTEGER;
    IA[p + tarr::ELVALUE] = 0;
    if (s > 0) TSTRFREE(A, IA, s);
  }
  IA[p + tarr::ELTYPE] = tvt::INTEGER;
  IA[p + tarr::ELVALUE] = 0;
}

void PutWord(std::string& out, int32_t w) {
  const auto u = static_cast<uint32_t>(w);
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((u >> (8 * k)) & 0xffu));
}

int32_t GetWord(const unsigned char* b) {
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                              (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

// The record (type, value) of element p: integers 4 bytes, reals 8-byte IEEE doubles in
// both programs, strings their length and packed words.
std::string ElementRecord(const Real* A, const int32_t* IA, int32_t p) {
  std::string out;
  const int32_t type = IA[p + tarr::ELTYPE];
  PutWord(out, type);
  switch (type) {
    case tvt::INTEGER: PutWord(out, IA[p + tarr::ELVALUE]); break;
    case tvt::REAL: {
      const double d = A[p + tarr::ELVALUE];
      uint64_t u = 0;
      std::memcpy(&u, &d, sizeof u);
      PutWord(out, static_cast<int32_t>(u & 0xffffffffu));
      PutWord(out, static_cast<int32_t>(u >> 32));
      break;
    }
    case tvt::STRING: {
      const int32_t s = IA[p + tarr::ELVALUE];
      const int32_t len = s > 0 ? IA[s + tstr::LEN] : 0;
      PutWord(out, len);
      for (int32_t w = 1; w <= TSTRWRDS(len); ++w) {
        // Bytes of the last word beyond the length are written as zeros.
        const int32_t used = std::min(4, len - 4 * (w - 1));
        const uint32_t mask = used >= 4 ? 0xffffffffu : (1u << (8 * used)) - 1u;
        PutWord(out, static_cast<int32_t>(static_cast<uint32_t>(IA[s + w]) & mask));
      }
      break;
    }
    default: break;
  }
  return out;
}

// Reads the record of one element into p through get(buffer, bytes), which answers 0
// when all bytes came, 1 when none came at the end of the data, 2 on a short or failed
// read. 0 read, 1 nothing left before the element, 2 ended inside it, -1 an error: a
// string length that is negative or larger than the free memory, a failed read or a full
// array. No value follows a type other than 1 to 3: the element is read, left the
// integer 0 (such a word is no type a value may carry).
template <typename Get>
int ReadElement(Real* A, int32_t* IA, int32_t p, Get get) {
  ClearElement(A, IA, p);
  unsigned char b[8];
  const int g = get(b, 4);
  if (g != 0) return g == 1 ? 1 : 2;
  const int32_t type = GetWord(b);
  switch (type) {
    case tvt::INTEGER:
      if (get(b, 4) != 0) return 2;
      IA[p + tarr::ELVALUE] = GetWord(b);
      return 0;
    case tvt::REAL: {
      if (get(b, 8) != 0) return 2;
      const uint64_t u = static_cast<uint32_t>(GetWord(b)) |
                         (static_cast<uint64_t>(static_cast<uint32_t>(GetWord(b + 4))) << 32);
      double d = 0.0;
      std::memcpy(&d, &u, sizeof d);
      A[p + tarr::ELVALUE] = static_cast<Real>(d);
      IA[p + tarr::ELTYPE] = tvt::REAL;
      return 0;
    }
    case tvt::STRING: {
      if (get(b, 4) != 0) return 2;
      const int32_t len = GetWord(b);
      // The string goes straight into the main array, so its length is checked against
      // the free part of the array (in 64 bits: a length near 2^31 must not wrap).
      const int64_t room = static_cast<int64_t>(marr.mainsz) - mp.mfree;
      if (len < 0 || static_cast<int64_t>(TSTRWRDS(len)) + 1 > room) return -1;
      const int32_t s = TaloStringAlloc(A, IA, len);
      if (s == 0) return -1;
      // The packed words arrive in chunks; bytes beyond the length become blanks.
      unsigned char chunk[4096];
      int64_t left = len;
      int32_t w = s + tstr::TEXT;
      while (left > 0) {
        const int bytes = static_cast<int>(std::min<int64_t>(sizeof chunk, 4 * ((left + 3) / 4)));
        if (get(chunk, bytes) != 0) {
          TSTRFREE(A, IA, s);
          return 2;
        }
        for (int k = 0; k < bytes; k += 4, left -= 4) {
          std::array<unsigned char, 4> c;
          for (int m = 0; m < 4; ++m) c[static_cast<size_t>(m)] = m < left ? chunk[k + m] : ' ';
          IA[w++] = TSTRCAP(c);
        }
      }
      IA[p + tarr::ELTYPE] = tvt::STRING;
      IA[p + tarr::ELVALUE] = s;
      return 0;
    }
    default: return 0;
  }
}

int32_t BinaryWrite(const Real* A, const int32_t* IA, const Elements& el, int32_t n) {
  for (int32_t k = 0; k < n; ++k) {
    const std::string rec = ElementRecord(A, IA, el.first + tarr::ELWORDS * k);
    if (BWRITE(rec.data(), tls.files.itfstr, static_cast<int64_t>(rec.size())) != 0) return -1;
  }
  return 0;
}

int32_t BinaryRead(Real* A, int32_t* IA, const Elements& el, int32_t n) {
  auto get = [](unsigned char* b, int bytes) {
    int64_t count = bytes;
    const int st = BREAD(b, tls.files.itfstr, count);
    if (st == 0 && count == bytes) return 0;
    return count == 0 ? 1 : 2;
  };
  for (int32_t k = 0; k < n; ++k) {
    const int r = ReadElement(A, IA, el.first + tarr::ELWORDS * k, get);
    if (r == 1) return k;
    if (r == 2) return k + 1;
    if (r < 0 || ERRFLG()) return -1;
  }
  return n;
}

int32_t TextWrite(const int32_t* IA, const Elements& el, int32_t n) {
  for (int32_t k = 0; k < n; ++k) {
    const int32_t p = el.first + tarr::ELWORDS * k;
    if (IA[p + tarr::ELTYPE] != tvt::STRING) {
      TERROR(terr::kReadWriteNotString, 0);  // no abort: the raised flag ends the run
      return k + 1;
    }
    const std::string text = TaloStringText(IA, IA[p + tarr::ELVALUE]);
    std::string line(text.empty() ? std::string_view(" ") : std::string_view(text).substr(0, kTextCols));
    // One element a line: a line feed the string holds (from a socket or a binary file)
    // is written as a blank, so the file reads back element for element.
    std::replace(line.begin(), line.end(), '\n', ' ');
    line.push_back('\n');
    if (std::fwrite(line.data(), 1, line.size(), textUnit) != line.size()) return -1;
  }
  // Each write reaches the file (a full disk shows here); an old file of the name is
  // replaced only when this one is closed.
  return std::fflush(textUnit) == 0 && std::ferror(textUnit) == 0 ? 0 : -1;
}

int32_t TextRead(Real* A, int32_t* IA, const Elements& el, int32_t n) {
  for (int32_t k = 0; k < n; ++k) {
    std::string line;
    int c = 0;
    bool any = false;
    while ((c = std::fgetc(textUnit)) != EOF) {
      any = true;
      if (c == '\n') break;
      if (line.size() < kTextCols) line.push_back(static_cast<char>(c));
    }
    if (std::ferror(textUnit)) return -1;
    if (!any) return k;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const int32_t p = el.first + tarr::ELWORDS * k;
    ClearElement(A, IA, p);
    const int32_t s = TaloStringMake(A, IA, txt::Pad(line, kTextCols));
    if (s == 0) return -1;
    IA[p + tarr::ELTYPE] = tvt::STRING;
    IA[p + tarr::ELVALUE] = s;
  }
  return n;
}

}  // namespace

int32_t TSTROUT(Real*, int32_t* IA, int32_t sym, int32_t str, int mode) {
  if (sym > 0) str = IA[sym + tsym::TYPE] == tvt::STRING ? IA[sym + tsym::VALUE] : 0;
  const std::string text = str > 0 ? TaloStringText(IA, str) : std::string();
  const std::string shown = text.empty() ? std::string("?") : text.substr(0, 78);
  std::string line = " " + shown;
  if (mode == 0) line += ' ';
  PAGELINE(line);
  return static_cast<int32_t>(std::min<size_t>(text.size(), 78));
}

TaloValue TSTRIN(Real* A, int32_t* IA, int32_t prompt) {
  TSTROUT(A, IA, 0, prompt, 0);
  const std::string promptText = prompt > 0 ? TaloStringText(IA, prompt) : std::string();
  const std::string keptLine = tok.inplin;
  LINEEDIT(A, IA);
  std::string reply = tok.inplin;
  tok.inplin = keptLine;
  const size_t last = reply.find_last_not_of(' ');
  reply = last == std::string::npos ? std::string(" ") : reply.substr(0, last + 1);
  if (prg.ilogon == 1) LogWriteLine((promptText + " " + reply).substr(0, 78));
  TaloValue v;
  if (ERRFLG()) return v;
  const int32_t s = TaloStringMake(A, IA, reply);
  if (s == 0) return v;
  v = TSTRPARS(A, IA, 1, s, 0, 0, 0);
  if (v.type == tvt::STRING) {
    if (v.ival > 0) TSTRFREE(A, IA, v.ival);
    v.ival = s;
    return v;
  }
  TSTRFREE(A, IA, s);
  return v;
}

void TERRMSG(Real* A, int32_t* IA) {
  if (errs.iercod == 0) return;
  int32_t sym = 0;
  int error = 0;
  TSYMFIND(A, IA, "talo_msg", 0, sym, error);
  if (sym > 0 && IA[sym + tsym::TYPE] == tvt::STRING) {
    TSTROUT(A, IA, sym, 0, 1);
    return;
  }
  PAGELINE(" *** Unidentified error signalled by a TALO function", 3);
  PAGECLR();
}

int32_t TFOPEN(Real* A, int32_t* IA, int32_t direction, int32_t mode) {
  if (direction != 0 && direction != 1) return 5;
  if (mode == 2) {
    // A channel opened by open is not used by read, write or close (sopen is the way);
    // channel 0 is taken. Refused while a file is open: the mode word is the open file's,
    // which write and close go by.
    if (tls.files.itfopn != 0) return 7;
    if (OpenSocketChannel(direction, 0, kTaloKindWord) != 0) return 4;
    tls.files.itfmod = 2;
    return 0;
  }
  if (mode != 0 && mode != 1) return 4;
  if (tls.files.itfopn != 0) return 7;
  // The name TSTRFNAM put into strarg: at most 32 characters.
  const std::string name = txt::TrimRight(std::string_view(tok.strarg).substr(0, 32));
  tls.files.itfdir = direction;
  tls.files.itfmod = mode;
  if (mode == 0) {
    int slot = 0;
    if (direction == 1) {
      // An existing file is replaced when this one is closed.
      if (BOPENW(name, slot) != 0) return 6;
      const int32_t word = kTaloKindWord;
      std::string rec;
      PutWord(rec, word);
      if (BWRITE(rec.data(), slot, 4) != 0) {
        BCLOSE(slot);
        return 6;
      }
    } else {
      // Only a regular file is read: a FIFO, a device or a socket is refused as a missing
      // file is, never waited on.
      if (BOPENR(name, slot, true) != 0) return 6;
      unsigned char b[4];
      int64_t count = 4;
      BREAD(b, slot, count);
      if (count != 4) {
        BCLOSE(slot);
        return 6;
      }
      if (GetWord(b) != kTaloKindWord) {
        BCLOSE(slot);
        return 8;
      }
    }
    tls.files.itfstr = slot;
  } else if (direction == 1) {
    int32_t cancelled = 0;
    // The name stands from the open on; an old file of that name stays until the close.
    OPENOUT(A, IA, textUnit, name, cancelled, oom::TEXT | oom::CREATE_NOW);
    if (cancelled != 0 || textUnit == nullptr) return 6;
  } else {
    textUnit = OpenRegularFile(name, "r");
    if (textUnit == nullptr) return 6;
  }
  tls.files.itfopn = 1;
  return 0;
}

int32_t TFREADWR(Real* A, int32_t* IA, int32_t h, int32_t n) {
  if (tls.files.itfopn == 0) return -1;
  const Elements el = ArrayElements(IA, h);
  if (!SizeOk(el, n)) return -1;
  const bool writing = tls.files.itfdir == 1;
  if (n <= 0) return writing ? 0 : n;
  if (tls.files.itfmod == 0) return writing ? BinaryWrite(A, IA, el, n) : BinaryRead(A, IA, el, n);
  if (textUnit == nullptr) return -1;
  return writing ? TextWrite(IA, el, n) : TextRead(A, IA, el, n);
}

int32_t TSREADWR(Real* A, int32_t* IA, int32_t h, int32_t n, int32_t c, int32_t direction) {
  const Elements el = ArrayElements(IA, h);
  if (!SizeOk(el, n)) return -1;
  if (direction != 0) {
    for (int32_t k = 0; k < n; ++k) {
      const std::string rec = ElementRecord(A, IA, el.first + tarr::ELWORDS * k);
      if (WriteSocketChannel(rec.data(), static_cast<int>(rec.size()), c) != 0) return -1;
    }
    return FlushSocketChannel(c) == 0 && (c >= 0 && c < kSocketChannels) ? 0 : -1;
  }
  if (n <= 0) return n;
  if (c < 0 || c >= kSocketChannels) return -1;
  const bool open = SocketChannelOpen(c) != 0;
  auto get = [c, open](unsigned char* b, int bytes) {
    if (!open) return 1;
    return ReadSocketChannel(b, bytes, c) == 0 ? 0 : 2;
  };
  for (int32_t k = 0; k < n; ++k) {
    // A channel that is not open transfers nothing: each element is left the integer 0.
    const int r = ReadElement(A, IA, el.first + tarr::ELWORDS * k, get);
    if (r == 1) continue;
    if (r != 0 || ERRFLG()) return -1;
  }
  return n;
}

namespace {

// Closes the TALO file when one is open; false when its last bytes could not be written or
// the new file could not take the old one's place (the old file then stays).
bool CloseTaloFile() {
  bool whole = true;
  if (tls.files.itfopn != 0 && tls.files.itfmod == 0) whole = BCLOSE(tls.files.itfstr) == 0;
  // Through OPENOUT's table, so the name is free to be opened again.
  if (textUnit != nullptr) whole = OUTCLOSE(textUnit) && whole;
  tls.files = TaloFiles{};
  return whole;
}

}  // namespace

int32_t TFCLOSEOPEN(Real*, int32_t*) {
  if (tls.files.itfopn == 0) return 1;
  return CloseTaloFile() ? 0 : -1;
}

void TFCLOSE(Real*, int32_t*) { CloseTaloFile(); }
