// Fluid-flow and thermal name dictionaries.
#include "models/fluidnames.h"

#include <iterator>
#include <string_view>

#include "frame/keywords.h"
#include "frame/tokens.h"

namespace {

// Answers name and number queries for the fluid-flow and thermal models through one mode-driven
// routine that works on a table set per family. GWNAMES and THNAMES only choose the set; Names
// turns a parser token or a text into a dictionary number, and Position turns a property number
// into its place in the model's block. Switch words, where a set has them, are tried before the
// properties and come back as negative numbers. Token matching leaves its outcome in the shared
// tok.badtok, which has to be read before another match replaces it.
struct NameTables {
  std::string_view props;
  std::string_view models;
  const int32_t* list;     // property numbers per model, groups ended by 0 (500 entries)
  const int32_t* length;   // block length per model
  int32_t nmodels;
  std::string_view switches;  // setting words answered before the properties ("" none)
};

// Property lists padded to the 500 entries the list walkers may scan.
template <size_t N>
struct Padded {
  // The zero fill lets a scan run past the last group without leaving the array. The tables are
  // constexpr, so a source list of more than 500 entries fails to compile.
  int32_t v[500] = {};
  constexpr explicit Padded(const int32_t (&src)[N]) {
    for (size_t i = 0; i < N; ++i) v[i] = src[i];
  }
};

// gw_null: none; gw_linear: all eight in order.
constexpr int32_t kGwList[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0};
constexpr Padded<std::size(kGwList)> kGwPadded{kGwList};
constexpr int32_t kGwLength[] = {0, 8};

// th_null, th_isotropic, th_aniso, th_general, th_ac. The blocks hold derived words
// after the properties (th_general its current conductivity and mean temperature).
constexpr int32_t kThList[] = {0,
                               1, 2, 3, 10, 11, 0,
                               1, 2, 4, 5, 6, 10, 11, 0,
                               1, 2, 7, 8, 9, 10, 11, 0,
                               1, 2, 3, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0};
constexpr Padded<std::size(kThList)> kThPadded{kThList};
// A length can exceed the number of listed properties: th_isotropic lists 5 and takes 6 words,
// th_general lists 7 and takes 10.
constexpr int32_t kThLength[] = {0, 6, 8, 10, 14};

const NameTables kGw{kGwPropertyDictionary, kGwModelDictionary, kGwPadded.v, kGwLength, 2,
                     kGwSwitchDictionary};
const NameTables kTh{kThPropertyDictionary, kThModelDictionary, kThPadded.v, kThLength, 5, ""};

// Number of the switch that token k abbreviates, else 0 (the parser's flags cleared).
int32_t SwitchOfToken(const NameTables& t, int k) {
  if (t.switches.empty()) return 0;
  int n = 0;
  KWMATCH(t.switches, k, n, 1);
  return tok.badtok == 0 ? n : 0;
}

int32_t Position(const NameTables& t, int32_t model, int32_t property) {
  if (model < 1 || model > t.nmodels) return 0;
  int pos = 0;
  LISTFIND(t.list, property, model, pos);
  return pos;
}

// The mode decides which reference arguments are read and which are set. Modes 2 and 3 leave flag
// alone, so a failed match shows only in tok.badtok.
void Names(const NameTables& t, int32_t mode, int32_t& model, int32_t& k, int32_t& result,
           std::string& name, int32_t& flag) {
  int n = 0, f = 0;
  switch (mode) {
    case 2:
      if (const int32_t sw = SwitchOfToken(t, k); sw != 0) {
        // The minus sign keeps switches apart from block positions: fastwb, the second switch
        // word, gives -2.
        result = -sw;
        return;
      }
      KWMATCH(t.props, k, n, 1);
      result = tok.badtok == 0 ? Position(t, model, n) : 0;
      return;
    case 3:
      if (const int32_t sw = SwitchOfToken(t, k); sw != 0) {
        IDXWORD(t.switches, sw, name, f);
        return;
      }
      KWMATCH(t.props, k, n, 1);
      if (tok.badtok == 0) IDXWORD(t.props, n, name, f);
      return;
    case 4:
      KWMATCH(t.models, k, n, 1);
      if (tok.badtok == 0) {
        model = n;
        flag = 0;
      } else {
        model = 0;
        flag = 1;
      }
      return;
    case 5:
      IDXWORD(t.models, model, name, f);
      flag = f;
      return;
    case 6: {
      int idx = 0;
      if (!t.switches.empty()) {
        WORDIDX(t.switches, name, idx, f, 1);
        if (f == 0) {
          // A switch found by text also clears the parser's error flag, so that a caller testing
          // either flag sees success.
          tok.badtok = 0;
          flag = 0;
          result = -idx;
          return;
        }
      }
      WORDIDX(t.props, name, idx, f, 1);
      tok.badtok = f;
      // This reports the dictionary lookup alone, not whether the model lists the property.
      flag = f;
      result = f == 0 ? Position(t, model, idx) : 0;
      return;
    }
    case 7: {
      int idx = 0;
      WORDIDX(t.props, name, idx, f, 0);
      k = idx;
      flag = f;
      return;
    }
    case 8:
      result = Position(t, model, k);
      return;
    case 9:
      // Here result is an input, a position counted from 1.
      if (result < 1 || model < 1 || model > t.nmodels) {
        flag = 1;
        return;
      }
      LISTWORD(model, result, t.list, t.props, name, f);
      flag = f;
      return;
    default:  // 1
      if (model >= 1 && model <= t.nmodels) {
        // Model numbers start at 1 and the array at 0: th_general, number 4, reads entry 3, which
        // is 10.
        result = t.length[model - 1];
        flag = 0;
      } else {
        result = 0;
        flag = 1;
      }
      return;
  }
}

}  // namespace

void GWNAMES(Real*, int32_t*, int32_t mode, int32_t& model, int32_t& k, int32_t& result,
             std::string& name, int32_t& flag) {
  Names(kGw, mode, model, k, result, name, flag);
}

void THNAMES(Real*, int32_t*, int32_t mode, int32_t& model, int32_t& k, int32_t& result,
             std::string& name, int32_t& flag) {
  Names(kTh, mode, model, k, result, name, flag);
}
