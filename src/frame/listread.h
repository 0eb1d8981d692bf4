// List-directed input: the records of the save file's text form and the start-up size
// argument are read by these alone, so that both take the same texts.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ff {

// One list-directed record, read as list-directed input reads it. Values are separated by
// blanks or tabs, by one comma with blanks around it, or by line ends; "r*c" stands for r
// values c and "r*" for r null values; a comma first in the record or after another
// separator gives a null value; a slash ends the record, every item not yet read being
// null. The record starts on a new line, and the rest of the last line read is dropped.
class ListRecord {
 public:
  // line gives the input's next line, or false at its end.
  explicit ListRecord(std::function<bool(std::string&)> line) : line_(std::move(line)) {}

  // The next value's text, empty for a null value; false when the input ends first or a
  // repeat count is not a positive integer.
  bool Next(std::string& v);

 private:
  std::function<bool(std::string&)> line_;
  std::string text_;
  size_t p_ = 0;
  bool started_ = false;
  bool afterValue_ = false;  // a value was read and no comma has followed it yet
  bool ended_ = false;
  int64_t repeat_ = 0;
  std::string repeated_;
};

// The n items of one list-directed record from the lines `line` gives; an empty text is a
// null value.
bool ReadListRecord(const std::function<bool(std::string&)>& line, size_t n,
                    std::vector<std::string>& out);

// A list-directed integer item: an optional sign and digits (a decimal point or an
// exponent makes it a real, which an integer item refuses). A null item is refused.
bool ReadListInt(std::string_view item, int32_t& v);

// A list-directed real item, rounded once to the width of v: an optional sign, digits with
// or without a decimal point, and an optional exponent, a letter E, D or Q (either case)
// with an optional sign, or a sign alone, then digits ("3q1" and "3+1" are 30). A value
// too large for the width is refused, one too small for it reads as a zero; a null item
// is refused.
bool ReadListReal(std::string_view item, float& v);
bool ReadListReal(std::string_view item, double& v);

}  // namespace ff
