// TALO statement compilers: assignments, call lines, IF/ELSE, loops, CASE_OF, SECTION,
// EXIT, COMMAND sections and the declarations (types, ARRAY, CONSTITUTIVE_MODEL, F_PROP,
// FRIEND).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "frame/tokens.h"
#include "records/gpb.h"
#include "talo/symtab.h"
#include "talo/talo.h"
#include "talo/talostate.h"
#include "talo/talostr.h"
#include "talo/tcompact.h"
#include "talo/tcompile.h"
#include "talo/tlexer.h"

namespace {

// Bounds the jump table built at END_CASE: with the highest number allowed it has 257 words, 0 to
// 256.
constexpr int32_t kMaxCase = 256;
constexpr int kCommandEndColumns = 70;

TaloCompile& C() { return tls.comp; }

// Next and Col accept 0 and answer 0, so chained look-ahead past the end of the line stays at 0.
// Kind and Value have no such guard: test t before calling them.
int32_t Next(const int32_t* IA, int32_t t) { return t != 0 ? IA[t + ttoken::LINK] : 0; }
int32_t Col(const int32_t* IA, int32_t t) { return t != 0 ? IA[t + ttoken::COLUMN] : 0; }
int32_t Kind(const int32_t* IA, int32_t t) { return IA[t + ttoken::KIND]; }
int32_t Value(const int32_t* IA, int32_t t) { return IA[t + ttoken::VALUE]; }
bool IsKeyword(const int32_t* IA, int32_t t, int32_t code) {
  return t != 0 && Kind(IA, t) == tkind::KEYWORD && Value(IA, t) == code;
}

// Gives 0 for an empty line. The walk is cut off after TWALKMAX() steps, so a damaged chain that
// loops back on itself cannot hang the compiler.
int32_t LastToken(const int32_t* IA) {
  int32_t last = C().tokens;
  for (int32_t steps = TWALKMAX(); last != 0 && Next(IA, last) != 0 && steps-- > 0;)
    last = Next(IA, last);
  return last;
}

// The token before t in the line (0 for the first).
int32_t Before(const int32_t* IA, int32_t t) {
  // When t is not in the line the walk runs off the end and the last token comes back, so callers
  // pass a token they have already found.
  int32_t prev = 0;
  for (int32_t u = C().tokens; u != 0 && u != t; u = Next(IA, u)) prev = u;
  return prev;
}

// The parenthesis that closes the one at open (0 when none).
int32_t MatchingClose(const int32_t* IA, int32_t open) {
  // depth counts the parentheses opened since. In a(b(1),2), from the first '(', the inner '('
  // raises depth to 1, the inner ')' lowers it to 0, and the last ')' finds 0 and is the answer.
  int32_t depth = 0;
  for (int32_t u = Next(IA, open); u != 0; u = Next(IA, u)) {
    if (TISOP(IA, u, tokop::OPEN)) ++depth;
    if (TISOP(IA, u, tokop::CLOSE) && depth-- == 0) return u;
  }
  return 0;
}

bool Fail(terr::Code code, int32_t column) {
  TERROR(code, column);
  return false;
}

// Pushes a two-word entry naming a node on a jump list or stack.
bool PushJump(Real* A, int32_t* IA, int32_t& head, int32_t node) {
  // head changes only once the entry exists, so when memory runs out the list is as it was.
  int32_t e = 0;
  GETMEM(A, IA, tjump::SIZE, e);
  if (e == 0) return false;
  IA[e + tjump::LINK] = head;
  IA[e + tjump::NODE] = node;
  head = e;
  return true;
}

void PopJump(Real* A, int32_t* IA, int32_t& head) {
  // The link must be read before TFREE gives the entry back. The list must not be empty here;
  // callers test the head first.
  const int32_t e = head;
  head = IA[e + tjump::LINK];
  TFREE(A, IA, tjump::SIZE, e);
}

// Appends a branch of the given test and target.
bool AddBranch(Real* A, int32_t* IA, int32_t test, int32_t target) {
  // TNODEADD moves C().node on to the new node, which is why the two words are written through it.
  // A target of 0 is a placeholder that the statement closing the construct fills in.
  if (!TNODEADD(A, IA, C().node, topc::BRANCH)) return false;
  IA[C().node + tnode::BR_TARGET] = target;
  IA[C().node + tnode::BR_TEST] = test;
  return true;
}

// A no-operation node gives forward jumps a target at once, even though the statement that follows
// has not been compiled yet.
bool AddLabel(Real* A, int32_t* IA) { return TNODEADD(A, IA, C().node, topc::NOP); }

// The node before n in the function being compiled.
int32_t NodeBefore(const int32_t* IA, int32_t n) {
  // Nodes are linked forward only, so the predecessor is found by walking from the function's
  // header. 0 means that n is not in this function.
  int32_t steps = TWALKMAX();
  for (int32_t p = C().header; p != 0 && steps-- > 0; p = IA[p + tnode::LINK])
    if (IA[p + tnode::LINK] == n) return p;
  return 0;
}

int32_t Truncated(double v) {
  // Converting a NaN or an out-of-range double to an integer is undefined in C++, hence the NaN
  // test and the clamp before the cast. 2.9 gives 2, -2.9 gives -2 and 1e12 gives 2147483647.
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(std::trunc(v), lo, hi));
}

}  // namespace

