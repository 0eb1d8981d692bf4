// TALO-written models: the model routine that runs a model's function for a zone, its
// selection, the answers of their list to the name service, and their catalogue entries.
#include "talo/udmcall.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "frame/errors.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "models/plugin.h"
#include "records/gpb.h"
#include "talo/symtab.h"
#include "talo/talo.h"
#include "talo/talorec.h"
#include "talo/talostate.h"
#include "talo/tcompact.h"
#include "talo/texec.h"

namespace {

// Used in both directions, with a cast for each field because the two states may differ in number
// type. A field not listed here does not cross over and keeps the destination's value.
template <class To, class From>
void CopyState(ZoneModelStateOf<To>& to, const ZoneModelStateOf<From>& from) {
  auto c = [](From v) { return static_cast<To>(v); };
  to.zs11 = c(from.zs11), to.zs22 = c(from.zs22), to.zs33 = c(from.zs33), to.zs12 = c(from.zs12);
  to.zde11 = c(from.zde11), to.zde22 = c(from.zde22), to.zde33 = c(from.zde33);
  to.zde12 = c(from.zde12), to.zdrot = c(from.zdrot), to.zsubno = c(from.zsubno);
  to.zvisc = c(from.zvisc), to.zdpp = c(from.zdpp), to.zsub = c(from.zsub);
  to.ztsa = c(from.ztsa), to.ztsb = c(from.ztsb), to.ztsc = c(from.ztsc), to.ztsd = c(from.ztsd);
  to.ztea = c(from.ztea), to.zteb = c(from.zteb), to.ztec = c(from.ztec), to.zted = c(from.zted);
  to.zart = c(from.zart), to.zxbar = c(from.zxbar), to.zporos = c(from.zporos);
  to.zrotac = c(from.zrotac), to.zartc = c(from.zartc), to.zzarea = c(from.zzarea);
  to.zhfac = c(from.zhfac);
  // zw28 belongs to the exchange record: the cycle clears it, models keep it.
}

// The number of sub-zones a TALO-written model averages over, non-zero exactly at the last
// active triangle of the zone.
double SubZones(double subno) {
  // With ioffcd set, triangle 2 is the last active one and two count. With ioffab set, 4 is the
  // last but again only two count; otherwise all four do. The other triangles give 0.
  switch (static_cast<int>(subno)) {
    case 2: return zpf.ioffcd != 0 ? 2 : 0;
    case 4: return zpf.ioffab != 0 ? 2 : 4;
    case 5: return 1;
    default: return 0;
  }
}

bool SameName(const int32_t* IA, int32_t sym, std::string_view token) {
  const std::string name = TaloName(IA, sym);
  // Lengths must agree, so an abbreviation does not match. The casts to unsigned char are needed
  // because tolower is undefined for negative values.
  if (name.size() != token.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(token[i])))
      return false;
  return true;
}

std::string Field12(const std::string& s, int32_t* copied = nullptr) {
  // copied receives the length after the cut and before padding: 4 for a name of four letters, 12
  // for one of fifteen.
  std::string t = s.substr(0, std::min<size_t>(s.size(), 12));
  if (copied != nullptr) *copied = static_cast<int32_t>(t.size());
  return txt::Pad(t, 12);
}

}  // namespace

void UDMCALL(Real* A, int32_t* IA, int32_t, ModelService service, ZoneModelState& st) {
  // Set before the copy into zms, so the model's function sees it. For the other services zsub
  // keeps the caller's value.
  if (service == ModelService::kStressUpdate) st.zsub = SubZones(st.zsubno);
  CopyState(zms, st);
  // Property block and service mode are shared state; they are saved and put back around the run
  // so that whatever was active before continues with its own.
  const int32_t kept = tls.run.icpblk;
  const ModelService keptMode = udmmode;
  tls.run.icpblk = ipropad;
  udmmode = service;
  // The run starts at the function UDMSELECT stored in iumodk, with the block it stored in
  // ipropad, so the selection must come first. The local copy keeps iumodk unchanged.
  int32_t node = iumodk, suspended = 0;
  TEXEC(A, IA, node, suspended, 0);
  tls.run.icpblk = kept;
  udmmode = keptMode;
  // A model's function has to run to its end within the call. A suspended one is reported, unless
  // an error is already pending.
  if (!ERRFLG() && suspended != 0) TCMDERR(A, IA);
  CopyState(st, zms);
}

