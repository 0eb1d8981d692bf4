// Least front-end services until the bridge is built: no front end is ever attached.
#include "bridge/bridge.h"

int IsDravAttached() { return 0; }
void SetDravMode(const std::string&, int, int, const std::string&) {}
int WaitForDravInput(std::string& line) {
  line.clear();
  return 0;
}
int ReadDravMessage(int) { return 0; }
int EchoConsoleLine(const std::string&, int) { return 0; }
void SendCyclingState(int) {}
void SendCyclingDone() {}
void SendModelCatalogues() {}
void DrawDravVector(double, double, double, double) {}  // stand-in: no front end to draw on