void TSASSIGN(Real* A, int32_t* IA) {
  const int32_t first = C().tokens;
  // A line without '=' leaves eq at 0; Next(0) is 0 too, so it ends in the kNothingAfterEqual
  // error.
  int32_t eq = first;
  while (eq != 0 && !TISOP(IA, eq, tokop::EQ)) eq = Next(IA, eq);
  for (int32_t t = Next(IA, eq); t != 0; t = Next(IA, t))
    if (TISOP(IA, t, tokop::EQ)) return (void)Fail(terr::kTwoEqualSigns, Col(IA, t));
  if (Next(IA, eq) == 0) return (void)Fail(terr::kNothingAfterEqual, Col(IA, eq));
  int32_t last = LastToken(IA);
  int err = 0;
  // The right side is compiled first, so its nodes run before the store. TEXPR takes the tokens
  // after eq up to last and leaves the result in the first of them, where right is read.
  TEXPR(A, IA, eq, last, C().node, err);
  if (err != 0) return;
  const Operand right = TOPREAD(A, IA, Next(IA, eq), ttoken::KIND);

  const int32_t second = Next(IA, first);
  // The comparisons with eq come first so that a line beginning with '=', or a name directly
  // before it, is not taken for a name with arguments.
  const bool args = first != eq && second != eq && TISOP(IA, second, tokop::OPEN);
  const int32_t beforeEq = first != eq ? Before(IA, eq) : 0;
  if (args && !TISOP(IA, beforeEq, tokop::CLOSE))
    return (void)Fail(terr::kBadSyntax, Col(IA, beforeEq));
  const int32_t kind = Kind(IA, first);
  // Value is a symbol index only when the kind is SYMBOL, so the kind has to be tested before the
  // type is looked up.
  const bool array = kind == tkind::SYMBOL && IA[Value(IA, first) + tsym::TYPE] == tvt::ARRAY;
  if ((kind == tkind::SYMBOL && !array) || kind == tkind::SCALAR || kind == tkind::ZMSTATE ||
      kind == tkind::LOCALPROP) {
    // These targets are a single word: nothing may stand between the name and '='. They need no
    // address computation, so TASSIGN can store straight into them.
    if (args) return (void)Fail(terr::kArgumentsNotAllowed, Col(IA, first));
    if (second != eq) return (void)Fail(terr::kInappropriateMaterial, Col(IA, second));
    TASSIGN(A, IA, C().node, right, TOPREAD(A, IA, first, ttoken::KIND));
    return;
  }
  if (array || kind == tkind::TABLEMEM || kind == tkind::GRIDVAR || kind == tkind::ZONEPROP ||
      kind == tkind::EXTRAVAR || kind == tkind::GWPROP || kind == tkind::LPROPNAME ||
      kind == tkind::THERMPROP) {
    if (!args) return (void)Fail(terr::kMissingArguments, Col(IA, first));
    // The name's own argument list must reach the '='.
    const int32_t close = MatchingClose(IA, second);
    // In a(1)(2) = 3 the first list closes before the last ')', and the error points at the second
    // '('. With no matching parenthesis this test is passed over and the line goes on to TEXPR.
    if (close != 0 && close != beforeEq)
      return (void)Fail(terr::kInappropriateMaterial, Col(IA, Next(IA, close)));
    // Must be read before the TEXPR below, which overwrites the name's token with its own result.
    const Operand name = TOPREAD(A, IA, first, ttoken::KIND);
    int32_t lhsLast = beforeEq;
    // A previous token of 0 makes the expression start at the first token of the line. The left
    // side is compiled as if its value were wanted, which also produces the code for its
    // arguments.
    TEXPR(A, IA, 0, lhsLast, C().node, err);
    if (err != 0) return;
    // The node that read the name into a temporary becomes the store.
    const int32_t store = C().node;
    // For x(3) = 5, the node that meant "temporary = x(3)" now means "x(3) = 5": the name moves to
    // the result place and the right side takes the operand place.
    TOPWRITE(A, IA, store, tnode::RKIND, name);
    TOPWRITE(A, IA, store, tnode::AKIND, right);
    IA[store + tnode::WHOLE] = 0;
    return;
  }
  if (kind == tkind::FUNCTION) return (void)Fail(terr::kNameIsKeyword, Col(IA, first));
  Fail(terr::kBadItemLeftOfEqual, Col(IA, first));
}

void TSCALL(Real* A, int32_t* IA) {
  // All names are checked before the first node is added, so a bad name late in the line leaves no
  // calls from the earlier ones behind.
  for (int32_t t = C().tokens; t != 0; t = Next(IA, t))
    if (Kind(IA, t) != tkind::SYMBOL) return (void)Fail(terr::kNotUserSymbol, Col(IA, t));
  for (int32_t t = C().tokens; t != 0; t = Next(IA, t)) {
    const int32_t sym = Value(IA, t);
    if (!TNODEADD(A, IA, C().node, topc::CALL)) return;
    // The function's header is copied as it stands now, even if it is 0; the symbol is stored
    // beside it so that the call can still be traced to its name.
    IA[C().node + tnode::CALL_HEADER] = IA[sym + tsym::FUNC];
    IA[C().node + tnode::CALL_SYMBOL] = sym;
  }
}

