// The model catalogues sent to the front end once it has asked for them: plug-in models
// (kind 1), then TALO-written models (kind 3).
#include <string>

#include "bridge/bridge.h"
#include "bridge/drav.h"
#include "models/plugin.h"

namespace {

void SendText(const std::string& s) {
  // An empty text is the int 0 (the encoder reads a length of 0 as "up to a zero byte").
  if (s.empty())
    SendBridgeInt(0);
  else
    SendBridgeString(s, static_cast<int>(s.size()));
}

void SendModelCatalogue(int32_t kind) {
  int32_t n = 0;
  for (const ModelCatalogueNode& m : ModelCatalogue()) n += m.kind == kind ? 1 : 0;
  SendBridgeCode(8);
  SendBridgeInt(kind);
  SendBridgeInt(n);
  for (const ModelCatalogueNode& m : ModelCatalogue()) {
    if (m.kind != kind) continue;
    SendBridgeInt(m.number);
    SendText(m.name);
    SendBridgeInt(static_cast<int32_t>(m.properties.size()));
    for (const std::string& p : m.properties) SendText(p);
  }
}

}  // namespace

void SendModelCatalogues() {
  if (!drav.attached || !drav.catreq) return;
  SendModelCatalogue(1);
  SendModelCatalogue(3);
}
