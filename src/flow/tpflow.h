// Two-phase flow: the option fields of a tpflow grid, the laws shared by its routines, the
// gravity terms of the flow sub-step, and the routines of the time step, the flow sub-step
// and the mechanical coupling.
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "records/gpb.h"

namespace tpf {

inline Real& Word(Real* A, int32_t rs, int32_t of) { return A[rs + OPTW(of)]; }

// Grid-point fields.
inline Real& Pw(Real* A, int32_t rs) { return Word(A, rs, cfg.ofgpp); }
inline Real& Pn(Real* A, int32_t rs) { return Word(A, rs, cfg.oftp2); }
inline Real& Qsum(Real* A, int32_t rs) { return Word(A, rs, cfg.offlow); }
inline Real& Qsum2(Real* A, int32_t rs) { return Word(A, rs, cfg.oftp4); }
inline Real& PoreVol(Real* A, int32_t rs) { return Word(A, rs, cfg.ofgw3); }
inline Real& Sat(Real* A, int32_t rs) { return Word(A, rs, cfg.ofsat); }
inline Real& Rsat(Real* A, int32_t rs) { return Word(A, rs, cfg.ofsres); }
inline Real& Qkeep(Real* A, int32_t rs) { return Word(A, rs, cfg.ofgw8); }
inline Real& Qkeep2(Real* A, int32_t rs) { return Word(A, rs, cfg.oftp36); }
inline Real& Ften(Real* A, int32_t rs) { return Word(A, rs, cfg.ofgw10); }
inline Real& Kw(Real* A, int32_t rs) { return Word(A, rs, cfg.offmod); }
inline Real& Kn(Real* A, int32_t rs) { return Word(A, rs, cfg.offmod2); }
inline Real& Vga(Real* A, int32_t rs) { return Word(A, rs, cfg.ofvgn); }
inline Real& Vgpcw(Real* A, int32_t rs) { return Word(A, rs, cfg.oftp19); }
inline Real& Vgpcnw(Real* A, int32_t rs) { return Word(A, rs, cfg.oftp20); }
inline Real& Vgp0(Real* A, int32_t rs) { return Word(A, rs, cfg.ofvgp); }
// Zone fields: mobility tensor, porosity, viscosity ratio, conductance matrix (lower
// triangle column by column: M11 M21 M31 M41 M22 M32 M42 M33 M43 M44), corner shares.
inline Real& Wk11(Real* A, int32_t zs) { return Word(A, zs, cfg.oftp12); }
inline Real& Wk12(Real* A, int32_t zs) { return Word(A, zs, cfg.oftp13); }
inline Real& Wk22(Real* A, int32_t zs) { return Word(A, zs, cfg.oftp14); }
inline Real& Poro(Real* A, int32_t zs) { return Word(A, zs, cfg.oftpor); }
inline Real& Visrat(Real* A, int32_t zs) { return Word(A, zs, cfg.oftp16); }
inline Real* Mat(Real* A, int32_t zs) { return &Word(A, zs, cfg.oftp22); }
inline Real* Cshare(Real* A, int32_t zs) { return &Word(A, zs, cfg.ofgwwt); }

// Word of M(r,c) (rows and columns 1 to 4) in the stored lower triangle.
inline constexpr int MWORD(int r, int c) {
  return r >= c ? (c - 1) * (10 - c) / 2 + (r - c) : (r - 1) * (10 - r) / 2 + (c - r);
}

// A grid point is saturated at 0.99999 or more.
inline constexpr double kSaturated = 0.99999;

// Effective saturation (Sw - Sr) / (1 - Sr).
double Effective(double sw, double sr);
// Capillary pressure at saturation sw: p0 when m = 1 or p0 = 0; else 0 when saturated
// (step: sw >= 0.99999; set-up: Se = 1); else p0 max(Se^(-1/m) - 1, 0)^(1-m) with Se held
// in [secap, 1].
double Capillary(double sw, double sr, double m, double p0, bool step);
// Slope c0 of the capillary pressure used by the grid-point update (0 when p0 = 0, m = 1
// or saturated).
double CapSlope(double sw, double sr, double m, double p0);
// Relative permeabilities: wetting at upstream saturation su, non-wetting at upstream
// non-wetting saturation sn (SET gardner chooses the wetting law).
double Krw(double su, double sr, double m, double pcw);
double Krn(double sn, double sr, double m, double pcnw);
// One grid point's term of the undrained two-phase stiffness of a zone (saturation s,
// residual sr, wetting and non-wetting moduli k1 and k2, exponent m, scale p0); the zone
// takes minus the mean of its points' terms times kappa/n.
double UndrainedTerm(double s, double sr, double k1, double k2, double m, double p0);

}  // namespace tpf

// Gravity terms of the two-phase flow sub-step: gravity present, and gravity times the
// wetting (rhow) and the non-wetting (rhonw) fluid densities.
struct TpGravity {
  int32_t igrav = 0;
  double wgx = 0, wgy = 0;
  double nwgx = 0, nwgy = 0;
  bool operator==(const TpGravity&) const = default;
};
inline TpGravity tpgrav;

// ftmp.q := M ftmp.p with the stored conductance matrix of zone zs.
void TPZQMAT(Real* A, int32_t* IA, int32_t zs);
// Wetting and non-wetting corner flows of zone zs added to qsum and qsum2 of its corners
// (needs tpgrav).
void TPZFLOW(Real* A, int32_t* IA, int32_t zs);
// Specific discharge (qx, qy) of zone zs for phase 1 (wetting) or any other value
// (non-wetting); the corners' accumulators are left as they were. Needs tpgrav.
void ZQFLOW2(Real* A, int32_t* IA, int32_t zs, double& qx, double& qy, int phase);
// Sets only the wetting gravity terms (present when gravity and rhow are non-zero), as the
// TALO discharge variables do before ZQFLOW2.
void TPGRAVW();

// One grid record's share of the two-phase routines, for the free-field columns: the
// set-up clamps of TPFINIT; the flow sub-step update from its net outflows qsum and qsum2
// (qkeep and qkeep2 follow; no flow totals); the mechanical update from the volume change
// in qsum (as TPMECH: skipped with a fixed wetting pressure).
void TPPTINIT(Real* A, int32_t* IA, int32_t rs);
void TPPTFLOW(Real* A, int32_t* IA, int32_t rs, double dt);
void TPPTMECH(Real* A, int32_t* IA, int32_t rs);
