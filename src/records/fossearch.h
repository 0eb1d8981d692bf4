// State of the factor-of-safety search in progress and of SOLVE elastic, read by TALO and
// the plots while the search steps. Not saved; the result, fosval, is a word of the saved
// solution-control block (sc.fosval). Owner: the search (cycle/fos.cpp).
#pragma once
#include <cstdint>
#include <string>

struct FosSearch {
  double foslo = 0, foshi = 0;   // a factor found stable and one found unstable (0: none)
  int32_t nfosstg = 0;           // stages run in this search
  int32_t nstgbeg = 0;           // ncycle at the start of the current stage
  int32_t nstglen = 0;           // its length in steps
  std::string foslabel = std::string(22, ' ');  // the current operation
  double fostrial = 0;           // factor of the trial in progress (1e20: response estimate)
  int32_t ifosesc = 0;           // ESC stopped the last stage
  int32_t ifosasc = 0;           // associated: the dilation follows the reduced friction
  int32_t ifosint = 0;           // the last search was ended by ESC
  // The options of the search, read before anything is done.
  std::string modeFile;          // the failure-mode file
  int32_t restoreAtEnd = 1;      // the model before the search comes back at its end
  int32_t include[12] = {};      // include/exclude flags 1 to 11 (index 0 unused)
  bool operator==(const FosSearch&) const = default;
};
inline FosSearch fos;
