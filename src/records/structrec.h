// The structural records of the main array. Every record is a block from GETMEM; word k
// of a record at b is entry b + k, read either as a real or as an integer, never both.
// Word 0 of every record links to the next record of its list (0 ends it); lists are
// pushed at the head, so they run from the newest record to the oldest.
#pragma once
#include <cstdint>

#include "frame/build.h"

namespace stb {  // StructBlock: the root at istpnt, integer words
inline constexpr int NODES = 0;     // head of the node list
inline constexpr int ELEMS = 1;     // head of the element list
inline constexpr int MAXNODE = 2;   // highest node number in use
inline constexpr int MAXELEM = 3;   // highest element number given so far
inline constexpr int PROPS = 4;     // head of the property-set list
inline constexpr int SUPPORTS = 5;  // head of the support list (main supports)
inline constexpr int32_t SIZE = 7;
}  // namespace stb

namespace sn {  // StructNode words
inline constexpr int LINK = 0;
inline constexpr int NUMBER = 2;    // node number (integer)
inline constexpr int X = 3;         // position
inline constexpr int Y = 4;
inline constexpr int XVEL = 5;      // velocity (displacement per step when static)
inline constexpr int YVEL = 6;
inline constexpr int XDISP = 7;     // accumulated displacement
inline constexpr int YDISP = 8;
inline constexpr int RVEL = 9;      // rotational velocity (side 1 at a joint)
inline constexpr int ROT = 10;      // rotation (side 1 at a joint)
inline constexpr int XMASS = 11;    // stiffness sums in the set-up, then inverse masses
inline constexpr int YMASS = 12;
inline constexpr int RMASS = 13;
inline constexpr int GPI = 14;      // i, j of the tied grid point or host zone (integer)
inline constexpr int GPJ = 15;
inline constexpr int HOST = 16;     // its grid record, an offset as GPINDEX gives it (integer)
inline constexpr int XFORCE = 17;   // force sums of the step
inline constexpr int YFORCE = 18;
inline constexpr int MOMENT = 19;   // moment sum (side 1 at a joint)
inline constexpr int XUNBAL = 20;   // unbalanced force and moment of the last step
inline constexpr int YUNBAL = 21;
inline constexpr int RUNBAL = 22;
inline constexpr int KIND = 23;     // node type (integer), nt:: below
inline constexpr int PIN = 24;      // 1: transmits no moment (integer)
inline constexpr int XLOAD = 25;    // load in use: user load plus self-weight shares
inline constexpr int YLOAD = 26;
inline constexpr int MLOAD = 27;    // moment load
inline constexpr int FIXX = 28;     // fixity, 1 fixed (integer)
inline constexpr int FIXY = 29;
inline constexpr int FIXR = 30;
inline constexpr int TRIB = 31;     // tributary length
inline constexpr int AXCOS = 32;    // mean axis direction of the attached elements
inline constexpr int AXSIN = 33;
inline constexpr int SSTATE = 34;   // shear coupling spring: 1 intact, 2 yielded, 3 no host
inline constexpr int HWEIGHT = 35;  // corner weights of the host zone: 35..38
inline constexpr int SFORCE = 39;   // shear coupling-spring force
inline constexpr int NPROP = 40;    // property record of the coupling springs (integer)
inline constexpr int XDMASS = 41;   // dynamic lumped masses
inline constexpr int YDMASS = 42;
inline constexpr int RDMASS = 43;
inline constexpr int SLAVE = 44;    // slave flags (integer), sf:: below
inline constexpr int SLAVES = 45;   // master: head of its slave list; slaved in x: x master
inline constexpr int YMASTER = 46;  // slaved in y: its y master (integer)
inline constexpr int NSTATE = 47;   // normal coupling spring of a pile node (integer)
inline constexpr int NFORCE = 48;   // normal coupling-spring force
inline constexpr int GAPPOS = 49;   // pile gaps on the positive and negative side
inline constexpr int GAPNEG = 50;
inline constexpr int NDISP = 51;    // accumulated normal displacement relative to the grid
inline constexpr int NDISPSTEP = 52;
inline constexpr int MOMENT2 = 53;  // side 2 of a joint: moment sum, rotational velocity,
inline constexpr int RVEL2 = 54;    // rotation
inline constexpr int ROT2 = 55;
inline constexpr int JOINT = 56;    // joint state: 0 none, 1 rigid, 2 yielded (integer)
inline constexpr int JMOMENT = 57;
inline constexpr int JDIR = 58;
inline constexpr int CONFINE = 59;  // confining stress at the perimeter
inline constexpr int JTEMP1 = 60;
inline constexpr int JTEMP2 = 61;
inline constexpr int XULOAD = 62;   // user load (LOAD condition)
inline constexpr int YULOAD = 63;
inline constexpr int XUNBAL0 = 64;  // unbalanced force of the step before
inline constexpr int YUNBAL0 = 65;
inline constexpr int SDISP = 66;    // accumulated shear displacement relative to the grid
inline constexpr int FMEAS = 67;    // sum of force magnitudes of the step
inline constexpr int AREA = 68;     // summed cross-section areas of the attached elements
inline constexpr int IFMEAS = 69;   // summed interface contact-force magnitudes
inline constexpr int DTEMP = 70;    // temperature change since the last mechanical step
inline constexpr int HOST2 = 71;    // second host zone record (integer)
inline constexpr int OVERRIDE = 72; // 5 rockbolt, 6 liner, 7 strip, else 0 (integer)
inline constexpr int BOLTSIG = 73;  // rockbolt: zone sxx, sxy, syy, szz at first hosting
inline constexpr int BOLTCAP = 78;  // 1 once words 73..76 are captured (integer)
inline constexpr int CFACTOR = 79;  // confinement factor
inline constexpr int HNELEM = 80;   // hinge mode: elements met and their axial-force sum
inline constexpr int HAXIAL = 81;
inline constexpr int DMOMENT = 82;  // stiffness-damping moment sum at a joint
// The part of the position a stored real cannot hold (the position is X + XREST): what the
// rounding of words 3 and 4 left of the large-strain displacement increments. Always 0
// where Real is double; in single precision at large coordinates it keeps a beam's contact
// geometry to the digits of its displacements.
inline constexpr int XREST = 83;
inline constexpr int YREST = 84;
inline constexpr int32_t SIZE = 91;
}  // namespace sn

