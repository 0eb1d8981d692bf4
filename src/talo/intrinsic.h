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

// Position (from 1) of the name in a table given as a pool of names laid end to end and
// their lengths; 0 when none matches (exact, case-sensitive).
int32_t TNAMEMAT(std::string_view pool, const int32_t* lengths, std::string_view name,
                 int32_t count);

// The intrinsic dispatcher. Mode 1 looks a name up: kind is the operand kind (0 when the
// name is no intrinsic) and number its number; a fluid or thermal property without its
// CONFIG option and a bad extra-variable name report their TALO error and give kind 0.
// The run-time modes (2 to 17) take the number and, when writing, the value's type in
// kind and the value; when reading they give the type in kind and the value. The operand
// load calls them with an empty name; a string a reading mode gives is new and belongs to
// the caller. They are not available yet (error 90).
void TINTRIN(Real* A, int32_t* IA, int32_t mode, std::string_view name, int32_t& kind,
             int32_t& number, int32_t& ivalue, double& rvalue);

