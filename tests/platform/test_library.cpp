// Shared libraries loaded through the descriptor of the file that was looked at.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/library.h"
#include "testutil.h"

namespace {

// Each file is loaded as itself: a second name of a file already loaded gives its handle,
// and a file loaded after that (whose descriptor may take a number used before) is not
// taken for one loaded earlier.
TEST(LibraryFiles, EachFileIsLoadedAsItself) {
  testutil::TempDir dir;
  const std::string plugins = std::string(MURA_PLUGIN_DIR) + "/muraplug_";
  std::filesystem::copy_file(plugins + "finn.so", "a.so");
  std::filesystem::create_hard_link("a.so", "a2.so");
  std::filesystem::copy_file(plugins + "elastic.so", "b.so");
  std::string why;
  void* a = OpenLibraryFile("./a.so", RTLD_NOW | RTLD_LOCAL, why);
  ASSERT_NE(a, nullptr) << why;
  void* again = OpenLibraryFile("./a2.so", RTLD_NOW | RTLD_LOCAL, why);
  EXPECT_EQ(again, a) << why;
  if (again != nullptr) dlclose(again);
  void* b = OpenLibraryFile("./b.so", RTLD_NOW | RTLD_LOCAL, why);
  ASSERT_NE(b, nullptr) << why;
  EXPECT_NE(b, a);
  EXPECT_NE(dlsym(b, "MuraPluginModel"), dlsym(a, "MuraPluginModel"));
  dlclose(b);
  dlclose(a);
  // What is not a regular file is refused, what is missing is said as the loader says it.
  std::filesystem::create_directory("d.so");
  EXPECT_EQ(OpenLibraryFile("./d.so", RTLD_NOW, why), nullptr);
  EXPECT_EQ(why, "not a regular file");
  EXPECT_EQ(OpenLibraryFile("./none.so", RTLD_NOW, why), nullptr);
  EXPECT_EQ(why, "./none.so: cannot open shared object file: No such file or directory");
}

}  // namespace
