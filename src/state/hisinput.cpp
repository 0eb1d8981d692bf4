// Input histories (series read from text files), their value at a time, and the copy of
// a history into an x-y table.
//
// Input-history file: line 1 a title; line 2 the number of samples n and the interval dt;
// lines 3 to n+2 one value each, the first word of the line. Lines are read as 80
// characters and split as command lines are.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "grid/table.h"
#include "platform/inputfile.h"
#include "records/gpb.h"
#include "state/history.h"
#include "talo/talo.h"
#include "talo/terrcodes.h"

namespace {

// The command's tokens are put back when reading the file is done.
class TokenGuard {
 public:
  TokenGuard() : saved_(tok) {}
  ~TokenGuard() { tok = saved_; }
  TokenGuard(const TokenGuard&) = delete;
  TokenGuard& operator=(const TokenGuard&) = delete;

 private:
  TokenStore saved_;
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

// One line as an 80-character field (the rest of a longer line is passed over, never
// held); false at the end of the file or when it cannot be read.
bool ReadLine(const InputFile& in, std::string& line) {
  line.clear();
  int c = 0;
  bool any = false;
  while ((c = std::getc(in.get())) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line.size() <= 80) line.push_back(static_cast<char>(c));
  }
  if (std::ferror(in.get()) || !any) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  line = txt::Pad(line.substr(0, std::min<size_t>(line.size(), 80)), 80);
  return true;
}

// A read that failed: error 17, unless the read was ended by ESC (104 already raised).
void ReadFailed(const std::string& name) {
  if (!ERRFLG()) RAISEFILE(err::kFileAccess, name);
}

void Tokenize(Real* A, int32_t* IA, const std::string& line) {
  tok.inplin = line;
  tok.icontp = 0;
  tok.nomore = 0;
  tok.badtok = 0;
  TOKENIZE(A, IA);
}

// Line 2: n and dt; false when they are not there.
bool ReadCount(Real* A, int32_t* IA, const InputFile& in, int32_t& n, double& dt) {
  std::string line;
  if (!ReadLine(in, line)) return false;
  Tokenize(A, IA, line);
  const int32_t code = errs.iercod;
  const bool ok = GETINT(A, IA, 1, n) == 0 && GETREAL(A, IA, 2, dt) == 0 && n >= 0;
  errs.iercod = code;
  return ok;
}

// The next value line: its first word.
bool ReadValue(Real* A, int32_t* IA, const InputFile& in, double& v) {
  std::string line;
  if (!ReadLine(in, line)) return false;
  Tokenize(A, IA, line);
  const int32_t code = errs.iercod;
  const bool ok = GETREAL(A, IA, 1, v) == 0;
  errs.iercod = code;
  return ok;
}

bool Open(InputFile& in, const std::string& name) {
  in.reset(OpenInputFile(name, true));
  return in != nullptr;
}

// A new InputHistory of n samples at the head of the list; its values are left 0.
int32_t NewInput(Real* A, int32_t* IA, int32_t id, int32_t n, double dt, const std::string& title) {
  int32_t block = 0, r = 0;
  GETMEM(A, IA, n, block);
  if (ERRFLG()) return 0;
  GETMEM(A, IA, ih::SIZE, r);
  if (ERRFLG()) {
    const ErrorState pending = errs;
    errs.ierflg = 0;
    FREEMEM(A, IA, n, block);
    errs = pending;
    return 0;
  }
  IA[r + ih::LINK] = mp.ihspin;
  mp.ihspin = r;
  IA[r + ih::ID] = id;
  A[r + ih::DT] = static_cast<Real>(dt);
  IA[r + ih::N] = n;
  IA[r + ih::VALUES] = block;
  const std::string t = txt::Pad(title, ih::TITLELEN);
  for (int c = 0; c < ih::TITLELEN; ++c)
    IA[r + ih::TITLE + c] = static_cast<unsigned char>(t[static_cast<size_t>(c)]);
  return r;
}

void PointsLine(int32_t n, double dt) {
  PAGELINE(" no. points =" + ff::I(n, 6) + ff::X(4) + " time increment =" + ff::E(dt, 10, 3, 1));
  PAGEBLNK();
}

}  // namespace

void HISREAD(Real* A, int32_t* IA, int32_t id, int32_t number, const std::string& name) {
  TokenGuard guard;
  InputFile in;
  if (!Open(in, name)) {
    RAISEFILE(err::kCannotOpen, name);
    return;
  }
  std::string title;
  int32_t n = 0;
  double dt = 0.0;
  if (!ReadLine(in, title) || !ReadCount(A, IA, in, n, dt)) {
    ReadFailed(name);
    return;
  }
  PAGELINE(" read history no. " + ff::I(number, 2) + " from file " + txt::Pad(name, 32) + " :");
  PAGEBLNK();
  PAGELINE(ff::X(10) + title);
  PAGEBLNK();
  PointsLine(n, dt);
  const int32_t r = NewInput(A, IA, id, n, dt, title);
  if (r == 0) return;
  const int32_t block = IA[r + ih::VALUES];
  for (int32_t k = 1; k <= n; ++k) {
    double v = 0.0;
    if (!ReadValue(A, IA, in, v)) {
      ReadFailed(name);
      return;
    }
    A[block + k - 1] = static_cast<Real>(v);
  }
}

