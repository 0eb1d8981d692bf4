// Global defaults of a pass and the start-up report.
#pragma once
#include <cstdint>
#include <string>

#include "frame/build.h"

// SETDFLT itself is declared with the command handlers (app/commands.h).
// The banner on the screen, and its short form in the log while logging.
void TITLEBNR(Real* A, int32_t* IA);
// The three text rows of the banner box (44 characters each).
std::string BannerRow(int row);
