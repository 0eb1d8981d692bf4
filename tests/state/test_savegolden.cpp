// Save files of an earlier program (tests/state/data/golden_dp.* for mura, golden_sp.* for
// mura_sp, binary and text as SAVE writes them): the program restores each and lists it
// as golden.dat listed the model just before saving it, and every word the restore puts
// back outside the main array equals, value by value, the words kept beside the files
// (golden_dp.words, golden_sp.words). A change of the save layout, a word of the
// parameter block or a record moved, fails here before users' files do.
// tests/state/data/golden.sh BUILD_DIR writes the files, listings and words again: only
// for a deliberate change of the layout, or of the version to its first decimal, whose
// files RESTORE refuses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "app/session.h"
#include "fmt/format.h"
#include "frame/errors.h"
#include "frame/program.h"
#include "graphics/appearance.h"
#include "graphics/graphics.h"
#include "plot/contour.h"
#include "records/gpb.h"
#include "records/gpbwalk.h"
#include "records/plotsettings.h"
#include "state/history.h"
#include "talo/talostate.h"
#include "testutil.h"
// After the headers that name a word VMIN, which the terminal header defines.
#include "child.h"

namespace fs = std::filesystem;

namespace {

#ifdef MURA_SINGLE
constexpr const char* kVariant = "sp";
#else
constexpr const char* kVariant = "dp";
#endif

fs::path Data(const std::string& name) {
  return fs::path(MURA_SOURCE_DIR) / ".." / "tests" / "state" / "data" / name;
}

// The lines from the line `first` to the line `last`, both kept, each with its end; empty
// when either is missing.
std::string Lines(const std::string& text, const std::string& first, const std::string& last) {
  std::istringstream in(text);
  std::string out;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    inside = inside || line == first;
    if (!inside) continue;
    out += line + "\n";
    if (line == last) return out;
  }
  return "";
}

// Where two listings part: the first line that differs, with its number, or "" when
// they are the same.
std::string FirstDifference(const std::string& got, const std::string& want) {
  std::istringstream g(got), w(want);
  std::string a, b;
  for (int n = 1;; ++n) {
    const bool moreGot = static_cast<bool>(std::getline(g, a));
    const bool moreWant = static_cast<bool>(std::getline(w, b));
    if (!moreGot && !moreWant) return "";
    if (moreGot != moreWant || a != b)
      return "line " + std::to_string(n) + ": got '" + (moreGot ? a : "(end)") + "', want '" +
             (moreWant ? b : "(end)") + "'";
  }
}

TEST(SaveGolden, RestoredFilesListAsTheModelDidWhenSaved) {
  const std::string listing =
      Lines(testutil::ReadFile(Data("golden.dat")), "; listing", "; end of listing");
  ASSERT_FALSE(listing.empty());
  const std::string want = testutil::ReadFile(Data(std::string("golden_") + kVariant + ".lst"));
  ASSERT_FALSE(want.empty());
  for (const char* ext : {".sav", ".txt"}) {
    const std::string file = std::string("golden_") + kVariant + ext;
    SCOPED_TRACE(file);
    const bool text = std::string(ext) == ".txt";
    testutil::TempDir dir;
    fs::copy_file(Data(file), fs::path(dir.Path()) / "golden.sav");
    testutil::Child c = testutil::StartProgram(dir.Path(), {});
    ASSERT_GT(c.pid, 0);
    testutil::Send(c, std::string("set beep off xform ") + (text ? "on" : "off") +
                          "\nrestore golden.sav\nset xform off\n" + listing + "stop\n");
    close(c.input);
    int status = 0;
    std::string out;
    const bool ended = testutil::WaitEnd(c, status, std::chrono::seconds(120), &out);
    close(c.output);
    ASSERT_TRUE(ended) << out;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find(" The following state has been restored:"), std::string::npos) << out;
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    EXPECT_EQ(FirstDifference(Lines(out, "mura:; listing", "mura:; end of listing"), want), "");
  }
}

// A stored value as text that reads back to the same value of the build's width.
std::string Exact(double v) { return fmt::format("{}", static_cast<Real>(v)); }

template <class T, size_t N>
std::string Joined(const T (&values)[N]) {
  std::string s;
  for (const T& v : values) {
    if constexpr (std::is_floating_point_v<T>)
      s += " " + Exact(v);
    else
      s += " " + std::to_string(v);
  }
  return s;
}

