// Starting the front end in a JVM inside the process.
#pragma once
#include <string>
#include <vector>

// Loads and starts the JVM (first time) and the front end's main class; 1 on success, 0
// after the failure messages.
int StartJavaVm(const std::string& dravdir, const std::string& mainClass, int i1, int i2, int kind, float version,
                int build, int nojit, const std::string& prgdir);
// The JVM options the start would use, with its messages (steps before the JVM is loaded).
std::vector<std::string> DravJvmOptions(const std::string& prgdir, int nojit, std::string& dir);
// Byte 0 the length (at most 127), then the text.
void SetDravTitle(const std::string& title);
