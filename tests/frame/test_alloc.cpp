#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "frame/alloc.h"
#include "app/commands.h"
#include "frame/errors.h"
#include "frame/mainarray.h"
#include "app/session.h"
#include "frame/tokens.h"
#include "records/gpb.h"

namespace {

class Alloc : public ::testing::Test {
 protected:
  MuraSession s{100};
  Real* A = s.A();
  int32_t* IA = s.IA();
  int32_t Get(int32_t n) {
    int32_t idx = -1;
    GETMEM(A, IA, n, idx);
    return idx;
  }
};

TEST_F(Alloc, ZeroSizeGivesNothing) {
  int32_t before = mp.mfree;
  EXPECT_EQ(Get(0), 0);
  EXPECT_EQ(Get(-3), 0);
  EXPECT_EQ(mp.mfree, before);
  EXPECT_FALSE(ERRFLG());
}

TEST_F(Alloc, FreedBlocksAreReusedBySizeLastFreedFirst) {
  int32_t a = Get(5);
  int32_t b = Get(5);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 7);
  A[a + 3] = 1.5;
  IA[b + 4] = 9;
  FREEMEM(A, IA, 5, a);
  FREEMEM(A, IA, 5, b);
  int32_t c = Get(4);  // another size: new entries (after the free-size node)
  EXPECT_GE(c, 12);
  EXPECT_EQ(Get(5), b);
  EXPECT_EQ(IA[b + 4], 0);  // given out zeroed
  EXPECT_EQ(Get(5), a);
  EXPECT_EQ(A[a + 3], 0.0);
  EXPECT_FALSE(ERRFLG());
}

TEST_F(Alloc, FullArray) {
  // mfree + n = mainsz succeeds; one more entry fails with error 9 and changes nothing.
  int32_t n = marr.mainsz - mp.mfree;
  int32_t blk = Get(n - 1);
  EXPECT_EQ(blk, 2);
  EXPECT_EQ(mp.mfree, marr.mainsz - 1);
  int32_t idx = 77;
  GETMEM(A, IA, 2, idx);
  EXPECT_TRUE(ERRFLG());
  EXPECT_EQ(errs.iercod, 9);
  EXPECT_EQ(idx, 77);  // no node of that size: left unchanged
  EXPECT_EQ(mp.mfree, marr.mainsz - 1);
  CLRERR();
  EXPECT_EQ(Get(1), marr.mainsz - 1);  // the last entry N is never given out
  EXPECT_EQ(mp.mfree, marr.mainsz);
  // Freeing needs a 3-entry node: it fails, the block is not freed.
  FREEMEM(A, IA, 7, blk);
  EXPECT_EQ(errs.iercod, 9);
  EXPECT_EQ(mp.junk, 0);
}

TEST_F(Alloc, EmptyNodeOfTheSizeGivesIndexZeroOnFailure) {
  int32_t a = Get(10);
  FREEMEM(A, IA, 10, a);
  EXPECT_EQ(Get(10), a);  // node of size 10 now empty
  Get(marr.mainsz - mp.mfree - 1);
  int32_t idx = 77;
  GETMEM(A, IA, 10, idx);
  EXPECT_EQ(errs.iercod, 9);
  EXPECT_EQ(idx, 0);
}

TEST_F(Alloc, FreeListStopsOnCircularList) {
  int32_t r[3] = {Get(4), Get(4), Get(4)};
  IA[r[0] + 1] = r[1];
  IA[r[1] + 1] = r[2];
  IA[r[2] + 1] = r[0];
  int32_t head = r[0];
  FREELIST(A, IA, head, 4, 1);
  EXPECT_EQ(head, 0);
  // Each record was freed exactly once: three reuses, then new entries.
  int32_t m = mp.mfree;
  EXPECT_EQ(Get(4), r[2]);
  EXPECT_EQ(Get(4), r[1]);
  EXPECT_EQ(Get(4), r[0]);
  EXPECT_EQ(Get(4), m);
}

TEST_F(Alloc, GridIndexing) {
  grd.izones = 3;
  grd.jzones = 2;
  cfg.igrwid = 45;
  mp.igroff = 9;
  EXPECT_EQ(GPINDEX(1, 1), 9);
  EXPECT_EQ(GPINDEX(2, 1), 9 + 45);
  EXPECT_EQ(GPINDEX(1, 2), 9 + 4 * 45);
  EXPECT_EQ(GPINDEX(5, 1), 9 + 4 * 45);  // nx+2 without free field: main formula
  for (int j = 1; j <= 3; ++j) {
    for (int i = 1; i <= 4; ++i) {
      int32_t gi = 0, gj = 0;
      GPIJ(GPINDEX(i, j), gi, gj);
      EXPECT_EQ(gi, i);
      EXPECT_EQ(gj, j);
    }
  }
  mp.ifflpt = 1000;
  mp.iffrpt = 2000;
  EXPECT_EQ(GPINDEX(5, 2), 1045);
  EXPECT_EQ(GPINDEX(6, 3), 2090);
  CORNOFF(A, IA);
  EXPECT_EQ(zco.cx, 5 * 45 + 1);
  EXPECT_EQ(zco.dy, 4 * 45 + 3);
  EXPECT_EQ(zco.bx, 46);
  EXPECT_EQ(zco.ay, 3);
}

TEST_F(Alloc, OverflowStoreSpillsToAFile) {
  namespace fs = std::filesystem;
  fs::path old = fs::current_path();
  std::string dir = (fs::temp_directory_path() / "mura_ovf_XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  fs::current_path(dir);

  double v = 5;
  OVFSTORE(A, IA, 0, v, 1);
  EXPECT_EQ(v, 0.0);
  v = 2.5;
  OVFSTORE(A, IA, 3, v, 1);  // inside the array
  EXPECT_EQ(A[mp.mfree + 3], 2.5);
  int32_t beyond = marr.mainsz - mp.mfree + 4;
  OVFSTORE(A, IA, beyond, v, 2);  // no file yet
  EXPECT_EQ(errs.iercod, 19);
  CLRERR();
  EXPECT_EQ(ovf.iovfop, 0);
  v = 7.25;
  OVFSTORE(A, IA, beyond, v, 1);
  EXPECT_FALSE(ERRFLG());
  EXPECT_EQ(ovf.iovfop, 1);
  v = 0;
  OVFSTORE(A, IA, beyond, v, 2);
  EXPECT_EQ(v, 7.25);
  OVFSTORE(A, IA, beyond + 10, v, 2);  // never written: read fails
  EXPECT_EQ(errs.iercod, 19);
  CLRERR();
  std::string name = fs::path(ovf.path).filename().string();
  EXPECT_EQ(name.size(), 12u);
  EXPECT_EQ(name.substr(0, 2), "QM");
  EXPECT_EQ(name.substr(8), ".tmp");
  EXPECT_TRUE(fs::exists(name));
  OVFCLOSE();  // as STOP does
  EXPECT_FALSE(fs::exists(name));
  EXPECT_EQ(ovf.iovfop, 0);
  fs::current_path(old);
  fs::remove_all(dir);
}

}  // namespace
