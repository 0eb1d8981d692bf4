// SAVE and RESTORE: a restored model steps on exactly as the model never saved; damaged,
// short and foreign files are refused with the model left as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fmt/format.h"
#include "app/commands.h"
#include "frame/errors.h"
#include "frame/mainarray.h"
#include "frame/program.h"
#include "app/session.h"
#include "frame/stateregistry.h"
#include "frame/tokens.h"
#include "grid/recaddr.h"
#include "models/hyst.h"
#include "models/hysttab.h"
#include "records/gridrec.h"
#include "records/mechstate.h"
#include "records/gpb.h"
#include "records/plotsettings.h"
#include "state/history.h"
#include "state/savefile.h"
#include "state/model_snapshot.h"
#include "fullfs.h"
#include "testutil.h"

namespace {

using testutil::SplitLines;
using testsnap::Snapshot;
using testsnap::Take;
using testsnap::ExpectSame;

// A Mohr-Coulomb block under gravity and a surface load, yielding under the load, with
// histories sampled every 5 steps.
const char* kModel =
    "grid 6 5;model mohr;"
    "prop dens 2000 bulk 2e8 shear 1e8 coh 2e4 fric 20 ten 1e4;set grav 10;"
    "fix x i 1;fix x i 7;fix x y j 1;apply pressure 3e5 i 1 3 j 6;"
    "history nstep 5 ydisp i 2 j 6;history unbal";

class SaveRestore : public ::testing::Test {
 protected:
  testutil::TempDir dir;
  std::unique_ptr<MuraSession> s = std::make_unique<MuraSession>(200000);
  std::string Run(const std::string& lines) {
    errs.ierlst = 0;
    return s->Run(SplitLines(lines));
  }
  Real* A() const { return s->A(); }
  int32_t* IA() const { return s->IA(); }
  Snapshot Now() const { return Take(A(), IA()); }
};

// Saved after 60 steps, stepped 60 more: the same as NEW, RESTORE and 60 steps, in both
// forms of the file; the restored model itself equals the model saved.
TEST_F(SaveRestore, RestoredModelStepsOnBitForBit) {
  for (const char* form : {"off", "on"}) {
    SCOPED_TRACE(form);
    Run(std::string("new;set xform ") + form);
    const std::string file = std::string("rt_") + form + ".sav";
    std::string out = Run(kModel + std::string(";step 60;save ") + file);
    ASSERT_EQ(errs.ierlst, 0) << out;
    const Snapshot saved = Now();
    Run("step 60");
    ASSERT_EQ(errs.ierlst, 0);
    const Snapshot direct = Now();
    ASSERT_GT(direct.samples.size(), saved.samples.size());

    out = Run(std::string("new;set xform ") + form + ";restore " + file);
    ASSERT_EQ(errs.ierlst, 0) << out;
    EXPECT_NE(out.find(" The following state has been restored:"), std::string::npos) << out;
    ExpectSame(Now(), saved);
    Run("step 60");
    ASSERT_EQ(errs.ierlst, 0);
    ExpectSame(Now(), direct);
  }
}

// The zones' hysteresis objects come back with their values; a null zone loses its word.
TEST_F(SaveRestore, HysteresisObjects) {
  Run("config dynamic;grid 3 2;model elastic;prop dens 1 bulk 1 shear 1;"
      "init hyst sig3 1.0 -0.5 2.0 j 1;init hyst hardin 0.1 i 2 j 2;"
      "init hyst sig4 0.9 -0.4 -1.2 0.1 i 3 j 2;model null i 3 j 2;save h.sav");
  ASSERT_EQ(errs.ierlst, 0) << s->Output();
  auto word = [&](int i, int j) { return IA()[GPREC(i, j) + OPTW(cfg.ofhyst)]; };
  std::vector<double> values;
  int32_t objects = 0;  // of the zones that are not null
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i) objects += (word(i, j) != 0 && !(i == 3 && j == 2)) ? 1 : 0;
  EXPECT_EQ(objects, 4);
  EXPECT_NE(word(3, 2), 0);
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i)
      for (int k = 1; k <= 6; ++k) values.push_back(GetHystValue(word(i, j), k));
  Run("new;restore h.sav");
  ASSERT_EQ(errs.ierlst, 0) << s->Output();
  EXPECT_EQ(hysttab.Live(), objects);  // the null zone's object is not saved
  EXPECT_EQ(word(3, 2), 0);
  size_t n = 0;
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i)
      for (int k = 1; k <= 6; ++k, ++n)
        if (!(i == 3 && j == 2)) {
          EXPECT_EQ(GetHystValue(word(i, j), k), values[n]) << i << j << k;
        }
}

