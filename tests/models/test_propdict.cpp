/*
 * Checks PROPDICT, one call whose mode number picks the lookup: block size, property position,
 * model name or number, property name or number. Its arguments are passed in and out, so each
 * check loads variables, makes the call and compares what came back in them. A table of single
 * requests covers the modes one by one. Further tests chain modes, feeding the name from one call
 * into the next, and compare all the built-in models with a written-out list. Modes that read the
 * input line need it tokenised by Tok first, and bad tokens are reported through the shared
 * tok.badtok.
 */
#include <gtest/gtest.h>

#include "frame/errors.h"
#include "frame/keywords.h"
#include "app/session.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "models/propdict.h"
#include "testutil.h"

namespace {

using testutil::Tok;

// googletest builds a new fixture for each TEST_F, so session state carries over between the rows
// of one test but not between tests.
class PropDict : public ::testing::Test {
 protected:
  MuraSession s{20000};
};

// One request: the line whose token 2 is used, the mode, the model, k, result and name in.
struct Case {
  const char* line;
  int mode;
  int model;
  // Meaning depends on the mode: in 2, 3 and 4 the number of the token to look up, in 8 a property
  // number. Mode 7 ignores the incoming 0 and returns the property number here.
  int k;
  // Mode 9 reads this as the position asked for. In mode 2 the starting -1 or 9 differs from every
  // expected answer, so a call that left it untouched would fail.
  int result;
  const char* name;
  // Expected.
  int outModel, outK, outResult;
  const char* outName;  // nullptr: not checked
  int outFlag;          // -1: not checked
  int outBadtok;        // -1: not checked
};

// The same name can have a different position in each model: tension is word 7 of model 3 but word
// 6 of model 12. A known name that the model lacks gives position 0 with flag 0 in mode 6 (state
// in model 2), while a name no model knows sets flag and badtok to 1.
TEST_F(PropDict, ServicesTable) {
  const Case cases[] = {
      // Block sizes.
      {"x", 1, 1, 0, -1, "", 1, 0, 0, nullptr, 0, -1},
      {"x", 1, 2, 0, -1, "", 2, 0, 5, nullptr, 0, -1},
      {"x", 1, 3, 0, -1, "", 3, 0, 13, nullptr, 0, -1},
      {"x", 1, 16, 0, -1, "", 16, 0, 38, nullptr, 0, -1},
      {"x", 1, 17, 0, -1, "", 17, 0, 0, nullptr, 1, -1},
      {"x", 0, 10, 0, -1, "", 10, 0, 21, nullptr, 0, -1},  // unknown mode served as 1
      // Position of a property token.
      {"prop viscosity", 2, 3, 2, -1, "", 3, 2, 0, nullptr, -1, 0},
      {"prop viscosity", 2, 7, 2, -1, "", 7, 2, 3, nullptr, -1, 0},
      {"prop tension", 2, 3, 2, -1, "", 3, 2, 7, nullptr, -1, 0},
      {"prop tension", 2, 6, 2, -1, "", 6, 2, 12, nullptr, -1, 0},
      {"prop tension", 2, 10, 2, -1, "", 10, 2, 14, nullptr, -1, 0},
      {"prop tension", 2, 12, 2, -1, "", 12, 2, 6, nullptr, -1, 0},
      {"prop coh", 2, 5, 2, -1, "", 5, 2, 3, nullptr, -1, 0},
      {"prop fric", 2, 3, 2, -1, "", 3, 2, 4, nullptr, -1, 0},
      {"prop nonsense", 2, 3, 2, 9, "", 3, 2, 0, nullptr, -1, 0},
      {"prop k_exy", 2, 15, 2, -1, "", 15, 2, 16, nullptr, -1, 0},
      {"prop etj_plastic", 2, 16, 2, -1, "", 16, 2, 38, nullptr, -1, 0},
      // Full property names; an unknown one is asked of the other models.
      {"prop coh", 3, 0, 2, 0, "", 0, 2, 0, "cohesion    ", 0, 0},
      {"prop SHEAR", 3, 0, 2, 0, "", 0, 2, 0, "shear_mod   ", 0, 0},
      {"prop nonsense", 3, 0, 2, 0, "", 0, 2, 0, nullptr, -1, 1},
      // Model names by abbreviation.
      {"m m", 4, -5, 2, 0, "", 3, 2, 0, nullptr, 0, 0},
      {"m s", 4, 0, 2, 0, "", 6, 2, 0, nullptr, 0, 0},
      {"m su", 4, 0, 2, 0, "", 16, 2, 0, nullptr, 0, 0},
      {"m c", 4, 0, 2, 0, "", 11, 2, 0, nullptr, 0, 0},
      {"m cv", 4, 0, 2, 0, "", 15, 2, 0, nullptr, 0, 0},
      {"m d", 4, 0, 2, 0, "", 10, 2, 0, nullptr, 0, 0},
      {"m dr", 4, 0, 2, 0, "", 12, 2, 0, nullptr, 0, 0},
      {"m elastic", 4, 0, 2, 0, "", 2, 2, 0, nullptr, 0, 0},
      {"m", 4, 7, 2, 0, "", 0, 2, 0, nullptr, 1, -1},        // missing token
      {"m foo", 4, 7, 2, 0, "", 0, 2, 0, nullptr, 1, 1},     // unknown everywhere
      // Model names by number.
      {"x", 5, 2, 0, 0, "", 2, 0, 0, "elastic     ", 0, -1},
      {"x", 5, 16, 0, 0, "", 16, 0, 0, "subiquitous ", 0, -1},
      {"x", 5, 17, 0, 0, "", 17, 0, 0, "****        ", 1, -1},
      // Named property, abbreviation allowed.
      {"x", 6, 3, 0, 0, "state", 3, 0, 6, nullptr, 0, 0},
      {"x", 6, 10, 0, 0, "state", 10, 0, 6, nullptr, 0, 0},
      {"x", 6, 2, 0, 0, "state", 2, 0, 0, nullptr, 0, 0},
      {"x", 6, 3, 0, 0, "fric", 3, 0, 4, nullptr, 0, 0},
      {"x", 6, 3, 0, 0, "zzz", 3, 0, 0, nullptr, 1, 1},
      // Property numbers, exact.
      {"x", 7, 0, 0, 0, "iteration", 0, 38, 0, nullptr, 0, -1},
      {"x", 7, 0, 0, 0, "friction", 0, 4, 0, nullptr, 0, -1},
      {"x", 7, 0, 0, 0, "fric", 0, 0, 0, nullptr, 1, -1},
      {"x", 7, 0, 0, 0, "k_exy", 0, 97, 0, nullptr, 0, -1},
      // Position of a property number.
      {"x", 8, 3, 4, 0, "", 3, 4, 4, nullptr, -1, -1},
      {"x", 8, 5, 12, 0, "", 5, 12, 9, nullptr, -1, -1},
      {"x", 8, 3, 12, 0, "", 3, 12, 0, nullptr, -1, -1},
      // Name at a position.
      {"x", 9, 2, 0, 1, "", 2, 0, 1, "shear_mod   ", 0, -1},
      {"x", 9, 2, 0, 2, "", 2, 0, 2, "bulk_mod    ", 0, -1},
      {"x", 9, 2, 0, 3, "", 2, 0, 3, nullptr, 1, -1},
      {"x", 9, 11, 0, 17, "", 11, 0, 17, "cam_q       ", 0, -1},
      {"x", 9, 1, 0, 1, "", 1, 0, 1, nullptr, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " mode " + std::to_string(c.mode) + " model " +
                 std::to_string(c.model) + " name " + c.name);
    Tok(s, c.line);
    // Copies, because PROPDICT writes to its arguments. Flag starts at -7, a value no row expects,
    // so an expected 0 or 1 proves that the call set it.
    int32_t model = c.model, k = c.k, result = c.result, flag = -7;
    // Names travel as blank-padded fields of 12 characters, and an empty name becomes 12 blanks.
    std::string name = txt::Pad(c.name, 12);
    PROPDICT(s.A(), s.IA(), c.mode, model, k, result, name, flag);
    // Mode 4 is the one that changes the model: "m m" turns -5 into 3, and a missing or unknown
    // name turns 7 into 0.
    EXPECT_EQ(model, c.outModel);
    EXPECT_EQ(k, c.outK);
    // An expected 0 is compared just in modes 1, 2, 6 and 8, where 0 is a real answer (no such
    // property, or an empty block). In modes 3, 4, 5 and 7 a 0 in the table means the result is
    // not checked.
    if (c.outResult != 0 || c.mode == 1 || c.mode == 2 || c.mode == 6 || c.mode == 8) {
      EXPECT_EQ(result, c.outResult);
    }
    if (c.outName != nullptr) {
      // Compared with its padding, so the expected text must be the full 12 characters.
      EXPECT_EQ(name, c.outName);
    }
    if (c.outFlag >= 0) {
      EXPECT_EQ(flag, c.outFlag);
    }
    if (c.outBadtok >= 0) {
      EXPECT_EQ(tok.badtok, c.outBadtok);
    }
  }
}

// Every built-in model's property list names exactly its block's leading words, in order,
// and every name lies within the block.
TEST_F(PropDict, CatalogueWalkFitsBlocks) {
  for (int32_t m = 1; m <= kBuiltinModels; ++m) {
    int32_t model = m, k = 0, size = 0, flag = 0;
    std::string name;
    PROPDICT(s.A(), s.IA(), 1, model, k, size, name, flag);
    int32_t p = 1;
    // No upper bound is given: the walk ends when mode 9 raises flag for a position past the last
    // name. For model 1 that happens at p = 1.
    for (;; ++p) {
      // A fresh copy each time, so that the call cannot disturb the loop counter.
      int32_t result = p;
      PROPDICT(s.A(), s.IA(), 9, model, k, result, name, flag);
      if (flag != 0) break;
      // The name found at position p leads back to position p.
      int32_t r6 = 0;
      // Turns the name just served into its property number, left in k for the mode 8 call below.
      PROPDICT(s.A(), s.IA(), 7, model, k, r6, name, flag);
      // Stops the test here, since without a valid k the position check would mean nothing.
      ASSERT_EQ(flag, 0) << name;
      int32_t pos = 0;
      PROPDICT(s.A(), s.IA(), 8, model, k, pos, name, flag);
      EXPECT_EQ(pos, p) << "model " << m << " " << name;
    }
    // p stopped one past the last name, so p - 1 is the number of names. Blocks may be longer than
    // their list: elastic has 2 names in 5 words, while subiquitous fills all 38.
    EXPECT_LE(p - 1, size) << "model " << m;
  }
}

// Each built-in model: its name, the size of its block and its properties in block-word
// order, as the dictionary serves them.
TEST_F(PropDict, EveryModelsNameBlockAndProperties) {
  struct Row {
    int32_t model;
    const char* name;
    int32_t size;
    // Separated by single blanks; the place in the list is the position in the block, so tension,
    // seventh for mohr-coulomb, is position 7.
    const char* properties;
  } rows[] = {
      {1, "null", 0, ""},
      {2, "elastic", 5, "shear_mod bulk_mod"},
      {3, "mohr-coulomb", 13, "shear_mod bulk_mod cohesion friction dilation state tension"},
      {4, "anisotropic", 17, "shear_mod xmod ymod nuyx nuzx angle"},
      {5, "ubiquitous", 18,
       "shear_mod bulk_mod cohesion friction dilation state tension jangle jfriction "
       "jdilation jcohesion jtension"},
      {6, "ss", 16,
       "shear_mod bulk_mod cohesion friction dilation state e_plastic ctable ftable dtable "
       "ttable tension et_plastic"},
      {7, "viscous", 5, "shear_mod bulk_mod viscosity"},
      {8, "power", 8, "shear_mod bulk_mod a_1 a_2 n_1 n_2 rs1 rs2"},
      {9, "wipp", 11,
       "shear_mod bulk_mod gas_c act_energy n_wipp d_wipp e_dot_star e_primary a_wipp b_wipp "
       "temp_wipp"},
      {10, "dy", 21,
       "shear_mod bulk_mod cohesion friction dilation state e_plastic ctable ftable dtable "
       "ttable ev_plastic cap_pressure tension cptable multiplier dy_state et_plastic"},
      {11, "cam-clay", 17,
       "shear_mod bulk_mod mm kappa lambda mv_l mpc mp1 mv0 poiss ev_plastic sv ev_tot state "
       "bulk_current cam_p cam_q"},
      {12, "drucker", 14, "shear_mod bulk_mod qvol kshear qdil tension state"},
      {13, "cwipp", 21,
       "shear_mod bulk_mod gas_c act_energy n_wipp d_wipp e_dot_star e_primary a_wipp b_wipp "
       "temp_wipp b_f s_f d_f b0_sk b1_sk b2_sk rho s_k1 s_g1 frac_d"},
      {14, "pwipp", 19,
       "shear_mod bulk_mod gas_c act_energy n_wipp d_wipp e_dot_star e_primary a_wipp b_wipp "
       "temp_wipp qvol kshear qdil tension state e_plastic"},
      {15, "cvisc", 19,
       "shear_mod bulk_mod k_shear_mod k_viscosity viscosity cohesion friction dilation "
       "tension state e_plastic et_plastic k_exx k_eyy k_ezz k_exy"},
      {16, "subiquitous", 38,
       "shear_mod bulk_mod cohesion friction dilation state tension jangle jfriction "
       "jdilation jcohesion jtension ctable ftable dtable ttable cjtable fjtable djtable "
       "tjtable co2 fr2 di2 jc2 jf2 jd2 c2table f2table d2table cj2table fj2table dj2table "
       "bimatrix bijoint e_plastic et_plastic ej_plastic etj_plastic"},
  };
  // A change in the number of built-in models fails here, a reminder that the table above needs a
  // row for each.
  ASSERT_EQ(kBuiltinModels, 16);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    int32_t model = r.model, k = 0, result = 0, flag = 0;
    std::string name(12, ' ');
    PROPDICT(s.A(), s.IA(), 5, model, k, result, name, flag);
    EXPECT_EQ(txt::TrimRight(name), r.name);
    PROPDICT(s.A(), s.IA(), 1, model, k, result, name, flag);
    EXPECT_EQ(result, r.size);
    std::string props;
    for (int32_t p = 1;; ++p) {
      int32_t pos = p;
      PROPDICT(s.A(), s.IA(), 9, model, k, pos, name, flag);
      if (flag != 0) break;
      // The separator goes before every name but the first, so a model without properties compares
      // equal to the empty string.
      props += (p > 1 ? " " : "") + txt::TrimRight(name);
    }
    EXPECT_EQ(props, r.properties);
  }
}

