// The plots' groups of SET keywords, reached from SET through state/set.h's SetPlotGroups.
#pragma once
#include <cstdint>
#include <string_view>

#include "frame/build.h"
#include "state/set.h"

// Plot device and page: SET plot, a4, a3, a_us, pslow/pfast, _char, psterminator, output.
SetStep SetPlotKeyword(Real* A, int32_t* IA, std::string_view word, int& k);
// Colours, screen modes, captures, fill order, plot range, overlays, labels, vector and
// contour counts, the failure-envelope numbers, replot.
SetStep SetAppearanceKeyword(Real* A, int32_t* IA, std::string_view word, int& k);
