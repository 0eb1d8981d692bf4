// The plug-in model bridge: the table of available models in the main array, the live
// per-zone instances (held by handle), property and name access, the name service of the
// plug-in models, the model routine of every plug-in zone and the release of plug-in
// zones after NEW and before RESTORE.
#include <conmodel.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/mainarray.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "grid/recaddr.h"
#include "models/hyst.h"
#include "models/modelif.h"
#include "models/plugin.h"
#include "records/gridrec.h"
#include "records/gpb.h"

namespace {

// Live instances: handle h in slot h - 1; released handles are reused.
struct InstanceTable {
  // The table owns these objects. A null slot belongs to a released handle that waits in spare.
  std::vector<ConstitutiveModel*> slots;
  std::vector<int32_t> spare;
  int32_t live = 0;
};
InstanceTable& Instances() {
  static InstanceTable t;
  return t;
}

// Takes ownership of m and returns its handle, 0 for null. The handle released last is reused
// first: with 1, 2 and 3 in use, releasing 2 makes the next instance 2 and the one after it 4.
int32_t AddInstance(ConstitutiveModel* m) {
  if (m == nullptr) return 0;
  InstanceTable& t = Instances();
  ++t.live;
  if (!t.spare.empty()) {
    const int32_t h = t.spare.back();
    t.spare.pop_back();
    t.slots[static_cast<size_t>(h - 1)] = m;
    return h;
  }
  t.slots.push_back(m);
  return static_cast<int32_t>(t.slots.size());
}

// Deletes every live instance (at every pass, when no zone can hold one any more).
void ClearInstances() {
  InstanceTable& t = Instances();
  for (ConstitutiveModel*& m : t.slots) {
    delete m;
    m = nullptr;
  }
  // Numbering starts again at 1, so a handle kept from before would now name some other instance.
  t.slots.clear();
  t.spare.clear();
  t.live = 0;
}

// Prototype of plug-in model -model, from the table in the main array.
ConstitutiveModel* Prototype(int32_t model) {
  if (!ISDLLMOD(model) || idllpt <= 0) return nullptr;
  // Plug-in model numbers are negative: -1 reads the first table word, -3 the third. The word
  // holds the library index plus one, which leaves 0 to mean an empty entry.
  const int32_t entry = marr.IA[idllpt - model - 1];
  return entry > 0 ? ConstitutiveModel::FindByIndex(entry - 1) : nullptr;
}

std::string Fixed(const char* text, size_t n) {
  std::string s = text != nullptr ? text : "";
  if (s.size() > n) s.resize(n);
  return txt::Pad(s, static_cast<int>(n));
}

// Command token k as a terminated string; false when it is empty.
bool CopyPackedName(int32_t k, std::string& out) {
  const std::string_view t = TOKEN(k);
  if (t.empty()) return false;
  out.assign(t.begin(), t.end());
  return true;
}

}  // namespace

// Gives null for handle 0, a handle out of range and a released one; the functions below rely on
// this instead of checking handles themselves. The table keeps ownership, so the pointer is good
// only until the instance is deleted.
ConstitutiveModel* DllModelInstance(int32_t h) {
  const InstanceTable& t = Instances();
  if (h < 1 || static_cast<size_t>(h) > t.slots.size()) return nullptr;
  return t.slots[static_cast<size_t>(h - 1)];
}

int32_t DllInstancesLive() { return Instances().live; }

// The models are loaded before the table is filled, since the fill counts the models available at
// that moment.
void DLLTABIN(Real* A, int32_t* IA) {
  LoadOwnDllModels();
  // The main array was cleared: no zone holds an instance any more.
  ClearInstances();
  ndllmx = 100;
  int32_t t = 0;
  GETMEM(A, IA, ndllmx, t);
  if (ERRFLG()) {
    CLRERR();
    // Running out of memory is not passed on as an error: with idllpt 0, Prototype returns null
    // and no plug-in instance can be created.
    idllpt = 0;
    return;
  }
  idllpt = t;
  FillDllModelTable(IA, idllpt, ndllmx);
}

