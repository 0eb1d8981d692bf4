// Command-file fixtures: tests/cases/NAME.dat is fed to the program as typed input in
// a fresh temporary directory with a private settings folder; the screen output, with
// carriage returns resolved as a terminal shows them and dates and times masked, must
// equal NAME.out (or NAME.sp.out for mura_sp when the single-precision output differs).
// The start-up report is left out except in fixtures named startup_*.
// A first line ";@args ..." gives command-line arguments; files under cases/NAME.files/
// are copied into the working directory first.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Resolves carriage returns: text after a CR overwrites the line from its start.
std::string ResolveCarriageReturns(const std::string& raw) {
  std::string out, line;
  size_t col = 0;
  for (char c : raw) {
    if (c == '\n') {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line + '\n';
      line.clear();
      col = 0;
    } else if (c == '\r') {
      col = 0;
    } else {
      if (col < line.size()) line[col] = c;
      else line.push_back(c);
      ++col;
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  out += line;
  return out;
}

std::string MaskDatesAndTimes(const std::string& s) {
  // A one-digit day or hour is written blank-padded to two columns: the pad is masked too,
  // so that the masked text does not depend on the day or the hour of the run.
  static const std::regex date(
      R"((?: \d|\b\d{2}|\b\d)-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-\d{2}\b)");
  static const std::regex time(R"((?: \d|\b\d{2}|\b\d):\d{2}(:\d{2})?\b)");
  // Directory listing lines: "mm/dd/yy  hh:mma".
  static const std::regex listing(R"(\b\d{2}/\d{2}/\d{2}  \d{2}:\d{2}[ap]\b)");
  std::string r = std::regex_replace(s, listing, "mm/dd/yy  hh:mmx");
  r = std::regex_replace(r, date, "dd-Mon-yy");
  return std::regex_replace(r, time, "hh:mm");
}

// The start-up report (banner, memory and precision lines) differs between the two
// programs; fixtures other than the startup_* ones leave it out.
std::string DropStartupReports(const std::string& s) {
  static const std::string block = R"([^\n]*M U R A: VERSION[\s\S]*?Precision:[^\n]*\n)";
  static const std::regex atStart("^\n*" + block);
  static const std::regex later("\n\n*" + block);
  return std::regex_replace(std::regex_replace(s, atStart, ""), later, "\n");
}

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(MURA_TEST_CASES, ec))
    if (e.path().extension() == ".dat") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class CommandFile : public ::testing::TestWithParam<std::string> {};

TEST_P(CommandFile, MatchesExpectedOutput) {
  const std::string name = GetParam();
  fs::path cases(MURA_TEST_CASES);
  fs::path dat = cases / (name + ".dat");
  fs::path expected = cases / (name + ".out");
#ifdef MURA_SINGLE
  if (fs::exists(cases / (name + ".sp.out"))) {
    expected = cases / (name + ".sp.out");
  }
#endif
  // MURA_UPDATE_CASES=1 writes the expected output instead of comparing (review it!).
  const bool update = std::getenv("MURA_UPDATE_CASES") != nullptr;
  if (!update) {
    ASSERT_TRUE(fs::exists(expected)) << "missing " << expected;
  }

  std::string tmpl = (fs::temp_directory_path() / "mura_case_XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  fs::path work(tmpl);
  fs::create_directories(work / "config");
  if (fs::exists(cases / (name + ".files")))
    fs::copy(cases / (name + ".files"), work, fs::copy_options::recursive);

  std::string input = ReadAll(dat);
  std::string args;
  if (input.rfind(";@args", 0) == 0) {
    size_t nl = input.find('\n');
    args = input.substr(6, nl == std::string::npos ? std::string::npos : nl - 6);
  }
  std::string cmd = "cd '" + work.string() + "' && XDG_CONFIG_HOME='" + (work / "config").string() +
                    "' '" + MURA_PROGRAM + "' " + args + " < '" + dat.string() + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string raw;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) raw.append(buf, n);
  int status = pclose(p);
  fs::remove_all(work);

  std::string got = MaskDatesAndTimes(ResolveCarriageReturns(raw));
  if (name.rfind("startup_", 0) != 0) got = DropStartupReports(got);
  if (update) {
#ifdef MURA_SINGLE
    // mura_sp keeps its own expected output only where it differs from mura's.
    fs::path sp = cases / (name + ".sp.out");
    if (ReadAll(cases / (name + ".out")) == got) {
      fs::remove(sp);
    } else {
      std::ofstream(sp, std::ios::binary) << got;
    }
#else
    std::ofstream(cases / (name + ".out"), std::ios::binary) << got;
#endif
    return;
  }
  std::string want = ReadAll(expected);
  EXPECT_EQ(got, want) << "fixture " << name;
  std::string rcFile = ReadAll(cases / (name + ".rc"));
  int wantRc = rcFile.empty() ? 0 : std::atoi(rcFile.c_str());
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), wantRc);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandFile, ::testing::ValuesIn(CaseNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
