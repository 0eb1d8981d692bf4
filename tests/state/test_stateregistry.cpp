// The state registry: every global record is listed, and NEW gives a fresh start.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frame/mainarray.h"
#include "frame/stateregistry.h"
#include "app/session.h"
#include "records/gpb.h"

namespace fs = std::filesystem;

namespace {

const StateRecord* Find(const void* data) {
  for (const StateRecord& r : StateRecords())
    if (r.data == data) return &r;
  return nullptr;
}

// Every instance defined in a header ("inline Type name;" or "inline Type name = ...;") is
// a row of the table, once; the global parameter block is listed member by member.
TEST(Registry, EveryGlobalRecordIsARow) {
  std::map<std::string, int> rows;
  for (const StateRecord& r : StateRecords()) rows[std::string(r.name)] += 1;
  for (const auto& [name, n] : rows) EXPECT_EQ(n, 1) << name;
  const std::regex instance(R"(^inline\s+(?!constexpr\b)[\w:<>, ]+?\s+(\w+)\s*(=|;|\{|\[))");
  int found = 0;
  for (const auto& e : fs::recursive_directory_iterator(MURA_SOURCE_DIR)) {
    if (e.path().extension() != ".h") continue;
    std::ifstream in(e.path());
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (!std::regex_search(line, m, instance) || m[1] == "gpb") continue;
      ++found;
      EXPECT_EQ(rows.count(m[1]), 1u) << m[1] << " in " << e.path() << " is not in the registry";
    }
  }
  EXPECT_GT(found, 40);
}

// The members of the saved block are rows marked saved. (The binding below names every
// member: a new member does not compile until it is added here and to the table.)
TEST(Registry, GlobalParameterBlockMembersAreSavedRows) {
  auto& [mpr, cfgr, grdr, scr, msetr, fsetr, dmpr, seedsr, watr, grpr, strsetr, ffgr, impr, dtxr, pvwr] =
      static_cast<GpbFields&>(gpb);
  const void* members[] = {&mpr, &cfgr, &grdr, &scr, &msetr, &fsetr, &dmpr, &seedsr, &watr, &grpr, &strsetr,
                           &ffgr, &impr, &dtxr, &pvwr};
  for (const void* m : members) {
    const StateRecord* r = Find(m);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->persist, Persist::kSaved) << r->name;
  }
}

// A pass record's copy as the registry keeps it.
struct Snapshot {
  const StateRecord* row;
  std::shared_ptr<void> copy;
};

std::vector<Snapshot> TakePassRecords() {
  std::vector<Snapshot> out;
  for (const StateRecord& r : StateRecords())
    if (r.life == Life::kPass && r.data)
      out.push_back({&r, std::shared_ptr<void>(r.copy(r.data), r.destroy)});
  return out;
}

std::vector<unsigned char> MainArrayBytes() {
  const size_t n = static_cast<size_t>(marr.mainsz);
  std::vector<unsigned char> b(sizeof(Real) * n + sizeof(int32_t) * n);
  std::memcpy(b.data(), marr.A + 1, sizeof(Real) * n);
  std::memcpy(b.data() + sizeof(Real) * n, marr.IA + 1, sizeof(int32_t) * n);
  return b;
}

TEST(Registry, NewAfterABusySessionEqualsAFreshStart) {
  constexpr int32_t kEntries = 60000;
  std::vector<Snapshot> fresh;
  std::vector<unsigned char> freshArray;
  {
    MuraSession f(kEntries);
    f.Run(std::vector<std::string>{});
    fresh = TakePassRecords();
    freshArray = MainArrayBytes();
  }
  MuraSession s(kEntries);
  const std::vector<std::string> busy = {
      "config extra 2", "grid 4 3", "model elastic", "prop bulk 2e8 shear 1e8 density 2000",
      "fix x i 1", "fix y j 1", "set grav 0 -10", "table 1 0 0 10 1", "water table 1 density 1000",
      "ini sxx -1e5 syy -2e5", "set large", "step 5", "set small", "solve step 20", "solve synch",
      "step 1", "print sratio", "title", "a busy title", "plot grid", "copy", "set replot off",
      "set message off", "set seed 7 8 9", "set fobu 5", "set dt auto", "bogus", "model mohr",
      "prop fric 30 coh 1e4 ten 1e3", "mark i 2", "print info", "set echo off"};
  s.Run(busy);
  // The session did change the model.
  EXPECT_NE(MainArrayBytes(), freshArray);
  EXPECT_NE(sc.ncycle, 0);
  s.Run("new");
  for (const Snapshot& snap : fresh) {
    const StateRecord& r = *snap.row;
    if (r.keep) r.keep(snap.copy.get(), r.data);  // words that survive NEW
    EXPECT_TRUE(r.same(snap.copy.get(), r.data)) << r.name << " differs from a fresh start after NEW";
  }
  EXPECT_TRUE(MainArrayBytes() == freshArray) << "the main array differs from a fresh start after NEW";
}

}  // namespace
