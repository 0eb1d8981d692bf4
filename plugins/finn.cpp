// Plug-in "finn": Mohr-Coulomb plasticity on the three ordered principal stresses
// (non-associated shear flow, tension cut-off) with the volumetric compaction of cyclic
// shear after Byrne:
//   d(evd) = gamma * ff_c1 * exp(-ff_c2 * evd / gamma)   (strains in percent)
// taken at every reversal of the zone's in-plane shear strain (the area-weighted mean over
// its triangles in use), gamma being the half cycle's amplitude, recorded once per zone at
// its last call of the step (its last triangle, or the one whole-zone call of a free-field
// column zone). Drained, the compaction relaxes
// the normal stresses of every triangle by K d(evd), so the zone compacts as a whole.
// Where the zone's fluid takes a pore-pressure change (the record's fluid byte:
// groundwater flow, a saturated corner, a fluid modulus, a free pore pressure) the pores
// are taken as undrained for the increment: the pore pressure rises by
// du = d(evd) / (1/K + n/ff_kw), the rise that holds the total stress of a skeleton of
// bulk modulus K whose pores (porosity n) hold a fluid of bulk modulus ff_kw, at most
// what brings the zone's effective mean stress to zero; every triangle relaxes its
// effective normal stresses by du and returns du as its pore-pressure change, so the
// total stress stays. Either is handed out in every call of the zone's next step.
#include <algorithm>
#include <cmath>

#include "plugbase.h"

namespace {

ConTableList* tables = nullptr;

enum Prop { kBulk = 1, kShear, kCoh, kFric, kDil, kTens, kC1, kC2, kEvd, kCount, kKw };
constexpr int kNumProps = kKw;
const char* const kProps[] = {"bulk",    "shear", "cohesion", "friction", "dilation", "tension",
                              "ff_c1",   "ff_c2", "ff_evd",   "ff_count", "ff_kw"};
const char* const kStates[] = {"shear-n", "tension-n", "shear-p", "tension-p"};
constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr double kWaterBulk = 2e9;  // default ff_kw: the bulk modulus of water (Pa)

class FinnModel : public ConstitutiveModel {
 public:
  explicit FinnModel(bool) : ConstitutiveModel(1001, kProps, kNumProps, kStates, 4) {
    p_[kKw - 1] = kWaterBulk;
  }
  const char* Name() const override { return "finn"; }
  const char* LongName() const override { return "Finn"; }
  double GetProperty(int32_t i) const override {
    return i >= 1 && i <= kNumProps ? p_[i - 1] : 0.0;
  }
  void SetProperty(int32_t i, double v) override {
    if (i >= 1 && i <= kNumProps) p_[i - 1] = v;
  }
  ConstitutiveModel* Create() const override { return new FinnModel(*this); }
  double FirstModulus() const override { return p_[kBulk - 1] + 4.0 * p_[kShear - 1] / 3.0; }
  double ShearModulus() const override { return p_[kShear - 1]; }
  void Copy(const ConstitutiveModel* o) override { *this = *static_cast<const FinnModel*>(o); }
  void Initialize(int32_t, DllModelState*) override {}
  int32_t Run(int32_t, DllModelState* s) override {
    const double k = p_[kBulk - 1], g = p_[kShear - 1] * s->hfac;
    // A whole-zone call (sub >= ntri: a free-field column zone) is the zone's first and
    // last call of the step.
    const bool whole = s->sub >= s->ntri;
    const bool first = whole || s->sub == 0, last = whole || s->sub + 1 == s->ntri;
    if (first) s->state &= ~3u;
    plug::Elastic(k, g, s->de, s->s);
    s->elastic = 1;
    if (first) {
      meanSum_ = areaSum_ = shearDev_ = 0;
      shear0_ = s->de[3];
    }
    // The last reversal's relaxation, drained or carried by the fluid, in every call.
    for (int i = 0; i < 3; ++i) s->s[i] += pending_ + relax_;
    s->dpp += pending_;
    const double a1 = k + 4.0 * g / 3.0, a2 = k - 2.0 * g / 3.0;
    const double sf = std::sin(p_[kFric - 1] * kDeg), sp = std::sin(p_[kDil - 1] * kDeg);
    const double nphi = (1 + sf) / (1 - sf), npsi = (1 + sp) / (1 - sp);
    // Yield on the three principal stresses (szz, the hoop stress in axisymmetry, among them).
    principal::Stresses p = plug::Ordered(s->s);
    const double fs = p.sig1 - p.sig3 * nphi + 2.0 * p_[kCoh - 1] * std::sqrt(nphi);
    double tens = p_[kTens - 1];
    if (sf > 0) tens = std::min(tens, p_[kCoh - 1] / std::tan(p_[kFric - 1] * kDeg));
    if (fs < 0) {
      const double lam = fs / ((a1 - a2 * npsi) - (a2 - a1 * npsi) * nphi);
      p.sig1 -= lam * (a1 - a2 * npsi);
      p.sig2 -= lam * a2 * (1 - npsi);
      p.sig3 -= lam * (a2 - a1 * npsi);
      s->state |= 1u | 4u;
      s->elastic = 0;
    }
    if (p.sig3 > tens) plug::TensionCut(a1, a2, tens, p, s);
    plug::FromOrdered(p, s->s);
    meanSum_ += s->area * (s->s[0] + s->s[1] + s->s[2]) / 3.0;
    areaSum_ += s->area;
    shearDev_ += s->area * (s->de[3] - shear0_);
    // Shear strain of the zone, tracked at its last call.
    if (last) {
      pending_ = relax_ = 0;
      Compaction(k, s);
    }
    return 0;
  }
  void SaveRestore(ModelSaveObject* o) override {
    if (o->Saving()) {
      o->id = id;
      o->second = 1;
      o->Initialize(16, 1);
      for (int i = 0; i < 10; ++i) o->d[static_cast<size_t>(i)] = p_[i];
      o->d[10] = gamma_;
      o->d[11] = lastRev_;
      o->d[12] = lastDir_;
      o->d[13] = p_[kKw - 1];
      o->d[14] = pending_;
      o->d[15] = relax_;
      o->i[0] = 1;
    } else if (o->nD >= 13) {  // 13 reals keep ff_kw at its default, 15 relax nothing
      for (int i = 0; i < 10; ++i) p_[i] = o->d[static_cast<size_t>(i)];
      gamma_ = o->d[10];
      lastRev_ = o->d[11];
      lastDir_ = o->d[12];
      if (o->nD >= 15) {
        p_[kKw - 1] = o->d[13];
        pending_ = o->d[14];
      }
      relax_ = o->nD >= 16 ? o->d[15] : 0.0;
    }
  }
  bool SupportsHysteresis() const override { return true; }

