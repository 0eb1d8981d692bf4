/*
 * Tests how file names held in blank-padded fields are split, numbered and trimmed. SPLITFN cuts a
 * path into directory, base and extension, BMPNAME finds a free numbered name for a plot file, and
 * PACKNAME and CopyToPaddedField convert between padded fields and plain strings. The BMPNAME
 * tests depend on the files in a temporary directory and on the shared errs and hcname state,
 * which they reset themselves.
 */
#include <gtest/gtest.h>

#include <string>

#include "frame/errors.h"
#include "frame/fileserv.h"
#include "frame/filename.h"
#include "frame/text.h"
#include "testutil.h"

namespace {

TEST(SPLITFN, SplitsPathsIntoConsecutivePieces) {
  struct Case {
    const char* path;
    const char* dir;
    const char* base;
    const char* ext;
    int extLen, total;
  };
  // The directory keeps its last separator, and total counts the dot, which belongs to no piece: 8
  // + 5 + 1 + 3 = 17 for the first path. For "plot.jpeg" extLen is the full 4 although ext holds
  // only "jpe".
  const Case cases[] = {
      {"C:\\work\\model.sav", "C:\\work\\", "model", "sav", 3, 17},
      {"model", "", "model", "", 0, 5},
      {"", "", "", "", 0, 0},
      {"/home/u/run.dat", "/home/u/", "run", "dat", 3, 15},
      {"plot.jpeg", "", "plot", "jpe", 4, 9},  // the extension field holds 3 characters
      {"a.b.c", "", "a.b", "c", 1, 5},
      {"fig.", "", "fig", "", 0, 4},
      {"out/", "out/", "", "", 0, 4},
      // A dot in a directory name is no extension.
      {"v1.2/model", "v1.2/", "model", "", 0, 10},
      {"./model", "./", "model", "", 0, 7},
      {"../x.y/run.sav", "../x.y/", "run", "sav", 3, 14},
  };
  for (const Case& c : cases) {
    SplitPath sp;
    SPLITFN(txt::Pad(c.path, 80), sp);
    SCOPED_TRACE(c.path);
    EXPECT_EQ(sp.total, c.total);
    EXPECT_EQ(sp.dirLen, static_cast<int>(std::string(c.dir).size()));
    EXPECT_EQ(sp.dir, txt::Pad(c.dir, 80));
    EXPECT_EQ(sp.baseLen, static_cast<int>(std::string(c.base).size()));
    EXPECT_EQ(sp.base, txt::Pad(c.base, 80));
    EXPECT_EQ(sp.ext, txt::Pad(c.ext, 3));
    EXPECT_EQ(sp.extLen, c.extLen);
  }
}

TEST(BMPNAME, NumbersNamesThatAreFree) {
  testutil::TempDir d;
  struct Case {
    const char* name;
    int kind;
    const char* result;
  };
  // A result is at most the first five characters of the base followed by three digits. So
  // "plot041" gives "plot0" and 042, "longername" gives "longe" and 001, and "plot999", whose
  // counter can go no higher, gives "plot9" and 999.
  const Case cases[] = {
      {"ab.pcx", 1, "ab001.pcx"},
      {"plot.pcx", 1, "plot001.pcx"},
      {"plot999.pcx", 1, "plot9999.pcx"},
      {"plot041.pcx", 1, "plot0042.pcx"},
      {"abc.pcx", 1, "abc001.pcx"},  // a base of exactly 3 starts at 1
      {"C:\\plots\\fig.pcx", 1, "C:\\plots\\fig001.pcx"},
      {"fig", 1, "fig001.pcx"},
      {"fig", 2, "fig001.bmp"},  // a BMP file ends ".bmp"
      {"fig", 3, "fig001.jpg"},
      {"longername.bmp", 2, "longe001.bmp"},
      {"v1.2/fig", 1, "v1.2/fig001.pcx"},
  };
  for (const Case& c : cases) {
    std::string name = txt::Pad(c.name, 80);
    CLRERR();
    EXPECT_EQ(BMPNAME(name, c.kind), 0) << c.name;
    EXPECT_EQ(name, txt::Pad(c.result, 80)) << c.name;
  }
}

TEST(BMPNAME, SkipsExistingNamesAndStopsAfter999) {
  testutil::TempDir d;
  // The first two names make the search step from plot001 over plot0002 to plot0003. The third
  // blocks the only name left after plot998.
  for (const char* n : {"plot001.pcx", "plot0002.pcx", "plot9999.pcx"}) d.Write(n, "x");
  std::string name = txt::Pad("plot.pcx", 80);
  CLRERR();
  EXPECT_EQ(BMPNAME(name, 1), 0);
  EXPECT_EQ(txt::TrimRight(name), "plot0003.pcx");
  // The counter cannot go beyond 999: when that name is taken too, an error.
  name = txt::Pad("plot998.pcx", 80);
  EXPECT_EQ(BMPNAME(name, 1), 1);
  EXPECT_TRUE(ERRFLG());
  EXPECT_EQ(errs.iercod, 70);
  CLRERR();
  // SET overwrite takes the numbered name as it is.
  hcname.iovwrt = 1;
  name = txt::Pad("plot.pcx", 80);
  EXPECT_EQ(BMPNAME(name, 1), 0);
  EXPECT_EQ(txt::TrimRight(name), "plot001.pcx");
  // hcname outlives this test, so a 1 left here would let later numbering take names already in
  // use.
  hcname.iovwrt = 0;
}

TEST(PACKNAME, CutsAtTheFirstBlank) {
  EXPECT_EQ(PACKNAME(txt::Pad("model.sav", 80)), "model.sav");
  EXPECT_EQ(PACKNAME(txt::Pad("my file.sav", 80)), "my");
  EXPECT_EQ(PACKNAME(std::string(80, 'n')), std::string(80, 'n'));
  EXPECT_EQ(PACKNAME(std::string(90, 'n')), std::string(80, 'n'));
  EXPECT_EQ(PACKNAME(std::string(80, ' ')), "");
}

TEST(CopyToPaddedField, BlanksTheFieldOnlyAtOffsetZero) {
  std::string f = "xxxxxxxx";
  EXPECT_EQ(CopyToPaddedField(f, 0, "ab"), 2);
  EXPECT_EQ(f, "ab      ");
  f = "xxxxxxxx";
  // Only 3 of the 6 characters fit from offset 5 in a field of 8, and the return value is the
  // number copied.
  EXPECT_EQ(CopyToPaddedField(f, 5, "abcdef"), 3);
  EXPECT_EQ(f, "xxxxxabc");
  EXPECT_EQ(CopyToPaddedField(f, 8, "a"), 0);
}

}  // namespace
