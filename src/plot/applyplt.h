// The apply item: what the next step would apply, drawn as vectors, scalar marks and the
// dynamic-boundary symbols. APPLYPLT (plot/items.h) picks the kinds.
#pragma once
#include <cstdint>
#include <string_view>

#include "frame/build.h"