 private:
  void Compaction(double k, DllModelState* s) {
    const double dg = 2.0 * ZoneShear();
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
        if (s->fluid != 0 && s->poros > 0) {
          pending_ = UndrainedRise(k, d, s->poros);
        } else {
          relax_ = k * d;
        }
      }
    }
    lastDir_ = dir;
    gamma_ += dg;
  }
  // The zone's shear strain increment (tensor form): the area-weighted mean over the
  // triangles of this step, taken as the first one's value and the mean departure from it,
  // so that where every triangle shears alike it is their value to the last digit.
  double ZoneShear() const {
    return areaSum_ > 0 ? shear0_ + shearDev_ / areaSum_ : shear0_;
  }
  // Pore-pressure rise of a compaction d (a strain) with the pores undrained, at most the
  // effective mean stress of the zone (tension positive) after this step's updates.
  double UndrainedRise(double k, double d, double n) const {
    const double kw = p_[kKw - 1];
    const double den = kw + n * k;
    const double du = den > 0 && k > 0 && kw > 0 ? d * k * kw / den : 0.0;
    const double mean = areaSum_ > 0 ? meanSum_ / areaSum_ : 0.0;
    return std::clamp(du, 0.0, std::max(-mean, 0.0));
  }
  double p_[kNumProps] = {};
  double gamma_ = 0, lastRev_ = 0, lastDir_ = 0;
  double pending_ = 0;            // pore-pressure rise still to hand out (flow)
  double relax_ = 0;              // drained relaxation still to hand out
  double meanSum_ = 0, areaSum_ = 0;  // area-weighted effective mean stress of this step
  double shear0_ = 0, shearDev_ = 0;  // first triangle's shear strain, area-weighted departures
};

FinnModel finn(true);
ConstitutiveModel* const kModels[] = {&finn};

}  // namespace

MURA_PLUGIN_ENTRIES(kModels, tables)
