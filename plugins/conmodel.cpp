// The base library of the plug-in models: the list of available models and the loading
// of plug-in objects. Built into each program; the width of the program's reals decides
// which plug-in objects it accepts.
#include <dlfcn.h>

#include <algorithm>
#include <string>
#include <vector>

#include "conmodel.h"

namespace {

#ifdef MURA_SINGLE
constexpr int32_t kOwnRealBytes = 4;
#else
constexpr int32_t kOwnRealBytes = 8;
#endif

std::vector<ConstitutiveModel*>& Available() {
  static std::vector<ConstitutiveModel*> list;
  return list;
}
std::vector<void*>& Handles() {
  static std::vector<void*> handles;
  return handles;
}
ConTableList* tableList = nullptr;
std::string lastError;

const char* Refuse(void* handle, std::string text) {
  if (handle != nullptr) dlclose(handle);
  lastError = std::move(text);
  return lastError.c_str();
}

}  // namespace

void SetPluginTableList(ConTableList* tables) { tableList = tables; }

const char* ConstitutiveModel::Load(const char* file, int32_t capacity) {
  const std::string name = file != nullptr ? file : "";
  if (name.empty()) return Refuse(nullptr, "no model library named");
  void* h = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) {
    const char* why = dlerror();
    return Refuse(nullptr, "cannot load model library " + name + (why != nullptr ? std::string(" (") + why + ")" : ""));
  }
  return Add(h, name.c_str(), capacity);
}

const char* ConstitutiveModel::Add(void* h, const char* file, int32_t capacity) {
  const std::string name = file != nullptr ? file : "";
  if (h == nullptr) return Refuse(nullptr, "cannot load model library " + name);
  for (void* known : Handles())
    if (known == h) return Refuse(h, "model library already loaded: " + name);
  auto header = reinterpret_cast<MuraPluginHeaderFn>(dlsym(h, kPluginHeaderSymbol));
  auto model = reinterpret_cast<MuraPluginModelFn>(dlsym(h, kPluginModelSymbol));
  const MuraPluginHeaderRecord* r = header != nullptr ? header() : nullptr;
  if (r == nullptr || model == nullptr || r->magic != kPluginMagic)
    return Refuse(h, "not a model library: " + name);
  if (r->interface != kPluginInterface)
    return Refuse(h, "model library of another interface version: " + name);
  if (r->realBytes != kOwnRealBytes)
    return Refuse(h, "model library built for the other program: " + name);
  if (r->models < 0 || r->models > capacity - NumberAvailable())
    return Refuse(h, "too many models: the table holds " + std::to_string(capacity) + ", " + name +
                         " would bring " + std::to_string(NumberAvailable() + std::max(r->models, 0)));
  std::vector<ConstitutiveModel*> found;
  for (int32_t i = 0; i < r->models; ++i) {
    ConstitutiveModel* p = model(i, tableList);
    if (p == nullptr) return Refuse(h, "model library offers a missing model: " + name);
    // A model's identifier names it in save files: a second model of the same identifier
    // (another copy of a library already loaded) is refused with its whole library.
    for (const ConstitutiveModel* known : Available())
      if (known->id == p->id)
        return Refuse(h, "model library already loaded: " + name + " (model " + p->Name() + ")");
    for (const ConstitutiveModel* other : found)
      if (other->id == p->id) return Refuse(h, "model library offers one model twice: " + name);
    found.push_back(p);
  }
  Handles().push_back(h);  // kept open: its prototypes and instances live in it
  for (ConstitutiveModel* p : found) Available().push_back(p);
  return nullptr;
}

int32_t ConstitutiveModel::NumberAvailable() { return static_cast<int32_t>(Available().size()); }

ConstitutiveModel* ConstitutiveModel::FindByIndex(int32_t i) {
  if (i < 0 || i >= NumberAvailable()) return nullptr;
  return Available()[static_cast<size_t>(i)];
}

ConstitutiveModel* ConstitutiveModel::FindByMatch(const char* name) {
  if (name == nullptr) return nullptr;
  for (ConstitutiveModel* m : Available())
    if (strcasecmp(m->Name(), name) == 0) return m;
  return nullptr;
}
