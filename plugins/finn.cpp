// Plug-in "finn": Mohr-Coulomb plasticity (non-associated shear flow, tension cut-off)
// with the volumetric compaction of cyclic shear after Byrne:
//   d(evd) = gamma * ff_c1 * exp(-ff_c2 * evd / gamma)   (strains in percent)
// taken at every reversal of the in-plane shear strain, gamma being the half cycle's
// amplitude. With groundwater flow the compaction raises the pore pressure by
// d(evd)/porosity-term; without, it relieves the mean stress by K d(evd).
#include <algorithm>
#include <cmath>

#include "plugbase.h"

namespace {

ConTableList* tables = nullptr;

enum Prop { kBulk = 1, kShear, kCoh, kFric, kDil, kTens, kC1, kC2, kEvd, kCount };
const char* const kProps[] = {"bulk",  "shear", "cohesion", "friction", "dilation",
                              "tension", "ff_c1", "ff_c2",  "ff_evd",   "ff_count"};
const char* const kStates[] = {"shear-n", "tension-n", "shear-p", "tension-p"};
constexpr double kDeg = 3.14159265358979323846 / 180.0;

class FinnModel : public ConstitutiveModel {
 public:
  explicit FinnModel(bool) : ConstitutiveModel(1001, kProps, 10, kStates, 4) {}
  const char* Name() const override { return "finn"; }
  const char* LongName() const override { return "Finn"; }
  double GetProperty(int32_t i) const override { return i >= 1 && i <= 10 ? p_[i - 1] : 0.0; }
  void SetProperty(int32_t i, double v) override {
    if (i >= 1 && i <= 10) p_[i - 1] = v;
  }
  ConstitutiveModel* Create() const override { return new FinnModel(*this); }
  double FirstModulus() const override { return p_[kBulk - 1] + 4.0 * p_[kShear - 1] / 3.0; }
  double ShearModulus() const override { return p_[kShear - 1]; }
  void Copy(const ConstitutiveModel* o) override { *this = *static_cast<const FinnModel*>(o); }
  void Initialize(int32_t, DllModelState*) override {}
  int32_t Run(int32_t, DllModelState* s) override {
    const double k = p_[kBulk - 1], g = p_[kShear - 1] * s->hfac;
    if (s->sub == 0) s->state &= ~3u;
    plug::Elastic(k, g, s->de, s->s);
    s->elastic = 1;
    const double a1 = k + 4.0 * g / 3.0, a2 = k - 2.0 * g / 3.0;
    const double sf = std::sin(p_[kFric - 1] * kDeg), sp = std::sin(p_[kDil - 1] * kDeg);
    const double nphi = (1 + sf) / (1 - sf), npsi = (1 + sp) / (1 - sp);
    plug::Principal pr = plug::InPlane(s->s);
    double s1 = pr.smin, s3 = pr.smax, s2 = s->s[2];
    const double fs = s1 - s3 * nphi + 2.0 * p_[kCoh - 1] * std::sqrt(nphi);
    double tens = p_[kTens - 1];
    if (sf > 0) tens = std::min(tens, p_[kCoh - 1] / std::tan(p_[kFric - 1] * kDeg));
    if (fs < 0) {
      const double lam = fs / ((a1 - a2 * npsi) - (a2 - a1 * npsi) * nphi);
      s1 -= lam * (a1 - a2 * npsi);
      s2 -= lam * a2 * (1 - npsi);
      s3 -= lam * (a2 - a1 * npsi);
      s->state |= 1u | 4u;
      s->elastic = 0;
    }
    if (s3 > tens) {
      const double d = s3 - tens;
      s1 -= d * a2 / a1;
      s2 -= d * a2 / a1;
      s3 = tens;
      s->state |= 2u | 8u;
      s->elastic = 0;
    }
    plug::FromPrincipal(pr, s1, s3, s->s);
    s->s[2] = s2;
    // Shear strain of the zone, tracked at its last triangle.
    if (s->sub + 1 == s->ntri) Compaction(k, s);
    return 0;
  }
  void SaveRestore(ModelSaveObject* o) override {
    if (o->Saving()) {
      o->id = id;
      o->second = 1;
      o->Initialize(13, 1);
      for (int i = 0; i < 10; ++i) o->d[static_cast<size_t>(i)] = p_[i];
      o->d[10] = gamma_;
      o->d[11] = lastRev_;
      o->d[12] = lastDir_;
      o->i[0] = 1;
    } else if (o->nD >= 13) {
      for (int i = 0; i < 10; ++i) p_[i] = o->d[static_cast<size_t>(i)];
      gamma_ = o->d[10];
      lastRev_ = o->d[11];
      lastDir_ = o->d[12];
    }
  }
  bool SupportsHysteresis() const override { return true; }

 private:
  void Compaction(double k, DllModelState* s) {
    const double dg = 2.0 * s->de[3];
    if (dg == 0.0) return;
    const double dir = dg > 0 ? 1.0 : -1.0;
    if (lastDir_ != 0.0 && dir != lastDir_) {
      const double amp = 100.0 * std::fabs(gamma_ - lastRev_);  // percent
      lastRev_ = gamma_;
      if (amp > 0 && p_[kC1 - 1] > 0) {
        const double evd = p_[kEvd - 1];
        const double d = amp * p_[kC1 - 1] * std::exp(-p_[kC2 - 1] * evd / amp) / 100.0;
        p_[kEvd - 1] = evd + d * 100.0;
        p_[kCount - 1] += 0.5;
        if (s->flow != 0 && s->poros > 0) {
          s->dpp += d / s->poros;
        } else {
          for (int i = 0; i < 3; ++i) s->s[i] += k * d;
        }
      }
    }
    lastDir_ = dir;
    gamma_ += dg;
  }
  double p_[10] = {};
  double gamma_ = 0, lastRev_ = 0, lastDir_ = 0;
};

FinnModel finn(true);
ConstitutiveModel* const kModels[] = {&finn};

}  // namespace

MURA_PLUGIN_ENTRIES(kModels, tables)
