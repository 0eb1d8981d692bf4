// The failure-surface graph: zone stress states (compression positive) against the
// Mohr-Coulomb or Hoek-Brown envelope of the SET strength values, in principal-stress or
// shear-normal space.
#pragma once
#include <cstdint>

#include "frame/build.h"

// Keywords of the last fail item; FAILOPT clears them before it reads the line.
struct FailPlotOptions {
  int32_t principal = 0;   // major against minor principal stress (else shear against normal)
  int32_t triangle = 0;    // the sub-triangle states too
  int32_t hoek = 0;        // Hoek-Brown envelope (else Mohr-Coulomb)
  int32_t ubiquitous = 0;  // normal and shear stress on the joint plane
  bool operator==(const FailPlotOptions&) const = default;
};
inline FailPlotOptions fpo;

// The fail item of PLOT: k is the position of the last token used before it (the item word
// or its last modifier); on return the last keyword read. Sets the token bound of PLOT where
// the zone range begins. Error 128 for ubiquitous with principal or hoek.
void FAILOPT(Real* A, int32_t* IA, int32_t& k);
// Legend, zone points, graph frame and envelope.
void FAILPLOT(Real* A, int32_t* IA);
// The graph range before its frame is drawn: an empty range (no zone point) taken as the
// origin, FAILLIM, the origin taken in, and in shear-normal space the smaller range widened
// towards the larger.
void FAILRANGE();
// Friction angle the envelope is drawn for (degrees): the SET value, with an angle whose
// tangent is unbounded (90 degrees and its odd multiples) taken 5 degrees nearer zero.
double FailFriction();
