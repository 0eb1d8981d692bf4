// Unlinking and freeing one record of a singly linked list.
#include "frame/alloc.h"

void LNKFREE(Real* A, int32_t* IA, int32_t record, int32_t& head, int32_t n) {
  if (record == 0) return;
  if (head == record) {
    head = IA[record];
  } else {
    int32_t p = head;
    while (p != 0 && IA[p] != record) p = IA[p];
    if (p == 0) return;
    IA[p] = IA[record];
  }
  FREEMEM(A, IA, n, record);
}
