// Interfaces: the records, the INTERFACE command, contact mechanics, reset and cutting.
#pragma once
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "frame/build.h"

namespace irw {  // InterfaceRecord words, one record per interface, chained from intpnt
inline constexpr int NEXT = 0;     // next interface (integer), 0 ends the chain
inline constexpr int ZERO = 1;     // always 0
inline constexpr int HEADA = 2;    // first node of side A (integer)
inline constexpr int HEADB = 3;    // first node of side B (integer)
inline constexpr int BEAMA = 4;    // 1 when side A is built on beam nodes (integer)
inline constexpr int BEAMB = 5;
inline constexpr int FRIC = 6;     // friction angle, degrees
inline constexpr int COH = 7;      // cohesion
inline constexpr int TBOND = 8;    // tensile bond strength
inline constexpr int FLAGS = 9;    // flags (integer): GLUED, BSLIP
inline constexpr int ID = 10;      // number given by the user (integer)
inline constexpr int KS = 11;      // shear stiffness
inline constexpr int KN = 12;      // normal stiffness
inline constexpr int TANFRIC = 13; // tan of the friction angle, set by INTRESET
inline constexpr int TANDIL = 14;  // tan of the dilation angle
inline constexpr int SBRATIO = 15; // shear bond strength / tbond
inline constexpr int32_t SIZE = 16;
inline constexpr int32_t GLUED = 0x1;
inline constexpr int32_t BSLIP = 0x2;
}  // namespace irw

namespace inw {  // InterfaceNode words, one node per point of a side
inline constexpr int NEXT = 0;    // next node of the side (integer)
inline constexpr int ZERO = 1;    // always 0
inline constexpr int I = 2;       // column i of the grid point; beam side: node number (integer)
inline constexpr int J = 3;       // row of the grid point; 0 for a beam node (integer)
inline constexpr int REC = 4;     // grid record offset (GPINDEX), or the structural node
inline constexpr int FN = 5;      // normal force, compression positive
inline constexpr int FS = 6;      // shear force
inline constexpr int NX = 7;      // unit contact normal, out of the opposite side
inline constexpr int NY = 8;
inline constexpr int SLIP = 9;    // 1 at the shear limit or open in the last step (integer)
inline constexpr int TARGET = 10; // contact target node (integer)
inline constexpr int PREV = 11;   // previous node of the side (integer), set by INTRESET
inline constexpr int BOND = 12;   // 1 while bonded (integer)
inline constexpr int Q = 13;      // contact weight
inline constexpr int LEN = 14;    // contact length, 0 out of contact
inline constexpr int SXX = 15;    // node stresses given by INITIALIZE
inline constexpr int SXY = 16;
inline constexpr int SYY = 17;
inline constexpr int X = 18;      // node position at creation / last large-strain location
inline constexpr int Y = 19;
inline constexpr int PSHEAR = 20; // accumulated plastic shear displacement
inline constexpr int USUM = 21;   // accumulated shear displacement
inline constexpr int UNSUM = 22;  // accumulated normal displacement
inline constexpr int32_t SIZE = 23;
}  // namespace inw

namespace ipw {  // 3-word path nodes of a side being built
inline constexpr int LINK = 0;
inline constexpr int REC = 1;     // beam path: the StructNode record
inline constexpr int NUMBER = 2;  // beam path: the node number
inline constexpr int32_t SIZE = 3;
}  // namespace ipw

// Set to 1 by INTLOCAT when a contact length is written over a length of 0: the cycle
// clears it before INTMECH and rebuilds the grid-point masses when it is set after.
inline int32_t ilenchg = 0;

