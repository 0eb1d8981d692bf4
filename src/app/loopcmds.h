// The command loop's own commands (the ones without a handler of another subsystem) and
// the loop state they share with it.
#pragma once
#include <cstdint>

#include "frame/build.h"

// Front-end modes 1-5 of the words gui, drav and slope (also matched on the first line).
inline constexpr const char* kFrontEndWords = "off main slope record drav %";

void TitleCmd(Real* A, int32_t* IA);
void PauseCmd(Real* A, int32_t* IA);
void ContinueCmd(Real* A, int32_t* IA);
void CallCmd(Real* A, int32_t* IA);
void ReturnCmd(Real* A, int32_t* IA);
// NEW: drops a paused CALL file and closes the model's files; error 109 from a COMMAND
// section while a CALL file is read. The command table ends the pass when it succeeded.
void NewCmd(Real* A, int32_t* IA);
// STOP and QUIT: close everything and end the process.
void StopCmd(Real* A, int32_t* IA);
// Closes the files and deletes the scratch files, as STOP does.
void FRAMECLOSE();
void RestoreCmd(Real* A, int32_t* IA);
void DumpCmd(Real* A, int32_t* IA);
// gui, drav and slope.
void FrontEndCmd(Real* A, int32_t* IA);

// CALL files opened from within the current TALO COMMAND section: +1 after a CALL there,
// -1 after a RETURN (never below 0).
void CountSectionCall(int delta);
// The COMMAND-section state of the loop, for the state registry.
struct StateObject;
StateObject CommandSectionState();
