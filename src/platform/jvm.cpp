// The JVM library through dlopen and the one JVM of the process.
#include "platform/jvm.h"

#include <dlfcn.h>
#include <jni.h>

#ifndef MURA_JVM_LIBRARY
#define MURA_JVM_LIBRARY "/usr/lib/jvm/default-java/lib/server/libjvm.so"
#endif

namespace {

void* g_lib = nullptr;
JavaVM* g_vm = nullptr;
JNIEnv* g_env = nullptr;

using CreateFn = jint(JNICALL*)(JavaVM**, void**, void*);

}  // namespace

const char* JvmDefaultLibrary() { return MURA_JVM_LIBRARY; }

int JvmLoadLibrary(const std::string& path) {
  // A name without a separator would be searched for; only paths are loaded.
  if (path.find('/') == std::string::npos) return 1;
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!h) return 1;
  g_lib = h;
  return 0;
}

int JvmCreate(const std::vector<std::string>& options) {
  if (!g_lib) return 1;
  auto create = reinterpret_cast<CreateFn>(dlsym(g_lib, "JNI_CreateJavaVM"));
  if (!create) return 1;
  std::vector<JavaVMOption> opts(options.size());
  for (size_t i = 0; i < options.size(); ++i) {
    opts[i].optionString = const_cast<char*>(options[i].c_str());
    opts[i].extraInfo = nullptr;
  }
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_2;
  args.nOptions = static_cast<jint>(opts.size());
  args.options = opts.data();
  args.ignoreUnrecognized = JNI_TRUE;
  JavaVM* vm = nullptr;
  void* env = nullptr;
  if (create(&vm, &env, &args) != JNI_OK || !vm || !env) return 2;
  g_vm = vm;
  g_env = static_cast<JNIEnv*>(env);
  return 0;
}

bool JvmCreated() { return g_env != nullptr; }

JNIEnv_* JvmEnv() { return g_env; }