// Energy accounts of the contact springs, kept by INTMECH while `on` (tests and diagnostics).
// A node's springs hold Fn^2/(2 kn L) + Fs^2/(2 ks L). Each step's contact force does work on
// the grid over the mean of the relative increments before and after it (the central
// difference's own account), so that over a run
//   work + (spring - initial) + friction + opened + damping = made,
// where made is the sum of the terms below that the contact's own steps make (or take).
struct ContactLedger {
  struct Snap {  // a node at the end of its last contact step: the forces it put on the grid
    int32_t t = 0, second = 0;
    double q = 0, nx = 0, ny = 0, fn = 0, fs = 0, fdn = 0, fds = 0, energy = 0;
    bool operator==(const Snap&) const = default;
  };
  bool on = false;
  double work = 0;      // work of the contact forces (springs and dashpots) on the grid
  double spring = 0;    // energy the springs hold
  double friction = 0;  // taken by slip: the limit times each slip increment
  double opened = 0;    // taken where a contact opens in tension or a bond breaks
  double damping = 0;   // taken by the contact dashpots
  double initial = 0;   // held by each node when the ledger first met it
  // Made by the contact's own steps:
  double reset = 0;     // by the interface reset between steps (lengths, hand-overs)
  double scaled = 0;    // forces scaled with a new contact length
  double dropped = 0;   // forces dropped with a lost contact (never positive)
  double frame = 0;     // a new normal or contact point under the last step's force
  double closing = 0;   // a closing contact's first increment, where it is not the motion
  double rounding = 0;  // forces set by the rounding tolerances
  double dilation = 0;  // dilation and its reversal
  double limit = 0;     // a slip step's change beyond what friction takes
  double unexplained = 0;  // what the terms leave unexplained: the rounding of the reals
  std::unordered_map<int32_t, Snap> last;
  double Made() const {
    return reset + scaled + dropped + frame + closing + rounding + dilation + limit;
  }
  bool operator==(const ContactLedger&) const = default;
};
inline ContactLedger contactLedger;

// Adds a node to side (0 A, 1 B) of interface ir: at the side's head when atHead, else
// after `last` (the caller's running tail, 0 at the start). beam: a is a StructNode
// record; else the grid point (a, b). Error 9.
int32_t INTNDADD(Real* A, int32_t* IA, int32_t ir, int side, bool atHead, int32_t& last,
                 bool beam, int32_t a, int32_t b);
// Removes interface n (nothing when there is none).
void INTDEL(Real* A, int32_t* IA, int32_t n);
// Path chain of a beam side from the from-node to the to-node (errors 152, 46, 155, 134,
// 151, 135); the chain runs from the to-node back to the from-node.
int32_t INTBEAM(Real* A, int32_t* IA, int32_t from, int32_t to, int32_t next);

// A node that holds its contact in tension: one of a glued interface, or a bonded one.
// Once it has a length its contact is fixed (INTLOCAT) and the reset keeps its target.
inline bool GluedOrBonded(const int32_t* IA, int32_t n, bool glued) {
  return glued || IA[n + inw::BOND] == 1;
}

// ---- The contact rules ----------------------------------------------------------------
// Every rule a node follows is decided by the stepping and the node's role, as the table
// kContactRules below gives it: how near the sides must be to touch (TouchGap, AlongSlack),
// what length a contact takes (the locator, completed by ShareTheOverlap: the end rule,
// EndShare, and the lengths of open nodes), what a closing contact's first increment counts
// (ClosesFromOverlap) and what stiffness the mass passes take for it (MassLength, read by
// the grid-point masses and the structural nodes alike). A pass over an interface
// (ContactPass) carries what the rules read of the joint.
// To change a rule: change its cell and its routine here and in contactrules.cpp, then run
// the joint sweep (tools/jointsweep/) and the tests the cell names, before and after.

enum class Stepping : int8_t { kStaticSmall, kStaticLarge, kDynamicSmall, kDynamicLarge };
inline constexpr int kSteppings = 4;
// The stepping the cycle runs now (SET large, SET dyn with CONFIG dynamic).
Stepping CurrentStepping();
// Large-strain dynamic stepping, where contact lengths follow the sliding geometry.
bool DynamicLargeContact();

// A node's role, taken as its step begins: glued or bonded and fixed with a length (kHeld),
// glued or bonded without one yet (kHolding), or neither, with a length (kTouching) or
// without (kOpen).
enum class NodeRole : int8_t { kHeld, kHolding, kTouching, kOpen };
inline constexpr int kRoles = 4;

