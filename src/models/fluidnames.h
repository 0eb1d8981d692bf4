// Name dictionaries of the fluid-flow and thermal models: the services of PROPDICT
// (same arguments and modes) for the zone fluid and thermal models.
#pragma once
#include <cstdint>
#include <string>

#include "frame/build.h"

inline constexpr const char* kGwPropertyDictionary =
    "porosity k11 k22 k12 por_table per_table vol_strain biot_c %";
inline constexpr const char* kGwModelDictionary = "gw_null gw_linear %";
// Settings that the fluid-model names answer in place of a property (-1 to -4).
inline constexpr const char* kGwSwitchDictionary = "funsat fastwb nfunstep fastflow %";
inline constexpr const char* kThPropertyDictionary =
    "spec_heat thexp conductivity xconduct yconduct xyconduct con1 con2 n_cond f_thexp g_thexp "
    "lspec_heat lconduct espec_heat econduct f_qx f_qy f_t0 f_rho %";
inline constexpr const char* kThModelDictionary =
    "th_null th_isotropic th_aniso th_general th_ac %";

// Mode 1 block length of model, 2 position of token k's property in model (fluid
// switches: -1 funsat, -2 fastwb, -3 nfunstep, -4 fastflow, also by mode 6), 3 full
// property name of token k, 4 model number of token k, 5 name of model, 6 position of a
// named property (abbreviated), 7 property number of a name (exact), 8 position of
// property number k, 9 name of the property at position result.
void GWNAMES(Real* A, int32_t* IA, int32_t mode, int32_t& model, int32_t& k, int32_t& result,
             std::string& name, int32_t& flag);
void THNAMES(Real* A, int32_t* IA, int32_t mode, int32_t& model, int32_t& k, int32_t& result,
             std::string& name, int32_t& flag);