// Writes i + 1 into entry i and leaves the rest zero: three models and a capacity of 100 give 1,
// 2, 3 and 97 zeros. CPPSAV calls it again on restore, because the table read back describes the
// models of the run that saved it.
void FillDllModelTable(int32_t* IA, int32_t table, int32_t capacity) {
  if (table <= 0 || capacity <= 0) return;
  std::memset(IA + table, 0, sizeof(int32_t) * static_cast<size_t>(capacity));
  const int32_t n = std::min(ConstitutiveModel::NumberAvailable(), capacity);
  for (int32_t i = 0; i < n; ++i) IA[table + i] = i + 1;
}

// Returns 0 when the model has no prototype. Otherwise the caller must store the handle or release
// it with DeleteDllModelInstance.
int32_t CreateDllModelInstance(int32_t model) {
  const ConstitutiveModel* p = Prototype(model);
  return p != nullptr ? AddInstance(p->Create()) : 0;
}

// Zeroes the caller's own word through the reference, so a second call with it does nothing.
void DeleteDllModelInstance(int32_t& instance) {
  if (instance != 0) {
    InstanceTable& t = Instances();
    ConstitutiveModel* m = DllModelInstance(instance);
    if (m != nullptr) {
      delete m;
      t.slots[static_cast<size_t>(instance - 1)] = nullptr;
      t.spare.push_back(instance);
      --t.live;
    }
  }
  instance = 0;
}

// Copies only between instances of the same model identifier; otherwise the target silently stays
// as it was.
void CopyDllModelInstance(int32_t source, int32_t target) {
  ConstitutiveModel* s = DllModelInstance(source);
  ConstitutiveModel* d = DllModelInstance(target);
  if (s != nullptr && d != nullptr && s->id == d->id) d->Copy(s);
}

void SetDllModelProperty(int32_t instance, int32_t i, double value) {
  if (ConstitutiveModel* m = DllModelInstance(instance)) m->SetProperty(i, value);
}

double GetDllModelProperty(int32_t instance, int32_t i) {
  const ConstitutiveModel* m = DllModelInstance(instance);
  return m != nullptr ? m->GetProperty(i) : 0.0;
}

// Mode 0 reads and any other mode writes. Trailing blanks are trimmed so that padded names match;
// a read with a dead handle or an unknown name gives 0.
void AccessDllModelPropertyByName(int32_t instance, std::string_view name, double& value,
                                  int32_t mode) {
  ConstitutiveModel* m = DllModelInstance(instance);
  const std::string n = txt::TrimRight(std::string(name));
  if (mode == 0) {
    value = 0.0;
    if (m != nullptr && !m->GetPropertyValue(n.c_str(), value)) value = 0.0;
  } else if (m != nullptr) {
    m->SetPropertyValue(n.c_str(), value);
  }
}

std::string GetDllModelName(int32_t instance, int32_t length) {
  const ConstitutiveModel* m = DllModelInstance(instance);
  return Fixed(m != nullptr ? m->Name() : "", static_cast<size_t>(std::max(length, 0)));
}

int32_t GetDllModelId(int32_t instance) {
  const ConstitutiveModel* m = DllModelInstance(instance);
  return m != nullptr ? m->id : 0;
}

// The first match wins and its table position becomes the model number, so the third entry gives
// -3. Without a match model is left untouched, so the caller must test result first.
void FindDllModelById(int32_t id, const int32_t* IA, int32_t table, int32_t& model,
                      int32_t& result) {
  result = 0;
  const int32_t n = std::min(ConstitutiveModel::NumberAvailable(), ndllmx);
  for (int32_t i = 0; i < n && table > 0; ++i) {
    const int32_t entry = IA[table + i];
    const ConstitutiveModel* p = entry > 0 ? ConstitutiveModel::FindByIndex(entry - 1) : nullptr;
    if (p != nullptr && p->id == id) {
      model = -(i + 1);
      result = 1;
      return;
    }
  }
}

