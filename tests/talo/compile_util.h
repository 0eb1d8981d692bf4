// Helpers of the TALO compiler tests: readable listings of tokens and p-code, and a
// small reference evaluation of constant arithmetic p-code.
#pragma once
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "frame/build.h"
#include "talo/symtab.h"
#include "talo/talorec.h"
#include "talo/talostr.h"
#include "talo/tlexer.h"

namespace talotest {

// The %g format keeps six significant digits and drops trailing zeros, so the real 3.0 prints as 3
// and looks the same as the integer 3 in a listing, while 1e30 prints as 1e+30.
inline std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

// The table is indexed by operator code. Listing also passes arithmetic opcodes here, so entries 1
// to 5 must stay in the order POW, DIV, MUL, SUB, ADD. A code outside 1 to 16 gives "?" instead of
// reading past the table.
inline std::string OperatorText(int32_t code) {
  static const char* kText[] = {"?", "^", "/", "*", "-", "+", "(", ")", "=", ",",
                                "f(", "f)", ">", "<", "#", ">=", "<="};
  return code >= 1 && code <= 16 ? kText[code] : "?";
}

// A token as text: operators as written, keywords kwN, integers iN, reals rV, symbols by
// name, strings quoted, other kinds kK:N; with its column after '@' when asked.
inline std::string TokenText(const Real* A, const int32_t* IA, int32_t t, bool column) {
  const int32_t kind = IA[t + ttoken::KIND];
  const int32_t v = IA[t + ttoken::VALUE];
  std::string s;
  switch (kind) {
    case tkind::OPERATOR: s = OperatorText(v); break;
    case tkind::KEYWORD: s = "kw" + std::to_string(v); break;
    case tkind::INTCONST: s = "i" + std::to_string(v); break;
    // The value word of a real constant is read through A at the same index that the other kinds
    // read through IA; v would hold no usable number here.
    case tkind::REALCONST: s = "r" + Num(A[t + ttoken::VALUE]); break;
    case tkind::SYMBOL: s = TaloName(IA, v); break;
    case tkind::STRCONST: s = "'" + TaloStringText(IA, v) + "'"; break;
    default: s = "k" + std::to_string(kind) + ":" + std::to_string(v); break;
  }
  if (column) s += "@" + std::to_string(IA[t + ttoken::COLUMN]);
  return s;
}

// Follows LINK from the head until it reads 0, so the list must end in 0. A head of 0 gives an
// empty string.
inline std::string TokensText(const Real* A, const int32_t* IA, int32_t head, bool column) {
  std::string s;
  for (int32_t t = head; t != 0; t = IA[t + ttoken::LINK]) {
    if (!s.empty()) s += ' ';
    s += TokenText(A, IA, t, column);
  }
  return s;
}

// The nodes of a function from its first node to its return node.
inline std::vector<int32_t> FunctionNodes(const int32_t* IA, int32_t header) {
  // The header itself is left out, so the first node after it is @1 in listings. The walk has to
  // stop at the return node because the chain can run on into another function's header. The size
  // test ends the walk on a damaged or circular chain.
  std::vector<int32_t> nodes;
  for (int32_t n = IA[header + tnode::LINK]; n != 0; n = IA[n + tnode::LINK]) {
    nodes.push_back(n);
    if (IA[n + tnode::OPCODE] == topc::RETURN || nodes.size() > 10000) break;
  }
  return nodes;
}

// References are 1-based positions in the node list, which keeps expected texts independent of
// where the nodes were allocated. A target outside the function shows as "@?".
inline std::string NodeRef(const std::vector<int32_t>& nodes, int32_t node) {
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i] == node) return "@" + std::to_string(i + 1);
  return "@?";
}

