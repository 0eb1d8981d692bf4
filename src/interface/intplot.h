// The interface plot item's keywords and drawing.
#pragma once
#include <cstdint>
#include <vector>

#include "frame/build.h"

inline constexpr const char* kIfacePlotDictionary =
    "nstress sstress ndisp sdisp closure ride slip line shear id altns altss %";

// Token k as an interface plot word: 1-7 the quantities, -1 line, 6 shear, 8 id, 1 and 2
// for altns and altss (which set the alternate flag plmod.ialtst); 0 with badtok or
// nomore when the token is missing or not a word of the list ("?" lists the words).
void INTPLKEY(Real* A, int32_t* IA, int32_t k, int32_t& code);
// The interface item for interface number (0 every interface) and quantity code: error 2
// for a negative number or a code above 8; 8 the ids, with the line modifier the graph
// of codes 1-7, else the drawing on the model of codes 0-7.
void INTPLOT(Real* A, int32_t* IA, int32_t number, int32_t code);

// One entry of the distance list: an interface node (negated for side B once INTDRAW has
// marked the sides), its distance along side A and, in INTGRAPH, the node's value.
struct IfaceDistEntry {
  int32_t node = 0;
  double dist = 0;
  double value = 0;
};
using IfaceDistList = std::vector<IfaceDistEntry>;

// Quantity code (1 normal stress, 2 shear stress, 3 normal and 4 shear displacement,
// 5 closure, 6 relative shear displacement, 7 slip) at a node of side 1 (A) or 2 (B);
// 0 for node 0 or another code.
double INTNVAL(Real* A, int32_t* IA, int32_t node, int32_t code, int32_t side);
// The distance list of the first interface with that number: side A nodes 1..F by their
// length along side A, then side B nodes F+1..E placed along side A by their contact.
// F = E = 0 when no interface has the number or side A is empty.
void INTDIST(Real* A, int32_t* IA, int32_t number, int32_t code, IfaceDistList& list, int32_t& F,
             int32_t& E);

// The drawing on the model: geometry (0), value bands (1-6), slip (7).
void INTDRAW(Real* A, int32_t* IA, int32_t number, int32_t code);
// The graph of codes 1-7 against the distance along side A (number 1 and above).
void INTGRAPH(Real* A, int32_t* IA, int32_t number, int32_t code);
// The interfaces with their numbers.
void INTPLID(Real* A, int32_t* IA, int32_t number);
// The band section between entries k-1 and k (1-based) of a marked list at scale K.
void INTBAND(Real* A, int32_t* IA, const IfaceDistList& list, int32_t k, int32_t code, double scale,
             int32_t colour, int32_t style);
// The alternate stress bars of code 1 or 2 at scale K of the interfaces with the number.
void INTALT(Real* A, int32_t* IA, double scale, int32_t code, int32_t colour, int32_t style,
            int32_t number);
// One alternate bar of height h at node n against its target, on the contact the node
// would have now; nothing when the node has none.
void INTALTB(Real* A, int32_t* IA, int32_t node, double height, int32_t colour, int32_t style);
// The bar on base B1-B2 with normal m and height h: outlined, or filled with fill.
void INTRECT(Real* A, int32_t* IA, double b1x, double b1y, double b2x, double b2y, double mx, double my,
             double height, int32_t colour, int32_t style);
