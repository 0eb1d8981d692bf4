// Keyword dictionaries and abbreviated matching. A dictionary is a blank-separated
// list of lower-case words ended by "%"; the first word that a token abbreviates wins.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kCommandDictionary =
    "grid initialize print model apply step fix property new table stop free ____ set save "
    "restore call return plot window water solve generate title gui scline history structure "
    "mark unmark interface attach system quit cycle configure movie define interior group "
    "track ieboundary optimize pause continue copy _dump label _ drav slope %";

// Words of a dictionary, in order.
std::vector<std::string_view> DictWords(std::string_view dict);

// The next word of a dictionary from pos, which moves past it; empty at the dictionary's
// closing "%" or its end.
constexpr std::string_view DictNextWord(std::string_view dict, size_t& pos) {
  while (pos < dict.size() && dict[pos] == ' ') ++pos;
  size_t end = dict.find(' ', pos);
  if (end == std::string_view::npos) end = dict.size();
  const std::string_view word = dict.substr(pos, end - pos);
  if (word == "%") return {};
  pos = end;
  return word;
}

// How many words a dictionary holds (those before its closing "%"): the rows of a table
// that it indexes.
constexpr int DictWordCount(std::string_view dict) {
  int n = 0;
  size_t pos = 0;
  while (!DictNextWord(dict, pos).empty()) ++n;
  return n;
}

// True when the rows' words, in order, are the dictionary's words (checked at compile time
// by the tables that a dictionary indexes).
template <class Rows>
constexpr bool RowsSpellDictionary(const Rows& rows, std::string_view dict) {
  size_t pos = 0;
  for (const auto& row : rows)
    if (DictNextWord(dict, pos) != row.word) return false;
  while (pos < dict.size() && dict[pos] == ' ') ++pos;
  return dict.substr(pos) == "%";
}

void KWMATCH(std::string_view dict, int k, int& n, int mode = 1);
void KWGET(std::string_view dict, int k, int& n, int mode = 1);
int ISHELP(int k);
void KWFIND(std::string_view dict, int& pos);
void KWFINDX(std::string_view dict, int& pos);
void DICTHELP(std::string_view dict, int k, int heading, int mode = 1);
void IDXWORD(std::string_view dict, int n, std::string& field, int& flag);
void WORDIDX(std::string_view dict, std::string_view name, int& index, int& notFound, int mode);
void LISTWORD(int g, int n, const int32_t* list, std::string_view dict, std::string& field, int& flag);
void LISTFIND(const int32_t* list, int value, int g, int& pos);
