// The front end's classes in the JVM, bound through JNI.
#pragma once
#include <string>

// Runs the main class with the front end's directory, binds the Bridge methods (first
// start only), calls BridgeInfo.connectMura and, for kind 1, binds GridBridgeInfo. 1 when
// all went well; 0 after the failure messages (the JVM is kept).
int DravJniStart(const std::string& mainClass, const std::string& dir, int i1, int i2, int kind, float version,
                 int build);
