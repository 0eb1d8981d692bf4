// The plot window and scan lines between the plot records and their saved copy in the
// global parameter block.
#pragma once
#include "records/plotview.h"

// The window limits, iwauto and the scan lines into the block's words (SAVE).
void PlotViewToWords(PlotViewWords& w);
// The block's words back into the plot records (RESTORE).
void PlotViewFromWords(const PlotViewWords& w);