// Compiles the condition after token prev up to THEN or the end of the line and appends
// its branch; branch is the branch node, thenTok the THEN token (0 when none).
static void TSCOND(Real* A, int32_t* IA, int32_t prev, int32_t& branch, int32_t& thenTok) {
  // branch stays 0 on each failing path. TSIF and TSLOOP rely on this: they return quietly, since
  // the error has been raised here already.
  branch = 0;
  thenTok = 0;
  int32_t compare = 0, end = 0;
  for (int32_t t = Next(IA, prev); t != 0; t = Next(IA, t)) {
    if (IsKeyword(IA, t, tkw::THEN)) {
      thenTok = t;
      break;
    }
    if (TISOP(IA, t, tokop::EQ) || TISOP(IA, t, tokop::NE) || TISOP(IA, t, tokop::GT) ||
        TISOP(IA, t, tokop::LT) || TISOP(IA, t, tokop::GE) || TISOP(IA, t, tokop::LE)) {
      if (compare != 0) return (void)Fail(terr::kMultipleTestSymbols, Col(IA, t));
      compare = t;
    }
    end = t;
  }
  if (compare == 0) return (void)Fail(terr::kMissingTestSymbol, 0);
  // end is the last token before THEN, so end == compare means nothing follows the comparison, as
  // in IF a > THEN.
  if (Next(IA, prev) == compare || end == compare) return (void)Fail(terr::kMissingMaterial, 0);
  int32_t leftLast = Before(IA, compare);
  int err = 0;
  TEXPR(A, IA, prev, leftLast, C().node, err);
  if (err != 0) return;
  TEXPR(A, IA, compare, end, C().node, err);
  if (err != 0) return;
  // The test is reversed, because the branch skips the body when the condition fails. IF a > 5
  // gives a branch on <=: a = 3 jumps, a = 7 falls through into the body.
  int32_t test = 0;
  switch (Value(IA, compare)) {
    case tokop::EQ: test = ttest::NE; break;
    case tokop::NE: test = ttest::EQ; break;
    case tokop::GT: test = ttest::LE; break;
    case tokop::LT: test = ttest::GE; break;
    case tokop::GE: test = ttest::LT; break;
    default: test = ttest::GT; break;  // <=
  }
  if (!AddBranch(A, IA, test, 0)) return;
  // Both operands are read only now, since compiling each side leaves its result in that side's
  // first token.
  TOPWRITE(A, IA, C().node, tnode::AKIND, TOPREAD(A, IA, Next(IA, prev), ttoken::KIND));
  TOPWRITE(A, IA, C().node, tnode::BKIND, TOPREAD(A, IA, Next(IA, compare), ttoken::KIND));
  branch = C().node;
}

void TSIF(Real* A, int32_t* IA, int32_t key) {
  int32_t branch = 0, thenTok = 0;
  TSCOND(A, IA, key, branch, thenTok);
  if (branch == 0) return;
  if (thenTok == 0) return (void)Fail(terr::kMissingThen, 0);
  if (Next(IA, thenTok) != 0)
    return (void)Fail(terr::kInappropriateMaterial, Col(IA, Next(IA, thenTok)));
  // The entry remembers a branch that still lacks a target. ELSE or ENDIF supplies it, and nesting
  // works because the innermost IF is on top.
  PushJump(A, IA, C().ifstk, branch);
}

void TSELSE(Real* A, int32_t* IA) {
  if (C().ifstk == 0) return (void)Fail(terr::kNoPrecedingIf, 0);
  const int32_t entry = C().ifstk;
  const int32_t open = IA[entry + tjump::NODE];
  // TSCOND does not produce an ALWAYS test, so finding one on the stack means that an ELSE has
  // already put its own jump there.
  if (IA[open + tnode::BR_TEST] == ttest::ALWAYS) return (void)Fail(terr::kTwoElses, 0);
  // The jump ends the THEN part and the label begins the ELSE part. The jump has to come first: a
  // failed condition must land behind it, or it would skip the ELSE code as well.
  if (!AddBranch(A, IA, ttest::ALWAYS, 0)) return;
  const int32_t jump = C().node;
  if (!AddLabel(A, IA)) return;
  IA[open + tnode::BR_TARGET] = C().node;
  // ENDIF now has to complete the jump around the ELSE part; the IF branch got its target in the
  // line above.
  IA[entry + tjump::NODE] = jump;
}

void TSENDIF(Real* A, int32_t* IA) {
  if (C().ifstk == 0) return (void)Fail(terr::kNoPrecedingIf, 0);
  if (!AddLabel(A, IA)) return;
  // The top entry holds the IF branch, or the ELSE jump if there was one; either way it now leads
  // to the label behind the whole construct.
  IA[IA[C().ifstk + tjump::NODE] + tnode::BR_TARGET] = C().node;
  PopJump(A, IA, C().ifstk);
}

