// Record allocator and grid indexing.
#include "frame/alloc.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "frame/datetime.h"
#include "frame/errors.h"
#include "frame/heldfiles.h"
#include "frame/mainarray.h"
#include "platform/newfile.h"

namespace {

void ZeroBlock(Real* A, int32_t* IA, int32_t index, int32_t n) {
  std::memset(A + index, 0, sizeof(Real) * static_cast<size_t>(n));
  // When A and IA share storage the first memset has cleared both views; separate arrays need the
  // second one.
  if (static_cast<void*>(A) != static_cast<void*>(IA))
    std::memset(IA + index, 0, sizeof(int32_t) * static_cast<size_t>(n));
}

}  // namespace

void GETMEM(Real* A, int32_t* IA, int32_t n, int32_t& index) {
  if (n <= 0) {
    index = 0;
    return;
  }
  for (int32_t node = mp.junk; node != 0; node = IA[node + fsz::NEXT]) {
    // Only an exact size match is reused; a larger free block is never split.
    if (IA[node + fsz::BLOCK] != n) continue;
    if (IA[node + fsz::FIRST] != 0) {
      index = IA[node + fsz::FIRST];
      // Word 0 of a free block links to the next one of its size, so it must be read before
      // ZeroBlock wipes it.
      IA[node + fsz::FIRST] = IA[index];
      ZeroBlock(A, IA, index, n);
      return;
    }
    index = 0;
    // A size has a single node, so an empty one ends the search and the block comes from mfree.
    break;
  }
  if (static_cast<int64_t>(mp.mfree) + n > marr.mainsz) {
    RAISE(err::kMemoryOverflow);
    return;
  }
  index = mp.mfree;
  mp.mfree += n;
  ZeroBlock(A, IA, index, n);
}

// Pushes the block on the front of its size's chain, so the last one freed is the first reused.
// Only word 0 is overwritten; the rest keeps its old contents until GETMEM zeroes it.
void FREEMEM(Real* A, int32_t* IA, int32_t n, int32_t index) {
  if (n <= 0 || index <= 0) return;
  for (int32_t node = mp.junk; node != 0; node = IA[node + fsz::NEXT]) {
    if (IA[node + fsz::BLOCK] == n) {
      IA[index] = IA[node + fsz::FIRST];
      IA[node + fsz::FIRST] = index;
      return;
    }
  }
  int32_t node = 0;
  // The first block freed of a size needs a node, itself taken from the array. If that fails, the
  // error stays raised and the block joins no chain.
  GETMEM(A, IA, fsz::SIZE, node);
  if (ERRFLG()) return;
  IA[index] = 0;
  IA[node + fsz::NEXT] = mp.junk;
  IA[node + fsz::BLOCK] = n;
  IA[node + fsz::FIRST] = index;
  mp.junk = node;
}

bool MEMFREED(const int32_t* IA, int32_t n, int32_t index) {
  const int64_t first = index, last = static_cast<int64_t>(index) + n;  // [first, last)
  // Every free block and node holds at least one entry below mfree: a longer walk means
  // damaged chains, and stops.
  int64_t budget = mp.mfree;
  const auto inArray = [](int32_t k) { return k >= 1 && k < mp.mfree; };
  for (int32_t node = mp.junk; inArray(node) && budget-- > 0; node = IA[node + fsz::NEXT]) {
    const int64_t size = IA[node + fsz::BLOCK];
    // Half-open ranges overlap when each starts before the other ends: block 100 to 110 meets a
    // free block at 105 of size 3, since 105 < 110 and 100 < 108.
    for (int32_t b = IA[node + fsz::FIRST]; inArray(b) && budget-- > 0; b = IA[b])
      if (b < last && first < b + size) return true;
  }
  return false;
}

