// Relocation of compact code to a zone's property block, and the FRIEND check before
// stepping, which links the relocation blocks of a model and of its optimized FRIENDs.
#include <cstdlib>
#include <string>

#include "frame/errors.h"
#include "frame/mainarray.h"
#include "frame/pager.h"
#include "records/gpb.h"
#include "talo/talo.h"
#include "talo/talorec.h"
#include "talo/talostate.h"
#include "talo/tcompact.h"
#include "talo/tcompile.h"

namespace {

bool InArray(int64_t e) { return e >= 1 && e <= marr.mainsz; }

void Fail(Real* A, int32_t* IA, const std::string& line) {
  PAGELINE(line);
  PAGECLR();
  TABORT(A, IA);
}

}  // namespace

// Adds newBase - the block's last base to every listed word of relocation block b, and
// stores newBase as its last base.
static void RelocateBlock(int32_t* IA, int32_t b, int32_t newBase) {
  const int32_t n = IA[b + treloc::COUNT];
  const int32_t delta = newBase - IA[b + treloc::BASE];
  if (delta == 0) return;
  for (int32_t w = treloc::FIRST; w < n; ++w) {
    const int32_t word = IA[b + w];
    if (InArray(word)) IA[word] += delta;
  }
  IA[b + treloc::BASE] = newBase;
}

// Relocates each block of the chain that starts at block first to newBase.
static void RelocatePointerChain(Real*, int32_t* IA, int32_t first, int32_t newBase) {
  int32_t steps = TWALKMAX();
  for (int32_t b = first; b != 0 && InArray(b) && steps-- > 0; b = IA[b + treloc::NEXT])
    RelocateBlock(IA, b, newBase);
}

int32_t TOPTZONE(Real* A, int32_t* IA, int32_t header, int32_t propBlock) {
  if (!InArray(header) || IA[header + tnode::OPCODE] != topc::HEADER) return 0;
  const int32_t block = IA[header + tfun::COMPACT];
  if (block == 0) return 0;
  const int32_t reloc = IA[header + tfun::RELOC];
  if (reloc != 0) RelocatePointerChain(A, IA, reloc, TCELLENTRY(propBlock));
  return block;
}

int32_t CompactCodeToRun(Real*, int32_t* IA, int32_t header) {
  const int32_t block = IA[header + tfun::COMPACT];
  const int32_t reloc = IA[header + tfun::RELOC];
  if (block == 0 || reloc == 0 || !InArray(reloc) || IA[reloc + treloc::COUNT] <= treloc::HEAD)
    return block;
  // Code that reads a zone's properties runs on the zone whose model runs now, whatever
  // the chains say since the last set-up; without one its p-code reads no zone.
  const int32_t zone = tls.run.icpblk;
  if (zone <= 0) return 0;
  RelocateBlock(IA, reloc, TCELLENTRY(zone));
  return block;
}

void TFRIEND(Real* A, int32_t* IA) {
  int32_t steps = TWALKMAX();
  for (int32_t m = mp.iumpnt; m != 0 && InArray(m) && steps-- > 0; m = IA[m + tmodel::LINK]) {
    const int32_t h = IA[m + tmodel::HEADER];
    const int32_t reloc = InArray(h) && IA[h + tfun::COMPACT] != 0 ? IA[h + tfun::RELOC] : 0;
    if (reloc != 0) IA[reloc + treloc::NEXT] = 0;
    int32_t fsteps = TWALKMAX();
    for (int32_t f = IA[m + tmodel::FRIENDS]; f != 0 && InArray(f) && fsteps-- > 0;
         f = IA[f + tfriend::LINK]) {
      const int32_t sym = IA[f + tfriend::SYMBOL];
      const int32_t fh = InArray(sym) ? IA[sym + tsym::FUNC] : 0;
      if (fh == 0) {
        Fail(A, IA, " *** declared FRIEND is not defined --> " + TOPTNAME(IA, sym));
        return;
      }
      const int32_t freloc = IA[fh + tfun::COMPACT] != 0 ? IA[fh + tfun::RELOC] : 0;
      if (freloc == 0) continue;
      if (reloc == 0) {
        Fail(A, IA, " *** FRIEND is optimized but calling model is not");
        return;
      }
      // A block already in the chain (the model itself, a FRIEND named twice) is not
      // linked again, so that the chain never loops.
      bool linked = false;
      int32_t csteps = TWALKMAX();
      for (int32_t b = reloc; b != 0 && InArray(b) && csteps-- > 0; b = IA[b + treloc::NEXT])
        linked = linked || b == freloc;
      if (linked) continue;
      IA[freloc + treloc::NEXT] = IA[reloc + treloc::NEXT];
      IA[reloc + treloc::NEXT] = freloc;
    }
  }
}