// The header names the program and the build; a quoted third word is the state name.
TEST_F(SaveRestore, HeaderAndStateName) {
  Run("grid 2 2;save;save st.sav 'stage one'");
  ASSERT_EQ(errs.ierlst, 0) << s->Output();
  const std::string plain = dir.Read("mura.sav"), named = dir.Read("st.sav");
  const std::string h = std::string("This is a save file from MURA ") + kPrecisionWord + " 5.00:346-B346-A346";
  ASSERT_GT(named.size(), 100u + 88u);
  EXPECT_EQ(named.substr(0, 4), std::string("\x5f\0\0\0", 4));  // 95 bytes
  EXPECT_EQ(named.substr(4, 1 + h.size()), "+" + h);
  EXPECT_EQ(named.substr(99, 4), std::string("\x5f\0\0\0", 4));
  EXPECT_EQ(named.substr(107, 80), txt::Pad("stage one", 80));
  EXPECT_EQ(plain.substr(4, 1 + h.size()), "-" + h);
  const std::string out = Run("new;restore st.sav");
  EXPECT_NE(out.find(" Named state: stage one"), std::string::npos) << out;
  EXPECT_NE(out.find(" Saved with version: 5.00:346 Beta 346"), std::string::npos) << out;
}

// The same name saved twice in one run: the second SAVE replaces the first file, in both
// forms (a file once written is no longer counted as open).
TEST_F(SaveRestore, SameNameSavedAgain) {
  for (const char* form : {"set xform off", "set xform on"}) {
    const std::string out = Run(std::string(form) + ";grid 2 2;save twice.sav;model elastic;save twice.sav");
    EXPECT_EQ(testutil::Count(out, "Already Opened"), 0) << out;
    Run("new;restore twice.sav");
    ASSERT_EQ(errs.ierlst, 0) << s->Output();
    EXPECT_EQ(s->IA()[GPREC(1, 1) + gw::MODEL], 2) << form;
    Run("new");
  }
}

// A damaged file is refused with its error and the model stays as it was.
TEST_F(SaveRestore, DamagedFilesLeaveTheModel) {
  Run(std::string(kModel) + ";step 20;save good.sav;set xform on;save good.txt;set xform off");
  ASSERT_EQ(errs.ierlst, 0) << s->Output();
  const std::string good = dir.Read("good.sav"), text = dir.Read("good.txt");
  auto patched = [](std::string b, size_t at, std::string_view with) {
    b.replace(at, with.size(), with);
    return b;
  };
  auto flipped = [](std::string b, size_t at) {
    b[at] = static_cast<char>(b[at] ^ 0x10);
    return b;
  };
  const size_t realView = good.size() / 2;  // inside the views
  const int other = kDoubleBuild ? 222 : 221;
  std::string otherText = text;
  otherText.replace(otherText.find(std::string("MURA ") + kPrecisionWord), 7,
                    kDoubleBuild ? "MURA SP" : "MURA DP");
  const Real old = static_cast<Real>(4.99);
  const std::string oldVersion(reinterpret_cast<const char*>(&old), sizeof old);
  struct Case {
    const char* what;
    std::string bytes;
    bool text;
    int code;
  } cases[] = {
      {"empty", "", false, 17},
      {"not a save file", "grid 3 3\nstep 10\n", false, 17},
      {"short header", good.substr(0, 60), false, 17},
      {"cut in the views", good.substr(0, realView), false, 17},
      {"last byte missing", good.substr(0, good.size() - 1), false, 17},
      {"a byte more", good + "x", false, 17},
      {"a bit flipped in the views", flipped(good, realView), false, 17},
      {"a frame length changed", flipped(good, 0), false, 17},
      {"other program", patched(good, 4 + 31, kDoubleBuild ? "S" : "D"), false, other},
      {"older version", patched(good, 107, oldVersion), false, 18},
      {"text cut", text.substr(0, text.size() / 2), true, 17},
      {"text other program", otherText, true, other},
      {"text bad character", patched(text, text.size() / 2, "~"), true, 17},
      {"text a word changed", patched(text, text.size() / 2, text[text.size() / 2] == 'A' ? "B" : "A"), true, 17},
      {"text line too long", patched(text, text.find('\n', 300), "A"), true, 17},
  };
  Run("step 7");  // the model now differs from the files
  const Snapshot before = Now();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("bad.sav", c.bytes);
    const std::string out = Run(std::string("set xform ") + (c.text ? "on" : "off") + ";restore bad.sav");
    EXPECT_EQ(errs.ierlst, c.code) << out;
    if (c.code == 18) {
      EXPECT_NE(out.find("             File from Version 4.99"), std::string::npos) << out;
    }
    ExpectSame(Now(), before);
  }
  Run("set xform off;restore missing.sav");
  EXPECT_EQ(errs.ierlst, 16);
  ExpectSame(Now(), before);
  // The good files still restore after the refusals; the text file also with its lines
  // ended by CR LF and stripped of trailing blanks.
  Run("restore good.sav");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(sc.ncycle, 20);
  std::string moved;
  for (size_t b = 0; b < text.size();) {
    const size_t e = text.find('\n', b);
    moved += txt::TrimRight(text.substr(b, e - b)) + "\r\n";
    b = e + 1;
  }
  dir.Write("moved.txt", moved);
  Run("step 3;set xform on;restore moved.txt;set xform off");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(sc.ncycle, 20);
}

