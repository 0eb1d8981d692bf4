// The three principal stresses of a plane state (tension positive), shared by the built-in
// models and the plug-ins: the in-plane pair lo <= hi and the out-of-plane stress zz ordered
// sig1 <= sig2 <= sig3 (sig1 the major compressive stress), which of them zz is, and the
// direction of the in-plane pair; and back from ordered values to lo, hi and zz.
#pragma once

namespace principal {

// Which of the ordered stresses the out-of-plane stress is (sig2 on a tie).
enum class ZzRank { kSig1, kSig2, kSig3 };

struct Stresses {
  double sig1 = 0, sig2 = 0, sig3 = 0;
  ZzRank zz = ZzRank::kSig2;
  double cs = 1, sn = 0;  // cos and sin of twice the angle from x to the axis of lo
};

// Orders lo <= hi and zz into p (its angle terms left alone).
inline void Order(double lo, double hi, double zz, Stresses& p) {
  if (hi < zz) {
    p.zz = ZzRank::kSig3;
    p.sig1 = lo, p.sig2 = hi, p.sig3 = zz;
  } else if (zz < lo) {
    p.zz = ZzRank::kSig1;
    p.sig1 = zz, p.sig2 = lo, p.sig3 = hi;
  } else {
    p.zz = ZzRank::kSig2;
    p.sig1 = lo, p.sig2 = zz, p.sig3 = hi;
  }
}

// The in-plane pair and the out-of-plane stress of p, zz taking the value of its rank.
struct InPlaneAndZz {
  double lo, hi, zz;
};
inline InPlaneAndZz Unorder(const Stresses& p) {
  switch (p.zz) {
    case ZzRank::kSig1:
      return {p.sig2, p.sig3, p.sig1};
    case ZzRank::kSig3:
      return {p.sig1, p.sig2, p.sig3};
    case ZzRank::kSig2:
      break;
  }
  return {p.sig1, p.sig3, p.sig2};
}

}  // namespace principal
