// The front end's texts kept with the model: main-array block and length in characters of
// the console text and of the record text (0 = no text).
#pragma once
#include <cstdint>

struct DravTextWords {
  int32_t icontx = 0;
  int32_t nconch = 0;
  int32_t irectx = 0;
  int32_t nrecch = 0;
  bool operator==(const DravTextWords&) const = default;
};
