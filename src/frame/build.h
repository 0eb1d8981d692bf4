// Build-specific constants: the only place where mura and mura_sp differ.
#pragma once
#include <cstdint>

#ifdef MURA_SINGLE
using Real = float;
inline constexpr bool kDoubleBuild = false;
inline constexpr int32_t kDefaultMainBytes = 8'000'000;   // 2,000,000 entries of 4 bytes
inline constexpr int32_t kBytesPerEntry = 4;
inline constexpr const char* kPrecisionWord = "SP";
inline constexpr const char* kPrecisionName = "Single";
#else
using Real = double;
inline constexpr bool kDoubleBuild = true;
inline constexpr int32_t kDefaultMainBytes = 24'000'000;  // 2,000,000 entries of 12 bytes
inline constexpr int32_t kBytesPerEntry = 12;
inline constexpr const char* kPrecisionWord = "DP";
inline constexpr const char* kPrecisionName = "Double";
#endif

// Version data of the program.
inline constexpr double kVersion = 5.0;
inline constexpr int32_t kBuildNumber = 346;
inline constexpr int32_t kReleaseKind = 3;
