// The settings store seen from the command part.
#include "frame/regsettings.h"

#include <algorithm>

#include "frame/build.h"
#include "frame/text.h"
#include "platform/settings.h"
#include "platform/terminal.h"

namespace {

constexpr int kLongestField = 120;

// A negative len counts as 0 and one beyond the field as the field's size, so substr stays in
// range.
std::string FieldText(std::string_view field, int len) {
  len = std::clamp(len, 0, static_cast<int>(field.size()));
  return txt::TrimRight(field.substr(0, static_cast<size_t>(len)));
}

// Shared body of both readers; query is the store lookup and the only difference between them.
template <class Query>
void ReadInto(Query query, std::string_view name, std::string& result, int& length, int nameLen,
              int fieldLen) {
  fieldLen = std::max(fieldLen, 0);
  // The field is grown first so that the replacements below stay within it; characters past
  // fieldLen are not touched.
  if (static_cast<int>(result.size()) < fieldLen) result.resize(static_cast<size_t>(fieldLen), ' ');
  std::string value;
  if (query(FieldText(name, nameLen), value) && static_cast<int>(value.size()) <= fieldLen) {
    // Only the value's own characters are overwritten: "ab" read into "mura.log" leaves "abra.log"
    // with length 2, so callers must go by length.
    result.replace(0, value.size(), value);
    length = static_cast<int>(value.size());
    return;
  }
  result.replace(0, static_cast<size_t>(fieldLen), static_cast<size_t>(fieldLen), ' ');
  length = 0;
}

}  // namespace

void SaveFieldStringInRegistry(std::string_view name, std::string_view value, int nameLen, int valueLen) {
  // The limit applies to the lengths passed in, not to the trimmed text, so a short name in a
  // field given as 130 is refused.
  if (nameLen > kLongestField || valueLen > kLongestField) {
    ConWrite("SaveFieldStringInRegistry: string too long (limit 120): keylen=" + std::to_string(nameLen) +
             ", datalen=" + std::to_string(valueLen) + "\n");
    return;
  }
  SaveKeyStringInRegistry(FieldText(name, nameLen), FieldText(value, valueLen));
}

void ReadSettingString(std::string_view name, std::string& result, int& length, int nameLen, int fieldLen) {
  ReadInto(QuerySettingValue, name, result, length, nameLen, fieldLen);
}

void ReadUserSettingString(std::string_view name, std::string& result, int& length, int nameLen,
                           int fieldLen) {
  ReadInto(QueryUserSettingValue, name, result, length, nameLen, fieldLen);
}

void SETCUST(int k, std::string_view line1, std::string_view line2) {
  // Only the line chosen by k is passed on; the other text is ignored.
  StoreCustomerLine(k == 1 ? 1 : 2, k == 1 ? line1 : line2);
}
