/*
 * Splits list-directed input into item texts and turns those texts into numbers, in two separate
 * steps. ReadListRecord pulls its items through ListRecord::Next, which fetches lines on demand
 * and keeps pending repeats, the slash and the last separator between calls. The typed readers
 * then take one item text at a time; a real is first rewritten by RealText and then converted by
 * RoundedReal. A reader that refuses an item leaves the caller's variable as it was.
 */
#include "frame/listread.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "frame/fieldfmt.h"

namespace ff {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The real item s in the form from_chars reads ("-12.5e+3"), and its decimal order (the
// power of ten of its first non-zero digit; -1 for a zero); false when s is no real.
bool RealText(std::string_view s, std::string& t, int64_t& order) {
  t.clear();
  size_t p = 0;
  if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
    if (s[p] == '-') t += '-';
    ++p;
  }
  size_t digits = 0, before = 0;  // digits in all, and before the point
  int64_t first = -1;             // position of the first non-zero digit
  auto run = [&] {
    while (p < s.size() && IsDigit(s[p])) {
      if (first < 0 && s[p] != '0') first = static_cast<int64_t>(digits);
      t += s[p++];
      ++digits;
    }
  };
  run();
  before = digits;
  if (p < s.size() && s[p] == '.') {
    t += s[p++];
    run();
  }
  if (digits == 0) return false;
  int64_t exponent = 0;
  if (p < s.size()) {
    if (std::string_view("EeDdQq").find(s[p]) != std::string_view::npos) ++p;
    else if (s[p] != '+' && s[p] != '-') return false;
    // Whatever opened the exponent becomes 'e': "3q1" turns into "3e1" and "3+1" into "3e+1".
    t += 'e';
    bool negative = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
      negative = s[p] == '-';
      t += s[p++];
    }
    const size_t from = p;
    while (p < s.size() && IsDigit(s[p])) {
      // The cap keeps a long run of digits from overflowing; t still receives every digit.
      exponent = std::min<int64_t>(exponent * 10 + (s[p] - '0'), int64_t{1} << 40);
      t += s[p++];
    }
    if (p == from || p != s.size()) return false;
    if (negative) exponent = -exponent;
  }
  // "0.00125" has before 1 and first 3, so order is -3; "12.5e+3" gives 2 - 1 - 0 + 3 = 4.
  order = first < 0 ? -1 : static_cast<int64_t>(before) - 1 - first + exponent;
  return true;
}

template <class T>
bool RoundedReal(std::string_view item, T& v) {
  std::string t;
  int64_t order = 0;
  if (!RealText(item, t, order)) return false;
  T x = 0;
  const char* end = t.data() + t.size();
  const auto r = std::from_chars(t.data(), end, x);
  if (r.ptr != end) return false;
  // from_chars reports too large and too small with the same error, so order decides: as a float,
  // "1e-50" becomes zero and "1e50" is refused.
  if (r.ec == std::errc::result_out_of_range && order < 0) {
    x = t[0] == '-' ? -T(0) : T(0);  // below the width's smallest value, or a zero
  } else if (r.ec != std::errc()) {
    return false;
  }
  v = x;
  return true;
}

}  // namespace

bool ListRecord::Next(std::string& v) {
  v.clear();
  if (repeat_ > 0) {
    --repeat_;
    v = repeated_;
    return true;
  }
  if (ended_) return true;
  for (;;) {
    while (p_ < text_.size() && IsBlank(text_[p_])) ++p_;
    if (!started_ || p_ >= text_.size()) {
      // A line end acts like a blank: afterValue_ is kept, so a comma opening the next line still
      // closes the value before it.
      if (!line_(text_)) return false;
      started_ = true;
      p_ = 0;
      continue;
    }
    if (text_[p_] == '/') {
      ended_ = true;
      return true;
    }
    if (text_[p_] != ',') break;
    ++p_;
    if (!afterValue_) return true;  // a null value
    // In "1,,2" the first comma only closes the 1; the second finds afterValue_ false and yields
    // the null item.
    afterValue_ = false;
  }
  size_t e = p_;
  while (e < text_.size() && !IsBlank(text_[e]) && text_[e] != ',' && text_[e] != '/') ++e;
  const std::string t = text_.substr(p_, e - p_);
  p_ = e;
  afterValue_ = true;
  const size_t star = t.find('*');
  if (star == std::string::npos) {
    v = t;
    return true;
  }
  const std::string r = t.substr(0, star);
  int64_t n = 0;
  const auto got = std::from_chars(r.data(), r.data() + r.size(), n);
  // The digit test refuses a sign, which from_chars would accept as a minus; "0*5" fails on n < 1.
  if (r.empty() || !std::all_of(r.begin(), r.end(), IsDigit) || got.ec != std::errc() ||
      got.ptr != r.data() + r.size() || n < 1)
    return false;
  // "3*1.5" returns one 1.5 now and leaves two for the next calls.
  repeat_ = n - 1;
  repeated_ = t.substr(star + 1);
  v = repeated_;
  return true;
}

bool ReadListRecord(const std::function<bool(std::string&)>& line, size_t n,
                    std::vector<std::string>& out) {
  ListRecord rec(line);
  out.assign(n, std::string());
  for (std::string& v : out)
    if (!rec.Next(v)) return false;
  return true;
}

bool ReadListInt(std::string_view item, int32_t& v) {
  long long x = 0;
  if (item.empty() || !ReadInt(item, x)) return false;
  v = static_cast<int32_t>(x);
  return true;
}

bool ReadListReal(std::string_view item, float& v) { return RoundedReal(item, v); }
bool ReadListReal(std::string_view item, double& v) { return RoundedReal(item, v); }

}  // namespace ff