void TSLOOP(Real* A, int32_t* IA, int32_t key) {
  const int32_t var = Next(IA, key);
  if (var == 0) return (void)Fail(terr::kMissingMaterial, 0);
  if (Kind(IA, var) == tkind::KEYWORD) {
    if (Value(IA, var) != tkw::WHILE) return (void)Fail(terr::kInappropriateKeyword, Col(IA, var));
    // Remembered so that, after TSCOND has added nodes, the link of this node leads to the first
    // node of the condition. Jumping only to the branch would compare old values again.
    const int32_t before = C().node;
    int32_t branch = 0, thenTok = 0;
    TSCOND(A, IA, var, branch, thenTok);
    if (branch == 0) return;
    if (thenTok != 0) return (void)Fail(terr::kInappropriateMaterial, Col(IA, thenTok));
    int32_t rec = 0;
    GETMEM(A, IA, tloop::SIZE, rec);
    if (rec == 0) return;
    IA[rec + tloop::LINK] = C().loopstk;
    IA[rec + tloop::HEADNODE] = branch;
    // A control kind of 0 marks a WHILE loop for TSENDLP. CTLVAL then holds the node to jump back
    // to, not an operand.
    IA[rec + tloop::CTLKIND] = 0;
    IA[rec + tloop::CTLVAL] = IA[before + tnode::LINK];
    C().loopstk = rec;
    return;
  }
  if (Kind(IA, var) != tkind::SYMBOL) return (void)Fail(terr::kBadSyntax, Col(IA, var));
  const int32_t open = Next(IA, var);
  if (!TISOP(IA, open, tokop::OPEN))
    return (void)Fail(terr::kBadSyntax, Col(IA, open != 0 ? open : var));
  int32_t last = LastToken(IA);
  if (!TISOP(IA, last, tokop::CLOSE)) return (void)Fail(terr::kBadSyntax, Col(IA, last));
  const int32_t close = MatchingClose(IA, open);
  // The list after the variable must be the last thing on the line: close and last have to be the
  // same token.
  if (close != 0 && close != last) return (void)Fail(terr::kBadSyntax, Col(IA, Next(IA, close)));
  // Column and control variable are saved here because TEXPR changes the tokens they come from.
  const int32_t openCol = Col(IA, open);
  const Operand control = TOPREAD(A, IA, var, ttoken::KIND);
  int err = 0;
  // The variable with its two values, as in i (1,3), is compiled like a name with arguments. The
  // nodes made for the arguments are then found in iargnd from index 1 on, and exactly two must be
  // there.
  TEXPR(A, IA, key, last, C().node, err);
  if (err != 0) return;
  const int32_t* nodes = C().iargnd;
  if (nodes[1] == 0 || nodes[2] == 0 || nodes[3] != 0)
    return (void)Fail(terr::kWrongArgumentCount, openCol);
  // The first argument node sets the variable; the second one's value is the end.
  const int32_t startNode = nodes[1];
  const int32_t endNode = nodes[2];
  // Sending the first argument's result to the control variable turns that node into the
  // assignment of the start value.
  TOPWRITE(A, IA, startNode, tnode::RKIND, control);
  IA[startNode + tnode::WHOLE] = 0;
  // Only the operand of the second argument is needed, so its node is taken out of the chain and
  // freed. The operand must be read, and the predecessor relinked, before TFREE.
  const Operand endValue = TOPREAD(A, IA, endNode, tnode::AKIND);
  const int32_t prev = NodeBefore(IA, endNode);
  if (prev == 0) return (void)Fail(terr::kInternalError, 0);
  IA[prev + tnode::LINK] = IA[endNode + tnode::LINK];
  TFREE(A, IA, tnode::SIZE, endNode);
  // The last node (the variable read into a temporary) becomes the loop head.
  const int32_t head = C().node;
  // Clearing starts at OPCODE and the node stays in the chain, as the place the end of the loop
  // branches back to. No test is placed here, so the body runs at least once.
  for (int w = tnode::OPCODE; w < tnode::SIZE; ++w) IA[head + w] = 0;
  int32_t rec = 0;
  GETMEM(A, IA, tloop::SIZE, rec);
  if (rec == 0) return;
  IA[rec + tloop::LINK] = C().loopstk;
  IA[rec + tloop::HEADNODE] = head;
  TOPWRITE(A, IA, rec, tloop::CTLKIND, control);
  TOPWRITE(A, IA, rec, tloop::ENDKIND, endValue);
  C().loopstk = rec;
}

