// Plug-in model bridge without a library loader: no plug-in model is available, so
// no zone can name one.
#include <algorithm>
#include <cstring>
#include <string>

#include "frame/text.h"
#include "models/plugin.h"
#include "platform/terminal.h"

int32_t DllModelsAvailable() { return 0; }

void LoadDllModels(std::string_view fileName, int32_t length) {
  std::string name(fileName.substr(0, std::min<size_t>(fileName.size(), std::max(length, 0))));
  // Control characters become blanks before the trim, so a trailing line end goes too and the
  // message stays on one line.
  for (char& c : name)
    if (static_cast<unsigned char>(c) < ' ') c = ' ';
  name = txt::TrimRight(name);
  ConWrite("    *** Error: cannot load model library " + name + "\n");
}

void FillDllModelTable(int32_t* IA, int32_t table, int32_t capacity) {
  // A table start of 0 means that no table has been made, so nothing is written.
  if (table <= 0 || capacity <= 0) return;
  std::memset(IA + table, 0, sizeof(int32_t) * static_cast<size_t>(capacity));
}

// 0 is the handle for no instance, whichever model is asked for.
int32_t CreateDllModelInstance(int32_t) { return 0; }
void DeleteDllModelInstance(int32_t& instance) { instance = 0; }
void SetDllModelProperty(int32_t, int32_t, double) {}
double GetDllModelProperty(int32_t, int32_t) { return 0.0; }
