// The compact code compiler: types the operands of a function's p-code, then writes each
// node as compact instructions whose operands are cell handles. What the compact code
// cannot express is handed back node by node to the general evaluator (EVAL).
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/mainarray.h"
#include "frame/pager.h"
#include "models/modelif.h"
#include "records/gpb.h"
#include "talo/intrinsic.h"
#include "talo/intrinsic_run.h"
#include "talo/symtab.h"
#include "talo/talo.h"
#include "talo/talorec.h"
#include "talo/talostate.h"
#include "talo/tcompact.h"
#include "talo/tcompile.h"
#include "talo/texec.h"
#include "talo/tlexer.h"

static void TOPTADDR(Real* A, int32_t* IA, int32_t e, int32_t whole, int32_t& type, int32_t& cell,
                     int& cls);

namespace {

bool InArray(int64_t e) { return e >= 1 && e <= marr.mainsz; }

// The operand pair a chain of references leads to (0 when it leaves the array or loops).
int32_t Resolve(const int32_t* IA, int32_t e) {
  for (int hops = 0; hops < 64 && InArray(e) && InArray(static_cast<int64_t>(e) + 1); ++hops) {
    if (IA[e] != tkind::VALUEREF) return e;
    e = IA[e + 1];
  }
  return 0;
}

// The type of an intrinsic function's result, from the function and the argument slots as
// they stand, without running it (functions with side effects are never run here).
int32_t FunctionType(int32_t n) {
  auto slot = [](int k) { return tls.run.iargt[k] != 0 ? tls.run.iargt[k] : tvt::INTEGER; };
  switch (n) {
    case 1: case 2: return slot(1) == tvt::INTEGER ? tvt::INTEGER : tvt::REAL;
    case 4: case 5:
      return slot(1) == tvt::INTEGER && slot(2) == tvt::INTEGER ? tvt::INTEGER : tvt::REAL;
    case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 19:
    case 45: case 46:
      return tvt::REAL;
    case 18: case 40: return tvt::STRING;
    case 33: case 38: return 0;  // parse and cparse: the type of what they read
    default: return tvt::INTEGER;
  }
}

// Reasons a compilation fails.
constexpr const char* kMixed = "mixed-mode arithmetic ---->";
constexpr const char* kComplex = "too complex! ------------->";
constexpr const char* kCommand = "contains COMMAND section ->";
constexpr const char* kBadCall = "error in TALO code ------->";
constexpr const char* kIfCell = "unopt. scalar in IF line ->";
constexpr const char* kArithCell = "unopt. scalar in arith. -->";

constexpr int32_t kCaseCheck = 2;  // EVAL of the CASE node before the CASE instruction

struct CodeOperand {
  int32_t type = 0;
  int32_t cell = 0;
  int cls = tcls::NONE;
};

CodeOperand Classify(Real* A, int32_t* IA, int32_t e, int32_t whole) {
  CodeOperand o;
  TOPTADDR(A, IA, e, whole, o.type, o.cell, o.cls);
  return o;
}

// A cell usable as a direct operand of arithmetic, copies and comparisons.
bool Direct(const CodeOperand& o) { return o.cls == tcls::FIXED || o.cls == tcls::ZONE; }

int32_t Op(const int32_t* IA, int32_t k) { return IA[k + tnode::OPCODE]; }

// The result type of opcodes 1 to 5, 0 when the operand types do not agree.
int32_t ArithType(int32_t op, int32_t a, int32_t b) {
  if (a == tvt::INTEGER && b == tvt::INTEGER) return tvt::INTEGER;
  if (a == tvt::REAL && b == tvt::REAL) return tvt::REAL;
  if (op == topc::POW && a == tvt::REAL && b == tvt::INTEGER) return tvt::REAL;
  if (op == topc::ADD && a == tvt::STRING && b == tvt::STRING) return tvt::STRING;
  return 0;
}

int32_t TempKind(int32_t type) {
  switch (type) {
    case tvt::REAL: return tkind::REALCONST;
    case tvt::INTEGER: return tkind::INTCONST;
    case tvt::STRING: return tkind::STRCONST;
    default: return 0;
  }
}

bool IsTemp(int32_t kind) {
  return kind == tkind::INTCONST || kind == tkind::REALCONST || kind == tkind::STRCONST;
}

// One sweep of the typing; false with the reason when the function cannot be compiled.
bool Sweep(Real* A, int32_t* IA, int32_t header, bool& changed, bool& mixed, const char*& why) {
  changed = mixed = false;
  int32_t steps = TWALKMAX();
  for (int32_t k = header; k != 0 && steps-- > 0; k = IA[k + tnode::LINK]) {
    const int32_t op = Op(IA, k);
    if (op == topc::RETURN) return true;
    if (op >= topc::POW && op <= topc::ADD) {
      CodeOperand a = Classify(A, IA, k + tnode::AKIND, 0);
      const CodeOperand b = Classify(A, IA, k + tnode::BKIND, 0);
      // A leading minus of a real: 0 - y becomes 0.0 - y.
      if (op == topc::SUB && IA[k + tnode::AKIND] == tkind::INTCONST && IA[k + tnode::AVAL] == 0 &&
          b.type == tvt::REAL) {
        IA[k + tnode::AKIND] = tkind::REALCONST;
        A[k + tnode::AVAL] = 0;
        a.type = tvt::REAL;
      }
      const int32_t rt = ArithType(op, a.type, b.type);
      const int32_t rk = IA[k + tnode::RKIND];
      if (rt == 0) {
        mixed = true;
      } else if (rk == tkind::SYMBOL) {
        const int32_t sym = IA[k + tnode::RVAL];
        if (sym <= 0 || IA[sym + tsym::TYPE] != rt) mixed = true;
      } else if (IsTemp(rk) && rk != TempKind(rt)) {
        IA[k + tnode::RKIND] = TempKind(rt);
        changed = true;
      }
    } else if (op == topc::ASSIGN) {
      const int32_t whole = IA[k + tnode::WHOLE];
      const CodeOperand src = Classify(A, IA, k + tnode::AKIND, whole);
      const CodeOperand dst = Classify(A, IA, k + tnode::RKIND, whole);
      const int32_t tk = IA[k + tnode::RKIND];
      int32_t to = 0;
      if ((tk == tkind::INTCONST || tk == tkind::STRCONST) && src.type == tvt::REAL)
        to = tkind::REALCONST;
      else if ((tk == tkind::REALCONST || tk == tkind::STRCONST) && src.type == tvt::INTEGER)
        to = tkind::INTCONST;
      else if ((tk == tkind::REALCONST || tk == tkind::INTCONST) && src.type == tvt::STRING)
        to = tkind::STRCONST;
      if (to != 0) {
        IA[k + tnode::RKIND] = to;
        changed = true;
      } else if (tk == tkind::ARGSLOT) {
        const int32_t n = IA[k + tnode::RVAL];
        if (n >= 1 && n <= kTaloSlots) tls.run.iargt[n] = src.type;
      } else if (src.type != dst.type) {
        mixed = true;
      }
    } else if (op == topc::BRANCH) {
      const int32_t test = IA[k + tnode::BR_TEST];
      if (test >= ttest::EQ && test <= ttest::NE) {
        const CodeOperand a = Classify(A, IA, k + tnode::AKIND, 0);
        const CodeOperand b = Classify(A, IA, k + tnode::BKIND, 0);
        if (a.type != b.type || a.type == 0) mixed = true;
      } else if (test == ttest::CASE) {
        if (Classify(A, IA, k + tnode::AKIND, 0).type != tvt::INTEGER) mixed = true;
      }
    } else if (op == topc::COMMAND) {
      why = kCommand;
      return false;
    }
  }
  why = kBadCall;  // the chain did not reach the return node
  return false;
}

// What one node becomes: its instruction and length, or the reason it cannot be compiled.
struct Plan {
  int32_t code = 0;  // 0: no instruction
  int32_t length = 0;
  bool slotType = false;  // an assignment to a slot first stores the slot's type (IMM)
  CodeOperand a, b, r;
  const char* why = nullptr;
};

Plan PlanNode(Real* A, int32_t* IA, int32_t k) {
  Plan p;
  const int32_t op = Op(IA, k);
  switch (op) {
    case topc::NOP: case topc::NEG: case topc::HEADER: case topc::COMMAND: case topc::RETURN:
      return p;
    case topc::POW:
      p.code = tcc::EVAL;
      break;
    case topc::DIV: case topc::MUL: case topc::SUB: case topc::ADD: {
      p.a = Classify(A, IA, k + tnode::AKIND, 0);
      p.b = Classify(A, IA, k + tnode::BKIND, 0);
      p.r = Classify(A, IA, k + tnode::RKIND, 0);
      if (p.a.cls == tcls::NONE || p.b.cls == tcls::NONE) {
        p.why = kArithCell;
        return p;
      }
      const bool numeric = p.a.type == tvt::INTEGER || p.a.type == tvt::REAL;
      // An array element has no cell of its own, nor has a result that is no plain cell:
      // such nodes go to the general evaluator.
      if (!numeric || !Direct(p.a) || !Direct(p.b) || !Direct(p.r) || p.r.type != p.a.type) {
        p.code = tcc::EVAL;
        break;
      }
      static constexpr int32_t kInt[6] = {0, 0, tcc::IDIV, tcc::IMUL, tcc::ISUB, tcc::IADD};
      static constexpr int32_t kReal[6] = {0, 0, tcc::RDIV, tcc::RMUL, tcc::RSUB, tcc::RADD};
      p.code = p.a.type == tvt::INTEGER ? kInt[op] : kReal[op];
      break;
    }
    case topc::ASSIGN: {
      const int32_t whole = IA[k + tnode::WHOLE];
      p.a = Classify(A, IA, k + tnode::AKIND, whole);
      if (IA[k + tnode::RKIND] == tkind::ARGSLOT) {
        const int32_t n = IA[k + tnode::RVAL];
        if (n >= 1 && n <= kTaloSlots) {
          p.slotType = true;
          tls.run.iargt[n] = p.a.type;
        }
      }
      p.r = Classify(A, IA, k + tnode::RKIND, whole);
      const bool scalarTarget = IA[Resolve(IA, k + tnode::RKIND)] == tkind::SCALAR;
      if (p.a.cls == tcls::NONE || p.r.cls == tcls::NONE || scalarTarget ||
          (p.a.cls == tcls::ARRAY && p.r.cls == tcls::ARRAY)) {
        // A scalar is written through its intrinsic, which refuses read-only scalars.
        p.code = tcc::EVAL;
      } else if (p.a.cls == tcls::ARRAY) {
        p.code = tcc::ALOAD;
      } else if (p.r.cls == tcls::ARRAY) {
        p.code = tcc::ASTORE;
      } else {
        p.code = tcc::COPY;
      }
      break;
    }
    case topc::CALL: p.code = tcc::CALL; break;
    case topc::BRANCH: {
      const int32_t test = IA[k + tnode::BR_TEST];
      if (test == ttest::ALWAYS) {
        p.code = tcc::JUMP;
      } else if (test == ttest::CASE) {
        p.a = Classify(A, IA, k + tnode::AKIND, 0);
        if (!Direct(p.a) || p.a.type != tvt::INTEGER) {
          p.why = kIfCell;
          return p;
        }
        // Checked first by the general evaluator, then the jump table.
        p.code = tcc::CASE;
        p.length = kCaseCheck + IA[k + tnode::CASE_MAX] + 3;
        return p;
      } else if (test >= ttest::EQ && test <= ttest::NE) {
        p.a = Classify(A, IA, k + tnode::AKIND, 0);
        p.b = Classify(A, IA, k + tnode::BKIND, 0);
        // Strings and array elements have no cell a comparison could read.
        if (!Direct(p.a) || !Direct(p.b) ||
            (p.a.type != tvt::INTEGER && p.a.type != tvt::REAL)) {
          p.why = kIfCell;
          return p;
        }
        p.code = p.a.type == tvt::INTEGER ? tcc::ICMP : tcc::RCMP;
      } else {
        return p;
      }
      break;
    }
    default: p.code = tcc::EVAL; break;  // opcodes above 12
  }
  p.length = tcc::kLength[p.code] + (p.slotType ? tcc::kLength[tcc::IMM] : 0);
  return p;
}

struct Fixup {
  int32_t target;    // node
  int32_t position;  // word of the code that receives the target's position
};

void FreeBlocks(Real* A, int32_t* IA, int32_t header) {
  for (int w : {tfun::COMPACT, tfun::RELOC}) {
    const int32_t b = IA[header + w];
    IA[header + w] = 0;
    if (b > 0 && InArray(b) && IA[b] > 0) TFREE(A, IA, IA[b], b);
  }
}

// Cuts the relocation chain of every TALO-written model: a chain may name a block that
// is freed; the FRIEND check before stepping links the chains again.
void CutChains(int32_t* IA) {
  int32_t steps = TWALKMAX();
  for (int32_t m = mp.iumpnt; m != 0 && InArray(m) && steps-- > 0; m = IA[m + tmodel::LINK]) {
    const int32_t h = IA[m + tmodel::HEADER];
    if (!InArray(h)) continue;
    const int32_t r = IA[h + tfun::RELOC];
    if (r > 0 && InArray(r + treloc::NEXT)) IA[r + treloc::NEXT] = 0;
  }
}

// Whether the p-code of the function with the given header names symbol sym as an operand
// of a node the compiler gives cells to.
bool NamesSymbol(const int32_t* IA, int32_t header, int32_t sym) {
  auto names = [&](int32_t e) {
    e = Resolve(IA, e);
    return e != 0 && IA[e] == tkind::SYMBOL && IA[e + 1] == sym;
  };
  int32_t steps = TWALKMAX();
  for (int32_t k = IA[header + tnode::LINK]; k != 0 && InArray(k) && steps-- > 0;
       k = IA[k + tnode::LINK]) {
    const int32_t op = Op(IA, k);
    if (op == topc::RETURN) return false;
    if (op >= topc::POW && op <= topc::ASSIGN) {
      if (names(k + tnode::AKIND) || names(k + tnode::BKIND) || names(k + tnode::RKIND)) return true;
    } else if (op == topc::BRANCH) {
      const int32_t test = IA[k + tnode::BR_TEST];
      if (test == ttest::CASE && names(k + tnode::AKIND)) return true;
      if (test >= ttest::EQ && test <= ttest::NE &&
          (names(k + tnode::AKIND) || names(k + tnode::BKIND)))
        return true;
    }
  }
  return false;
}

// The symbol of the function with the given header.
int32_t SymbolOf(const int32_t* IA, int32_t header) { return std::abs(IA[header + tfun::SYMBOL]); }

// The headers of the optimized FRIENDs of the TALO-written models whose function has the
// given header.
std::vector<int32_t> OptimizedFriends(const int32_t* IA, int32_t header) {
  std::vector<int32_t> friends;
  int32_t steps = TWALKMAX();
  for (int32_t m = mp.iumpnt; m != 0 && InArray(m) && steps-- > 0; m = IA[m + tmodel::LINK]) {
    if (IA[m + tmodel::HEADER] != header) continue;
    int32_t fsteps = TWALKMAX();
    for (int32_t f = IA[m + tmodel::FRIENDS]; f != 0 && InArray(f) && fsteps-- > 0;
         f = IA[f + tfriend::LINK]) {
      const int32_t sym = IA[f + tfriend::SYMBOL];
      const int32_t fh = InArray(sym) ? IA[sym + tsym::FUNC] : 0;
      if (InArray(fh) && Op(IA, fh) == topc::HEADER && IA[fh + tfun::COMPACT] != 0)
        friends.push_back(fh);
    }
  }
  return friends;
}

void DropFriends(Real* A, int32_t* IA, int32_t header, std::vector<int32_t>& dropped) {
  for (const int32_t fh : OptimizedFriends(IA, header)) {
    if (IA[fh + tfun::COMPACT] == 0) continue;  // a FRIEND named twice
    TOPTDROP(A, IA, fh);
    dropped.push_back(SymbolOf(IA, fh));
  }
}

void Report(int32_t* IA, int32_t header, const char* why, int verbose) {
  if (verbose != 0) {
    PAGELINE(std::string(" *** Cannot optimize ... ") + why + " " +
             TOPTNAME(IA, std::abs(IA[header + tfun::SYMBOL])));
  }
  PAGECLR();
}

}  // namespace

