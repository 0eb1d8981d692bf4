// The model catalogue: every model a zone can be given, by kind, with its properties;
// listed by MODEL and PROPERTY help and sent to the front end.
#include <conmodel.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frame/hooks.h"
#include "frame/pager.h"
#include "frame/stateregistry.h"
#include "frame/text.h"
#include "models/modelif.h"
#include "models/plugin.h"
#include "models/propdict.h"
#include "models/talomodels.h"

namespace {

// Rebuilt from empty by BuildModelCatalogue: plug-ins first, then the built-in models, then
// whatever taloModels adds. ModelCatalogue hands out this vector itself, so references to its
// nodes do not survive a rebuild.
std::vector<ModelCatalogueNode> catalogue;

}  // namespace

StateObject ModelCatalogueState() { return StateObjectOf<catalogue>(); }

void BuildModelCatalogue(Real* A, int32_t* IA) {
  catalogue.clear();
  // Plug-in models in table order.
  const int32_t n = std::min(ConstitutiveModel::NumberAvailable(), ndllmx);
  // With idllpt at 0 or below there is no table to read and the loop body never runs.
  for (int32_t i = 0; i < n && idllpt > 0; ++i) {
    // Table entries count from 1, so entry 3 is looked up as index 2; an entry of 0 or less is
    // passed over.
    const int32_t entry = IA[idllpt + i];
    const ConstitutiveModel* p = entry > 0 ? ConstitutiveModel::FindByIndex(entry - 1) : nullptr;
    if (p == nullptr) continue;
    ModelCatalogueNode node;
    // Follows the table slot, not the place in the list: slot 0 gives -1, slot 4 gives -5, and
    // skipped slots leave gaps. The sign keeps plug-ins apart from the built-in numbers.
    node.number = -(i + 1);
    node.kind = 1;
    node.name = p->Name();
    node.longName = p->LongName();
    for (int32_t k = 1; k <= p->NumberOfProperties(); ++k) node.properties.push_back(p->GetPropertyName(k));
    catalogue.push_back(std::move(node));
  }
  for (int32_t m = 1; m <= 199; ++m) {
    int32_t model = m, k = 0, result = 0, flag = 0;
    std::string name(12, ' ');
    PROPDICT(A, IA, 5, model, k, result, name, flag);
    // The first number PROPDICT flags ends the list; 199 is only an upper bound.
    if (flag != 0) break;
    ModelCatalogueNode node;
    node.number = m;
    node.kind = 2;
    node.name = node.longName = txt::TrimRight(name);
    int32_t size = 0;
    PROPDICT(A, IA, 1, model, k, size, name, flag);
    for (int32_t p = 1; p <= size; ++p) {
      std::string prop(12, ' ');
      int32_t pos = p;
      PROPDICT(A, IA, 9, model, k, pos, prop, flag);
      // Leaves the property loop only: the model is still added, with the names gathered so far.
      if (flag != 0) break;
      node.properties.push_back(txt::TrimRight(prop));
    }
    catalogue.push_back(std::move(node));
  }
  taloModels.catalogue(A, IA, catalogue);
  // Called last, when the list is complete.
  hooks.frontEnd.modelCatalogues();
}

const std::vector<ModelCatalogueNode>& ModelCatalogue() { return catalogue; }

void PrintModelCatalogue(Real*, int32_t*, int32_t properties) {
  struct Section {
    int32_t kind;
    const char* heading;
    const char* underline;
  };
  // Sets the print order, which differs from the order of the catalogue.
  static constexpr Section kSections[] = {
      {2, "    Standard models ...", "    ---------------"},
      {1, "    Currently loaded DLL models ...", "    ---------------------------"},
      {3, "    TALO user-defined models ...", "    ------------------------"},
  };
  PAGEBLNK();
  for (const Section& s : kSections) {
    PAGELINE(s.heading, 1, 1);
    PAGELINE(s.underline, 1, 2);
    for (const ModelCatalogueNode& n : catalogue) {
      if (n.kind != s.kind) continue;
      std::string line = properties == 1 ? std::string(24, ' ') : n.name;
      if (line.size() < 24) line.resize(24, ' ');
      PAGELINE(line + "(" + n.longName + ")");
      if (properties != 1) continue;
      std::string row;
      for (size_t p = 0; p < n.properties.size(); ++p) {
        row += txt::Pad(n.properties[p], 15);
        // Seven properties give rows of 5 and 2; ten give two full rows and no empty third.
        if (p % 5 == 4 || p + 1 == n.properties.size()) {
          PAGELINE(row);
          row.clear();
        }
      }
    }
  }
  PAGECLR();
}
