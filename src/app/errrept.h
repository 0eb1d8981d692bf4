// The error report of the command loop.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frame/build.h"

// Reports the pending error, if any, through the pager.
void ERRREPT(Real* A, int32_t* IA);
// The message lines of a code (before the blank line), as the reporter prints them.
// Exposed for tests; values are taken from the current error and token state.
std::vector<std::string> ErrorMessageLines(int32_t code);
