// The application's own command handlers in the command table; each subsystem declares
// its handlers in its own headers.
#pragma once
#include <cstdint>

#include "frame/build.h"

// CONFIG, which sets the optional physics of a model.
void CONFCMD(Real* A, int32_t* IA);
// SYSTEM, which lists, renames, copies, deletes and types files, changes directory or opens
// a shell.
void SYSCMD(Real* A, int32_t* IA);
