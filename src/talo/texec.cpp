// The p-code executor: runs compiled TALO functions node by node. A call does not recurse
// into the executor: the return point goes into the callee's header and the caller's
// argument slots onto a frame, so that a run can stop at a COMMAND node and be resumed.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "frame/console.h"
#include "frame/errors.h"
#include "frame/mainarray.h"
#include "frame/pager.h"
#include "platform/terminal.h"
#include "records/gpb.h"
#include "talo/symtab.h"
#include "talo/talo.h"
#include "talo/talostate.h"
#include "talo/talostr.h"
#include "talo/tcompact.h"
#include "talo/texec.h"

namespace {

// Frees a string the executor owns, also while an error is pending.
void Release(Real* A, int32_t* IA, int32_t s) {
  if (s <= 0) return;
  const ErrorState saved = errs;
  errs.ierflg = 0;
  TSTRFREE(A, IA, s);
  if (saved.ierflg != 0 || errs.ierflg == 0) errs = saved;
}

// A loaded operand: its value and whether the executor owns its string.
struct Loaded {
  TaloValue v;
  bool fresh = false;
};

Loaded Load(Real* A, int32_t* IA, int32_t e) {
  Loaded l;
  l.v = TOPLOAD(A, IA, e, l.fresh);
  return l;
}

void Done(Real* A, int32_t* IA, const Loaded& l) {
  if (l.fresh) Release(A, IA, l.v.ival);
}

// Stores a result; a string the target does not keep is released.
void Store(Real* A, int32_t* IA, int32_t e, const TaloValue& v, bool fresh) {
  if (!TOPSTORE(A, IA, e, v, fresh) && fresh && v.type == tvt::STRING) Release(A, IA, v.ival);
}

// Run-time messages of the executor: written through the pager, then the run is aborted.
void Abort(Real* A, int32_t* IA, std::string_view message) {
  PAGELINE(message);
  PAGECLR();
  TABORT(A, IA);
}

constexpr std::string_view kStringError =
    " *** inappropriate use of string in arithmetic operation";

// Integer arithmetic wraps around in 32 bits.
int32_t Wrap(uint32_t u) { return static_cast<int32_t>(u); }

int32_t IntPower(int32_t a, int32_t b) {
  if (b < 0) {
    if (a == 1) return 1;
    if (a == -1) return (b % 2 != 0) ? -1 : 1;
    return 0;
  }
  uint32_t result = 1, base = static_cast<uint32_t>(a);
  for (uint32_t e = static_cast<uint32_t>(b); e != 0; e >>= 1) {
    if (e & 1u) result *= base;
    base *= base;
  }
  return Wrap(result);
}

double RealIntPower(double x, int32_t b) {
  if (b == 0) return 1.0;
  double result = 1.0, base = x;
  for (int64_t e = std::llabs(static_cast<int64_t>(b)); e != 0; e >>= 1) {
    if (e & 1) result *= base;
    base *= base;
  }
  if (b > 0) return result;
  return result == 0.0 ? std::numeric_limits<double>::infinity() : 1.0 / result;
}

// Opcodes 1 to 5 on two loaded values; false after the run was aborted.
bool Arithmetic(Real* A, int32_t* IA, int32_t op, const TaloValue& a, const TaloValue& b,
                TaloValue& r, bool& fresh) {
  fresh = false;
  const bool as = a.type == tvt::STRING, bs = b.type == tvt::STRING;
  if (as || bs) {
    if (!(as && bs && op == topc::ADD)) {
      Abort(A, IA, kStringError);
      return false;
    }
    r.type = tvt::STRING;
    r.ival = TSTRCAT(A, IA, a.ival, b.ival);
    fresh = r.ival > 0;
    return true;
  }
  const bool ai = a.type != tvt::REAL, bi = b.type != tvt::REAL;
  if (ai && bi) {
    const auto x = static_cast<uint32_t>(a.ival), y = static_cast<uint32_t>(b.ival);
    r.type = tvt::INTEGER;
    switch (op) {
      case topc::POW: r.ival = IntPower(a.ival, b.ival); break;
      case topc::DIV:
        if (b.ival == 0) {
          Abort(A, IA, " *** divide by zero");
          return false;
        }
        r.ival = (b.ival == -1) ? Wrap(0u - x) : a.ival / b.ival;
        break;
      case topc::MUL: r.ival = Wrap(x * y); break;
      case topc::SUB: r.ival = Wrap(x - y); break;
      default: r.ival = Wrap(x + y); break;
    }
    return true;
  }
  const double x = ai ? a.ival : a.rval;
  const double y = bi ? b.ival : b.rval;
  r.type = tvt::REAL;
  switch (op) {
    case topc::POW:
      if (bi) {
        r.rval = RealIntPower(x, b.ival);
      } else if (x < 0.0) {
        Abort(A, IA, " *** exponent error - cannot raise negative number to real power");
        return false;
      } else {
        r.rval = std::pow(x, y);
      }
      break;
    case topc::DIV:
      if (y == 0.0) {
        Abort(A, IA, " *** divide by zero");
        return false;
      }
      r.rval = x / y;
      break;
    case topc::MUL: r.rval = x * y; break;
    case topc::SUB: r.rval = x - y; break;
    default: r.rval = x + y; break;
  }
  return true;
}

// Tests 2 to 7 of a branch on two loaded values; false after the run was aborted.
bool Compare(Real* A, int32_t* IA, int32_t test, const TaloValue& a, const TaloValue& b,
             bool& taken) {
  taken = false;
  const bool as = a.type == tvt::STRING, bs = b.type == tvt::STRING;
  if (as || bs) {
    if (!(as && bs)) {
      Abort(A, IA, kStringError);
      return false;
    }
    if (TSTRCMP(A, IA, a.ival, b.ival, test, taken) != 0) {
      TABORT(A, IA);
      return false;
    }
    return true;
  }
  auto holds = [test](auto x, auto y) {
    switch (test) {
      case ttest::EQ: return x == y;
      case ttest::LT: return x < y;
      case ttest::GT: return x > y;
      case ttest::LE: return x <= y;
      case ttest::GE: return x >= y;
      default: return x != y;
    }
  };
  if (a.type != tvt::REAL && b.type != tvt::REAL)
    taken = holds(a.ival, b.ival);
  else
    taken = holds(a.type == tvt::REAL ? a.rval : static_cast<double>(a.ival),
                  b.type == tvt::REAL ? b.rval : static_cast<double>(b.ival));
  return true;
}

bool NodeOk(int32_t k) {
  return k >= 1 && static_cast<int64_t>(k) + tnode::SIZE <= marr.mainsz + 1;
}

// Opcodes 1 to 5 of node k: operands A and B into the result operand.
void ArithmeticNode(Real* A, int32_t* IA, int32_t k, int32_t op) {
  const Loaded a = Load(A, IA, k + tnode::AKIND);
  const Loaded b = Load(A, IA, k + tnode::BKIND);
  if (ERRFLG()) {
    Done(A, IA, a);
    Done(A, IA, b);
    return;
  }
  TaloValue r;
  bool fresh = false;
  const bool ok = Arithmetic(A, IA, op, a.v, b.v, r, fresh);
  Done(A, IA, a);
  Done(A, IA, b);
  if (ok && !ERRFLG()) Store(A, IA, k + tnode::RKIND, r, fresh);
}

// Opcode 7 of node k: operand A into the result operand, with its own type.
void AssignNode(Real* A, int32_t* IA, int32_t k) {
  const Loaded a = Load(A, IA, k + tnode::AKIND);
  if (ERRFLG()) {
    Done(A, IA, a);
    return;
  }
  Store(A, IA, k + tnode::RKIND, a.v, a.fresh);
}

// The run ends after an error: every function idle.
void EndWithError(Real* A, int32_t* IA) {
  const ErrorState saved = errs;
  TRESETAC(A, IA);
  errs = saved;
}

}  // namespace

