// The compact code executor: runs a block instruction by instruction on cell handles;
// the nodes it hands back (EVAL) are evaluated as the p-code executor does.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/errors.h"
#include "frame/mainarray.h"
#include "frame/pager.h"
#include "talo/talo.h"
#include "talo/talorec.h"
#include "talo/talostate.h"
#include "talo/tcompact.h"
#include "talo/texec.h"

static void TOPTEVAL(Real* A, int32_t* IA, int32_t node);

namespace {

struct GlobalCell {
  void* address;
  int width;
};

// Global cells from 1; the variables they name live as long as the program.
std::vector<GlobalCell>& Globals() {
  static std::vector<GlobalCell> cells{{nullptr, 4}};
  return cells;
}

// The 4-byte word a handle names (the main array or a 4-byte global), or the global.
struct Cells {
  char* base;
  const std::vector<GlobalCell>& globals;

  const GlobalCell& Global(int32_t h) const { return globals[static_cast<size_t>(-h)]; }
  void* Word(int32_t h) const { return h > 0 ? base + h : Global(h).address; }

  double Real4(int32_t h) const {
    if (h < 0 && Global(h).width == 8) return *static_cast<double*>(Global(h).address);
    float f;
    std::memcpy(&f, Word(h), 4);
    return f;
  }
  void SetReal(int32_t h, double v) const {
    if (h < 0 && Global(h).width == 8) {
      *static_cast<double*>(Global(h).address) = v;
      return;
    }
    const float f = static_cast<float>(v);
    std::memcpy(Word(h), &f, 4);
  }
  int32_t Int(int32_t h) const {
    int32_t i;
    std::memcpy(&i, Word(h), 4);
    return i;
  }
  void SetInt(int32_t h, int32_t v) const { std::memcpy(Word(h), &v, 4); }
  bool Wide(int32_t h) const { return h < 0 && Global(h).width == 8; }
  // One word copied unchanged; a real moving to or from an 8-byte variable is converted.
  void Copy(int32_t from, int32_t to) const {
    if (Wide(from) || Wide(to))
      SetReal(to, Real4(from));
    else
      std::memcpy(Word(to), Word(from), 4);
  }
};

bool Holds(int32_t c, auto a, auto b) {
  switch (c) {
    case tcc::EQ: return a == b;
    case tcc::LT: return a < b;
    case tcc::GT: return a > b;
    case tcc::LE: return a <= b;
    case tcc::GE: return a >= b;
    default: return a != b;
  }
}

void Abort(Real* A, int32_t* IA, std::string_view message) {
  PAGELINE(message);
  PAGECLR();
  TABORT(A, IA);
}

// The value word of the element of the array whose header index is in cell h, at the
// subscripts of the argument slots; 0 after the error when a subscript is out of range.
int32_t ElementWord(Real* A, int32_t* IA, const Cells& cells, int32_t h) {
  const int32_t header = cells.Int(h);
  if (header < 1 || header > marr.mainsz) {
    Abort(A, IA, " *** array subscript out of range");
    return 0;
  }
  const int32_t nd = IA[header + tarr::NDIM];
  int64_t offset = 0, stride = 1;
  for (int32_t m = 0; m < nd; ++m) {
    const int32_t s = m < kTaloSlots ? TARGINT(m + 1) : 0;
    const int32_t d = IA[header + tarr::DIM + m];
    if (s < 1 || s > d) {
      Abort(A, IA, " *** array subscript out of range");
      return 0;
    }
    offset += (s - 1) * stride;
    stride *= d;
  }
  return IA[header + tarr::ELEMENTS] + static_cast<int32_t>(offset * tarr::ELWORDS) + tarr::ELVALUE;
}

// The blocks running now, the innermost last.
std::vector<int32_t>& RunningBlocks() {
  static std::vector<int32_t> blocks;
  return blocks;
}

struct Running {
  explicit Running(int32_t block) { RunningBlocks().push_back(block); }
  ~Running() { RunningBlocks().pop_back(); }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
};

// Element e of the array whose header index is in cell h holds a number, as the code
// compiled for it expects; a string there (put by p-code since) stops the run, naming the
// array, before its index is read or overwritten as a number.
bool NumberElement(Real* A, int32_t* IA, int32_t h, int32_t e) {
  if (IA[e - tarr::ELVALUE + tarr::ELTYPE] != tvt::STRING) return true;
  const int32_t sym = h > 0 ? h / static_cast<int32_t>(sizeof(Real)) - tsym::VALUE : 0;
  if (sym > 0) TFNNAME(A, IA, sym);
  Abort(A, IA, " *** string in an array element that optimized code uses as a number");
  return false;
}

}  // namespace

void ResetGlobalCells() { Globals().assign(1, {nullptr, 4}); }

void ResetRunningBlocks() { RunningBlocks().clear(); }

bool CompactCodeRuns(int32_t block) {
  const std::vector<int32_t>& blocks = RunningBlocks();
  return block != 0 && std::find(blocks.begin(), blocks.end(), block) != blocks.end();
}

