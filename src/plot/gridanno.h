// Grid annotation items: zone and grid-point numbers, marked grid points, history
// locations, fixity codes and attachments (GRIDANNO in items.h draws them by mode).
#pragma once
#include <cstdint>

#include "frame/build.h"

// True when the history item draws the history locations rather than a graph: it is not
// the first item of the command (its numbers name the histories to mark), or it lists none.
bool HistoryLocationsItem();
