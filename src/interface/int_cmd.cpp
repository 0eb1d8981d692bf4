// The INTERFACE command: creating, editing and removing interfaces.
#include <cmath>
#include <numbers>
#include <string_view>

#include "frame/alloc.h"
#include "frame/constants.h"
#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "grid/bpath.h"
#include "grid/range.h"
#include "interface/interface.h"
#include "interface/intnode.h"
#include "records/gpb.h"

namespace {

constexpr std::string_view kSides = "aside bside %";
// PropertyClause switches on the position of a word in this list, counted from 1, so words must
// not be moved or removed without changing its cases. The dashes hold position 4.
constexpr std::string_view kProps =
    "glue unglue tbond --- friction cohesion ks kn dilation sbratio bslip %";
constexpr std::string_view kPath = "long %";

// A probe only: it clears the token flags whatever the outcome, so a word that does not match
// leaves no error behind and the caller can try another reading.
bool Abbreviates(std::string_view dict, int k) {
  int n = 0;
  KWMATCH(dict, k, n);
  const bool hit = tok.badtok == 0;
  tok.nomore = tok.badtok = 0;
  return hit;
}

// Reads the real of token k into v; raises the getter's code.
bool ReadReal(Real* A, int32_t* IA, int k, double& v) {
  if (GETREAL(A, IA, k, v) != 0) {
    errs.ierflg = 1;
    return false;
  }
  return true;
}

// Builds the nodes of one side from a path chain. beam: the chain holds StructNode
// records; else grid path nodes walked in `sense`.
void BuildSide(Real* A, int32_t* IA, int32_t ir, int side, int32_t chain, bool beam,
               int sense) {
  int32_t last = 0;
  // INTBEAM pushes each visited node at the front of its chain, so a beam chain runs from the last
  // node back to the first. Adding each node at the head of the side turns it round again. A grid
  // chain is turned round only when sense is 1, and otherwise appended through last.
  const bool atHead = beam || sense == 1;
  for (int32_t p = chain; p != 0; p = IA[p + ipw::LINK]) {
    if (beam) INTNDADD(A, IA, ir, side, atHead, last, true, IA[p + ipw::REC], 0);
    else INTNDADD(A, IA, ir, side, atHead, last, false, IA[p + bpn::I], IA[p + bpn::J]);
    if (ERRFLG()) return;
  }
}

// The side clause at token t (the side word). Returns the token after the clause, or 0
// when the command ends (with the flag raised).
int SideClause(Real* A, int32_t* IA, int32_t ir, int t) {
  int side = 0;
  KWMATCH(kSides, t, side);
  tok.nomore = tok.badtok = 0;
  // The word's position, 1 or 2, becomes the side index 0 or 1 that is added to HEADA and BEAMA.
  side -= 1;
  int p = t + 1;
  if (TOKEN(p).empty()) {
    RAISE(err::kUnreported);
    return 0;
  }
  int shortWay = 1;
  if (Abbreviates(kPath, p)) {
    shortWay = 0;
    ++p;
  }
  // A second clause for a side that has nodes would orphan them: refused.
  if (IA[ir + irw::HEADA + side] != 0) {
    RAISE(err::kInterfaceExists);
    return 0;
  }
  int32_t i1 = 0, i2 = 0, j1 = 0, j2 = 0, pos = p, count = 0;
  RNGFROM(A, IA, i1, i2, j1, j2, pos, count);
  int32_t chain = 0;
  int end = 0;
  // The clause is first read as a grid range, which needs at least six tokens; anything else is
  // tried as a range of structural nodes.
  if (!ERRFLG() && pos != 0 && count >= 6) {
    int sense = 1;
    BNDPATH(A, IA, i1, j1, i2, j2, shortWay, chain, sense);
    if (ERRFLG()) {
      FREELIST(A, IA, chain, bpn::SIZE, 0);
      return 0;
    }
    BuildSide(A, IA, ir, side, chain, false, sense);
    end = p + count;
  } else {
    // The failed grid reading may have raised an error, which must go before the node form is
    // tried, or the ERRFLG checks below would stop a valid clause.
    CLRERR();
    int32_t from = 0, to = 0, next = 0;
    if (RNGNODE(A, IA, from, to, next, p) != 0) {
      tok.nomore = tok.badtok = 0;
      // Which of "from" and "node" is missing or wrong.
      const int bad = Abbreviates("from %", p) ? p + 1 : p;
      tok.lstarg = bad - 1;
      RAISE(TOKEN(bad).empty() ? err::kMissingParameter : err::kBadKeyword);
      return 0;
    }
    if (ERRFLG()) return 0;
    chain = INTBEAM(A, IA, from, to, next);
    if (ERRFLG()) return 0;
    // INTCUT passes over an interface only when this flag is set for both sides.
    IA[ir + irw::BEAMA + side] = 1;
    BuildSide(A, IA, ir, side, chain, true, 1);
    // With "to" three tokens after the start the clause has six tokens; otherwise one more stands
    // before it and the clause has seven.
    end = p + (Abbreviates("to %", p + 3) ? 6 : 7);
  }
  // The path chain is temporary and has to be freed even when building failed. The error is set
  // aside meanwhile and raised again afterwards, so that the ERRFLG check below sees only a
  // failure of the freeing.
  const int32_t failed = errs.ierflg, code = errs.iercod;
  errs.ierflg = 0;
  FREELIST(A, IA, chain, ipw::SIZE, ipw::LINK);
  if (failed) {
    RAISECODE(code);
    return 0;
  }
  if (ERRFLG()) return 0;
  WarnIfSidesFaceAway(A, IA, ir);
  WarnIfTooFarOut(A, IA, ir);
  return end;
}

// Sets the bonded flag of every node of both sides.
void Bond(int32_t* IA, int32_t ir, int32_t on) {
  for (int side = 0; side < 2; ++side)
    for (int32_t n = IA[ir + irw::HEADA + side]; n != 0; n = IA[n + inw::NEXT])
      IA[n + inw::BOND] = on;
}

// One property clause at token t; returns the token after it, 0 on failure.
int PropertyClause(Real* A, int32_t* IA, int32_t ir, int t) {
  int w = 0;
  KWMATCH(kProps, t, w);
  if (tok.badtok != 0) {
    tok.nomore = tok.badtok = 0;
    tok.lstarg = t - 1;
    RAISE(err::kBadKeyword);
    return 0;
  }
  int32_t& flags = IA[ir + irw::FLAGS];
  switch (w) {
    // Words without a value use up one token; those with a value return t + 2 at the end.
    case 1: flags |= irw::GLUED; return t + 1;
    case 2: flags &= ~irw::GLUED; return t + 1;
    case 4: return t + 1;
    case 11: {
      int k = t;
      int32_t on = 0;
      if (ONOFF(A, IA, k, on, kProps) != 0) {
        errs.ierflg = 1;
        return 0;
      }
      if (on) flags |= irw::BSLIP;
      else flags &= ~irw::BSLIP;
      return k + 1;
    }
    default: break;
  }
  double v = 0;
  if (!ReadReal(A, IA, t + 1, v)) return 0;
  // Signs are dropped: a friction of -30 is stored as 30.
  v = std::fabs(v);
  const auto put = [&](int word, double value) { A[ir + word] = static_cast<Real>(value); };
  switch (w) {
    // A bond strength of 0 releases every node already present. Nodes added later take their flag
    // from TBOND in INTNDADD, so tbond may stand before or after the side clauses.
    case 3:
      put(irw::TBOND, v);
      Bond(IA, ir, v > 0 ? 1 : 0);
      break;
    case 5: put(irw::FRIC, v); break;
    case 6: put(irw::COH, v); break;
    case 7: put(irw::KS, v); break;
    case 8: put(irw::KN, v); break;
    // The angle is given in degrees and kept as its tangent: 45 is stored as 1.
    case 9: put(irw::TANDIL, std::tan(v * (std::numbers::pi / 180.0))); break;
    case 10: put(irw::SBRATIO, v); break;
    default: break;
  }
  return t + 2;
}

}  // namespace

