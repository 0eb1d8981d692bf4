// The model dumps over a front end that records the bytes and the grid calls: the state
// dump's fixed length, the grid sections of a model without grid or structures, the zone
// grid with its groups (more groups than a fixed table would hold), tables and history
// labels, and the model catalogues.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "bridge/drav.h"
#include "bridge/dravdump.h"
#include "app/session.h"
#include "records/gpb.h"
#include "records/gpbwalk.h"
#include "fakefrontend.h"
#include "testutil.h"

namespace {

class RecordingFrontEnd final : public QuietFrontEnd {
 public:
  std::vector<int> bytes;  // low byte of every Add
  std::deque<int32_t> incoming;
  std::vector<std::string> grid;

  void Add(int32_t b) override { bytes.push_back(b & 0xFF); }
  int32_t Remove() override {
    if (incoming.empty()) return 0;
    const int32_t b = incoming.front();
    incoming.pop_front();
    return b;
  }
  int32_t Pending() override { return static_cast<int32_t>(incoming.size()); }
  void GridSize(int32_t nx, int32_t ny) override {
    grid.push_back("size " + std::to_string(nx) + " " + std::to_string(ny));
  }
  void GridZone(int32_t i, int32_t j, float x, float y, int32_t, int32_t model, int32_t group) override {
    grid.push_back("zone " + std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(x) + " " +
                   std::to_string(y) + " " + std::to_string(model) + " " + std::to_string(group));
  }
  void GridDone() override { grid.push_back("done"); }
};

// Reads the wire values of a message body in order.
struct Reader {
  const std::vector<int>& b;
  size_t p = 0;
  int32_t I() {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = (v << 8) | static_cast<uint32_t>(b.at(p++));
    return static_cast<int32_t>(v);
  }
  float F() { return std::bit_cast<float>(I()); }
  std::string S() {
    const int32_t n = I();
    std::string s;
    for (int32_t k = 0; k < n; ++k) s += static_cast<char>(b.at(p++));
    return s;
  }
  bool AtEnd() const { return p == b.size(); }
};

constexpr int32_t kMarker = 5718036;

class DravDump : public ::testing::Test {
 protected:
  MuraSession s;  // made first: a session starts with no front end
  void SetUp() override {
    drav.attached = 1;
    drav.started = 1;
    drav.kind = 1;
    DravSetFrontEnd(&fe);
  }
  // The answer to a request for one grid section, the closing 7 6 checked and cut off.
  std::vector<int> Section(int k) {
    fe.bytes.clear();
    fe.grid.clear();
    fe.incoming = {6, k};
    ReadDravMessage(0);
    EXPECT_GE(fe.bytes.size(), 8u);
    EXPECT_EQ(std::vector<int>(fe.bytes.end() - 2, fe.bytes.end()), (std::vector<int>{7, 6}));
    EXPECT_EQ(fe.bytes[0], 7);
    EXPECT_EQ(fe.bytes[1], k);
    return std::vector<int>(fe.bytes.begin() + 2, fe.bytes.end() - 2);
  }
  RecordingFrontEnd fe;
};

TEST_F(DravDump, StateDumpHasOneLengthInBothProgramsAndEndsWithTheMarker) {
  fe.bytes.clear();  // the start-up lines
  fe.incoming = {8, 0};
  ReadDravMessage(0);
  // The same count in mura and mura_sp: every value is written on its own.
  ASSERT_EQ(kStateDumpBytes, 10706);
  ASSERT_EQ(fe.bytes.size(), 1u + 10706u + 4u);
  EXPECT_EQ(fe.bytes[0], 5);
  Reader r{fe.bytes, 1 + 10706};
  EXPECT_EQ(r.I(), kMarker);
  // The program record follows the parameter block: the version, then echo on.
  Reader v{fe.bytes, 1 + (1079 + 1218) * 4};
  EXPECT_FLOAT_EQ(v.F(), static_cast<float>(kVersion));
  EXPECT_EQ(v.I(), 1);
  // The parameter block's end word is 0; its first real and integer are the block's.
  Reader g{fe.bytes, 1 + (1079 + 1217) * 4};
  EXPECT_EQ(g.I(), 0);
  Reader first{fe.bytes, 1 + 1079 * 4};
  EXPECT_EQ(first.I(), mp.mfree);
}

TEST(GpbWalk, EveryMemberOfTheBlockIsWalkedAndFitsTheDump) {
  // A block of all-ones bytes: a member the walk leaves out keeps them (-1, or a NaN
  // that equals nothing) and the block no longer equals a zeroed one.
  GpbFields g{}, zero{};
  std::memset(static_cast<void*>(&g), 0xFF, sizeof g);
  std::memset(static_cast<void*>(&zero), 0, sizeof zero);
  int reals = 0, ints = 0;
  WalkGpbFields(g, [&](auto& x) {
    x = 0;
    if constexpr (std::is_floating_point_v<std::remove_reference_t<decltype(x)>>)
      ++reals;
    else
      ++ints;
  });
  EXPECT_EQ(g.mp, zero.mp);
  EXPECT_EQ(g.cfg, zero.cfg);
  EXPECT_EQ(g.grd, zero.grd);
  EXPECT_EQ(g.sc, zero.sc);
  EXPECT_EQ(g.mset, zero.mset);
  EXPECT_EQ(g.fset, zero.fset);
  EXPECT_EQ(g.dmp, zero.dmp);
  EXPECT_EQ(g.seeds, zero.seeds);
  EXPECT_EQ(g.wat, zero.wat);
  EXPECT_EQ(g.grp, zero.grp);
  EXPECT_EQ(g.strset, zero.strset);
  EXPECT_EQ(g.ffg, zero.ffg);
  EXPECT_EQ(g.imp, zero.imp);
  EXPECT_EQ(g.dtx, zero.dtx);
  EXPECT_EQ(g.pvw, zero.pvw);
  EXPECT_EQ(g.cpw, zero.cpw);
  EXPECT_LE(reals, 1079);
  EXPECT_LE(ints, 1217);
}

TEST_F(DravDump, SectionsOfAModelWithoutGridOrStructures) {
  EXPECT_EQ(Section(1), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x57, 0x40, 0x14}));
  EXPECT_EQ(fe.grid, (std::vector<std::string>{"size 0 0", "done"}));
  std::vector<int> two(8 * 4, 0);
  two.insert(two.end(), {0x00, 0x57, 0x40, 0x14});
  EXPECT_EQ(Section(2), two);
  // Labels 0, no tables; no histories; no symbols.
  for (int k : {3, 4, 5}) {
    const std::vector<int> b = Section(k);
    Reader r{b};
    EXPECT_EQ(r.I(), 0) << k;
    if (k == 3) {
      EXPECT_EQ(r.I(), 0);
    }
    EXPECT_EQ(r.I(), kMarker) << k;
    EXPECT_TRUE(r.AtEnd()) << k;
  }
}

