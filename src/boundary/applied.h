// Applied conditions of APPLY and INTERIOR: the item and node records, the four lists, and
// the routines that make, query, edit and evaluate their values. Word w of a record at
// index k is entry k + w (integer view unless marked real). Records are saved with the model.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "boundary/apstate.h"
#include "frame/build.h"
#include "records/gridrec.h"

namespace ai {  // AppliedItem words, 38 entries
inline constexpr int LINK = 0;    // next item of the list, 0 = last
inline constexpr int INT = 1;     // 1 INTERIOR item (one grid point or zone), 0 boundary item
inline constexpr int LOC = 2;     // axes: 0 x-y, 1 local s-n; -1 a removal item
inline constexpr int IX = 3;      // kind of component 1 (apk:: for mechanical items)
inline constexpr int HXK = 4;     // multiplier source of component 1 (aph::)
inline constexpr int HXID = 5;    // its history, table or TALO symbol
inline constexpr int IY = 6;      // kind of component 2 (mechanical items)
inline constexpr int HYK = 7;
inline constexpr int HYID = 8;
inline constexpr int QX = 9;      // quiet component 1: 2 applied by the current keyword, 1 established
inline constexpr int QY = 10;
inline constexpr int I1 = 11;     // range: first and last grid point of the chain;
inline constexpr int J1 = 12;     // INTERIOR items hold i, j, 0, 0
inline constexpr int I2 = 13;
inline constexpr int J2 = 14;
inline constexpr int HEAD = 15;   // first AppliedNode
inline constexpr int TAIL = 16;   // last AppliedNode
inline constexpr int VAL0 = 16;   // triple s (1-6): real words VAL0+s, DVX0+s, DVY0+s
inline constexpr int DVX0 = 22;
inline constexpr int DVY0 = 28;
inline constexpr int VAL2 = 18;   // real: second value of thermal and groundwater items
inline constexpr int RESV = 35;   // always 0
inline constexpr int FFSIDE = 36; // free-field side: 0 none, 1 left, 2 right
inline constexpr int AGE = 37;    // 2 made, 1 updated by the current keyword, 0 settled
inline constexpr int32_t SIZE = 38;
inline constexpr int VAL(int s) { return VAL0 + s; }
inline constexpr int DVX(int s) { return DVX0 + s; }
inline constexpr int DVY(int s) { return DVY0 + s; }
}  // namespace ai

namespace an {  // AppliedNode words, 14 entries
inline constexpr int LINK = 0;
inline constexpr int I = 1;
inline constexpr int J = 2;
inline constexpr int KX = 5;   // 1 velocity, 2 acceleration of component 1 here, else 0
inline constexpr int KY = 6;   // the same for component 2
// Real: the local axes at the grid point (written by the evaluation): with (dx, dy) along the
// chain and ds its length, SIN = -dy/ds and COS = dx/ds, so that the law of motion's turn
// (c*Fx - s*Fy, s*Fx + c*Fy) gives s along the chain and n along its left normal, as for
// tractions.
inline constexpr int SIN = 7;
inline constexpr int COS = 8;
inline constexpr int VX = 9;   // real: current velocity or acceleration of components 1 and 2
inline constexpr int VY = 10;
inline constexpr int GP = 11;  // grid record offset (GPINDEX) of the grid point
inline constexpr int RX = 12;  // real: static reactions kept when a quiet condition
inline constexpr int RY = 13;  // replaced a fixed velocity
inline constexpr int32_t SIZE = 14;
}  // namespace an

namespace isn {  // node of the integer scratch stack (PUSHINT, POPINT), 2 entries
inline constexpr int BELOW = 0;  // the node below; 0 the bottom
inline constexpr int VALUE = 1;
inline constexpr int32_t SIZE = 2;
}  // namespace isn

namespace apf {  // families of applied conditions
inline constexpr int MECH = 1;
inline constexpr int THERM = 2;
inline constexpr int GW = 3;
inline constexpr int TWOPH = 4;
}  // namespace apf