int32_t INTNDADD(Real* A, int32_t* IA, int32_t ir, int side, bool atHead, int32_t& last,
                 bool beam, int32_t a, int32_t b) {
  int32_t& head = IA[ir + irw::HEADA + side];
  int32_t n = 0;
  GETMEM(A, IA, inw::SIZE, n);
  if (ERRFLG()) return 0;
  // Adding at the head leaves last alone, so one side must be built with the same atHead
  // throughout. When appending, last has to start at 0 and be handed back unchanged between calls.
  if (atHead) {
    IA[n + inw::NEXT] = head;
    head = n;
  } else {
    if (last == 0) head = n;
    else IA[last + inw::NEXT] = n;
    last = n;
  }
  IA[n + inw::BOND] = A[ir + irw::TBOND] > 0 ? 1 : 0;
  if (beam) {
    IA[n + inw::I] = IA[a + sn::NUMBER];
    IA[n + inw::J] = 0;
    IA[n + inw::REC] = a;
    A[n + inw::X] = A[a + sn::X];
    A[n + inw::Y] = A[a + sn::Y];
  } else {
    IA[n + inw::I] = a;
    IA[n + inw::J] = b;
    // The identity words I, J and REC are filled in before Pos is asked for the coordinates of the
    // node.
    IA[n + inw::REC] = GPINDEX(a, b);
    double x = 0, y = 0;
    intnode::Pos(A, IA, n, x, y);
    A[n + inw::X] = static_cast<Real>(x);
    A[n + inw::Y] = static_cast<Real>(y);
    intnode::SetSlots(A, IA, GPREC(a, b), n);
  }
  return n;
}

