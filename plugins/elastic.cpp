// Plug-in "pelastic": isotropic elasticity, the reference plug-in model (it gives the
// numbers of the built-in elastic model) and the model the tests load by file name.
#include "plugbase.h"

namespace {

// The single prototype here serves the loader, and instances made from it hold just two moduli,
// which Run hands to plug::Elastic.
ConTableList* tables = nullptr;

// The order sets the 1-based indices, bulk 1 and shear 2, that GetProperty and SetProperty test
// for.
const char* const kProps[] = {"bulk", "shear"};

class ElasticPlugin : public ConstitutiveModel {
 public:
  explicit ElasticPlugin(int32_t ident = 2001) : ConstitutiveModel(ident, kProps, 2, nullptr, 0) {}
  const char* Name() const override { return "pelastic"; }
  const char* LongName() const override { return "plug-in elastic"; }
  double GetProperty(int32_t i) const override { return i == 1 ? k_ : i == 2 ? g_ : 0.0; }
  void SetProperty(int32_t i, double v) override {
    if (i == 1) k_ = v;
    if (i == 2) g_ = v;
  }
  // Keeps the identifier but not the moduli, which start at zero until Copy, SetProperty or a
  // restore fills them.
  ConstitutiveModel* Create() const override { return new ElasticPlugin(id); }
  double FirstModulus() const override { return k_ + 4.0 * g_ / 3.0; }
  double ShearModulus() const override { return g_; }
  void Copy(const ConstitutiveModel* o) override {
    const auto* e = static_cast<const ElasticPlugin*>(o);
    k_ = e->k_;
    g_ = e->g_;
  }
  void Initialize(int32_t, DllModelState*) override {}
  int32_t Run(int32_t, DllModelState* s) override {
    // hfac scales the shear modulus for this call alone; g_ stays unscaled, so factors do not
    // build up over steps.
    plug::Elastic(k_, g_ * s->hfac, s->de, s->s);
    s->elastic = 1;
    return 0;
  }
  // Saving and restoring must agree on the slots; a record with fewer than two reals leaves both
  // moduli unchanged.
  void SaveRestore(ModelSaveObject* o) override {
    if (o->Saving()) {
      o->id = id;
      o->second = 1;
      o->Initialize(2, 0);
      o->d[0] = k_;
      o->d[1] = g_;
    } else if (o->nD >= 2) {
      k_ = o->d[0];
      g_ = o->d[1];
    }
  }
  bool SupportsHysteresis() const override { return true; }

 private:
  double k_ = 0, g_ = 0;
};

ElasticPlugin prototype;
ConstitutiveModel* const kModels[] = {&prototype};

}  // namespace

MURA_PLUGIN_ENTRIES(kModels, tables)
