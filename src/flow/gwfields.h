// Grid-point and zone words of a groundwater grid as the flow sub-step and the coupling
// routines reach them: one accessor per field, the corner records of a zone and the walks
// over grid points and attachments. Private to the flow folder.
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "grid/recaddr.h"
#include "interface/attach.h"
#include "records/gridrec.h"
#include "records/gpb.h"

namespace gwf {

inline Real& Word(Real* A, int32_t rs, int32_t of) { return A[rs + OPTW(of)]; }

inline Real& Pp(Real* A, int32_t rs) { return Word(A, rs, cfg.ofgpp); }
inline Real& Qsum(Real* A, int32_t rs) { return Word(A, rs, cfg.offlow); }
inline Real& PoreVol(Real* A, int32_t rs) { return Word(A, rs, cfg.ofgw3); }
inline Real& Sat(Real* A, int32_t rs) { return Word(A, rs, cfg.ofsat); }
inline Real& Qkeep(Real* A, int32_t rs) { return Word(A, rs, cfg.ofgw8); }
inline Real& Fmod(Real* A, int32_t rs) { return Word(A, rs, cfg.offmod); }
inline Real& Ften(Real* A, int32_t rs) { return Word(A, rs, cfg.ofgw10); }
inline Real& FfVol(Real* A, int32_t rs) { return Word(A, rs, cfg.ofgwfs); }
inline Real& FfDpp(Real* A, int32_t rs) { return Word(A, rs, cfg.ofgw16); }
inline Real& FfStiff(Real* A, int32_t rs) { return Word(A, rs, cfg.ofgwac); }
inline Real& GpVol(Real* A, int32_t rs) { return Word(A, rs, cfg.ofgwdv); }
inline Real& PpKeep(Real* A, int32_t rs) { return Word(A, rs, cfg.ofgw25); }
inline Real& WbScale(Real* A, int32_t rs) { return Word(A, rs, cfg.ofgw26); }
inline int32_t Inode(const int32_t* IA, int32_t rs) { return IA[rs + OPTW(cfg.ofgw6)]; }
inline int32_t FluidModel(const int32_t* IA, int32_t zs) { return IA[zs + OPTW(cfg.ofgwmod)]; }
inline int32_t FluidBlock(const int32_t* IA, int32_t zs) { return IA[zs + OPTW(cfg.ofgwblk)]; }
inline int32_t Flags(const int32_t* IA, int32_t rs) { return IA[rs + gw::FLAGS]; }

// Records of the four corners of the zone at zs: 1 = (i+1,j+1), 2 = (i,j+1), 3 = (i,j),
// 4 = (i+1,j), at index k - 1.
inline void Corners(int32_t zs, int32_t rec[4]) {
  rec[0] = zs + grd.ioffij;
  rec[1] = zs + grd.ioffj;
  rec[2] = zs;
  rec[3] = zs + grd.ioffi;
}

template <class Fn>
void EachGridPoint(Fn fn) {
  for (int32_t j = 1; j <= grd.jzones + 1; ++j)
    for (int32_t i = 1; i <= grd.izones + 1; ++i) fn(GPREC(i, j));
}

template <class Fn>
void EachZone(Fn fn) {
  for (int32_t j = 1; j <= grd.jzones; ++j)
    for (int32_t i = 1; i <= grd.izones; ++i) fn(GPREC(i, j));
}

// Tied attachments: fn(record, tied, master 1, master 2, weight 1, weight 2), records as
// grid record starts.
template <class Fn>
void EachTied(Real* A, int32_t* IA, Fn fn) {
  for (int32_t r = mp.iatpnt; r != 0; r = IA[r + atw::LINK]) {
    if (IA[r + atw::SLAVE] == 0) continue;
    fn(r, GPRECOF(IA[r + atw::SLAVE]), GPRECOF(IA[r + atw::M1]), GPRECOF(IA[r + atw::M2]),
       double(A[r + atw::W1]), double(A[r + atw::W2]));
  }
}

// Groups: fn(record) for every attach group.
template <class Fn>
void EachGroup(int32_t* IA, Fn fn) {
  for (int32_t r = mp.iatpnt; r != 0; r = IA[r + atw::LINK])
    if (IA[r + atw::SLAVE] == 0) fn(r);
}

// Members of group r: fn(grid record start).
template <class Fn>
void EachMember(int32_t* IA, int32_t r, Fn fn) {
  for (int32_t m = IA[r + atw::MEMBERS]; m != 0; m = IA[m + amw::LINK]) fn(GPRECOF(IA[m + amw::GP]));
}

// Sums over the non-null members of an attach group; their qsum is cleared.
struct GroupSums {
  int n = 0;
  bool fixed = false;
  double v = 0, pp = 0, q = 0, s = 0, m = 0, e = 0, ffvol = 0, gpvol = 0, ffdpp = 0, ffstiff = 0;
};

inline GroupSums SumGroup(Real* A, int32_t* IA, int32_t r) {
  GroupSums g;
  EachMember(IA, r, [&](int32_t rs) {
    const int32_t flags = Flags(IA, rs);
    if (flags & gf::FIXPP) g.fixed = true;
    if (flags & gf::NULLGP) return;
    ++g.n;
    g.v += PoreVol(A, rs);
    g.pp += Pp(A, rs);
    g.q += Qsum(A, rs);
    g.s += Sat(A, rs);
    g.m += Fmod(A, rs);
    g.e += Ften(A, rs);
    g.ffvol += FfVol(A, rs);
    g.gpvol += GpVol(A, rs);
    g.ffdpp += FfDpp(A, rs);
    g.ffstiff += FfStiff(A, rs);
    Qsum(A, rs) = 0;
  });
  return g;
}

// Passes the tied grid points' qsum to their masters by the weights and clears it (the
// masters carry the tied point's flow or volume change through their own update).
inline void TiedQsumToMasters(Real* A, int32_t* IA) {
  EachTied(A, IA, [&](int32_t, int32_t t, int32_t m1, int32_t m2, double w1, double w2) {
    const double q = Qsum(A, t);
    Qsum(A, m1) = static_cast<Real>(Qsum(A, m1) + q * w1);
    Qsum(A, m2) = static_cast<Real>(Qsum(A, m2) + q * w2);
    Qsum(A, t) = 0;
  });
}

// Saturation thresholds: a grid point is saturated at 0.99999 or more; desaturation by the
// mechanical response stops at 0.99998; computed saturations at or below 1e-8 become 0.
inline constexpr double kGpSaturated = 0.99999;
inline constexpr double kDesatCap = 0.99998;
inline double Tiny0(double s) { return s <= 1.0e-8 ? 0.0 : s; }
inline double Clamp01(double s) { return s < 0.0 ? 0.0 : (s > 1.0 ? 1.0 : s); }

}  // namespace gwf