namespace nt {  // node types (StructNode word 23)
inline constexpr int32_t NONE = 0;
inline constexpr int32_t FREE = 1;  // free node of a beam or liner
inline constexpr int32_t TIED = 2;  // tied to a grid point
inline constexpr int32_t CABLE = 3;
inline constexpr int32_t PILE = 4;  // also rockbolt and strip
}  // namespace nt

namespace nov {  // node subtypes (StructNode word 72)
inline constexpr int32_t ROCKBOLT = 5;
inline constexpr int32_t LINER = 6;
inline constexpr int32_t STRIP = 7;
}  // namespace nov

namespace sf {  // slave flags (StructNode word 44)
inline constexpr int32_t MASTER = 1;   // has a slave list
inline constexpr int32_t SLAVEX = 2;   // x velocity slaved
inline constexpr int32_t SLAVEY = 4;   // y velocity slaved
}  // namespace sf

namespace sle {  // SlaveEntry, integer words
inline constexpr int LINK = 0;
inline constexpr int DIRS = 1;   // bit 0 (1) slaved in x, bit 1 (2) in y
inline constexpr int NODE = 2;   // the slave node record
inline constexpr int32_t SIZE = 3;
}  // namespace sle

namespace se {  // StructElement words
inline constexpr int LINK = 0;
inline constexpr int NUMBER = 2;   // element number (integer)
inline constexpr int END1 = 3;     // node records of the ends (integer)
inline constexpr int END2 = 4;
inline constexpr int FAMILY = 5;   // ef:: below (integer)
inline constexpr int PROPNO = 6;   // property number (integer)
inline constexpr int PROPREC = 7;  // property record, found by the set-up (integer)
inline constexpr int LENGTH = 8;
inline constexpr int SHEAR = 9;    // shear force
inline constexpr int AXIAL = 10;   // axial force, compression positive
inline constexpr int MOM1 = 11;    // end moments
inline constexpr int MOM2 = 12;
inline constexpr int COS = 13;     // axis from end 1 to end 2
inline constexpr int SIN = 14;
inline constexpr int HINGE = 15;   // hinge flag (integer)
inline constexpr int JSIDE1 = 16;  // joint side receiving the moment of end 1, end 2 (integer)
inline constexpr int JSIDE2 = 17;
inline constexpr int STRAIN = 18;  // accumulated axial strain
inline constexpr int VISITED = 19; // distribution diagrams (integer)
inline constexpr int SUBTYPE = 20; // 4 rockbolt, 5 liner, 7 strip, else 0 (integer)
inline constexpr int PSTRAIN = 21; // plastic axial strain
inline constexpr int PBEND1 = 22;  // plastic bending strain at the ends
inline constexpr int PBEND2 = 23;
inline constexpr int YIELD1 = 24;  // yield state of end 1 (liner), tensile failure (beam)
inline constexpr int YIELD2 = 25;
inline constexpr int32_t SIZE = 31;
}  // namespace se