namespace apk {  // kinds of mechanical components
inline constexpr int32_t VEL = 1;
inline constexpr int32_t ACC = 2;
inline constexpr int32_t FORCE = 3;
inline constexpr int32_t TRACT = 4;   // traction or boundary stress
inline constexpr int32_t STRESS = 5;  // stress tensor (components xx, xy, yy)
inline constexpr int32_t QUIET = 6;   // template kind of the quiet keywords only
// Whether a kind acts at each grid point on its own (velocity, acceleration, force); any
// other kind given (traction, stress) acts on the segments between grid points.
inline constexpr bool AtPoint(int32_t kind) { return kind == VEL || kind == ACC || kind == FORCE; }
}  // namespace apk

namespace aph {  // multiplier sources
inline constexpr int32_t NONE = 0;
inline constexpr int32_t HISTORY = 1;
inline constexpr int32_t TABLE = 2;
inline constexpr int32_t TALO = 3;
}  // namespace aph

// Names of the load types (11 characters), rows 1-35; row 0 is blank. Rows 34 and 35 name
// thermal temperature and groundwater leakage, which the rows by family kind do not cover.
std::string LOADTYPENAME(int row);
// The load-type row of kind k of a thermal, groundwater or two-phase item.
int APLTROW(int family, int32_t kind);
// Head of the list of a family (mp.iappnt, ithpnt, igwpnt, inwpnt).
int32_t& APLHEAD(int family);
// Selects the list of a family: iapfam, its family flag (the others cleared) and iapcur.
void APLFAMILY(int family);

// ---- Node chains, boundary neighbours and the scratch stack ----
// Reverses a chain linked through word `link` in place; head becomes the former last record.
void APLREV(Real* A, int32_t* IA, int32_t& head, int32_t size, int32_t link);
int32_t APNCOUNT(Real* A, int32_t* IA, int32_t item);
void APNENDS(Real* A, int32_t* IA, int32_t item, int32_t& first, int32_t& last, int32_t& gfirst,
             int32_t& glast);
// The node before `node` in the item's chain; 0 for the first, the last when not in the chain.
int32_t APNPREV(Real* A, int32_t* IA, int32_t item, int32_t node);
// Chain of 3-word nodes (link, i, j) over the range, each new node in front: mode 1 inner
// grid points, 2 non-null zones, else every grid point. Error 9 stops the walk.
void APNCOLL(Real* A, int32_t* IA, int mode, int32_t i1, int32_t j1, int32_t i2, int32_t j2,
             int32_t& head);
// The chord the local axes of node n (after prev in its item's chain, 0 for the first) run
// along: from the node before it to the node after it (n itself at an end), or between the
// boundary neighbours of a lone node's grid point; false when a lone node has none.
bool APNCHORD(Real* A, int32_t* IA, int32_t prev, int32_t n, double& dx, double& dy);
// The two boundary neighbours of a boundary grid point; zeros elsewhere.
void GPBNDNB(Real* A, int32_t* IA, int32_t i, int32_t j, int32_t& i1, int32_t& j1, int32_t& i2,
             int32_t& j2);
void PUSHINT(Real* A, int32_t* IA, int32_t value);
int32_t POPINT(Real* A, int32_t* IA);

// ---- Value triples and multipliers ----
// Word offsets of the triple of a component into aps.iapoff.
void getapoff(int32_t component, int32_t kind, int32_t multiplied);
// Extent from (i1,j1) to (i2,j2) and the slopes of a triple with these variations.
void APSEGGEO(Real* A, int32_t* IA, int32_t i1, int32_t j1, int32_t i2, int32_t j2, double dvx,
              double dvy);
// Value of a component's triple at (x, y) over the extent left by the last APSEGGEO.
double APVALXY(Real* A, int32_t* IA, int32_t item, int32_t component, int32_t kind,
               int32_t multiplied, double x, double y);
