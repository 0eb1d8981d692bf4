// The anisotropic elastic model: its stiffness inverts the transversely isotropic
// compliance of the material axes turned by the angle, in plane strain and plane stress;
// the admissibility checks; the moduli services; the turning of the axes under large strain.
#include <algorithm>
#include <string>
#include <vector>

#include "frame/fieldfmt.h"

#include "models/blockwords.h"
#include "modeltest.h"

namespace {

namespace w = mw::aniso;
using modeltest::Rad;

constexpr double kTol = kDoubleBuild ? 1e-9 : 2e-5;

// E1 = 60, E2 = 20, G = 8 (GPa), nu = 0.2, nuz = 0.25.
constexpr double kE1 = 60, kE2 = 20, kG = 8, kNu = 0.2, kNuz = 0.25;

class Aniso : public modeltest::Harness {
 protected:
  void SetUp() override { Use(CMANISO, w::SIZE); }
  void Mat(double angle) {
    Props({{w::SHEAR_MOD, kG}, {w::XMOD, kE1}, {w::YMOD, kE2}, {w::NUYX, kNu}, {w::NUZX, kNuz},
           {w::ANGLE, angle}});
  }
};

// Strains (xx, yy, zz, tensor xy) of model-axis stresses through the compliance of the
// material axes: x' at angle theta, x' and z the plane of isotropy (modulus E1).
void Strains(double theta, const double (&sg)[4], double (&eps)[4]) {
  const double c = std::cos(Rad(theta)), s = std::sin(Rad(theta));
  const double sx = c * c * sg[0] + s * s * sg[1] + 2 * s * c * sg[3];
  const double sy = s * s * sg[0] + c * c * sg[1] - 2 * s * c * sg[3];
  const double sxy = s * c * (sg[1] - sg[0]) + (c * c - s * s) * sg[3];
  const double sz = sg[2];
  const double ex = sx / kE1 - kNu * sy / kE2 - kNuz * sz / kE1;
  const double ey = -kNu * sx / kE2 + sy / kE2 - kNu * sz / kE2;
  const double ez = -kNuz * sx / kE1 - kNu * sy / kE2 + sz / kE1;
  const double exy = sxy / (2 * kG);
  eps[0] = c * c * ex + s * s * ey - 2 * s * c * exy;
  eps[1] = s * s * ex + c * c * ey + 2 * s * c * exy;
  eps[2] = ez;
  eps[3] = s * c * (ex - ey) + (c * c - s * s) * exy;
}

// The stress increment of a strain increment, turned back into strains by the material
// compliance, gives the strain increment (plane strain: all four; plane stress: zz free
// and szz unchanged).
TEST_F(Aniso, StiffnessInvertsTheCompliance) {
  const double de[4] = {2e-4, -1e-4, 0.5e-4, 0.7e-4};
  const double zero[4] = {0, 0, 0, 0};
  for (int pstress = 0; pstress <= 1; ++pstress) {
    for (double theta : {0.0, 30.0, -75.0, 90.0}) {
      SCOPED_TRACE(std::to_string(pstress) + " " + std::to_string(theta));
      cfg.ipstrs = pstress;
      Mat(theta);
      ASSERT_EQ(Init(), 0);
      ASSERT_EQ(Update(zero, de), 0);
      EXPECT_EQ(st.zvisc, 0.0);
      const double sg[4] = {st.zs11, st.zs22, st.zs33, st.zs12};
      if (pstress) {
        EXPECT_EQ(st.zs33, 0.0);
      }
      double eps[4];
      Strains(theta, sg, eps);
      for (int i = 0; i < 4; ++i) {
        if (pstress && i == 2) continue;
        EXPECT_NEAR(eps[i], de[i], kTol * 2e-4) << i;
      }
    }
  }
}

// Isotropic properties at angle 0 give the elastic model's update.
TEST_F(Aniso, IsotropicCaseIsElastic) {
  const double e = 30, nu = 0.25, g = e / (2 * (1 + nu)), k = e / (3 * (1 - 2 * nu));
  Props({{w::SHEAR_MOD, g}, {w::XMOD, e}, {w::YMOD, e}, {w::NUYX, nu}, {w::NUZX, nu}});
  ASSERT_EQ(Init(), 0);
  const double sig[4] = {-1e-3, -2e-3, -3e-3, 4e-4}, de[4] = {1e-4, -3e-4, 0, 2e-4};
  ASSERT_EQ(Update(sig, de), 0);
  const double a1 = k + 4 * g / 3, a2 = k - 2 * g / 3;
  EXPECT_NEAR(st.zs11, -1e-3 + a1 * 1e-4 - a2 * 3e-4, kTol * 1e-2);
  EXPECT_NEAR(st.zs22, -2e-3 + a2 * 1e-4 - a1 * 3e-4, kTol * 1e-2);
  EXPECT_NEAR(st.zs33, -3e-3 + a2 * (1e-4 - 3e-4), kTol * 1e-2);
  EXPECT_NEAR(st.zs12, 4e-4 + 2 * g * 2e-4, kTol * 1e-2);
}

// Inadmissible moduli and ratios are error 28; a singular compliance (1 - nuz - 2 E1 nu^2 /
// E2 = 0) is error 27 with the four diagonal compliances listed, in any units.
TEST_F(Aniso, BadProperties) {
  struct Case {
    int word;
    double value;
  };
  const Case cases[] = {{w::NUYX, 1.0}, {w::NUZX, -1.0}, {w::YMOD, 0.0}, {w::SHEAR_MOD, 0.0},
                        {w::XMOD, -1.0}, {w::NUYX, 0.6}};
  for (const Case& c : cases) {
    Mat(0);
    b[c.word] = static_cast<Real>(c.value);
    EXPECT_EQ(Init(), 28) << c.word << " " << c.value;
  }
  for (double e : {1.0, 1e8, 1e12}) {
    for (double angle : {0.0, 35.0}) {
      Props({{w::SHEAR_MOD, 0.4 * e}, {w::XMOD, e}, {w::YMOD, e}, {w::NUYX, 0.25},
             {w::NUZX, 0.875}, {w::ANGLE, angle}});
      const size_t before = s.Output().size();
      EXPECT_EQ(Init(), 27) << e << " " << angle;
      const std::string out = "\n" + s.Output().substr(before);
      const std::string s33 = "     S33 = " + std::string(ff::E(1.0 / e, 11, 3));
      for (const char* lead : {"\n *** S11 = ", "\n     S22 = ", "\n     S33 = ", "\n     S66 = "})
        EXPECT_NE(out.find(std::string("\n") + lead), std::string::npos) << out;
      EXPECT_NE(out.find(s33), std::string::npos) << out;
    }
  }
  // Just inside the admissible range the matrix is not singular.
  Props({{w::SHEAR_MOD, 4e7}, {w::XMOD, 1e8}, {w::YMOD, 1e8}, {w::NUYX, 0.25}, {w::NUZX, 0.87}});
  EXPECT_EQ(Init(), 0);
}

// The moduli service: the larger constrained modulus of the two directions, or the larger
// Young's modulus when a ratio reaches 0.5; the isotropic-stress service; no hysteresis.
TEST_F(Aniso, Services) {
  Mat(10);
  ASSERT_EQ(Init(), 0);
  mmod = ModelModuli{};
  mmod.gmod = -7;
  Call(ModelService::kModuli);
  const double m2 = (1 - kNu) * kE2 / ((1 - 2 * kNu) * (1 + kNu));
  const double m1 = (1 - kNuz) * kE1 / ((1 - 2 * kNuz) * (1 + kNuz));
  EXPECT_NEAR(mmod.cmod, std::max(m1, m2), kTol * m1);
  EXPECT_EQ(mmod.gmod, -7);
  b[w::NUYX] = 0.5;
  Call(ModelService::kModuli);
  EXPECT_EQ(mmod.cmod, kE1);
  b[w::NUYX] = static_cast<Real>(kNu);
  st.ztea = 1e-4;
  st.zted = -2e-4;
  Call(ModelService::kIsotropicStress);
  const double k = kE1 * kE2 / (2 * kE2 * (1 - kNuz) + (1 - 4 * kNu) * kE1);
  EXPECT_NEAR(st.ztsa, k * 1e-4, kTol * k * 1e-4);
  EXPECT_NEAR(st.ztsd, -2 * k * 1e-4, kTol * k * 1e-4);
  mmod.ihysok = 1;
  Call(ModelService::kHysteresis);
  EXPECT_EQ(mmod.ihysok, 0);
}

// Large strain: the rotations of the four triangles are gathered and their mean turns the
// material axes at sub-zone 4 (half the sum of two at sub-zone 2 with the pair C-D off); a
// whole-zone call only gathers. The stiffness follows the new angle.
TEST_F(Aniso, AxesTurnWithTheZone) {
  sc.ilarge = 1;
  auto call = [&](int sub, double drot, double de11) {
    const double r = st.zrotac;
    st = ZoneModelState{};
    st.zrotac = r;
    st.zdrot = drot;
    st.zde11 = de11;
    st.zsubno = sub;
    return Call(ModelService::kStressUpdate);
  };
  Mat(20);
  ASSERT_EQ(Init(), 0);
  const double rot[4] = {0.01, 0.02, 0.03, 0.06};  // radians
  const double strainTerm = std::sin(Rad(20)) * std::cos(Rad(20)) * -1e-3;
  for (int t = 1; t <= 4; ++t) {
    ASSERT_EQ(call(t, rot[t - 1], t == 1 ? 1e-3 : 0.0), 0);
    if (t < 4) {
      EXPECT_EQ(b[w::ANGLE], 20);
    }
  }
  const double angle = 20 + 0.25 * (0.12 + strainTerm) / Rad(1);
  EXPECT_NEAR(b[w::ANGLE], angle, 1e-4);
  EXPECT_EQ(st.zrotac, 0);
  // The rebuilt stiffness is that of a fresh block at the new angle.
  const std::vector<Real> rebuilt(b + w::ADJ, b + w::SIZE);
  const Real now = b[w::ANGLE];
  Mat(now);
  ASSERT_EQ(Init(), 0);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(rebuilt[i], b[w::ADJ + i]) << i;
  // A whole-zone call gathers its rotation without turning.
  ASSERT_EQ(call(5, 0.05, 0), 0);
  EXPECT_NEAR(st.zrotac, 0.05, 1e-12);
  EXPECT_EQ(b[w::ANGLE], now);
  // Pair C-D off: at sub-zone 2 the half sum.
  zpf.ioffcd = 1;
  st.zrotac = 0;
  ASSERT_EQ(call(1, 0.02, 0), 0);
  ASSERT_EQ(call(2, 0.02, 0), 0);
  EXPECT_NEAR(b[w::ANGLE], now + 0.5 * 0.04 / Rad(1), 1e-4);
}

// The same material in pascals, from soil to hard rock (determinants 1e-30 to 1e-44 of
// the compliance), steps in both programs: its stresses are those of the material in GPa
// times 1e9, at initialise and after a large-strain turn of the axes.
TEST_F(Aniso, AnyUnitsGiveTheSameStiffness) {
  sc.ilarge = 1;
  const double de[4] = {2e-4, -1e-4, 0.5e-4, 0.7e-4}, zero[4] = {0, 0, 0, 0};
  double ref[2][4] = {};
  for (double unit : {1.0, 1e9, 3e7 / kE2, 1e11 / kE1}) {
    SCOPED_TRACE(unit);
    Props({{w::SHEAR_MOD, kG * unit}, {w::XMOD, kE1 * unit}, {w::YMOD, kE2 * unit},
           {w::NUYX, kNu}, {w::NUZX, kNuz}, {w::ANGLE, 20}});
    ASSERT_EQ(Init(), 0);
    for (int turn = 0; turn < 2; ++turn) {
      if (turn == 1) {
        st.zrotac = 0;
        ASSERT_EQ(Update(zero, zero, 4), 0);  // the axes turn (by nothing) and are rebuilt
      }
      ASSERT_EQ(Update(zero, de, 5), 0);
      const double sg[4] = {st.zs11, st.zs22, st.zs33, st.zs12};
      for (int i = 0; i < 4; ++i) {
        if (unit == 1.0) ref[turn][i] = sg[i];
        EXPECT_NEAR(sg[i] / unit, ref[turn][i], kTol * 1e-2) << turn << " " << i;
      }
    }
  }
  // A turn that leaves no usable matrix (an angle that is no number) is reported with the
  // four compliances after one blank line.
  st.zrotac = std::nan("");
  const size_t before = s.Output().size();
  EXPECT_EQ(Update(zero, zero, 4), 27);
  const std::string out = s.Output().substr(before);
  EXPECT_EQ(out.rfind("\n *** S11 = ", 0), 0u) << out;
  EXPECT_NE(out.find("\n     S22 = "), std::string::npos) << out;
  EXPECT_EQ(out.find("\n\n     S22"), std::string::npos) << out;
}

}  // namespace