void INTCMD(Real* A, int32_t* IA) {
  if (ISHELP(2)) {
    int n = 0;
    for (std::string_view d : {kSides, kProps, kPath}) KWGET(d, 2, n);
  }
  // Clears errors left from before, since the ERRFLG tests below would otherwise end the command
  // early.
  CLRERR();
  int32_t number = 0;
  if (GETINT(A, IA, 2, number) != 0) {
    errs.ierflg = 1;
    return;
  }
  if (Abbreviates("remove %", 3)) {
    INTDEL(A, IA, number);
    return;
  }
  int32_t ir = mp.intpnt;
  while (ir != 0 && IA[ir + irw::ID] != number) ir = IA[ir + irw::NEXT];
  const bool existed = ir != 0;
  if (!existed) {
    // A new interface goes to the front of the list before its clauses are read, with a bond ratio
    // of 100 unless sbratio changes it.
    GETMEM(A, IA, irw::SIZE, ir);
    if (ERRFLG()) return;
    IA[ir + irw::NEXT] = mp.intpnt;
    mp.intpnt = ir;
    IA[ir + irw::ID] = number;
    A[ir + irw::SBRATIO] = 100;
  }
  if (TOKEN(3).empty()) {
    RAISE(err::kUnreported);  // nothing to print, and no earlier message either
    return;
  }
  // An existing interface accepts new properties, but a command that opens with a side clause is
  // refused for it.
  if (existed && Abbreviates(kSides, 3)) {
    RAISE(err::kInterfaceExists);
    return;
  }
  int t = 3;
  // Each clause returns the token where the next one starts. In "interface 3 friction 30 glue"
  // friction at token 3 gives 5, glue gives 6, and the empty token 6 ends the loop.
  while (!TOKEN(t).empty()) {
    t = Abbreviates(kSides, t) ? SideClause(A, IA, ir, t) : PropertyClause(A, IA, ir, t);
    if (t == 0 || ERRFLG()) return;
  }
  // Done after all clauses, so that bslip overrides dilation in whichever order the two were
  // given.
  if ((IA[ir + irw::FLAGS] & irw::BSLIP) != 0) A[ir + irw::TANDIL] = 0;
}

void INTDEL(Real* A, int32_t* IA, int32_t n) {
  int32_t prev = 0, ir = mp.intpnt;
  while (ir != 0 && IA[ir + irw::ID] != n) {
    prev = ir;
    ir = IA[ir + irw::NEXT];
  }
  // Removing a number that is not in use does nothing and raises no error.
  if (ir == 0) return;
  if (prev == 0) mp.intpnt = IA[ir + irw::NEXT];
  else IA[prev + irw::NEXT] = IA[ir + irw::NEXT];
  for (int side = 0; side < 2; ++side) {
    int32_t& head = IA[ir + irw::HEADA + side];
    // The slots are cleared by way of the node list, so this must come before the nodes are freed.
    // The record goes last, because it holds the heads of both lists.
    intnode::ClearSlots(IA, head);
    FREELIST(A, IA, head, inw::SIZE, inw::NEXT);
  }
  FREEMEM(A, IA, irw::SIZE, ir);
}
