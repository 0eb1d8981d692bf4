/*
 * Matches command tokens against word lists and looks words up by number. KWMATCH is the core: it
 * leaves its outcome in the shared tok flags, which the other token routines read straight after
 * the call and which the next match overwrites. KWGET puts a help request before the match, and
 * the two finders repeat the match along the command line. The remaining routines work on
 * dictionaries and zero-ended index groups without touching those flags.
 */
#include "frame/keywords.h"

#include <algorithm>

#include "frame/errors.h"
#include "frame/pager.h"
#include "frame/text.h"
#include "frame/tokens.h"

// The words are views into dict, so its text must outlive the result. A "%" ends the list whether
// it stands alone or directly after a word.
std::vector<std::string_view> DictWords(std::string_view dict) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < dict.size()) {
    while (i < dict.size() && dict[i] == ' ') ++i;
    if (i >= dict.size()) break;
    size_t j = i;
    while (j < dict.size() && dict[j] != ' ' && dict[j] != '%') ++j;
    if (j == i) break;  // "%" at the start of a word ends the list
    words.push_back(dict.substr(i, j - i));
    if (j < dict.size() && dict[j] == '%') break;
    i = j;
  }
  return words;
}

namespace {

char FoldUpper(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// "gri" and "grids" both match "grid", but "gridxy" does not; the extra character is not compared.
// A one-letter word needs a one-letter token.
bool Abbreviates(std::string_view token, std::string_view word) {
  if (word.size() == 1 && token.size() != 1) return false;
  if (token.size() > word.size() + 1) return false;
  size_t n = std::min(token.size(), word.size());
  for (size_t i = 0; i < n; ++i)
    if (FoldUpper(token[i]) != word[i]) return false;
  return true;  // a prefix of the word, or the whole word plus one character
}

}  // namespace

// Callers test nomore before badtok, because a missing token sets both. n is a word number only
// when badtok is 0; the first match wins, so "st" finds "step" before "stop" in the command
// dictionary.
void KWMATCH(std::string_view dict, int k, int& n, int) {
  tok.lstarg = k - 1;
  std::string_view t = TOKEN(k);
  if (t.empty()) {
    n = 1;
    tok.nomore = 1;
    tok.badtok = 1;
    return;
  }
  int num = 0;
  for (std::string_view w : DictWords(dict)) {
    ++num;
    if (Abbreviates(t, w)) {
      n = num;
      tok.nomore = 0;
      tok.badtok = 0;
      return;
    }
  }
  n = 2;
  tok.nomore = 0;
  tok.badtok = 1;
}

int ISHELP(int k) {
  int n = 0;
  KWMATCH("? help %", k, n, 1);
  return tok.badtok == 0 ? 1 : 0;
}

void KWGET(std::string_view dict, int k, int& n, int mode) {
  // Help is tested first, so "h" lists the words even when the dictionary has its own word in h.
  if (ISHELP(k)) {
    tok.lstarg = k;
    tok.nomore = 1;
    n = -1;
    DICTHELP(dict, k, 1, mode);
    return;
  }
  CLRERR();
  KWMATCH(dict, k, n, mode);
}

namespace {

// Position of the first token from 2 on that the dictionary's first word matches (0 when
// none); with full, only a token as long as that word counts.
void FindFirst(std::string_view dict, int& pos, bool full) {
  pos = 0;
  size_t len1 = 0;
  if (full) {
    std::vector<std::string_view> words = DictWords(dict);
    len1 = words.empty() ? 0 : words[0].size();
  }
  for (int k = 2; k <= 400; ++k) {
    int n = 0;
    KWMATCH(dict, k, n, 1);
    if (tok.nomore) {
      // Running out of tokens only means that the keyword was not given, so it is not left marked
      // as an error.
      tok.badtok = 0;
      return;
    }
    // A match of equal length is the word spelled out in full.
    if (tok.badtok == 0 && n == 1 && (!full || TOKEN(k).size() == len1)) {
      pos = k;
      return;
    }
  }
}

}  // namespace

void KWFIND(std::string_view dict, int& pos) { FindFirst(dict, pos, false); }

void KWFINDX(std::string_view dict, int& pos) { FindFirst(dict, pos, true); }

void DICTHELP(std::string_view dict, int k, int heading, int) {
  int count = 0;
  PAGEBRK(count);
  // A negative count from the pager ends the listing.
  if (count < 0) return;
  std::string head;
  if (heading == 1 && k == 1)
    head = "---------------------commands --------------------------";
  else if (heading == 1)
    head = "----------- additional keywords available under " + txt::Pad(TOKEN(k - 1), 12);
  else
    head = std::string(56, '-');
  PAGELINE(head);

  std::vector<std::string> fields;
  for (std::string_view w : DictWords(dict)) {
    std::string f = txt::Pad(w, 12);
    std::string t = txt::TrimRight(f);
    if (t.empty() || t == "?" || t == "help" || t == "+" || t == "*" || t == "---" ||
        t == "zzzzzzzzzzzz" || t[0] == '_')
      continue;
    fields.push_back(f);
  }
  std::sort(fields.begin(), fields.end());
  // unique removes only neighbouring duplicates, so the sort must come first.
  fields.erase(std::unique(fields.begin(), fields.end()), fields.end());
  std::string line;
  int inLine = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    line += fields[i] + " ";
    ++inLine;
    if (inLine == 6 || i + 1 == fields.size()) {
      PAGEBRK(count);
      if (count < 0) break;
      PAGELINE(line);
      line.clear();
      inLine = 0;
    }
  }
  PAGECLR();
}

