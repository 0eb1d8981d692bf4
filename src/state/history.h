// History recording state that the global defaults reset (saved with the model in the
// save file's scalar record, outside the global parameter block).
#pragma once
#include <cstdint>

#include "frame/build.h"

struct HistoryState {
  int32_t nhist = 0;    // number of histories
  int32_t hnstep = 10;  // sampling interval in steps
  int32_t ihsnum = 0;   // head of the history-number links
  int32_t ihspnt = 0;   // head of the history records
  int32_t ihison = 0;   // histories are being recorded
  int32_t ihsblk = 0;   // first record of the current sample block of the scratch file
  int32_t ihsnxt = 0;   // next free record of the scratch file
  bool operator==(const HistoryState&) const = default;
};

inline HistoryState hst;

// Samples every history once; on the command's first sample (count 0) it opens a new
// sample block. Adds 1 to the count.
void HISSAMP(Real* A, int32_t* IA, int32_t& count);
// Writes one real as record rec of the history scratch file (error 41 below 1).
void HISWREC(Real* A, int32_t* IA, double value, int32_t rec);

// Finds history n by its number: found 0 when there is none; kind 1 for an input history
// (read with HISTORY READ and kept in the main array).
void HISFIND(Real* A, int32_t* IA, int32_t n, int32_t& kind, int32_t& found);
// Value of input history n at a time, linear between its equally spaced samples; 0 beyond
// the last sample or when n is not an input history.
void HISATT(Real* A, int32_t* IA, int32_t n, double time, double& value);
