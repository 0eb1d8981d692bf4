// Records of the save file after the main array (plug-in model state, hysteretic
// damping): one value per record, integers as 4-byte integers and reals as 8-byte reals
// in both programs.
#pragma once
#include <cstdint>

// A record stream: each call writes or reads one record, 0 on success and 1 on an
// input/output error.
struct SaveRecordIo {
  virtual ~SaveRecordIo() = default;
  virtual int WriteInt(int32_t v) = 0;
  virtual int WriteDouble(double v) = 0;
  virtual int ReadInt(int32_t& v) = 0;
  virtual int ReadDouble(double& v) = 0;
  // Records left to read (a count read from the stream is checked against it before
  // anything is allocated for it).
  virtual int64_t Left() const { return INT64_MAX; }
};

// The stream of the save file that SAVE or RESTORE is writing or reading; null while
// none is open. Transient.
inline SaveRecordIo* saveio = nullptr;

// One record of the save file: 0 on success, 1 on an input/output error (also when no
// save file is open).
int SAVWINT(int32_t v);
int SAVWDBL(double v);
int SAVRINT(int32_t& v);
int SAVRDBL(double& v);
