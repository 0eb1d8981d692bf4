// Routines of the PRINT listings. Word selectors are grid-record word numbers plus one
// (so a CONFIG option offset is itself a selector); word k of the record of (i,j) is
// entry GPREC(i,j) + k.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/build.h"

// Writes the value word (selector v) or the code text (integer word, selector c) of every
// record i1..i2 by j1..j2 as i-j table pages, scaled by the power of ten of the largest
// finite value shown; title is a 12-character field.
void IJTABLE(Real* A, int32_t* IA, std::string_view title, int32_t v, int32_t c, int32_t i1,
             int32_t i2, int32_t j1, int32_t j2);
// The 9-character text of code c (1..137) in table 1 (skewed = false) or table 2.
std::string IJCODETXT(int32_t c, bool skewed);
// The power-of-ten exponent that brings vmax into 1.000..9.999.
int32_t IJSCALE(double vmax);

// Grid and zone variables by name; badtok set when token k names none.
void GRIDVLST(Real* A, int32_t* IA, int& k, int32_t i1, int32_t i2, int32_t j1, int32_t j2);

// Zone properties by name; badtok set when token k names none.
void PROPLST(Real* A, int32_t* IA, int& k, int32_t i1, int32_t i2, int32_t j1, int32_t j2);
// Table, interface, attachment, fluid and label listings.
void PRTABLE(Real* A, int32_t* IA, int& k);
void PRINTFC(Real* A, int32_t* IA, int& k);
void PRATTACH(Real* A, int32_t* IA);
void PRFLUID(Real* A, int32_t* IA);
void PRLABEL(Real* A, int32_t* IA);
// Status report by topic.
void PRINFO(Real* A, int32_t* IA, int& k);
// Hysteretic damping of the zones (i1..i2 by j1..j2) as an i-j table (k: the keyword's
// position in, the last token consumed out); error 159 without SET dyn on.
void HYSPRINT(Real* A, int32_t* IA, int& k, int32_t i1, int32_t i2, int32_t j1, int32_t j2);
// The values of PLOT hyst into the scratch words 30 (value) and 31 (-1: no value) of every
// grid zone; badtok when token k names no value; error 159 without SET dyn on.
void HYSPLOT(Real* A, int32_t* IA, int k, std::string& name);
// "line x1 y1 x2 y2 n" after token k: read into the profile line (k moves to the last
// token tried); k unchanged when token k + 1 is not "line".
struct PrintProfileLine {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t n = 0;
  int32_t valid = 0;
  bool operator==(const PrintProfileLine&) const = default;
};
inline PrintProfileLine ppl;
void PROFPARS(Real* A, int32_t* IA, int& k);
// Lists word selector w along the profile line; gp = 1 samples grid points, 0 zones.
void PROFLIST(Real* A, int32_t* IA, int32_t w, int32_t gp, std::string_view title);

// PRINT keyword [keyword ...] [range].
void PRINTCMD(Real* A, int32_t* IA);