void TSENDLP(Real* A, int32_t* IA) {
  const int32_t rec = C().loopstk;
  if (rec == 0) return (void)Fail(terr::kNoPrecedingLoop, 0);
  const int32_t head = IA[rec + tloop::HEADNODE];
  // Counted loops step and test at the bottom. For i (1,3) the body runs with 1, 2 and 3; then i
  // becomes 4, the <= branch is not taken, and i is left at 4.
  if (IA[rec + tloop::CTLKIND] != 0) {
    const Operand control = TOPREAD(A, IA, rec, tloop::CTLKIND);
    if (!TNODEADD(A, IA, C().node, topc::ADD)) return;
    TOPWRITE(A, IA, C().node, tnode::AKIND, control);
    TOPWRITE(A, IA, C().node, tnode::BKIND, Operand{tkind::INTCONST, 1, 0.0});
    TOPWRITE(A, IA, C().node, tnode::RKIND, control);
    if (!AddBranch(A, IA, ttest::LE, head)) return;
    TOPWRITE(A, IA, C().node, tnode::AKIND, control);
    TOPWRITE(A, IA, C().node, tnode::BKIND, TOPREAD(A, IA, rec, tloop::ENDKIND));
  } else {
    // A WHILE loop jumps back to the start of its condition. The label behind that jump becomes
    // the exit of the branch TSCOND made, which had no target until now.
    if (!AddBranch(A, IA, ttest::ALWAYS, IA[rec + tloop::CTLVAL])) return;
    if (!AddLabel(A, IA)) return;
    IA[head + tnode::BR_TARGET] = C().node;
  }
  C().loopstk = IA[rec + tloop::LINK];
  TFREE(A, IA, tloop::SIZE, rec);
}

void TSCASEOF(Real* A, int32_t* IA, int32_t key) {
  if (Next(IA, key) == 0) return (void)Fail(terr::kEmptyCaseOf, 0);
  int32_t last = LastToken(IA);
  int err = 0;
  TEXPR(A, IA, key, last, C().node, err);
  if (err != 0) return;
  const Operand selector = TOPREAD(A, IA, Next(IA, key), ttoken::KIND);
  int32_t entry = 0;
  GETMEM(A, IA, tcaseof::SIZE, entry);
  if (entry == 0) return;
  // Entries are stacked, so a CASE_OF inside another one collects its own cases and the outer one
  // resumes after END_CASE.
  IA[entry + tcaseof::LINK] = C().casestk;
  C().casestk = entry;
  // Test and target are placeholders: the jump table can be built only when all case numbers are
  // known, in TSENDCAS.
  if (!AddBranch(A, IA, 0, 0)) return;
  TOPWRITE(A, IA, C().node, tnode::AKIND, selector);
  IA[entry + tcaseof::BRANCH] = C().node;
}

void TSCASE(Real* A, int32_t* IA, int32_t key) {
  const int32_t entry = C().casestk;
  if (entry == 0) return (void)Fail(terr::kNoPrecedingCaseOf, 0);
  const int32_t n = Next(IA, key);
  if (n == 0 || Kind(IA, n) != tkind::INTCONST || Value(IA, n) < 0 || Value(IA, n) > kMaxCase)
    return (void)Fail(terr::kBadCaseNumber, 0);
  // Newest first: END_CASE places the jumps of the later cases first, so that cases
  // recorded after the same node keep their order.
  int32_t c = 0;
  GETMEM(A, IA, tcase::SIZE, c);
  if (c == 0) return;
  IA[c + tcase::LINK] = IA[entry + tcaseof::CASES];
  IA[c + tcase::NUMBER] = Value(IA, n);
  // CASE adds no code. It notes the last node compiled so far, and the body of this case is
  // whatever gets linked behind that node.
  IA[c + tcase::LASTNODE] = C().node;
  IA[entry + tcaseof::CASES] = c;
}

void TSENDCAS(Real* A, int32_t* IA) {
  const int32_t entry = C().casestk;
  if (entry == 0) return (void)Fail(terr::kNoPrecedingCaseOf, 0);
  // The end label is added before the case jumps are inserted. Thus even a last case with an empty
  // body has a node behind its jump for the table to point to.
  if (!AddLabel(A, IA)) return;
  const int32_t end = C().node;
  const int32_t branch = IA[entry + tcaseof::BRANCH];
  auto release = [&] {
    for (int32_t c = IA[entry + tcaseof::CASES]; c != 0;) {
      const int32_t next = IA[c + tcase::LINK];
      TFREE(A, IA, tcase::SIZE, c);
      c = next;
    }
    C().casestk = IA[entry + tcaseof::LINK];
    TFREE(A, IA, tcaseof::SIZE, entry);
  };
  if (IA[entry + tcaseof::CASES] == 0) {
    // Without cases there is nothing to select, so the branch is neutralised and control simply
    // runs on.
    IA[branch + tnode::OPCODE] = topc::NOP;
    release();
    return;
  }
  int32_t highest = 0;
  for (int32_t c = IA[entry + tcaseof::CASES]; c != 0; c = IA[c + tcase::LINK])
    highest = std::max(highest, IA[c + tcase::NUMBER]);
  int32_t table = 0;
  // One word for each number from 0 to highest. A word of 0 stands for "no case yet", so the code
  // relies on GETMEM handing out cleared memory.
  GETMEM(A, IA, highest + 1, table);
  if (table == 0) return;
  IA[branch + tnode::BR_TEST] = ttest::CASE;
  IA[branch + tnode::CASE_TABLE] = table;
  IA[branch + tnode::CASE_MAX] = highest;
  for (int32_t c = IA[entry + tcaseof::CASES]; c != 0; c = IA[c + tcase::LINK]) {
    const int32_t number = IA[c + tcase::NUMBER];
    // The code before this case ends by jumping to the end of the construct.
    int32_t at = IA[c + tcase::LASTNODE];
    // TNODEADD inserts behind at and moves at to the new jump, whose link is the case body. If
    // CASE 1 and CASE 2 directly follow node N, 2 is placed first, then 1: N, jump 1, jump 2,
    // body. Case 1 enters at jump 2 and leaves; case 2 enters the body.
    if (!TNODEADD(A, IA, at, topc::BRANCH)) return;
    IA[at + tnode::BR_TARGET] = end;
    IA[at + tnode::BR_TEST] = ttest::ALWAYS;
    if (IA[table + number] != 0) {
      TERROR(terr::kDuplicateCaseNumber, 0);
      PAGELINE(" *** CASE" + ff::I(number, 4));
      return;
    }
    IA[table + number] = IA[at + tnode::LINK];
  }
  // Read after the jumps are in place. Code between CASE_OF and the first CASE serves as the
  // default; if there is none, the node found here is the inserted jump to the end. With cases 1
  // and 3, numbers 0 and 2 get this target.
  const int32_t fallback = IA[branch + tnode::LINK];
  for (int32_t v = 0; v <= highest; ++v)
    if (IA[table + v] == 0) IA[table + v] = fallback;
  IA[branch + tnode::CASE_DEFAULT] = fallback;
  release();
}