// How near a node must lie to the other side's segment to touch it (TouchGap): within the
// interface's tolerance, tolint x that segment (kTolerance); as kTolerance where the pass
// takes the joint as it stands when a stepping starts, but a contact made while the sides
// move within one tolerance for the whole joint, tolint x its shortest segment, so that
// both sides of a landing are caught alike (kJoint); where the sides overlap (kOverlap); or
// where they are apart by no more than 1e-9 of the segment and the rounding of the two
// nodes' coordinates (kOverlapOrRounding). A glued or bonded node's gap also takes the
// joint's rounding, and in large-strain dynamic stepping every gap takes the joint's
// settled offset (ContactPass).
enum class Touch : int8_t { kTolerance, kJoint, kOverlap, kOverlapOrRounding };
// The length a contact takes: the one it has (kKept); half the stretches to the nearest
// nodes of either side, a quarter in vertex contact (kHalves); the merged nodes' share of
// the overlap, continuous as the sides slide (kShared). At the ends of a joint the end rule
// of ShareTheOverlap bounds it (EndShare).
enum class Length : int8_t { kKept, kHalves, kShared };
// What the first normal increment of a contact whose spring bears nothing counts: the
// whole approach of the step (kApproach), or only the overlap of the sides and no more
// than its target's spring bears (kOverlap, ClosesFromOverlap).
enum class Closing : int8_t { kApproach, kOverlap };
// What the mass passes take for a node with a target: its own contact length and its
// target's (kOwn), or a full contact's (kFull, FullContactLength), even while it is open: in
// dynamic stepping for any node with a target, so that the step stays fit for the impact
// that closes its contact; in static stepping by how near an open node lies (MassLength),
// since a mass that jumped with each contact made or lost would bounce on a stiff contact
// for good, while a joint that stays open keeps its zones' masses.
enum class Mass : int8_t { kOwn, kFull };

struct ContactRule {
  Touch touch;
  Length length;
  Closing closing;
  Mass mass;
  const char* pinnedBy;  // the tests and sweep families that hold the cell to its rule
};

// kContactRules[stepping][role].
inline constexpr ContactRule kContactRules[kSteppings][kRoles] = {
    {// static small strain: the sides stand still; the reset every N steps locates them
     {Touch::kTolerance, Length::kKept, Closing::kApproach, Mass::kOwn,
      "JointAtRest *StaticSmall; sweep hang, rest, pull SS"},
     {Touch::kTolerance, Length::kHalves, Closing::kApproach, Mass::kOwn,
      "JointAtRest *StaticSmall, GluedEndsOffBaseNodesStaticSmall; sweep gap, ends-x SS"},
     {Touch::kTolerance, Length::kHalves, Closing::kApproach, Mass::kOwn,
      "IntMech.*; sweep stiff SS, hang-unglued SS"},
     {Touch::kTolerance, Length::kHalves, Closing::kApproach, Mass::kOwn,
      "IntMech.*; sweep gap-unglued SS"}},
    {// static large strain: every node is located every step
     {Touch::kTolerance, Length::kKept, Closing::kApproach, Mass::kOwn,
      "JointAtRest BondedAtMapCoordinatesStaticLarge; sweep pull-edge SL"},
     {Touch::kJoint, Length::kHalves, Closing::kApproach, Mass::kOwn,
      "JointAtRest GluedEndsInsideStaticLarge, GluedLandingStaticLarge; sweep ends-x, rest SL"},
     {Touch::kOverlap, Length::kHalves, Closing::kOverlap, Mass::kFull,
      "JointAtRest BlockOnBlock*, FootingBeam*, Staggered*, FrictionalBeamEnds*; "
      "AStaggeredCohesiveJoint*; sweep stiff, stagger, site SL"},
     {Touch::kOverlap, Length::kHalves, Closing::kOverlap, Mass::kFull,
      "JointAtRest BlockOnBlock*, FootingBeam*; sweep land-unglued, noclose SL"}},
    {// dynamic small strain
     {Touch::kTolerance, Length::kKept, Closing::kApproach, Mass::kFull,
      "GluedJoint.*; sweep hang DS"},
     {Touch::kTolerance, Length::kHalves, Closing::kApproach, Mass::kFull,
      "GluedJoint.*; sweep gap DS"},
     {Touch::kTolerance, Length::kHalves, Closing::kApproach, Mass::kFull,
      "DynContact.*; SlopeStop.*"},
     {Touch::kTolerance, Length::kHalves, Closing::kApproach, Mass::kFull,
      "DynContact.*"}},
    {// dynamic large strain: located every step, lengths follow the geometry
     {Touch::kTolerance, Length::kKept, Closing::kApproach, Mass::kFull,
      "JointAtRest GluedAtMap*DynamicLarge; sweep hang DL"},
     {Touch::kJoint, Length::kShared, Closing::kOverlap, Mass::kFull,
      "JointAtRest GluedLanding*; sweep land DL"},
     {Touch::kOverlapOrRounding, Length::kShared, Closing::kApproach, Mass::kFull,
      "ContactEnergy.*, SlopeStop.*, SlopeChatter.*, StaggeredBlockDynamicLarge; "
      "sweep stagger, slope-rest DL"},
     {Touch::kOverlapOrRounding, Length::kShared, Closing::kOverlap, Mass::kFull,
      "ContactEnergy.* (impacts); sweep land-unglued DL"}}};

