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

// The COMMAND-section state of the loop, for the state registry.
struct StateObject;
StateObject CommandSectionState();

// Ends the process after STOP or QUIT clean-up (or flags the stop in the test entry).
void PROGRAMEND(int status);
// The command interpreter: returns 0 after NEW; 1 when the test entry's input is exhausted
// or a STOP was given in the test entry.
int CMDLOOP(Real* A, int32_t* IA);
// Runs one already-tokenized command line through the dispatch (the command loop's step 7).
// Returns 1 when the command was NEW (the pass must end).
int DISPATCH(Real* A, int32_t* IA);