void TSEXIT(Real* A, int32_t* IA, int32_t key) {
  const int32_t after = Next(IA, key);
  if (after == 0) {
    // The two forms of EXIT queue on separate lists: a plain one on exits, EXIT SECTION on
    // secexits, whose jumps TSSECT completes.
    if (AddBranch(A, IA, ttest::ALWAYS, 0)) PushJump(A, IA, C().exits, C().node);
    return;
  }
  if (!IsKeyword(IA, after, tkw::SECTION))
    return (void)Fail(terr::kInappropriateKeyword, Col(IA, after));
  if (C().section == 0) return (void)Fail(terr::kNotInSection, 0);
  if (AddBranch(A, IA, ttest::ALWAYS, 0)) PushJump(A, IA, C().secexits, C().node);
}

void TSSECT(Real* A, int32_t* IA, int32_t code) {
  if (code == tkw::SECTION) {
    if (C().section != 0) return (void)Fail(terr::kNestedSection, 0);
    // Opening a section produces no code. The flag both forbids nesting and permits EXIT SECTION.
    C().section = 1;
    return;
  }
  if (C().section == 0) return (void)Fail(terr::kNoPrecedingSection, 0);
  C().section = 0;
  if (!AddLabel(A, IA)) return;
  // Pops until the list is empty, so no jump of this section can be given the label of a later
  // one.
  while (C().secexits != 0) {
    IA[IA[C().secexits + tjump::NODE] + tnode::BR_TARGET] = C().node;
    PopJump(A, IA, C().secexits);
  }
}

void TSCMDLN(Real* A, int32_t* IA) {
  const std::string& line = tok.inplin;
  size_t p = 0;
  while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
  // The end word counts only if it starts within the first 70 columns; further right, the line is
  // stored as command text.
  if (p < static_cast<size_t>(kCommandEndColumns)) {
    std::string word;
    // Eleven characters are the length of end_command, the longer spelling. Only the start of the
    // word is compared, in lower case, so text behind it does not matter.
    for (size_t q = p; q < line.size() && q < p + 11; ++q)
      word += static_cast<char>(line[q] >= 'A' && line[q] <= 'Z' ? line[q] - 'A' + 'a' : line[q]);
    if (word.rfind("end_command", 0) == 0 || word.rfind("endcommand", 0) == 0) {
      C().cmdopen = 0;
      return;
    }
  }
  int32_t rec = 0;
  GETMEM(A, IA, tcmdline::SIZE, rec);
  if (rec == 0) return;
  TSTRPACK(A, IA, rec + tcmdline::TEXT, tcmdline::TEXTWORDS, 1);
  // The current node must still be the one that owns the command lines, so no node may be added
  // while they are being collected.
  const int32_t node = C().node;
  // CMD_LAST lets each line be appended at the tail without a walk, which keeps the lines in the
  // order they were typed.
  if (IA[node + tnode::CMD_FIRST] == 0)
    IA[node + tnode::CMD_FIRST] = rec;
  else
    IA[IA[node + tnode::CMD_LAST] + tcmdline::LINK] = rec;
  IA[node + tnode::CMD_LAST] = rec;
}

