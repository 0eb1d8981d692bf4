// Plug-in models (our own objects, one loaded by file name), TALO-written models, their
// place in the catalogue and the plug-in zone state in save files.
#include <gtest/gtest.h>

#include <conmodel.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frame/errors.h"
#include "frame/program.h"
#include "app/session.h"
#include "grid/prop.h"
#include "grid/recaddr.h"
#include "models/modelif.h"
#include "models/plugin.h"
#include "models/saverec.h"
#include "records/gridrec.h"
#include "records/gpb.h"
#include "talo/symtab.h"
#include "talo/talorec.h"
#include "testutil.h"

namespace {

#ifdef MURA_SINGLE
const std::string kOwn = "_sp.so", kOther = ".so";
#else
const std::string kOwn = ".so", kOther = "_sp.so";
#endif

std::string PluginFile(const std::string& model, const std::string& suffix = kOwn) {
  return std::string(MURA_PLUGIN_DIR) + "/muraplug_" + model + suffix;
}

// Copies the elastic plug-in into the working directory, to be loaded by its bare name.
void CopyElastic() {
  std::filesystem::copy_file(PluginFile("elastic"), "muraplug_elastic.so",
                             std::filesystem::copy_options::overwrite_existing);
}

int32_t CatalogueNumber(const std::string& name) {
  for (const ModelCatalogueNode& n : ModelCatalogue())
    if (n.name == name) return n.number;
  return 0;
}

// A save stream over a list of values, for the plug-in section alone.
struct Values : SaveRecordIo {
  std::vector<double> v;
  std::vector<bool> isInt;
  size_t p = 0;
  int WriteInt(int32_t x) override { return Put(x, true); }
  int WriteDouble(double x) override { return Put(x, false); }
  int ReadInt(int32_t& x) override {
    if (p >= v.size() || !isInt[p]) return 1;
    x = static_cast<int32_t>(v[p++]);
    return 0;
  }
  int ReadDouble(double& x) override {
    if (p >= v.size() || isInt[p]) return 1;
    x = v[p++];
    return 0;
  }
  int64_t Left() const override { return static_cast<int64_t>(v.size() - p); }
  int Put(double x, bool i) {
    v.push_back(x);
    isInt.push_back(i);
    return 0;
  }
};

const char* kTaloElastic[] = {
    "define telas", "constitutive_model", "f_prop t_bulk t_shear",
    "if mode = 2 then",
    "a1 = t_bulk + 4.0 * t_shear / 3.0", "a2 = t_bulk - 2.0 * t_shear / 3.0",
    "zs11 = zs11 + a1 * zde11 + a2 * (zde22 + zde33)",
    "zs22 = zs22 + a1 * zde22 + a2 * (zde11 + zde33)",
    "zs33 = zs33 + a1 * zde33 + a2 * (zde11 + zde22)",
    "zs12 = zs12 + 2.0 * t_shear * zde12", "zvisc = 1.0", "end_if",
    "if mode = 3 then", "cm_max = t_bulk + 4.0 * t_shear / 3.0", "sm_max = t_shear", "end_if",
    "if mode = 5 then", "end_if", "end"};

// An elastic column on a fixed base between smooth walls, solved under gravity, with the
// elastic law given by the built-in model, the plug-in and the TALO-written model: each
// reaches the closed form.
TEST(PluginModels, ElasticGravityColumnOfEveryKind) {
  testutil::TempDir dir;
  CopyElastic();
  struct Case {
    const char* kind;
    std::vector<std::string> model;
  };
  std::vector<std::string> talo(std::begin(kTaloElastic), std::end(kTaloElastic));
  talo.insert(talo.end(), {"grid 1 10", "model telas", "prop t_bulk 1e8 t_shear 3e7 dens 2000"});
  // In mura_sp the TALO-written model also runs as compact code, relocated per zone.
  std::vector<std::string> optimized = talo;
  optimized.insert(optimized.end(), {"set a1 0.0 a2 0.0", "optimize telas"});
  std::vector<Case> cases = {
      {"built-in", {"grid 1 10", "model elastic", "prop bulk 1e8 shear 3e7 dens 2000"}},
      {"plug-in",
       {"config cppudm", "grid 1 10", "model load muraplug_elastic.so", "model pelastic",
        "prop bulk 1e8 shear 3e7 dens 2000"}},
      {"TALO", talo},
  };
  if (!kDoubleBuild) cases.push_back({"optimized TALO", optimized});
  const int ny = 10;
  const double K = 1e8, G = 3e7, rho = 2000, g = 10, H = ny;
  const double M = K + 4.0 * G / 3.0, nu = (3 * K - 2 * G) / (2 * (3 * K + G));
  const double tol = 1.5e-3;
  for (const Case& c : cases) {
    MuraSession s(100000);
    prg.ibeep = 0;
    s.Run(c.model);
    ASSERT_EQ(errs.ierlst, 0) << c.kind << s.Output();
    if (c.model.back() == "optimize telas") {
      ASSERT_NE(s.Output().find("successfully optimized ----> telas"), std::string::npos)
          << s.Output();
    }
    ASSERT_NE(s.IA()[GPREC(1, 1) + gw::MODEL], 1) << c.kind;
    const std::string out = s.Run({"fix x i=1", "fix x i=2", "fix y j=1", "set grav 10", "solve"});
    ASSERT_EQ(errs.ierlst, 0) << c.kind << out;
    EXPECT_NE(out.find("    Unbalanced force ratio is now below set limit\n"), std::string::npos) << out;
    for (int j = 1; j <= ny; ++j) {
      const int32_t zs = GPREC(1, j);
      double sxx = 0, syy = 0;
      for (int t = 0; t < 4; ++t) {
        sxx += 0.25 * s.A()[zs + gw::TRI_SXX(t)];
        syy += 0.25 * s.A()[zs + gw::TRI_SYY(t)];
      }
      const double want = -rho * g * (H - (j - 0.5));
      EXPECT_NEAR(syy, want, tol * rho * g * H) << c.kind << " zone " << j;
      EXPECT_NEAR(sxx, nu / (1 - nu) * want, tol * rho * g * H) << c.kind << " zone " << j;
    }
    const double settle = rho * g * H * H / (2 * M);
    EXPECT_NEAR(-s.A()[GPREC(1, ny + 1) + gw::YDISP], settle, tol * settle) << c.kind;
  }
}

// Finn and Hoek-Brown come with the program; PRINT model lists them as plug-in models.
TEST(PluginModels, OwnModelsAvailableWithoutLoad) {
  MuraSession s(100000);
  EXPECT_EQ(CatalogueNumber("finn"), -1);
  EXPECT_EQ(CatalogueNumber("hoekbrown"), -2);
  const std::string out = s.Run("print model");
  const size_t dll = out.find("    Currently loaded DLL models ...");
  ASSERT_NE(dll, std::string::npos) << out;
  EXPECT_NE(out.find("finn                    (Finn)", dll), std::string::npos) << out;
  EXPECT_NE(out.find("hoekbrown               (Hoek-Brown)", dll), std::string::npos) << out;
  s.Run({"grid 2 1", "model finn i=1", "model hoekbrown i=2", "prop bulk 1e8 friction 30"});
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  EXPECT_EQ(s.IA()[GPREC(1, 1) + gw::MODEL], -1);
  EXPECT_EQ(s.IA()[GPREC(2, 1) + gw::MODEL], -2);
  EXPECT_EQ(DllInstancesLive(), 2);
  EXPECT_DOUBLE_EQ(ZPROPVAL(s.A(), s.IA(), 1, 1, 1), 1e8);
  EXPECT_DOUBLE_EQ(ZPROPVAL(s.A(), s.IA(), 1, 1, 4), 30);
  // Another model frees the instance; NEW frees every one.
  s.Run("model elastic i=1");
  EXPECT_EQ(DllInstancesLive(), 1);
  s.Run("new");
  EXPECT_EQ(DllInstancesLive(), 0);
}

// The loader refuses objects of the other program, of no plug-in, and more models than
// the table holds; a refusal goes to the console and changes nothing.
TEST(PluginModels, LoaderRefusals) {
  MuraSession s(100000);
  const int32_t before = ConstitutiveModel::NumberAvailable();
  struct Case {
    std::string file;
    int32_t capacity;
    const char* why;
  } cases[] = {
      {PluginFile("elastic", kOther), 100, "built for the other program"},
      {PluginFile("elastic"), before, "too many models"},
      {"/nonexistent/muraplug.so", 100, "cannot load model library"},
      // Another copy of an object already loaded would list its models twice.
      {PluginFile("finn"), 100, "already loaded"},
  };
  for (const Case& c : cases) {
    const char* text = ConstitutiveModel::Load(c.file.c_str(), c.capacity);
    ASSERT_NE(text, nullptr) << c.file;
    EXPECT_NE(std::string(text).find(c.why), std::string::npos) << text;
    EXPECT_EQ(ConstitutiveModel::NumberAvailable(), before);
  }
  // The table never takes more than its capacity.
  std::vector<int32_t> table(5, -7);
  FillDllModelTable(table.data(), 1, 1);
  EXPECT_EQ(table[1], 1);
  EXPECT_EQ(table[2], -7);
  // MODEL LOAD: only under CONFIG cppudm, else its message alone; a failure is reported
  // and the run goes on.
  errs.ierlst = 0;
  std::string out = s.Run(std::vector<std::string>{"model load nosuchlib.so", "grid 1 1"});
  EXPECT_EQ(testutil::Count(out, " *** MURA not configured for cppudm"), 1) << out;
  EXPECT_EQ(out.find("TALO compilation error"), std::string::npos) << out;
  EXPECT_EQ(errs.ierlst, 0) << out;
  s.Run(std::vector<std::string>{"new", "config cppudm", "grid 1 1"});
  // No name at all is refused by the base library in its own words.
  const std::pair<const char*, const char*> loads[] = {
      {"model load nosuchlib.so", "    *** Error: cannot load model library ./nosuchlib.so ("},
      {"model load", "    *** Error: no model library named\n"},
  };
  for (const auto& [line, shown] : loads) {
    out = s.Run(line);
    EXPECT_EQ(testutil::Count(out, "*** Error"), 1) << out;
    EXPECT_NE(out.find(shown), std::string::npos) << out;
    EXPECT_EQ(ConstitutiveModel::NumberAvailable(), before);
  }
}

// The program looks for our own objects next to itself and nowhere else: a copy of the
// program alone offers no plug-in model, and one with the objects beside it offers both.
TEST(PluginModels, OwnModelsFoundNextToTheProgramOnly) {
  testutil::TempDir dir;
  const std::filesystem::path program(MURA_PROGRAM);
  const auto opts = std::filesystem::copy_options::overwrite_existing;
  for (const char* folder : {"alone", "with"}) {
    std::filesystem::create_directory(folder);
    std::filesystem::copy_file(program, std::filesystem::path(folder) / program.filename(), opts);
  }
  for (const char* model : {"finn", "hoek"})
    std::filesystem::copy_file(PluginFile(model), std::string("with/muraplug_") + model + kOwn, opts);
  const auto listing = [&](const char* folder) {
    int rc = 0;
    const std::string out = testutil::Shell(
        "cd " + std::string(folder) + " && printf 'print model\\nstop\\n' | XDG_CONFIG_HOME=" +
            dir.Path() + " DISPLAY= timeout 60 ./" + program.filename().string(),
        rc);
    EXPECT_EQ(rc, 0) << out;
    return out;
  };
  const std::string alone = listing("alone"), with = listing("with");
  EXPECT_EQ(alone.find("(Finn)"), std::string::npos) << alone;
  EXPECT_EQ(alone.find("(Hoek-Brown)"), std::string::npos) << alone;
  EXPECT_NE(with.find("finn                    (Finn)"), std::string::npos) << with;
  EXPECT_NE(with.find("hoekbrown               (Hoek-Brown)"), std::string::npos) << with;
}

// SAVE and RESTORE of plug-in zones: each zone gets a fresh instance with its own state,
// and the restored model steps on.
TEST(PluginModels, SaveRestorePluginZones) {
  testutil::TempDir dir;
  MuraSession s(100000);
  prg.ibeep = 0;
  s.Run({"grid 3 1", "model finn i=1", "model hoekbrown i=2", "model elastic i=3",
         "prop bulk 2e8 shear 1e8 dens 2000 i=1", "prop bulk 3e8 shear 2e8 hb_sci 5e6 i=2",
         "prop bulk 1e8 shear 5e7 dens 1000 i=2,3", "fix y j=1", "set grav 10", "step 20"});
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  s.IA()[s.IA()[GPREC(1, 1) + gw::PROPS] + 1] = 5;  // state bits of zone 1
  s.Run(std::vector<std::string>{"save pl.sav", "new"});
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  EXPECT_EQ(DllInstancesLive(), 0);
  s.Run("restore pl.sav");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  int32_t* IA = s.IA();
  EXPECT_EQ(IA[GPREC(1, 1) + gw::MODEL], -1);
  EXPECT_EQ(IA[GPREC(2, 1) + gw::MODEL], -2);
  EXPECT_EQ(IA[GPREC(3, 1) + gw::MODEL], 2);
  EXPECT_EQ(DllInstancesLive(), 2);
  const int32_t b1 = IA[GPREC(1, 1) + gw::PROPS], b2 = IA[GPREC(2, 1) + gw::PROPS];
  EXPECT_NE(IA[b1], IA[b2]);
  EXPECT_EQ(IA[b1 + 1], 5);
  EXPECT_DOUBLE_EQ(ZPROPVAL(s.A(), IA, 1, 1, 1), 2e8);
  EXPECT_DOUBLE_EQ(ZPROPVAL(s.A(), IA, 2, 1, 1), 1e8);
  EXPECT_DOUBLE_EQ(ZPROPVAL(s.A(), IA, 2, 1, 3), 5e6);
  s.Run("step 5");
  EXPECT_EQ(errs.ierlst, 0) << s.Output();

  // The section as SAVE writes it, then read back damaged: a model no library offers, and
  // a count larger than the section. Every plug-in zone from the failing one on is made
  // null, none keeps a block or handle of the saving run.
  Values saved;
  saveio = &saved;
  ASSERT_EQ(CPPSAV(s.A(), IA, 1), 0);
  saveio = nullptr;
  ASSERT_EQ(saved.v.size(), 2u * 4 + 16 + 1 + 6 + 2);  // Finn: 16 reals, 1 integer; H-B: 6 reals
  struct Damage {
    size_t at;
    double value;
  } damages[] = {{0, 9999}, {2, 2147483647.0}, {3, -1}};
  for (const Damage& d : damages) {
    Values bad = saved;
    bad.v[d.at] = d.value;
    saveio = &bad;
    EXPECT_EQ(CPPSAV(s.A(), IA, 2), 1) << d.at;
    saveio = nullptr;
    for (int i = 1; i <= 2; ++i) {
      EXPECT_EQ(IA[GPREC(i, 1) + gw::MODEL], gm::NULLMODEL) << d.at;
      EXPECT_EQ(IA[GPREC(i, 1) + gw::PROPS], 0) << d.at;
    }
    IA[GPREC(1, 1) + gw::MODEL] = -1;
    IA[GPREC(2, 1) + gw::MODEL] = -2;
  }
  IA[GPREC(1, 1) + gw::MODEL] = IA[GPREC(2, 1) + gw::MODEL] = gm::NULLMODEL;
}

// TALO's model of a plug-in zone is minus the model's identifier; a built-in zone's is its
// number.
TEST(PluginModels, TaloModelNumberOfPluginZones) {
  MuraSession s(100000);
  s.Run({"grid 3 1", "model finn i=1", "model hoekbrown i=2", "model elastic i=3", "def mq",
         "m1 = model(1,1)", "m2 = model(2,1)", "m3 = model(3,1)", "end", "mq"});
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  const auto value = [&](const char* name) {
    int32_t sym = 0;
    int error = 0;
    TSYMFIND(s.A(), s.IA(), name, 0, sym, error);
    EXPECT_EQ(s.IA()[sym + tsym::TYPE], tvt::INTEGER) << name;
    return s.IA()[sym + tsym::VALUE];
  };
  EXPECT_EQ(value("m1"), -1001);
  EXPECT_EQ(value("m2"), -1002);
  EXPECT_EQ(value("m3"), 2);
}

// A plug-in zone copied by TALO gets an instance of its own with the source's state.
TEST(PluginModels, TaloCopyOfPluginZone) {
  MuraSession s(100000);
  s.Run({"grid 2 1", "model finn i=1", "model elastic i=2", "prop bulk 4e8 cohesion 2e5 i=1",
         "def cp", "cp = z_copy(1,1,2,1)", "end", "print cp"});
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  int32_t* IA = s.IA();
  EXPECT_EQ(IA[GPREC(2, 1) + gw::MODEL], -1);
  EXPECT_EQ(DllInstancesLive(), 2);
  EXPECT_DOUBLE_EQ(ZPROPVAL(s.A(), IA, 2, 1, 1), 4e8);
  EXPECT_DOUBLE_EQ(ZPROPVAL(s.A(), IA, 2, 1, 3), 2e5);
  // z_prop reads and sets a plug-in property by name; z_model names the model.
  const std::string out = s.Run({"def zp", "z_prop(1,1,'bulk') = z_prop(2,1,'cohesion') + 1",
                                 "zp = z_model(2,1)", "end", "print zp"});
  ASSERT_EQ(errs.ierlst, 0) << out;
  EXPECT_DOUBLE_EQ(ZPROPVAL(s.A(), IA, 1, 1, 1), 200001.0);
  EXPECT_DOUBLE_EQ(ZPROPVAL(s.A(), IA, 2, 1, 1), 4e8);
  EXPECT_NE(out.find("finn"), std::string::npos) << out;
}

}  // namespace

