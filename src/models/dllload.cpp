// Loading of plug-in model libraries: MODEL LOAD names a file; our own Finn and
// Hoek-Brown objects are loaded once per process from the program's folder, and from no
// other place. No environment variable takes part in finding them.
#include <conmodel.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "frame/text.h"
#include "models/modelif.h"
#include "models/plugin.h"
#include "platform/inputfile.h"
#include "platform/terminal.h"

namespace {

#ifdef MURA_SINGLE
constexpr const char* kSuffix = "_sp.so";
#else
constexpr const char* kSuffix = ".so";
#endif

// The folder of the running program.
std::filesystem::path ProgramDir() {
  std::string buf(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  buf.resize(static_cast<size_t>(n));
  return std::filesystem::path(buf).parent_path();
}

void Report(const char* text) {
  if (text != nullptr) ConWrite(std::string("    *** Error: ") + text + "\n");
}

}  // namespace

void LoadOwnDllModels() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  HqConTableListInit();
  const std::filesystem::path dir = ProgramDir();
  if (dir.empty()) return;
  for (const char* model : {"finn", "hoek"}) {
    std::error_code ec;
    const std::filesystem::path p = dir / (std::string("muraplug_") + model + kSuffix);
    if (std::filesystem::is_regular_file(p, ec)) Report(ConstitutiveModel::Load(p.c_str(), ndllmx));
  }
}

void LoadDllModels(std::string_view fileName, int32_t length) {
  std::string name(fileName.substr(0, std::min<size_t>(fileName.size(), std::max(length, 0))));
  for (char& c : name)
    if (static_cast<unsigned char>(c) < ' ') c = ' ';
  name = txt::TrimRight(name);
  // A bare name is a file of the current directory, never one found on a search path.
  if (!name.empty() && name.find('/') == std::string::npos) name = "./" + name;
  // A FIFO or a device is never handed to the loader, which would wait on it.
  if (NotARegularFile(name)) {
    Report(("cannot load model library " + name + " (not a regular file)").c_str());
    return;
  }
  Report(ConstitutiveModel::Load(name.c_str(), ndllmx));
}