// A model larger than the main array of the program is refused before anything changes.
TEST_F(SaveRestore, FileNeedingMoreMemory) {
  Run("grid 60 60;save big.sav");
  ASSERT_EQ(errs.ierlst, 0) << s->Output();
  const int32_t mfree = mp.mfree;
  s.reset();
  s = std::make_unique<MuraSession>(mfree - 5000);
  Run("grid 3 3");
  const Snapshot before = Now();
  const std::string out = Run("restore big.sav");
  const int64_t kb = static_cast<int64_t>(5000) * kBytesPerEntry / 1000 + 1;
  EXPECT_NE(out.find(" *** This file needs " + fmt::format("{:5d}", kb) + "Kb more memory to restart"),
            std::string::npos)
      << out;
  EXPECT_EQ(errs.ierlst, 29);
  ExpectSame(Now(), before);
}

// The silent modes of the solution drivers take the name from the string argument.
TEST_F(SaveRestore, SilentSaveAndRestore) {
  Run(std::string(kModel) + ";step 30");
  tok.strarg = txt::Pad("$$fos$$.tmp", 80);
  SAVRES(A(), IA(), 3);
  ASSERT_FALSE(ERRFLG());
  const Snapshot saved = Now();
  Run("step 30");
  tok.strarg = txt::Pad("$$fos$$.tmp", 80);
  SAVRES(A(), IA(), 4);
  ASSERT_FALSE(ERRFLG());
  ExpectSame(Now(), saved);
}

std::vector<std::string> BlankFields(const std::string& line) {
  std::vector<std::string> out;
  for (size_t b = 0; b < line.size();) {
    const size_t e = std::min(line.find(' ', b), line.size());
    if (e > b) out.push_back(line.substr(b, e - b));
    b = e + 1;
  }
  return out;
}

// The line of the scalars (item 5) in the lines of an extended text save file.
size_t ScalarsLine(const std::vector<std::string>& l) {
  return 4 + (std::stoul(BlankFields(l[1])[6]) + 11) / 12;
}

// The values of the scalars as an extended text save file holds them.
std::vector<std::string> ScalarValues(const std::string& extended) {
  const std::vector<std::string> l = testutil::TextLines(extended);
  return BlankFields(l[ScalarsLine(l)]);
}

// Other forms of the plain layout's list-directed records: the version line and each
// sample line (with its number from 0) made from the line written, the scalars a whole text.
struct ListForms {
  std::function<std::string(const std::string&)> version;
  std::optional<std::string> scalars;
  std::function<std::string(const std::string&, size_t)> sample;
};

