// HqConTableList: the program's x-y tables as the plug-in models read them. A handle is
// the index of the table's header record in the main array.
#include <conmodel.h>

#include "frame/mainarray.h"
#include "grid/table.h"
#include "models/plugin.h"

namespace {

class HqConTableList : public ConTableList {
 public:
  const char* FindTable(int32_t table, int32_t& handle) override {
    int32_t header = 0;
    TABFIND(marr.A, marr.IA, table, header);
    handle = header;
    return header != 0 ? nullptr : " Table not available";
  }
  int ValueAt(int32_t handle, double x, double& y) override {
    y = 0.0;
    if (!Valid(handle)) return 0;
    int32_t point = marr.IA[handle + tbh::FIRST];
    TABINTRP(marr.A, marr.IA, x, point, y);
    return 0;
  }
  int SlopeAt(int32_t handle, double x, double& slope) override {
    slope = 0.0;
    if (!Valid(handle)) return 0;
    int32_t point = marr.IA[handle + tbh::FIRST];
    TABSLOPE(marr.A, marr.IA, x, point, slope);
    return 0;
  }

 private:
  static bool Valid(int32_t h) { return h > 0 && h + tbh::SIZE <= marr.mainsz; }
};

}  // namespace

ConTableList& HqTables() {
  static HqConTableList tables;
  return tables;
}

void HqConTableListInit() { SetPluginTableList(&HqTables()); }
