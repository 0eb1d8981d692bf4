// The JVM library through dlopen and the one JVM of the process.
#include "platform/jvm.h"

#include <dlfcn.h>
#include <jni.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/inputfile.h"
#include "platform/library.h"

#ifndef MURA_JVM_LIBRARY
#define MURA_JVM_LIBRARY "/usr/lib/jvm/default-java/lib/server/libjvm.so"
#endif

namespace {

void* g_lib = nullptr;
JavaVM* g_vm = nullptr;
JNIEnv* g_env = nullptr;
using EndHandler = void (*)();
EndHandler g_onEnd = nullptr;  // armed while the JVM is being created

using CreateFn = jint(JNICALL*)(JavaVM**, void**, void*);

// Address space a JVM reserves besides its heap: the compressed class space (1 GiB), the
// code cache, the GC's tables, thread stacks and malloc arenas: 1.9 to 2.4 GiB measured.
constexpr int64_t kJvmReserveBytes = int64_t(5) << 29;

// The JVM ends the process from within its creation (it cannot return then): the caller's
// handler runs once first.
void EndingInCreation() {
  const EndHandler f = g_onEnd;
  g_onEnd = nullptr;
  if (f) f();
}
void JNICALL ExitHook(jint) { EndingInCreation(); }
void JNICALL AbortHook() { EndingInCreation(); }

// Bytes of address space the process has mapped.
int64_t AddressSpaceUsed() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long long pages = 0;
  const int n = std::fscanf(f, "%lld", &pages);
  std::fclose(f);
  return n == 1 ? pages * sysconf(_SC_PAGESIZE) : 0;
}

// A jimage file: its header (magic, version major << 16 | minor, flags, resource count,
// table length, locations and strings sizes, u4 each in the machine's order) and the index
// it describes (the header, two u4 tables of the table length, locations, strings) within
// the file. The jimage library refuses anything else, and the JVM then fails later.
bool JimageFile(const std::filesystem::path& file) {
  constexpr uint32_t kMagic = 0xCAFEDADA, kVersion = 1u << 16;
  std::FILE* f = OpenRegularFile(file.string(), "rb");
  if (f == nullptr) return false;
  uint32_t h[7] = {};
  struct stat st {};
  const bool read = std::fread(h, sizeof h, 1, f) == 1 && fstat(fileno(f), &st) == 0;
  std::fclose(f);
  if (!read || h[0] != kMagic || h[1] != kVersion) return false;
  return sizeof h + uint64_t(h[4]) * 8 + h[5] + h[6] <= uint64_t(st.st_size);
}

// Whether the jimage library loads and has the calls the JVM takes from it.
bool JimageLibrary(const std::filesystem::path& file) {
  std::string why;
  void* h = OpenLibraryFile(file.string(), RTLD_NOW | RTLD_LOCAL, why);
  if (h == nullptr) return false;
  bool whole = true;
  for (const char* name : {"JIMAGE_Open", "JIMAGE_Close", "JIMAGE_FindResource", "JIMAGE_GetResource"})
    whole = whole && dlsym(h, name) != nullptr;
  dlclose(h);
  return whole;
}

// Before it reads its options, and the hooks among them, a JVM finds its runtime <home>
// three folders above the real path of its library: its classes, <home>/lib/modules or,
// when that does not exist, the exploded <home>/modules/java.base; and the jimage library
// <home>/lib/libjimage.so. Without the classes or the library it ends the process at once
// (no hook called); with a lib/modules that is no jimage file it crashes later. 0 when the
// runtime has them (or the library's path is not found), else JvmCreate's refusal.
int RuntimeBesideTheLibrary(void* symbol) {
  namespace fs = std::filesystem;
  Dl_info info{};
  if (dladdr(symbol, &info) == 0 || info.dli_fname == nullptr) return 0;
  std::error_code ec;
  const fs::path real = fs::canonical(info.dli_fname, ec);
  if (ec) return 0;
  const fs::path home = real.parent_path().parent_path().parent_path();
  const fs::path modules = home / "lib" / "modules";
  if (fs::exists(modules, ec)) {
    if (!JimageFile(modules)) return 4;
  } else if (!fs::exists(home / "modules" / "java.base", ec)) {
    return 3;
  }
  return JimageLibrary(home / "lib" / "libjimage.so") ? 0 : 5;
}

}  // namespace

const char* JvmDefaultLibrary() { return MURA_JVM_LIBRARY; }

int JvmLoadLibrary(const std::string& path) {
  // A name without a separator would be searched for; only paths are loaded.
  if (path.find('/') == std::string::npos) return 1;
  // A FIFO or a device named by the settings is not waited on.
  std::string why;
  void* h = OpenLibraryFile(path, RTLD_NOW | RTLD_GLOBAL, why);
  if (!h) return 1;
  g_lib = h;
  return 0;
}

int JvmHeapFits(int64_t megabytes) {
  const int64_t bytes = megabytes * 1048576;
  const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
  if (pages > 0 && size > 0 && bytes > int64_t(pages) * size) return 1;
  rlimit r{};
  if (getrlimit(RLIMIT_AS, &r) == 0 && r.rlim_cur != RLIM_INFINITY) {
    const int64_t left = int64_t(r.rlim_cur) - AddressSpaceUsed();
    if (bytes > left - kJvmReserveBytes) return 2;
  }
  return 0;
}

int JvmCreate(const std::vector<std::string>& options, void (*onEnd)()) {
  if (!g_lib) return 1;
  auto create = reinterpret_cast<CreateFn>(dlsym(g_lib, "JNI_CreateJavaVM"));
  if (!create) return 1;
  if (const int outside = RuntimeBesideTheLibrary(reinterpret_cast<void*>(create))) return outside;
  std::vector<JavaVMOption> opts(options.size());
  for (size_t i = 0; i < options.size(); ++i) {
    opts[i].optionString = const_cast<char*>(options[i].c_str());
    opts[i].extraInfo = nullptr;
  }
  // A JVM that cannot start past a point ends the process instead of returning: these
  // hooks are its last calls before it does.
  char exitName[] = "exit", abortName[] = "abort";
  opts.push_back({exitName, reinterpret_cast<void*>(&ExitHook)});
  opts.push_back({abortName, reinterpret_cast<void*>(&AbortHook)});
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_2;
  args.nOptions = static_cast<jint>(opts.size());
  args.options = opts.data();
  args.ignoreUnrecognized = JNI_TRUE;
  JavaVM* vm = nullptr;
  void* env = nullptr;
  g_onEnd = onEnd;
  const jint rc = create(&vm, &env, &args);
  g_onEnd = nullptr;
  if (rc != JNI_OK || !vm || !env) return 2;
  g_vm = vm;
  g_env = static_cast<JNIEnv*>(env);
  return 0;
}

bool JvmCreated() { return g_env != nullptr; }

JNIEnv_* JvmEnv() { return g_env; }
