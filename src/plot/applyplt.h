// The apply item: what the next step would apply, drawn as vectors, scalar marks and the
// dynamic-boundary symbols. APPLYPLT (plot/items.h) picks the kinds.
#pragma once
#include <cstdint>
#include <string_view>

#include "frame/build.h"

// One kind each: net applied forces, applied velocities, applied accelerations, heat
// sources, fluid sources (wetting, non-wetting), applied pore pressures (wetting,
// non-wetting), quiet and free-field boundaries. Each evaluates the applied lists on a
// copy of what they change and puts the model back before it draws.
void APNETF(Real* A, int32_t* IA, int32_t& kind);
void APVELV(Real* A, int32_t* IA, int32_t& kind);
void APACCV(Real* A, int32_t* IA, int32_t& kind);
void APHEAT(Real* A, int32_t* IA, int32_t& kind);
void APFLUID(Real* A, int32_t* IA, int32_t& kind);
void APNWFL(Real* A, int32_t* IA, int32_t& kind);
void APPPRES(Real* A, int32_t* IA, int32_t& kind);
void APNWPP(Real* A, int32_t* IA, int32_t& kind);
void APDYNPLT(Real* A, int32_t* IA, int32_t& kind);

// Marks of grid-record word w (0-based) of every grid point whose flags have no bit of
// mask: a circle for a negative word, a cross for a positive one, sized by the value.
void APSCALAR(Real* A, int32_t* IA, int32_t w, std::string_view title, int32_t mask);
// One mark at (x, y): a circle of radius s for s > 0, a cross for s < 0, nothing for 0.
void APMARK(Real* A, int32_t* IA, double x, double y, double s);
