// The global parameter block: settings, counters, times, limits and list heads of
// every subsystem, saved and restored as one record of raw words. Every member must
// be trivially copyable (integers, Real, fixed character arrays). Each subsystem owns
// its own member record; the names below are the handles the code uses.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "records/dravrec.h"
#include "frame/build.h"
#include "records/config.h"
#include "records/contactpass.h"
#include "records/mainptrs.h"
#include "records/gridrec.h"
#include "records/group.h"
#include "records/implicit.h"
#include "records/plotview.h"
#include "records/solvecontrol.h"
#include "records/structrec.h"
#include "records/water.h"
#include "records/damping.h"
#include "records/settings.h"

struct GpbFields {
  MainPointers mp;
  ConfigRecord cfg;
  GridGlobals grd;
  SolveControl sc;
  ModelSettings mset;
  FlowSettings fset;
  DampingSettings dmp;
  RandomSeeds seeds;
  WaterSettings wat;
  GroupState grp;
  StructSettings strset;
  FreeFieldGlobals ffg;
  ImplicitState imp;
  DravTextWords dtx;
  PlotViewWords pvw;
  ContactPassWords cpw;
};

// 3375 words in mura (reals take two), 2299 in mura_sp.
inline constexpr int32_t kGpbWords = kDoubleBuild ? 3375 : 2299;

struct GlobalParameterBlock : GpbFields {
  // Up to the last whole alignment unit inside the saved words.
  unsigned char pad[kGpbWords * 4 - sizeof(GpbFields) - (kGpbWords * 4) % alignof(GpbFields)] = {};
};

// SAVE writes exactly kGpbWords words from the start of the block.
static_assert(sizeof(GpbFields) < kGpbWords * 4, "global parameter block overflows its saved size");
// The block fills its saved words up to the alignment of its reals (the last word of the
// record in mura lies past the struct and is saved as 0).
static_assert(sizeof(GlobalParameterBlock) <= kGpbWords * 4 &&
                  sizeof(GlobalParameterBlock) + alignof(GlobalParameterBlock) > kGpbWords * 4,
              "the saved block is kGpbWords words");
inline constexpr size_t kGpbBytes = sizeof(GlobalParameterBlock);

// Word offsets in the saved block of the words a save file is checked by.
namespace gpbw {
inline constexpr int32_t MFREE =
    static_cast<int32_t>((offsetof(GpbFields, mp) + offsetof(MainPointers, mfree)) / 4);
inline constexpr int32_t NX = static_cast<int32_t>((offsetof(GpbFields, grd) + offsetof(GridGlobals, izones)) / 4);
inline constexpr int32_t NY = static_cast<int32_t>((offsetof(GpbFields, grd) + offsetof(GridGlobals, jzones)) / 4);
}  // namespace gpbw
static_assert(std::is_trivially_copyable_v<GpbFields>, "the global parameter block is saved as raw words");

inline GlobalParameterBlock gpb;
inline MainPointers& mp = gpb.mp;
inline ConfigRecord& cfg = gpb.cfg;
inline GridGlobals& grd = gpb.grd;
inline SolveControl& sc = gpb.sc;
inline ModelSettings& mset = gpb.mset;
inline FlowSettings& fset = gpb.fset;
inline DampingSettings& dmp = gpb.dmp;
inline RandomSeeds& seeds = gpb.seeds;
inline WaterSettings& wat = gpb.wat;
inline GroupState& grp = gpb.grp;
inline StructSettings& strset = gpb.strset;
inline FreeFieldGlobals& ffg = gpb.ffg;
inline ImplicitState& imp = gpb.imp;
inline DravTextWords& dtx = gpb.dtx;
inline PlotViewWords& pvw = gpb.pvw;
inline ContactPassWords& cpw = gpb.cpw;