// The property has a number, 38, but mode 8 must answer position 0 for it in every built-in model.
TEST_F(PropDict, IterationBelongsToNoModel) {
  int32_t model = 0, k = 0, result = 0, flag = 0;
  std::string name = txt::Pad("iteration", 12);
  PROPDICT(s.A(), s.IA(), 7, model, k, result, name, flag);
  ASSERT_EQ(k, 38);
  // The loop counter itself is passed by reference, so this relies on mode 8 leaving the model
  // number unchanged, as the table test checks.
  for (model = 1; model <= kBuiltinModels; ++model) {
    PROPDICT(s.A(), s.IA(), 8, model, k, result, name, flag);
    EXPECT_EQ(result, 0);
  }
}

// Negative model numbers (plug-in and TALO-written models) are handed on; none exist.
TEST_F(PropDict, NegativeModelsHandedOn) {
  Tok(s, "prop shear_mod");
  // The result starts at 5 so that the 0 expected below must come from the call.
  int32_t model = -3, k = 2, result = 5, flag = 0;
  std::string name;
  PROPDICT(s.A(), s.IA(), 2, model, k, result, name, flag);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(tok.badtok, 0);
  model = -150;
  PROPDICT(s.A(), s.IA(), 1, model, k, result, name, flag);
  // The size request fails with flag 1, just as it does for model 17, one past the built-in range.
  EXPECT_EQ(flag, 1);
}

}  // namespace
