// Linking a compiled TALO function at END, the calls run when a function's name is read
// as a value, WHILE_STEPPING registration, and deleting a function.
#include <algorithm>
#include <vector>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "records/gpb.h"
#include "talo/talo.h"
#include "talo/talostate.h"
#include "talo/talostr.h"
#include "talo/tcompile.h"
#include "talo/tcompact.h"
#include "talo/tlexer.h"

namespace {

int32_t Link(const int32_t* IA, int32_t n) { return IA[n + tnode::LINK]; }
int32_t Op(const int32_t* IA, int32_t n) { return IA[n + tnode::OPCODE]; }
bool IsCase(const int32_t* IA, int32_t n) {
  return Op(IA, n) == topc::BRANCH && IA[n + tnode::BR_TEST] == ttest::CASE;
}

// Every jump of the chain (branch targets, jump-table entries, CASE defaults) that leads
// to from leads to to afterwards.
void Retarget(int32_t* IA, int32_t from, int32_t to) {
  int32_t steps = TWALKMAX();
  for (int32_t n = mp.ipcpnt; n != 0 && steps-- > 0; n = Link(IA, n)) {
    if (Op(IA, n) != topc::BRANCH) continue;
    if (IsCase(IA, n)) {
      const int32_t table = IA[n + tnode::CASE_TABLE];
      for (int32_t v = 0; table != 0 && v <= IA[n + tnode::CASE_MAX]; ++v)
        if (IA[table + v] == from) IA[table + v] = to;
      if (IA[n + tnode::CASE_DEFAULT] == from) IA[n + tnode::CASE_DEFAULT] = to;
    } else if (IA[n + tnode::BR_TARGET] == from) {
      IA[n + tnode::BR_TARGET] = to;
    }
  }
}

// The header of the function that operand w of node n runs when it is read, else 0.
int32_t CallNeeded(const int32_t* IA, int32_t n, int w) {
  if (IA[n + w] != tkind::SYMBOL) return 0;
  const int32_t sym = IA[n + w + 1];
  return sym > 0 ? IA[sym + tsym::FUNC] : 0;
}

// A call inserted for a name read as a value (not a call line's own call).
bool IsValueCall(const int32_t* IA, int32_t n, int32_t header) {
  return n != 0 && Op(IA, n) == topc::CALL && IA[n + tnode::CALL_HEADER] == header &&
         IA[n + tnode::CALL_SYMBOL] == 0;
}

int32_t Predecessor(const int32_t* IA, int32_t node) {
  int32_t steps = TWALKMAX();
  for (int32_t p = mp.ipcpnt; p != 0 && steps-- > 0; p = Link(IA, p))
    if (Link(IA, p) == node) return p;
  return 0;
}

}  // namespace

int32_t TWALKMAX() { return mp.mfree; }

void TNODEOWN(Real* A, int32_t* IA, int32_t node) {
  // String constants and string temporaries belong to their node.
  const int32_t op = Op(IA, node);
  if ((op >= topc::NOP && op <= topc::ASSIGN) || op == topc::BRANCH) {
    const bool caseBranch = IsCase(IA, node);
    for (int w : {tnode::AKIND, tnode::BKIND, tnode::RKIND}) {
      if (op == topc::BRANCH && w != tnode::AKIND && (caseBranch || w == tnode::RKIND)) continue;
      if (IA[node + w] != tkind::STRCONST) continue;
      TSTRFREE(A, IA, IA[node + w + 1]);
      IA[node + w] = tkind::EMPTY;
      IA[node + w + 1] = 0;
    }
  }
  if (IsCase(IA, node) && IA[node + tnode::CASE_TABLE] != 0) {
    TFREE(A, IA, IA[node + tnode::CASE_MAX] + 1, IA[node + tnode::CASE_TABLE]);
    IA[node + tnode::CASE_TABLE] = 0;
  } else if (Op(IA, node) == topc::COMMAND) {
    int32_t steps = TWALKMAX();
    for (int32_t l = IA[node + tnode::CMD_FIRST]; l != 0 && steps-- > 0;) {
      const int32_t next = IA[l + tcmdline::LINK];
      TFREE(A, IA, tcmdline::SIZE, l);
      l = next;
    }
    IA[node + tnode::CMD_FIRST] = 0;
    IA[node + tnode::CMD_LAST] = 0;
  }
}

