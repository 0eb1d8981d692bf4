// The grid record: one per grid point (i,j), also carrying zone (i,j). Word k of
// the record of (i,j) is entry GPREC(i,j) + k of the main array.
#pragma once
#include <cstdint>

#include "frame/build.h"

namespace gw {  // grid-record words
inline constexpr int X = 0;        // x base; x = word 0 + word 1
inline constexpr int XLS = 1;      // x movement accumulated in large strain
inline constexpr int Y = 2;        // y base; y = word 2 + word 3
inline constexpr int YLS = 3;
inline constexpr int XVEL = 4;
inline constexpr int YVEL = 5;
inline constexpr int SIG = 6;      // triangle t: sxx 6+3t, sxy 7+3t, syy 8+3t
inline constexpr int SZZ = 18;     // szz of triangles A..D: 18..21
inline constexpr int PP = 22;      // zone pore pressure
inline constexpr int RMASS = 23;   // reciprocal of the grid-point mass
inline constexpr int XDISP = 24;
inline constexpr int YDISP = 25;
inline constexpr int DENS = 26;    // zone density
inline constexpr int MODEL = 27;   // zone model number (integer)
inline constexpr int FLAGS = 28;   // flag word (integer)
inline constexpr int PROPS = 29;   // zone property block (integer)
inline constexpr int XFORCE = 30;  // force sums of the current step
inline constexpr int YFORCE = 31;
inline constexpr int SCRATCH = 30;  // words 30, 31: listing and plot scratch between steps
inline constexpr int XLOAD = 32;   // constant loads
inline constexpr int YLOAD = 33;
inline constexpr int XUNBAL = 34;  // unbalanced forces of the last step
inline constexpr int YUNBAL = 35;
inline constexpr int XAPPF = 36;   // time-varying applied forces
inline constexpr int YAPPF = 37;
inline constexpr int APPREC = 38;  // applied-condition record (integer)
inline constexpr int FMEAS = 39;   // sum of force measures
inline constexpr int FNORM = 40;   // quarter areas of the surrounding non-null zones
inline constexpr int FRATIO = 41;  // unbalanced-force ratio
inline constexpr int DAMPK = 42;   // damping kind (integer): 2 combined, 3 Rayleigh, else local
inline constexpr int DAMPC = 43;   // local damping coefficient
inline constexpr int GROUP = 44;   // group record (integer)
inline constexpr int TRI_SXX(int t) { return 6 + 3 * t; }
inline constexpr int TRI_SXY(int t) { return 7 + 3 * t; }
inline constexpr int TRI_SYY(int t) { return 8 + 3 * t; }
inline constexpr int TRI_SZZ(int t) { return 18 + t; }
}  // namespace gw

namespace gf {  // flag bits of word 28
inline constexpr int32_t SELECTED = 0x1;
inline constexpr int32_t FIXX = 0x2;
inline constexpr int32_t FIXY = 0x4;
inline constexpr int32_t NULLGP = 0x8;
inline constexpr int32_t OFFAB = 0x10;
inline constexpr int32_t OFFCD = 0x20;
inline constexpr int32_t STRUCT = 0x40;
inline constexpr int32_t MARKED = 0x80;
inline constexpr int32_t ATTACHED = 0x100;
inline constexpr int32_t FIXPP = 0x200;
inline constexpr int32_t NOFLUID = 0x400;
inline constexpr int32_t FIXTEMP = 0x800;
inline constexpr int32_t NOTHERM = 0x1000;
inline constexpr int32_t QUIETX = 0x2000;
inline constexpr int32_t QUIETY = 0x4000;
inline constexpr int32_t LOCALAX = 0x8000;
inline constexpr int32_t FIXSAT = 0x10000;
inline constexpr int32_t FIXNWPP = 0x20000;
inline constexpr int32_t SEEPAGE = 0x40000;
// Grid points the law of motion skips: null, carried by a structural node, attached.
inline constexpr int32_t NOMOTION = NULLGP | STRUCT | ATTACHED;  // 0x148
// Bits that the TALO flag-word variable replaces; it keeps the others.
inline constexpr int32_t TALOBITS =
    FIXX | FIXY | OFFAB | OFFCD | MARKED | FIXPP | FIXTEMP | FIXSAT | FIXNWPP | SEEPAGE;  // 0x70AB6
// Flag word of every grid point made by GRID: null, no fluid zone.
inline constexpr int32_t GRIDINIT = NULLGP | NOFLUID;  // 0x408
static_assert(NOMOTION == 0x148 && TALOBITS == 0x70AB6 && GRIDINIT == 0x408);
}  // namespace gf

namespace gm {  // zone model numbers of word 27
inline constexpr int32_t NULLMODEL = 1;
}  // namespace gm

// Grid globals (part of the global parameter block).
struct GridGlobals {
  int32_t izones = 0;  // nx; 0 while no grid exists
  int32_t jzones = 0;  // ny
  int32_t igpts = 0;   // nx+1
  int32_t jgpts = 0;   // ny+1
  int32_t ioffi = 0;   // distance (i,j) -> (i+1,j): w
  int32_t ioffj = 0;   // (i,j) -> (i,j+1): (nx+1) w
  int32_t ioffij = 0;  // (i,j) -> (i+1,j+1): (nx+2) w
  bool operator==(const GridGlobals&) const = default;
};