std::string TOPTNAME(const int32_t* IA, int32_t sym) {
  std::string name = sym > 0 ? TaloName(IA, sym) : std::string();
  if (name.size() > 25) name.resize(25);
  name.resize(25, ' ');
  return name;
}

// Classifies the operand pair whose kind word is entry e.
static void TOPTADDR(Real*, int32_t* IA, int32_t e, int32_t whole, int32_t& type, int32_t& cell,
                     int& cls) {
  type = 0;
  cell = 0;
  cls = tcls::NONE;
  e = Resolve(IA, e);
  if (e == 0) return;
  const int32_t kind = IA[e];
  const int32_t n = IA[e + 1];
  switch (kind) {
    case tkind::INTCONST:
    case tkind::REALCONST:
      type = kind == tkind::INTCONST ? tvt::INTEGER : tvt::REAL;
      cell = TCELLENTRY(e + 1);
      cls = tcls::FIXED;
      return;
    case tkind::SYMBOL: {
      if (!InArray(n)) return;
      const int32_t st = IA[n + tsym::TYPE];
      if (st != tvt::ARRAY) {
        type = st;
        if (st != tvt::STRING) {
          cell = TCELLENTRY(n + tsym::VALUE);
          cls = tcls::FIXED;
        }
        return;
      }
      cell = TCELLENTRY(n + tsym::VALUE);
      if (whole == 1) {
        type = tvt::ARRAY;
        cls = tcls::FIXED;
        return;
      }
      const int32_t h = IA[n + tsym::VALUE];
      const int32_t first = InArray(h) ? IA[h + tarr::ELEMENTS] : 0;
      type = InArray(first) ? IA[first + tarr::ELTYPE] : 0;
      cls = tcls::ARRAY;
      return;
    }
    case tkind::SCALAR: {
      int width = 4;
      void* p = TSCALCELL(n, type, width);
      if (p != nullptr) {
        cell = TCELLGLOBAL(p, width);
        cls = tcls::FIXED;
      }
      return;
    }
    case tkind::TABLEMEM: type = n == 5 ? tvt::INTEGER : tvt::REAL; return;
    case tkind::GRIDVAR: type = tvt::REAL; return;
    case tkind::FUNCTION: type = FunctionType(n); return;
    case tkind::ARGSLOT: {
      if (n < 1 || n > kTaloSlots) return;
      type = tls.run.iargt[n];
      if (type == 0) return;
      cls = tcls::FIXED;
      cell = type == tvt::REAL ? TCELLGLOBAL(&tls.run.iargr[n], 8) : TCELLGLOBAL(&tls.run.iargi[n], 4);
      return;
    }
    case tkind::ZONEPROP: case tkind::EXTRAVAR: case tkind::GWPROP: case tkind::LPROPNAME:
      type = tvt::REAL;
      return;
    case tkind::STRCONST: type = tvt::STRING; return;
    case tkind::ZMSTATE:
      type = tvt::REAL;
      if (Real* w = TZSWORD(n)) {
        cell = TCELLGLOBAL(w, static_cast<int>(sizeof(Real)));
        cls = tcls::FIXED;
      }
      return;
    case tkind::LOCALPROP:
      type = tvt::REAL;
      cell = n;
      cls = tcls::ZONE;
      return;
    default: return;
  }
}