// What a pass over one interface reads of the joint, made once per interface and pass.
struct ContactPass {
  int32_t ir = 0;            // the interface record (0: none)
  bool glued = false;
  Stepping stepping = Stepping::kStaticSmall;
  bool pooled = false;  // the first pass of large-strain dynamic stepping (LargeStrainContacts)
  // The joint as it stands when a stepping starts: the reset before stepping, and the pooled
  // pass (Touch::kJoint).
  bool typed = false;
  double tol = 0;            // the interface's tolerance, tolint
  // The joint's rounding on each axis: two units in the last place of a Real at the largest
  // magnitude of that coordinate on either side (the rounding of points typed on one line
  // puts less than that between them). A gap takes it along its own direction (Rounding).
  double roundX = 0, roundY = 0;
  double shortest = 0;       // the joint's shortest segment
  // Large-strain dynamic stepping: how much deeper the springs in contact are pressed than
  // their sides overlap, on average (SettledOffset: a model settled in small strain carries
  // its settlement in its springs, not in its coordinates); else 0.
  double offset = 0;
  // The pass for interface ir in the current stepping; a pass that locates nodes also
  // takes the joint's rounding, shortest segment and offset.
  static ContactPass For(Real* A, int32_t* IA, int32_t ir, bool locates);
  bool Large() const {
    return stepping == Stepping::kStaticLarge || stepping == Stepping::kDynamicLarge;
  }
  bool Dynamic() const {
    return stepping == Stepping::kDynamicSmall || stepping == Stepping::kDynamicLarge;
  }
  bool DynamicLarge() const { return stepping == Stepping::kDynamicLarge; }
};

// The role of node n as its step begins.
NodeRole RoleOf(const ContactPass& pass, const Real* A, const int32_t* IA, int32_t n);
inline const ContactRule& RuleOf(const ContactPass& pass, NodeRole role) {
  return kContactRules[static_cast<int>(pass.stepping)][static_cast<int>(role)];
}
// The largest part of a segment that an allowance for the rounding of stored coordinates
// may span: a joint whose coordinates round by more than that is too far from the origin for
// its segments in this program's reals (INTERFACE warns), and its allowance stops there, so
// that no node farther off than that is taken for touching.
inline constexpr double kRoundingShare = 0.1;
// What rounding of (ru, rv) on the two axes puts in a distance along the unit vector (ux,
// uy) on a segment of length l: |ux| ru + |uy| rv, but no more than kRoundingShare of l.
double Rounding(double ru, double rv, double ux, double uy, double l);
// The largest gap, along the normal (ex, ey) of a segment of length l of the other side, at
// which a node of the role touches it; (sx, sy) are the larger magnitudes of the node's and
// its target's coordinates on each axis (kOverlapOrRounding).
double TouchGap(const ContactPass& pass, NodeRole role, double l, double ex, double ey, double sx,
                double sy);
