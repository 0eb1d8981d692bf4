// TALO expression compiler: a stretch of tokens to three-address p-code, reduced in
// place to the one token that names its value.
#include <array>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "records/gpb.h"
#include "talo/intrinsic.h"
#include "talo/talo.h"
#include "talo/talostate.h"
#include "talo/tcompile.h"
#include "talo/tlexer.h"

namespace {

// Highest argument slot number: TARGLIST numbers arguments from 1 and refuses the 31st.
constexpr int32_t kArgSlots = 30;

// Expected argument counts of the intrinsic functions, by number.
constexpr std::array<int32_t, kFunctionNames + 1> kFunctionArgs = {
    0,                             // (unused)
    1, 1, 1, 2, 2, 1, 1, 1, 1, 1,  // abs sgn int max min sqrt exp ln log sin
    1, 1, 1, 2, 2, 2, 1, 1, 1, 1,  // cos tan atan atan2 and or not string float get_mem
    2, 1, 1, 1, 2, 1, 1, 2, 1, 3,  // lose_mem out in type mat_transpose mat_lud mat_backsub
                                   // mat_inverse mat_det open
    2, 0, 2, 2, 2, 4, 4, 3, 0, 2,  // read close parse write pre_parse z_copy gp_copy cparse
                                   // do_update fstring
    2, 1, 3, 3, 1, 1};             // sopen sclose sread swrite acos asin

// Written into the result pair of a node whose value is needed only by later p-code: the pair
// itself is the storage, and MakeTemporary makes a token point at it.
constexpr Operand kTemporary{tkind::INTCONST, 0, 0.0};

int32_t Col(const int32_t* IA, int32_t t) { return t != 0 ? IA[t + ttoken::COLUMN] : 0; }
bool IsOperator(const int32_t* IA, int32_t t) {
  return t != 0 && IA[t + ttoken::KIND] == tkind::OPERATOR;
}

// Raises the error and sets err to 1. The column is 0 where no single token is to blame.
void Fail(terr::Code code, int32_t column, int& err) {
  TERROR(code, column);
  err = 1;
}

void FreeToken(Real* A, int32_t* IA, int32_t t) { TFREE(A, IA, ttoken::SIZE, t); }

// Makes token t stand for the result pair of node.
void MakeTemporary(int32_t* IA, int32_t t, int32_t node) {
  // The value is the entry number of the node's result kind word, so later nodes name the result
  // by its place in the array. The token's link and column stay, which keeps it in the list and
  // lets later errors still point at the source.
  IA[t + ttoken::KIND] = tkind::VALUEREF;
  IA[t + ttoken::VALUE] = node + tnode::RKIND;
}

}  // namespace

// An operand is a kind word followed by a value word. The kind decides whether the value is read
// through A or IA; rval is filled for a real constant only.
Operand TOPREAD(const Real* A, const int32_t* IA, int32_t rec, int w) {
  Operand op;
  op.kind = IA[rec + w];
  op.ival = IA[rec + w + 1];
  if (op.kind == tkind::REALCONST) op.rval = A[rec + w + 1];
  return op;
}

void TOPWRITE(Real* A, int32_t* IA, int32_t rec, int w, const Operand& op) {
  IA[rec + w] = op.kind;
  if (op.kind == tkind::REALCONST)
    A[rec + w + 1] = static_cast<Real>(op.rval);
  else
    IA[rec + w + 1] = op.ival;
}

// Token list of the current line: the token after prev, prev 0 meaning the list head.
static int32_t TNEXT(const int32_t* IA, int32_t prev) {
  return prev != 0 ? IA[prev + ttoken::LINK] : tls.comp.tokens;
}

// Counterpart of TNEXT: with prev 0 the list head itself is changed, as is needed when the line's
// first token is removed.
static void TSETNEXT(int32_t* IA, int32_t prev, int32_t next) {
  if (prev != 0)
    IA[prev + ttoken::LINK] = next;
  else
    tls.comp.tokens = next;
}

// Inserts a node behind node and advances node to it, so successive calls lay down p-code in
// execution order, and whatever followed before still follows. When no memory is had, node and the
// chain stay as they were.
bool TNODEADD(Real* A, int32_t* IA, int32_t& node, int32_t opcode) {
  int32_t n = 0;
  GETMEM(A, IA, tnode::SIZE, n);
  if (n == 0) return false;
  IA[n + tnode::LINK] = IA[node + tnode::LINK];
  IA[node + tnode::LINK] = n;
  IA[n + tnode::OPCODE] = opcode;
  node = n;
  return true;
}

