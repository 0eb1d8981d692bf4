// The hysteresis section of the save file.
#include "models/hyssav.h"

#include "models/hyst.h"
#include "records/gridrec.h"
#include "records/gpb.h"

// Locates the hysteresis word of each zone in a model's integer array, and from that list counts,
// writes or reads back the objects behind the words. HystWords fixes the order and refuses a
// layout that would leave the array; HYSSAV uses the same walk in both modes, so objects are read
// back in the order they were written. Reading needs the saved words in place first, because a
// non-zero word marks a zone that has an object.
static bool HystWords(const int32_t* IA, const GpbFields& g, std::vector<HystWord>& out) {
  out.clear();
  const int64_t nx = g.grd.izones, ny = g.grd.jzones, w = g.cfg.igrwid;
  const int64_t mfree = g.mp.mfree;
  if (g.cfg.idynam == 0 || nx <= 0 || ny <= 0) return true;
  const int64_t hw = static_cast<int64_t>(g.cfg.ofhyst) - 1;
  if (w <= 0 || hw < 0 || hw >= w || gw::MODEL >= w) return false;
  if ((nx + 1) * (ny + 1) * w > mfree) return false;
  auto inside = [&](int64_t rs) { return rs >= 1 && rs + w - 1 <= mfree; };
  for (int64_t j = 1; j <= ny; ++j)
    for (int64_t i = 1; i <= nx; ++i) {
      // Rows are nx + 1 records wide though only nx are visited: with nx = 3, w = 10 and igroff =
      // 0, zone (1, 2) starts at 41.
      const int64_t rs = g.mp.igroff + ((i - 1) + (j - 1) * (nx + 1)) * w + 1;
      if (!inside(rs)) return false;
      out.push_back({static_cast<int32_t>(rs + hw),
                     IA[rs + gw::MODEL] == gm::NULLMODEL});
    }
  for (int64_t col : {g.mp.ifflpt, g.mp.iffrpt}) {
    if (col == 0) continue;
    for (int64_t j = 1; j <= ny; ++j) {
      const int64_t rs = col + (j - 1) * w + 1;
      if (!inside(rs)) return false;
      out.push_back({static_cast<int32_t>(rs + hw), false});
    }
  }
  return true;
}

int32_t HystObjectCount(const int32_t* IA, const GpbFields& g) {
  std::vector<HystWord> words;
  if (!HystWords(IA, g, words)) return -1;
  int32_t n = 0;
  for (const HystWord& h : words)
    if (!h.null && IA[h.index] != 0) ++n;
  return n;
}

int HYSSAV(Real*, int32_t* IA, int mode) {
  std::vector<HystWord> words;
  if (!HystWords(IA, gpb, words)) return 1;
  for (const HystWord& h : words) {
    int32_t& word = IA[h.index];
    if (h.null) {
      if (mode == 2) word = 0;
      continue;
    }
    if (mode == 1 ? WriteHystObject(word) : ReadHystObject(word)) return 1;
  }
  return 0;
}
