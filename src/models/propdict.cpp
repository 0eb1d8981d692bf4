// Property and model name dictionary.
#include "models/propdict.h"

#include <string_view>

#include "frame/keywords.h"
#include "frame/tokens.h"

namespace {

// Number of a property name: its place in the property dictionary, 0 when absent.
constexpr int32_t PropertyNumber(std::string_view name) {
  // Words count from 1, which leaves 0 free for an absent name and for the end of a group in
  // kList.
  int32_t n = 0;
  size_t pos = 0;
  for (std::string_view w; !(w = DictNextWord(kPropertyNameDictionary, pos)).empty();) {
    ++n;
    if (w == name) return n;
  }
  return 0;
}

// The property numbers of each built-in model in block-word order, one group per model
// (group m is model m), each ended by 0; padded, as the list walkers scan at most 500
// entries.
struct PropertyList {
  int32_t v[500] = {};
  bool named = true;  // every name of the rows is in the dictionary
};
// Built at compile time, where writing past the 500 entries would not compile. A model with
// properties 1 and 2 followed by one with property 3 gives 1 2 0 3 0.
constexpr PropertyList kList = [] {
  PropertyList l;
  int at = 0;
  for (const ModelTraits& t : kModelTraits) {
    for (std::string_view p : t.properties) {
      l.v[at] = PropertyNumber(p);
      // A 0 here would read as the end of the group and cut the model's list short, so the
      // assertion below stops the build.
      if (l.v[at++] == 0) l.named = false;
    }
    l.v[at++] = 0;
  }
  return l;
}();
static_assert(kList.named, "a model property is missing from the property dictionary");

int32_t Position(int32_t model, int32_t property) {
  int pos = 0;
  LISTFIND(kList.v, property, model, pos);
  return pos;
}

}  // namespace

void PROPDICT(Real* A, int32_t* IA, int32_t mode, int32_t& model, int32_t& k, int32_t& result,
              std::string& name, int32_t& flag) {
  if (mode < 1 || mode > 9) mode = 1;
  int n = 0;
  int f = 0;
  switch (mode) {
    case 1:
      if (model < 0) {
        UDMPROP(A, IA, mode, model, k, result, name, flag, 0);
      } else if (model >= 1 && model <= kBuiltinModels) {
        result = kModelTraits[model - 1].blockSize;
        flag = 0;
      } else {
        result = 0;
        flag = 1;
      }
      return;
    case 2:
      if (model < 0) {
        UDMPROP(A, IA, mode, model, k, result, name, flag, 0);
        return;
      }
      KWMATCH(kPropertyNameDictionary, k, n, 1);
      if (tok.badtok != 0) {
        result = 0;
        // Clearing badtok makes result 0 the whole answer: an unknown word is not left standing as
        // a command error.
        tok.badtok = 0;
        return;
      }
      result = Position(model, n);
      return;
    case 3:
      KWMATCH(kPropertyNameDictionary, k, n, 1);
      if (tok.badtok != 0) {
        // A word unknown here may still be a property of a plug-in or TALO-written model.
        UDMPROP(A, IA, mode, model, k, result, name, flag, 0);
        return;
      }
      IDXWORD(kPropertyNameDictionary, n, name, f);
      flag = f;
      return;
    case 4:
      KWMATCH(kModelNameDictionary, k, n, 1);
      if (tok.badtok == 0) {
        model = n;
        flag = 0;
        return;
      }
      model = 0;
      // Without a token there is no name to ask the other models about.
      if (tok.nomore != 0) {
        flag = 1;
        return;
      }
      UDMPROP(A, IA, mode, model, k, result, name, flag, 0);
      // The failed match above left badtok set; taking flag clears it when the other models know
      // the name.
      tok.badtok = flag;
      return;
    case 5:
      IDXWORD(kModelNameDictionary, model, name, f);
      flag = f;
      return;
    case 6: {
      int idx = 0;
      WORDIDX(kPropertyNameDictionary, name, idx, f, 1);
      tok.badtok = f;
      flag = f;
      result = (f == 0) ? Position(model, idx) : 0;
      return;
    }
    case 7: {
      int idx = 0;
      WORDIDX(kPropertyNameDictionary, name, idx, f, 0);
      // Unlike mode 6, this mode does not pass a failure on to badtok.
      k = idx;
      flag = f;
      return;
    }
    case 8:
      result = Position(model, k);
      return;
    default:  // 9
      // Positions count from 1, so a lower one has no name and the name field is left as it was.
      if (result < 1) {
        flag = 1;
        return;
      }
      LISTWORD(model, result, kList.v, kPropertyNameDictionary, name, f);
      flag = f;
      return;
  }
}
