// The handle table of the hysteresis objects, the entry points of the numerical part,
// and the release of every zone's object.
#include "frame/alloc.h"
#include "records/gridrec.h"
#include "grid/recaddr.h"
#include "models/hyst.h"
#include "models/hysttab.h"
#include "models/saverec.h"
#include "records/gpb.h"

// Ties integer handles to damping objects that the table owns, so that a zone word can refer to
// one. Add takes a released handle before it grows the slots, and Remove feeds that stack. The
// entry points look the handle up on each call, and those that replace a zone's object write the
// new handle back through their reference.
int32_t HystTable::Add(std::unique_ptr<HystDamping> obj) {
  ++live_;
  if (!spare_.empty()) {
    const int32_t h = spare_.back();
    spare_.pop_back();
    slots_[static_cast<size_t>(h - 1)] = std::move(obj);
    return h;
  }
  slots_.push_back(std::move(obj));
  return static_cast<int32_t>(slots_.size());
}

HystDamping* HystTable::Get(int32_t h) const {
  if (h < 1 || static_cast<size_t>(h) > slots_.size()) return nullptr;
  return slots_[static_cast<size_t>(h - 1)].get();
}

void HystTable::Remove(int32_t h) {
  // The test keeps a handle from entering spare_ twice, which would let two later Adds share one
  // slot.
  if (Get(h) == nullptr) return;
  slots_[static_cast<size_t>(h - 1)].reset();
  spare_.push_back(h);
  --live_;
}

// Handles start again at 1 afterwards, so a word kept from before could name a new object.
void HystTable::Clear() {
  slots_.clear();
  spare_.clear();
  live_ = 0;
}

void HYSTRESET() { hysttab.Clear(); }

double UpdateHystPlane(int32_t h, double de11, double de22, double de12) {
  HystDamping* o = hysttab.Get(h);
  return o != nullptr ? o->UpdatePlane(de11, de22, de12) : 1.0;
}

double UpdateHystAxi(int32_t h, double de11, double de22, double de12, double de33) {
  HystDamping* o = hysttab.Get(h);
  return o != nullptr ? o->UpdateAxi(de11, de22, de12, de33) : 1.0;
}

void SetHystModel(int32_t& h, int32_t m, double c0, double c1, double c2, double c3) {
  // Releasing first puts the old slot on top of spare_, so a live handle 3 comes back as 3.
  DeleteHystObject(h);
  auto o = std::make_unique<HystDamping>();
  o->SetModel(m, c0, c1, c2, c3);
  h = hysttab.Add(std::move(o));
}

void DeleteHystObject(int32_t& h) {
  if (h == 0) return;
  hysttab.Remove(h);
  h = 0;
}

void CopyHystObject(int32_t& dst, int32_t src) {
  const HystDamping* o = hysttab.Get(src);
  // The old dst is overwritten without a release, so it must not be the last handle to a live
  // object.
  dst = o != nullptr ? hysttab.Add(o->Clone()) : 0;
}

double GetHystValue(int32_t h, int32_t k) {
  const HystDamping* o = hysttab.Get(h);
  return o != nullptr ? o->Value(k) : 0.0;
}

int WriteHystObject(int32_t h) {
  if (h == 0) return 0;
  const HystDamping* o = hysttab.Get(h);
  if (o == nullptr || saveio == nullptr) return 1;
  return o->Write(*saveio);
}

int ReadHystObject(int32_t& h) {
  if (h == 0) return 0;
  auto o = std::make_unique<HystDamping>();
  HystDamping* obj = o.get();
  // The incoming word is only replaced, not released. Storing before reading leaves h owning the
  // object even if the read fails.
  h = hysttab.Add(std::move(o));
  if (saveio == nullptr) return 1;
  return obj->Read(*saveio);
}

int SAVWINT(int32_t v) { return saveio != nullptr ? saveio->WriteInt(v) : 1; }
int SAVWDBL(double v) { return saveio != nullptr ? saveio->WriteDouble(v) : 1; }
int SAVRINT(int32_t& v) { return saveio != nullptr ? saveio->ReadInt(v) : 1; }
int SAVRDBL(double& v) { return saveio != nullptr ? saveio->ReadDouble(v) : 1; }

void HYSFREE(Real*, int32_t* IA) {
  const int32_t nx = grd.izones, ny = grd.jzones;
  if (nx <= 0 || ny <= 0 || cfg.idynam == 0) return;
  const int32_t hw = OPTW(cfg.ofhyst);
  // Null zones too: MODEL null leaves a zone its object.
  for (int32_t j = 1; j <= ny; ++j)
    for (int32_t i = 1; i <= nx; ++i) DeleteHystObject(IA[GPREC(i, j) + hw]);
  for (int32_t col : {mp.ifflpt, mp.iffrpt}) {
    if (col == 0) continue;
    // With col 1000 and igrwid 50, row 3 has its word at 1101 + hw.
    for (int32_t j = 1; j <= ny; ++j) DeleteHystObject(IA[col + (j - 1) * cfg.igrwid + 1 + hw]);
  }
}
