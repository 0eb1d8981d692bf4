#include <gtest/gtest.h>

#include "grid/grid_fixture.h"
#include "grid/rangebox.h"
#include "grid/recaddr.h"

namespace {

class RangeBox : public GridTest {};

TEST_F(RangeBox, SelectedNonNullZonesAndNonNullPoints) {
  Build(3, 2, {{3, 1}, {3, 2}});
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 4; ++i) Flags(i, j) |= gf::SELECTED;
  A()[GPREC(3, 2) + gw::XLS] = 0.25;  // current position counts for zones
  double xe = 0, ye = 0, x0 = 0, y0 = 0;
  RANGEBOX(A(), IA(), 1, 1, 3, 2, xe, ye, x0, y0, 1);
  EXPECT_DOUBLE_EQ(xe, 2.25);  // zones of columns 1 and 2; corner (3,2) moved to x 2.25
  EXPECT_DOUBLE_EQ(ye, 2.0);
  EXPECT_DOUBLE_EQ(x0, 0.0);
  Flags(1, 1) &= ~gf::SELECTED;
  Flags(1, 2) &= ~gf::SELECTED;
  RANGEBOX(A(), IA(), 1, 1, 3, 2, xe, ye, x0, y0, 1);
  EXPECT_DOUBLE_EQ(x0, 1.0);
  EXPECT_DOUBLE_EQ(xe, 1.25);
  // Grid points: base positions of the non-null ones (column 4 is null).
  RANGEBOX(A(), IA(), 2, 1, 4, 3, xe, ye, x0, y0, 0);
  EXPECT_DOUBLE_EQ(x0, 1.0);
  EXPECT_DOUBLE_EQ(xe, 1.0);
  EXPECT_DOUBLE_EQ(ye, 2.0);
  // Nothing in the box: the start values, minima 1e20 and maxima -1e20.
  RANGEBOX(A(), IA(), 3, 1, 3, 2, xe, ye, x0, y0, 1);
  EXPECT_EQ(xe, -2e20);
  EXPECT_EQ(ye, -2e20);
  EXPECT_EQ(x0, 1e20);
  EXPECT_EQ(y0, 1e20);
  // Any mode other than 0 takes zones.
  RANGEBOX(A(), IA(), 1, 1, 3, 2, xe, ye, x0, y0, 2);
  EXPECT_DOUBLE_EQ(xe, 1.25);
  // A filter narrows either kind to the records it accepts: here those of (2,1) and (3,2).
  Flags(2, 1) |= gf::MARKED;
  Flags(3, 2) |= gf::MARKED;
  auto marked = [](const int32_t* ia, int32_t rs) { return (ia[rs + gw::FLAGS] & gf::MARKED) != 0; };
  RANGEBOX(A(), IA(), 1, 1, 4, 3, xe, ye, x0, y0, 0, marked);
  EXPECT_DOUBLE_EQ(x0, 1.0);
  EXPECT_DOUBLE_EQ(xe, 1.0);
  EXPECT_DOUBLE_EQ(y0, 0.0);
  EXPECT_DOUBLE_EQ(ye, 1.0);
  RANGEBOX(A(), IA(), 1, 1, 3, 2, xe, ye, x0, y0, 1, marked);  // zone (3,2) is null
  EXPECT_DOUBLE_EQ(x0, 1.0);
  EXPECT_DOUBLE_EQ(xe, 1.25);  // its corner (3,2) moved
  EXPECT_DOUBLE_EQ(ye, 1.0);
}

}  // namespace
