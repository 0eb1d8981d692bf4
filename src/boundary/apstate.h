// Working state of the applied-condition routines: the list being worked on, the item
// template and parsed values of the current APPLY or INTERIOR keyword, the extent and
// slopes of the value triple in use, and the integer scratch stack. Transient: none of it
// is saved with the model; the state registry resets it at every pass.
#pragma once
#include <cstdint>

struct ApplyState {
  int32_t iapcur = 0;  // head of the list being worked on
  int32_t iapnew = 0;  // head of the pending items of the current keyword
  int32_t iappth = 0;  // head of the current boundary-path chain
  // Exactly one is 1 while a list is worked on: mechanical, thermal, groundwater, two-phase.
  int32_t iapmec = 0, iapthm = 0, iapgw = 0, iaptp = 0;
  int32_t iapfam = 0;  // family code of the current keyword, 1-4
  int32_t iapkw = 0;   // position of the keyword in its family dictionary
  int32_t iapint = 0;  // 1 while an INTERIOR command is parsed (or an INTERIOR item evaluated)
  int32_t iaprem = 0;  // 1 while an APPLY REMOVE cycle runs
  int32_t iaprmc = 0;  // family counter 1-4 of that cycle
  int32_t iaprmn = 0;  // items (or parts of items) that cycle took off
  // Item template: interior mark, axes (0 x-y, 1 s-n, -1 removal), component, kind.
  int32_t iapnin = 0, iapaxs = 0, iapcmp = 0, iaptyp = 0;
  // Multiplied (time-varying) words meant; multiplier source kind and identifier.
  int32_t iapmul = 0, iapmkd = 0, iapmid = 0;
  int32_t iapoff[3] = {17, 23, 29};  // value, x-variation, y-variation words of the triple
  double apval = 0, apdvx = 0, apdvy = 0, apval2 = 0;
  double apx0 = 0, apy0 = 0;  // first end of the extent
  double aplx = 0, aply = 0;  // last end minus first
  double apsx = 0, apsy = 0;  // slopes of the triple in use
  int32_t iaprng[4] = {};     // i1 j1 i2 j2 of the current keyword
  int32_t iapffc = 0;         // step 0-8 of the free-field sequence
  double apmult[2] = {};      // multipliers of the item being evaluated
  // Fluid and heat that the applied conditions let in and out in the current flow or
  // thermal step (the steps clear them and read them for their unbalanced ratios).
  double apqin = 0, apqout = 0, aphin = 0, aphout = 0;
  int32_t istkpt = 0;         // top of the integer scratch stack (0 = empty)
  int32_t iapfset = 1;        // 1 while the multiplied force words of the grid points may be non-zero
  bool operator==(const ApplyState&) const = default;
};

inline ApplyState aps;

// Resets the working state of the boundary subsystem.
inline void BoundaryDefaults() { aps = ApplyState{}; }
