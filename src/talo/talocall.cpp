// TALOCALL points: the lists of functions run at fixed places of every step.
#include "frame/alloc.h"
#include "frame/errors.h"
#include "talo/talo.h"
#include "talo/talorec.h"
#include "talo/talostate.h"
#include "talo/tlexer.h"

namespace {

namespace tcall {  // TalocallEntry
inline constexpr int LINK = 0;
inline constexpr int HEADER = 1;
inline constexpr int32_t SIZE = 2;
}  // namespace tcall

bool PointOutOfRange(Real* A, int32_t* IA, int32_t point) {
  if (point >= 0 && point < kTalocallPoints) return false;
  TERROR(66, 0);
  TABORT(A, IA);
  return true;
}

}  // namespace

int TCALLADD(Real* A, int32_t* IA, int32_t point, int32_t header) {
  if (PointOutOfRange(A, IA, point)) return 1;
  int32_t& head = tls.saved.italcl[point];
  for (int32_t e = head; e != 0; e = IA[e + tcall::LINK])
    if (IA[e + tcall::HEADER] == header) return 0;
  int32_t e = 0;
  GETMEM(A, IA, tcall::SIZE, e);
  if (e == 0) {
    TABORT(A, IA);
    return 1;
  }
  IA[e + tcall::LINK] = head;
  IA[e + tcall::HEADER] = header;
  head = e;
  if (point == 0) IA[header + tfun::KIND] = tfun::WHILESTEP;
  return 0;
}

int TCALLDEL(Real* A, int32_t* IA, int32_t point, int32_t header) {
  if (PointOutOfRange(A, IA, point)) return 1;
  int32_t& head = tls.saved.italcl[point];
  int32_t prev = 0;
  for (int32_t e = head; e != 0; prev = e, e = IA[e + tcall::LINK]) {
    if (IA[e + tcall::HEADER] != header) continue;
    if (prev != 0)
      IA[prev + tcall::LINK] = IA[e + tcall::LINK];
    else
      head = IA[e + tcall::LINK];
    TFREE(A, IA, tcall::SIZE, e);
    if (point == 0) IA[header + tfun::KIND] = tfun::ORDINARY;
    return 0;
  }
  return 0;
}