void TSTYPE(Real* A, int32_t* IA, int32_t key, int32_t type) {
  // The whole line is checked before any variable is converted, so a wrong name leaves all types
  // as they were.
  for (int32_t t = Next(IA, key); t != 0; t = Next(IA, t))
    if (Kind(IA, t) != tkind::SYMBOL) return (void)Fail(terr::kNotUserSymbol, Col(IA, t));
  for (int32_t t = Next(IA, key); t != 0; t = Next(IA, t)) {
    const int32_t sym = Value(IA, t);
    const int32_t old = IA[sym + tsym::TYPE];
    if (old == tvt::ARRAY || old == type) continue;
    // The value keeps its meaning in the new type; a string never takes a number's word.
    if (type == tvt::STRING) {
      // Called while the symbol still has its old type and value; if it answers false, or the new
      // string cannot be made, the variable is unchanged.
      if (!DropCodeUsingVariable(A, IA, sym)) return;
      const int32_t s = TaloStringMake(A, IA, "");
      if (s == 0) return;
      IA[sym + tsym::VALUE] = s;
    } else if (old == tvt::STRING) {
      // The text is released while its index is still in VALUE. The variable then starts at zero
      // in its new type.
      TSTRFREE(A, IA, IA[sym + tsym::VALUE]);
      IA[sym + tsym::VALUE] = 0;
      if (type == tvt::REAL) A[sym + tsym::VALUE] = 0;
    } else if (type == tvt::REAL) {
      // The number is converted, not reinterpreted: integer 7 becomes 7.0 here, and in the branch
      // below -2.9 becomes -2.
      A[sym + tsym::VALUE] = static_cast<Real>(IA[sym + tsym::VALUE]);
    } else {
      IA[sym + tsym::VALUE] = Truncated(A[sym + tsym::VALUE]);
    }
    IA[sym + tsym::TYPE] = type;
  }
}

void TSARRAY(Real* A, int32_t* IA, int32_t key) {
  int32_t t = Next(IA, key);
  if (t == 0) return (void)Fail(terr::kMissingMaterial, 0);
  // One line may declare several arrays. Each is finished before the next name is read, so an
  // error further on leaves the earlier ones declared.
  while (t != 0) {
    if (Kind(IA, t) != tkind::SYMBOL) return (void)Fail(terr::kNotUserSymbol, 0);
    const int32_t sym = Value(IA, t);
    if (IA[sym + tsym::TYPE] == tvt::ARRAY) return (void)Fail(terr::kAlreadyAnArray, 0);
    if (IA[sym + tsym::FUNC] != 0) return (void)Fail(terr::kNameIsFunction, 0);
    t = Next(IA, t);
    if (t == 0) return (void)Fail(terr::kMissingMaterial, 0);
    if (!TISOP(IA, t, tokop::OPEN)) return (void)Fail(terr::kInappropriateMaterial, Col(IA, t));
    std::vector<int32_t> sizes;
    for (;;) {
      t = Next(IA, t);
      if (t == 0) return (void)Fail(terr::kMissingMaterial, 0);
      int32_t size = 0;
      if (Kind(IA, t) == tkind::INTCONST) {
        size = Value(IA, t);
      } else if (Kind(IA, t) == tkind::SYMBOL) {
        const int32_t s = Value(IA, t);
        // An integer variable is read now, while compiling, so changing it later does not resize
        // the array. A variable of another type counts as 0 and is refused as a bad dimension.
        size = IA[s + tsym::TYPE] == tvt::INTEGER ? IA[s + tsym::VALUE] : 0;
      } else {
        return (void)Fail(terr::kInappropriateMaterial, Col(IA, t));
      }
      if (size <= 0) return (void)Fail(terr::kBadDimension, Col(IA, t));
      sizes.push_back(size);
      t = Next(IA, t);
      if (t == 0) return (void)Fail(terr::kMissingMaterial, 0);
      if (TISOP(IA, t, tokop::CLOSE)) break;
      if (!TISOP(IA, t, tokop::COMMA)) return (void)Fail(terr::kInappropriateMaterial, Col(IA, t));
    }
    int64_t elements = 1;
    for (int32_t s : sizes) {
      // The product is kept in 64 bits and tested after each factor, so it cannot wrap before it
      // is caught. 50000 by 50000 makes 2500000000, beyond the 32-bit limit, and is refused.
      elements *= s;
      if (elements * tarr::ELWORDS > std::numeric_limits<int32_t>::max()) {
        RAISE(err::kMemoryOverflow);
        return;
      }
    }
    const auto nd = static_cast<int32_t>(sizes.size());
    int32_t header = 0, block = 0;
    GETMEM(A, IA, tarr::HEAD + nd, header);
    if (header == 0) return;
    GETMEM(A, IA, static_cast<int32_t>(elements) * tarr::ELWORDS, block);
    if (block == 0) {
      TFREE(A, IA, tarr::HEAD + nd, header);
      return;
    }
    IA[header + tarr::ELEMENTS] = block;
    IA[header + tarr::NDIM] = nd;
    for (int32_t m = 0; m < nd; ++m) IA[header + tarr::DIM + m] = sizes[static_cast<size_t>(m)];
    const int32_t old = IA[sym + tsym::TYPE];
    // Both blocks exist before the symbol is touched. If this step fails they are given back and
    // the variable keeps its old type and value.
    if (old != tvt::STRING && !DropCodeUsingVariable(A, IA, sym)) {
      TFREE(A, IA, static_cast<int32_t>(elements) * tarr::ELWORDS, block);
      TFREE(A, IA, tarr::HEAD + nd, header);
      return;
    }
    // A variable that was real yields real elements; an integer or string one yields integer
    // elements.
    const int32_t elType = old == tvt::REAL ? tvt::REAL : tvt::INTEGER;
    for (int64_t e = 0; e < elements; ++e)
      IA[block + static_cast<int32_t>(e) * tarr::ELWORDS + tarr::ELTYPE] = elType;
    // The old string is freed only here, after the last step that can fail and before its index in
    // VALUE is overwritten.
    if (old == tvt::STRING) TSTRFREE(A, IA, IA[sym + tsym::VALUE]);
    IA[sym + tsym::TYPE] = tvt::ARRAY;
    IA[sym + tsym::VALUE] = header;
    t = Next(IA, t);
  }
}

