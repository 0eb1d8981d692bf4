// Starting the front end in a JVM inside the process.
#pragma once
#include <string>
#include <vector>

// The JVM options the start would use, with its messages (steps before the JVM is loaded).
std::vector<std::string> DravJvmOptions(const std::string& prgdir, int nojit, std::string& dir);
// Byte 0 the length (at most 127), then the text.
void SetDravTitle(const std::string& title);
