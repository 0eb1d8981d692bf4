// What the contact pass carries from one step to the next, kept in the global parameter
// block so that a restored model steps on as the run that never stopped.
#pragma once
#include <cstdint>

struct ContactPassWords {
  // 1 when the last contact pass was one of large-strain dynamic stepping: the next such
  // pass then keeps the forces per unit length instead of handing the lengths over.
  int32_t lastdynlarge = 0;
  bool operator==(const ContactPassWords&) const = default;
};
