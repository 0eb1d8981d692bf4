/*
 * Checks the GROUP command, the lookup functions behind it and the use of groups as ranges. Group
 * records form a linked list in the main array, starting at grp.igrpnt, and a zone's GROUP word
 * holds the index of its record, or 0. A zone therefore belongs to one group at most, and a later
 * assignment replaces the earlier one. The tests run commands and then compare the list, through
 * Names(), with the zone words, through Zones() or GroupWords().
 */
#include <string>
#include <vector>

#include "grid/grid_fixture.h"
#include "grid/group.h"
#include "grid/range.h"
#include "testutil.h"

namespace {

class Group : public GridTest {
 protected:
  // Group names in list order (newest first).
  std::vector<std::string> Names() {
    std::vector<std::string> r;
    // Index 0 ends the list, so an empty list gives an empty vector.
    for (int32_t g = grp.igrpnt; g != 0; g = IA()[g + grw::LINK]) r.push_back(GRPNAME(IA(), g));
    return r;
  }
  // Zones (i <= nx, j <= ny) whose group is the one of that name.
  IJSet Zones(const std::string& name) {
    // GRPSEEK gives 0 for an unknown name, and ungrouped zones hold 0 as well; without the g != 0
    // test below, a missing group would seem to own all of them.
    const int32_t g = GRPSEEK(A(), IA(), name);
    IJSet r;
    for (int j = 1; j <= grd.jzones; ++j)
      for (int i = 1; i <= grd.izones; ++i)
        if (g != 0 && Word(i, j, gw::GROUP) == g) r.insert({i, j});
    return r;
  }
  // Takes in the last row and column of grid points, which are not zones, so a stray write there
  // shows up in a comparison too.
  std::vector<int32_t> GroupWords() {
    std::vector<int32_t> v;
    for (int j = 1; j <= grd.jzones + 1; ++j)
      for (int i = 1; i <= grd.izones + 1; ++i) v.push_back(Word(i, j, gw::GROUP));
    return v;
  }
};

TEST_F(Group, AssignCreatesOnceAndTheLatestGroupWins) {
  Build(4, 3);
  ASSERT_EQ(Code("group soil i 1 3"), 0);
  EXPECT_EQ(Names(), std::vector<std::string>{"soil"});
  const int32_t used = mp.mfree;
  ASSERT_EQ(Code("group soil i 1 3"), 0);
  EXPECT_EQ(mp.mfree, used);  // no second record
  EXPECT_EQ(Zones("soil"), Box(1, 3, 1, 3));
  ASSERT_EQ(Code("group rock i 3 4 j 2 3"), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"rock", "soil"}));
  EXPECT_EQ(Zones("rock"), Box(3, 4, 2, 3));
  IJSet soil = Box(1, 3, 1, 3);
  // Rock covers (3..4, 2..3), and of these only (3,2) and (3,3) had been soil.
  soil.erase({3, 2});
  soil.erase({3, 3});
  EXPECT_EQ(Zones("soil"), soil);
  // The record: link, length, one character per word.
  const int32_t g = GRPSEEK(A(), IA(), "rock");
  EXPECT_EQ(IA()[g + grw::LEN], 4);
  EXPECT_EQ(IA()[g + grw::NAME], 'r');
  // A new record goes in at the head and links to the previous head.
  EXPECT_EQ(IA()[g + grw::LINK], GRPSEEK(A(), IA(), "soil"));
}

TEST_F(Group, RangesSelectByGroup) {
  Build(4, 4);
  // Names are case-sensitive: "Soil" is a group of its own and takes column 4 from "soil", as
  // 'weak layer' takes (2..3, 2). That leaves "soil" with (1..3, 1) and (1, 2).
  s.Run(std::vector<std::string>{"group soil j 1 2", "group 'weak layer' i 2 3 j 2 3",
                                 "group Soil i 4"});
  int32_t i1 = 0, i2 = 0, j1 = 0, j2 = 0, first = 0;
  struct Case {
    const char* range;
    IJSet zones;
  } cases[] = {
      {"x group soil", {{1, 1}, {2, 1}, {3, 1}, {1, 2}}},
      {"x group 'soil' i 1 2", {{1, 1}, {2, 1}, {1, 2}}},
      {"x group 'weak layer'", Box(2, 3, 2, 3)},
      {"x group Soil", Box(4, 4, 1, 4)},
  };
  for (const auto& c : cases) {
    // The x fills the place of the command word, so the range starts at word 2, the value expected
    // in first.
    testutil::Tok(s, c.range);
    RNGPARSE(A(), IA(), i1, i2, j1, j2, first, 1);
    ASSERT_FALSE(ERRFLG()) << c.range;
    IJSet zones;
    // There are 5 grid points each way but only 4 zones, hence the cut at 4.
    for (const IJ& p : Selected())
      if (p.first <= 4 && p.second <= 4) zones.insert(p);
    EXPECT_EQ(zones, c.zones) << c.range;
    EXPECT_EQ(first, 2) << c.range;
  }
  // A model given by group reaches exactly those zones.
  ASSERT_EQ(Code("model null group 'weak layer'"), 0);
  // Comparing two truth values checks both sides: zones in the group must be null and the others
  // must not be.
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 4; ++i)
      EXPECT_EQ(Word(i, j, gw::MODEL) == gm::NULLMODEL, i >= 2 && i <= 3 && j >= 2 && j <= 3);
}