// An extended text save file rewritten in the plain layout: the version, the title, the
// date, the first 293 block words, the scalars, logical and list lines, the samples and
// the integer view.
// With perLine > 0 the scalars line (item 5) is broken into lines of perLine values, as a
// list-directed write may break it; with perLine < 0 its last value is left out.
std::string PlainLayout(const std::string& extended, int perLine = 0, const ListForms& forms = {}) {
  const std::vector<std::string> l = testutil::TextLines(extended);
  const std::vector<std::string> sizes = BlankFields(l[1]);
  const size_t words = std::stoul(sizes[6]), mfree = std::stoul(sizes[7]);
  const size_t hslast = std::stoul(sizes[8]);
  const size_t blockLines = (words + 11) / 12;
  std::string block;
  for (size_t k = 0; k < blockLines; ++k) block += txt::Pad(l[4 + k], 72);
  block.resize(293 * 6);
  std::string out = (forms.version ? forms.version(l[0]) : l[0]) + "\n" + l[2] + "\n" + l[3] + "\n";
  for (size_t k = 0; k < block.size(); k += 72) out += txt::TrimRight(block.substr(k, 72)) + "\n";
  const size_t p = ScalarsLine(l);
  const bool samples = txt::Trim(l[p + 1]) == "1";
  const size_t n = 13 + (samples ? hslast : 0) + (mfree + 11) / 12;
  std::vector<std::string> values = BlankFields(l[p]);
  if (perLine < 0) values.pop_back();
  const size_t per = perLine > 0 ? static_cast<size_t>(perLine) : values.size();
  if (forms.scalars) {
    out += *forms.scalars + "\n";
  } else {
    for (size_t k = 0; k < values.size(); ++k)
      out += " " + values[k] + (k % per == per - 1 || k + 1 == values.size() ? "\n" : "");
  }
  for (size_t k = 1; k < n; ++k) {
    const bool sample = samples && k >= 13 && k < 13 + hslast;
    out += (sample && forms.sample ? forms.sample(l[p + k], k - 13) : l[p + k]) + "\n";
  }
  return out;
}

// A text file in the plain layout restores over the same model: what it carries comes back
// (the integer view, the block's first words, the scalars and samples) and the rest stays
// the program's; the model then steps on as the one saved.
// The scalars (item 5) may run over several lines: as written, 6 values a line, one a line.
TEST_F(SaveRestore, PlainTextLayoutRestores) {
  Run(std::string("new;set xform on;") + kModel + ";step 20;save ext.txt");
  ASSERT_EQ(errs.ierlst, 0) << s->Output();
  const Snapshot saved = Now();
  Run("step 60");
  const Snapshot direct = Now();
  for (int perLine : {0, 6, 1}) {
    SCOPED_TRACE(perLine);
    dir.Write("plain.txt", PlainLayout(dir.Read("ext.txt"), perLine));
    Run(std::string("new;set xform on;") + kModel + ";step 20");
    ASSERT_EQ(errs.ierlst, 0);
    // Words the file carries, changed: in mura_sp the integer view holds the reals too.
    hst.hnstep = 3;
    sc.ncycle += 5;
    job.title = "another title";
    IA()[GPREC(3, 3) + gw::FLAGS] ^= gf::MARKED;
    if (!kDoubleBuild) A()[GPREC(2, 2) + gw::XVEL] = 1;
    const std::string out = Run("restore plain.txt");
    ASSERT_EQ(errs.ierlst, 0) << out;
    EXPECT_NE(out.find(" The following state has been restored:"), std::string::npos) << out;
    ExpectSame(Now(), saved);
    Run("step 60");
    ASSERT_EQ(errs.ierlst, 0);
    ExpectSame(Now(), direct);
  }
  // A plain file whose integer view is cut short, or whose scalars lack their last value
  // (the next item follows), is refused.
  const std::string plain = dir.Read("plain.txt");
  dir.Write("short.txt", plain.substr(0, plain.rfind('\n', plain.size() - 2) + 1));
  dir.Write("scalars.txt", PlainLayout(dir.Read("ext.txt"), -1));
  for (const char* name : {"short.txt", "scalars.txt"}) {
    SCOPED_TRACE(name);
    const Snapshot before = Now();
    Run(std::string("restore ") + name);
    EXPECT_EQ(errs.ierlst, 17);
    ExpectSame(Now(), before);
  }
}

// The model of the list-directed tests: the scalars hold reals with fractions and a pair
// of equal values.
const char* kScalarsModel =
    ";set hbm 2.5 hbs 0.125 ucs 1.2e6 ncont 7 pltcoh 3e4 pltfri 3e4 pltten 5e3;step 20";

// The values of the scalars that RESTORE sets, in their order in the record; 0 for the
// build number, the reserved integer and nscan, which it does not take from there.
std::vector<double> Scalars() {
  return {plset.hbm,  plset.hbs,   static_cast<double>(hst.ihsnum), static_cast<double>(hst.ihspnt),
          0,          0,           static_cast<double>(hst.hslast), static_cast<double>(hst.hnstep),
          static_cast<double>(hst.nhist), static_cast<double>(hst.hsbase), 0,
          static_cast<double>(plset.ncontr), plset.pltcoh, plset.pltfri, plset.pltten,
          plset.ucs, static_cast<double>(prg.ncwrite)};
}

