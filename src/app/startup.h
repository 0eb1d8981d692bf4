// Internal steps of the start-up.
#pragma once
#include <cstdint>
#include <string>

#include "frame/build.h"

// The byte count of the main array is a 4-byte integer: a larger request starts from this.
inline constexpr int64_t kLargestMainBytes = 2147483647;

// Reads the command line: returns the byte count (or -1 for an argument that is no
// number; a count beyond kLargestMainBytes gives kLargestMainBytes) and leaves the last
// word argument in inplin.
int64_t STARTUPARGS(int argc, char** argv, int64_t bytes);
// One pass's set-up: pager, defaults with the start-up report, model catalogue.
void MAINPASSINIT(Real* A, int32_t* IA);
// Console title and label lines at start-up.
void CONTITLE();
// Fills in the hooks through which the lower layers reach the front end, the histories
// and the plots (once, before anything else runs).
void InstallHooks();

// Entry of the program: never returns normally.
int MAINPROG(int argc, char** argv);
// The first command of a pass: "call mura.ini" or "call <dir>/mura.ini".
std::string INITCALL();