namespace {

// PRINT hyst: a value over zones without objects (modfac 1, others 0, null zones marked),
// then the refusals of an unknown value and of a run without dynamic calculation.
TEST(HystListing, PrintValuesAndRefusals) {
  MuraSession s(100000);
  s.Run({"config dyn", "grid 2 1", "model elastic i=1", "set dyn on"});
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  std::string out = s.Run("print hyst modfac");
  EXPECT_EQ(errs.ierlst, 0) << out;
  EXPECT_NE(out.find("modfac"), std::string::npos) << out;
  EXPECT_NE(out.find("1.000"), std::string::npos) << out;
  EXPECT_EQ(out.find("9.999"), std::string::npos) << out;
  out = s.Run("print hyst strain");
  EXPECT_EQ(errs.ierlst, 228) << out;
  EXPECT_NE(out.find("Not a variable of the model in this zone: strain"), std::string::npos) << out;
  s.Run(std::vector<std::string>{"set dyn off", "print hyst c0"});
  EXPECT_EQ(errs.ierlst, 159);
}

}  // namespace

namespace {

// The text save file carries the plug-in zone states too.
TEST(PluginModels, TextSaveCarriesPluginState) {
  testutil::TempDir dir;
  MuraSession s(100000);
  s.Run({"grid 1 1", "model finn", "prop bulk 7e7 ff_c1 0.5", "set xform on", "save t.sav",
         "prop bulk 1", "restore t.sav"});
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  EXPECT_EQ(s.IA()[GPREC(1, 1) + gw::MODEL], -1);
  EXPECT_EQ(DllInstancesLive(), 1);
  EXPECT_DOUBLE_EQ(ZPROPVAL(s.A(), s.IA(), 1, 1, 1), 7e7);
  EXPECT_DOUBLE_EQ(ZPROPVAL(s.A(), s.IA(), 1, 1, 7), 0.5);
}

}  // namespace