// Sets the scalars that leave the model's histories alone, from the values of Scalars().
void SetScalars(const std::vector<double>& v) {
  plset.hbm = v[0];
  plset.hbs = v[1];
  hst.hnstep = static_cast<int32_t>(v[7]);
  plset.ncontr = static_cast<int32_t>(v[11]);
  plset.pltcoh = v[12];
  plset.pltfri = v[13];
  plset.pltten = v[14];
  plset.ucs = v[15];
  prg.ncwrite = static_cast<int32_t>(v[16]);
}

std::string Join(const std::vector<std::string>& v, const std::string& sep, size_t from = 0,
                 size_t to = 17) {
  std::string out;
  for (size_t k = from; k < std::min(to, v.size()); ++k) out += (k > from ? sep : "") + v[k];
  return out;
}

// The values with some items written otherwise; an empty text leaves the item out (a
// repeat count before it covers it).
std::vector<std::string> Edited(std::vector<std::string> v,
                                const std::vector<std::pair<size_t, std::string>>& changes) {
  for (const auto& [k, t] : changes) v[k] = t;
  std::erase(v, std::string());
  return v;
}

// The scalars of the plain layout are read as list-directed input reads them. Each text
// restores the values written, whatever the program held before: repeat counts, tabs,
// D, Q and sign-only exponents, signs, commas, line ends, a slash after the last value and
// values left over on the record's last line. A null value, or an item after a slash,
// keeps the value the program held before the RESTORE; the rest of the model is the
// file's either way.
TEST_F(SaveRestore, PlainTextScalarsAreListDirected) {
  const std::string model = std::string("new;set xform on;") + kModel + kScalarsModel;
  Run(model + ";save ext.txt");
  ASSERT_EQ(errs.ierlst, 0) << s->Output();
  const Snapshot saved = Now();
  const std::vector<double> written = Scalars();
  const std::vector<std::string> v = ScalarValues(dir.Read("ext.txt"));
  ASSERT_EQ(v.size(), 17u);
  ASSERT_EQ(v[12], v[13]);
  std::vector<std::string> signs = v;
  for (std::string& t : signs)
    if (t[0] != '-') t = "+" + t;
  const std::vector<size_t> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  struct Case {
    const char* what;
    std::string text;
    std::vector<size_t> kept;  // items that keep the program's value
  } cases[] = {
      {"repeat count", Join(Edited(v, {{12, "2*3D4"}, {13, ""}}), " "), {}},
      {"repeat count beyond the record", Join(Edited(v, {{16, "3*" + v[16]}}), " "), {}},
      {"tabs", "\t" + Join(v, "\t") + "\t", {}},
      {"exponents",
       Join(Edited(v, {{0, "25D-1"}, {1, "1.25d-1"}, {12, "3Q4"}, {13, ".3e+5"}, {14, "0.5+4"},
                       {15, "12000000-1"}}),
            " "),
       {}},
      {"leading signs", Join(signs, " "), {}},
      {"commas", Join(v, ",", 0, 9) + " , " + Join(v, ", ", 9) + ",", {}},
      {"line ends around commas", v[0] + ",\n\n\t" + v[1] + "\n ," + Join(v, " ", 2), {}},
      {"slash after the last value", " " + Join(v, " ") + " / 9 9", {}},
      {"slash against the last value", Join(v, " ") + "/", {}},
      {"values left over", Join(v, " ") + " 99 1.5 x", {}},
      {"values left over after a line end", Join(v, " ", 0, 10) + "\n" + Join(v, " ", 10) + " 0,0",
       {}},
      {"a comma first", "," + Join(v, " ", 1), {0}},
      {"two commas", v[0] + ",," + Join(v, ",", 2), {1}},
      {"two commas over a line end", Join(v, " ", 0, 12) + ",\n,\n ," + Join(v, " ", 14), {12, 13}},
      {"null repeat", Join(Edited(v, {{12, "2*"}, {13, ""}}), " "), {12, 13}},
      {"slash", Join(v, " ", 0, 14) + " /", {14, 15, 16}},
      {"slash first", " / " + Join(v, " "), all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListForms forms;
    forms.scalars = c.text;
    dir.Write("plain.txt", PlainLayout(dir.Read("ext.txt"), 0, forms));
    Run(model);
    ASSERT_EQ(errs.ierlst, 0);
    SetScalars({4, 0.5, 0, 0, 0, 0, 0, 3, 0, 0, 0, 9, 1e3, 1e3, 1, 7e5, 4});
    std::vector<double> expected = written;
    for (size_t k : c.kept) expected[k] = Scalars()[k];
    job.title = "another title";
    const std::string out = Run("restore plain.txt");
    ASSERT_EQ(errs.ierlst, 0) << out;
    EXPECT_EQ(Scalars(), expected);
    SetScalars(written);
    ExpectSame(Now(), saved);
  }
}

// The version and the samples (one real a record) are list-directed too: a value in an odd
// form restores the same model. Texts that list-directed input refuses, and null values
// where nothing can be kept (the version, a sample), are refused and leave the model.
TEST_F(SaveRestore, PlainTextListDirectedForms) {
  const std::string model = std::string("new;set xform on;") + kModel + kScalarsModel;
  Run(model + ";save ext.txt");
  ASSERT_EQ(errs.ierlst, 0) << s->Output();
  ASSERT_GT(hst.hslast, 3);
  const Snapshot saved = Now();
  const std::string ext = dir.Read("ext.txt");
  // A real's text with a D exponent, or with a signed exponent and no letter.
  auto dForm = [](std::string t) {
    const size_t e = t.find('e');
    return e == std::string::npos ? t + "D0" : t.replace(e, 1, "D");
  };
  auto signedForm = [](std::string t) {
    const size_t e = t.find('e');
    return e == std::string::npos ? t + "+0" : t.erase(e, 1);
  };
  auto plus = [](const std::string& t) { return t[0] == '-' ? t : "+" + t; };
  ListForms odd;
  odd.version = [&](const std::string& t) { return "\n\t" + plus(dForm(txt::Trim(t))) + " , 7 /"; };
  odd.sample = [&](const std::string& line, size_t k) {
    const std::string t = txt::Trim(line);
    switch (k % 4) {
      case 0: return "\t" + plus(dForm(t)) + ", 2*1.5";
      case 1: return signedForm(t) + " / x";
      case 2: return "1*" + t + ",";
      default: return "\n " + t + "\t9";
    }
  };
  dir.Write("odd.txt", PlainLayout(ext, 0, odd));
  Run(model);
  sc.ncycle += 5;
  job.title = "another title";
  const std::string out = Run("restore odd.txt");
  ASSERT_EQ(errs.ierlst, 0) << out;
  ExpectSame(Now(), saved);

  const std::vector<std::string> v = ScalarValues(ext);
  auto scalars = [&](const std::vector<std::pair<size_t, std::string>>& changes) {
    ListForms f;
    f.scalars = Join(Edited(v, changes), " ");
    return PlainLayout(ext, 0, f);
  };
  auto version = [&](const std::string& t) {
    ListForms f;
    f.version = [t](const std::string&) { return t; };
    return PlainLayout(ext, 0, f);
  };
  auto sample = [&](const std::string& t) {
    ListForms f;
    f.sample = [t](const std::string& line, size_t k) { return k == 2 ? t : line; };
    return PlainLayout(ext, 0, f);
  };
  const struct {
    const char* what;
    std::string text;
  } bad[] = {
      {"integer item as a real", scalars({{7, v[7] + ".0"}})},
      {"integer item with an exponent", scalars({{7, v[7] + "e0"}})},
      {"real repeated over integer items", scalars({{10, "2*2.5"}, {11, ""}})},
      {"zero repeat count", scalars({{12, "0*3e4"}})},
      {"signed repeat count", scalars({{12, "-2*3e4"}, {13, ""}})},
      {"star without a count", scalars({{12, "*3e4"}})},
      {"two stars", scalars({{12, "2**3e4"}, {13, ""}})},
      {"repeated repeat", scalars({{12, "2*1*3e4"}, {13, ""}})},
      {"exponent letter alone", scalars({{0, "2.5D"}})},
      {"exponent sign alone", scalars({{0, "2.5E+"}})},
      {"sign-only exponent without digits", scalars({{0, "2.5+"}})},
      {"two signs", scalars({{0, "+-2.5"}})},
      {"two exponent signs", scalars({{0, "2.5E+-1"}})},
      {"point alone", scalars({{0, "."}})},
      {"exponent alone", scalars({{0, "E5"}})},
      {"two points", scalars({{0, "2.5.0"}})},
      {"letters after the number", scalars({{0, "2.5x"}})},
      {"logical", scalars({{0, "T"}})},
      {"quoted", scalars({{0, "'2.5'"}})},
      {"not a number", scalars({{0, "nan"}})},
      {"infinity", scalars({{0, "inf"}})},
      {"hexadecimal", scalars({{7, "0x5"}})},
      {"real overflow", scalars({{0, "1e999"}})},
      {"integer overflow", scalars({{7, "99999999999"}})},
      {"null version", version(",")},
      {"slash for the version", version(" /")},
      {"version with two points", version(" 5..0")},
      {"null sample", sample(" ,")},
      {"slash for a sample", sample("/")},
      {"null repeat for a sample", sample("1*")},
      {"sample exponent without digits", sample(" 1.0D")},
  };
  Run(model + ";step 7");
  const Snapshot before = Now();
  for (const auto& c : bad) {
    SCOPED_TRACE(c.what);
    dir.Write("bad.txt", c.text);
    Run("restore bad.txt");
    EXPECT_EQ(errs.ierlst, 17);
    ExpectSame(Now(), before);
  }
}

// A block of samples whose header a history cannot hold (an interval below 1 or not whole,
// a cycle beyond the integers, a count that runs past the samples), or a sampling interval
// below 1, refuses the file and leaves the model as it was.
TEST_F(SaveRestore, PlainTextSampleHeadersAHistoryCannotHoldAreRefused) {
  const std::string model = std::string("new;set xform on;") + kModel;
  Run(model + ";step 20;save ext.txt");
  ASSERT_EQ(errs.ierlst, 0) << s->Output();
  ASSERT_EQ(hst.hslast, 4 + 4 * 2);  // one block: 4 samples of 2 histories from cycle 5
  const std::string ext = dir.Read("ext.txt");
  auto header = [&](size_t word, const std::string& t) {
    ListForms f;
    f.sample = [word, t](const std::string& line, size_t k) { return k == word ? " " + t : line; };
    return PlainLayout(ext, 0, f);
  };
  const std::vector<std::string> v = ScalarValues(ext);
  ListForms interval;
  interval.scalars = Join(Edited(v, {{7, "0"}}), " ");
  const struct {
    const char* what;
    std::string text;
  } bad[] = {
      {"interval 3.5e38", header(3, "3.5e38")},
      {"interval 2e9", header(3, "2e9")},
      {"interval 0", header(3, "0")},
      {"interval -5", header(3, "-5")},
      {"interval 2.5", header(3, "2.5")},
      {"first cycle near the integers' end", header(2, "2147483640")},
      {"first cycle below 0", header(2, "-5")},
      {"count past the samples", header(0, "5")},
      {"sampling interval 0", PlainLayout(ext, 0, interval)},
  };
  Run(model + ";step 7");
  const Snapshot before = Now();
  for (const auto& c : bad) {
    SCOPED_TRACE(c.what);
    dir.Write("bad.txt", c.text);
    const std::string out = Run("restore bad.txt");
    EXPECT_EQ(errs.ierlst, 17) << out;
    ExpectSame(Now(), before);
  }
  dir.Write("plain.txt", PlainLayout(ext));
  const std::string out = Run("restore plain.txt");
  EXPECT_EQ(errs.ierlst, 0) << out;
}

std::vector<std::string> Names(const std::string& path) {
  std::vector<std::string> out;
  // The scratch files of the run (QC, QH) aside.
  for (const auto& e : std::filesystem::directory_iterator(path)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("QC", 0) != 0 && name.rfind("QH", 0) != 0) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A SAVE or HISTORY WRITE that cannot be written completely (a full disk) leaves the old
// file as it was and no other file behind.
TEST_F(SaveRestore, FailedWritesKeepTheOldFile) {
  Run("grid 3 3;model elastic;prop bulk 1e8 shear 1e8 dens 1000;save keep.sav;"
      "set xform on;save keep.txt;set xform off");
  ASSERT_EQ(errs.ierlst, 0) << s->Output();
  const std::string binary = dir.Read("keep.sav"), text = dir.Read("keep.txt");
  Run("new;grid 30 30;model elastic;prop bulk 2e8 shear 1e8 dens 2000;history unbal;step 2");
  for (const char* form : {"off", "on"}) {
    SCOPED_TRACE(form);
    const std::string name = std::string("keep.") + (form[1] == 'f' ? "sav" : "txt");
    Run(std::string("set xform ") + form);
    std::string out;
    {
      testutil::FileSizeLimit limit(binary.size() + text.size());
      out = Run("save " + name);
    }
    EXPECT_EQ(errs.ierlst, 17) << out;
    EXPECT_EQ(dir.Read("keep.sav"), binary);
    EXPECT_EQ(dir.Read("keep.txt"), text);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"keep.sav", "keep.txt"}));
  }
  {
    testutil::FileSizeLimit limit(0);
    Run("history write 1");
  }
  EXPECT_EQ(errs.ierlst, 17);
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"keep.sav", "keep.txt"}));
  // With room, the new file replaces the old one.
  Run("set xform off;save keep.sav;new;restore keep.sav");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(grd.izones, 30);
}

