/*
 * Turns numbers and text into fixed-width fields and reads such fields back into numbers. I, F and
 * E build the bare text of a number first and leave the fitting to RightIn, which pads on the left
 * or gives asterisks; F and E try once more without the leading zero before giving up. G chooses
 * between F and E by the size of the rounded value. The two readers trim the field, check it
 * character by character and set v only when they return true. No state is kept between calls.
 */
#include "frame/fieldfmt.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

namespace ff {

namespace {

std::string Stars(int w) { return std::string(w > 0 ? w : 0, '*'); }

// The width test comes first because the subtraction is unsigned: a text longer than w would wrap
// round to a huge count.
std::string RightIn(const std::string& s, int w) {
  if (static_cast<int>(s.size()) > w) return Stars(w);
  return std::string(w - s.size(), ' ') + s;
}

}  // namespace

std::string I(long long v, int w, int m) {
  // Negating after the cast keeps the lowest long long defined, since its magnitude does not fit
  // the signed type.
  std::string digits = std::to_string(v < 0 ? -(unsigned long long)v : (unsigned long long)v);
  // Zeros go in before the sign, so -7 with m = 3 becomes -007.
  if (m > 0 && static_cast<int>(digits.size()) < m) digits.insert(0, m - digits.size(), '0');
  if (m == 0 && v == 0 && w == 0) digits = "0";
  if (v < 0) digits.insert(0, 1, '-');
  return RightIn(digits, w);
}

std::string F(double v, int w, int d) {
  if (!std::isfinite(v)) return RightIn(std::isnan(v) ? "NaN" : (v < 0 ? "-Infinity" : "Infinity"), w);
  std::string s = fmt::format("{:.{}f}", std::fabs(v), d);
  bool neg = std::signbit(v);
  if (neg) {
    // A value that rounds to zero is written without a sign.
    bool allZero = true;
    for (char c : s)
      if (c >= '1' && c <= '9') allZero = false;
    if (allZero) neg = false;
  }
  if (d == 0) s += '.';
  std::string full = (neg ? "-" : "") + s;
  if (static_cast<int>(full.size()) <= w) return RightIn(full, w);
  // F(0.5, 3, 2) comes here: "0.50" needs 4 columns, so ".50" is written.
  if (s.size() >= 2 && s[0] == '0' && s[1] == '.') {
    std::string shorter = (neg ? "-" : "") + s.substr(1);
    if (static_cast<int>(shorter.size()) <= w) return RightIn(shorter, w);
  }
  return Stars(w);
}

std::string E(double v, int w, int d, int scale, int e) {
  if (!std::isfinite(v)) return RightIn(std::isnan(v) ? "NaN" : (v < 0 ? "-Infinity" : "Infinity"), w);
  bool neg = std::signbit(v) && v != 0.0;
  double a = std::fabs(v);
  // Significant digits: d with scale 0, d+1 with scale 1.
  int sig = scale == 1 ? d + 1 : d;
  if (sig < 1) sig = 1;
  std::string digits;
  int exp10 = 0;  // value = 0.digits * 10^exp10
  if (a == 0.0) {
    digits.assign(sig, '0');
    exp10 = 0;
  } else {
    // The exponent is taken from the rounded text, so a carry is counted: 9.99 with 2 digits gives
    // 1.0e+01, hence digits "10" and exp10 = 2.
    std::string s = fmt::format("{:.{}e}", a, sig - 1);  // d.ddde+xx
    size_t epos = s.find('e');
    digits = s.substr(0, 1) + (sig > 1 ? s.substr(2, epos - 2) : "");
    exp10 = std::atoi(s.c_str() + epos + 1) + 1;
  }
  std::string mant;
  int shownExp;
  // With d = 3, 1234 becomes 1.234E+03 for scale 1 and 0.123E+04 for scale 0.
  if (scale == 1) {
    mant = digits.substr(0, 1) + "." + digits.substr(1);
    shownExp = (a == 0.0) ? 0 : exp10 - 1;
  } else {
    mant = "0." + digits;
    shownExp = exp10;
  }
  std::string ex;
  int ae = std::abs(shownExp);
  // Without e the exponent part keeps 4 columns: one of three digits gives up its letter, as in
  // +100.
  if (e > 0) {
    if (std::to_string(ae).size() > static_cast<size_t>(e)) return Stars(w);
    ex = fmt::format("E{}{:0{}d}", shownExp < 0 ? '-' : '+', ae, e);
  } else if (ae <= 99)
    ex = fmt::format("E{}{:02d}", shownExp < 0 ? '-' : '+', ae);
  else if (ae <= 999)
    ex = fmt::format("{}{:03d}", shownExp < 0 ? '-' : '+', ae);
  else
    return Stars(w);
  std::string full = (neg ? "-" : "") + mant + ex;
  if (static_cast<int>(full.size()) <= w) return RightIn(full, w);
  if (scale == 0) {
    std::string shorter = (neg ? "-" : "") + mant.substr(1) + ex;
    if (static_cast<int>(shorter.size()) <= w) return RightIn(shorter, w);
  }
  return Stars(w);
}

// F is used for values from just under 0.1 to just under 10^d, and d then counts significant
// digits. G(12.34, 10, 3) rounds to 1.23e+01, so k = 2 and F writes one decimal in 6 columns, "
// 12.3", before the 4 blanks.
std::string G(double v, int w, int d) {
  if (!std::isfinite(v)) return RightIn(std::isnan(v) ? "NaN" : (v < 0 ? "-Infinity" : "Infinity"), w);
  double a = std::fabs(v);
  if (a == 0.0) return F(v, w - 4, d > 0 ? d - 1 : 0) + "    ";
  // Magnitude of the value as rounded to d significant digits.
  if (a < 0.1 - 0.5 * std::pow(10.0, -d - 1) || a >= std::pow(10.0, d) - 0.5) return E(v, w, d);
  std::string s = fmt::format("{:.{}e}", a, d > 0 ? d - 1 : 0);
  int k = std::atoi(s.c_str() + s.find('e') + 1) + 1;  // digits before the point
  if (k < 0) k = 0;
  // Keeps the number of decimals passed to F from going negative.
  if (k > d) return E(v, w, d);
  return F(v, w - 4, d - k) + "    ";
}

std::string A(std::string_view s, int w) {
  if (static_cast<int>(s.size()) >= w) return std::string(s.substr(0, w));
  return std::string(w - s.size(), ' ') + std::string(s);
}

std::string L(std::string_view s, int w) {
  std::string r(s.substr(0, std::min<size_t>(s.size(), w)));
  r.resize(w, ' ');
  return r;
}

std::string X(int n) { return std::string(n > 0 ? n : 0, ' '); }

std::string ListInt(long long v) { return I(v, 12); }

bool ReadReal(std::string_view field, double& v) {
  size_t b = 0, e = field.size();
  while (b < e && (field[b] == ' ' || field[b] == '\t')) ++b;
  while (e > b && (field[e - 1] == ' ' || field[e - 1] == '\t' || field[e - 1] == '\0')) --e;
  if (b == e) {
    v = 0.0;  // a blank field reads as zero
    return true;
  }
  // The checked characters are copied because strtod needs a terminated string and does not know
  // the exponent letter D; 1.5D3 is handed over as 1.5e3.
  std::string s;
  size_t i = b;
  if (field[i] == '+' || field[i] == '-') s += field[i++];
  size_t nd = 0;
  while (i < e && field[i] >= '0' && field[i] <= '9') { s += field[i++]; ++nd; }
  if (i < e && field[i] == '.') {
    s += field[i++];
    while (i < e && field[i] >= '0' && field[i] <= '9') { s += field[i++]; ++nd; }
  }
  // A sign or a point alone has no digit and is refused.
  if (nd == 0) return false;
  if (i < e && (field[i] == 'e' || field[i] == 'E' || field[i] == 'd' || field[i] == 'D')) {
    s += 'e';
    ++i;
    if (i < e && (field[i] == '+' || field[i] == '-')) s += field[i++];
    size_t ne = 0;
    while (i < e && field[i] >= '0' && field[i] <= '9') { s += field[i++]; ++ne; }
    if (ne == 0) return false;
  }
  if (i != e) return false;
  v = std::strtod(s.c_str(), nullptr);
  return true;
}

bool ReadInt(std::string_view field, long long& v) {
  size_t b = 0, e = field.size();
  while (b < e && (field[b] == ' ' || field[b] == '\t')) ++b;
  while (e > b && (field[e - 1] == ' ' || field[e - 1] == '\t' || field[e - 1] == '\0')) --e;
  if (b == e) {
    v = 0;
    return true;
  }
  size_t i = b;
  bool neg = false;
  if (field[i] == '+' || field[i] == '-') neg = field[i++] == '-';
  if (i == e) return false;
  long long r = 0;
  for (; i < e; ++i) {
    if (field[i] < '0' || field[i] > '9') return false;
    r = r * 10 + (field[i] - '0');
    // Stopping here keeps r from overflowing on long digit strings. The bound is one above the
    // largest positive result so that -2147483648 can pass; the same digits without the minus fail
    // below.
    if (r > 2147483648LL) return false;
  }
  if (neg) r = -r;
  if (r > 2147483647LL || r < -2147483648LL) return false;
  v = r;
  return true;
}

}  // namespace ff
