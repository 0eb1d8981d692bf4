// Grid annotation items: zone and grid-point numbers, marked grid points, history
// locations, fixity codes and attachments (GRIDANNO in items.h draws them by mode).
#pragma once
#include <cstdint>

#include "frame/build.h"

// Writes the number of one history at its location: the grid point, next to it for a
// grid-point quantity, the zone centroid for a zone quantity, the structural node, or the
// midpoint of the structural element. Histories without a location draw nothing.
void HISLOC(Real* A, int32_t* IA, int32_t number);
// Joins the grid points of each attachment in the current pen, with a '+' at each point.
void ATTMARK(Real* A, int32_t* IA);
// True when the history item draws the history locations rather than a graph: it is not
// the first item of the command (its numbers name the histories to mark), or it lists none.
bool HistoryLocationsItem();
