// History recording state that the global defaults reset (saved with the model in the
// save file's scalar record, outside the global parameter block).
#pragma once
#include <cstdint>

struct HistoryState {
  int32_t nhist = 0;    // number of histories
  int32_t hnstep = 10;  // sampling interval in steps
  int32_t ihsnum = 0;   // head of the history-number links
  int32_t ihspnt = 0;   // head of the history records
};

inline HistoryState hst;

inline void HistoryDefaults() { hst = HistoryState{}; }
