// File names: the path splitter and the numbered names of hard-copy bitmap files.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// A path cut into directory (with its separator), base and extension.
struct SplitPath {
  int total = 0;                       // position of the path's last non-blank character
  std::string dir = std::string(80, ' ');
  int dirLen = 0;
  std::string base = std::string(80, ' ');
  int baseLen = 0;
  std::string ext = std::string(3, ' ');  // cut to 3 characters
  int extLen = 0;                         // the whole extension's length
};

// Splits an 80-character path. Separators are ":", "/" and "\"; a dot before the last
// separator belongs to the directory, not to an extension.
void SPLITFN(std::string_view path, SplitPath& out);

// Process-wide setting, changed by SET overwrite: numbered names are taken without
// looking for an existing file.
struct HardCopyNaming {
  int32_t iovwrt = 0;
  bool operator==(const HardCopyNaming&) const = default;
};
inline HardCopyNaming hcname;

// Replaces the 80-character name by the next numbered name that is free: the base cut to
// 5 characters, a 3-digit counter, the extension ("pcx" for kind 1, "bmp" for kind 2, else
// "jpg", when the name has none). 0, or 1 with error 70 raised when the counter has reached 999 and
// that name exists too.
int BMPNAME(std::string& name, int kind);
