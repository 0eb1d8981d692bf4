// Routines of the structural set-up and the force laws that the structural step calls,
// private to the structural subsystem.
#pragma once
#include <cstdint>

#include "frame/build.h"

// Weights of (x, y) at the corners (i,j), (i+1,j), (i+1,j+1), (i,j+1) of the zone whose
// record starts at zone; 1 when the point is outside. Reads the overlay switches from
// ioffab / ioffcd, which ZONEWGTF sets from the zone's flag word first.
int ZONEWGTF(Real* A, int32_t* IA, double x, double y, int32_t zone, double w[4]);
// Host zone of a cable or pile node (states and spring forces follow the result); thermal
// host zone of a free node.
void SNHOST(Real* A, int32_t* IA, int32_t node);
void SNHOST2(Real* A, int32_t* IA, int32_t node);
// Grid velocity at a node from the corners of its host zone; (0, 0) without a host.
void SELZVEL(Real* A, int32_t* IA, int32_t node, double& vx, double& vy);

// Bending stiffness of an element: 0 for a cable, e x i of its property otherwise.
double SELEI(const Real* A, const int32_t* IA, int32_t elem, int32_t prop);
// Prints " Structural element" with the element number before errors 37, 38 and 223.
void SELERRLN(const int32_t* IA, int32_t elem);

// Node-sum scratch of the node pass: force sums, force-magnitude sum and normaliser,
// moment sums, inverse masses.
struct NodeSumScratch {
  double fx = 0, fy = 0, r = 0, a = 0, ma = 0, mb = 0, mx = 0, my = 0, mr = 0;
  bool operator==(const NodeSumScratch&) const = default;
};
inline NodeSumScratch nss;

// Strength of a node's coupling springs: shear strength s, normal limits nmax (push) and
// tmax (pull), all per node; (nx, ny) the unit normal of the element axis. Error 186.
struct BondStrength {
  double s = 0, nmax = 0, tmax = 0;
};
BondStrength SELBOND(Real* A, int32_t* IA, int32_t node, int32_t prop, int32_t zone, double nx,
                     double ny, double lt);
// Shear and normal coupling springs of a pile node into nss.fx, fy and the host corners.
void SELPILE(Real* A, int32_t* IA, int32_t node);

// Liner: end forces in local axes, N tension positive.
struct LinerForces {
  double n = 0, v = 0, m1 = 0, m2 = 0;        // new forces
  double dn = 0, dv = 0, dm1 = 0, dm2 = 0;    // increments of the step
  double measure = 0;                         // stress measure max(|N|, |V|) of end 1
  bool dampOff = false;                       // an end has yielded: no stiffness damping
};
// Yield of one liner end: the trial (n, m) is brought back to the polygon; state in/out.
void SELLYLD(Real* A, int32_t* IA, int32_t prop, double& n, double& m, int32_t& state);
// One liner step: trial forces from the current ones (n, v, m1, m2) and the end motion.
LinerForces SELLINER(Real* A, int32_t* IA, int32_t elem, double n, double v, double m1,
                     double m2);

// Rupture of end e (1 or 2) of an element at node nd: a new node when the end is shared;
// 0 otherwise or after error 9.
int32_t SELRUPT(Real* A, int32_t* IA, int32_t elem, int end, int32_t nd);
// Runs the TALO function held by symbol sym with the arguments left in tc_arg; 0 when it
// ran, else its error is raised (TALO error 32 without a function, 36 when it issues a
// command).
int SELTALO(Real* A, int32_t* IA, int32_t sym);
// Plastic moment of a joint node from the SET pmom_func function.
void SELPMOM(Real* A, int32_t* IA, int32_t node, double& pm);

// The node pass of the structural step (abar: mean interface force-magnitude sum of the
// nodes); stops at the first error.
void SELNODES(Real* A, int32_t* IA, double abar);
// SELGSUM and the moment sums of the node (joint logic) into nss.
void SELJMOM(Real* A, int32_t* IA, int32_t node);
// Rotational law of motion of a node in hinge mode.
void SELJROT(Real* A, int32_t* IA, int32_t node);
