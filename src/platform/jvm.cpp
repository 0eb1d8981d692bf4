// The JVM library through dlopen and the one JVM of the process.
#include "platform/jvm.h"

#include <dlfcn.h>
#include <jni.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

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

// Before it reads its options, and the hooks among them, a JVM looks for its classes from
// the real path of its library: <home>/lib/modules, or the exploded <home>/modules/java.base,
// <home> three folders above the library. Without them it ends the process at once (no hook
// called). False only when the library is found and they are not.
bool ClassesBesideTheLibrary(void* symbol) {
  namespace fs = std::filesystem;
  Dl_info info{};
  if (dladdr(symbol, &info) == 0 || info.dli_fname == nullptr) return true;
  std::error_code ec;
  const fs::path real = fs::canonical(info.dli_fname, ec);
  if (ec) return true;
  const fs::path home = real.parent_path().parent_path().parent_path();
  return fs::exists(home / "lib" / "modules", ec) || fs::exists(home / "modules" / "java.base", ec);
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
  if (!ClassesBesideTheLibrary(reinterpret_cast<void*>(create))) return 3;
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