namespace {

// A one-zone sample on smooth platens, compressed at a slow constant velocity with free
// sides: the platen pressure levels off at the uniaxial strength of the plug-in model,
// 2c sqrt(N_phi) for Finn and sigma_ci sqrt(s) for Hoek-Brown.
TEST(PluginModels, UniaxialStrengthOfOwnModels) {
  const double kPi = std::acos(-1.0);
  const double sf = std::sin(30.0 * kPi / 180.0);
  struct Case {
    const char* model;
    const char* props;
    double strength;
  } cases[] = {
      {"finn", "bulk 2e8 shear 1e8 cohesion 1e5 friction 30 tension 1e6",
       2e5 * std::sqrt((1 + sf) / (1 - sf))},
      {"hoekbrown", "bulk 2e8 shear 1e8 hb_sci 4e5 hb_mb 2 hb_s 1 hb_a 0.5", 4e5},
  };
  for (const Case& c : cases) {
    MuraSession s(100000);
    prg.ibeep = 0;
    s.Run(testutil::SplitLines(std::string("grid 1 1;gen 0,0 0,1 1,1 1,0;model ") + c.model +
                               ";prop dens 1000 " + c.props + ";fix y j=1;fix x i=1 j=1;fix y j=2"));
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    for (int i = 1; i <= 2; ++i) s.A()[GPREC(i, 2) + gw::YVEL] = static_cast<Real>(-1e-6);
    s.Run("step 6000");
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    double f = 0;
    for (int i = 1; i <= 2; ++i) f += s.A()[GPREC(i, 2) + gw::YUNBAL];
    EXPECT_NEAR(std::fabs(f), c.strength, 0.02 * c.strength) << c.model;
  }
}

// The reaction of the top row of an nx x ny grid; in axisymmetry per radian, its grid point
// on the axis taking a quarter of its neighbour's radius, as the listing of reactions does.
double TopReaction(const Real* A, int nx, int ny) {
  double f = 0;
  for (int i = 1; i <= nx + 1; ++i) {
    double rad = A[GPREC(i, ny + 1) + gw::X];
    if (!cfg.iaxsym) rad = 1;
    if (rad == 0) rad = 0.25 * A[GPREC(i + 1, ny + 1) + gw::X];
    f += rad * A[GPREC(i, ny + 1) + gw::YUNBAL];
  }
  return f;
}

// Unconfined compression of a Hoek-Brown sample (1 m wide, 2 m high, sides free, on smooth
// platens) in plane strain and in axisymmetry: the platen pressure levels off at the
// unconfined strength hb_sci hb_s^hb_a, however weak the rock mass, down to none at
// hb_s 0. The top is pushed to three times the elastic strain of that strength (of
// 1e-4 hb_sci where there is none), slowly, then held still.
TEST(PluginModels, HoekBrownUnconfinedStrengthDownToNone) {
  struct Rock {
    const char* label;
    double sci, mb, s, a, bulk, shear;
  } rocks[] = {
      {"hb_s 1", 1e6, 1, 1, 0.5, 5e7, 3e7},
      {"hb_s 1e-2", 1e6, 1, 1e-2, 0.5, 5e7, 3e7},
      {"hb_s 1e-4", 1e6, 1, 1e-4, 0.5, 5e7, 3e7},
      {"hb_s 1e-6", 1e6, 1, 1e-6, 0.5, 5e7, 3e7},
      {"hb_s 0", 1e6, 1, 0, 0.5, 5e7, 3e7},
      {"GSI 30, D 1", 30e6, 1.4, 8.6e-6, 0.531, 2e9, 1.2e9},
  };
  const int kSteps = 6000, kRest = 5000;
  for (const char* config : {"", "config axisymmetry;"}) {
    for (const Rock& r : rocks) {
      const double strength = r.sci * std::pow(r.s, r.a);
      const double e = 9 * r.bulk * r.shear / (3 * r.bulk + r.shear);
      const double v = 3 * std::max(strength, 1e-4 * r.sci) / e * 2.0 / kSteps;
      MuraSession s(100000);
      prg.ibeep = 0;
      char props[160];
      std::snprintf(props, sizeof props, "prop bulk %g shear %g hb_sci %g hb_mb %g hb_s %g hb_a %g",
                    r.bulk, r.shear, r.sci, r.mb, r.s, r.a);
      s.Run(testutil::SplitLines(std::string(config) +
                                 "grid 2 2;gen 0,0 0,2 1,2 1,0;model hoekbrown;prop dens 2000;" +
                                 props + ";fix y j 1;fix x i 1 j 1;fix y j 3"));
      ASSERT_EQ(errs.ierlst, 0) << s.Output();
      for (int i = 1; i <= 3; ++i) s.A()[GPREC(i, 3) + gw::YVEL] = static_cast<Real>(-v);
      s.Run("step " + std::to_string(kSteps));
      // Held still, the sample settles: a lateral stress a fraction of a pascal raises the
      // strength of a weak rock mass by a percent.
      s.Run(std::vector<std::string>{"ini yvel 0 j 3", "step " + std::to_string(kRest)});
      ASSERT_EQ(errs.ierlst, 0) << s.Output();
      // The platen pressure: in axisymmetry the reaction per radian over r^2 / 2.
      const double p = std::fabs(TopReaction(s.A(), 2, 2)) / (cfg.iaxsym ? 0.5 : 1.0);
      if (r.s > 0) {
        EXPECT_NEAR(p, strength, 0.02 * strength) << config << r.label;
      } else {
        EXPECT_LT(p, 1e-4 * r.sci) << config << r.label;
      }
    }
  }
}

// One call of the Hoek-Brown update without strain, from trial stresses (minor sxx, major
// syy, szz between) beyond the envelope where it is steep, at and beyond the tension
// cut-off, and beyond its apex: the stress ends on the envelope
// p1 = p3 + sci (mb p3 / sci + s)^a (compression positive), no more tensile than the
// cut-off s sci / mb; a return in shear alone keeps sxx + syy and szz.
TEST(PluginModels, HoekBrownReturnsOntoTheEnvelope) {
  MuraSession session(100000);
  ConstitutiveModel* proto = ConstitutiveModel::FindByMatch("hoekbrown");
  ASSERT_NE(proto, nullptr);
  struct Rock {
    const char* label;
    double sci, mb, s, a;
  } rocks[] = {{"hb_s 1e-2", 1e6, 1, 1e-2, 0.5},
               {"hb_s 1e-6", 1e6, 1, 1e-6, 0.5},
               {"hb_s 0", 1e6, 1, 0, 0.5},
               {"GSI 30, D 1", 30e6, 1.4, 8.6e-6, 0.531}};
  for (const Rock& r : rocks) {
    std::unique_ptr<ConstitutiveModel> m(proto->Create());
    const std::pair<const char*, double> props[] = {{"bulk", 5e7},  {"shear", 3e7},
                                                    {"hb_sci", r.sci}, {"hb_mb", r.mb},
                                                    {"hb_s", r.s},  {"hb_a", r.a}};
    for (const auto& [name, v] : props) m->SetPropertyValue(name, v);
    const double tens = r.s * r.sci / r.mb;
    const double big = 10 * r.sci * std::pow(std::max(r.s, 1e-6), r.a);  // beyond the strength
    struct Trial {
      const char* label;
      double sxx, syy;
      bool shearOnly;
    } trials[] = {{"steep", 0.5 * tens, -big, true},
                  {"at the cut-off", tens, -big, true},
                  {"beyond the cut-off", tens + 1e-3 * big, -big, true},
                  {"beyond the apex", tens + 1e-3 * big, tens - 0.5e-3 * big, false}};
    for (const Trial& c : trials) {
      DllModelState st;
      st.ntri = 4;
      const double szz = 0.5 * (c.sxx + c.syy);
      st.s[0] = c.sxx, st.s[1] = c.syy, st.s[2] = szz;
      m->Run(0, &st);
      const double p1 = -st.s[1], p3 = -st.s[0];
      const double base = std::max(r.mb * p3 / r.sci + r.s, 0.0);
      const std::string where = std::string(r.label) + ", " + c.label;
      EXPECT_EQ(st.elastic, 0) << where;
      EXPECT_NEAR(p1, p3 + r.sci * std::pow(base, r.a), 1e-9 * big) << where;
      EXPECT_LE(-p3, tens + 1e-12 * big) << where;
      if (c.shearOnly) {
        EXPECT_NEAR(st.s[0] + st.s[1], c.sxx + c.syy, 1e-9 * big) << where;
        EXPECT_EQ(st.s[2], szz) << where;
      }
    }
  }
}

// Yielding samples whose out-of-plane stress is not the intermediate one, against their
// closed forms: an axisymmetric triaxial test (2 x 4 zones of radius 1, confining pressure
// 1e5 on the side and at the start, the top platen moved down), where the hoop stress is
// the minor one, and a one-zone plane-strain K0 path (cohesionless, zero dilation), where
// szz and sxx reach the surface together. The top reaction is the closed-form load within
// 3 %, and no triangle's three principal stresses lie beyond the model's strength.
TEST(PluginModels, OwnModelsYieldOnAllThreePrincipalStresses) {
  const double kPi = std::acos(-1.0);
  const double nphi = (1 + std::sin(kPi / 6)) / (1 - std::sin(kPi / 6));  // friction 30
  // Major compressive stress the strength allows under a minor one (compression positive).
  const auto mohr = [nphi](double c) {
    return [nphi, c](double s3) { return nphi * s3 + 2 * c * std::sqrt(nphi); };
  };
  const auto hoek = [](double s3) {  // hb_sci 1e5, hb_mb 1, hb_s 1, hb_a 0.5
    const double b = s3 / 1e5 + 1;
    return b >= 0 ? s3 + 1e5 * std::sqrt(b) : -HUGE_VAL;
  };
  const auto triaxial = [](const std::string& model, const std::string& props) {
    return "config axisymmetry;grid 2 4;gen 0,0 0,2 1,2 1,0;model " + model +
           ";prop dens 2000 " + props +
           ";ini sxx -1e5 syy -1e5 szz -1e5;fix x i 1;fix y j 1;apply pressure 1e5 i 3"
           ";fix y j 5;ini yvel -5e-7 j 5;step 40000";
  };
  // K0: the top moved 2e-3. Elastic (a1, a2) until sv = Nphi sh; then both lateral
  // stresses stay on the surface with plastic strains (2, -1, -1) lam, vertical first.
  const double K = 5.556e7, G = 4.167e7, a1 = K + 4 * G / 3, a2 = K - 2 * G / 3, p0 = 1e4;
  const double ey = p0 * (nphi - 1) / (a1 - nphi * a2);
  const double r = (a1 - nphi * a2) / (nphi * (a1 + a2) - 2 * a2);
  const double k0 = p0 + a1 * ey + (a1 + 2 * a2 * r) / (1 + 2 * r) * (2e-3 - ey);
  struct Case {
    const char* model;
    std::string script;
    int nx, ny;
    double load;  // closed-form top reaction (per radian in axisymmetry)
    std::function<double(double)> strength;
  } cases[] = {
      {"finn", triaxial("finn", "bulk 5e7 shear 3e7 cohesion 2e4 friction 30 tension 1e5"),
       2, 4, (nphi * 1e5 + 4e4 * std::sqrt(nphi)) / 2, mohr(2e4)},
      {"hoekbrown", triaxial("hoekbrown",
                              "bulk 5e7 shear 3e7 hb_sci 1e5 hb_mb 1 hb_s 1 hb_a 0.5"),
       2, 4, (1e5 + 1e5 * std::sqrt(2.0)) / 2, hoek},
      {"finn K0",
       "grid 1 1;model finn;prop dens 2000 bulk 5.556e7 shear 4.167e7"
       ";prop cohesion 0 friction 30 dilation 0 tension 0;ini sxx -1e4 syy -1e4 szz -1e4"
       ";fix x;fix y j 1;fix y j 2;ini yvel -1e-6 j 2;step 2000",
       1, 1, k0, mohr(0)},
  };
  for (const Case& c : cases) {
    MuraSession s(100000);
    prg.ibeep = 0;
    s.Run(testutil::SplitLines(c.script));
    ASSERT_EQ(errs.ierlst, 0) << c.model << s.Output();
    const Real* A = s.A();
    const double f = TopReaction(A, c.nx, c.ny);
    EXPECT_NEAR(std::fabs(f), c.load, 0.03 * c.load) << c.model;
    for (int j = 1; j <= c.ny; ++j)
      for (int i = 1; i <= c.nx; ++i)
        for (int t = 0; t < 4; ++t) {
          const int32_t z = GPREC(i, j);
          const double sxx = A[z + gw::TRI_SXX(t)], syy = A[z + gw::TRI_SYY(t)];
          const double sxy = A[z + gw::TRI_SXY(t)], szz = A[z + gw::TRI_SZZ(t)];
          const double m = (sxx + syy) / 2, d = std::hypot((sxx - syy) / 2, sxy);
          const double s1 = -std::min(m - d, szz), s3 = -std::max(m + d, szz);
          EXPECT_LE(s1, c.strength(s3) + 1e-3 * c.load)
              << c.model << " zone " << i << "," << j << " triangle " << t << ": sxx " << sxx
              << " syy " << syy << " szz " << szz;
        }
  }
}

}  // namespace

