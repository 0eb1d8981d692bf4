/*
 * Checks the name services GWNAMES and THNAMES, which share one signature and are told by a mode
 * number what to look up. Modes 2, 3 and 4 read a word of the current command line, so Tok must
 * set that line first; mode 6 takes the name from the text field instead. Answers come back
 * through the reference arguments, which the fixture copies out after each call.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/session.h"
#include "frame/text.h"
#include "models/fluidnames.h"
#include "testutil.h"

namespace {

using testutil::Tok;

using NameService = void (*)(Real*, int32_t*, int32_t, int32_t&, int32_t&, int32_t&, std::string&,
                             int32_t&);

class FluidNames : public ::testing::Test {
 protected:
  MuraSession s{20000};
  // Wraps one call: the in/out arguments start from local copies, the name is padded to 12
  // characters, and what comes back is kept in the last... members. Token k counts from 1, so the
  // default 2 is the word after the leading "x".
  int32_t Ask(NameService f, int32_t mode, int32_t model, int32_t k = 2,
              const std::string& name = "") {
    int32_t m = model, kk = k, result = 0, flag = 0;
    std::string field = txt::Pad(name, 12);
    f(s.A(), s.IA(), mode, m, kk, result, field, flag);
    last = field;
    lastFlag = flag;
    lastModel = m;
    return result;
  }
  std::string last;
  int32_t lastFlag = 0, lastModel = 0;
};

TEST_F(FluidNames, BlockLengths) {
  EXPECT_EQ(Ask(GWNAMES, 1, 1), 0);
  EXPECT_EQ(Ask(GWNAMES, 1, 2), 8);
  Ask(GWNAMES, 1, 3);
  EXPECT_EQ(lastFlag, 1);
  const int32_t th[] = {0, 6, 8, 10, 14};
  for (int32_t m = 1; m <= 5; ++m) EXPECT_EQ(Ask(THNAMES, 1, m), th[m - 1]) << m;
}

TEST_F(FluidNames, PositionsByTokenAndByName) {
  Tok(s, "x biot");
  EXPECT_EQ(Ask(GWNAMES, 2, 2), 8);
  EXPECT_EQ(Ask(GWNAMES, 2, 1), 0);  // gw_null has no properties
  EXPECT_EQ(Ask(GWNAMES, 6, 2, 0, "porosity"), 1);
  EXPECT_EQ(Ask(GWNAMES, 6, 2, 0, "per_table"), 6);
  Tok(s, "x con1");
  EXPECT_EQ(Ask(THNAMES, 2, 4), 3);  // th_general
  EXPECT_EQ(Ask(THNAMES, 2, 2), 0);  // not a th_isotropic property
  Tok(s, "x cond");
  EXPECT_EQ(Ask(THNAMES, 2, 2), 3);
  Ask(THNAMES, 3, 0);
  EXPECT_EQ(last, "conductivity");
}

// The fluid names answer the four flow switches before the properties: -1 funsat,
// -2 fastwb, -3 nfunstep, -4 fastflow.
TEST_F(FluidNames, FluidSwitches) {
  Tok(s, "x fastflow vol fastf nfun porosity");
  // A negative answer marks a switch, so it can't be mistaken for a property position, which
  // starts at 1; 0 means not found.
  EXPECT_EQ(Ask(GWNAMES, 2, 2, 2), -4);
  EXPECT_EQ(Ask(GWNAMES, 2, 1, 2), -4);  // whatever the zone's model
  Ask(GWNAMES, 3, 0, 3);
  EXPECT_EQ(last, "vol_strain  ");
  Ask(GWNAMES, 3, 0, 4);
  EXPECT_EQ(last, "fastflow    ");
  EXPECT_EQ(Ask(GWNAMES, 2, 2, 5), -3);
  EXPECT_EQ(Ask(GWNAMES, 2, 1, 6), 0);  // porosity: not a gw_null property
  EXPECT_EQ(Ask(GWNAMES, 6, 2, 0, "fastwb"), -2);
  EXPECT_EQ(lastFlag, 0);
  EXPECT_EQ(Ask(GWNAMES, 6, 2, 0, "funsat"), -1);
  EXPECT_EQ(Ask(GWNAMES, 6, 2, 0, "biot_c"), 8);
  Ask(THNAMES, 3, 0, 4);  // the thermal names have no switches
  EXPECT_NE(tok.badtok, 0);
}

TEST_F(FluidNames, ModelNames) {
  Tok(s, "model gw_l th_a t");
  Ask(GWNAMES, 4, 0, 2);
  EXPECT_EQ(lastModel, 2);
  Ask(THNAMES, 4, 0, 3);
  EXPECT_EQ(lastModel, 3);
  // The bare "t" fits several thermal models; the first one, 1, is taken.
  Ask(THNAMES, 4, 0, 4);
  EXPECT_EQ(lastModel, 1);
  Ask(GWNAMES, 4, 0, 3);
  EXPECT_EQ(lastModel, 0);
  EXPECT_EQ(lastFlag, 1);
  Ask(THNAMES, 9, 5, 0);
  EXPECT_EQ(lastFlag, 1);
  // Mode 9 takes the position as input through the result argument, which Ask sets to 0, so this
  // call is made directly.
  int32_t m = 5, k = 0, pos = 13, flag = 0;
  std::string name(12, ' ');
  THNAMES(s.A(), s.IA(), 9, m, k, pos, name, flag);
  EXPECT_EQ(name, txt::Pad("f_rho", 12));
}

}  // namespace