// An operand is a pair of words: the kind at rec + w and its value in the next word. A nonzero
// self is passed for the result pair of a temporary, and makes an integer constant print as that
// node's reference.
inline std::string OperandText(const Real* A, const int32_t* IA, const std::vector<int32_t>& nodes,
                               int32_t rec, int w, int32_t self) {
  const int32_t kind = IA[rec + w];
  const int32_t v = IA[rec + w + 1];
  switch (kind) {
    case tkind::EMPTY: return "-";
    case tkind::INTCONST: return self != 0 ? NodeRef(nodes, self) : std::to_string(v);
    case tkind::REALCONST: return Num(A[rec + w + 1]);
    case tkind::SYMBOL: return TaloName(IA, v);
    // A value reference points at the result pair of the producing node, not at its first word, so
    // RKIND is taken off before the lookup. For a node at 500 the stored value is 500 + RKIND.
    case tkind::VALUEREF: return NodeRef(nodes, v - tnode::RKIND);
    case tkind::ARGSLOT: return "$" + std::to_string(v);
    case tkind::STRCONST: return "'" + TaloStringText(IA, v) + "'";
    case tkind::LPROPNAME: return "lp:" + TaloName(IA, v);
    default: return "k" + std::to_string(kind) + ":" + std::to_string(v);
  }
}

// One line per node, joined by "; ". A result pair still holding the integer 0 of a
// temporary shows as the node's own reference @i; branch targets show as @i.
inline std::string Listing(const Real* A, const int32_t* IA, int32_t header) {
  const std::vector<int32_t> nodes = FunctionNodes(IA, header);
  // Indexed by the branch test code, so the order must match ttest from EQ to NE. The range check
  // before the lookup keeps other codes out of the table.
  static const char* kTest[] = {"", "", "=", "<", ">", "<=", ">=", "#"};
  std::string out;
  for (int32_t n : nodes) {
    const int32_t op = IA[n + tnode::OPCODE];
    auto a = [&] { return OperandText(A, IA, nodes, n, tnode::AKIND, 0); };
    auto b = [&] { return OperandText(A, IA, nodes, n, tnode::BKIND, 0); };
    auto r = [&] {
      // Integer 0 means "temporary" in the result pair alone; in the A and B operands it is a real
      // zero, which is why those pass 0 for self. A third node adding 2 to x into a temporary
      // lists as "@3 = x + 2".
      const bool temp = IA[n + tnode::RKIND] == tkind::INTCONST && IA[n + tnode::RVAL] == 0;
      return OperandText(A, IA, nodes, n, tnode::RKIND, temp ? n : 0);
    };
    std::string line;
    if (op >= topc::POW && op <= topc::ADD) {
      line = r() + " = " + a() + " " + OperatorText(op) + " " + b();
    } else if (op == topc::NEG) {
      line = r() + " = -" + a();
    } else if (op == topc::ASSIGN) {
      line = r() + " = " + a() + (IA[n + tnode::WHOLE] == 1 ? " [whole]" : "");
    } else if (op == topc::RETURN) {
      line = "return";
    } else if (op == topc::CALL) {
      // A nonzero symbol takes precedence and is marked "(line)". Otherwise the name comes from
      // the callee's header, and "?" stands for a call with neither.
      const int32_t sym = IA[n + tnode::CALL_SYMBOL];
      const int32_t callee = IA[n + tnode::CALL_HEADER];
      line = "call " + (sym != 0 ? TaloName(IA, sym) + " (line)"
                                 : (callee != 0 ? TaloName(IA, IA[callee + tfun::SYMBOL]) : "?"));
    } else if (op == topc::BRANCH) {
      const int32_t test = IA[n + tnode::BR_TEST];
      if (test == ttest::ALWAYS) {
        line = "goto " + NodeRef(nodes, IA[n + tnode::BR_TARGET]);
      } else if (test == ttest::CASE) {
        line = "case " + a() + " [";
        const int32_t table = IA[n + tnode::CASE_TABLE];
        // The table is indexed from 0 up to and including CASE_MAX, so a maximum of 2 lists three
        // targets.
        for (int32_t v = 0; v <= IA[n + tnode::CASE_MAX]; ++v)
          line += (v != 0 ? " " : "") + NodeRef(nodes, IA[table + v]);
        line += "] default " + NodeRef(nodes, IA[n + tnode::CASE_DEFAULT]);
      } else if (test >= ttest::EQ && test <= ttest::NE) {
        line = "if " + a() + " " + kTest[test] + " " + b() + " goto " +
               NodeRef(nodes, IA[n + tnode::BR_TARGET]);
      } else {
        line = "branch?" + std::to_string(test);
      }
    } else if (op == topc::COMMAND) {
      int lines = 0;
      for (int32_t l = IA[n + tnode::CMD_FIRST]; l != 0; l = IA[l + tcmdline::LINK]) ++lines;
      line = "command " + std::to_string(lines);
    } else if (op == topc::NOP) {
      line = "label";
    } else {
      line = "op" + std::to_string(op);
    }
    if (!out.empty()) out += "; ";
    out += line;
  }
  return out;
}

