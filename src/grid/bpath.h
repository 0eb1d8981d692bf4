// Boundary paths between grid points and zone masks.
#pragma once
#include <cstdint>

#include "frame/build.h"

namespace bpn {  // BoundaryPathNode words (integer view), 3 entries
inline constexpr int LINK = 0;  // the node of the grid point before it on the path; 0 ends
inline constexpr int I = 1;
inline constexpr int J = 2;
inline constexpr int32_t SIZE = 3;
}  // namespace bpn

// Zone mask of grid point (i,j): bit 1 zone (i,j), 2 zone (i-1,j), 4 zone (i-1,j-1),
// 8 zone (i,j-1), each set when the zone exists and is not null. 0 off the grid.
int32_t GPZMASK(Real* A, int32_t* IA, int32_t i, int32_t j);
// Walks the boundary from the start towards the target in the given sense (1 clockwise,
// 0 anticlockwise), giving up at the stop point. Counts the steps, and when `build` is set
// also builds the chain of nodes (head = the target). Returns 0 when the target was reached.
int BNDWALK(Real* A, int32_t* IA, int32_t is, int32_t js, int32_t it, int32_t jt, int32_t istop,
            int32_t jstop, int sense, bool build, int32_t& count, int32_t& head);
// The boundary path from (is,js) to (ie,je), the short way (shortWay 1) or the long way (0),
// as a chain of BoundaryPathNode records whose head is the end point and whose last node is
// the start. The caller frees it with FREELIST(head, 3, 0). Errors 51, 52, 32, 9.
void BNDPATH(Real* A, int32_t* IA, int32_t is, int32_t js, int32_t ie, int32_t je, int shortWay,
             int32_t& head, int& sense);
