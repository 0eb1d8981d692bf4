// Plug-in "hoekbrown": generalised Hoek-Brown strength (compression positive)
//   p1 = p3 + hb_sci * (hb_mb * p3 / hb_sci + hb_s)^hb_a
// with a return at constant minor stress along the tangent of the envelope (no
// dilation) and a tension cut-off at the envelope's tensile strength hb_s hb_sci / hb_mb.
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
    const double sci = p_[kSci - 1], mb = p_[kMb - 1], hs = p_[kS - 1], a = p_[kA - 1];
    if (s->sub == 0) s->state &= ~3u;
    plug::Elastic(k, g, s->de, s->s);
    s->elastic = 1;
    if (!(sci > 0) || !(mb > 0)) return 0;
    const double a1 = k + 4.0 * g / 3.0, a2 = k - 2.0 * g / 3.0;
    // Yield on the three principal stresses (szz, the hoop stress in axisymmetry, among them).
    principal::Stresses p = plug::Ordered(s->s);
    const double tens = hs * sci / mb;
    const double p3 = -p.sig3;
    const double base = mb * p3 / sci + hs;
    if (base > 0) {
      const double yield = p3 + sci * std::pow(base, a);
      if (-p.sig1 > yield) {
        // Tangent Mohr-Coulomb line at p3: p1 = n p3 + q; zero dilation (npsi = 1).
        const double n = 1.0 + a * mb * std::pow(base, a - 1.0);
        const double q = yield - n * p3;
        const double fs = p.sig1 - p.sig3 * n + q;
        const double lam = fs / ((a1 - a2) - (a2 - a1) * n);
        p.sig1 -= lam * (a1 - a2);
        p.sig3 -= lam * (a2 - a1);
        s->state |= 1u | 4u;
        s->elastic = 0;
      }
    }
    if (p.sig3 > tens) {
      const double d = p.sig3 - tens;
      p.sig1 -= d * a2 / a1;
      p.sig2 -= d * a2 / a1;
      p.sig3 = tens;
      s->state |= 2u | 8u;
      s->elastic = 0;
    }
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
  double p_[6] = {};
};

HBModel hoek(true);
ConstitutiveModel* const kModels[] = {&hoek};

}  // namespace

MURA_PLUGIN_ENTRIES(kModels, tables)
