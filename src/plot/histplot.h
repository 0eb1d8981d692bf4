// The history options, and helpers shared by the history and table graphs.
#pragma once
#include <cstdint>
#include <string>

#include "frame/build.h"

// Pen of curve n (from 1) of a graph that started in pen (c0, s0): curve 1 that pen, curve
// n > 1 colour and style n + 1; a colour option of the curve replaces both.
void CurvePen(int32_t curve, int32_t c0, int32_t s0, int32_t& colour, int32_t& style);
// The line sample of a curve drawn in the solid style on the PostScript and hard-copy
// legends, which the legend line itself leaves out, so that several curves can be told apart.
void SolidSample(int32_t style);

// Reads token k as one option of the history readers into hpo (state/history.h); returns
// the tokens used, 0 when token k is no option. HISTORY reaches it through
// hooks.plot.historyOption.
int HISPLOPT(Real* A, int32_t* IA, int k);
