// Services of the structural-elements subsystem used by the grid, the solver and the
// other subsystems. The record layouts are in records/structrec.h.
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "records/structrec.h"

// Element kinds as STRUCTURE names them ("liner" is taken as shotcrete).
namespace sk {
inline constexpr int32_t BEAM = 1;
inline constexpr int32_t CABLE = 2;
inline constexpr int32_t PILE = 3;
inline constexpr int32_t ROCKBOLT = 4;
inline constexpr int32_t SHOTCRETE = 5;
inline constexpr int32_t LINER = 6;
inline constexpr int32_t STRIP = 7;
}  // namespace sk

// What a kind gives its elements and the untyped nodes it reaches.
struct ElementKind {
  int32_t family;    // element word 5
  int32_t subtype;   // element word 20
  int32_t nodeType;  // node word 23
  int32_t override;  // node word 72
  int32_t sstate;    // node word 34 (0: left alone)
  int32_t nstate;    // node word 47 (0: left alone)
};
// The row of kind code 1..7 (6 gives the shotcrete row).
const ElementKind& KindRow(int32_t kind);

// Node-search tolerance: 1e-4 when the root record is made, raised by element creation to
// 1e-5 of the larger coordinate span of the element's ends; never saved.
struct StructWork {
  Real sntol = static_cast<Real>(1.0e-4);
  bool operator==(const StructWork&) const = default;
};
inline StructWork stw;
// After RESTORE: the tolerance from the restored elements alone, so that node matching
// does not depend on what the program ran before.
void SntolRebuild(Real* A, int32_t* IA);
// Raises sntol for an element between two points.
void SntolRaise(double x1, double y1, double x2, double y2);

// Places node at (x, y): the stored position words, and in the rest words what they cannot
// hold of it.
inline void SetStructPosition(Real* A, int32_t node, double x, double y) {
  A[node + sn::X] = static_cast<Real>(x);
  A[node + sn::Y] = static_cast<Real>(y);
  A[node + sn::XREST] = static_cast<Real>(x - A[node + sn::X]);
  A[node + sn::YREST] = static_cast<Real>(y - A[node + sn::Y]);
}

// First node of the node list; 0 when there are no structural elements.
int32_t SNFIRST(Real* A, int32_t* IA);
// The node numbered n; 0 when none.
int32_t SNFIND(Real* A, int32_t* IA, int32_t n);
// The newest node within sntol of (x, y); 0 when none.
int32_t SNNEAR(Real* A, int32_t* IA, double x, double y);
// The structural node tied to grid point (i,j); 0 when none.
int32_t SNGRID(Real* A, int32_t* IA, int32_t i, int32_t j);
// The property set numbered p; 0 when none.
int32_t SELPFIND(Real* A, int32_t* IA, int32_t p);
// Gives an untyped node the words of the kind; a new node (status 2) is then pushed on the
// node list with the next free number. Returns the node's number.
int32_t SNTYPE(Real* A, int32_t* IA, int32_t node, int32_t kind, int status, int32_t number);

// Mean force measure of the structural nodes, set by the structural step (0 without
// structures); the force ratio takes it as its reference when it is larger.
inline double selmean = 0;
// Force ratio of an unbalanced force F with the mean force measure m, its normaliser n
// and the reference r (raised to selmean when a structural reference exists).
double FRATIO(double f, double m, double n, double& r);

// Structural set-up before stepping (error 214) and initialisation after it and after
// every rebuild of the grid-point masses (error 38).
void SELSETUP(Real* A, int32_t* IA);
void SELINIT(Real* A, int32_t* IA);
// One mechanical step of every structural element; updates unbmax, ratmax and selmean.
void SELSTEP(Real* A, int32_t* IA);
// Temperatures of the structural nodes after the zone loop; their changes cleared after
// the structural step (CONFIG thermal).
void SNTEMP(Real* A, int32_t* IA);
void SNTZERO(Real* A, int32_t* IA);

// Connected-structure numbers: STRUCID numbers every element afresh; STRUCNUM gives the
// number of an element number (0 when none).
void STRUCID(Real* A, int32_t* IA);
int32_t STRUCNUM(int32_t element);
// The numbers of the last STRUCID, for the state registry.
struct StateObject;
StateObject StructureIdState();
// Value of element quantity q (7..21, the codes of the structure plot) at the two ends.
void SVALUE(Real* A, int32_t* IA, int32_t element, int q, double& v1, double& v2);
// Element-data tables (unit 1: forces per unit spacing as stored), PRINT piles and hinges.
void PRELBEAM(Real* A, int32_t* IA, int unit);
void PRELCAB(Real* A, int32_t* IA, int unit);
void PRELPILE(Real* A, int32_t* IA, int unit);
void PRELBOLT(Real* A, int32_t* IA, int unit);
void PRELLIN(Real* A, int32_t* IA, int unit);
void PRELSTR(Real* A, int32_t* IA);

// Supports: the end points of a support (end 1 on the positive side) from the current
// grid-point positions; its placement between the nearest boundary crossings on either
// side of (x, y) along (c, s), false when one side has none; the property records of
// every support before stepping (error 37); the force law of every step.
void SUPPENDS(Real* A, int32_t* IA, int32_t s, double& x1, double& y1, double& x2,
              double& y2);
void SUPPROP(Real* A, int32_t* IA);
void SUPPFORC(Real* A, int32_t* IA);

// Section values of every property set: area and second moment from the radius, or from
// height and width when both are given.
void SELSECT(Real* A, int32_t* IA);
// Strength reduction by v of the property sets used by cables: the friction tangent and
// the bond cohesion; fifteen is set to 1 when a cohesion reaches 0 with the friction
// angle below 5 degrees.
void SELFOSRED(Real* A, int32_t* IA, double v, int32_t& fifteen);

// PRINT listings of the structures (k: the keyword's position in, the last token consumed out).
void PRSTRUC(Real* A, int32_t* IA, int& k);
void PRPILE(Real* A, int32_t* IA);
void PRHINGE(Real* A, int32_t* IA);

// STRUCTURE, which makes structural nodes and elements and sets their properties, supports
// and hinges.
void STRUCMD(Real* A, int32_t* IA);