// The gap, as a fraction of the segment, that Touch::kOverlapOrRounding still takes for
// touching; to it comes the rounding of the coordinates (CoordRounding).
inline constexpr double kTouchShare = 1e-9;
// How far the rounding of stored coordinates of magnitudes (sx, sy) on the two axes may put a
// point off the line it was generated on (a few units in the last place of Real), along the
// unit vector (ux, uy) on a segment of length l.
double CoordRounding(double sx, double sy, double ux, double uy, double l);
// How far beyond the end of a segment of length l and direction (dx, dy) (along it) a node
// of the role still lies on it, or how near its target it is in vertex contact (with l the
// longest segment at either node): within the tolerance, and for a glued or bonded node
// also the joint's rounding along that direction.
double AlongSlack(const ContactPass& pass, NodeRole role, double l, double dx, double dy);
// Whether the joint's rounding (ContactPass) spans more than kRoundingShare of a segment of
// interface ir, along or across it.
bool JointTooFarOut(Real* A, int32_t* IA, int32_t ir);
// Warns, naming interface ir, when both its sides are given and it is JointTooFarOut.
void WarnIfTooFarOut(Real* A, int32_t* IA, int32_t ir);

// The least end share of a glued or bonded node, as a fraction of its stretch: below it
// the share is no contact (EndShare).
inline constexpr double kLeastEndShare = 1e-2;
// The end share of a glued or bonded node beside an end node t of the other side: its own
// share of the stretch from t to the next node of either side, but no more than what t,
// fixed with a length lt of its own, leaves of their half, and less the excess that
// lengths a settle fixed beyond the joint's other end hold; 0 (no contact) when that is
// below kLeastEndShare of the stretch: such a sliver would be its length for good.
// excess() is asked only where the share is above that least share.
template <class Excess>
double EndShare(double share, double stretch, double lt, Excess excess) {
  double len = lt != 0 ? std::min(share, 0.5 * stretch - lt) : share;
  if (len > kLeastEndShare * stretch) len -= excess();
  return len > kLeastEndShare * stretch ? len : 0.0;
}
// Whether the first normal increment of node n's contact counts only the overlap of the
// sides (Closing::kOverlap), its role taken as its step begins.
bool ClosesFromOverlap(const ContactPass& pass, NodeRole role);
// Length of a node's full contact: a quarter of the distances to its neighbours on its own
// side, or its contact length when that is larger.
double FullContactLength(Real* A, int32_t* IA, int32_t nd);
// The length whose stiffness (times kn and ks) the mass passes add for node n and for its
// target: the full contact's (Mass::kFull) while n has a target (in static stepping, of an
// open contact whose target bears nothing, the share of it that falls linearly from all
// where the sides touch to none at the tolerance of the other side's segment), else their contact lengths; 0 for the
// target without one. The grid-point masses (solver/gpmass.cpp) and the
// structural nodes (structure/selinit.cpp) both read it.
void MassLength(const ContactPass& pass, Real* A, int32_t* IA, int32_t n, double& own,
                double& target);