void TOPTDROP(Real* A, int32_t* IA, int32_t header) {
  if (!InArray(header) || Op(IA, header) != topc::HEADER) return;
  if (IA[header + tfun::COMPACT] == 0 && IA[header + tfun::RELOC] == 0) return;
  CutChains(IA);
  FreeBlocks(A, IA, header);
}

void DropCompactCode(Real* A, int32_t* IA, int32_t header, std::vector<int32_t>& dropped) {
  if (!InArray(header) || Op(IA, header) != topc::HEADER || IA[header + tfun::COMPACT] == 0) return;
  TOPTDROP(A, IA, header);
  dropped.push_back(SymbolOf(IA, header));
  DropFriends(A, IA, header, dropped);
}

void SayCompactDropped(Real*, int32_t* IA, const std::vector<int32_t>& dropped) {
  if (dropped.empty()) return;
  std::string line = "       Warning! ... compact code dropped, p-code until OPTIMIZE:";
  for (const int32_t sym : dropped) {
    const std::string name = sym > 0 ? TaloName(IA, sym) : std::string();
    if (line.size() + 1 + name.size() > 79) {
      PAGELINE(line);
      line = "      ";
    }
    line += " " + name;
  }
  PAGELINE(line);
}

bool DropCodeUsingVariable(Real* A, int32_t* IA, int32_t sym) {
  if (kDoubleBuild || !InArray(sym)) return true;
  std::vector<int32_t> users;
  int32_t steps = TWALKMAX();
  for (int32_t k = mp.ipcpnt; k != 0 && InArray(k) && steps-- > 0; k = IA[k + tnode::LINK])
    if (Op(IA, k) == topc::HEADER && IA[k + tfun::COMPACT] != 0 && NamesSymbol(IA, k, sym))
      users.push_back(k);
  if (users.empty()) return true;
  // Code that runs cannot go: its next store into the cell would overwrite the string's
  // or the array's index. The run stops before the variable changes.
  for (const int32_t h : users) {
    std::vector<int32_t> going = OptimizedFriends(IA, h);
    going.push_back(h);
    for (const int32_t g : going) {
      if (!CompactCodeRuns(IA[g + tfun::COMPACT])) continue;
      TFNNAME(A, IA, sym);
      PAGELINE(" *** variable made a string or array while optimized code using it runs");
      PAGECLR();
      TABORT(A, IA);
      return false;
    }
  }
  std::vector<int32_t> dropped;
  for (const int32_t h : users) DropCompactCode(A, IA, h, dropped);
  SayCompactDropped(A, IA, dropped);
  return true;
}

