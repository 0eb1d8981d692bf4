// TALO intrinsic names. A name's number is its position in its table, from 1; the
// numbers are written into p-code and saved with the model, so no table is reordered.
#pragma once
#include <cstdint>
#include <string_view>

#include "frame/build.h"

// Number of names in each table.
inline constexpr int32_t kScalarNames = 75;
inline constexpr int32_t kGridVarNames = 66;
inline constexpr int32_t kFunctionNames = 46;
inline constexpr int32_t kTableMemNames = 7;
inline constexpr int32_t kZoneStateNames = 24;

namespace tintr {  // numbers that the compiler needs
inline constexpr int32_t GV_FSR = 33;
inline constexpr int32_t GV_FSI = 34;
inline constexpr int32_t GV_DAMP = 37;
inline constexpr int32_t GV_ZPROP = 44;
inline constexpr int32_t TM_TABLE = 1;
inline constexpr int32_t TM_XTABLE = 2;
inline constexpr int32_t TM_YTABLE = 3;
}  // namespace tintr

// The intrinsic dispatcher. Mode 1 looks a name up: kind is the operand kind (0 when the
// name is no intrinsic) and number its number; a fluid or thermal property without its
// CONFIG option and a bad extra-variable name report their TALO error and give kind 0.
// The run-time modes (2 to 17) take the number and, when writing, the value's type in
// kind and the value; when reading they give the type in kind and the value. The operand
// load calls them with an empty name; a string a reading mode gives is new and belongs to
// the caller. Mode 13 gives the scalar's type and ivalue 1 when it has a variable of its
// own.
void TINTRIN(Real* A, int32_t* IA, int32_t mode, std::string_view name, int32_t& kind,
             int32_t& number, int32_t& ivalue, double& rvalue);

// Matrix intrinsics on whole two-dimensional arrays (headers a and b). mat_transpose:
// b := the transpose of a, elements with their types (strings copied); 1 after TALO
// error 68 (dimensions). mat_inverse: b := the inverse of the square a, all reals; 1
// after error 68 or for a singular matrix (a row of zeros: no message, b unchanged).
int TMATTRAN(Real* A, int32_t* IA, int32_t a, int32_t b);
int TMATINV(Real* A, int32_t* IA, int32_t a, int32_t b);

// Zone model call and copies (zone record start rs; grid numbers within the grid).
// TZMODEL runs the zone's model in its initialisation service (nothing for a null zone).
int TZMODEL(Real* A, int32_t* IA, int32_t rs);
// Copies zone (i1,j1) with its model, properties, density, pore pressure and stresses
// (and the fluid, thermal and dynamic zone fields) onto zone (i2,j2); error 29 when the
// array is full. A zone copied onto itself is left as it is.
void TZCOPY(Real* A, int32_t* IA, int32_t i1, int32_t j1, int32_t i2, int32_t j2);
// Copies grid point (i1,j1)'s velocities, displacements and option fields onto (i2,j2).
void TGPCOPY(Real* A, int32_t* IA, int32_t i1, int32_t j1, int32_t i2, int32_t j2);