void TFNNAME(Real*, int32_t* IA, int32_t sym) {
  PAGELINE("     ---> " + (sym > 0 ? TaloName(IA, sym) : std::string()));
  PAGECLR();
}

bool TESCPOLL(uint32_t& count) {
  if (++count < kEscPollSteps) return false;
  count = 0;
  if (ESCPOLL(1) == 0 && ConStopSignal() == 0) return false;
  RAISE(err::kEscape);
  return true;
}

void TEXEC(Real* A, int32_t* IA, int32_t& node, int32_t& suspended, int32_t nested) {
  int32_t optimized = nested;
  TEXECRUN(A, IA, node, suspended, optimized);
}

void TEXECRUN(Real* A, int32_t* IA, int32_t& node, int32_t& suspended, int32_t& optimized) {
  suspended = 0;
  const int32_t wholeKept = tls.run.iwharr;
  const int32_t optimizedCaller = optimized;
  optimized = 0;
  int32_t firstCallee = 0;
  struct Restore {
    int32_t kept;
    ~Restore() { tls.run.iwharr = kept; }
  } restore{wholeKept};

  // A run started at the header of a function that is active (a caller suspended at a
  // COMMAND section, PRINT of it from the section's lines) runs it as the starting
  // function: its return ends this run instead of resuming the suspended chain, and
  // the chain's return point is put back after a normal end.
  int32_t k = node;
  struct KeepReturn {
    int32_t* IA;
    int32_t header = 0;
    int32_t back = 0;
    const int32_t& suspended;
    ~KeepReturn() {
      if (header != 0 && errs.ierflg == 0 && suspended == 0) IA[header + tfun::RETNODE] = back;
    }
  } keep{IA, 0, 0, suspended};
  if (NodeOk(k) && IA[k + tnode::OPCODE] == topc::HEADER && IA[k + tfun::RETNODE] != 0) {
    keep.header = k;
    keep.back = IA[k + tfun::RETNODE];
    IA[k + tfun::RETNODE] = 0;
  }
  uint32_t polls = 0;
  for (;;) {
    // An endless loop gives way to ESC and to the stop signals, as stepping does.
    if (TESCPOLL(polls)) {
      EndWithError(A, IA);
      return;
    }
    if (!NodeOk(k)) {
      TERROR(terr::kInternalError, 0);
      TABORT(A, IA);
      return;
    }
    tls.run.iwharr = IA[k + tnode::WHOLE];
    const int32_t op = IA[k + tnode::OPCODE];
    int32_t next = IA[k + tnode::LINK];
    switch (op) {
      case topc::POW:
      case topc::DIV:
      case topc::MUL:
      case topc::SUB:
      case topc::ADD: ArithmeticNode(A, IA, k, op); break;
      case topc::NEG: {
        const Loaded a = Load(A, IA, k + tnode::AKIND);
        if (ERRFLG()) {
          Done(A, IA, a);
          break;
        }
        TaloValue r = a.v;
        Done(A, IA, a);
        if (r.type == tvt::STRING) {
          Abort(A, IA, kStringError);
          break;
        }
        if (r.type == tvt::REAL)
          r.rval = -r.rval;
        else
          r.ival = Wrap(0u - static_cast<uint32_t>(r.ival));
        Store(A, IA, k + tnode::RKIND, r, false);
        break;
      }
      case topc::ASSIGN: AssignNode(A, IA, k); break;
      case topc::RETURN: {
        const int32_t header = IA[k + tnode::RET_HEADER];
        const int32_t back = NodeOk(header) ? IA[header + tfun::RETNODE] : 0;
        if (back == 0) return;  // the function at which the run started
        TARGPOP(A, IA);
        IA[header + tfun::RETNODE] = 0;
        if (optimizedCaller == 1 && header == firstCallee) {
          optimized = 1;
          return;
        }
        k = back;
        continue;
      }
      case topc::HEADER:
        if (const int32_t code = CompactCodeToRun(A, IA, k)) {
          // The whole function is compact code; it then ends as a return does.
          RunCompactCode(A, IA, code);
          if (ERRFLG()) break;
          const int32_t back = IA[k + tfun::RETNODE];
          if (back == 0) return;
          TARGPOP(A, IA);
          IA[k + tfun::RETNODE] = 0;
          if (optimizedCaller == 1 && k == firstCallee) {
            optimized = 1;
            return;
          }
          k = back;
          continue;
        }
        break;
      case topc::CALL: {
        int32_t callee = IA[k + tnode::CALL_HEADER];
        if (callee == 0) {
          const int32_t sym = IA[k + tnode::CALL_SYMBOL];
          callee = sym > 0 ? IA[sym + tsym::FUNC] : 0;
          if (callee == 0) {
            if (sym > 0) TFNNAME(A, IA, sym);
            TERROR(terr::kNotAFunction, 0);
            TABORT(A, IA);
            break;
          }
          IA[k + tnode::CALL_HEADER] = callee;
        }
        if (!NodeOk(callee) || IA[callee + tnode::OPCODE] != topc::HEADER) {
          TERROR(terr::kInternalError, 0);
          TABORT(A, IA);
          break;
        }
        if (IA[callee + tfun::RETNODE] != 0) {
          TERROR(terr::kRecursiveFunction, 0);
          TFNNAME(A, IA, std::abs(IA[callee + tfun::SYMBOL]));
          TABORT(A, IA);
          break;
        }
        TARGPUSH(A, IA, IA[callee + tfun::NSLOTS]);
        if (ERRFLG()) break;
        // Run for one call of compact code: the return of this callee ends the run.
        if (optimizedCaller == 1 && firstCallee == 0) firstCallee = callee;
        IA[callee + tfun::RETNODE] = next;
        next = callee;
        break;
      }
      case topc::BRANCH: {
        const int32_t test = IA[k + tnode::BR_TEST];
        if (test == ttest::ALWAYS) {
          next = IA[k + tnode::BR_TARGET];
          break;
        }
        if (test == ttest::CASE) {
          const Loaded a = Load(A, IA, k + tnode::AKIND);
          if (ERRFLG()) {
            Done(A, IA, a);
            break;
          }
          Done(A, IA, a);
          if (a.v.type == tvt::STRING) {
            Abort(A, IA, kStringError);
            break;
          }
          const int32_t v = a.v.type == tvt::REAL ? TTRUNC(a.v.rval) : a.v.ival;
          const int32_t table = IA[k + tnode::CASE_TABLE];
          if (table <= 0 || v < 0 || v > IA[k + tnode::CASE_MAX]) {
            Abort(A, IA, " *** jump index bad (e.g. CASE variable out of bounds)");
            break;
          }
          next = IA[table + v];
          break;
        }
        if (test < ttest::EQ || test > ttest::NE) break;
        const Loaded a = Load(A, IA, k + tnode::AKIND);
        const Loaded b = Load(A, IA, k + tnode::BKIND);
        bool taken = false;
        const bool ok = !ERRFLG() && Compare(A, IA, test, a.v, b.v, taken);
        Done(A, IA, a);
        Done(A, IA, b);
        if (ok && taken) next = IA[k + tnode::BR_TARGET];
        break;
      }
      case topc::COMMAND:
        if (optimizedCaller == 0) {
          suspended = 1;
          node = k;
          return;
        }
        Abort(A, IA, " *** COMMAND issued while optimized function active");
        break;
      default: break;
    }
    if (ERRFLG()) {
      EndWithError(A, IA);
      return;
    }
    k = next;
  }
}

void TCMDSECT(Real*, int32_t* IA, int32_t node, int32_t& firstLine, int32_t& resumeNode) {
  firstLine = node > 0 ? IA[node + tnode::CMD_FIRST] : 0;
  resumeNode = node > 0 ? IA[node + tnode::LINK] : 0;
}

void TEVALNODE(Real* A, int32_t* IA, int32_t k) {
  const int32_t wholeKept = tls.run.iwharr;
  tls.run.iwharr = IA[k + tnode::WHOLE];
  const int32_t op = IA[k + tnode::OPCODE];
  if (op >= topc::POW && op <= topc::ADD)
    ArithmeticNode(A, IA, k, op);
  else if (op == topc::ASSIGN)
    AssignNode(A, IA, k);
  tls.run.iwharr = wholeKept;
}
