// The plug-in model interface: the base class of every plug-in constitutive model, the
// save object through which a model's state goes into save files, the table list through
// which a model reads the program's x-y tables, and the entry points of a plug-in object.
//
// A plug-in object (a shared object built against this header alone) exports
// MuraPluginHeader and MuraPluginModel; the base library (conmodel.cpp, linked into the
// program) loads it with dlopen, checks its header and keeps its prototypes in the list
// of available models. Everything a model needs is inline here, so a plug-in object
// resolves no symbol of the program.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <strings.h>
#include <vector>

// Version of this interface; a plug-in object built against another one is refused.
inline constexpr int32_t kPluginInterface = 1;
inline constexpr uint32_t kPluginMagic = 0x4d555250u;  // "MURP"

// The record handed to a model's initialise and run operations; in double precision in
// both programs. Offsets in bytes are fixed (see the static_asserts below).
struct DllModelState {
  uint8_t sub = 0;      // sub-zone index from 0 among the active triangles
  uint8_t ntri = 0;     // active triangles: 2 or 4
  uint8_t nover = 0;    // overlays: 1 or 2
  uint8_t pad0 = 0;
  uint32_t state = 0;   // state bits of the zone (in and out)
  double area = 0;      // area of the current triangle
  double zarea = 0;     // area of the whole zone
  double de[6] = {};    // strain increments 11 22 33 12, then two zeros
  double s[6] = {};     // stresses 11 22 33 12 (in and out), then two zeros
  double unused1[6] = {};
  double drot = 0;      // rotation increment, sign reversed
  double unused2[3] = {};
  double w28 = 0;
  double crdt = 0;      // creep time step
  double dpp = 0;       // pore-pressure change (in and out)
  double poros = 0;     // porosity term
  double unused3 = 0;
  uint8_t large = 0, thermal = 0, creep = 0, flow = 0;
  uint8_t elastic = 0;  // out: not 0 when the call was elastic
  uint8_t fluid = 0;    // not 0 when the zone's fluid takes the returned dpp as pore pressure
  uint8_t pad1[10] = {};
  double hfac = 1.0;    // shear-modulus factor of hysteretic damping
};
static_assert(offsetof(DllModelState, state) == 4);
static_assert(offsetof(DllModelState, area) == 8);
static_assert(offsetof(DllModelState, zarea) == 16);
static_assert(offsetof(DllModelState, de) == 24);
static_assert(offsetof(DllModelState, s) == 72);
static_assert(offsetof(DllModelState, drot) == 168);
static_assert(offsetof(DllModelState, w28) == 200);
static_assert(offsetof(DllModelState, crdt) == 208);
static_assert(offsetof(DllModelState, dpp) == 216);
static_assert(offsetof(DllModelState, poros) == 224);
static_assert(offsetof(DllModelState, large) == 240);
static_assert(offsetof(DllModelState, elastic) == 244);
static_assert(offsetof(DllModelState, fluid) == 245);
static_assert(offsetof(DllModelState, hfac) == 256);

// A model's state on its way into or out of a save file: identifier, a second integer
// kept for the model, nD reals and nI integers.
class ModelSaveObject {
 public:
  explicit ModelSaveObject(bool saving) : saving_(saving) {}
  bool Saving() const { return saving_; }
  void Initialize(int32_t nd, int32_t ni) {
    nD = nd > 0 ? nd : 0;
    nI = ni > 0 ? ni : 0;
    d.assign(static_cast<size_t>(nD), 0.0);
    i.assign(static_cast<size_t>(nI), 0);
  }
  int32_t id = 0;
  int32_t second = 0;
  int32_t nD = 0;
  int32_t nI = 0;
  std::vector<double> d;
  std::vector<int32_t> i;

 private:
  bool saving_;
};

// The program's x-y tables as a model sees them; a handle names a table found once.
class ConTableList {
 public:
  virtual ~ConTableList() = default;
  // Null and the handle when table number exists, else a text and handle 0.
  virtual const char* FindTable(int32_t table, int32_t& handle) = 0;
  virtual int ValueAt(int32_t handle, double x, double& y) = 0;
  virtual int SlopeAt(int32_t handle, double x, double& slope) = 0;
};

