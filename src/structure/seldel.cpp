// STRUCTURE kind DELETE [first [last]]: removes the elements of the kind in the number
// range, then every node no element uses any more, unless it is a master or a slave. The
// interface nodes on the freed nodes go with them; histories of the freed nodes and elements
// record 0 from then on.
#include <algorithm>
#include <vector>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/hooks.h"
#include "frame/pager.h"
#include "frame/tokens.h"
#include "interface/interface.h"
#include "records/gridrec.h"
#include "records/gpb.h"
#include "structure/strcmd.h"
#include "structure/structure.h"

namespace {

// A missing number gives the default; a bad one error 2.
bool Number(Real* A, int32_t* IA, int k, int32_t fallback, int32_t& v) {
  v = fallback;
  if (TOKEN(k).empty()) return true;
  if (StrInt(A, IA, k, v)) return true;
  RAISE(err::kBadInteger);
  return false;
}

bool OfKind(const int32_t* IA, int32_t e, int32_t kind) {
  if (kind == sk::ROCKBOLT || kind == sk::SHOTCRETE || kind == sk::STRIP)
    return IA[e + se::SUBTYPE] == kind;
  return IA[e + se::FAMILY] == kind;
}

}  // namespace

void SELDEL(Real* A, int32_t* IA, int32_t kind) {
  const int32_t b = mp.istpnt;
  int32_t first = 0, last = 0;
  if (!Number(A, IA, 4, -1, first)) return;
  if (!Number(A, IA, 5, first, last)) return;
  if (first < 1) {
    first = 1;
    last = IA[b + stb::MAXELEM];
  }
  for (int32_t prev = 0, e = IA[b + stb::ELEMS]; e != 0;) {
    const int32_t next = IA[e + se::LINK];
    const int32_t n = IA[e + se::NUMBER];
    if (n >= first && n <= last && OfKind(IA, e, kind)) {
      if (prev == 0) IA[b + stb::ELEMS] = next;
      else IA[prev + se::LINK] = next;
      hooks.history.structRecordFreed(A, IA, false, e);
      FREEMEM(A, IA, se::SIZE, e);
    } else {
      prev = e;
    }
    e = next;
  }
  std::vector<int32_t> used;
  for (int32_t e = IA[b + stb::ELEMS]; e != 0; e = IA[e + se::LINK]) {
    used.push_back(IA[e + se::END1]);
    used.push_back(IA[e + se::END2]);
  }
  std::sort(used.begin(), used.end());
  int kept = 0;
  std::vector<int32_t> freed;
  for (int32_t prev = 0, p = IA[b + stb::NODES]; p != 0;) {
    const int32_t next = IA[p + sn::LINK];
    if (std::binary_search(used.begin(), used.end(), p)) {
      prev = p;
    } else if (IA[p + sn::SLAVE] > 0) {
      ++kept;
      prev = p;
    } else {
      if (prev == 0) IA[b + stb::NODES] = next;
      else IA[prev + sn::LINK] = next;
      if (IA[p + sn::KIND] == nt::TIED && SNGRID(A, IA, IA[p + sn::GPI], IA[p + sn::GPJ]) == 0)
        IA[IA[p + sn::HOST] + 1 + gw::FLAGS] &= ~gf::STRUCT;
      freed.push_back(p);
    }
    p = next;
  }
  // Interfaces and histories built on the nodes let go of them before the records are
  // reused.
  DropDeletedStructNodes(A, IA, freed);
  for (int32_t p : freed) {
    hooks.history.structRecordFreed(A, IA, true, p);
    FREEMEM(A, IA, sn::SIZE, p);
  }
  if (kept > 0) {
    PAGELINE(" *** Warning! " + ff::I(kept, 3) + " Master or Slave Nodes Remain");
    PAGELINE("        Unattached to Elements, Unslave to Delete");
  }
  PAGECLR();
}