bool TASSIGN(Real* A, int32_t* IA, int32_t& node, const Operand& source, const Operand& result) {
  if (!TNODEADD(A, IA, node, topc::ASSIGN)) return false;
  TOPWRITE(A, IA, node, tnode::AKIND, source);
  TOPWRITE(A, IA, node, tnode::RKIND, result);
  return true;
}

// Token 0 gives false, so callers may test a neighbour that does not exist.
bool TISOP(const int32_t* IA, int32_t token, int32_t code) {
  return IsOperator(IA, token) && IA[token + ttoken::VALUE] == code;
}

// Deepest nesting of open/close operator pairs in first..last.
static int32_t TDEPTH(const int32_t* IA, int32_t first, int32_t last, int32_t open, int32_t close) {
  // For "((a)+(b))" the result is 2. Balance is not tested here.
  int32_t depth = 0, deepest = 0;
  for (int32_t t = first; t != 0; t = IA[t + ttoken::LINK]) {
    if (TISOP(IA, t, open)) deepest = std::max(deepest, ++depth);
    if (TISOP(IA, t, close)) --depth;
    if (t == last) break;
  }
  return deepest;
}

// Expected argument count of a name token (0: not tested).
static int32_t TARGCNT(const int32_t* IA, int32_t name) {
  const int32_t n = IA[name + ttoken::VALUE];
  switch (IA[name + ttoken::KIND]) {
    case tkind::SYMBOL:
      return IA[n + tsym::TYPE] == tvt::ARRAY ? IA[IA[n + tsym::VALUE] + tarr::NDIM] : 0;
    case tkind::TABLEMEM:
      return n == tintr::TM_TABLE || n == tintr::TM_XTABLE || n == tintr::TM_YTABLE ? 2 : 1;
    case tkind::GRIDVAR:
      return n == tintr::GV_FSR || n == tintr::GV_FSI || n == tintr::GV_DAMP ||
                     n == tintr::GV_ZPROP
                 ? 3
                 : 2;
    case tkind::ZONEPROP:
    case tkind::GWPROP:
    case tkind::THERMPROP:
    case tkind::LPROPNAME: return 2;
    // The range test comes before the table is indexed. An entry of 0, as for close, leaves the
    // count untested.
    case tkind::FUNCTION: return n >= 1 && n <= kFunctionNames ? kFunctionArgs[static_cast<size_t>(n)] : 0;
    default: return 0;
  }
}

