// TALO symbol table and local property lookup.
#include "talo/symtab.h"

#include <algorithm>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "records/gpb.h"
#include "talo/talorec.h"
#include "talo/talostate.h"

namespace {

// Works on A-Z alone, without the locale; other characters keep their code.
int32_t Folded(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

// The stored name against the searched one: <0 when the searched name comes first,
// 0 when equal, >0 when it comes after.
int CompareName(const int32_t* IA, int32_t rec, std::string_view name) {
  const int32_t stored = IA[rec + tsym::NLEN];
  const int32_t n = std::min(stored, static_cast<int32_t>(name.size()));
  for (int32_t c = 0; c < n; ++c) {
    // Only the searched name needs folding, since TSYMFIND stores names already folded.
    const int32_t searched = Folded(static_cast<unsigned char>(name[static_cast<size_t>(c)]));
    const int32_t have = IA[rec + tsym::NAME + c];
    if (searched != have) return searched < have ? -1 : 1;
  }
  const int32_t len = static_cast<int32_t>(name.size());
  // When one name begins the other, the shorter comes first: searching "ab" against a stored "abc"
  // gives -1.
  return len == stored ? 0 : (len < stored ? -1 : 1);
}

// Case counts here, unlike in CompareName: a searched capital does not match a stored lower-case
// letter.
bool SameNameExact(const int32_t* IA, int32_t rec, std::string_view name) {
  if (IA[rec + tlprop::NLEN] != static_cast<int32_t>(name.size())) return false;
  for (size_t c = 0; c < name.size(); ++c)
    if (IA[rec + tlprop::NAME + static_cast<int32_t>(c)] != static_cast<unsigned char>(name[c]))
      return false;
  return true;
}

}  // namespace

void TSYMFIND(Real* A, int32_t* IA, std::string_view name, int create, int32_t& sym, int& error) {
  sym = 0;
  error = 0;
  if (name.empty()) return;
  // The cut must precede the search. A 35-character name would otherwise sort after its own
  // 30-character record and be added a second time.
  if (name.size() > static_cast<size_t>(tsym::MAXNAME)) name = name.substr(0, tsym::MAXNAME);
  int32_t prev = 0;
  for (int32_t rec = mp.isypnt; rec != 0; rec = IA[rec + tsym::LINK]) {
    const int order = CompareName(IA, rec, name);
    if (order == 0) {
      IA[rec + tsym::NEWSYM] = 0;
      sym = rec;
      return;
    }
    // The list is sorted, so the first later name proves the searched one absent. prev is then the
    // record to insert after: for "beta" between "alpha" and "gamma" it is "alpha", and 0 means
    // the head of the list.
    if (order < 0) break;
    prev = rec;
  }
  if (create != 1) return;
  const int32_t n = static_cast<int32_t>(name.size());
  int32_t rec = 0;
  // One word per character follows the header, so "beta" takes 6 + 4 = 10 words. The list is
  // relinked only after this succeeds, so running out of memory leaves it unchanged.
  GETMEM(A, IA, tsym::HEAD + n, rec);
  if (ERRFLG() || rec == 0) {
    error = 1;
    return;
  }
  IA[rec + tsym::LINK] = prev != 0 ? IA[prev + tsym::LINK] : mp.isypnt;
  if (prev != 0)
    IA[prev + tsym::LINK] = rec;
  else
    mp.isypnt = rec;
  IA[rec + tsym::TYPE] = tvt::INTEGER;
  IA[rec + tsym::FUNC] = 0;
  IA[rec + tsym::VALUE] = 0;
  IA[rec + tsym::NLEN] = n;
  IA[rec + tsym::NEWSYM] = 1;
  for (int32_t c = 0; c < n; ++c)
    IA[rec + tsym::NAME + c] = Folded(static_cast<unsigned char>(name[static_cast<size_t>(c)]));
  sym = rec;
}

void TLPROPFD(Real* A, int32_t* IA, std::string_view name, int32_t& slot, int32_t& record,
              int& found) {
  found = 0;
  slot = 0;
  record = 0;
  // Cleared on every lookup, so a FRIEND match of an earlier name cannot carry over.
  tls.run.ifrnda = 0;
  for (int32_t model = mp.iumpnt; model != 0; model = IA[model + tmodel::LINK]) {
    for (int32_t p = IA[model + tmodel::PROPS]; p != 0; p = IA[p + tlprop::LINK]) {
      if (!SameNameExact(IA, p, name)) continue;
      found = 1;
      record = p;
      // The test for a nonzero idefsy keeps a model whose symbol word is 0 from matching while no
      // function is being compiled.
      if (IA[model + tmodel::SYMBOL] == tls.run.idefsy && tls.run.idefsy != 0) {
        slot = IA[p + tlprop::SLOT];
      } else if (TISFRND(A, IA, model)) {
        tls.run.ifrnda = 1;
        slot = IA[p + tlprop::SLOT];
      }
      // The search ends at the first match even when the function has no access; found = 1 with
      // slot 0 tells the caller so.
      return;
    }
  }
}

// Model 0 or no function being compiled gives false at once, so a zero symbol word in the FRIEND
// list cannot match.
bool TISFRND(Real*, int32_t* IA, int32_t model) {
  if (model == 0 || tls.run.idefsy == 0) return false;
  for (int32_t f = IA[model + tmodel::FRIENDS]; f != 0; f = IA[f + tfriend::LINK])
    if (IA[f + tfriend::SYMBOL] == tls.run.idefsy) return true;
  return false;
}

bool TNAMEEQ(const int32_t* IA, int32_t a, int32_t b, terr::Code& code) {
  // Set before the comparison, so code changes even when the names differ; only the return value
  // tells whether they match.
  code = terr::kDuplicateProperty;
  const int32_t n = IA[a + tsym::NLEN];
  if (n != IA[b + tsym::NLEN]) return false;
  for (int32_t c = 0; c < n; ++c)
    if (IA[a + tsym::NAME + c] != IA[b + tsym::NAME + c]) return false;
  return true;
}

// Serves both layouts because the length and the name sit at the same word offsets in each. The
// length is clamped so that a bad word cannot make the copy run past the longest name.
std::string TaloName(const int32_t* IA, int32_t rec) {
  std::string s;
  const int32_t n = std::clamp(IA[rec + tsym::NLEN], 0, tsym::MAXNAME);
  for (int32_t c = 0; c < n; ++c) s += static_cast<char>(IA[rec + tsym::NAME + c]);
  return s;
}