ModelRoutine UDMSELECT(Real* A, int32_t* IA, int32_t k, int32_t& blk) {
  // Both are stored before blk may be redirected below, so ipropad keeps the original property
  // block.
  iumodk = k;
  ipropad = blk;
  // Optimized code runs relocated to this zone's property block.
  if (const int32_t code = TOPTZONE(A, IA, k, blk)) {
    // blk is handed back to the caller and now points to the relocated code, which belongs with
    // the routine returned here.
    blk = code;
    return UDMOPT;
  }
  return UDMCALL;
}

void UdmListAnswer(Real* A, int32_t* IA, int32_t mode, int32_t& model, int32_t& k, int32_t& result,
                   std::string& name, int32_t& flag, int32_t dllFirst) {
  // Modes above 8 are answered like mode 1, while 6 to 8 reach the default and change nothing.
  if (mode > 8) mode = 1;
  // Limits the list walks below, so a damaged chain cannot loop for ever.
  int32_t steps = mp.mfree;
  switch (mode) {
    case 1: {
      const int32_t u = TMODFIND(IA, model);
      // At least 1, even for an unknown model or one without properties.
      result = std::max<int32_t>(1, u != 0 ? IA[u + tmodel::NPROPS] : 0);
      flag = 0;
      return;
    }
    case 2:
      tok.badtok = 0;
      result = 0;
      for (int32_t u = mp.iumpnt; u > 0 && steps-- > 0; u = IA[u + tmodel::LINK]) {
        int32_t slot = 0, rec = 0;
        TMPROPFD(A, IA, k, u, slot, rec);
        // The property must belong to the model asked for: model numbers are negated header
        // indices. result stays 0 if none fits.
        if (slot > 0 && IA[u + tmodel::HEADER] == -model) result = slot;
      }
      return;
    case 3:
      // Marked bad first and cleared only on a hit. The model is not checked here: the first one
      // in the list that has the property supplies the name.
      tok.badtok = 1;
      for (int32_t u = mp.iumpnt; u > 0 && steps-- > 0; u = IA[u + tmodel::LINK]) {
        int32_t slot = 0, rec = 0;
        TMPROPFD(A, IA, k, u, slot, rec);
        if (slot > 0) {
          name = Field12(TaloName(IA, rec));
          tok.badtok = 0;
          return;
        }
      }
      return;
    case 4: {
      const std::string_view t = TOKEN(k);
      for (int32_t u = mp.iumpnt; u > 0 && steps-- > 0; u = IA[u + tmodel::LINK]) {
        const int32_t sym = IA[u + tmodel::SYMBOL];
        if (sym > 0 && SameName(IA, sym, t)) {
          model = -IA[u + tmodel::HEADER];
          flag = 0;
          return;
        }
      }
      // No TALO model has this name. The flag is raised before the DLL models are asked, which
      // happens only when dllFirst is 0.
      flag = 1;
      if (dllFirst == 0) QueryDllModelInfo(4, model, k, result, name, flag);
      return;
    }
    case 5: {
      int32_t u = 0;
      // A negative value is a model number; another is a position in the list counted from 1, so 2
      // means the second entry.
      if (model < 0) {
        u = TMODFIND(IA, model);
      } else {
        int32_t n = 0;
        for (int32_t v = mp.iumpnt; v > 0 && steps-- > 0; v = IA[v + tmodel::LINK])
          if (++n == model) {
            u = v;
            break;
          }
      }
      if (u == 0 || IA[u + tmodel::SYMBOL] <= 0) {
        flag = 1;
        return;
      }
      name = Field12(TaloName(IA, IA[u + tmodel::SYMBOL]), &result);
      return;
    }
    default:
      return;
  }
}

void TaloModelCatalogue(Real*, int32_t* IA, std::vector<ModelCatalogueNode>& nodes) {
  // A model's number is minus its function's header index.
  for (int32_t m = mp.iumpnt; m != 0; m = IA[m + tmodel::LINK]) {
    const int32_t symbol = IA[m + tmodel::SYMBOL];
    // A model without a naming symbol cannot be listed and is passed over.
    if (symbol <= 0) continue;
    ModelCatalogueNode node;
    node.number = -IA[m + tmodel::HEADER];
    node.kind = 3;
    node.name = node.longName = TaloName(IA, symbol);
    // TSFPROP appends at the tail, so the names come out in slot order.
    for (int32_t p = IA[m + tmodel::PROPS]; p != 0; p = IA[p + tlprop::LINK])
      node.properties.push_back(TaloName(IA, p));
    nodes.push_back(std::move(node));
  }
}