// Returns 1 when the query was answered and 0 when not; which of the output arguments are set
// depends on the mode.
int32_t QueryDllModelInfo(int32_t mode, int32_t& model, int32_t k, int32_t& result,
                          std::string& name, int32_t& flag) {
  const bool needsToken = mode == 2 || mode == 3 || mode == 4;
  std::string token;
  // A missing token also returns 1, but with tok.nomore set and no output argument written.
  if (needsToken && !CopyPackedName(k, token)) {
    tok.nomore = 1;
    return 1;
  }
  const ConstitutiveModel* p = Prototype(model);
  switch (mode) {
    case 1:
      if (p == nullptr) return 0;
      result = p->NumberOfProperties();
      return 1;
    case 2:
      if (p == nullptr) return 0;
      result = p->GetPropertyIndex(token.c_str());
      // Cleared whatever index came back, so the caller has to judge result; mode 3 below takes
      // only an index above 0 as found.
      tok.badtok = 0;
      return 1;
    case 3: {
      // Assumes a bad token until some model in the table knows the property name.
      tok.badtok = 1;
      const int32_t n = std::min(ConstitutiveModel::NumberAvailable(), ndllmx);
      for (int32_t i = 0; i < n; ++i) {
        const ConstitutiveModel* m = Prototype(-(i + 1));
        const int32_t at = m != nullptr ? m->GetPropertyIndex(token.c_str()) : 0;
        if (at > 0) {
          name = Fixed(m->GetPropertyName(at), 12);
          tok.badtok = 0;
          return 1;
        }
      }
      return 0;
    }
    case 4: {
      const ConstitutiveModel* found = ConstitutiveModel::FindByMatch(token.c_str());
      if (found == nullptr) {
        // The flag runs opposite to the return value: 1 means that no model matched.
        flag = 1;
        return 0;
      }
      flag = 0;
      int32_t r = 0;
      FindDllModelById(found->id, marr.IA, idllpt, model, r);
      return 1;
    }
    case 5:
      if (p == nullptr) return 0;
      name = Fixed(p->LongName(), 12);
      return 1;
    default:
      return 0;
  }
}

std::string GetDllModelStateNames(int32_t bits, int32_t model, int32_t length) {
  std::string text;
  const ConstitutiveModel* p = Prototype(model);
  if (p == nullptr) return text;
  const char* const* names = p->StateNames();
  // Bit i selects names[i], so bits = 5 lists the first and third names with a blank between.
  // Stopping at 31 keeps the shift clear of the sign bit.
  for (int32_t i = 0; i < p->NumberOfStates() && i < 31 && names != nullptr; ++i) {
    if ((bits & (1 << i)) == 0) continue;
    if (!text.empty()) text += ' ';
    text += names[i];
  }
  if (length > 0 && text.size() > static_cast<size_t>(length)) text.resize(static_cast<size_t>(length));
  return text;
}

// The zone's block has two words, the instance handle and then the state bits. Without a block or
// a live instance the call returns and leaves st alone.
void RunDllModel(Real*, int32_t* IA, int32_t blk, ModelService service, ZoneModelState& st) {
  if (blk <= 0) return;
  ConstitutiveModel* m = DllModelInstance(IA[blk]);
  if (m == nullptr) return;
  DllModelState s;
  switch (service) {
    case ModelService::kInitialise:
      s.s[0] = st.zs11;
      s.s[1] = st.zs22;
      s.s[2] = st.zs33;
      s.s[3] = st.zs12;
      // Nothing is copied back from s, so changes the model makes to these stresses are dropped.
      m->Initialize(2, &s);
      return;
    case ModelService::kStressUpdate: {
      const bool off = zpf.ioffab != 0 || zpf.ioffcd != 0;
      const int n = static_cast<int>(st.zsubno);
      // Sub-zones count from 0 for the model: normally 1 becomes 0, and with ioffab set 3 becomes
      // 0 and 4 becomes 1. The clamp keeps the cast to eight bits from wrapping.
      s.sub = static_cast<uint8_t>(std::clamp(zpf.ioffab != 0 ? n - 3 : n - 1, 0, 255));
      s.ntri = off ? 2 : 4;
      s.nover = off ? 1 : 2;
      s.state = static_cast<uint32_t>(IA[blk + 1]);
      s.area = st.zartc;
      s.zarea = st.zzarea;
      s.de[0] = st.zde11;
      s.de[1] = st.zde22;
      s.de[2] = st.zde33;
      s.de[3] = st.zde12;
      s.s[0] = st.zs11;
      s.s[1] = st.zs22;
      s.s[2] = st.zs33;
      s.s[3] = st.zs12;
      // The rotation changes sign on its way to the model.
      s.drot = -st.zdrot;
      s.w28 = zms.zw28;
      s.crdt = sc.crdt;
      s.dpp = st.zdpp;
      s.poros = st.zporos;
      s.large = sc.ilarge != 0;
      s.thermal = cfg.itherm != 0;
      s.creep = cfg.icreep != 0;
      s.flow = cfg.igwflo != 0;
      s.fluid = st.zfluid != 0.0;
      s.hfac = st.zhfac;
      // The model worked on the copy in s, so a nonzero return leaves the zone's stresses, state
      // bits and zvisc as they were.
      if (m->Run(2, &s) != 0) return;
      IA[blk + 1] = static_cast<int32_t>(s.state);
      st.zs11 = s.s[0];
      st.zs22 = s.s[1];
      st.zs33 = s.s[2];
      st.zs12 = s.s[3];
      // Same meaning as in the built-in models: 1 for an elastic step, 0 for a yielding one.
      st.zvisc = s.elastic != 0 ? 1.0 : 0.0;
      st.zdpp = s.dpp;
      return;
    }
    case ModelService::kModuli:
      mmod.cmod = m->FirstModulus();
      mmod.gmod = m->ShearModulus();
      return;
    case ModelService::kHysteresis:
      mmod.ihysok = m->SupportsHysteresis() ? 1 : 0;
      return;
    // kIsotropicStress ends here too and leaves the stresses unchanged.
    default:
      return;
  }
}

