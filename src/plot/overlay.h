// Overlays read from files: the options of SET dxf and SET overlay, and the free-format
// line readers the overlay items use. The items themselves (OVDXFNAM, OVDXF, OVUSER) are
// declared with the other plot items in plot/items.h.
#pragma once
#include <cstdint>
#include <string_view>

#include "frame/build.h"

// SET dxf: axis words, offsets, scales, reset and the file name, from token k+1 on (k is
// the keyword). Leaves k on the last token used; the first other word ends the list.
// A missing or bad value raises error 4 on its token.
void OVDXFOPT(Real* A, int32_t* IA, int& k);
// SET overlay: "filename" with a name, or alone for "mura.ovr". Same token convention.
void OVUSROPT(Real* A, int32_t* IA, int& k);

// Free-format reading of one line of an outside file: items separated by blanks, tabs or
// a comma. The first item as a whole number; false when there is none, it is not one, or
// it lies outside the 32-bit range.
bool FreeInt(std::string_view line, int32_t& v);
// The first n items as finite reals; false when fewer or any is not a number.
bool FreeReals(std::string_view line, double* v, int n);