// Reduces a stretch free of parentheses to one token, adding a node per operator. The token first
// is never freed or replaced: it ends up naming the value, and last is brought back to it. Callers
// rely on this, since the link that leads to first is not touched here.
static void TFLATEX(Real* A, int32_t* IA, int32_t& first, int32_t& last, int32_t& node, int& err) {
  err = 0;
  // A lone operand already names its value and needs no node.
  if (first == last) {
    if (IsOperator(IA, first)) Fail(terr::kBadSyntax, Col(IA, first), err);
    return;
  }
  if (TISOP(IA, first, tokop::ADD)) {
    // A leading plus goes: the token after it takes its place.
    const int32_t next = IA[first + ttoken::LINK];
    if (IsOperator(IA, next)) return Fail(terr::kBadSyntax, Col(IA, next), err);
    // The next token's contents move into first, rather than first being unlinked, because the
    // link from before the stretch points at first. The value is also copied through A, the view
    // TOPREAD uses for a real constant.
    for (int w = ttoken::KIND; w <= ttoken::COLUMN; ++w) IA[first + w] = IA[next + w];
    A[first + ttoken::VALUE] = A[next + ttoken::VALUE];
    IA[first + ttoken::LINK] = IA[next + ttoken::LINK];
    if (next == last) last = first;
    FreeToken(A, IA, next);
    if (first == last) return;
  } else if (TISOP(IA, first, tokop::SUB)) {
    // A leading minus is a subtraction from zero.
    int32_t minus = 0;
    GETMEM(A, IA, ttoken::SIZE, minus);
    if (minus == 0) {
      err = 1;
      return;
    }
    IA[minus + ttoken::KIND] = tkind::OPERATOR;
    IA[minus + ttoken::VALUE] = tokop::SUB;
    IA[minus + ttoken::COLUMN] = IA[first + ttoken::COLUMN];
    IA[minus + ttoken::LINK] = IA[first + ttoken::LINK];
    // The old minus token becomes the constant 0 and the new token the operator, so first keeps
    // its place. As the minus is now an ordinary subtraction, a power binds tighter: -2^2 is
    // compiled as 0-(2^2), which is -4.
    IA[first + ttoken::LINK] = minus;
    IA[first + ttoken::KIND] = tkind::INTCONST;
    IA[first + ttoken::VALUE] = 0;
    IA[first + ttoken::COLUMN] = 0;
    if (first == last) last = minus;
  } else if (TISOP(IA, first, tokop::POW) || TISOP(IA, first, tokop::DIV) ||
             TISOP(IA, first, tokop::MUL)) {
    return Fail(terr::kBadSyntax, Col(IA, first), err);
  }
  // One pass per operator, tightest first; equal operators group from the left.
  for (int32_t code = tokop::POW; code <= tokop::ADD; ++code) {
    int32_t left = 0;
    for (int32_t t = first; t != 0;) {
      if (TISOP(IA, t, code)) {
        // An operator that ends the stretch has no right operand, even though a comma or closing
        // parenthesis may be linked behind it.
        const int32_t right = t == last ? 0 : IA[t + ttoken::LINK];
        if (right == 0 || IsOperator(IA, right) || left == 0 || IsOperator(IA, left))
          return Fail(terr::kBadSyntax, Col(IA, t), err);
        if (!TNODEADD(A, IA, node, code)) {
          err = 1;
          return;
        }
        // Both operands are copied into the node before the right token is freed and the left one
        // is overwritten.
        TOPWRITE(A, IA, node, tnode::AKIND, TOPREAD(A, IA, left, ttoken::KIND));
        TOPWRITE(A, IA, node, tnode::BKIND, TOPREAD(A, IA, right, ttoken::KIND));
        TOPWRITE(A, IA, node, tnode::RKIND, kTemporary);
        IA[left + ttoken::LINK] = IA[right + ttoken::LINK];
        if (right == last) last = left;
        FreeToken(A, IA, t);
        FreeToken(A, IA, right);
        MakeTemporary(IA, left, node);
        // Going on from the reduced token makes it the left operand of the next operator: in a-b-c
        // the second minus takes the result of a-b.
        t = left;
      }
      if (t == last) break;
      left = t;
      t = IA[t + ttoken::LINK];
    }
  }
  // Whatever no pass consumed (an operand after an operand, a comparison) is refused
  // rather than dropped from the value.
  if (first != last) {
    if (IsOperator(IA, first)) return Fail(terr::kBadSyntax, Col(IA, first), err);
    return Fail(terr::kInappropriateMaterial, Col(IA, IA[first + ttoken::LINK]), err);
  }
}

// Removes plain parentheses from the deepest level outward, so each stretch given to TFLATEX has
// none inside. The caller passes prev, not the first token, because a leading parenthesis is
// freed; afterwards the value is the token after prev, and last is that same token. For
// (a+b)*(c-d) the nodes are a+b, c-d, then the product.
static void TPARENS(Real* A, int32_t* IA, int32_t prev, int32_t& last, int32_t& node, int& err) {
  err = 0;
  int32_t first = TNEXT(IA, prev);
  const int32_t deepest = TDEPTH(IA, first, last, tokop::OPEN, tokop::CLOSE);
  for (int32_t level = deepest; level >= 1; --level) {
    int32_t before = prev;
    int32_t depth = 0;
    for (int32_t t = first; t != 0;) {
      if (TISOP(IA, t, tokop::OPEN) && ++depth == level) {
        // Its matching parenthesis, inside the stretch.
        int32_t close = 0, beforeClose = t, d = 0;
        // d counts pairs opened inside this one; the closing parenthesis met while d is 0 is the
        // match. The search does not go past last.
        for (int32_t u = IA[t + ttoken::LINK]; u != 0; u = IA[u + ttoken::LINK]) {
          if (TISOP(IA, u, tokop::OPEN)) ++d;
          if (TISOP(IA, u, tokop::CLOSE) && d-- == 0) {
            close = u;
            break;
          }
          if (u == last) break;
          beforeClose = u;
        }
        if (close == 0) return Fail(terr::kBadSyntax, Col(IA, t), err);
        if (beforeClose == t) return Fail(terr::kBadSyntax, Col(IA, close), err);
        int32_t innerFirst = IA[t + ttoken::LINK];
        int32_t innerLast = beforeClose;
        // Both parentheses are unlinked before they are freed, leaving the inner tokens joined
        // directly to their surroundings.
        TSETNEXT(IA, before, innerFirst);
        if (t == first) first = innerFirst;
        IA[innerLast + ttoken::LINK] = IA[close + ttoken::LINK];
        const bool closeWasLast = close == last;
        FreeToken(A, IA, t);
        FreeToken(A, IA, close);
        if (closeWasLast) last = innerLast;
        TFLATEX(A, IA, innerFirst, innerLast, node, err);
        if (err != 0) return;
        // TFLATEX may have freed innerLast, but innerFirst survives, so it becomes the end of the
        // stretch.
        if (closeWasLast) last = innerFirst;
        t = innerFirst;
        // The closing parenthesis is gone and the walk will not meet it, so its level is taken off
        // here.
        --depth;
      } else if (TISOP(IA, t, tokop::CLOSE)) {
        --depth;
      }
      if (t == last) break;
      before = t;
      t = IA[t + ttoken::LINK];
    }
  }
  TFLATEX(A, IA, first, last, node, err);
}

