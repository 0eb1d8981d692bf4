// Interfaces: the records, the INTERFACE command, contact mechanics, reset and cutting.
#pragma once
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
// The least end share of a glued or bonded node, as a fraction of its stretch: below it
// the share is no contact (INTLOCAT's end share).
inline constexpr double kLeastEndShare = 1e-2;

// Locates node n against the side of its target t: contact weight q, normal (nx, ny),
// contact length. Error 193 for a lone grid node. A node that loses contact hands its
// forces to a target in vertex contact with it. In small strain the sides touch where they
// are apart by no more than the interface's tolerance, tolint x the segment; so does a
// glued or bonded node in large strain, static and dynamic, its tolerance widened by the
// rounding of the joint's stored coordinates (JointScope, the same at every node), so
// that the same nodes of a joint hold in every stepping and in both precisions, at the
// origin and at map coordinates, wherever the rounding of the coordinates as typed puts
// them (a gap opened beyond the tolerance stays open). Any other
// node touches in large strain where the sides overlap. In large-strain dynamic stepping
// (DynamicLargeContact) the lengths follow the geometry continuously instead: the merged
// nodes of both sides share the overlap, the lengths of both sides sum to it, and a node
// hands its share to the other side's node it passes over a quarter of the shorter segment
// at either; a node just beyond the end of the other side keeps touching its end node while
// it holds a share; a node neither glued nor bonded also touches where the sides are apart
// by no more than 1e-9 of the segment or the rounding of the stored coordinates. The
// forces are then kept per unit length (scaled with the length, both ways), a lost contact
// drops its forces and hands nothing on, and a length that runs to 0 loses the contact. A
// glued or bonded node keeps the weight and length it had when it first touched, also
// while a bonded joint slips with bslip: its lengths do not follow the slip.
// The static rule's vertex contact: where either node ends its side, the tolerance is that
// of the longest segment at either node, so that two end nodes are in vertex contact with
// each other or neither is, and a settle's lengths sum to the overlap also where the ends
// lie closer than the tolerance of one side's segments but not of the other's. A glued or
// bonded node that comes into vertex contact with an end node t already fixed with a length
// (the grid's strain in a settle brought it within the tolerance) takes only what t leaves
// of their half of the end stretch, and no contact below the least end share.
// The end share: a node just beyond the end e of the other side shares e's half of the
// stretch from e to the next node of either side, by a share that falls linearly from a
// half of it at e to nothing at a quarter of the shorter segment at either. A glued or
// bonded node takes no more of it than e, glued or bonded and fixed with a length of its
// own (from a settle in other stepping, say), leaves of that half, and nothing of what the
// lengths a settle fixed beyond the other end of the joint hold over what their end nodes
// leave them (a node beyond an end fixed with a quarter segment in vertex contact while the
// end node holds its whole half): glued and bonded lengths sum to the overlap from the
// start as after a settle, and never count it twice. Its share below a hundredth of the
// stretch (kLeastEndShare) is no contact, in every stepping, as it would keep such a sliver
// as its length: its own share falls below that in the last 4 % of the width, and beside e
// fixed with its half at a settle what is left is half of what the grid's strain along the
// joint has added to the stretch since, a hundredth of the stretch at a strain of 2 %; a
// larger strain gives the node what is left. A node neither glued nor bonded takes its
// share whole.
void INTLOCAT(Real* A, int32_t* IA, int32_t n, int32_t t, double& q, double& nx, double& ny,
              bool glued);
// The locator works on interface ir (0: none) for the life of the scope; the interface
// reset and the contact pass open one per interface. It takes the joint's rounding, two
// units in the last place of a Real at the largest coordinate of either side (the gap that
// rounding can put between points typed on one line is below it), within which beyond the
// interface's tolerance a glued or bonded node touches, alike at every node of the joint
// and in every stepping; and the joint's shortest segment (INTLOCAT).
class JointScope {
 public:
  JointScope(Real* A, int32_t* IA, int32_t ir);
  ~JointScope();
  JointScope(const JointScope&) = delete;
  JointScope& operator=(const JointScope&) = delete;
};
// Length of a node's full contact: a quarter of the distances to its neighbours on its own
// side, or its contact length when that is larger.
double FullContactLength(Real* A, int32_t* IA, int32_t nd);
// A node neither glued nor bonded in static large strain, whose contact opens and closes as
// the sides part and meet: its grid point (or structural node) takes into its mass the
// stiffness of a full contact while it has a target, as every node does in dynamic stepping,
// since a scaled mass that jumped with each contact made or lost would bounce on a stiff
// contact for good.
bool StaticFullContact(const int32_t* IA, int32_t nd, bool glued);
// Contact forces of every interface, once per mechanical sub-step.
// In large-strain dynamic stepping a contact that closes counts only the overlap of the
// sides for its first normal increment, and no more than its target's spring bears; the
// sides touch, and the overlap counts, from where the interface's springs are pressed
// beyond the overlap (their mean). There a glued or bonded node touches within the
// tolerance of its target segment at the first pass of that stepping (the joint as it
// stands then); a contact it makes later in the run (a block landing on a glued base) is
// made within one tolerance for the whole joint, tolint x its shortest segment and its
// rounding, so that both sides are caught alike and bear from there. In static large strain a contact
// neither glued nor bonded whose spring bears nothing counts only the overlap too, so that
// a stiff contact settles. The first such pass after any other stepping hands
// the lengths over with their forces at the mean stress of what the shrinking contacts
// give up, so that forces left uneven per unit length are not scaled up. In dynamic
// stepping the tension of an unbonded, unglued contact is taken for the rounding of its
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
// Gives every node its target and locates it: mode 0 keeps the targets of glued and bonded
// nodes in contact, mode 1 searches them all. In large-strain dynamic stepping it gives the
// targets only: INTMECH locates every node, next.
int INTRESET(Real* A, int32_t* IA, int mode);
// Large-strain dynamic stepping (CONFIG dynamic, SET dyn on, SET large), where contact
// lengths follow the sliding geometry.
bool DynamicLargeContact();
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
