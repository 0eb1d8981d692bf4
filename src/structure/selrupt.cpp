// Rupture of a shared element end, the plastic moment of a hinge joint, and the TALO
// functions the structural step runs.
#include <cstdint>
#include <limits>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "records/structrec.h"
#include "records/gpb.h"
#include "structure/selforce.h"
#include "structure/structure.h"
#include "talo/talo.h"
#include "talo/talorec.h"
#include "talo/talostate.h"

// Runs TALO functions for the structural code and gives one element its own copy of a shared end
// node. SELTALO returns 0 on success and 1 when there is no function, an error is raised or
// execution suspends. SELPMOM passes its arguments through tls.run and relies on that result.
int SELTALO(Real* A, int32_t* IA, int32_t sym) {
  const int32_t header = sym > 0 ? TSYMFNHDR(A, IA, sym) : 0;
  if (header == 0) {
    TERROR(terr::kNotAFunction, 0);
    TABORT(A, IA);
    return 1;
  }
  int32_t node = header, suspended = 0;
  TEXEC(A, IA, node, suspended, 0);
  if (ERRFLG()) return 1;
  if (suspended != 0) {
    TCMDERR(A, IA);
    return 1;
  }
  return 0;
}

int32_t SELRUPT(Real* A, int32_t* IA, int32_t elem, int end, int32_t nd) {
  const int32_t root = mp.istpnt;
  int count = 0;
  // Counts element ends at nd; a node with a single end has nothing to be separated from.
  for (int32_t e = IA[root + stb::ELEMS]; e != 0; e = IA[e + se::LINK])
    count += (IA[e + se::END1] == nd) + (IA[e + se::END2] == nd);
  if (count <= 1) return 0;
  // No number is left for the new node.
  if (IA[root + stb::MAXNODE] == std::numeric_limits<int32_t>::max()) {
    RAISE(err::kMemoryOverflow);
    return 0;
  }
  int32_t n = 0;
  GETMEM(A, IA, sn::SIZE, n);
  if (ERRFLG() || n == 0) return 0;
  for (int k = 0; k < 90; ++k) {
    A[n + k] = A[nd + k];
    IA[n + k] = IA[nd + k];
  }
  IA[root + stb::MAXNODE] += 1;
  // Number and link are set after the copy, which brought over those of nd. The link must take the
  // old list head before the head is replaced.
  IA[n + sn::NUMBER] = IA[root + stb::MAXNODE];
  IA[n + sn::LINK] = IA[root + stb::NODES];
  IA[root + stb::NODES] = n;
  IA[elem + (end == 1 ? se::END1 : se::END2)] = n;
  return n;
}

void SELPMOM(Real* A, int32_t* IA, int32_t node, double& pm) {
  if (mset.ipmomf == 0) return;
  TaloTransient& r = tls.run;
  const double count = A[node + sn::HNELEM];
  r.tcargt[1] = tvt::INTEGER;
  r.tcargi[1] = node;
  r.tcargt[2] = tvt::REAL;
  // The mean axial force of the attached elements: a sum of 300 over 2 gives 150.
  r.tcargr[2] = count != 0 ? A[node + sn::HAXIAL] / count : 0.0;
  r.tcargt[3] = tvt::REAL;
  r.tcargr[3] = double(A[node + sn::ROT]) - A[node + sn::ROT2];
  r.tcargt[4] = tvt::REAL;
  r.tcargr[4] = pm;
  // On failure pm keeps its incoming value. On success the function's new value is read back from
  // argument 4, as real or integer.
  if (SELTALO(A, IA, mset.ipmomf) != 0) return;
  pm = r.tcargt[4] == tvt::REAL ? r.tcargr[4] : static_cast<double>(r.tcargi[4]);
}
