// The value of a local property of a TALO-written model in a zone, read from outside the
// model's function.
#include "records/gridrec.h"
#include "talo/talo.h"
#include "talo/talorec.h"

double TMPROPV(Real* A, int32_t* IA, int32_t prop, int32_t zs) {
  if (prop <= 0) return 0.0;
  const int32_t model = IA[prop + tlprop::MODEL];
  const int32_t slot = IA[prop + tlprop::SLOT];
  if (model == 0 || IA[zs + gw::MODEL] != -IA[model + tmodel::HEADER]) return 0.0;
  const int32_t block = IA[zs + gw::PROPS];
  if (block == 0 || slot < 1) return 0.0;
  return A[block + slot - 1];
}
