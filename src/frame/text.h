// Helpers for the fixed-length, blank-padded text fields of the command part.
#pragma once
#include <string>
#include <string_view>

namespace txt {

// s cut or blank-padded to exactly n characters.
std::string Pad(std::string_view s, size_t n);
// s without trailing blanks (and NULs).
std::string TrimRight(std::string_view s);
// s without leading and trailing blanks.
std::string Trim(std::string_view s);
// Position of the last non-blank character (1-based), 0 when all blank.
int LastNonBlank(std::string_view s);

}  // namespace txt