void HISRINT(Real* A, int32_t* IA, int32_t id1, int32_t id2, int32_t number1, int32_t number2,
             double factor, const std::string& name) {
  TokenGuard guard;
  InputFile in;
  if (!Open(in, name)) {
    RAISEFILE(err::kCannotOpen, name);
    return;
  }
  std::string title;
  int32_t n = 0;
  double dt = 0.0;
  if (!ReadLine(in, title) || !ReadCount(A, IA, in, n, dt)) {
    ReadFailed(name);
    return;
  }
  const int32_t r1 = NewInput(A, IA, id1, n, dt, title);
  if (r1 == 0) return;
  const int32_t block1 = IA[r1 + ih::VALUES];
  for (int32_t k = 1; k <= n; ++k) {
    double v = 0.0;
    if (!ReadValue(A, IA, in, v)) {
      ReadFailed(name);
      return;
    }
    A[block1 + k - 1] = static_cast<Real>(v * factor);
  }
  // Again from the start, for the integral.
  if (std::fseek(in.get(), 0, SEEK_SET) != 0 || !ReadLine(in, title) || !ReadCount(A, IA, in, n, dt)) {
    ReadFailed(name);
    return;
  }
  PAGELINE(" read history no." + ff::I(number1, 2) + " from file " + txt::Pad(name, 32));
  PAGEBLNK();
  PAGELINE(ff::X(10) + title);
  PAGEBLNK();
  PointsLine(n, dt);
  PAGELINE(" integrate and store as history no." + ff::I(number2, 2));
  PAGEBLNK();
  const int32_t r2 = NewInput(A, IA, id2, n, dt, "(Integrated) " + title.substr(0, 67));
  if (r2 == 0) return;
  const int32_t block2 = IA[r2 + ih::VALUES];
  // Trapezoids from (0, 0): sample k at time k dt.
  double sum = 0.0, tprev = 0.0, vprev = 0.0;
  for (int32_t k = 1; k <= n; ++k) {
    double v = 0.0;
    if (!ReadValue(A, IA, in, v)) {
      ReadFailed(name);
      return;
    }
    v *= factor;
    const double t = k * dt;
    if (t != tprev) sum += (v + vprev) * 0.5 * (t - tprev);
    A[block2 + k - 1] = static_cast<Real>(sum);
    tprev = t;
    vprev = v;
  }
}

void HISATT(Real* A, int32_t* IA, int32_t number, double time, double& value) {
  value = 0.0;
  int32_t kind = 0, r = 0;
  HISFIND(A, IA, number, kind, r);
  if (kind != 1 || r == 0) return;
  const int32_t n = IA[r + ih::N];
  const double dt = A[r + ih::DT];
  if (dt == 0.0 || time < 0.0 || !(time < n * dt)) return;
  // Sample k at time k dt, 0 at time 0; u is kept below n against rounding.
  const int32_t u = std::min(static_cast<int32_t>(time / dt), n - 1);
  const double w = (time - u * dt) / ((u + 1) * dt - u * dt);
  const int32_t block = IA[r + ih::VALUES];
  const double lower = u >= 1 ? double(A[block + u - 1]) : 0.0;
  const double upper = A[block + u];
  value = lower + (upper - lower) * w;
}

void HIS2TAB(Real* A, int32_t* IA, int32_t table) {
  const int32_t skip = std::max(hpo.skip, 1);
  int32_t kind = 0, rec = 0;
  if (hpo.count > 0) HISFIND(A, IA, std::abs(hpo.list[0]), kind, rec);
  if (rec == 0) {
    RAISE(err::kNoHistoryTrace);
    return;
  }
  if (hpo.xflag != 0) {
    HISFIND(A, IA, std::abs(hpo.xnum), kind, rec);
    if (rec == 0) {
      RAISE(err::kNoHistoryTrace);
      return;
    }
  }
  // The old table stays until the new one is whole: the samples are read first, and the
  // points go into a table of a number no other has nor the table asked for (which may be
  // free), and that table then takes the number asked for.
  const int32_t number = std::abs(hpo.list[0]);
  hpo.current = number;
  hpo.negy = hpo.list[0] < 0 ? 1 : 0;
  std::vector<std::pair<double, double>> points;
  int32_t state = 1, cycle = 0, count = 0;
  double x = 0, y = 0;
  for (;;) {
    HISNEXT(A, IA, number, x, y, state, cycle);
    if (ERRFLG()) return;
    if (state != 0) break;
    ++count;
    if (cycle < hpo.begin || cycle > hpo.end || count % skip != 0) continue;
    points.emplace_back(x, y);
  }
  // Table 0 is no table: refused where its first point would go in, as adding it would be.
  if (table == 0 && !points.empty()) {
    TERROR(terr::kNoSuchTableOrItem, 0);
    return;
  }
  int32_t header = 0;
  int32_t spare = -1;
  while (spare > INT32_MIN && (spare == table || (TABFIND(A, IA, spare, header), header != 0))) --spare;
  // On a failure the new table goes; the error stands.
  auto dropSpare = [&] {
    const ErrorState pending = errs;
    errs.ierflg = 0;
    TABDEL(A, IA, spare);
    errs = pending;
  };
  for (const auto& [px, py] : points) {
    TABADDPT(A, IA, spare, px, py, 0);
    if (ERRFLG()) {
      dropSpare();
      return;
    }
  }
  TABFIND(A, IA, table, header);
  if (header != 0) TABDEL(A, IA, table);
  if (ERRFLG()) {
    dropSpare();
    return;
  }
  TABFIND(A, IA, spare, header);
  if (header != 0) IA[header + tbh::NUMBER] = table;
}
