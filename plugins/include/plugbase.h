// Pieces shared by our own plug-in models: the entry points of a plug-in object, the
// isotropic elastic update and the three ordered principal stresses.
#pragma once
#include <cmath>

#include "conmodel.h"
#include "principal.h"

#ifdef MURA_SINGLE
#define MURA_PLUGIN_REAL_BYTES 4
#else
#define MURA_PLUGIN_REAL_BYTES 8
#endif

// The entry points of a plug-in object, looked up by name when it is loaded.
extern "C" {
__attribute__((visibility("default"))) const MuraPluginHeaderRecord* MuraPluginHeader();
__attribute__((visibility("default"))) ConstitutiveModel* MuraPluginModel(int32_t i,
                                                                          ConTableList* t);
}

// Defines the entry points of a plug-in object offering the prototypes of the array
// `protos` (ConstitutiveModel* const[]), which live as long as the object.
#define MURA_PLUGIN_ENTRIES(protos, tables)                                                 \
  extern "C" __attribute__((visibility("default"))) const MuraPluginHeaderRecord*          \
  MuraPluginHeader() {                                                                     \
    static const MuraPluginHeaderRecord h{kPluginMagic, kPluginInterface,                  \
                                          MURA_PLUGIN_REAL_BYTES,                          \
                                          static_cast<int32_t>(sizeof(protos) / sizeof(protos[0]))}; \
    return &h;                                                                             \
  }                                                                                        \
  extern "C" __attribute__((visibility("default"))) ConstitutiveModel* MuraPluginModel(    \
      int32_t i, ConTableList* t) {                                                        \
    tables = t;                                                                            \
    if (i < 0 || i >= static_cast<int32_t>(sizeof(protos) / sizeof(protos[0]))) return nullptr; \
    return protos[i];                                                                      \
  }

namespace plug {

// Plane-strain isotropic elastic increment (tension positive, de12 in tensor form).
inline void Elastic(double k, double g, const double* de, double* s) {
  const double a1 = k + 4.0 * g / 3.0, a2 = k - 2.0 * g / 3.0;
  s[0] += a1 * de[0] + a2 * (de[1] + de[2]);
  s[1] += a1 * de[1] + a2 * (de[0] + de[2]);
  s[2] += a1 * de[2] + a2 * (de[0] + de[1]);
  s[3] += 2.0 * g * de[3];
}

// The three principal stresses of (s11, s22, szz, s12) ordered sig1 <= sig2 <= sig3 (sig1
// the most compressive), which of them szz is, and the direction of the in-plane pair.
inline principal::Stresses Ordered(const double* s) {
  principal::Stresses p;
  const double c = 0.5 * (s[0] + s[1]), d = 0.5 * (s[0] - s[1]);
  const double r = std::sqrt(d * d + s[3] * s[3]);
  // The angle terms of the axis of hi, negated; an isotropic pair puts hi along x.
  p.cs = -1, p.sn = -0.0;
  if (r > 0) {
    p.cs = -d / r;
    p.sn = -s[3] / r;
  }
  principal::Order(c - r, c + r, s[2], p);
  return p;
}
// Back to (s11, s22, szz, s12): szz takes the value of its rank, the in-plane pair keeps
// the direction of p.
inline void FromOrdered(const principal::Stresses& p, double* s) {
  const auto [lo, hi, zz] = principal::Unorder(p);
  const double c = 0.5 * (lo + hi), r = 0.5 * (hi - lo);
  const double c2 = -p.cs, s2 = -p.sn;  // the angle terms of the axis of hi
  s[0] = c + r * c2;
  s[1] = c - r * c2;
  s[2] = zz;
  s[3] = r * s2;
}

// The tension cut-off of our plug-ins: sig3 to the tensile strength, sig1 and sig2 by the
// elastic share a2 / a1 of the cut; the call is marked plastic, in tension now and past.
inline void TensionCut(double a1, double a2, double tens, principal::Stresses& p,
                       DllModelState* s) {
  const double d = p.sig3 - tens;
  p.sig1 -= d * a2 / a1;
  p.sig2 -= d * a2 / a1;
  p.sig3 = tens;
  s->state |= 2u | 8u;
  s->elastic = 0;
}

}  // namespace plug
