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