// Without a working directory that can be written, the scratch file of a restored model
// goes to $TMPDIR; when it cannot be made there either, the model stays as it was.
TEST_F(SaveRestore, RestoreWithoutAWritableDirectory) {
  const std::string file = dir.Path() + "/h.sav";
  Run(std::string(kModel) + ";step 20;save " + file);
  ASSERT_EQ(errs.ierlst, 0) << s->Output();
  const Snapshot saved = Now();
  Run("new;grid 5 5;model elastic;prop bulk 1e8 shear 1e8 dens 1000");
  const Snapshot before = Now();
  const char* env[] = {std::getenv("TMPDIR"), std::getenv("TEMP")};
  const std::string kept[] = {env[0] ? env[0] : "", env[1] ? env[1] : ""};
  unsetenv("TEMP");
  const std::filesystem::path gone = std::filesystem::path(dir.Path()) / "gone";
  const std::filesystem::path system = std::filesystem::path(dir.Path()) / "system";
  std::filesystem::create_directory(gone);
  std::filesystem::create_directory(system);
  ASSERT_EQ(chdir(gone.c_str()), 0);
  std::filesystem::remove(gone);
  setenv("TMPDIR", (system / "missing").c_str(), 1);
  Run("restore " + file);
  EXPECT_EQ(errs.ierlst, 41);
  ExpectSame(Now(), before);
  setenv("TMPDIR", system.c_str(), 1);
  Run("restore " + file);
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(std::filesystem::path(hfs.scratchPath).parent_path(), system);
  ExpectSame(Now(), saved);
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
  for (int k = 0; k < 2; ++k) {
    if (env[k] != nullptr) setenv(k == 0 ? "TMPDIR" : "TEMP", kept[k].c_str(), 1);
    else unsetenv(k == 0 ? "TMPDIR" : "TEMP");
  }
}