void FREELIST(Real* A, int32_t* IA, int32_t& head, int32_t n, int32_t link) {
  int32_t first = head;
  head = 0;
  int32_t cur = first;
  while (cur != 0) {
    // The link is fetched before FREEMEM, which overwrites word 0 of the record.
    int32_t next = IA[cur + link];
    FREEMEM(A, IA, n, cur);
    if (ERRFLG()) return;
    // A ring is freed once round: its last record links back to the first, which is already free.
    if (next == first) break;
    cur = next;
  }
}

void GPIJ(int32_t offset, int32_t& i, int32_t& j) {
  const int32_t w = cfg.igrwid;
  const int32_t nx1 = grd.izones + 1;
  // With izones = 4 and an offset 7 records past igroff, q = 7 and nx1 = 5 give j = 2, i = 3. The
  // division drops any remainder within a record.
  int32_t q = (offset - mp.igroff) / w;
  j = q / nx1 + 1;
  i = q - (q / nx1) * nx1 + 1;
}

// Point (i+1,j+1) lies nx + 2 records on: a row of nx + 1 and one more. The offsets depend on
// igrwid and izones, so they must be set again when either changes.
void CORNOFF(Real*, int32_t*) {
  const int32_t w = cfg.igrwid;
  const int32_t nx = grd.izones;
  zco.cx = (nx + 2) * w + 1;
  zco.cy = (nx + 2) * w + 3;
  zco.dx = (nx + 1) * w + 1;
  zco.dy = (nx + 1) * w + 3;
  zco.bx = w + 1;
  zco.by = w + 3;
  zco.ax = 1;
  zco.ay = 3;
}

namespace {

// Creates the overflow file "QMhhmmss.tmp" (it must not exist yet).
bool OverflowOpen() {
  int h = 0, m = 0, sec = 0, hs = 0;
  GETTIME(h, m, sec, hs);
  char name[16];
  std::snprintf(name, sizeof name, "QM%02d%02d%02d.tmp", h, m, sec);
  const int fd = CreateNewFile(name, NewFileAccess::kReadWrite, 0644);
  if (fd < 0) return false;
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(name, ec);
  ovf.fd = fd;
  ovf.path = ec ? std::string(name) : p.string();
  ovf.hold = HoldFile(fd, ovf.path);
  ovf.iovfop = 1;
  return true;
}

}  // namespace

// Slots count from mfree, so a store and its fetch need the same mfree. With mfree = 1000 and
// mainsz = 1200, slot 150 is entry 1150 of A, while slot 250 is the 50th real of the file, 49
// reals from its start.
void OVFSTORE(Real* A, int32_t*, int32_t k, double& value, int mode) {
  if (k <= 0) {
    value = 0.0;
    return;
  }
  if (mode != 1 && mode != 2) return;
  int64_t entry = static_cast<int64_t>(mp.mfree) + k;
  if (entry <= marr.mainsz) {
    if (mode == 1) A[entry] = static_cast<Real>(value);
    else value = A[entry];
    return;
  }
  // Beyond the array: record (entry - mainsz) of the overflow file.
  off_t pos = static_cast<off_t>(entry - marr.mainsz - 1) * static_cast<off_t>(sizeof(Real));
  if (mode == 1) {
    if (!ovf.iovfop && !OverflowOpen()) {
      RAISE(err::kScratchIO);
      return;
    }
    Real r = static_cast<Real>(value);
    if (::pwrite(ovf.fd, &r, sizeof r, pos) != static_cast<ssize_t>(sizeof r)) RAISE(err::kScratchIO);
    return;
  }
  Real r = 0;
  // A fetch never creates the file; one that comes before any spilled store is an error.
  if (!ovf.iovfop || ::pread(ovf.fd, &r, sizeof r, pos) != static_cast<ssize_t>(sizeof r)) {
    RAISE(err::kScratchIO);
    return;
  }
  value = r;
}

void OVFCLOSE() {
  if (!ovf.iovfop) return;
  LetGoFile(ovf.hold);
  ::close(ovf.fd);
  std::error_code ec;
  std::filesystem::remove(ovf.path, ec);
  // The reset clears iovfop, so a later spilled store opens a new file.
  ovf = OverflowStore{};
}