// Collects the record addresses of the plug-in zones. No grid gives true and an empty list; false
// means the sizes or a record do not fit the array, and out may then be partly filled.
bool DllZones(const int32_t* IA, const GpbFields& g, std::vector<int32_t>& out) {
  out.clear();
  // Held in 64 bits so that the products of grid sizes below cannot overflow before they are
  // compared with mfree.
  const int64_t nx = g.grd.izones, ny = g.grd.jzones, w = g.cfg.igrwid, mfree = g.mp.mfree;
  if (nx <= 0 || ny <= 0) return true;
  if (w <= gw::PROPS || (nx + 1) * (ny + 1) * w > mfree) return false;
  auto inside = [&](int64_t rs) { return rs >= 1 && rs + w - 1 <= mfree; };
  auto visit = [&](int64_t rs) {
    if (!inside(rs)) return false;
    if (ISDLLMOD(IA[rs + gw::MODEL])) out.push_back(static_cast<int32_t>(rs));
    return true;
  };
  // Rows are nx + 1 records long, one more than there are zones: with nx = 3 and w = 10, zone
  // (1,2) starts at igroff + 41.
  for (int64_t j = 1; j <= ny; ++j)
    for (int64_t i = 1; i <= nx; ++i)
      if (!visit(g.mp.igroff + ((i - 1) + (j - 1) * (nx + 1)) * w + 1)) return false;
  // Two further columns of zones lie outside the main grid; a pointer of 0 means the column does
  // not exist.
  for (int64_t col : {g.mp.ifflpt, g.mp.iffrpt}) {
    if (col == 0) continue;
    for (int64_t j = 1; j <= ny; ++j)
      if (!visit(col + (j - 1) * w + 1)) return false;
  }
  return true;
}

// Returns -1 when the grid cannot be walked, as distinct from 0 for a grid without plug-in zones.
int32_t DllZoneCount(const int32_t* IA, const GpbFields& g) {
  std::vector<int32_t> zones;
  if (!DllZones(IA, g, zones)) return -1;
  return static_cast<int32_t>(zones.size());
}

void DLLFREE(Real* A, int32_t* IA) {
  if (grd.izones <= 0 || grd.jzones <= 0) return;
  std::vector<int32_t> zones;
  DllZones(IA, gpb, zones);
  for (int32_t rs : zones) {
    const int32_t blk = IA[rs + gw::PROPS];
    if (blk > 0 && blk + 1 <= mp.mfree) {
      // The instance goes before its block, since the block holds the only handle used here to
      // reach it.
      DeleteDllModelInstance(IA[blk]);
      FREEMEM(A, IA, 2, blk);
    }
    // The zone must drop both words, or it would still point to the freed block.
    IA[rs + gw::MODEL] = gm::NULLMODEL;
    IA[rs + gw::PROPS] = 0;
  }
  HYSFREE(A, IA);
}