void IDXWORD(std::string_view dict, int n, std::string& field, int& flag) {
  std::vector<std::string_view> words = DictWords(dict);
  if (n < 1 || n > static_cast<int>(words.size())) {
    field = "****" + std::string(8, ' ');
    flag = 1;
    return;
  }
  field = txt::Pad(words[n - 1], 12);
  flag = 0;
}

// In mode 1 the comparison ends at the first blank on either side, so "hist" matches "history" and
// the reverse. In other modes the 12 padded columns must agree. Case is not folded.
void WORDIDX(std::string_view dict, std::string_view name, int& index, int& notFound, int mode) {
  std::string nm = txt::Pad(name, 12);
  int num = 0;
  for (std::string_view w : DictWords(dict)) {
    ++num;
    std::string wd = txt::Pad(w, 12);
    bool match = true;
    for (int i = 0; i < 12; ++i) {
      char a = nm[i], b = wd[i];
      if (mode == 1 && (a == ' ' || b == ' ')) break;
      if (a != b) {
        match = false;
        break;
      }
      if (a == ' ') break;  // both ended here
    }
    if (match) {
      index = num;
      notFound = 0;
      return;
    }
  }
  index = 0;
  notFound = 1;
}

// With list 3 5 0 7 0, g = 2 and n = 1 select the 7, which is then looked up in dict. n counts
// from 1; when the group has fewer entries, flag is 1 and field is untouched.
void LISTWORD(int g, int n, const int32_t* list, std::string_view dict, std::string& field, int& flag) {
  // Find the start of group g (groups end with 0).
  int i = 0, group = 1;
  while (group < g && i < 500) {
    if (list[i] == 0) ++group;
    ++i;
  }
  for (int m = 0; m < n; ++m) {
    if (i + m >= 500 || list[i + m] == 0) {
      flag = 1;
      return;
    }
  }
  flag = 0;
  std::string f;
  int d = 0;
  IDXWORD(dict, list[i + n - 1], f, d);
  field = f;
}

// The reverse of LISTWORD's selection: in 3 5 0 7 0, value 5 in group 1 gives pos 2. A value found
// only in another group gives 0.
void LISTFIND(const int32_t* list, int value, int g, int& pos) {
  int group = 1, p = 0;
  for (int i = 0; i < 500; ++i) {
    if (list[i] == 0) {
      if (group == g) break;
      ++group;
      p = 0;
      continue;
    }
    ++p;
    if (group == g && list[i] == value) {
      pos = p;
      return;
    }
  }
  pos = 0;
}

// A switch that is left out counts as on, whether the line ends here or goes on with a word of
// dict.
int ONOFF(Real*, int32_t*, int& k, int32_t& flag, std::string_view dict) {
  ++k;
  int n = 0;
  KWMATCH("on off %", k, n);
  if (tok.nomore) {
    tok.nomore = tok.badtok = 0;
    flag = 1;
    return 0;
  }
  if (tok.badtok == 0) {
    flag = n == 1 ? 1 : 0;
    return 0;
  }
  KWMATCH(dict, k, n);
  if (tok.badtok == 0) {
    // The token belongs to the caller's dictionary, so k steps back and the caller can read it
    // again.
    --k;
    flag = 1;
    return 0;
  }
  errs.iercod = err::kBadKeyword;
  return 1;
}