namespace ef {  // element families (StructElement word 5)
inline constexpr int32_t BEAM = 1;   // also liner
inline constexpr int32_t CABLE = 2;
inline constexpr int32_t PILE = 3;   // also rockbolt and strip
}  // namespace ef

namespace est {  // element subtypes (StructElement word 20)
inline constexpr int32_t ROCKBOLT = 4;
inline constexpr int32_t LINER = 5;
inline constexpr int32_t STRIP = 7;
}  // namespace est

namespace spw {  // StructProperty words
inline constexpr int LINK = 0;
inline constexpr int E = 2;
inline constexpr int I = 3;
inline constexpr int AREA = 4;
inline constexpr int NUMBER = 5;   // property number (integer)
inline constexpr int EI = 6;
inline constexpr int KBOND = 7;
inline constexpr int SBOND = 8;
inline constexpr int YIELD = 9;
inline constexpr int PMOMENT = 10;
inline constexpr int DENSITY = 11;
inline constexpr int KN = 12;
inline constexpr int SPACING = 13;
inline constexpr int SFRICTION = 14;
inline constexpr int YCOMP = 15;
inline constexpr int NCOHESION = 16;
inline constexpr int PERIMETER = 17;
inline constexpr int NFRICTION = 18;
inline constexpr int NGAP = 19;
inline constexpr int NFUNCTION = 20;  // TALO symbol (integer)
inline constexpr int NTENSION = 21;
inline constexpr int HEIGHT = 22;
inline constexpr int WIDTH = 23;
inline constexpr int RADIUS = 24;
inline constexpr int THEXP = 25;
inline constexpr int SZZOFF = 26;     // integer
inline constexpr int SCTABLE = 27;    // table numbers (integer)
inline constexpr int SFTABLE = 28;
inline constexpr int CFTABLE = 29;
inline constexpr int TFSTRAIN = 30;
inline constexpr int PRATIO = 31;
inline constexpr int SHAPE = 32;
inline constexpr int SYIELD = 33;
inline constexpr int SYRESID = 34;
inline constexpr int SYCOMP = 35;
inline constexpr int THICKNESS = 36;
inline constexpr int CALWIDTH = 37;
inline constexpr int NSTRIPS = 38;
inline constexpr int STRWIDTH = 39;
inline constexpr int STRTHICK = 40;
inline constexpr int STRYIELD = 41;
inline constexpr int STRYCOMP = 42;
inline constexpr int STRKBOND = 43;
inline constexpr int STRSBOND = 44;
inline constexpr int FSTAR0 = 45;
inline constexpr int FSTAR1 = 46;
inline constexpr int SIGC0 = 47;
inline constexpr int32_t SIZE = 56;
}  // namespace spw

namespace sup {  // SupportElement words
inline constexpr int LINK = 0;     // support list (main supports only)
inline constexpr int COS = 2;      // direction n
inline constexpr int SIN = 3;
inline constexpr int PROPNO = 4;   // integer
inline constexpr int PROPREC = 5;  // integer
inline constexpr int NFORCE = 6;   // compression positive
inline constexpr int SFORCE = 7;
inline constexpr int NDISP = 8;
inline constexpr int SDISP = 9;
inline constexpr int GPPOS = 10;   // first grid record of the edge on each side (integer)
inline constexpr int GPNEG = 11;
inline constexpr int WPOS = 12;    // weight of that grid point at the crossing
inline constexpr int WNEG = 13;
inline constexpr int DIRPOS = 14;  // 0 the edge runs in i, 1 in j (integer)
inline constexpr int DIRNEG = 15;
inline constexpr int NEXTSUB = 16; // next sub-support of the group (integer)
inline constexpr int COUNT = 17;   // main record: supports in the group (integer)
inline constexpr int32_t SIZE = 18;
}  // namespace sup

// Structural settings of the global parameter block.
struct StructSettings {
  int32_t ihinge = 0;  // 1 once STRUCTURE HINGE was given: the set-up builds joints
  bool operator==(const StructSettings&) const = default;
};