void TOPTFN(Real* A, int32_t* IA, int32_t header, int verbose) {
  TOPTDROP(A, IA, header);
  for (int32_t n = 1; n <= kTaloSlots; ++n) {
    tls.run.iargi[n] = 1;
    tls.run.iargr[n] = 1.0;
  }
  // Typing: sweeps until no type changes.
  const char* why = nullptr;
  for (int sweep = 1;; ++sweep) {
    bool changed = false, mixed = false;
    if (!Sweep(A, IA, header, changed, mixed, why)) {
      Report(IA, header, why, verbose);
      return;
    }
    if (changed) {
      if (sweep >= 100) {
        Report(IA, header, kComplex, verbose);
        return;
      }
      continue;
    }
    if (mixed) {
      Report(IA, header, kMixed, verbose);
      return;
    }
    break;
  }
  // Sizing walk: every node's first position, the fix-ups of the branches.
  std::vector<int32_t> nodes;
  std::vector<Fixup> fixups;
  int32_t length = 0;
  int32_t steps = TWALKMAX();
  for (int32_t k = header; k != 0 && steps-- > 0; k = IA[k + tnode::LINK]) {
    nodes.push_back(k);
    if (Op(IA, k) == topc::RETURN) break;
    const Plan p = PlanNode(A, IA, k);
    if (p.why != nullptr) {
      Report(IA, header, p.why, verbose);
      return;
    }
    if (p.code == tcc::JUMP) fixups.push_back({IA[k + tnode::BR_TARGET], length + 2});
    if (p.code == tcc::ICMP || p.code == tcc::RCMP)
      fixups.push_back({IA[k + tnode::BR_TARGET], length + 5});
    if (p.code == tcc::CASE) {
      const int32_t table = IA[k + tnode::CASE_TABLE];
      for (int32_t c = 0; c <= IA[k + tnode::CASE_MAX]; ++c)
        fixups.push_back({InArray(table + c) ? IA[table + c] : 0, length + kCaseCheck + 3 + c});
    }
    length += p.length;
  }
  if (nodes.empty() || Op(IA, nodes.back()) != topc::RETURN) {
    Report(IA, header, kBadCall, verbose);
    return;
  }
  int32_t block = 0;
  GETMEM(A, IA, length + 2, block);
  if (block == 0) {
    PAGECLR();
    return;
  }
  IA[block + tccblk::LEN] = length + 2;
  IA[block + length + 1] = 0;
  // Emitting walk.
  std::vector<int32_t> zoneWords;  // entries of the words that hold zone offsets
  int32_t at = 0;                  // words written so far
  int32_t evaluated = 0;
  auto put = [&](int32_t w) { IA[block + (++at)] = w; };
  auto cellWord = [&](const CodeOperand& o) {
    put(o.cell);
    if (o.cls == tcls::ZONE) zoneWords.push_back(block + at);
  };
  std::unordered_map<int32_t, int32_t> firstPosition;  // node -> its first position
  for (const int32_t k : nodes) {
    firstPosition.emplace(k, at + 1);
    if (Op(IA, k) == topc::RETURN) break;
    const Plan p = PlanNode(A, IA, k);
    if (p.code == 0) continue;
    if (p.slotType) {
      put(tcc::IMM);
      put(p.a.type);
      put(TCELLGLOBAL(&tls.run.iargt[IA[k + tnode::RVAL]], 4));
    }
    if (p.code == tcc::CASE) {
      put(tcc::EVAL);
      put(k);
    }
    put(p.code);
    switch (p.code) {
      case tcc::EVAL:
        put(k);
        ++evaluated;
        break;
      case tcc::RADD: case tcc::RSUB: case tcc::RMUL: case tcc::RDIV:
      case tcc::IADD: case tcc::ISUB: case tcc::IMUL: case tcc::IDIV:
        cellWord(p.a);
        cellWord(p.b);
        cellWord(p.r);
        break;
      case tcc::COPY:
        cellWord(p.a);
        cellWord(p.r);
        break;
      case tcc::ALOAD:
        put(p.a.cell);
        cellWord(p.r);
        put(TCELLGLOBAL(&tls.run.iargi[1], 4));
        break;
      case tcc::ASTORE:
        cellWord(p.a);
        put(p.r.cell);
        put(TCELLGLOBAL(&tls.run.iargi[1], 4));
        break;
      case tcc::CALL: {
        int32_t callee = IA[k + tnode::CALL_HEADER];
        if (callee == 0) {
          const int32_t sym = IA[k + tnode::CALL_SYMBOL];
          callee = InArray(sym) ? IA[sym + tsym::FUNC] : 0;
          if (callee == 0) {
            // Without reports (compiling again after RESTORE) the function stays p-code,
            // which reports the call when it runs.
            if (verbose != 0) {
              if (sym > 0) TFNNAME(A, IA, sym);
              TERROR(terr::kVariableCalledAsFunction, 0);
            }
            TFREE(A, IA, length + 2, block);
            Report(IA, header, kBadCall, verbose);
            return;
          }
        }
        put(k);
        put(callee);
        break;
      }
      case tcc::JUMP: put(0); break;
      case tcc::CASE:
        cellWord(p.a);
        for (int32_t c = 0; c <= IA[k + tnode::CASE_MAX]; ++c) put(0);
        break;
      case tcc::RCMP: case tcc::ICMP:
        put(IA[k + tnode::BR_TEST] - 2);
        cellWord(p.a);
        cellWord(p.b);
        put(0);
        break;
      default: break;
    }
  }
  // Jump targets; one outside the walked nodes ends the code.
  for (const Fixup& f : fixups) {
    const auto found = firstPosition.find(f.target);
    IA[block + f.position] = found != firstPosition.end() ? found->second : length + 1;
  }
  const int32_t reloc = [&] {
    int32_t r = 0;
    GETMEM(A, IA, treloc::HEAD + static_cast<int32_t>(zoneWords.size()), r);
    return r;
  }();
  if (reloc == 0) {
    TFREE(A, IA, length + 2, block);
    PAGECLR();
    return;
  }
  IA[reloc + treloc::COUNT] = treloc::HEAD + static_cast<int32_t>(zoneWords.size());
  IA[reloc + treloc::BASE] = 0;
  IA[reloc + treloc::NEXT] = 0;
  // Most recently recorded first.
  for (size_t w = 0; w < zoneWords.size(); ++w)
    IA[reloc + treloc::FIRST + static_cast<int32_t>(w)] = zoneWords[zoneWords.size() - 1 - w];
  IA[header + tfun::COMPACT] = block;
  IA[header + tfun::RELOC] = reloc;
  const auto count = static_cast<int32_t>(nodes.size());
  if (verbose != 0 && count > 2) {
    const double share = (count - evaluated - 2) * 100.0 / (count - 2);
    PAGELINE(std::string(16, ' ') + ff::F(share, 6, 1) + "% successfully optimized ----> " +
             TOPTNAME(IA, std::abs(IA[header + tfun::SYMBOL])));
  }
}

void TREOPT(Real* A, int32_t* IA) {
  std::vector<int32_t> failed;
  int32_t steps = TWALKMAX();
  for (int32_t k = mp.ipcpnt; k != 0 && InArray(k) && steps-- > 0; k = IA[k + tnode::LINK]) {
    if (Op(IA, k) != topc::HEADER || IA[k + tfun::COMPACT] == 0) continue;
    if (kDoubleBuild) {
      // No compact code runs in mura: a save file that names some keeps none.
      IA[k + tfun::COMPACT] = 0;
      IA[k + tfun::RELOC] = 0;
      continue;
    }
    TOPTFN(A, IA, k, 0);
    if (ERRFLG()) return;
    if (IA[k + tfun::COMPACT] == 0) failed.push_back(k);
  }
  // What could not be compiled again runs as p-code, a model's FRIENDs with it.
  std::vector<int32_t> dropped;
  for (const int32_t h : failed) {
    dropped.push_back(SymbolOf(IA, h));
    DropFriends(A, IA, h, dropped);
  }
  SayCompactDropped(A, IA, dropped);
}