// Each RESTORE gives the plug-in zones their saved blocks again: the used part of the main
// array stays as saved however often the file is restored.
TEST_F(SaveRestore, PluginZonesKeepTheirBlocks) {
  Run("grid 6 6;model finn;prop bulk 2e8 shear 1e8 dens 2000;save p.sav");
  ASSERT_EQ(errs.ierlst, 0) << s->Output();
  const int32_t mfree = mp.mfree, junk = mp.junk;
  for (int k = 0; k < 3; ++k) {
    Run("restore p.sav");
    ASSERT_EQ(errs.ierlst, 0) << s->Output();
    EXPECT_EQ(mp.mfree, mfree) << k;
    EXPECT_EQ(mp.junk, junk) << k;
    Run("save p.sav");
  }
  Run("step 3");
  EXPECT_EQ(errs.ierlst, 0);
}

// Words as text: six printable characters, low bits first, twelve words to a line.
TEST(TextSave, WordEncoding) {
  struct {
    int32_t w;
    const char* t;
  } cases[] = {{0, "      "}, {1, "!     "}, {-1, "_____#"}, {0x12345678, "X9%-2 "}};
  for (const auto& c : cases) {
    char t[6];
    XFENC(c.w, t);
    EXPECT_EQ(std::string(t, 6), c.t) << c.w;
    int32_t back = 7;
    XFDEC(back, t);
    EXPECT_EQ(back, c.w);
  }
  std::vector<int32_t> w(293, -1);
  const std::string lines = XFWORDS(w.data(), 293);
  EXPECT_EQ(testutil::Count(lines, "\n"), 25);
  EXPECT_EQ(lines.size(), 24u * 73u + 31u);
  EXPECT_EQ(XFWORDS(w.data(), 13).size(), 73u + 7u);
  EXPECT_EQ(XFWORDS(w.data(), 0), "");
}

}  // namespace