// Compiles the arguments between open and close, storing each in its slot. Every finished argument
// is removed from the list, so the next one always stands directly after open, and the loop ends
// when close does. Calls inside the arguments must already be reduced; their commas would
// otherwise split the list.
static void TARGLIST(Real* A, int32_t* IA, int32_t open, int32_t close, int32_t& node, int32_t& count,
                     int& err) {
  err = 0;
  count = 0;
  for (int32_t& e : tls.comp.iargnd) e = 0;
  int32_t k = 0;
  while (IA[open + ttoken::LINK] != close) {
    const int32_t argFirst = IA[open + ttoken::LINK];
    if (argFirst == 0) return Fail(terr::kBadSyntax, 0, err);
    if (TISOP(IA, argFirst, tokop::COMMA)) return Fail(terr::kBadSyntax, Col(IA, argFirst), err);
    if (++k > kArgSlots) return Fail(terr::kWrongArgumentCount, Col(IA, argFirst), err);
    int32_t argLast = argFirst;
    while (IA[argLast + ttoken::LINK] != close && IA[argLast + ttoken::LINK] != 0 &&
           !TISOP(IA, IA[argLast + ttoken::LINK], tokop::COMMA))
      argLast = IA[argLast + ttoken::LINK];
    // With open as the predecessor, the reduced argument is found again through the link of open,
    // whatever tokens were freed.
    TPARENS(A, IA, open, argLast, node, err);
    if (err != 0) return;
    const int32_t value = IA[open + ttoken::LINK];
    if (!TASSIGN(A, IA, node, TOPREAD(A, IA, value, ttoken::KIND),
                 Operand{tkind::ARGSLOT, k, 0.0})) {
      err = 1;
      return;
    }
    // Marks an argument that is a bare symbol. In f(a) the node is marked; in f(a+1) or f(a(2))
    // the token is a temporary by now and it is not.
    if (IA[value + ttoken::KIND] == tkind::SYMBOL) IA[node + tnode::WHOLE] = 1;
    if (k <= 5) tls.comp.iargnd[k] = node;
    int32_t after = IA[value + ttoken::LINK];
    FreeToken(A, IA, value);
    if (TISOP(IA, after, tokop::COMMA)) {
      const int32_t comma = after;
      after = IA[comma + ttoken::LINK];
      FreeToken(A, IA, comma);
      // A list may not end with a comma.
      if (after == close) {
        // The value and comma are already freed, so the list is joined up again before the error
        // return.
        IA[open + ttoken::LINK] = after;
        return Fail(terr::kBadSyntax, Col(IA, close), err);
      }
    }
    IA[open + ttoken::LINK] = after;
  }
  if (k == 0) return Fail(terr::kBadSyntax, Col(IA, close), err);
  count = k;
}

