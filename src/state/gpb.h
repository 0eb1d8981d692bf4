// The global parameter block: settings, counters, times, limits and list heads of
// every subsystem, saved and restored as one record of raw words. Every member must
// be trivially copyable (integers, Real, fixed character arrays). Each subsystem owns
// its own member record; the names below are the handles the code uses.
#pragma once
#include <cstdint>
#include <type_traits>

#include "frame/build.h"
#include "frame/config.h"
#include "frame/mainptrs.h"
#include "records/gridrec.h"
#include "records/group.h"
#include "records/solvecontrol.h"
#include "records/structrec.h"
#include "records/water.h"
#include "state/damping.h"
#include "state/settings.h"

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
};

// 3375 words in mura (reals take two), 2299 in mura_sp.
inline constexpr int32_t kGpbWords = kDoubleBuild ? 3375 : 2299;

struct GlobalParameterBlock : GpbFields {
  unsigned char pad[kGpbWords * 4 - sizeof(GpbFields)] = {};
};

// SAVE writes exactly kGpbWords words from the start of the block.
static_assert(sizeof(GpbFields) < kGpbWords * 4, "global parameter block overflows its saved size");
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
