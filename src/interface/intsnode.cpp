// Interfaces on structural nodes that are deleted: the interface nodes of such nodes go
// with them, so that no contact acts on a freed node record (or on a later node that
// takes its place).
#include <algorithm>
#include <vector>

#include "frame/alloc.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "interface/interface.h"
#include "interface/intnode.h"
#include "records/gpb.h"

namespace {

bool OnGone(const int32_t* IA, int32_t n, const std::vector<int32_t>& gone) {
  return intnode::IsBeam(IA, n) && std::binary_search(gone.begin(), gone.end(), IA[n + inw::REC]);
}

// Frees node n of a side after clearing the contacts of the other side that target it.
void FreeNode(Real* A, int32_t* IA, int32_t other, int32_t n) {
  INTCLRC(A, IA, other, n);
  FREEMEM(A, IA, inw::SIZE, n);
}

}  // namespace

void DropDeletedStructNodes(Real* A, int32_t* IA, std::vector<int32_t> gone) {
  if (mp.intpnt == 0 || gone.empty()) return;
  std::sort(gone.begin(), gone.end());
  for (int32_t ir = mp.intpnt; ir != 0;) {
    const int32_t next = IA[ir + irw::NEXT];
    // Per side: the nodes, how many lead and trail on deleted structural nodes, and
    // whether one lies in between (a gap the side cannot bridge).
    std::vector<int32_t> nodes[2];
    size_t lead[2] = {0, 0}, tail[2] = {0, 0};
    bool touched = false, whole = false;
    for (int side = 0; side < 2; ++side) {
      std::vector<int32_t>& v = nodes[side];
      for (int32_t n = IA[ir + irw::HEADA + side]; n != 0; n = IA[n + inw::NEXT]) v.push_back(n);
      size_t& l = lead[side];
      size_t& t = tail[side];
      while (l < v.size() && OnGone(IA, v[l], gone)) ++l;
      while (t < v.size() - l && OnGone(IA, v[v.size() - 1 - t], gone)) ++t;
      const bool gap = std::any_of(v.begin() + static_cast<long>(l), v.end() - static_cast<long>(t),
                                   [&](int32_t n) { return OnGone(IA, n, gone); });
      if (l + t > 0 || gap) touched = true;
      if (gap || (l + t > 0 && v.size() - l - t < 2)) whole = true;
    }
    if (!touched) {
      ir = next;
      continue;
    }
    if (whole) {
      PAGEBLNK();
      PAGELINE(" Warning! Interface " + ff::I(IA[ir + irw::ID], 5) + " has been deleted ...");
      PAGELINE("          with the structural nodes it was built on");
      INTDEL(A, IA, IA[ir + irw::ID]);
      ir = next;
      continue;
    }
    for (int side = 0; side < 2; ++side) {
      const std::vector<int32_t>& v = nodes[side];
      if (lead[side] + tail[side] == 0) continue;
      const int32_t other = IA[ir + irw::HEADB - side];
      const int32_t first = v[lead[side]], last = v[v.size() - 1 - tail[side]];
      for (size_t k = 0; k < lead[side]; ++k) FreeNode(A, IA, other, v[k]);
      for (size_t k = v.size() - tail[side]; k < v.size(); ++k) FreeNode(A, IA, other, v[k]);
      IA[ir + irw::HEADA + side] = first;
      IA[first + inw::PREV] = 0;
      IA[last + inw::NEXT] = 0;
    }
    ir = next;
  }
}