namespace {

// One finn zone held between fixed platens (top and bottom rows fixed, so its volume
// cannot change), under CONFIG gwflow with flow off: undrained. Total stress -1e5 Pa.
struct FinnCell {
  MuraSession s{100000};

  FinnCell(const std::string& props, const std::string& water, bool dynamic) {
    prg.ibeep = 0;
    s.Run(testutil::SplitLines(
        std::string(dynamic ? "config gwflow dynamic" : "config gwflow") +
        ";grid 1 1;model finn"
        ";prop dens 2000 bulk 1e8 shear 5e7 friction 30 cohesion 0 tension 0 " + props +
        ";prop ff_c1 0.8 ff_c2 0.79;prop poros 0.4 perm 1e-12;water dens 1000 " + water +
        ";set flow off;fix x y j 1;fix x y j 2;ini sxx -1e5 syy -1e5 szz -1e5"));
    // Dynamic: velocities in m/s over steps of 1 ms; static: displacements per step.
    if (dynamic) s.Run(std::vector<std::string>{"set dyn on", "set dydt 1e-3"});
  }
  // Half cycles of 200 steps each, alternating in sign, starting positive.
  void Shear(double vel, int halves) {
    for (int h = 0; h < halves; ++h) {
      char cmd[64];
      std::snprintf(cmd, sizeof cmd, "ini xvel %g j 2", h % 2 == 0 ? vel : -vel);
      s.Run(std::vector<std::string>{cmd, "step 200"});
    }
  }
  void Rest() { s.Run(std::vector<std::string>{"ini xvel 0 j 2", "step 1"}); }
  double Pp() { return s.A()[GPREC(1, 1) + gw::PP]; }
  // Mean of the normal total stresses over the four triangles.
  double TotalMean() {
    const Real* A = s.A();
    const int32_t z = GPREC(1, 1);
    double m = 0;
    for (int t = 0; t < 4; ++t)
      m += double(A[z + gw::TRI_SXX(t)]) + A[z + gw::TRI_SYY(t)] + A[z + gw::TRI_SZZ(t)];
    return m / 12.0;
  }
  double Compaction() { return ZPROPVAL(s.A(), s.IA(), 1, 1, 9) / 100.0; }  // ff_evd, percent
};

// A small undrained cycle: the compaction d read back from ff_evd raises the pore pressure
// by du = d / (1/K + n/Kf) at constant total stress, so the effective mean stress falls by
// du. For a fluid far softer than the skeleton du is (Kf/n) d; for water it is close to
// K d. Static and dynamic stepping take the same path.
TEST(PluginModels, FinnUndrainedCompactionRaisesThePorePressure) {
  const double k = 1e8, n = 0.4;
  struct Case {
    const char* props;
    const char* water;
    double kf;
    bool dynamic;
    double vel;
  } cases[] = {
      {"", "bulk 2e9", 2e9, false, 1e-7},               // ff_kw left at water's modulus
      {"ff_kw 4e5", "bulk 4e5", 4e5, false, 1e-7},       // a soft fluid: Kf/n << K
      {"ff_kw 2e9", "bulk 2e9", 2e9, true, 1e-4},        // dynamic, the same strains
  };
  for (const Case& c : cases) {
    FinnCell cell(c.props, c.water, c.dynamic);
    ASSERT_EQ(errs.ierlst, 0) << cell.s.Output();
    cell.Shear(c.vel, 3);  // two reversals: one cycle
    cell.Rest();           // the step that hands the last rise to the fluid
    ASSERT_EQ(errs.ierlst, 0) << cell.s.Output();
    EXPECT_DOUBLE_EQ(ZPROPVAL(cell.s.A(), cell.s.IA(), 1, 1, 10), 1.0) << c.props;
    const double d = cell.Compaction();
    ASSERT_GT(d, 1e-6) << c.props;
    const double du = d / (1.0 / k + n / c.kf);
    ASSERT_LT(du, 0.2e5) << c.props;  // well inside the cap of the effective stress
    EXPECT_NEAR(cell.Pp(), du, 0.02 * du) << c.props << " dynamic " << c.dynamic;
    if (c.kf < 1e6) {
      EXPECT_NEAR(cell.Pp(), c.kf / n * d, 0.02 * c.kf / n * d) << c.props;
    }
    EXPECT_NEAR(cell.TotalMean(), -1e5, 1e-3 * du) << c.props;
  }
}

// Cycle after cycle the pore pressure builds up and the effective mean stress falls to
// zero (liquefaction), never past it into tension; the total stress stays.
TEST(PluginModels, FinnCyclicShearUnderFlowLiquefies) {
  FinnCell cell("", "bulk 2e9", false);
  ASSERT_EQ(errs.ierlst, 0) << cell.s.Output();
  double last = -1e5;
  for (int cycle = 1; cycle <= 8; ++cycle) {
    cell.Shear(3e-6, 2);
    ASSERT_EQ(errs.ierlst, 0) << cell.s.Output();
    const double eff = cell.TotalMean() + cell.Pp();
    EXPECT_LE(eff, 1e-6 * 1e5) << cycle;
    EXPECT_GE(eff, last - 1e-6 * 1e5) << cycle;  // never stiffens again
    if (cycle == 1) {
      EXPECT_LT(eff, -0.1e5);  // a build-up, not a jump to zero
    }
    last = eff;
    EXPECT_NEAR(cell.TotalMean(), -1e5, 1.0) << cycle;
  }
  EXPECT_NEAR(last, 0.0, 1e-3 * 1e5);
  EXPECT_NEAR(cell.Pp(), 1e5, 1e-3 * 1e5);
}

// One dry zone with every corner held, sheared back and forth (1000 steps one way, 2000
// back, 2000 forth) by one top corner or by its whole top edge: it compacts by its mean
// shear strain, of which a corner gives half of what the edge gives, so the two corners
// compact alike. Reversals of amplitude g and 2 g (percent) give
// d1 = c1 g, then c1 2g exp(-c2 d1 / 2g).
TEST(PluginModels, FinnCompactsByTheZoneMeanShear) {
  const double c1 = 0.2, c2 = 0.4;
  struct Case {
    const char* moved;
    double g;  // the first half cycle's shear strain (percent)
  } cases[] = {{"i 2 j 2", 0.05}, {"i 1 j 2", 0.05}, {"j 2", 0.1}};
  double evd[3] = {};
  for (int c = 0; c < 3; ++c) {
    MuraSession s(100000);
    prg.ibeep = 0;
    s.Run(testutil::SplitLines(
        "grid 1 1;model finn"
        ";prop bulk 5e7 shear 3e7 cohesion 1e6 friction 30 dilation 0 tension 1e6"
        ";prop ff_c1 0.2 ff_c2 0.4 dens 2000;ini sxx -1e5 syy -1e5 szz -1e5;fix x y"));
    const std::pair<const char*, int> halves[] = {{"1e-6", 1000}, {"-1e-6", 2000}, {"1e-6", 2000}};
    for (const auto& [vel, steps] : halves)
      s.Run(std::vector<std::string>{std::string("ini xvel ") + vel + " " + cases[c].moved,
                                     "step " + std::to_string(steps)});
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    const double g = cases[c].g, d1 = c1 * g;
    const double d = d1 + c1 * 2 * g * std::exp(-c2 * d1 / (2 * g));
    evd[c] = ZPROPVAL(s.A(), s.IA(), 1, 1, 9);
    EXPECT_NEAR(evd[c], d, 1e-4 * d) << cases[c].moved;
    EXPECT_DOUBLE_EQ(ZPROPVAL(s.A(), s.IA(), 1, 1, 10), 1.0) << cases[c].moved;
  }
  EXPECT_NEAR(evd[0], evd[1], 1e-6 * evd[1]);
}

// What one confined finn zone holds after a cycle of shear and a step at rest.
struct FinnEnd {
  double evd = 0, pp = 0, mean = 0;  // ff_evd as a strain; zone pore pressure; total mean
  double s[4][4] = {};               // sxx, syy, szz, sxy of each triangle
};

// A finn zone off the axis held by its two columns (so its volume cannot change) under
// `config` (no flow when it lacks gwflow), with the fluid lines `fluid` after the model's
// properties, through one cycle of shear and a step at rest. Total stress -1e5 Pa.
FinnEnd FinnCycleEnd(const std::string& config, const std::string& fluid) {
  MuraSession s(100000);
  prg.ibeep = 0;
  s.Run(testutil::SplitLines(
      config + ";grid 1 1;model finn;gen 1 0 1 1 2 1 2 0"
               ";prop dens 2000 bulk 1e8 shear 5e7 friction 30 cohesion 0 tension 0"
               ";prop ff_c1 0.8 ff_c2 0.79;" + fluid +
      ";fix x y i 1;fix x y i 2;ini sxx -1e5 syy -1e5 szz -1e5"));
  // The outer column moves along the axis: shear without a change of radius or volume.
  for (const char* v : {"1e-7", "-1e-7", "1e-7"})
    s.Run(std::vector<std::string>{std::string("ini yvel ") + v + " i 2", "step 200"});
  s.Run(std::vector<std::string>{"ini yvel 0 i 2", "step 1"});
  EXPECT_EQ(errs.ierlst, 0) << config << " " << fluid << "\n" << s.Output();
  FinnEnd e;
  Real* A = s.A();
  const int32_t z = GPREC(1, 1);
  e.evd = ZPROPVAL(A, s.IA(), 1, 1, 9) / 100.0;
  e.pp = A[z + gw::PP];
  for (int t = 0; t < 4; ++t) {
    const double v[4] = {A[z + gw::TRI_SXX(t)], A[z + gw::TRI_SYY(t)], A[z + gw::TRI_SZZ(t)],
                         A[z + gw::TRI_SXY(t)]};
    for (int c = 0; c < 4; ++c) e.s[t][c] = v[c];
    e.mean += (v[0] + v[1] + v[2]) / 12.0;
  }
  return e;
}

// Under CONFIG gwflow the compaction raises the pore pressure only where the zone's fluid
// can take it: at least one saturated corner, a fluid modulus, a corner whose pore
// pressure is free, ordinary (not fast) flow, plane geometry. Anywhere else the zone
// keeps the drained response it has without flow: its stresses are those of the run
// without gwflow and the compaction relaxes them. A saturated zone keeps the undrained
// rise at constant total stress.
TEST(PluginModels, FinnCompactionUnderFlowWhereTheFluidCanTakeIt) {
  const double k = 1e8, n = 0.4, kf = 2e9;
  const std::string water = "prop poros 0.4 perm 1e-12;water dens 1000 bulk 2e9;set flow off";
  // The runs without gwflow, plane and axisymmetric.
  const FinnEnd plane = FinnCycleEnd("", ""), axi = FinnCycleEnd("config axi", "");
  ASSERT_GT(plane.evd, 1e-6);
  // Without flow the compaction relaxes the normal stresses of every triangle by K d: the
  // zone's volume is held, so each of them ends at -1e5 + K d.
  for (const FinnEnd* e : {&plane, &axi}) {
    const double relaxed = -1e5 + k * e->evd;
    EXPECT_NEAR(e->mean, relaxed, 1e-4 * k * e->evd) << (e == &axi ? "axi" : "plane");
    for (int t = 0; t < 4; ++t)
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(e->s[t][c], relaxed, 1e-3 * k * e->evd)
            << (e == &axi ? "axi" : "plane") << " triangle " << t << " component " << c;
  }
  struct Row {
    const char* label;
    const char* config;
    std::string fluid;
    bool undrained;
  } rows[] = {
      {"saturated", "config gwflow", water, true},
      {"sat 0", "config gwflow", water + ";ini sat 0", false},
      {"sat 0.5", "config gwflow", water + ";ini sat 0.5", false},
      {"one corner saturated", "config gwflow", water + ";ini sat 0.5;ini sat 1 i 1 j 1", true},
      {"water bulk 0", "config gwflow",
       "prop poros 0.4 perm 1e-12;water dens 1000 bulk 0;set flow off", false},
      {"pp fixed", "config gwflow", water + ";fix pp", false},
      {"fast flow", "config gwflow", water + ";set fastflow on", false},
      {"axisymmetric", "config axi gwflow", water, false},
  };
  for (const Row& r : rows) {
    const FinnEnd e = FinnCycleEnd(r.config, r.fluid);
    const FinnEnd& ref = std::string(r.config).find("axi") != std::string::npos ? axi : plane;
    EXPECT_DOUBLE_EQ(e.evd, ref.evd) << r.label;
    if (r.undrained) {
      const double du = e.evd / (1.0 / k + n / kf);
      EXPECT_NEAR(e.pp, du, 0.02 * du) << r.label;
      EXPECT_NEAR(e.mean, -1e5, 1e-3 * du) << r.label;
      continue;
    }
    EXPECT_EQ(e.pp, 0.0) << r.label;
    double off = 0;  // largest departure from the run without flow
    for (int t = 0; t < 4; ++t)
      for (int c = 0; c < 4; ++c) off = std::max(off, std::fabs(e.s[t][c] - ref.s[t][c]));
    EXPECT_LE(off, 1e-6 * 1e5) << r.label << ": total mean " << e.mean << ", without flow "
                               << ref.mean;
  }
}

// What a dry zone on a fixed base holds after a cycle of shear and a rest under a held
// vertical stress, its width held (every corner fixed in x): the settlement of its top
// corners and the normal stresses of its triangles.
struct FinnSettled {
  double evd = 0, top[2] = {0, 0};
  double s[4][3] = {};  // sxx, syy, szz of each triangle
};

FinnSettled FinnSettle(const char* c1) {
  MuraSession s(100000);
  prg.ibeep = 0;
  s.Run(testutil::SplitLines(
      "grid 1 1;model finn;prop dens 2000 bulk 1e8 shear 5e7 friction 30 cohesion 0 tension 0"
      ";prop ff_c2 0.79 ff_c1 " + std::string(c1) + ";ini sxx -1e5 syy -1e5 szz -1e5"
      ";fix x y j 1;fix x j 2;apply pressure 1e5 j 2"));
  for (const char* v : {"1e-7", "-1e-7", "1e-7"})
    s.Run(std::vector<std::string>{std::string("ini xvel ") + v + " j 2", "step 200"});
  s.Run(std::vector<std::string>{"ini xvel 0 j 2", "step 500"});
  EXPECT_EQ(errs.ierlst, 0) << s.Output();
  Real* A = s.A();
  FinnSettled e;
  e.evd = ZPROPVAL(A, s.IA(), 1, 1, 9) / 100.0;
  for (int i = 0; i < 2; ++i) e.top[i] = A[GPREC(i + 1, 2) + gw::YDISP];
  const int32_t z = GPREC(1, 1);
  for (int t = 0; t < 4; ++t) {
    e.s[t][0] = A[z + gw::TRI_SXX(t)];
    e.s[t][1] = A[z + gw::TRI_SYY(t)];
    e.s[t][2] = A[z + gw::TRI_SZZ(t)];
  }
  return e;
}

// The compaction d relaxes every triangle by K d, and against the same shear without
// compaction (which alone tilts the zone: its top is held sideways) the zone settles as
// in an oedometer, level, by d K / (K + 4G/3) over its unit height; its lateral and
// out-of-plane stresses keep 2G / (K + 4G/3) of the relaxation, its vertical stress none.
TEST(PluginModels, FinnDrainedCompactionSettlesTheZoneLevel) {
  const double k = 1e8, g = 5e7, m = k + 4.0 * g / 3.0;
  const FinnSettled with = FinnSettle("0.8"), without = FinnSettle("0");
  const double d = with.evd;
  ASSERT_GT(d, 1e-6);
  ASSERT_EQ(without.evd, 0.0);
  const double settle = d * k / m;
  double drop[2];
  for (int i = 0; i < 2; ++i) {
    drop[i] = without.top[i] - with.top[i];
    EXPECT_NEAR(drop[i], settle, 1e-3 * settle) << "corner " << i;
  }
  EXPECT_NEAR(drop[0] - drop[1], 0.0, 1e-4 * settle);
  const double relaxed[3] = {k * d * 2.0 * g / m, 0.0, k * d * 2.0 * g / m};
  for (int t = 0; t < 4; ++t)
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(with.s[t][c] - without.s[t][c], relaxed[c], 1e-3 * k * d)
          << "triangle " << t << " component " << c;
}

// One dry zone whose normal stresses sxx and syy are held by pressures (its corner 1, 1
// pinned, its base on rollers), sheared to and fro by a cycle of forces along its top and
// left at rest: its width and height, the mean normal stresses.
struct FinnHeld {
  double evd = 0, width = 0, height = 0, s[3] = {0, 0, 0};  // sxx, syy, szz
};

FinnHeld FinnHeldStresses(const char* c1) {
  MuraSession s(100000);
  prg.ibeep = 0;
  s.Run(testutil::SplitLines(
      "grid 1 1;model finn;prop dens 2000 bulk 1e8 shear 5e7 friction 30 cohesion 1e6"
      " tension 1e6;prop ff_c2 0.79 ff_c1 " + std::string(c1) +
      ";ini sxx -1e5 syy -1e5 szz -1e5;fix y j 1;fix x i 1 j 1"
      ";apply pressure 1e5 i 1;apply pressure 1e5 i 2;apply yforce -5e4 j 2"
      ";def cycle;cycle = 0;if step < 1500 then;cycle = sin(6.28318 * float(step) / 1000.0)"
      ";end_if;end;apply xforce 5e2 hist cycle j 2;step 6500"));
  EXPECT_EQ(errs.ierlst, 0) << s.Output();
  Real* A = s.A();
  FinnHeld e;
  e.evd = ZPROPVAL(A, s.IA(), 1, 1, 9) / 100.0;
  for (int j = 1; j <= 2; ++j)
    e.width += 0.5 * (double(A[GPREC(2, j) + gw::XDISP]) - A[GPREC(1, j) + gw::XDISP]);
  e.height = 0.5 * (double(A[GPREC(1, 2) + gw::YDISP]) + A[GPREC(2, 2) + gw::YDISP]);
  const int32_t z = GPREC(1, 1);
  for (int t = 0; t < 4; ++t) {
    e.s[0] += A[z + gw::TRI_SXX(t)] / 4.0;
    e.s[1] += A[z + gw::TRI_SYY(t)] / 4.0;
    e.s[2] += A[z + gw::TRI_SZZ(t)] / 4.0;
  }
  return e;
}

// With sxx and syy held the relaxation K d comes back in the plane while the plane strain
// holds the third direction: against the same cycle without compaction the zone shrinks
// by K d / (2K + 2G/3) each way (its area by K d / (K + G/3), not d), and szz keeps
// K d G / (K + G/3) of the relaxation.
TEST(PluginModels, FinnDrainedCompactionUnderHeldStresses) {
  const double k = 1e8, g = 5e7;
  const FinnHeld with = FinnHeldStresses("0.8"), without = FinnHeldStresses("0");
  const double d = with.evd;
  ASSERT_GT(d, 1e-5);
  ASSERT_EQ(without.evd, 0.0);
  const double side = k * d / (2 * k + 2 * g / 3);
  EXPECT_NEAR(without.width - with.width, side, 5e-3 * side);
  EXPECT_NEAR(without.height - with.height, side, 5e-3 * side);
  const double kept[3] = {0.0, 0.0, k * d * g / (k + g / 3)};
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(with.s[c] - without.s[c], kept[c], 5e-3 * k * d) << "component " << c;
}

// The fluid modulus ff_kw (default 2e9, water) and the drained relaxation still to hand
// out go into the model's saved state; a state of the earlier 13 reals keeps the default
// and relaxes nothing.
TEST(PluginModels, FinnSavedStateCarriesTheFluidModulus) {
  MuraSession s(100000);
  ConstitutiveModel* proto = ConstitutiveModel::FindByMatch("finn");
  ASSERT_NE(proto, nullptr);
  std::unique_ptr<ConstitutiveModel> a(proto->Create()), b(proto->Create()), c(proto->Create());
  double v = 0;
  ASSERT_TRUE(a->GetPropertyValue("ff_kw", v));
  EXPECT_EQ(v, 2e9);
  a->SetPropertyValue("ff_kw", 4e5);
  a->SetPropertyValue("bulk", 7e7);
  ModelSaveObject out(true);
  a->SaveRestore(&out);
  ASSERT_EQ(out.nD, 16);
  ModelSaveObject in(false);
  in.Initialize(out.nD, out.nI);
  in.d = out.d;
  in.d[15] = 250.0;
  b->SaveRestore(&in);
  ASSERT_TRUE(b->GetPropertyValue("ff_kw", v));
  EXPECT_EQ(v, 4e5);
  auto relaxation = [](ConstitutiveModel* m) {
    ModelSaveObject again(true);
    m->SaveRestore(&again);
    return again.d[15];
  };
  EXPECT_EQ(relaxation(b.get()), 250.0);
  in.Initialize(13, 1);
  std::copy(out.d.begin(), out.d.begin() + 13, in.d.begin());
  c->SaveRestore(&in);
  ASSERT_TRUE(c->GetPropertyValue("ff_kw", v));
  EXPECT_EQ(v, 2e9);
  ASSERT_TRUE(c->GetPropertyValue("bulk", v));
  EXPECT_EQ(v, 7e7);
  EXPECT_EQ(relaxation(c.get()), 0.0);
}

}  // namespace

