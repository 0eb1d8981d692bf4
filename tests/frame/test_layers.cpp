// Include layering: the frame reads no grid or solver header, not even through another
// header; the shared record layouts depend on nothing but each other.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The quoted includes of a file under src/ (path relative to src/).
std::vector<std::string> Includes(const std::string& rel) {
  std::ifstream in(fs::path(MURA_SOURCE_DIR) / rel);
  const std::regex quoted(R"re(^\s*#\s*include\s+"([^"]+)")re");
  std::vector<std::string> out;
  std::string line;
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_search(line, m, quoted)) out.push_back(m[1]);
  return out;
}

std::vector<std::string> FilesUnder(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(fs::path(MURA_SOURCE_DIR) / folder))
    out.push_back(folder + "/" + e.path().filename().string());
  return out;
}

TEST(Layers, FrameReadsNoGridOrSolverHeader) {
  const auto frame = FilesUnder("frame");
  ASSERT_GT(frame.size(), 20u);
  for (const std::string& file : frame) {
    std::set<std::string> seen;
    std::vector<std::string> todo{file};
    while (!todo.empty()) {
      const std::string f = todo.back();
      todo.pop_back();
      for (const std::string& inc : Includes(f)) {
        if (!seen.insert(inc).second) continue;
        EXPECT_FALSE(inc.rfind("grid/", 0) == 0 || inc.rfind("solver/", 0) == 0)
            << file << " reaches " << inc << " through " << f;
        todo.push_back(inc);
      }
    }
  }
}

TEST(Layers, RecordLayoutsDependOnNothing) {
  for (const std::string& file : FilesUnder("records"))
    for (const std::string& inc : Includes(file))
      EXPECT_TRUE(inc == "frame/build.h" || inc.rfind("records/", 0) == 0) << file << ": " << inc;
}

}  // namespace
