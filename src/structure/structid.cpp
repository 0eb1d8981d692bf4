// Numbering of the connected structures and the values of element quantities at the two
// ends of an element.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "frame/stateregistry.h"
#include "records/structrec.h"
#include "records/gpb.h"
#include "structure/structure.h"

namespace {

// (element number, structure number) of every element, by element number; rebuilt by every
// STRUCID. Held by number rather than indexed by it, so that an element number far from
// the others costs nothing.
std::vector<std::pair<int32_t, int32_t>> ids;

}  // namespace

StateObject StructureIdState() { return StateObjectOf<ids>(); }

void STRUCID(Real*, int32_t* IA) {
  ids.clear();
  if (mp.istpnt == 0) return;
  // The element list in slots 1..h, oldest first (the list runs newest first). No list
  // holds more records than fit below mfree.
  std::vector<int32_t> slot(1, 0);
  int64_t room = mp.mfree / se::SIZE + 1;
  for (int32_t e = IA[mp.istpnt + stb::ELEMS]; e != 0 && room-- > 0; e = IA[e + se::LINK])
    slot.push_back(e);
  std::reverse(slot.begin() + 1, slot.end());
  const int32_t f = 1, h = static_cast<int32_t>(slot.size()) - 1;
  // Structure number of the element in each slot (0: none yet).
  std::vector<int32_t> id(slot.size(), 0);
  int32_t counter = 0;
  for (int32_t seed = f; seed <= h; ++seed) {
    const int32_t s = slot[seed];
    if (id[seed] != 0) continue;
    id[seed] = ++counter;
    const int32_t fam = IA[s + se::FAMILY], sub = IA[s + se::SUBTYPE], prop = IA[s + se::PROPNO];
    const int32_t s1 = IA[s + se::END1], s2 = IA[s + se::END2];
    int32_t p = s1, q = s2;
    bool markA = false, markB = false;
    int pass = 1;
    int32_t restart = f;
    auto joins = [&](int32_t j) {
      const int32_t k = slot[j];
      return id[j] == 0 && (IA[k + se::FAMILY] == fam || IA[k + se::FAMILY] == sub) &&
             IA[k + se::PROPNO] == prop;
    };
    int32_t j = f;
    for (;;) {
      if (j > h) {
        const bool one = markA != markB;
        if (!one || pass == 2) break;
        pass = 2;
        p = s1;
        q = s2;
        j = restart + 1;
        continue;
      }
      const int32_t k = slot[j];
      const int32_t k1 = IA[k + se::END1], k2 = IA[k + se::END2];
      if (k1 != p && k1 != q && k2 != p && k2 != q) {
        ++j;
        continue;
      }
      if (!((k1 == p && k2 == q) || (k1 == s1 && k2 == s2))) {
        bool skip = false;
        auto side = [&](int32_t end, bool& mark) {
          if (skip || (k1 != end && k2 != end)) return;
          if (!mark) {
            if (IA[k + se::PROPNO] != prop) {
              skip = true;
              return;
            }
            mark = true;
            restart = j;
          } else if (!joins(j)) {
            skip = true;
          }
        };
        side(s2, markA);
        side(s1, markB);
        if (skip) {
          ++j;
          continue;
        }
      }
      if (!joins(j)) {
        ++j;
        continue;
      }
      id[j] = counter;
      p = k1;
      q = k2;
      j = f;
    }
  }
  ids.reserve(static_cast<size_t>(h));
  for (int32_t j = f; j <= h; ++j) ids.emplace_back(IA[slot[j] + se::NUMBER], id[j]);
  // Numbers are never given twice; in a state where they were, the oldest element's counts.
  std::stable_sort(ids.begin(), ids.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

int32_t STRUCNUM(int32_t element) {
  const auto it = std::lower_bound(ids.begin(), ids.end(), element,
                                   [](const auto& a, int32_t n) { return a.first < n; });
  return it != ids.end() && it->first == element && element >= 1 ? it->second : 0;
}

void SVALUE(Real* A, int32_t* IA, int32_t e, int q, double& v1, double& v2) {
  v1 = v2 = 0;
  if (q < 7 || q > 21) return;
  const int32_t p = IA[e + se::PROPREC] != 0 ? IA[e + se::PROPREC]
                                             : SELPFIND(A, IA, IA[e + se::PROPNO]);
  const int32_t na = IA[e + se::END1], nb = IA[e + se::END2];
  const bool cable = IA[e + se::FAMILY] == ef::CABLE;
  double sp = 1;
  if (p != 0) {
    // The forces and the yield ratio take a spacing of 0 as 1.
    if ((q <= 9 || q == 16) && A[p + spw::SPACING] == 0) A[p + spw::SPACING] = 1;
    sp = A[p + spw::SPACING];
  }
  auto nodes = [&](int w) {
    v1 = A[na + w];
    v2 = A[nb + w];
  };
  switch (q) {
    case 7: v1 = v2 = A[e + se::AXIAL] * sp; break;
    case 8: v1 = v2 = A[e + se::SHEAR] * sp; break;
    case 9:
      if (!cable) {
        v1 = A[e + se::MOM1] * sp;
        v2 = -A[e + se::MOM2] * sp;
      }
      break;
    case 10: if (!cable) nodes(sn::RVEL); break;
    case 11: if (!cable) nodes(sn::ROT); break;
    case 12: nodes(sn::XVEL); break;
    case 13: nodes(sn::YVEL); break;
    case 14: nodes(sn::XDISP); break;
    case 15: nodes(sn::YDISP); break;
    case 16: {
      double y = p != 0 && sp != 0 ? A[p + spw::YIELD] / sp : 0.0;
      if (y == 0) y = 1.0;
      v1 = v2 = A[e + se::AXIAL] / y;
      break;
    }
    case 17: nodes(sn::SDISP); break;
    case 18: nodes(sn::NDISP); break;
    case 19: nodes(sn::NFORCE); break;
    case 20: nodes(sn::SFORCE); break;
    default: v1 = v2 = A[e + se::STRAIN]; break;
  }
}