// Evaluates the constant arithmetic of a function (opcodes 1-5 and 7 on integer and real
// constants and temporaries) as the executor's type rules say; the value assigned last.
struct Value {
  bool integer = true;
  int64_t i = 0;
  double r = 0.0;
  double AsReal() const { return integer ? static_cast<double>(i) : r; }
};

// One pass in chain order, without following branches. Each result is stored under its node index,
// so an operand must refer to a node that comes earlier. Nodes other than arithmetic and
// assignments are skipped, and a function without an assignment gives integer 0.
inline Value Evaluate(const Real* A, const int32_t* IA, int32_t header) {
  std::map<int32_t, Value> temps;
  auto load = [&](int32_t n, int w) {
    const int32_t kind = IA[n + w];
    if (kind == tkind::INTCONST) return Value{true, IA[n + w + 1], 0.0};
    if (kind == tkind::REALCONST) return Value{false, 0, A[n + w + 1]};
    // The same RKIND adjustment as in OperandText turns the reference into the node index used as
    // key. A node with no stored result reads as integer 0.
    if (kind == tkind::VALUEREF) return temps[IA[n + w + 1] - tnode::RKIND];
    return Value{};
  };
  Value last;
  for (int32_t n : FunctionNodes(IA, header)) {
    const int32_t op = IA[n + tnode::OPCODE];
    if (op == topc::ASSIGN) {
      // The assigned value is also kept under the node's own index, so a later node can refer to
      // an assignment's result.
      last = temps[n] = load(n, tnode::AKIND);
      continue;
    }
    if (op < topc::POW || op > topc::ADD) continue;
    const Value a = load(n, tnode::AKIND), b = load(n, tnode::BKIND);
    Value v;
    // One real operand makes the whole operation real: 7 / 2 gives 3, but 7 / 2.0 gives 3.5.
    v.integer = a.integer && b.integer;
    if (v.integer) {
      switch (op) {
        case topc::POW: {
          int64_t p = 1;
          for (int64_t k = 0; k < b.i; ++k) p *= a.i;
          // With a negative exponent the loop does not run and p is still 1, so the result is
          // chosen here: 1 for base 1, otherwise 0, as in 2 ^ -1 = 0. An exponent of 0 gives 1.
          v.i = b.i >= 0 ? p : (a.i == 1 ? 1 : 0);
          break;
        }
        // C++ integer division cuts toward zero, so -7 / 2 is -3. A zero divisor gives 0 because
        // the division itself would be undefined behaviour.
        case topc::DIV: v.i = b.i != 0 ? a.i / b.i : 0; break;
        case topc::MUL: v.i = a.i * b.i; break;
        case topc::SUB: v.i = a.i - b.i; break;
        default: v.i = a.i + b.i; break;
      }
    } else {
      const double x = a.AsReal(), y = b.AsReal();
      switch (op) {
        case topc::POW: v.r = std::pow(x, y); break;
        case topc::DIV: v.r = x / y; break;
        case topc::MUL: v.r = x * y; break;
        case topc::SUB: v.r = x - y; break;
        default: v.r = x + y; break;
      }
    }
    temps[n] = v;
  }
  return last;
}

}  // namespace talotest