// Moves the target in word w of rec off labels; false after error 31.
static bool TLBLSKIP(Real*, int32_t* IA, int32_t rec, int w) {
  int32_t target = IA[rec + w];
  int32_t steps = TWALKMAX();
  while (target != 0 && Op(IA, target) == topc::NOP && steps-- > 0) target = Link(IA, target);
  if (target == 0 || steps < 0) {
    TERROR(terr::kInternalError, 0);
    return false;
  }
  IA[rec + w] = target;
  return true;
}

// Inserts a call of the callee after node; false when it could not.
static bool INSJSR(Real* A, int32_t* IA, int32_t node, int32_t callee, int32_t& newNode) {
  newNode = 0;
  if (node == 0) {
    PAGELINE(" Error in INSJSR; ICOD =" + ff::I(callee, 8));
    return false;
  }
  const int32_t follow = Link(IA, node);
  int32_t call = node;
  if (!TNODEADD(A, IA, call, topc::CALL)) return false;
  IA[call + tnode::CALL_HEADER] = callee;
  // A jump into this place runs the call first.
  Retarget(IA, follow, call);
  newNode = call;
  return true;
}

static void TLABELS(Real* A, int32_t* IA) {
  std::vector<int32_t> dropped;
  struct Say {
    Real* A;
    int32_t* IA;
    const std::vector<int32_t>& dropped;
    ~Say() { SayCompactDropped(A, IA, dropped); }
  } say{A, IA, dropped};
  int32_t before2 = 0, before = 0;
  int32_t function = 0;  // the header of the function being walked
  int32_t steps = TWALKMAX();
  for (int32_t n = mp.ipcpnt; n != 0 && steps-- > 0; n = Link(IA, n)) {
    const int32_t op = Op(IA, n);
    if (op == topc::HEADER) function = n;
    if ((op >= topc::POW && op <= topc::ASSIGN) || op == topc::BRANCH) {
      const int32_t a = CallNeeded(IA, n, tnode::AKIND);
      const int32_t b = IsCase(IA, n) ? 0 : CallNeeded(IA, n, tnode::BKIND);
      int32_t made = 0;
      bool ok = true;
      // A function whose p-code gains a call leaves its compact code, which lacks it.
      auto gains = [&] { DropCompactCode(A, IA, function, dropped); };
      if (a != 0 && b != 0) {
        if (IsValueCall(IA, before, b) && IsValueCall(IA, before2, a)) {
        } else if (IsValueCall(IA, before, a)) {
          gains();
          ok = INSJSR(A, IA, before, b, made);
        } else if (IsValueCall(IA, before, b)) {
          gains();
          ok = INSJSR(A, IA, before2, a, made);
        } else {
          gains();
          ok = INSJSR(A, IA, before, a, made) && INSJSR(A, IA, made, b, made);
        }
      } else if (a != 0 || b != 0) {
        const int32_t h = a != 0 ? a : b;
        if (!IsValueCall(IA, before, h)) {
          gains();
          ok = INSJSR(A, IA, before, h, made);
        }
      }
      if (!ok) return;
      if (made != 0) before = Predecessor(IA, n);
    }
    before2 = before;
    before = n;
  }
  // WHILE_STEPPING functions run at point 0 of every step.
  steps = TWALKMAX();
  for (int32_t n = mp.ipcpnt; n != 0 && steps-- > 0; n = Link(IA, n)) {
    if (Op(IA, n) != topc::HEADER || IA[n + tfun::KIND] != tfun::WHILESTEP) continue;
    if (TCALLADD(A, IA, 0, n) != 0) return;
  }
}

