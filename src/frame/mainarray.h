// The main array: one block for the whole run, read through a real view A and
// an integer view IA, both indexed from 1 (index 0 means "none").
// In mura the views are two parallel arrays (reals first); in mura_sp they share
// the same 4-byte words.
#pragma once
#include <cstdint>

#include "frame/build.h"

struct MainArrayViews {
  Real* A = nullptr;        // real view, A[1..mainsz]
  int32_t* IA = nullptr;    // integer view, IA[1..mainsz]
  int32_t mainsz = 0;       // N, entries of the array
  unsigned char* block = nullptr;
  int64_t blockBytes = 0;
  bool zeroed = false;      // every entry still zero as the allocator gave the block
  bool operator==(const MainArrayViews&) const = default;
};

inline MainArrayViews marr;

// Allocates the block for a byte count (already rounded to whole 4-byte words)
// and cuts it into the two views. Returns false when the heap refuses it.
bool MainArrayAllocate(int64_t bytes);
// Releases the block (tests only; the program keeps it for the whole run).
void MainArrayRelease();
