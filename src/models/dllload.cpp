// Loading of plug-in model libraries: MODEL LOAD names a file; our own Finn and
// Hoek-Brown objects are loaded once per process from the program's folder, and from no
// other place. No environment variable takes part in finding them.
#include <conmodel.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "frame/text.h"
#include "models/modelif.h"
#include "models/plugin.h"
#include "platform/library.h"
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

// The loader is given the file that was opened and found regular, never the name again:
// a FIFO or a device is not waited on, whatever stands under the name meanwhile. No name
// at all is the base library's own refusal.
void Load(const std::string& name) {
  if (name.empty()) {
    Report(ConstitutiveModel::Load("", ndllmx));
    return;
  }
  std::string why;
  void* handle = OpenLibraryFile(name, RTLD_NOW | RTLD_LOCAL, why);
  if (handle == nullptr) {
    Report(("cannot load model library " + name + " (" + why + ")").c_str());
    return;
  }
  Report(ConstitutiveModel::Add(handle, name.c_str(), ndllmx));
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
    if (std::filesystem::is_regular_file(p, ec)) Load(p.string());
  }
}

void LoadDllModels(std::string_view fileName, int32_t length) {
  std::string name(fileName.substr(0, std::min<size_t>(fileName.size(), std::max(length, 0))));
  for (char& c : name)
    if (static_cast<unsigned char>(c) < ' ') c = ' ';
  name = txt::TrimRight(name);
  // A bare name is a file of the current directory, never one found on a search path.
  if (!name.empty() && name.find('/') == std::string::npos) name = "./" + name;
  Load(name);
}