// Compiles the tokens after prev (0 for the list head) up to last, appending nodes behind node. On
// success one token remains after prev, last names it, and node is the last node added. On failure
// err is 1 and the tokens may be partly reduced.
void TEXPR(Real* A, int32_t* IA, int32_t prev, int32_t& last, int32_t& node, int& err) {
  err = 0;
  const int32_t first = TNEXT(IA, prev);
  if (first == 0 || last == 0) return Fail(terr::kBadSyntax, 0, err);
  // 1. Keywords and parentheses.
  int32_t depth = 0;
  int32_t before = 0;
  for (int32_t t = first; t != 0; t = IA[t + ttoken::LINK]) {
    if (IA[t + ttoken::KIND] == tkind::KEYWORD)
      return Fail(terr::kInappropriateKeyword, Col(IA, t), err);
    if (TISOP(IA, t, tokop::OPEN)) {
      if (TISOP(IA, before, tokop::CLOSE)) return Fail(terr::kBadSyntax, Col(IA, t), err);
      ++depth;
    } else if (TISOP(IA, t, tokop::CLOSE)) {
      // This also refuses an empty argument list, as the parentheses after a name are still plain
      // ones here.
      if (TISOP(IA, before, tokop::OPEN)) return Fail(terr::kBadSyntax, Col(IA, t), err);
      if (--depth < 0) return Fail(terr::kInappropriateRightParenthesis, Col(IA, t), err);
    }
    if (t == last) break;
    before = t;
  }
  if (depth != 0) return Fail(terr::kUnbalancedParentheses, 0, err);
  // 2. Calls and subscripts: outer ones are marked first.
  for (int pass = 0; pass < 40; ++pass) {
    bool marked = false;
    for (int32_t t = first; t != 0 && t != last; t = IA[t + ttoken::LINK]) {
      const int32_t open = IA[t + ttoken::LINK];
      if (!TARGKIND(IA[t + ttoken::KIND]) || !TISOP(IA, open, tokop::OPEN)) continue;
      IA[open + ttoken::VALUE] = tokop::CALLOPEN;
      int32_t d = 0;
      for (int32_t u = IA[open + ttoken::LINK]; u != 0; u = IA[u + ttoken::LINK]) {
        if (TISOP(IA, u, tokop::OPEN)) ++d;
        if (TISOP(IA, u, tokop::CLOSE) && d-- == 0) {
          IA[u + ttoken::VALUE] = tokop::CALLCLOSE;
          break;
        }
        if (u == last) break;
      }
      marked = true;
      break;
    }
    if (!marked) break;
  }
  // 3. Compile them, innermost first.
  const int32_t deepest = TDEPTH(IA, first, last, tokop::CALLOPEN, tokop::CALLCLOSE);
  // All calls share the slots from 1 up, so an inner call must be finished before the outer one
  // stores any argument. For max(1, max(2,3)) the inner call fills slots 1 and 2 and leaves a
  // temporary; only then are 1 and that temporary stored in the same slots.
  for (int32_t level = deepest; level >= 1; --level) {
    int32_t name = prev;
    int32_t d = 0;
    for (int32_t t = first; t != 0;) {
      if (TISOP(IA, t, tokop::CALLOPEN)) {
        if (++d == level) {
          // Deeper calls are already reduced, so the first call-closing token is the matching one.
          int32_t close = IA[t + ttoken::LINK];
          while (close != 0 && !TISOP(IA, close, tokop::CALLCLOSE)) close = IA[close + ttoken::LINK];
          if (close == 0 || name == prev) return Fail(terr::kBadSyntax, Col(IA, t), err);
          // Read while the name token still holds its own kind and value; MakeTemporary overwrites
          // them below.
          const int32_t expected = TARGCNT(IA, name);
          int32_t count = 0;
          TARGLIST(A, IA, t, close, node, count, err);
          if (err != 0) return;
          if (expected != 0 && expected != count)
            return Fail(terr::kWrongArgumentCount, Col(IA, name), err);
          IA[name + ttoken::LINK] = IA[close + ttoken::LINK];
          const bool closeWasLast = close == last;
          FreeToken(A, IA, t);
          FreeToken(A, IA, close);
          if (closeWasLast) last = name;
          // The value goes into this node's own result pair, so later calls can fill the slots
          // again without disturbing it.
          if (!TASSIGN(A, IA, node, TOPREAD(A, IA, name, ttoken::KIND), kTemporary)) {
            err = 1;
            return;
          }
          MakeTemporary(IA, name, node);
          t = name;
          --d;
        }
      } else if (TISOP(IA, t, tokop::CALLCLOSE)) {
        --d;
      }
      if (t == last) break;
      name = t;
      t = IA[t + ttoken::LINK];
    }
  }
  // 4. Plain parentheses, then the whole stretch.
  TPARENS(A, IA, prev, last, node, err);
}