TEST_F(DravDump, ZoneGridWithMoreGroupsThanAFixedTableHolds) {
  drav.attached = 0;
  std::vector<std::string> lines = {"grid 11 10", "model elastic", "prop dens 2000 bulk 3e8 shear 1.1e8"};
  for (int j = 1; j <= 10; ++j)
    for (int i = 1; i <= 11; ++i)
      lines.push_back("group g" + std::to_string(i) + "_" + std::to_string(j) + " i " + std::to_string(i) + " j " +
                      std::to_string(j));
  s.Run(lines);
  drav.attached = 1;
  const std::vector<int> b = Section(1);
  ASSERT_EQ(fe.grid.size(), 1u + 12u * 11u + 1u);
  EXPECT_EQ(fe.grid.front(), "size 11 10");
  EXPECT_EQ(fe.grid.back(), "done");
  Reader r{b};
  EXPECT_EQ(r.I(), 11);
  EXPECT_EQ(r.I(), 10);
  ASSERT_EQ(r.I(), 110);
  // Newest group first: the last zone's group heads the list.
  for (int k = 0; k < 110; ++k) {
    const int zone = 109 - k, i = zone % 11 + 1, j = zone / 11 + 1;
    const std::string name = "g" + std::to_string(i) + "_" + std::to_string(j);
    ASSERT_EQ(r.I(), static_cast<int32_t>(name.size()));
    std::string got;
    for (size_t c = 0; c < name.size(); ++c) got += static_cast<char>(r.I());
    EXPECT_EQ(got, name);
    EXPECT_EQ(r.I(), 2);
    EXPECT_EQ(r.F(), 2000.0f);
    EXPECT_EQ(r.F(), 3e8f);
    EXPECT_EQ(r.F(), 1.1e8f);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(r.F(), 0.0f);
    // The zone's own call names the group's place in the list.
    const std::string call = fe.grid[1 + static_cast<size_t>((j - 1) * 12 + (i - 1))];
    EXPECT_EQ(call.substr(call.rfind(' ') + 1), std::to_string(k + 1)) << call;
  }
  // No attachments, interfaces or boundary conditions.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(r.I(), 0);
  EXPECT_EQ(r.I(), kMarker);
  EXPECT_TRUE(r.AtEnd());
  // Grid points beyond the zones are in no group.
  EXPECT_EQ(fe.grid[12].substr(0, 29), "zone 12 1 11.000000 0.000000 ");
  EXPECT_EQ(fe.grid[12].back(), '0');
}