// Locates node n against the side of its target t in the pass: contact weight q, normal
// (nx, ny), contact length (Length of the node's rule); touching by TouchGap, AlongSlack.
// Error 193 for a lone grid node. In static stepping a node that loses contact hands its
// forces to a target in vertex contact with it.
// kHalves: the node on a segment takes half the stretches to the nearest node of either
// side each way; in vertex contact a quarter of the stretches beside it, where either node
// ends its side of a glued or bonded joint with the tolerance of the longest segment at
// either node (the two end nodes are in vertex contact with each other or neither is) and
// the end share beside an end node fixed with a length (the end is never counted twice).
// kShared: the merged nodes of both sides share the overlap, the lengths of both sides sum
// to it, and a node hands its share to the other side's node it passes over a quarter of
// the shorter segment at either; a node just beyond the end of the other side keeps
// touching its end node while it holds a share (the end share for a glued or bonded node,
// less what lengths fixed at a settle beyond the joint's other end hold over what their end
// nodes leave them). The forces are then kept per unit length (scaled with the length, both
// ways; the pooled pass hands them over itself; in large strain a length the hand-over grows
// keeps its force), a lost contact drops its forces and hands nothing on, and a length
// that runs to 0 loses the contact. A glued or bonded node keeps the weight and length it
// had when it first touched (kKept), also while a bonded joint slips with bslip.
void INTLOCAT(const ContactPass& pass, Real* A, int32_t* IA, int32_t n, int32_t t, double& q,
              double& nx, double& ny);

// A node of a pass over an interface: its role as the pass began; lost when the pass took
// away the contact the locator gave it.
struct PassNode {
  int32_t n = 0;
  NodeRole role = NodeRole::kOpen;
  bool lost = false;
  double gift = 0;  // the length it took for the other side's open nodes
};
// Once the locator has placed every node of an interface in the pass, the lengths it gave
// are completed by what only the pass as a whole sees. The end rule (Length::kHalves): a
// node in vertex contact with an end node t of the other side, or lying beyond t on its
// segment, takes its EndShare of the end stretch beside what t holds now, whichever branch
// caught it, so an end is never counted twice. In large strain, where a node neither glued
// nor bonded is open within a stretch the sides touch (no farther from the other side's
// segment than the tolerance, the segment's nodes bearing), those nodes take the length it
// would hold, by its weight on the segment (in static stepping also where it lies just
// beyond the end of the other side, whose end node is in vertex contact with it): the
// lengths carry the whole overlap however the sides' nodes lie.
void ShareTheOverlap(const ContactPass& pass, Real* A, int32_t* IA, std::vector<PassNode>& nodes);

// Where node n lies against the side of its target t, as the locator sees it, without
// changing anything (the locator's geometry; the drawings read it too).
struct ContactGeometry {
  enum class Where : int8_t { kNone, kSeg1, kSeg2, kVertex };
  Where where = Where::kNone;
  bool lone = false;   // a grid node without neighbours against a grid side (error 193)
  bool facing = true;  // false: the sides turn away from each other at n
  double px = 0, py = 0, tx = 0, ty = 0;  // n and t
  // Segment 1 from t to its next node nn, segment 2 from its previous node pp to t: length,
  // unit direction (from t), unit normal, n's abscissa from t and its gap along the normal;
  // a: n lies on the segment (within AlongSlack), b: it touches it (TouchGap, or pressed).
  int32_t nn = 0, pp = 0;
  double l1 = 0, d1x = 0, d1y = 0, e1x = 0, e1y = 0, s1 = 0, h1 = 0;
  double l2 = 0, d2x = 0, d2y = 0, e2x = 0, e2y = 0, s2 = 0, h2 = 0;
  bool a1 = false, b1 = false, a2 = false, b2 = false;
  int32_t own = 0, ownPrev = 0;  // n's neighbours on its own side, at distances dn and dp
  double dn = 0, dp = 0;
  double ax = 0, ay = 0, bx = 0, by = 0, lc = 0;  // the vertex chord, pp (or t) to nn (or t)
};
void LocateGeometry(const ContactPass& pass, NodeRole role, const Real* A, const int32_t* IA,
                    int32_t n, int32_t t, ContactGeometry& g);

