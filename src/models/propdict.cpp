// Property and model name dictionary.
#include "models/propdict.h"

#include "frame/keywords.h"
#include "frame/tokens.h"

namespace {

// Property numbers of each built-in model in block-word order, one group per model
// (group m is model m), each ended by 0.
constexpr int32_t kModelPropertyList[] = {
    0,                                                                      // null
    1, 2, 0,                                                                // elastic
    1, 2, 3, 4, 5, 6, 19, 0,                                                // mohr-coulomb
    1, 7, 8, 9, 10, 18, 0,                                                  // anisotropic
    1, 2, 3, 4, 5, 6, 19, 11, 12, 57, 13, 20, 0,                            // ubiquitous
    1, 2, 3, 4, 5, 6, 14, 15, 16, 17, 55, 19, 58, 0,                        // ss
    1, 2, 21, 0,                                                            // viscous
    1, 2, 30, 31, 32, 33, 34, 35, 0,                                        // power
    1, 2, 22, 23, 24, 25, 26, 27, 28, 29, 59, 0,                            // wipp
    1, 2, 3, 4, 5, 6, 14, 15, 16, 17, 55, 36, 37, 19, 39, 40, 41, 58, 0,    // dy
    1, 2, 42, 43, 44, 45, 46, 47, 48, 49, 36, 50, 51, 6, 56, 92, 93, 0,     // cam-clay
    1, 2, 52, 53, 54, 19, 6, 0,                                             // drucker
    1, 2, 22, 23, 24, 25, 26, 27, 28, 29, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 0,  // cwipp
    1, 2, 22, 23, 24, 25, 26, 27, 28, 29, 59, 52, 53, 54, 19, 6, 14, 0,     // pwipp
    1, 2, 70, 71, 21, 3, 4, 5, 19, 6, 14, 58, 94, 95, 96, 97, 0,            // cvisc
    1, 2, 3, 4, 5, 6, 19, 11, 12, 57, 13, 20, 15, 16, 17, 55, 72, 73, 74, 75, 76, 77, 78,
    79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 14, 58, 90, 91, 0,          // subiquitous
};

// Entries of the property block of each built-in model.
constexpr int32_t kModelBlockSize[kBuiltinModels] = {0,  5,  13, 17, 18, 16, 5,  8,
                                                     11, 21, 17, 14, 21, 19, 19, 38};

// The list walkers scan at most 500 entries: give them a padded copy.
struct PaddedList {
  int32_t v[500] = {};
  constexpr PaddedList() {
    for (size_t i = 0; i < sizeof(kModelPropertyList) / sizeof(int32_t); ++i)
      v[i] = kModelPropertyList[i];
  }
};
constexpr PaddedList kList{};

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
        result = kModelBlockSize[model - 1];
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
        tok.badtok = 0;
        return;
      }
      result = Position(model, n);
      return;
    case 3:
      KWMATCH(kPropertyNameDictionary, k, n, 1);
      if (tok.badtok != 0) {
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
      if (tok.nomore != 0) {
        flag = 1;
        return;
      }
      UDMPROP(A, IA, mode, model, k, result, name, flag, 0);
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
      k = idx;
      flag = f;
      return;
    }
    case 8:
      result = Position(model, k);
      return;
    default:  // 9
      if (result < 1) {
        flag = 1;
        return;
      }
      LISTWORD(model, result, kList.v, kPropertyNameDictionary, name, f);
      flag = f;
      return;
  }
}
