// The property blocks of the built-in models. Word k of a zone's block is entry blk + k
// of the main array (blk from zone word 29); the named properties come first, in the
// order of PROPS, the constants each model derives in its initialise service after them.
// Angles are in degrees; table numbers are stored as reals (0 = no table).
#pragma once
#include <string_view>

namespace mw {  // model block words

namespace elastic {  // model 2
inline constexpr int SHEAR_MOD = 0;
inline constexpr int BULK_MOD = 1;
inline constexpr int A1 = 2;  // first plane modulus: K + 4G/3, a1 - a2^2/a1 in plane stress
inline constexpr int A2 = 3;  // second plane modulus: K - 2G/3, a2 - a2^2/a1 in plane stress
inline constexpr int G2 = 4;  // 2G
inline constexpr int SIZE = 5;
inline constexpr std::string_view PROPS[] = {"shear_mod", "bulk_mod"};
}  // namespace elastic

namespace mohr {  // model 3
inline constexpr int SHEAR_MOD = 0;
inline constexpr int BULK_MOD = 1;
inline constexpr int COHESION = 2;
inline constexpr int FRICTION = 3;
inline constexpr int DILATION = 4;
inline constexpr int STATE = 5;    // 0 never yielded, 1 shear, 2 elastic after yield, 3 tension
inline constexpr int TENSION = 6;
inline constexpr int CSQNPHI = 7;  // 2c sqrt(Nphi)
inline constexpr int NPHI = 8;     // (1 + sin phi) / (1 - sin phi)
inline constexpr int NPSI = 9;     // (1 + sin psi) / (1 - sin psi)
inline constexpr int A1 = 10;      // K + 4G/3
inline constexpr int A2 = 11;      // K - 2G/3
inline constexpr int E = 12;       // a1 - Npsi a2 - Nphi (a2 - Npsi a1)
inline constexpr int SIZE = 13;
inline constexpr std::string_view PROPS[] = {"shear_mod", "bulk_mod", "cohesion", "friction",
                                             "dilation",  "state",    "tension"};
}  // namespace mohr

namespace aniso {  // model 4
inline constexpr int SHEAR_MOD = 0;
inline constexpr int XMOD = 1;   // E1 along the material x' axis, also out of plane
inline constexpr int YMOD = 2;   // E2 along y'
inline constexpr int NUYX = 3;
inline constexpr int NUZX = 4;
inline constexpr int ANGLE = 5;  // of x' from the model x axis
inline constexpr int ADJ = 6;    // 6..15: adjugate entries of the compliance matrix
inline constexpr int DET = 16;   // its determinant
inline constexpr int SIZE = 17;
inline constexpr std::string_view PROPS[] = {"shear_mod", "xmod", "ymod", "nuyx", "nuzx", "angle"};
}  // namespace aniso

namespace ubiq {  // model 5
inline constexpr int SHEAR_MOD = 0;
inline constexpr int BULK_MOD = 1;
inline constexpr int COHESION = 2;
inline constexpr int FRICTION = 3;
inline constexpr int DILATION = 4;
inline constexpr int STATE = 5;
inline constexpr int TENSION = 6;
inline constexpr int JANGLE = 7;
inline constexpr int JFRICTION = 8;
inline constexpr int JDILATION = 9;
inline constexpr int JCOHESION = 10;
inline constexpr int JTENSION = 11;
inline constexpr int CSQNPHI = 12;  // 2c sqrt(Nphi)
inline constexpr int NPHI = 13;
inline constexpr int NPSI = 14;
inline constexpr int A1 = 15;       // K + 4G/3
inline constexpr int A2 = 16;       // K - 2G/3
inline constexpr int E = 17;        // a1 - Npsi a2 - Nphi (a2 - Npsi a1)
inline constexpr int SIZE = 18;
inline constexpr std::string_view PROPS[] = {
    "shear_mod", "bulk_mod",  "cohesion",  "friction",  "dilation",  "state",
    "tension",   "jangle",    "jfriction", "jdilation", "jcohesion", "jtension"};
}  // namespace ubiq

namespace ss {  // model 6, strain softening
inline constexpr int SHEAR_MOD = 0;
inline constexpr int BULK_MOD = 1;
inline constexpr int COHESION = 2;
inline constexpr int FRICTION = 3;
inline constexpr int DILATION = 4;
inline constexpr int STATE = 5;
inline constexpr int E_PLASTIC = 6;   // shear plastic strain measure
inline constexpr int CTABLE = 7;
inline constexpr int FTABLE = 8;
inline constexpr int DTABLE = 9;
inline constexpr int TTABLE = 10;
inline constexpr int TENSION = 11;
inline constexpr int ET_PLASTIC = 12; // tensile plastic strain measure
inline constexpr int NPHI = 13;
inline constexpr int NPSI = 14;
inline constexpr int CSQNPHI = 15;    // 2c sqrt(Nphi)
inline constexpr int SIZE = 16;
inline constexpr std::string_view PROPS[] = {
    "shear_mod", "bulk_mod", "cohesion", "friction", "dilation", "state",     "e_plastic",
    "ctable",    "ftable",   "dtable",   "ttable",   "tension",  "et_plastic"};
}  // namespace ss

namespace viscous {  // model 7
inline constexpr int SHEAR_MOD = 0;
inline constexpr int BULK_MOD = 1;
inline constexpr int VISCOSITY = 2;
inline constexpr int G2 = 3;       // 2G
inline constexpr int GBY2ETA = 4;  // G / (2 eta), 0 when eta <= 0
inline constexpr int SIZE = 5;
inline constexpr std::string_view PROPS[] = {"shear_mod", "bulk_mod", "viscosity"};
}  // namespace viscous

namespace power {  // model 8
inline constexpr int SHEAR_MOD = 0;
inline constexpr int BULK_MOD = 1;
inline constexpr int A_1 = 2;  // factors of the two terms
inline constexpr int A_2 = 3;
inline constexpr int N_1 = 4;  // their exponents
inline constexpr int N_2 = 5;
inline constexpr int RS1 = 6;  // stress from which the first term applies
inline constexpr int RS2 = 7;  // stress up to which the second term applies
inline constexpr int SIZE = 8;
inline constexpr std::string_view PROPS[] = {"shear_mod", "bulk_mod", "a_1", "a_2",
                                             "n_1",       "n_2",      "rs1", "rs2"};
}  // namespace power

namespace wipp {  // model 9; words 0-10 are shared by cwipp and pwipp
inline constexpr int SHEAR_MOD = 0;
inline constexpr int BULK_MOD = 1;
inline constexpr int GAS_C = 2;
inline constexpr int ACT_ENERGY = 3;
inline constexpr int N_WIPP = 4;
inline constexpr int D_WIPP = 5;
inline constexpr int E_DOT_STAR = 6;
inline constexpr int E_PRIMARY = 7;  // accumulated primary creep strain
inline constexpr int A_WIPP = 8;
inline constexpr int B_WIPP = 9;
inline constexpr int TEMP_WIPP = 10; // temperature used without CONFIG thermal
inline constexpr int SIZE = 11;
inline constexpr std::string_view PROPS[] = {
    "shear_mod", "bulk_mod",  "gas_c",  "act_energy", "n_wipp",   "d_wipp",
    "e_dot_star", "e_primary", "a_wipp", "b_wipp",     "temp_wipp"};
}  // namespace wipp

namespace dy {  // model 10, double yield
inline constexpr int SHEAR_MOD = 0;
inline constexpr int BULK_MOD = 1;
inline constexpr int COHESION = 2;
inline constexpr int FRICTION = 3;
inline constexpr int DILATION = 4;
inline constexpr int STATE = 5;
inline constexpr int E_PLASTIC = 6;
inline constexpr int CTABLE = 7;
inline constexpr int FTABLE = 8;
inline constexpr int DTABLE = 9;
inline constexpr int TTABLE = 10;
inline constexpr int EV_PLASTIC = 11;
inline constexpr int CAP_PRESSURE = 12;
inline constexpr int TENSION = 13;
inline constexpr int CPTABLE = 14;
inline constexpr int MULTIPLIER = 15;
inline constexpr int DY_STATE = 16;  // mechanisms of the latest sub-zone update
inline constexpr int ET_PLASTIC = 17;
inline constexpr int CSQNPHI = 18;   // 2c sqrt(Nphi)
inline constexpr int NPHI = 19;
inline constexpr int NPSI = 20;
inline constexpr int SIZE = 21;
inline constexpr std::string_view PROPS[] = {
    "shear_mod", "bulk_mod", "cohesion",   "friction",     "dilation", "state",
    "e_plastic", "ctable",   "ftable",     "dtable",       "ttable",   "ev_plastic",
    "cap_pressure", "tension", "cptable",  "multiplier",   "dy_state", "et_plastic"};
}  // namespace dy

namespace camclay {  // model 11
inline constexpr int SHEAR_MOD = 0;
inline constexpr int BULK_MOD = 1;       // maximum bulk modulus
inline constexpr int MM = 2;
inline constexpr int KAPPA = 3;
inline constexpr int LAMBDA = 4;
inline constexpr int MV_L = 5;
inline constexpr int MPC = 6;
inline constexpr int MP1 = 7;
inline constexpr int MV0 = 8;
inline constexpr int POISS = 9;
inline constexpr int EV_PLASTIC = 10;
inline constexpr int SV = 11;
inline constexpr int EV_TOT = 12;
inline constexpr int STATE = 13;
inline constexpr int BULK_CURRENT = 14;
inline constexpr int CAM_P = 15;
inline constexpr int CAM_Q = 16;
inline constexpr int SIZE = 17;
inline constexpr std::string_view PROPS[] = {
    "shear_mod", "bulk_mod", "mm", "kappa", "lambda", "mv_l", "mpc",          "mp1",   "mv0",
    "poiss",     "ev_plastic", "sv", "ev_tot", "state", "bulk_current", "cam_p", "cam_q"};
}  // namespace camclay

namespace drucker {  // model 12
inline constexpr int SHEAR_MOD = 0;
inline constexpr int BULK_MOD = 1;
inline constexpr int QVOL = 2;
inline constexpr int KSHEAR = 3;
inline constexpr int QDIL = 4;
inline constexpr int TENSION = 5;
inline constexpr int STATE = 6;
inline constexpr int A1 = 7;       // K + 4G/3, a1 - a2^2/a1 in plane stress
inline constexpr int A2 = 8;       // K - 2G/3, a2 - a2^2/a1 in plane stress
inline constexpr int G2 = 9;       // 2G
inline constexpr int DENOM = 10;   // G + K qpsi qphi
inline constexpr int KQPSI = 11;   // K qpsi
inline constexpr int ALPHAP = 12;  // sqrt(qphi^2 + 1) - qphi
inline constexpr int TAUP = 13;    // kphi - (qphi + alphap) tension
inline constexpr int SIZE = 14;
inline constexpr std::string_view PROPS[] = {"shear_mod", "bulk_mod", "qvol", "kshear",
                                             "qdil",      "tension",  "state"};
}  // namespace drucker

namespace cwipp {  // model 13: the wipp words, then
using namespace wipp;
inline constexpr int B_F = 11;
inline constexpr int S_F = 12;
inline constexpr int D_F = 13;
inline constexpr int B0_SK = 14;
inline constexpr int B1_SK = 15;
inline constexpr int B2_SK = 16;
inline constexpr int RHO = 17;
inline constexpr int S_K1 = 18;
inline constexpr int S_G1 = 19;
inline constexpr int FRAC_D = 20;
inline constexpr int SIZE = 21;
inline constexpr std::string_view PROPS[] = {
    "shear_mod", "bulk_mod", "gas_c",  "act_energy", "n_wipp", "d_wipp", "e_dot_star",
    "e_primary", "a_wipp",   "b_wipp", "temp_wipp",  "b_f",    "s_f",    "d_f",
    "b0_sk",     "b1_sk",    "b2_sk",  "rho",        "s_k1",   "s_g1",   "frac_d"};
}  // namespace cwipp

namespace pwipp {  // model 14: the wipp words, then
using namespace wipp;
inline constexpr int QVOL = 11;
inline constexpr int KSHEAR = 12;
inline constexpr int QDIL = 13;
inline constexpr int TENSION = 14;
inline constexpr int STATE = 15;
inline constexpr int E_PLASTIC = 16;
inline constexpr int ALPHAP = 17;  // sqrt(1 + qphi^2) - qphi
inline constexpr int TAUP = 18;    // kphi - sqrt(1 + qphi^2) tension
inline constexpr int SIZE = 19;
inline constexpr std::string_view PROPS[] = {
    "shear_mod", "bulk_mod", "gas_c",  "act_energy", "n_wipp", "d_wipp",  "e_dot_star",
    "e_primary", "a_wipp",   "b_wipp", "temp_wipp",  "qvol",   "kshear",  "qdil",
    "tension",   "state",    "e_plastic"};
}  // namespace pwipp

namespace cvisc {  // model 15
inline constexpr int SHEAR_MOD = 0;    // Maxwell shear modulus
inline constexpr int BULK_MOD = 1;
inline constexpr int K_SHEAR_MOD = 2;  // Kelvin shear modulus
inline constexpr int K_VISCOSITY = 3;
inline constexpr int VISCOSITY = 4;    // Maxwell viscosity
inline constexpr int COHESION = 5;
inline constexpr int FRICTION = 6;
inline constexpr int DILATION = 7;
inline constexpr int TENSION = 8;
inline constexpr int STATE = 9;
inline constexpr int E_PLASTIC = 10;
inline constexpr int ET_PLASTIC = 11;
inline constexpr int K_EXX = 12;       // Kelvin strains
inline constexpr int K_EYY = 13;
inline constexpr int K_EZZ = 14;
inline constexpr int K_EXY = 15;
inline constexpr int NPHI = 16;
inline constexpr int NPSI = 17;
inline constexpr int CSQNPHI = 18;     // 2c sqrt(Nphi)
inline constexpr int SIZE = 19;
inline constexpr std::string_view PROPS[] = {
    "shear_mod", "bulk_mod", "k_shear_mod", "k_viscosity", "viscosity", "cohesion",
    "friction",  "dilation", "tension",     "state",       "e_plastic", "et_plastic",
    "k_exx",     "k_eyy",    "k_ezz",       "k_exy"};
}  // namespace cvisc

namespace subiq {  // model 16; no derived words
inline constexpr int SHEAR_MOD = 0;
inline constexpr int BULK_MOD = 1;
inline constexpr int COHESION = 2;   // matrix, first segment
inline constexpr int FRICTION = 3;
inline constexpr int DILATION = 4;
inline constexpr int STATE = 5;
inline constexpr int TENSION = 6;
inline constexpr int JANGLE = 7;
inline constexpr int JFRICTION = 8;  // joints, first segment
inline constexpr int JDILATION = 9;
inline constexpr int JCOHESION = 10;
inline constexpr int JTENSION = 11;
inline constexpr int CTABLE = 12;
inline constexpr int FTABLE = 13;
inline constexpr int DTABLE = 14;
inline constexpr int TTABLE = 15;
inline constexpr int CJTABLE = 16;
inline constexpr int FJTABLE = 17;
inline constexpr int DJTABLE = 18;
inline constexpr int TJTABLE = 19;
inline constexpr int CO2 = 20;       // matrix, second segment
inline constexpr int FR2 = 21;
inline constexpr int DI2 = 22;
inline constexpr int JC2 = 23;       // joints, second segment
inline constexpr int JF2 = 24;
inline constexpr int JD2 = 25;
inline constexpr int C2TABLE = 26;
inline constexpr int F2TABLE = 27;
inline constexpr int D2TABLE = 28;
inline constexpr int CJ2TABLE = 29;
inline constexpr int FJ2TABLE = 30;
inline constexpr int DJ2TABLE = 31;
inline constexpr int BIMATRIX = 32;  // 1: the matrix is on its second segment
inline constexpr int BIJOINT = 33;   // 1: the joints are on their second segment
inline constexpr int E_PLASTIC = 34;
inline constexpr int ET_PLASTIC = 35;
inline constexpr int EJ_PLASTIC = 36;
inline constexpr int ETJ_PLASTIC = 37;
inline constexpr int SIZE = 38;
inline constexpr std::string_view PROPS[] = {
    "shear_mod", "bulk_mod",  "cohesion",  "friction",  "dilation",   "state",      "tension",
    "jangle",    "jfriction", "jdilation", "jcohesion", "jtension",   "ctable",     "ftable",
    "dtable",    "ttable",    "cjtable",   "fjtable",   "djtable",    "tjtable",    "co2",
    "fr2",       "di2",       "jc2",       "jf2",       "jd2",        "c2table",    "f2table",
    "d2table",   "cj2table",  "fj2table",  "dj2table",  "bimatrix",   "bijoint",    "e_plastic",
    "et_plastic", "ej_plastic", "etj_plastic"};
}  // namespace subiq

}  // namespace mw
