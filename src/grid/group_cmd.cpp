// GROUP [delete] name [range]: names the zones of a range, or deletes a group name.
#include <string>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "records/gridrec.h"
#include "grid/group.h"
#include "grid/range.h"
#include "grid/recaddr.h"
#include "records/gpb.h"
#include "talo/talo.h"

namespace {

bool IsDelete(int k) {
  int n = 0;
  KWMATCH("delete %", k, n);
  const bool hit = tok.badtok == 0 && tok.nomore == 0;
  tok.nomore = 0;
  tok.badtok = 0;
  return hit;
}

// The group named by token k: 0 when it does not exist (find only) or when a TALO string
// names no group (blank text). False with the error raised.
bool NamedGroup(Real* A, int32_t* IA, int k, bool create, int32_t& group) {
  group = 0;
  const std::string name(TOKEN(k));
  if (name.front() == '\'' && name.back() == '\'') {
    const std::string inner = name.size() >= 2 ? name.substr(1, name.size() - 2) : std::string();
    if (inner.empty() || inner.find('\'') != std::string::npos) {
      RAISE(err::kBadGroupName);
      return false;
    }
    // A name with a blank keeps its quotes.
    const std::string stored = inner.find(' ') != std::string::npos ? name : inner;
    group = GRPSEEK(A, IA, stored);
    if (group == 0 && create) group = GRPMAKE(A, IA, stored);
    return !ERRFLG();
  }
  if (name.front() == '@') {
    TSTRSUBS(A, IA, tok.itokst[k] + 1, tok.itokst[k + 1] - 1, 1);
    if (tok.badtok == 0) {
      group = GRPFIND(A, IA, tok.strarg, tok.lenarg, create ? 2 : 1);
      return !ERRFLG();
    }
    tok.badtok = 0;  // no such string variable: a plain name, "@" included
  }
  group = GRPSEEK(A, IA, name);
  if (group == 0 && create) group = GRPMAKE(A, IA, name);
  return !ERRFLG();
}

}  // namespace

void GROUPCMD(Real* A, int32_t* IA) {
  int32_t i1 = 0, i2 = 0, j1 = 0, j2 = 0, firsttok = 0;
  RNGPARSE(A, IA, i1, i2, j1, j2, firsttok, 1);
  if (ERRFLG()) return;
  const bool del = IsDelete(2);
  const int k = del ? 3 : 2;
  if (TOKEN(k).empty()) {
    tok.lstarg = k - 1;
    RAISE(err::kMissingParameter);
    return;
  }
  if (!TOKEN(k + 1).empty() && k + 1 != firsttok) {
    tok.lstarg = k;
    RAISE(err::kBadKeyword);
    return;
  }
  int32_t group = 0;
  if (!NamedGroup(A, IA, k, !del, group)) return;
  if (del) {
    if (group == 0) {
      RAISE(err::kNoGroup);
      return;
    }
    GRPDEL(A, IA, group);
    return;
  }
  if (group == 0) return;  // a TALO string of blanks names no group
  for (int32_t i = 1; i <= grd.izones + 1; ++i)
    for (int32_t j = 1; j <= grd.jzones + 1; ++j) {
      const int32_t rs = GPREC(i, j);
      if (IA[rs + gw::FLAGS] & gf::SELECTED) IA[rs + gw::GROUP] = group;
    }
}
