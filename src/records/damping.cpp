// Active damping from the damping settings.
#include "records/damping.h"

#include "records/gpb.h"

// Picks the static or dynamic settings by idynon and turns each kind into three flags, so it must
// run again after a change to either.
void DAMPDEF(Real*, int32_t*) {
  const bool dyn = cfg.idynon != 0;
  const int32_t gkind = dyn ? dmp.idydamp : cfg.istdamp;
  dmp.ldmpg1 = gkind == 1 ? 1 : 0;
  dmp.ldmpg2 = gkind == 2 ? 1 : 0;
  dmp.ldmpg3 = gkind == 3 ? 1 : 0;
  dmp.dampg = dyn ? dmp.dydampc : dmp.stdampc;
  const int32_t skind = dyn ? dmp.kdmpds : dmp.kdmpss;
  dmp.ldmps1 = skind == 1 ? 1 : 0;
  dmp.ldmps2 = skind == 2 ? 1 : 0;
  dmp.ldmps3 = skind == 3 ? 1 : 0;
  dmp.damps = dyn ? dmp.dlocds : dmp.dlocss;
}