// Contact forces of every interface, once per mechanical sub-step: in large strain every
// node is located first (its rule's touch and length), then takes its law. A closing
// contact of Closing::kOverlap counts only the overlap of the sides for its first normal
// increment, and no more than its target's spring bears, measured from where the springs
// are pressed beyond the overlap (the pass's offset): an impact or a touch makes no energy,
// and a stiff contact settles. The first pass of large-strain dynamic stepping after any
// other stepping hands the lengths over with their forces at the mean stress of what the
// shrinking contacts give up, so that forces left uneven per unit length are not scaled
// up. In dynamic stepping the tension of an unbonded, unglued contact is taken for the rounding of its
// geometry, and set to 0 without opening it: in large strain wherever its sides are apart
// by no more than they touch, whatever left the tension (a shear reversal taking back
// dilation too); in small strain only in a step that parts them, by no more than the
// rounding of its normal gives as it slips. Any other tension opens it as the law has it,
// in small strain also one left by a shear reversal taking back dilation in a step that
// does not part the sides; a glued or bonded contact keeps its tension, and static stepping
// takes the law as it stands. In dynamic stepping a contact whose grid point (or structure) has
// Rayleigh stiffness damping has a dashpot, ContactDamping over the time step times the
// elastic increment: normal while the contact bears, shear while it does not slip.
void INTMECH(Real* A, int32_t* IA);
// Stiffness-proportional damping factor of node n's contact springs in dynamic stepping:
// the Rayleigh stiffness term of its grid point (of the structures for a beam node), 0
// without one. Its dashpot force is that factor over the time step times the elastic
// increment of the step.
double ContactDamping(Real* A, int32_t* IA, int32_t n);
// The largest ContactDamping of the nodes of every interface (0 without interfaces).
double ContactDampingMax(Real* A, int32_t* IA);
// Gives every node its target and locates it (the pass shares the overlap): mode 0 keeps
// the targets of glued and bonded nodes in contact, mode 1 searches them all; typed: the
// joint as it stands before stepping (not the resets while stepping). In large-strain
// dynamic stepping it gives the targets only: INTMECH locates every node, next.
int INTRESET(Real* A, int32_t* IA, int mode, bool typed = true);
// Trims, splits and deletes interfaces next to null zones before stepping (error 9). After
// a change it relocates the nodes and rebuilds the grid-point masses with the mass pass it
// is handed (the solver's, which sits above this layer).
void INTCUT(Real* A, int32_t* IA, void (*masses)(Real* A, int32_t* IA));
// Clears the contact of every node of the list that targets m.
void INTCLRC(Real* A, int32_t* IA, int32_t head, int32_t m);
// Structural node records about to be freed: the interface nodes on them are removed from
// the ends of their sides; an interface left with a gap or a side of fewer than two nodes
// is deleted with a warning.
void DropDeletedStructNodes(Real* A, int32_t* IA, std::vector<int32_t> gone);
// Current distance between two interface nodes.
double INTNDIST(Real* A, int32_t* IA, int32_t a, int32_t b);

// Checks and marks the attached grid points before stepping (errors 54 and 201).
void ATTCHECK(Real* A, int32_t* IA);
// Moves the forces of the attached grid points to their masters after the law of motion.
void ATTFORCE(Real* A, int32_t* IA);

// The path along connected beam elements from node first to node last, through node next
// first when it is not 0: a chain of beam path nodes whose head is the last node. The caller
// frees it with FREELIST(head, 3, 0). Errors 152, 46, 155, 134, 151, 135, 9.
void INTBEAM(Real* A, int32_t* IA, int32_t first, int32_t last, int32_t next, int32_t& head);

// INTERFACE n with the sides, their paths and the properties of an interface.
void INTCMD(Real* A, int32_t* IA);
// A beam side (0 A, 1 B) of interface ir whose left, where it makes contact, sees nothing of
// the other side: each node of either side lying across the other finds the other on the
// beam side's right, or touching it and running the same way. False for a grid side, which
// has its material on its right, and while a side is missing.
bool BeamSideFacesAway(const Real* A, const int32_t* IA, int32_t ir, int side);
// Warns, naming the interface and its beam side to reverse, when a beam side faces away.
void WarnIfSidesFaceAway(const Real* A, const int32_t* IA, int32_t ir);