void TSCMODEL(Real* A, int32_t* IA, int32_t key) {
  TaloCompile& c = C();
  if (c.hascmd != 0) return (void)Fail(terr::kModelWithCommand, 0);
  if (c.whilestep != 0) return (void)Fail(terr::kModelWithWhileStepping, 0);
  if (c.cmodel != 0) return (void)Fail(terr::kDuplicateModelLine, 0);
  IA[c.header + tfun::KIND] = tfun::CONSTMODEL;
  c.cmodel = 1;
  int32_t model = 0;
  GETMEM(A, IA, tmodel::SIZE, model);
  if (model == 0) return;
  // New models go to the front of the global list, so walks over it meet the newest first.
  IA[model + tmodel::LINK] = mp.iumpnt;
  IA[model + tmodel::HEADER] = c.header;
  IA[model + tmodel::SYMBOL] = tls.run.idefsy;
  mp.iumpnt = model;
  c.model = model;
  const int32_t n = Next(IA, key);
  if (n == 0) return;
  if (Kind(IA, n) != tkind::INTCONST || Next(IA, n) != 0)
    return (void)Fail(terr::kBadModelId, Col(IA, n));
  // The number is optional, but one that is given must stand alone on the line and be 12 or more.
  if (Value(IA, n) <= 11) return (void)Fail(terr::kModelIdTaken, Col(IA, n));
  IA[model + tmodel::NUMBER] = Value(IA, n);
}

void TSFPROP(Real*, int32_t* IA, int32_t key) {
  const int32_t model = C().model;
  if (C().cmodel == 0 || model == 0) return (void)Fail(terr::kPropertyOutsideModel, 0);
  if (Next(IA, key) == 0) return (void)Fail(terr::kPrematureEndOfLine, 0);
  // Slots continue across several F_PROP lines: with two properties already present, three new
  // ones get 3, 4 and 5.
  const int32_t count = IA[model + tmodel::NPROPS];
  int32_t place = 0;
  for (int32_t t = Next(IA, key); t != 0; t = Next(IA, t)) {
    if (Kind(IA, t) != tkind::SYMBOL) return (void)Fail(terr::kNameIsKeyword, Col(IA, t));
    const int32_t sym = Value(IA, t);
    // The symbol's own record is about to be reused as a property record, so only a name flagged
    // as new is accepted.
    if (IA[sym + tsym::NEWSYM] != 1) return (void)Fail(terr::kSymbolNameTaken, Col(IA, t));
    // The search for an equal name walks the whole property list and so also finds its tail, where
    // the new property is attached.
    int32_t tail = 0;
    for (int32_t p = IA[model + tmodel::PROPS]; p != 0; p = IA[p + tlprop::LINK]) {
      terr::Code code{};
      if (TNAMEEQ(IA, p, sym, code)) return (void)Fail(code, 0);
      tail = p;
    }
    // Out of the symbol list, into the model's property list.
    int32_t prev = 0, s = mp.isypnt;
    while (s != 0 && s != sym) {
      prev = s;
      s = IA[s + tsym::LINK];
    }
    if (s == 0) return (void)Fail(terr::kInternalError, 0);
    // The symbol's link is still needed to close the gap here; it is reset afterwards, when the
    // record joins the property list.
    if (prev != 0)
      IA[prev + tsym::LINK] = IA[sym + tsym::LINK];
    else
      mp.isypnt = IA[sym + tsym::LINK];
    ++place;
    IA[sym + tlprop::LINK] = 0;
    IA[sym + tlprop::ONE] = 1;
    IA[sym + tlprop::MODEL] = model;
    IA[sym + tlprop::SLOT] = count + place;
    if (tail != 0)
      IA[tail + tlprop::LINK] = sym;
    else
      IA[model + tmodel::PROPS] = sym;
    // Updated for each name, not once at the end, so the count agrees with the list even if a
    // later name fails.
    IA[model + tmodel::NPROPS] = count + place;
  }
}

void TSFRIEND(Real* A, int32_t* IA, int32_t key) {
  const int32_t model = C().model;
  // Outside a constitutive model the line has no effect and raises no error.
  if (C().cmodel == 0 || model == 0) return;
  if (Next(IA, key) == 0) return (void)Fail(terr::kBadFunctionName, 0);
  for (int32_t t = Next(IA, key); t != 0; t = Next(IA, t))
    if (Kind(IA, t) != tkind::SYMBOL) return (void)Fail(terr::kBadFunctionName, Col(IA, t));
  for (int32_t t = Next(IA, key); t != 0; t = Next(IA, t)) {
    int32_t f = 0;
    GETMEM(A, IA, tfriend::SIZE, f);
    if (f == 0) return;
    // Each entry goes to the front, so the names of a line end up in reverse order.
    IA[f + tfriend::LINK] = IA[model + tmodel::FRIENDS];
    IA[f + tfriend::SYMBOL] = Value(IA, t);
    IA[model + tmodel::FRIENDS] = f;
  }
}