class ConstitutiveModel {
 public:
  // First data field: the model's identifier, which save files record.
  int32_t id;

  ConstitutiveModel(int32_t ident, const char* const* props, int32_t nprops,
                    const char* const* states, int32_t nstates)
      : id(ident), props_(props), nprops_(nprops), states_(states), nstates_(nstates) {}
  ConstitutiveModel(const ConstitutiveModel&) = default;
  ConstitutiveModel& operator=(const ConstitutiveModel&) = default;

  // The list of available models (base library).
  // Loads a plug-in object; null on success, else a text saying why it was refused. At
  // most capacity models may be available afterwards.
  static const char* Load(const char* file, int32_t capacity = 100);
  // As Load, for a plug-in object the program has opened itself (a dlopen handle, which a
  // refusal closes); file names it in the texts.
  static const char* Add(void* handle, const char* file, int32_t capacity = 100);
  static int32_t NumberAvailable();
  static ConstitutiveModel* FindByIndex(int32_t i);
  // The first available model whose name matches (case-insensitive), else null.
  static ConstitutiveModel* FindByMatch(const char* name);

  int32_t NumberOfProperties() const { return nprops_; }
  // 1-based index of a property (case-insensitive), 0 when the model has none of that name.
  int32_t GetPropertyIndex(const char* name) const {
    for (int32_t k = 0; k < nprops_; ++k)
      if (strcasecmp(props_[k], name) == 0) return k + 1;
    return 0;
  }
  const char* GetPropertyName(int32_t i) const { return i >= 1 && i <= nprops_ ? props_[i - 1] : ""; }
  bool GetPropertyValue(const char* name, double& value) const {
    const int32_t k = GetPropertyIndex(name);
    value = k > 0 ? GetProperty(k) : 0.0;
    return k > 0;
  }
  bool SetPropertyValue(const char* name, double value) {
    const int32_t k = GetPropertyIndex(name);
    if (k > 0) SetProperty(k, value);
    return k > 0;
  }
  int32_t NumberOfStates() const { return nstates_; }

  // Virtual operations, in this order.
  virtual ~ConstitutiveModel() = default;
  virtual const char* Name() const = 0;
  virtual const char* LongName() const = 0;
  virtual void Reserved1() {}
  virtual const char* const* StateNames() const { return states_; }
  virtual double GetProperty(int32_t i) const = 0;
  virtual ConstitutiveModel* Create() const = 0;
  virtual double FirstModulus() const = 0;
  virtual double ShearModulus() const = 0;
  virtual void Reserved2() {}
  virtual void Reserved3() {}
  virtual void Reserved4() {}
  virtual void SetProperty(int32_t i, double value) = 0;
  virtual void Copy(const ConstitutiveModel* other) = 0;
  virtual void Initialize(int32_t dim, DllModelState* s) = 0;
  virtual int32_t Run(int32_t dim, DllModelState* s) = 0;
  virtual void SaveRestore(ModelSaveObject* o) = 0;
  virtual void Reserved5() {}
  virtual bool SupportsHysteresis() const { return false; }

 private:
  const char* const* props_;
  int32_t nprops_;
  const char* const* states_;
  int32_t nstates_;
};

// What a plug-in object says of itself.
struct MuraPluginHeaderRecord {
  uint32_t magic;      // kPluginMagic
  int32_t interface;   // kPluginInterface
  int32_t realBytes;   // width of the reals of the program it was built for (8 or 4)
  int32_t models;      // number of prototypes it offers
};

// Entry points of a plug-in object.
extern "C" {
using MuraPluginHeaderFn = const MuraPluginHeaderRecord* (*)();
using MuraPluginModelFn = ConstitutiveModel* (*)(int32_t i, ConTableList* tables);
}
inline constexpr const char* kPluginHeaderSymbol = "MuraPluginHeader";
inline constexpr const char* kPluginModelSymbol = "MuraPluginModel";

// The program's table list, given to every plug-in object when it is loaded (base library).
void SetPluginTableList(ConTableList* tables);
