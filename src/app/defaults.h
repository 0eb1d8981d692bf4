// Global defaults of a pass and the start-up report.
#pragma once
#include <cstdint>
#include <string>

#include "frame/build.h"

// Global defaults of a pass, which zero the array, reset every subsystem and print the
// start-up report.
void SETDFLT(Real* A, int32_t* IA);
// The banner on the screen, and its short form in the log while logging.
void TITLEBNR(Real* A, int32_t* IA);
// The three text rows of the banner box (44 characters each).
std::string BannerRow(int row);
