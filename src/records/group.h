// The group list head: part of the global parameter block (saved with the model).
// Owner: grid (GROUP command).
#pragma once
#include <cstdint>

struct GroupState {
  int32_t igrpnt = 0;  // head of the group list, newest first; 0 = no group
  bool operator==(const GroupState&) const = default;
};