void TLINKFN(Real* A, int32_t* IA, int32_t header, int32_t retnode) {
  // Jumps leave the labels ...
  for (int32_t n = Link(IA, header); n != 0; n = Link(IA, n)) {
    if (Op(IA, n) == topc::BRANCH) {
      if (IsCase(IA, n)) {
        const int32_t table = IA[n + tnode::CASE_TABLE];
        for (int32_t v = 0; v <= IA[n + tnode::CASE_MAX]; ++v)
          if (!TLBLSKIP(A, IA, table, v)) return;
        if (!TLBLSKIP(A, IA, n, tnode::CASE_DEFAULT)) return;
      } else if (!TLBLSKIP(A, IA, n, tnode::BR_TARGET)) {
        return;
      }
    }
    if (n == retnode) break;
  }
  // ... which then go, while the argument-slot count is taken.
  int32_t slots = 0;
  int32_t prev = header;
  for (int32_t n = Link(IA, header); n != 0;) {
    const int32_t next = Link(IA, n);
    if (Op(IA, n) == topc::NOP) {
      IA[prev + tnode::LINK] = next;
      TFREE(A, IA, tnode::SIZE, n);
    } else {
      if (Op(IA, n) == topc::ASSIGN && IA[n + tnode::RKIND] == tkind::ARGSLOT)
        slots = std::max(slots, IA[n + tnode::RVAL]);
      prev = n;
    }
    if (n == retnode) break;
    n = next;
  }
  IA[header + tfun::NSLOTS] = slots;
  TLABELS(A, IA);
}

void TFNDEL(Real* A, int32_t* IA, int32_t sym) {
  const int32_t header = IA[sym + tsym::FUNC];
  if (header == 0 || Op(IA, header) != topc::HEADER) return;
  for (int32_t point = 0; point < kTalocallPoints; ++point) {
    if (TCALLDEL(A, IA, point, header) != 0) {
      TABORT(A, IA);
      return;
    }
  }
  TOPTDROP(A, IA, header);
  // Its nodes, header through return, leave the chain.
  const int32_t pred = Predecessor(IA, header);
  int32_t after = 0;
  int32_t steps = TWALKMAX();
  for (int32_t n = header; n != 0 && steps-- > 0;) {
    const int32_t next = Link(IA, n);
    const bool last = Op(IA, n) == topc::RETURN;
    TNODEOWN(A, IA, n);
    TFREE(A, IA, tnode::SIZE, n);
    after = next;
    if (last) break;
    n = next;
  }
  if (pred != 0) IA[pred + tnode::LINK] = after;
  IA[sym + tsym::FUNC] = 0;  // before the walk below, which reads FRIENDs' functions
  // Calls of it: a call line's call is resolved again when it runs; a call inserted for
  // its name read as a value goes, and so does the compact code of the function that held
  // it, which would run the freed node.
  int32_t prev = 0;
  int32_t function = 0;
  std::vector<int32_t> dropped;
  steps = TWALKMAX();
  for (int32_t n = mp.ipcpnt; n != 0 && steps-- > 0;) {
    const int32_t next = Link(IA, n);
    if (Op(IA, n) == topc::HEADER) function = n;
    if (Op(IA, n) == topc::CALL) {
      if (IA[n + tnode::CALL_SYMBOL] == sym) {
        IA[n + tnode::CALL_HEADER] = 0;
      } else if (IA[n + tnode::CALL_HEADER] == header && IA[n + tnode::CALL_SYMBOL] == 0) {
        DropCompactCode(A, IA, function, dropped);
        IA[prev + tnode::LINK] = next;
        Retarget(IA, n, next);
        TFREE(A, IA, tnode::SIZE, n);
        n = next;
        continue;
      }
    }
    prev = n;
    n = next;
  }
  SayCompactDropped(A, IA, dropped);
}