// The value word of a component's triple alone.
double APVALPT(Real* A, int32_t* IA, int32_t item, int32_t component, int32_t kind,
               int32_t multiplied);
// Re-expresses triples given over (i1,j1)-(i2,j2) over the target's own range: all six (or
// triple `component`) of the source item, or with source 0 the parsed triple into iapoff.
void APREBASE(Real* A, int32_t* IA, int32_t source, int32_t component, int32_t i1, int32_t j1,
              int32_t i2, int32_t j2, int32_t target);
// Zeroes triple `component` of the item, or all six for component 0.
void APVZERO(Real* A, int32_t* IA, int32_t item, int32_t component);
// Multiplier of a source at a time: table, TALO function or input history; 0 without one.
void APPMULT(Real* A, int32_t* IA, int32_t kind, int32_t id, double time, double& result);

// ---- Items and lists ----
// New item in front of the list: kind 2 over the boundary path at iappth, else one node at
// (i1,j1).
void APPNEW(Real* A, int32_t* IA, int kind, int32_t& item, int32_t i1, int32_t j1, int32_t i2,
            int32_t j2, int32_t& head);
// The node of the item at the grid point of `node`, 0 when none.
void APPFIND(Real* A, int32_t* IA, int32_t item, int32_t node, int32_t& found);
// What APPFLAGS does. kSet: the item's condition takes effect, a fixing kind sets the bit
// and a freeing one clears it; kClear: a fixing kind clears it; kLeave: the item leaves the
// list worked on, and each of its grid points is fixed as the conditions the list keeps
// there give.
enum class FixityMode { kSet, kClear, kLeave };
// Fixity bits of a thermal, groundwater or two-phase item: its kind fixes its grid points
// (temperature, pp, nwpp), frees them (discharge, leakage, nwdischarge) or leaves them alone.
void APPFLAGS(Real* A, int32_t* IA, FixityMode mode, int32_t item);
// Velocity-control bits and word 38 of the grid points, rebuilt from the mechanical list.
void APPBITS(Real* A, int32_t* IA);

// ---- Editing ----
// A part whose range changes keeps the values of its grid points: its triples are re-based
// onto its new range. Where its two ends then share an x (or y) that the grid points between
// them leave while its values vary in x (y), that variation would be lost: APPSPLIT and
// APPGPDEL split such a part further, each new piece right after it in the list, until the
// ends of every piece carry the variations (the pieces of a segment condition share the
// grid point where they meet, those of a point condition do not; an item with both a point
// force and a segment condition is left as it is). APPCUT leaves its parts as cut; its
// caller keeps their variations with KeepVariation once it knows which parts stay.

// Cuts the item at up to two of its inner nodes; parts[0] is the item, parts[1..2] the new
// items in front of the list (0 when not made).
void APPCUT(Real* A, int32_t* IA, int32_t item, int32_t cut1, int32_t cut2, int32_t parts[3],
            int32_t& head);
// Splits the item at its inner grid point (i,j); the second part is newItem (0: no split).
void APPSPLIT(Real* A, int32_t* IA, int32_t item, int32_t i, int32_t j, int32_t& newItem,
              int32_t& head);
// Removes grid point (i,j) from the item (item 0 when it goes); an inner one splits it.
void APPGPDEL(Real* A, int32_t* IA, int32_t& item, int32_t i, int32_t j, int32_t& newItem,
              int32_t& head, int clearBits);
// VariationCopy copies an item before it is cut (0 when it has no variation; error 9);
// FreeVariationCopy gives the copy back. KeepVariation re-bases a kept part from the copy
// `source` of its item (0: the part's own triples, as they are), splitting it as above, new
// pieces in front of the list, until the ends of each piece carry the variations of source
// and of `other` (the copy of an item whose condition is to join the part; 0 none); pieces,
// when given, receives the part and its new pieces.
int32_t VariationCopy(Real* A, int32_t* IA, int32_t item);
void KeepVariation(Real* A, int32_t* IA, int32_t part, int32_t source, int32_t other,
                   int32_t& head, std::vector<int32_t>* pieces = nullptr);
