// Field formatter for the listing notations (Iw, Iw.m, Fw.d, Ew.d, 1PEw.d,
// Gw.d, Aw, list-directed) and the number reader used by the command part.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace ff {

// Iw and Iw.m: right-aligned in w columns, at least m digits; w asterisks when it does not fit.
std::string I(long long v, int w, int m = 0);
// Fw.d: fixed point with d decimals; the leading zero is dropped when it does not fit.
std::string F(double v, int w, int d);
// Ew.d (scale 0: 0.ddddE+xx) and 1PEw.d (scale 1: d.dddE+xx). With e > 0, Ew.dEe: the
// exponent always has the letter E and e digits (asterisks when it needs more).
std::string E(double v, int w, int d, int scale = 0, int e = 0);
// Gw.d: F editing with 4 trailing blanks where the magnitude allows, else E.
std::string G(double v, int w, int d);
// Aw: text in w columns, right-aligned when shorter (as the A edit descriptor writes).
std::string A(std::string_view s, int w);
// Text left-aligned and blank-padded (or cut) to w columns.
std::string L(std::string_view s, int w);
// n blanks.
std::string X(int n);
// List-directed output of one item, without the leading blank of a record.
std::string ListInt(long long v);

// Reads a field as a real: optional sign, digits with an optional decimal point,
// optional exponent (E or D, either case, optionally signed digits). Leading and
// trailing blanks are ignored. Returns false when the field holds anything else.
bool ReadReal(std::string_view field, double& v);
// Reads a field as a whole number: optional sign and digits; false otherwise or on overflow.
bool ReadInt(std::string_view field, long long& v);

}  // namespace ff
