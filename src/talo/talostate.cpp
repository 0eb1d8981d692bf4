// TALO state: reset with the global defaults, start-up, closing the TALO file.
#include "frame/program.h"
#include "records/gpb.h"
#include "talo/talo.h"
#include "talo/talostate.h"

// Clears every TALO record head and word above (start, NEW, RESTORE); the records
// themselves go with the main array.
static void TaloStateReset() {
  mp.isypnt = 0;
  mp.ipcpnt = 0;
  mp.iumpnt = 0;
  tls = TaloState{};
}

void TALONEW(Real*, int32_t*) { TaloStateReset(); }

void TCMDINIT() { prg.itacmd = 1; }