TEST_F(DravDump, SupportsWithMorePropertySetsThanAFixedTableHolds) {
  drav.attached = 0;
  std::vector<std::string> lines = {"grid 8 6", "model elastic", "model null i 3 6 j 3 4"};
  constexpr int kSets = 105;
  for (int k = 1; k <= kSets; ++k) {
    lines.push_back("structure support " + std::to_string(2.2 + 0.035 * k) + " 3 property " + std::to_string(k));
    lines.push_back("structure prop " + std::to_string(k) + " yield " + std::to_string(k) + "e3 kn 1e9 spacing 1");
  }
  s.Run(lines);
  drav.attached = 1;
  const std::vector<int> b = Section(2);
  Reader r{b};
  EXPECT_EQ(r.I(), 0);  // no structural nodes
  for (int k = 0; k < 6; ++k) EXPECT_EQ(r.I(), 0);  // no beam ... strip sets
  ASSERT_EQ(r.I(), kSets);
  ASSERT_EQ(r.I(), kSets);
  // Newest support first; each spans the opening from floor to roof.
  for (int k = kSets; k >= 1; --k) {
    ASSERT_EQ(r.I(), 1);
    const int first = 2 * (kSets - k) + 1;
    EXPECT_EQ(r.I(), first);
    EXPECT_NEAR(r.F(), 2.2 + 0.035 * k, 1e-5);
    const float y1 = r.F();
    EXPECT_EQ(r.I(), first + 1);
    r.F();
    const float y2 = r.F();
    EXPECT_EQ(std::min(y1, y2), 2.0f);
    EXPECT_EQ(std::max(y1, y2), 4.0f);
    EXPECT_EQ(r.I(), k);
  }
  ASSERT_EQ(r.I(), kSets);
  for (int k = kSets; k >= 1; --k) {
    EXPECT_EQ(r.I(), k);
    EXPECT_EQ(r.F(), static_cast<float>(k * 1e3));
    EXPECT_EQ(r.F(), 1e9f);
    EXPECT_EQ(r.F(), 1.0f);
  }
  EXPECT_EQ(r.I(), kMarker);
  EXPECT_TRUE(r.AtEnd());
}

TEST_F(DravDump, TablesAndHistoryLabels) {
  drav.attached = 0;
  s.Run({"grid 2 2", "table 3 0,1 2,5", "history unbal", "history xdisp i 2 j 3"});
  drav.attached = 1;
  std::vector<int> b = Section(3);
  Reader t{b};
  EXPECT_EQ(t.I(), 0);  // no labels
  EXPECT_EQ(t.I(), 3);
  EXPECT_EQ(t.I(), 2);
  for (float v : {0.0f, 1.0f, 2.0f, 5.0f}) EXPECT_EQ(t.F(), v);
  EXPECT_EQ(t.I(), 0);
  EXPECT_EQ(t.I(), kMarker);
  b = Section(4);
  Reader h{b};
  EXPECT_EQ(h.I(), 1);
  EXPECT_EQ(h.I(), 0);
  EXPECT_EQ(h.I(), 0);
  EXPECT_EQ(h.I(), 0);
  EXPECT_FALSE(h.S().empty());
  EXPECT_EQ(h.I(), 2);
  EXPECT_EQ(h.I(), 0);
  EXPECT_EQ(h.I(), 2);
  EXPECT_EQ(h.I(), 3);
  EXPECT_FALSE(h.S().empty());
  EXPECT_EQ(h.I(), 0);
  EXPECT_EQ(h.I(), kMarker);
  EXPECT_TRUE(h.AtEnd());
}

