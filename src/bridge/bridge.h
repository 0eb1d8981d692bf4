// Services of the front-end bridge used by the frame and the solver.
#pragma once
#include <cstdint>
#include <string>

#include "frame/build.h"

// 1 while the front end is connected.
int IsDravAttached();
void SetDravMode(const std::string& path, int mode, int nojit, const std::string& prgdir);
// A command line from the front end: its length, 0 when none is attached.
int WaitForDravInput(std::string& line);
// Handles one pending message; 1 when the front end asks to interrupt the work.
int ReadDravMessage(int wait);
// Sends a line to the front end with its kind; 0 when none is attached.
int EchoConsoleLine(const std::string& line, int kind);
void SendCyclingState(int state);
void SendCyclingDone();
void SendModelCatalogues();
// Sends one vector (x, y, dx, dy) to the front end in place of a drawn arrow.
void DrawDravVector(double x, double y, double dx, double dy);
// Kind 1 a model was saved, any other restored; the two 80-character texts.
void SendSaveRestoreNotice(int kind, const std::string& text1, const std::string& text2);
// Message 3 and the front end's one-byte reply (0 when not attached, 1 after a quit request).
int QueryDrav();
// The front end's console and record texts into the main array before SAVE, and back
// after RESTORE.
void FetchDravTexts(Real* A, int32_t* IA);
void RestoreDravTexts(Real* A, int32_t* IA);
