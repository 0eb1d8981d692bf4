// Zone-derived quantities shared by PRINT, plots, line profiles, histories and TALO:
// zone averages, principal stresses, strength/stress ratios, strain rates and
// increments, hydraulic head; and the zone plot scratch convention.
//
// Zone plot scratch: real words 30 and 31 of every grid record. Word 30 holds the value
// (of the zone, or of the grid point for grid-point quantities, or a vector's x part);
// word 31 holds a vector's y part or, for scalar zone values, a validity mark (0 valid,
// -1 none), honoured only while ivalchk is set.
//
// A zone is named by its record start zs = GPREC(i,j) (the entry of word 0).
#pragma once
#include <array>
#include <cstdint>

#include "frame/build.h"

// Selector of ZCONVAL (the codes PLOT stores in icntqty). Grid-point members: xvelocity,
// yvelocity, sratio, mass.
enum ZoneQuantity : int32_t {
  zqSxx = 3, zqSyy = 4, zqSxy = 5, zqMohr = 6, zqHoek = 7, zqTcont = 8, zqSandia = 9,
  zqSzz = 10, zqSdif = 11, zqPermeability = 12, zqSig1 = 29, zqSig2 = 30, zqTheta = 31,
  zqSsr = 32, zqSsi = 33, zqVsr = 34, zqVsi = 35, zqHead = 39, zqVsxx = 49, zqVsxy = 50,
  zqVsyy = 51, zqVszz = 52, zqEsxx = 53, zqEsxy = 54, zqEsyy = 55, zqEszz = 56,
  zqSratio = 57, zqMass = 58,
  // Creep velocities (grid point): codes of their own, apart from tcont and sandia.
  zqXvelocity = 59, zqYvelocity = 60,
};

// Selection flags of the current plot item (transient, never saved).
struct ZoneQuantSelect {
  int32_t icntqty = 0;  // the ZoneQuantity of the current item
  int32_t icntreq = 0;  // 1 = the drawer must call ZCONVAL first
  int32_t ivalchk = 0;  // 1 = zones whose word 31 is negative are skipped
  int32_t i3dstr = 0;   // 1 = shear strain measures in their three-dimensional form
  bool operator==(const ZoneQuantSelect&) const = default;
};
inline ZoneQuantSelect zqs;

// Strain tensor (xx, yy, zz, xy, 0, 0) of the zone last asked with ZSTRAIN kind 5 or 6.
inline std::array<double, 6> zstrten{};

// Area-weighted means of the zone's stresses over its active triangles; sets ioffab and
// ioffcd from the zone's flag word first.
struct ZoneStress {
  double sxx = 0, syy = 0, sxy = 0, szz = 0;
};
ZoneStress ZSTRAVG(Real* A, int32_t* IA, int32_t zs);

// In-plane principal values of a stress state: C = (sxx+syy)/2, R = sqrt(d^2+4 sxy^2)/2
// with d = sxx - syy floored to 1e-5 in magnitude. sig1 = C - R (most compressive),
// sig2 = C + R, theta the direction of sig2 in degrees from the x axis.
struct PrincipalStress {
  double sig1 = 0, sig2 = 0, theta = 0;
};
PrincipalStress ZPRINC(double sxx, double syy, double sxy);
// In-plane principal stress of a zone (zone start) from its area-weighted stresses: kind 2
// the larger, kind 3 its direction in degrees, any other kind the smaller. Sets ioffab and
// ioffcd.
double ZPRINS(Real* A, int32_t* IA, int32_t zone, int kind);

// Strain measure of a zone: 1 shear strain rate, 2 shear strain increment, 3 volumetric
// rate, 4 volumetric increment, 5/6 the rate/increment tensor into zstrten (result 0),
// 7/8 the three-dimensional shear rate/increment. 0 for a null zone. The caller sets
// ioffab and ioffcd of the zone first.
double ZSTRAIN(Real* A, int32_t* IA, int32_t zs, int kind);

// Strength/stress measure of the zone for the member in zqs.icntqty (tcont, mohr, hoek,
// sandia) from its stress averages; szz comes back with the pore pressure added.
void ZSRATIO(Real* A, int32_t* IA, int32_t zs, double sxx, double syy, double sxy, double& szz,
             double& value);

// Hydraulic head of the zone: yc - datum - pp / (rhow gravy); 0 when rhow or gravy is 0.
double ZHEAD(Real* A, int32_t* IA, int32_t zs);

// Fills word 30 (and word 31 where the quantity says) of every record for zqs.icntqty.
void ZCONVAL(Real* A, int32_t* IA);

// Copies the unbalanced force (words 34, 35) into words 30, 31 of every grid point.
void GPSLOTCP(Real* A, int32_t* IA);
