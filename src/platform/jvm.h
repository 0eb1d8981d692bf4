// Java virtual machine host: the JVM library loaded by its full path and one JVM created in
// the process (a process can create only one; it is kept until the process ends).
#pragma once
#include <string>
#include <vector>

struct JNIEnv_;

// The JDK's libjvm.so known when the program was built.
const char* JvmDefaultLibrary();
// Loads the library at path (a path, never a bare name); 0 loaded, 1 not.
int JvmLoadLibrary(const std::string& path);
// Creates the JVM from the loaded library with JNI version 1.2 and the options
// (unrecognised ones ignored): 0 created, 1 no JNI_CreateJavaVM in the library, 2 the
// creation failed.
int JvmCreate(const std::vector<std::string>& options);
// True once a JVM exists in the process.
bool JvmCreated();
// The JNI environment of the creating thread (nullptr before).
JNIEnv_* JvmEnv();