int32_t TCELLGLOBAL(void* address, int width) {
  std::vector<GlobalCell>& cells = Globals();
  for (size_t g = 1; g < cells.size(); ++g)
    if (cells[g].address == address) return -static_cast<int32_t>(g);
  cells.push_back({address, width});
  return -static_cast<int32_t>(cells.size() - 1);
}

void RunCompactCode(Real* A, int32_t* IA, int32_t block) {
  if (block < 1 || block > marr.mainsz) return;
  const Running running(block);
  const int32_t* code = IA + block;
  const Cells c{reinterpret_cast<char*>(A), Globals()};
  int32_t p = 1;
  uint32_t polls = 0;
  for (;;) {
    if (TESCPOLL(polls)) return;  // ESC or a stop signal: the run ends with error 104
    const int32_t* w = code + p;
    switch (w[0]) {
      case tcc::RADD: c.SetReal(w[3], c.Real4(w[1]) + c.Real4(w[2])); p += 4; break;
      case tcc::RSUB: c.SetReal(w[3], c.Real4(w[1]) - c.Real4(w[2])); p += 4; break;
      case tcc::RMUL: c.SetReal(w[3], c.Real4(w[1]) * c.Real4(w[2])); p += 4; break;
      case tcc::RDIV: c.SetReal(w[3], c.Real4(w[1]) / c.Real4(w[2])); p += 4; break;
      case tcc::COPY: c.Copy(w[1], w[2]); p += 3; break;
      case tcc::IADD:
      case tcc::ISUB:
      case tcc::IMUL: {
        const auto a = static_cast<uint32_t>(c.Int(w[1])), b = static_cast<uint32_t>(c.Int(w[2]));
        const uint32_t r = w[0] == tcc::IADD ? a + b : (w[0] == tcc::ISUB ? a - b : a * b);
        c.SetInt(w[3], static_cast<int32_t>(r));
        p += 4;
        break;
      }
      case tcc::IDIV: {
        const int32_t a = c.Int(w[1]), b = c.Int(w[2]);
        // As in p-code: a zero divisor ends the run; INT_MIN / -1 wraps.
        if (b == 0) {
          Abort(A, IA, " *** divide by zero");
          return;
        }
        c.SetInt(w[3], b == -1 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : a / b);
        p += 4;
        break;
      }
      case tcc::JUMP: p = w[1]; break;
      case tcc::CASE: p = w[2 + c.Int(w[1])]; break;  // the selector was checked before
      case tcc::RCMP: p = Holds(w[1], c.Real4(w[2]), c.Real4(w[3])) ? w[4] : p + 5; break;
      case tcc::ICMP: p = Holds(w[1], c.Int(w[2]), c.Int(w[3])) ? w[4] : p + 5; break;
      case tcc::EVAL:
        TOPTEVAL(A, IA, w[1]);
        p += 2;
        if (ERRFLG()) return;
        break;
      case tcc::IMM: c.SetInt(w[2], w[1]); p += 3; break;
      case tcc::CALL: {
        int32_t node = w[1], suspended = 0, optimized = 1;
        TEXECRUN(A, IA, node, suspended, optimized);
        if (optimized != 1 || ERRFLG()) return;
        p += 3;
        break;
      }
      case tcc::ASTORE: {
        const int32_t e = ElementWord(A, IA, c, w[2]);
        if (e == 0 || !NumberElement(A, IA, w[2], e)) return;
        c.Copy(w[1], TCELLENTRY(e));
        p += 4;
        break;
      }
      case tcc::ALOAD: {
        const int32_t e = ElementWord(A, IA, c, w[1]);
        if (e == 0 || !NumberElement(A, IA, w[1], e)) return;
        c.Copy(TCELLENTRY(e), w[2]);
        p += 4;
        break;
      }
      default: return;
    }
  }
}

// Evaluates one p-code node generally (power, string addition, assignment).
static void TOPTEVAL(Real* A, int32_t* IA, int32_t node) {
  int32_t k = node;
  for (int hops = 0; k >= 1 && k <= marr.mainsz && IA[k + tnode::OPCODE] == topc::NOP; ++hops) {
    if (hops > 100000) return;
    k = IA[k + tnode::LINK];
  }
  if (k < 1 || k > marr.mainsz) return;
  if (IA[k + tnode::OPCODE] == topc::BRANCH && IA[k + tnode::BR_TEST] == ttest::CASE) {
    // The check before a CASE instruction: a selector outside 0 to the highest case ends
    // the run as in p-code, instead of jumping through a word that is no target.
    bool fresh = false;
    const TaloValue v = TOPLOAD(A, IA, k + tnode::AKIND, fresh);
    const int32_t n = v.type == tvt::REAL ? TTRUNC(v.rval) : v.ival;
    if (!ERRFLG() && (v.type == tvt::STRING || n < 0 || n > IA[k + tnode::CASE_MAX]))
      Abort(A, IA, " *** jump index bad (e.g. CASE variable out of bounds)");
  } else {
    TEVALNODE(A, IA, k);
  }
  if (ERRFLG()) {
    const ErrorState saved = errs;
    TRESETAC(A, IA);
    errs = saved;
  }
}
