// Property-block length of a zone model of each family (mechanical, fluid, thermal).
#pragma once
#include <cstdint>
#include <string>

#include "frame/build.h"
#include "models/fluidnames.h"
#include "models/plugin.h"
#include "models/propdict.h"
#include "records/gpb.h"

enum class ModelFamily { kMech, kFluid, kThermal };

// Block length of a model of the family (fluid and thermal blocks carry nblkex more).
inline int32_t ModelBlockLength(Real* A, int32_t* IA, ModelFamily fam, int32_t model) {
  int32_t m = model, k = 0, result = 0, flag = 0;
  std::string name(12, ' ');
  switch (fam) {
    case ModelFamily::kMech:
      if (ISDLLMOD(model)) return 2;
      PROPDICT(A, IA, 1, m, k, result, name, flag);
      return result;
    case ModelFamily::kFluid:
      GWNAMES(A, IA, 1, m, k, result, name, flag);
      return result + cfg.nblkex;
    default:
      THNAMES(A, IA, 1, m, k, result, name, flag);
      return result + cfg.nblkex;
  }
}
