// Services of the front-end bridge used by the frame and the solver.
#pragma once
#include <cstdint>
#include <string>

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
