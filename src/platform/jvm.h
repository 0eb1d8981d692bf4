// Java virtual machine host: the JVM library loaded by its full path and one JVM created in
// the process (a process can create only one; it is kept until the process ends).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct JNIEnv_;

// The JDK's libjvm.so known when the program was built.
const char* JvmDefaultLibrary();
// Loads the library at path (a path, never a bare name); 0 loaded, 1 not.
int JvmLoadLibrary(const std::string& path);
// Whether this machine can give a JVM a heap of the megabytes: 0 it can, 1 more than the
// physical memory, 2 more than the address space left under the process's limit beside
// what the JVM reserves for itself.
int JvmHeapFits(int64_t megabytes);
// Creates the JVM from the loaded library with JNI version 1.2 and the options
// (unrecognised ones ignored): 0 created, 1 no JNI_CreateJavaVM in the library, 2 the
// creation failed; not tried, as the library lies outside a Java runtime, whose JVM would
// end the process: 3 no lib/modules (nor modules/java.base) three folders above it, 4 that
// lib/modules is no jimage file, 5 no jimage library lib/libjimage.so there.
// A JVM that fails past a point ends the process itself: onEnd, when given, is called
// before it does (it cannot prevent the end).
int JvmCreate(const std::vector<std::string>& options, void (*onEnd)() = nullptr);
// True once a JVM exists in the process.
bool JvmCreated();
// The JNI environment of the creating thread (nullptr before).
JNIEnv_* JvmEnv();
