// Main pointers: the allocator state and the roots of the main structures in the
// main array (saved with the model as part of the global parameter block).
#pragma once
#include <cstdint>

struct MainPointers {
  int32_t mfree = 2;   // bump pointer: first entry never given out
  int32_t junk = 0;    // head of the free-size node chain
  int32_t igroff = 0;  // offset of the grid records (GETMEM index - 1)
  int32_t ifflpt = 0;  // left free-field column (offset)
  int32_t iffrpt = 0;  // right free-field column (offset)
  int32_t iebpnt = 0;  // infinite elastic boundary
  int32_t istpnt = 0;  // structural data
  int32_t itrpnt = 0;  // particle tracks
  int32_t iappnt = 0;  // mechanical applied conditions
  int32_t igwpnt = 0;  // groundwater applied conditions
  int32_t ithpnt = 0;  // thermal applied conditions
  int32_t iatpnt = 0;  // attachments
  int32_t intpnt = 0;  // interfaces
  int32_t ipcpnt = 0;  // TALO p-code
  int32_t isypnt = 0;  // TALO symbols
  int32_t itbpnt = 0;  // tables
  int32_t idtpnt = 0;  // creep time-step changes (newest first)
  int32_t iumpnt = 0;  // TALO-written constitutive models (newest first)
  int32_t inwpnt = 0;  // two-phase applied conditions
  int32_t ihspin = 0;  // input histories (newest first)
  int32_t ilbpnt = 0;  // labels (newest first)
  bool operator==(const MainPointers&) const = default;
};
