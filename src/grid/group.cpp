// Group records: lookup by name, creation, and the PRINT group listing.
#include "grid/group.h"

#include <algorithm>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/pager.h"
#include "frame/tokens.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "records/gpb.h"

// Groups form a linked list of records in the main array, headed by grp.igrpnt with the newest
// first, and zones refer to a group by its record's index. GRPFIND tidies a typed name, searches
// through GRPSEEK and falls back on GRPMAKE. Because zones hold bare indices, GRPDEL clears them
// before the record's words are given back.
std::string GRPNAME(const int32_t* IA, int32_t g) {
  const int32_t n = IA[g + grw::LEN];
  std::string name(static_cast<size_t>(std::max(n, 0)), ' ');
  for (int32_t k = 0; k < n; ++k) name[k] = static_cast<char>(IA[g + grw::NAME + k] & 0xFF);
  return name;
}

int32_t GRPSEEK(Real*, int32_t* IA, std::string_view name) {
  const auto n = static_cast<int32_t>(name.size());
  for (int32_t g = grp.igrpnt; g != 0; g = IA[g + grw::LINK]) {
    // Comparing lengths first stops "ab" from matching a stored "abc".
    if (IA[g + grw::LEN] != n) continue;
    int32_t k = 0;
    while (k < n && IA[g + grw::NAME + k] == static_cast<unsigned char>(name[k])) ++k;
    if (k == n) return g;
  }
  return 0;
}

int32_t GRPMAKE(Real* A, int32_t* IA, std::string_view name) {
  const auto n = static_cast<int32_t>(name.size());
  int32_t g = 0;
  GETMEM(A, IA, n + 2, g);
  if (ERRFLG()) return 0;
  // The old head must be saved before igrpnt moves to g, or every older group would be lost.
  IA[g + grw::LINK] = grp.igrpnt;
  IA[g + grw::LEN] = n;
  for (int32_t k = 0; k < n; ++k) IA[g + grw::NAME + k] = static_cast<unsigned char>(name[k]);
  grp.igrpnt = g;
  return g;
}

int32_t GRPFIND(Real* A, int32_t* IA, std::string_view field, int32_t len, int mode) {
  // With 98 characters at most, the quotes added below keep a stored name within 100.
  if (len > 98 || len < 0) return 0;
  field = field.substr(0, std::min<size_t>(field.size(), static_cast<size_t>(len)));
  const size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0;
  const size_t last = field.find_last_not_of(' ');
  std::string name(field.substr(first, last - first + 1));
  // For example, my zone (7 characters) is stored with its quotes as 9, in a record of 11 words.
  if (name.find(' ') != std::string::npos) name = "'" + name + "'";
  const int32_t g = GRPSEEK(A, IA, name);
  if (g != 0 || mode == 1) return g;
  return GRPMAKE(A, IA, name);
}

void GRPDEL(Real* A, int32_t* IA, int32_t g) {
  const int32_t records = (grd.izones + 1) * (grd.jzones + 1);
  // With no grid the count above is still 1, so this test prevents touching a record that does not
  // exist.
  if (grd.izones > 0 && grd.jzones > 0)
    for (int32_t r = 0, rs = GPREC(1, 1); r < records; ++r, rs += cfg.igrwid)
      if (IA[rs + gw::GROUP] == g) IA[rs + gw::GROUP] = 0;
  if (grp.igrpnt == g) {
    grp.igrpnt = IA[g + grw::LINK];
  } else {
    for (int32_t p = grp.igrpnt; p != 0; p = IA[p + grw::LINK])
      if (IA[p + grw::LINK] == g) {
        IA[p + grw::LINK] = IA[g + grw::LINK];
        break;
      }
  }
  // With no room to file the freed block it simply stays unused: the delete itself is done.
  FREEMEM(A, IA, IA[g + grw::LEN] + 2, g);
  if (ERRFLG()) CLRERR();
}

void GRPLIST(Real*, int32_t* IA) {
  PAGELINE(" User-defined Groups ...", 1, 1);
  for (int32_t g = grp.igrpnt; g != 0; g = IA[g + grw::LINK])
    PAGELINE("  " + GRPNAME(IA, g).substr(0, 78));
}