TEST_F(DravDump, BoundaryConditionsBeamsAndSymbols) {
  drav.attached = 0;
  s.Run({"grid 2 2", "model elastic", "apply xvel 1e-5 i 3", "structure beam begin 0 0 end 2 0 seg 2 prop 1001",
         "structure prop 1001 e 2e11 density 7800", "def abc", "abc = 1", "end"});
  drav.attached = 1;
  std::vector<int> b = Section(1);
  Reader r{b};
  r.p = 4 * (2 + 1);  // nx, ny, no groups
  EXPECT_EQ(r.I(), 0);  // no attachments: groups, then tied points
  EXPECT_EQ(r.I(), 0);
  EXPECT_EQ(r.I(), 0);  // no interfaces
  // One mechanical item on the three grid points of column 3.
  std::vector<int> rows;
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(r.I(), 3);
    rows.push_back(r.I());
  }
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(r.I(), 0);
  EXPECT_EQ(r.I(), 0);
  EXPECT_EQ(r.I(), kMarker);
  EXPECT_TRUE(r.AtEnd());

  b = Section(2);
  Reader t{b};
  ASSERT_EQ(t.I(), 3);  // nodes
  for (int k = 0; k < 3; ++k) {
    t.I();
    const float x = t.F();
    EXPECT_EQ(t.F(), 0.0f);
    EXPECT_TRUE(x == 0.0f || x == 1.0f || x == 2.0f);
    t.p += 4 * 7 + 4 * 8 + 4 * 2;  // property, pin, fixities, i, j, motion, loads, slave links
  }
  ASSERT_EQ(t.I(), 2);  // elements: number, structure, beam, property, end nodes
  for (int k = 0; k < 2; ++k) {
    t.I();
    EXPECT_EQ(t.I(), 1);
    EXPECT_EQ(t.I(), 1);
    EXPECT_EQ(t.I(), 1001);
    t.p += 8;
  }
  EXPECT_EQ(t.I(), 1);  // one beam set, no others
  for (int k = 0; k < 5; ++k) EXPECT_EQ(t.I(), 0);
  EXPECT_EQ(t.I(), 1001);
  EXPECT_EQ(t.F(), 2e11f);
  EXPECT_EQ(t.F(), 7800.0f);
  t.p += 11 * 4;
  EXPECT_EQ(t.I(), 0);  // no supports
  EXPECT_EQ(t.I(), kMarker);
  EXPECT_TRUE(t.AtEnd());

  b = Section(5);
  Reader y{b};
  ASSERT_GE(y.I(), 1);
  const std::string all(b.begin(), b.end());
  EXPECT_NE(all.find(std::string("\0\0\0\3abc", 7)), std::string::npos);
}

TEST_F(DravDump, CataloguesOnlyAfterTheRequest) {
  fe.bytes.clear();
  SendModelCatalogues();
  EXPECT_TRUE(fe.bytes.empty());
  fe.incoming = {7};
  ReadDravMessage(0);
  Reader r{fe.bytes};
  for (int kind : {1, 3}) {
    EXPECT_EQ(fe.bytes.at(r.p++), 8);
    EXPECT_EQ(r.I(), kind);
    const int32_t n = r.I();
    for (int32_t m = 0; m < n; ++m) {
      EXPECT_LT(r.I(), 0);  // plug-in and TALO-written models have negative numbers
      EXPECT_FALSE(r.S().empty());
      const int32_t props = r.I();
      for (int32_t p = 0; p < props; ++p) r.S();
    }
  }
  EXPECT_TRUE(r.AtEnd());
}

}  // namespace

// The dump carries the window and scan lines as they are now, not as the last SAVE left them.
TEST_F(DravDump, StateDumpCarriesTheLiveWindowAndScanLines) {
  drav.attached = 0;  // commands from the test, not from the front end
  s.Run(std::vector<std::string>{"grid 2 2", "window 0 10 -1 5", "scline 3 0 1 2 1"});
  drav.attached = 1;
  fe.bytes.clear();
  fe.incoming = {8, 0};
  ReadDravMessage(0);
  EXPECT_EQ(pvw.xmax, 10);
  EXPECT_EQ(pvw.ymin, -1);
  EXPECT_EQ(pvw.iwauto, 0);
  EXPECT_EQ(pvw.nscan, 1);
  EXPECT_EQ(pvw.ids[0], 3);
}
