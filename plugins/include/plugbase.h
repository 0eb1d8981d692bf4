// Pieces shared by our own plug-in models: the entry points of a plug-in object, the
// isotropic elastic update, the in-plane principal stresses and the three ordered ones.
#pragma once
#include <cmath>

#include "conmodel.h"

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

// In-plane principal stresses of (s11, s22, s12): major smin (most compressive), minor
// smax, and the angle terms to rotate back.
struct Principal {
  double smin = 0, smax = 0, c2 = 1, s2 = 0;
};
inline Principal InPlane(const double* s) {
  Principal p;
  const double c = 0.5 * (s[0] + s[1]), d = 0.5 * (s[0] - s[1]);
  const double r = std::sqrt(d * d + s[3] * s[3]);
  p.smin = c - r;
  p.smax = c + r;
  if (r > 0) {
    p.c2 = d / r;
    p.s2 = s[3] / r;
  }
  return p;
}
// Back from principal values (smin, smax) in the plane, with the angle of p.
inline void FromPrincipal(const Principal& p, double smin, double smax, double* s) {
  const double c = 0.5 * (smin + smax), r = 0.5 * (smax - smin);
  s[0] = c + r * p.c2;
  s[1] = c - r * p.c2;
  s[3] = r * p.s2;
}

// The three principal stresses of (s11, s22, szz, s12) ordered s1 <= s2 <= s3 (s1 the most
// compressive), the in-plane angle terms, and which of them szz is (1, 2 or 3; 2 on a tie).
struct Principal3 {
  Principal plane;
  double s1 = 0, s2 = 0, s3 = 0;
  int out = 2;
};
inline Principal3 Ordered(const double* s) {
  Principal3 p;
  p.plane = InPlane(s);
  const double lo = p.plane.smin, hi = p.plane.smax, zz = s[2];
  if (hi < zz) {
    p.out = 3, p.s1 = lo, p.s2 = hi, p.s3 = zz;
  } else if (zz < lo) {
    p.out = 1, p.s1 = zz, p.s2 = lo, p.s3 = hi;
  } else {
    p.out = 2, p.s1 = lo, p.s2 = zz, p.s3 = hi;
  }
  return p;
}
// Back from ordered principal values: szz takes the value of the rank it held in p, the
// in-plane pair keeps the directions of p.
inline void FromOrdered(const Principal3& p, double s1, double s2, double s3, double* s) {
  double lo = s1, hi = s3, zz = s2;
  if (p.out == 3) {
    hi = s2, zz = s3;
  } else if (p.out == 1) {
    lo = s2, zz = s1;
  }
  FromPrincipal(p.plane, lo, hi, s);
  s[2] = zz;
}

}  // namespace plug