// Every word a restore put back outside the main array, one per line: the restore's
// report, the settings of the scalars and lists records where the model holds them, the
// plot window and scan lines, the history samples, then each member of the parameter
// block by its word in the block, its kind (i or r) and its value.
std::vector<std::string> RestoredWords(MuraSession& s, const std::string& out) {
  std::vector<std::string> w;
  bool report = false;
  for (const std::string& line : testutil::TextLines(out)) {
    report = report || line == " The following state has been restored:";
    if (!report) continue;
    w.push_back(txt::TrimRight(line));
    if (line.rfind(" Title:", 0) == 0) break;
  }
  w.push_back("hbm " + Exact(plset.hbm) + " hbs " + Exact(plset.hbs) + " ucs " + Exact(plset.ucs));
  w.push_back("pltcoh " + Exact(plset.pltcoh) + " pltfri " + Exact(plset.pltfri) + " pltten " +
              Exact(plset.pltten));
  w.push_back(fmt::format("ncontr {} iscan {} ia3pg {} ncwrite {}", plset.ncontr, plset.iscan, hcs.ia3pg,
                          prg.ncwrite));
  w.push_back(fmt::format("histories {} {} {} {} {} {} {}", hst.nhist, hst.hnstep, hst.ihsnum, hst.ihspnt,
                          hst.hsopen, hst.hslast, hst.hsbase));
  w.push_back("ifilcol" + Joined(pap.ifilcol));
  w.push_back("italcl" + Joined(tls.saved.italcl));
  w.push_back("window " + Exact(pwl.xmin) + " " + Exact(pwl.xmax) + " " + Exact(pwl.ymin) + " " +
              Exact(pwl.ymax) + " auto " + std::to_string(plset.iwauto));
  w.push_back("scan lines " + std::to_string(scl.nscan) + Joined(scl.ids));
  for (const auto* a : {&scl.x1, &scl.y1, &scl.x2, &scl.y2}) w.push_back("scan" + Joined(*a));
  for (int32_t n = 1; hst.hsopen && n <= hst.hslast; ++n) {
    double v = 0;
    HISRREC(s.A(), s.IA(), v, n);
    w.push_back("sample " + std::to_string(n) + " " + Exact(v));
  }
  const auto* base = reinterpret_cast<const char*>(&gpb);
  WalkGpbFields(gpb, [&](auto& x) {
    const auto word = (reinterpret_cast<const char*>(&x) - base) / 4;
    if constexpr (std::is_floating_point_v<std::remove_reference_t<decltype(x)>>)
      w.push_back(fmt::format("block {} r {}", word, Exact(x)));
    else
      w.push_back(fmt::format("block {} i {}", word, x));
  });
  return w;
}

// Where the restored words part from the kept ones, or "". Words past the kept ones may
// only be members a later program appended to the block, which an older file holds as 0.
std::string WordsDiffer(const std::vector<std::string>& got, const std::vector<std::string>& kept) {
  static const std::regex appended("block [0-9]+ [ir] 0");
  for (size_t k = 0; k < std::max(got.size(), kept.size()); ++k) {
    if (k < kept.size() && (k >= got.size() || got[k] != kept[k]))
      return "word " + std::to_string(k + 1) + ": got '" + (k < got.size() ? got[k] : "(end)") + "', kept '" +
             kept[k] + "'";
    if (k >= kept.size() && !std::regex_match(got[k], appended))
      return "word " + std::to_string(k + 1) + ": got '" + got[k] + "' past the kept words";
  }
  return "";
}

// With MURA_GOLDEN_WORDS naming a file (golden.sh), the words of the binary file are
// written there and the text file is compared with them.
TEST(SaveGolden, RestoredWordsEqualTheSavedModelsWords) {
  const std::string kept = std::string("golden_") + kVariant + ".words";
  const char* write = std::getenv("MURA_GOLDEN_WORDS");
  std::vector<std::string> want;
  if (write == nullptr) {
    want = testutil::TextLines(testutil::ReadFile(Data(kept)));
    ASSERT_GT(want.size(), 100u) << kept;
  }
  for (const char* ext : {".sav", ".txt"}) {
    const std::string file = std::string("golden_") + kVariant + ext;
    SCOPED_TRACE(file);
    testutil::TempDir dir;
    fs::copy_file(Data(file), fs::path(dir.Path()) / "golden.sav");
    MuraSession s;
    const std::string out =
        s.Run({std::string("set xform ") + (ext[1] == 't' ? "on" : "off"), "restore golden.sav"});
    ASSERT_EQ(errs.ierlst, 0) << out;
    const std::vector<std::string> got = RestoredWords(s, out);
    if (want.empty()) {
      std::ofstream to(write);
      for (const std::string& line : got) to << line << "\n";
      want = got;
      continue;
    }
    EXPECT_EQ(WordsDiffer(got, want), "");
  }
}

}  // namespace
