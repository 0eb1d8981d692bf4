// Property and model name dictionary of the built-in models, and the name service
// of the TALO-written and plug-in models to which it hands what it does not know.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/build.h"
#include "models/modeltraits.h"

inline constexpr const char* kPropertyNameDictionary =
    "shear_mod bulk_mod cohesion friction dilation state xmod ymod nuyx nuzx jangle jfriction "
    "jcohesion e_plastic ctable ftable dtable angle tension jtension viscosity gas_c act_energy "
    "n_wipp d_wipp e_dot_star e_primary a_wipp b_wipp a_1 a_2 n_1 n_2 rs1 rs2 ev_plastic "
    "cap_pressure iteration cptable multiplier dy_state mm kappa lambda mv_l mpc mp1 mv0 poiss sv "
    "ev_tot qvol kshear qdil ttable bulk_current jdilation et_plastic temp_wipp b_f s_f d_f b0_sk "
    "b1_sk b2_sk rho s_k1 s_g1 frac_d k_shear_mod k_viscosity cjtable fjtable djtable tjtable co2 "
    "fr2 di2 jc2 jf2 jd2 c2table f2table d2table cj2table fj2table dj2table bimatrix bijoint "
    "ej_plastic etj_plastic cam_p cam_q k_exx k_eyy k_ezz k_exy %";

// The model name dictionary, word m the name of model m, made from the traits rows.
inline constexpr size_t ModelNameLength() {
  size_t n = 1;  // the closing "%"
  for (const ModelTraits& t : kModelTraits) n += t.name.size() + 1;
  return n;
}
struct ModelNameText {
  char text[ModelNameLength() + 1] = {};
};
inline constexpr ModelNameText kModelNameText = [] {
  ModelNameText t;
  size_t at = 0;
  for (const ModelTraits& row : kModelTraits) {
    for (char c : row.name) t.text[at++] = c;
    t.text[at++] = ' ';
  }
  t.text[at] = '%';
  return t;
}();
inline constexpr std::string_view kModelNameDictionary(kModelNameText.text, ModelNameLength());

// Mode 1 block size, 2 position of token k's property, 3 full property name of token k,
// 4 model number of token k, 5 model name, 6 position of a named property (abbreviated),
// 7 property number of a name (exact), 8 position of property number k, 9 name of the
// property at position result. name is a 12-character blank-padded field.
void PROPDICT(Real* A, int32_t* IA, int32_t mode, int32_t& model, int32_t& k, int32_t& result,
              std::string& name, int32_t& flag);

// The same services for TALO-written and plug-in models; dllFirst (mode 4): ask the
// plug-in models before the TALO-written ones.
void UDMPROP(Real* A, int32_t* IA, int32_t mode, int32_t& model, int32_t& k, int32_t& result,
             std::string& name, int32_t& flag, int32_t dllFirst);
