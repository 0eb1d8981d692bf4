// The optimized run of a TALO-written constitutive model: its compact code, relocated by
// the caller to the zone's property block (TOPTZONE), works on the exchange record.
#include "models/modelif.h"
#include "talo/talostate.h"
#include "talo/tcompact.h"
#include "talo/udmcall.h"

namespace {

// Copies the exchange record field by field in either direction. Each value is cast to the type of
// the target's zs11, so one template serves both ways; a field missing from this list never
// crosses between the model and its caller.
template <typename To, typename From>
void CopyCall(To& to, const From& from) {
  using T = decltype(to.zs11);
  to.zs11 = static_cast<T>(from.zs11);
  to.zs22 = static_cast<T>(from.zs22);
  to.zs33 = static_cast<T>(from.zs33);
  to.zs12 = static_cast<T>(from.zs12);
  to.zde11 = static_cast<T>(from.zde11);
  to.zde22 = static_cast<T>(from.zde22);
  to.zde33 = static_cast<T>(from.zde33);
  to.zde12 = static_cast<T>(from.zde12);
  to.zdrot = static_cast<T>(from.zdrot);
  to.zsubno = static_cast<T>(from.zsubno);
  to.zvisc = static_cast<T>(from.zvisc);
  to.zdpp = static_cast<T>(from.zdpp);
  to.zsub = static_cast<T>(from.zsub);
  to.ztsa = static_cast<T>(from.ztsa);
  to.ztsb = static_cast<T>(from.ztsb);
  to.ztsc = static_cast<T>(from.ztsc);
  to.ztsd = static_cast<T>(from.ztsd);
  to.ztea = static_cast<T>(from.ztea);
  to.zteb = static_cast<T>(from.zteb);
  to.ztec = static_cast<T>(from.ztec);
  to.zted = static_cast<T>(from.zted);
  to.zart = static_cast<T>(from.zart);
  to.zxbar = static_cast<T>(from.zxbar);
  to.zporos = static_cast<T>(from.zporos);
  to.zrotac = static_cast<T>(from.zrotac);
  to.zartc = static_cast<T>(from.zartc);
  to.zzarea = static_cast<T>(from.zzarea);
  to.zw28 = static_cast<T>(from.zw28);
  to.zhfac = static_cast<T>(from.zhfac);
}

// Over how many sub-zones the model averages, non-zero only at the last active triangle.
double SubZoneFactor(double zsubno) {
  // With both pairs active triangle 4 gives 4.0; with AB off it gives 2.0, and with CD off
  // triangle 2 does, since two triangles then count.
  switch (static_cast<int>(zsubno)) {
    case 2: return zpf.ioffcd != 0 ? 2.0 : 0.0;
    case 4: return zpf.ioffab != 0 ? 2.0 : 4.0;
    case 5: return 1.0;
    default: return 0.0;
  }
}

}  // namespace

void UDMOPT(Real* A, int32_t* IA, int32_t blk, ModelService service, ZoneModelState& st) {
  // The other services keep the zsub the caller put in the record.
  if (service == ModelService::kStressUpdate) st.zsub = SubZoneFactor(st.zsubno);
  CopyCall(zms, st);
  // The block and mode are shared run state, so they are saved here and put back after the run; an
  // interrupted run then finds its own values.
  const int32_t keptBlock = tls.run.icpblk;
  const ModelService keptMode = udmmode;
  tls.run.icpblk = ipropad;
  udmmode = service;
  RunCompactCode(A, IA, blk);
  tls.run.icpblk = keptBlock;
  udmmode = keptMode;
  // The whole record goes back, so whatever the model changed in it reaches the caller.
  CopyCall(st, zms);
}
