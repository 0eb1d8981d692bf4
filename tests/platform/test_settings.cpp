/*
 * Tests the store of named settings, a user file of name=value lines with a machine-wide file
 * behind it, and the window placement, label lines and console title. The fixture points both
 * files into a temporary folder before a test and puts the process-wide environment variable,
 * machine path and console capture back afterwards. Tests prepare the files as text or through the
 * save calls, read them back through the query and field calls, and often compare the raw file
 * too. Fields are fixed-width strings with separate lengths, so what happens to the characters
 * past a value is checked as well.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frame/program.h"
#include "frame/regsettings.h"
#include "app/startup.h"
#include "frame/text.h"
#include "graphics/graphics.h"
#include "platform/inputfile.h"
#include "platform/settings.h"
#include "platform/terminal.h"
#include "testutil.h"

namespace fs = std::filesystem;

namespace {

// A private settings folder and machine-wide file for each test; the screen is captured.
class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Unset and empty are different states, so a flag records which one TearDown has to restore.
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    setenv("XDG_CONFIG_HOME", (fs::path(dir_.Path()) / "config").c_str(), 1);
    // The path must be read before the next line replaces it.
    oldMachine_ = SettingsMachinePath();
    SettingsSetMachinePath((fs::path(dir_.Path()) / "etc_settings").string());
    ConSetCapture(&out_);
  }
  void TearDown() override {
    // The capture points at a member of this fixture, so it has to end before the fixture is
    // destroyed.
    ConSetCapture(nullptr);
    SettingsSetMachinePath(oldMachine_);
    if (hadOld_)
      setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  std::string UserFile() const { return dir_.Read("config/mura/settings"); }
  void WriteUser(const std::string& text) {
    // The folder does not exist in a fresh temporary folder until something creates it.
    fs::create_directories(fs::path(dir_.Path()) / "config/mura");
    dir_.Write("config/mura/settings", text);
  }
  void WriteMachine(const std::string& text) { dir_.Write("etc_settings", text); }

  testutil::TempDir dir_;
  std::string out_;

 private:
  bool hadOld_ = false;
  std::string old_, oldMachine_;
};

TEST_F(SettingsStore, FieldsRoundTripWithoutBlanksOrQuotes) {
  // The lengths count the padding: 8 characters and 4 blanks make 12; 11 characters, 2 quotes and
  // 6 blanks make 19.
  SaveFieldStringInRegistry("dravpath    ", "'/opt/my dir'      ", 12, 19);
  EXPECT_EQ(out_, "SaveKeyStringInRegistry key=[dravpath], data=['/opt/my dir']\n");
  EXPECT_EQ(SettingsUserPath(), (fs::path(dir_.Path()) / "config/mura/settings").string());
  std::string field(80, '#');
  int len = -1;
  ReadSettingString("dravpath", field, len, 8, 80);
  EXPECT_EQ(len, 11);
  EXPECT_EQ(field.substr(0, 11), "/opt/my dir");
  EXPECT_EQ(field.substr(11), std::string(69, '#'));  // the rest of the field is kept
  // A second save replaces the value; the name compares without regard to case.
  SaveFieldStringInRegistry("DRAVPATH", "/usr/drav", 8, 9);
  ReadSettingString("dravpath", field, len, 8, 80);
  EXPECT_EQ(field.substr(0, len), "/usr/drav");
  // One equals sign in the whole file shows that the second save left no second line behind.
  EXPECT_EQ(testutil::Count(UserFile(), "="), 1);
}

TEST_F(SettingsStore, OtherLinesOfTheFileAreKept) {
  WriteUser("# my settings\njrepath=/jre\nKALMET=/ini\n");
  EXPECT_EQ(SaveKeyStringInRegistry("jrepath", "/jre17"), 0);
  EXPECT_EQ(UserFile(), "# my settings\njrepath=/jre17\nKALMET=/ini\n");
}

TEST_F(SettingsStore, UnsafeNamesAndValuesAreRefused) {
  WriteUser("KALMET=/ini\n");
  // Each entry would break the line format: a separator inside the name, no name, a line break
  // that starts another setting, or a leading # that makes a comment.
  const std::pair<std::string, std::string> refused[] = {
      {"a=b", "x"}, {"", "x"}, {"name\nKALMET", "x"}, {"#KALMET", "x"}, {"jrepath", "x\nKALMET=/evil"},
  };
  for (const auto& [name, value] : refused) EXPECT_EQ(SaveKeyStringInRegistry(name, value), 1) << name;
  EXPECT_EQ(UserFile(), "KALMET=/ini\n");
}

TEST_F(SettingsStore, TooLongFieldsAreNotStored) {
  SaveFieldStringInRegistry(std::string(121, 'n'), "v", 121, 1);
  EXPECT_EQ(out_, "SaveFieldStringInRegistry: string too long (limit 120): keylen=121, datalen=1\n");
  // Here the name is short, so the value's 121 characters alone cause the refusal; neither call
  // creates the file.
  SaveFieldStringInRegistry("jrepath", std::string(121, 'v'), 7, 121);
  EXPECT_FALSE(fs::exists(fs::path(dir_.Path()) / "config/mura/settings"));
}

TEST_F(SettingsStore, MachineFileIsTheFallbackOfSettingReadsOnly) {
  WriteUser("dravpath=\nKALMET=\n");
  WriteMachine("dravpath=/machine/drav\nKALMET=/machine/ini\n");
  std::string field(80, ' ');
  int len = 0;
  // An empty user value counts as missing here, so the machine-wide value is returned.
  ReadSettingString("dravpath", field, len, 8, 80);
  EXPECT_EQ(field.substr(0, len), "/machine/drav");
  // The user read takes the empty value (the field is left as it was) and never the machine's.
  field.assign(80, 'x');
  ReadUserSettingString("KALMET", field, len, 6, 80);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(field, std::string(80, 'x'));
  std::string v;
  // The query returns 1 for a name that is present, even with an empty value, and 0 for one found
  // in neither file.
  EXPECT_EQ(QueryUserSettingValue("KALMET", v), 1);
  EXPECT_EQ(v, "");
  EXPECT_EQ(QuerySettingValue("maxdravmem", v), 0);
}

TEST_F(SettingsStore, FirstUserReadCreatesTheStoreAndFindsNothing) {
  ASSERT_FALSE(fs::exists(fs::path(dir_.Path()) / "config/mura/settings"));
  std::string field(80, 'x');
  int len = -1;
  ReadUserSettingString("KALMET", field, len, 6, 80);
  EXPECT_EQ(len, 0);
  // With no entry at all the field is blanked, unlike an entry with an empty value, which leaves
  // the field as it was.
  EXPECT_EQ(field, std::string(80, ' '));
  EXPECT_TRUE(fs::exists(fs::path(dir_.Path()) / "config/mura/settings"));
}

TEST_F(SettingsStore, AValueLongerThanTheFieldReadsAsMissing) {
  // One character more than the field's 80: the value is not cut to fit, but gives length 0 and a
  // blank field.
  WriteUser("KALMET=" + std::string(81, 'd') + "\n");
  std::string field(80, 'x');
  int len = -1;
  ReadUserSettingString("KALMET", field, len, 6, 80);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(field, std::string(80, ' '));
}

// A file with a line longer than any input line is not read (its values are missing) and
// is never written over.
TEST_F(SettingsStore, AFileThatCannotBeReadWholeIsLeftAlone) {
  const std::string text = "jrepath=/jre\n" + std::string(kLongestInputLine + 1, 'x') + "\nKALMET=/ini\n";
  WriteUser(text);
  std::string v;
  // jrepath stands before the overlong line and is still not found, because one such line rejects
  // the whole file.
  EXPECT_EQ(QuerySettingValue("jrepath", v), 0);
  EXPECT_EQ(SaveKeyStringInRegistry("dravpath", "/opt"), 1);
  EXPECT_EQ(RemoveUserSettingValue("jrepath"), 0);
  EXPECT_EQ(UserFile(), text);
}

TEST_F(SettingsStore, WindowPlacementRoundTripAndItsMissingValues) {
  int l = -1, t = -1, r = -1, b = -1;
  LoadWindowPlacement(l, t, r, b);  // first run: zeros
  EXPECT_EQ(l + t + r + b, 0);
  SaveWindowPlacement(10, 20, 630, 470, 1);
  LoadWindowPlacement(l, t, r, b);
  EXPECT_EQ(l, 10);
  EXPECT_EQ(t, 20);
  EXPECT_EQ(r, 630);
  EXPECT_EQ(b, 470);
  // The same rectangle saved with state 3 loads as zeros, where state 1 gave it back.
  SaveWindowPlacement(10, 20, 630, 470, 3);  // maximized
  LoadWindowPlacement(l, t, r, b);
  EXPECT_EQ(l + t + r + b, 0);
  // Reading stops at the first missing (or unreadable) value.
  WriteUser("X1=5\nY1=6\nX2=7\nY2=oops\nMax=1\n");
  LoadWindowPlacement(l, t, r, b);
  EXPECT_EQ(l, 5);
  EXPECT_EQ(t, 6);
  EXPECT_EQ(r, 7);
  EXPECT_EQ(b, 0);
}

TEST_F(SettingsStore, LabelLinesAreCutTo33AndLoadedIntoTheirFields) {
  StoreCustomerLine(1, txt::Pad("Project A", 33));
  SETCUST(2, txt::Pad("ignored", 33), txt::Pad("Section 4-4", 33));
  EXPECT_EQ(ReadCustomerValue(1), "Project A");
  EXPECT_EQ(ReadCustomerValue(2), "Section 4-4");
  WriteCustomerValue(1, std::string(40, 'L'));
  EXPECT_EQ(ReadCustomerValue(1), std::string(33, 'L'));
  std::string one(33, ' '), two(33, ' ');
  LoadCustomerLines(one, two);
  EXPECT_EQ(one, std::string(33, 'L'));
  EXPECT_EQ(two, txt::Pad("Section 4-4", 33));
  // At start-up the program's two label lines come from the store.
  prg = ProgramState{};
  CONTITLE();
  EXPECT_EQ(prg.customer[1], txt::Pad("Section 4-4", 33));
  // The program state is global, so the labels are cleared for the tests that follow.
  prg = ProgramState{};
}

// The third argument picks the form: 1 leaves out the number 346, 2 adds it after Alpha, 3 joins
// it to the version. The fourth gives DP for 1 and SP for 0.
TEST(ConsoleTitle, TheThreeForms) {
  EXPECT_EQ(ConsoleTitle(5.0f, 346, 1, 1), "MURA 5.00 DP");
  EXPECT_EQ(ConsoleTitle(5.0f, 346, 2, 0), "MURA 5.00 SP Alpha 346");
  EXPECT_EQ(ConsoleTitle(5.0f, 346, 3, 1), "MURA 5.00.346 DP");
}

}  // namespace
