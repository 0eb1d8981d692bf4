// Plug-in "hoekbrown": generalised Hoek-Brown strength (compression positive)
//   p1 = p3 + hb_sci * (hb_mb * p3 / hb_sci + hb_s)^hb_a
// with a tension cut-off at the envelope's apex p3 = -hb_s hb_sci / hb_mb. The shear flow
// keeps the volume (no dilation): the return moves p1 and p3 towards each other by the
// same amount, onto the curved envelope itself, and p2 stays. A trial beyond the cut-off
// whose return path passes the cut-off above the apex returns in shear alone; any other
// is cut first and then, where it is still outside the envelope, returned in shear.
#include <algorithm>
#include <cmath>

#include "plugbase.h"

namespace {

ConTableList* tables = nullptr;

enum Prop { kBulk = 1, kShear, kSci, kMb, kS, kA };
const char* const kProps[] = {"bulk", "shear", "hb_sci", "hb_mb", "hb_s", "hb_a"};
const char* const kStates[] = {"shear-n", "tension-n", "shear-p", "tension-p"};

class HBModel : public ConstitutiveModel {
 public:
  explicit HBModel(bool) : ConstitutiveModel(1002, kProps, 6, kStates, 4) { p_[kA - 1] = 0.5; }
  const char* Name() const override { return "hoekbrown"; }
  const char* LongName() const override { return "Hoek-Brown"; }
  double GetProperty(int32_t i) const override { return i >= 1 && i <= 6 ? p_[i - 1] : 0.0; }
  void SetProperty(int32_t i, double v) override {
    if (i >= 1 && i <= 6) p_[i - 1] = v;
  }
  ConstitutiveModel* Create() const override { return new HBModel(*this); }
  double FirstModulus() const override { return p_[kBulk - 1] + 4.0 * p_[kShear - 1] / 3.0; }
  double ShearModulus() const override { return p_[kShear - 1]; }
  void Copy(const ConstitutiveModel* o) override { *this = *static_cast<const HBModel*>(o); }
  void Initialize(int32_t, DllModelState*) override {}
  int32_t Run(int32_t, DllModelState* s) override {
    const double k = p_[kBulk - 1], g = p_[kShear - 1] * s->hfac;
    const double sci = p_[kSci - 1], mb = p_[kMb - 1];
    if (s->sub == 0) s->state &= ~3u;
    plug::Elastic(k, g, s->de, s->s);
    s->elastic = 1;
    if (!(sci > 0) || !(mb > 0)) return 0;
    const double a1 = k + 4.0 * g / 3.0, a2 = k - 2.0 * g / 3.0;
    // Yield on the three principal stresses (szz, the hoop stress in axisymmetry, among them).
    principal::Stresses p = plug::Ordered(s->s);
    const double tens = p_[kS - 1] * sci / mb;
    if (p.sig3 > tens && p.sig1 + p.sig3 >= 2.0 * tens) plug::TensionCut(a1, a2, tens, p, s);
    const double d = ShearReturn(-p.sig1, -p.sig3, tens);
    if (d > 0) {
      p.sig1 += d;
      p.sig3 -= d;
      s->state |= 1u | 4u;
      s->elastic = 0;
    }
    if (p.sig3 > tens) plug::TensionCut(a1, a2, tens, p, s);
    plug::FromOrdered(p, s->s);
    return 0;
  }
  void SaveRestore(ModelSaveObject* o) override {
    if (o->Saving()) {
      o->id = id;
      o->second = 1;
      o->Initialize(6, 0);
      for (int i = 0; i < 6; ++i) o->d[static_cast<size_t>(i)] = p_[i];
    } else if (o->nD >= 6) {
      for (int i = 0; i < 6; ++i) p_[i] = o->d[static_cast<size_t>(i)];
    }
  }
  bool SupportsHysteresis() const override { return true; }

 private:
  // The amount d by which the shear return moves p1 down and p3 up (compression positive)
  // onto the envelope, 0 where (p1, p3) is inside it: between the cut-off (p3 + d >= -tens)
  // and p1 - d = p3 + d, the root of
  //   F(d) = base(d) - ((p1 - p3 - 2 d) / hb_sci)^(1 / hb_a),
  //   base(d) = hb_mb (p3 + d) / hb_sci + hb_s,
  // which rises with d and keeps a moderate slope where the envelope is steep (base near
  // 0). Newton's method, kept inside the bracket (a bisection where a step would leave
  // it), stops once the step, or the error its curvature leaves, is below the tolerance.
  // Where hb_a is not above 0 it bisects on hb_sci base^hb_a - (p1 - p3 - 2 d).
  double ShearReturn(double p1, double p3, double tens) const {
    const double sci = p_[kSci - 1], mb = p_[kMb - 1], hs = p_[kS - 1], a = p_[kA - 1];
    double lo = std::max(0.0, -tens - p3), hi = 0.5 * (p1 - p3);
    if (!(hi > lo)) return 0.0;
    const double isci = 1.0 / sci, ia = 1.0 / a;
    double q = 0, w = 0;
    const auto f = [&](double d) {
      const double base = std::max(mb * (p3 + d) * isci + hs, 0.0);
      q = std::max((p1 - p3 - 2.0 * d) * isci, 0.0);
      if (!(a > 0)) return sci * std::pow(base, a) - q * sci;
      w = std::pow(q, ia);
      return base - w;
    };
    double fd = f(lo);
    if (!(fd < 0)) return 0.0;
    // F' = mb / sci + k2 w / q and |F''| = (1 - a) k2^2 w / q^2, k2 = 2 / (a sci).
    const double k1 = mb * isci, k2 = 2.0 * ia * isci, k3 = std::fabs(1.0 - a) * k2 * k2;
    const double tol = 1e-12 * (std::fabs(p1) + std::fabs(p3) + std::fabs(tens));
    const bool newton = a > 0;
    double d = lo;
    for (int it = 0; it < 100; ++it) {
      bool inside = false;
      if (newton) {
        const double iq = q > 0 ? 1.0 / q : 0.0, wq = w * iq;
        const double slope = k1 + k2 * wq, curv = k3 * wq * iq;
        const double step = -fd / slope, next = d + step;
        if (next >= lo && next <= hi &&
            (std::fabs(step) <= tol || 0.5 * curv * step * step <= tol * slope))
          return next;
        inside = next > lo && next < hi;
        if (inside) d = next;
      }
      if (!inside) d = 0.5 * (lo + hi);
      if (hi - lo <= tol) break;
      fd = f(d);
      if (fd < 0) {
        lo = d;
      } else if (fd > 0) {
        hi = d;
      } else {
        break;
      }
    }
    return d;
  }
  double p_[6] = {};
};

HBModel hoek(true);
ConstitutiveModel* const kModels[] = {&hoek};

}  // namespace

MURA_PLUGIN_ENTRIES(kModels, tables)
