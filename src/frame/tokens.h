// Token store of the current command and the argument getters.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/build.h"

inline constexpr int kMaxTokens = 399;
inline constexpr int kMaxTokenText = 1999;
inline constexpr int kLineCols = 80;

struct TokenStore {
  std::string inplin = std::string(80, ' ');  // current input line, 80 columns
  std::string toktxt;                         // token text, tokens back to back
  int32_t itokst[401] = {};                   // itokst[k]: 1-based start of token k in toktxt
  int32_t ntoken = 0;
  int32_t itxlen = 0;
  int32_t icontn = 0;   // the line ended with '&'
  int32_t icontp = 0;   // the next line continues the command
  int32_t nomore = 0;   // requested token missing
  int32_t badtok = 0;   // token not a word of the dictionary, a number or a TALO name
  int32_t lstarg = 0;   // token number - 1 of the argument last examined
  std::string numfld = std::string(20, ' ');
  std::string strarg = std::string(80, ' ');
  int32_t lenarg = 0;
  int32_t lincut = 0;   // the line read went on beyond the 80 columns kept: it is refused
  int32_t txtcut = 0;   // as lincut, by the rule of TALO's statement lines (TextPastColumn)
  bool operator==(const TokenStore&) const = default;
};

inline TokenStore tok;

// Token k (1-based) as text; empty when missing.
std::string_view TOKEN(int k);
// Number of tokens of the current command.
inline int NTOKENS() { return tok.ntoken; }
// strarg without trailing blanks, cut at lenarg.
std::string STRARGTXT();

void TOKENIZE(Real* A, int32_t* IA);
// True when TOKENIZE, given the whole line, would use a character beyond column cols (part
// of a token, or the continuation mark). open: the line ended with no comment or
// continuation mark, so more text on it would still be read.
bool CommandPastColumn(std::string_view line, size_t cols, bool& open);
// True when a character other than a blank or a tab stands beyond column cols outside a
// ';' comment (a ';' between quotes starts none): what a TALO statement line would lose.
// open: the line ended with no comment, so more text on it would still be read.
bool TextPastColumn(std::string_view line, size_t cols, bool& open);
bool DELIMCHK(char c);
void CLRERR();
int32_t TOKINT(Real* A, int32_t* IA, int k);
double TOKREAL(Real* A, int32_t* IA, int k);
// 0 with the value, or 1 with iercod 8 (missing) or 2 (bad integer); the caller raises ierflg.
int GETINT(Real* A, int32_t* IA, int k, int32_t& value);
// 0 with the value, or 1 with iercod 8 (missing) or 3 (bad number).
int GETREAL(Real* A, int32_t* IA, int k, double& value);
// Overload storing into a Real of the build's width.
#ifdef MURA_SINGLE
int GETREAL(Real* A, int32_t* IA, int k, float& value);
#endif
// The number at token k after clearing badtok and nomore; false with the getter's code raised.
bool ArgReal(Real* A, int32_t* IA, int k, double& value);
bool ArgInt(Real* A, int32_t* IA, int k, int32_t& value);
void STRARG(Real* A, int32_t* IA, int k);
void RESTARG(Real* A, int32_t* IA, int& k);
// Token k into a blank-filled field of the given length; lenarg = the token's length (<= 80).
void TOKCOPY(Real* A, int32_t* IA, int k, std::string& field, int fieldLen);
// Reads an optional "on"/"off" after token k (k in/out). Nothing, "on" or a keyword of
// dict (left for the caller) give 1, "off" 0. Any other word: returns 1 with error 4
// stored (the flag is left to the caller), k on that word and flag unchanged.
int ONOFF(Real* A, int32_t* IA, int& k, int32_t& flag, std::string_view dict);
