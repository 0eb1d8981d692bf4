// The factor of safety that the listings print. It belongs to the factor-of-safety
// search, which is not built yet: until then no search has run.
#pragma once

struct ListSourceStandIn {
  double fosval = 0;
  bool operator==(const ListSourceStandIn&) const = default;
};
inline ListSourceStandIn lss;