void FreeVariationCopy(Real* A, int32_t* IA, int32_t copy);
// Mode 3 clears component c (1, 2, 3 both); mode 2 nothing; else copies component c of the
// source into the target.
void APPCOMP(Real* A, int32_t* IA, int mode, int32_t target, int32_t component, int32_t source);
// 1 when every grid point of b lies on a.
void APPSAME(Real* A, int32_t* IA, int32_t a, int32_t b, int32_t& result);
// Deletes the item; with report its grid points keep the fixity of the conditions left on
// them (APPFLAGS kLeave) and its removal lines are printed.
void APPDEL(Real* A, int32_t* IA, int32_t item, int32_t& head, int report);
// Removal lines of components (1, 2, 3 both), at (i,j) when i is not 0.
void APPRMSG(Real* A, int32_t* IA, int components, int32_t item, int32_t i, int32_t j, int marks);
// Load-type rows of the item's components; at most 8.
void APPLTYPS(Real* A, int32_t* IA, int components, int32_t item, int& count, int codes[8],
              int marks);

// ---- Combining ----
// Stores the template and parsed values of the current keyword into an item: mode 1 a new
// item, 2 an existing one that the condition joins.
void APPSET(Real* A, int32_t* IA, int mode, int32_t item);
// Merges the pending items into the list being worked on, then the corner pass and sort.
void APPMERGE(Real* A, int32_t* IA);
void APPCORN(Real* A, int32_t* IA);
// Drops tractions and stresses left on one grid point, and items left with nothing.
void APPDROP(Real* A, int32_t* IA);

// FIX bits under applied velocities. A grid point controlled by a node (word 38) owns bits
// 0x2 and 0x4 of the components the node moves; a FIX given on the other axis stays set
// beside it (x-y items only: a local-axes item takes both bits). APFIXSCAN notes, from the
// live nodes, which set bits of the controlled grid points are such FIXes, before a command
// may free nodes; APFIXBACK ends the control of grid point r: the velocity bits and local
// axes go, the FIX of the other axis stays (word 38 is left to the caller).
void APFIXSCAN(int32_t* IA);
void APFIXBACK(int32_t* IA, int32_t r);
// Forgets the noted FIXes (a pass starts with none).
void APFIXFORGET(Real* A, int32_t* IA);

// Static reactions of quiet nodes that left their items during a command, and found no
// node quiet in the same direction and axes at their grid point, wait for its end.
// APREACTPLACE gives each waiting reaction to a quiet node of the mechanical list at its
// grid point. Not to a free-field side; an x-y item takes each direction on its quiet
// component, an s-n item quiet in both directions the whole reaction, one quiet in s (n)
// only the part along that direction, as far as its x (y) reaction carries it; what finds
// no such node goes.
// APREACTFORGET drops the waiting reactions.
void APREACTPLACE(Real* A, int32_t* IA);
void APREACTFORGET(Real* A, int32_t* IA);
// A reaction (component 0 x, 1 y) of grid point gp (a GPINDEX offset) that waits for
// APREACTPLACE; 0 waits for nothing.
void AwaitReaction(int32_t gp, int component, double value);
// The static reactions in x and y that the quiet conditions of the mechanical list apply
// at grid point gp (a GPINDEX offset), as the evaluation adds them to its loads.
void QuietReactionsAt(const Real* A, const int32_t* IA, int32_t gp, double r[2]);

// PRINT apply: the applied conditions (mode from the PRINT keyword).
void PRAPPLY(Real* A, int32_t* IA, int mode);

// APPLY (mode 1) and INTERIOR (mode 2), which add applied conditions to their lists. A
// keyword that fails half-way keeps the list as far as it got.
void APPLYCMD(Real* A, int32_t* IA, int mode);