TEST_F(Group, DeleteClearsEveryZoneWhateverTheRange) {
  Build(3, 3);
  s.Run(std::vector<std::string>{"group soil", "group clay i 1", "group rock j 3"});
  // Saved before the delete, since the name cannot be looked up afterwards.
  const int32_t freedAt = GRPSEEK(A(), IA(), "clay");
  ASSERT_EQ(Code("group del clay i 3 j 3"), 0);  // "del" abbreviates the keyword
  EXPECT_EQ(Names(), (std::vector<std::string>{"rock", "soil"}));
  EXPECT_TRUE(Zones("clay").empty());
  // The zone was soil before it became clay; deleting clay leaves it without a group and does not
  // bring soil back.
  EXPECT_EQ(Word(1, 1, gw::GROUP), 0);
  EXPECT_EQ(Word(1, 3, gw::GROUP), GRPSEEK(A(), IA(), "rock"));
  EXPECT_EQ(Word(2, 1, gw::GROUP), GRPSEEK(A(), IA(), "soil"));
  EXPECT_EQ(Code("group delete clay"), 200);
  // The freed record is reused for a name of the same length.
  ASSERT_EQ(Code("group sand i 2"), 0);
  EXPECT_EQ(GRPSEEK(A(), IA(), "sand"), freedAt);
}

TEST_F(Group, Refusals) {
  EXPECT_EQ(Code("group soil"), 12);
  Build(2, 2);
  s.Run("group soil i 1");
  // Order matters: "group delete clay" follows refused attempts to create clay, so its 200 also
  // shows that they left no record behind.
  struct Case {
    const char* line;
    int code;
  } cases[] = {
      {"group", 8},
      {"group delete", 8},
      {"group ''", 217},
      {"group 'a''b'", 217},
      {"group clay extra i 2", 4},
      {"group clay i 2 x", 2},
      {"group delete clay", 200},
      {"group clay group none", 200},
  };
  const std::vector<int32_t> before = GroupWords();
  for (const auto& c : cases) {
    EXPECT_EQ(Code(c.line), c.code) << c.line;
    EXPECT_EQ(GroupWords(), before) << c.line;
  }
  // A word between the name and the range is named in the message.
  EXPECT_NE(s.Run("group clay extra i 2").find(" *** Bad keyword ... extra"), std::string::npos);
}

TEST_F(Group, NamesWithBlanksKeepTheirQuotes) {
  Build(2, 2);
  s.Run(std::vector<std::string>{"group 'soil' i 1", "group 'top soil' i 2"});
  EXPECT_EQ(Names(), (std::vector<std::string>{"'top soil'", "soil"}));
  const std::string out = s.Run("print group");
  EXPECT_NE(out.find(" User-defined Groups ...\n  'top soil'\n  soil\n"), std::string::npos) << out;
  // The lookup trims blanks, quotes a name with a blank and refuses blank or long fields.
  struct Case {
    // Only the first len characters count: "top soil" with length 3 is looked up as "top" and not
    // found.
    std::string field;
    int32_t len;
    // Mode 1 only looks up, while mode 2 creates a missing group; the blank and the 99-character
    // field must give 0 even in mode 2.
    int mode;
    std::string found;  // empty: 0 expected
  } cases[] = {
      {"  soil   ", 9, 1, "soil"},
      {"top soil", 8, 1, "'top soil'"},
      {"top soil", 3, 1, ""},
      {"    ", 4, 2, ""},
      {std::string(99, 'x'), 99, 2, ""},
      {"clay", 4, 1, ""},
  };
  for (const auto& c : cases) {
    const int32_t g = GRPFIND(A(), IA(), c.field, c.len, c.mode);
    EXPECT_EQ(g, c.found.empty() ? 0 : GRPSEEK(A(), IA(), c.found)) << c.field;
  }
  // Still the two groups from the start, so none of the lookups above created one.
  EXPECT_EQ(Names().size(), 2u);
  // Find-or-create makes the group once.
  const int32_t g = GRPFIND(A(), IA(), " new one ", 9, 2);
  EXPECT_EQ(GRPNAME(IA(), g), "'new one'");
  // The same name without its outer blanks, 7 characters instead of 9, must lead to the same
  // record.
  EXPECT_EQ(GRPFIND(A(), IA(), "new one", 7, 2), g);
  EXPECT_EQ(Names().size(), 3u);
}

}  // namespace
