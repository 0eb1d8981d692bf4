#include <string>
#include <vector>

#include "grid/grid_fixture.h"
#include "grid/table.h"

namespace {

class Table : public GridTest {
 protected:
  using Pts = std::vector<std::pair<double, double>>;
  Pts Points(int32_t n) {
    int32_t h = 0;
    Pts r;
    for (int32_t p = TABFIND(A(), IA(), n, h); p != 0; p = IA()[p + tbp::LINK])
      r.push_back({A()[p + tbp::X], A()[p + tbp::Y]});
    return r;
  }
  void Make(int32_t n, const Pts& pts) {
    for (auto [x, y] : pts) TABADDPT(A(), IA(), n, x, y, 0);
    ASSERT_FALSE(ERRFLG());
  }
  double Look(int32_t n, double x) {
    double y = -99;
    TABLOOK(A(), IA(), x, n, y);
    return y;
  }
  double Slope(int32_t n, double x) {
    int32_t h = 0;
    int32_t p = TABFIND(A(), IA(), n, h);
    double sl = -99;
    TABSLOPE(A(), IA(), x, p, sl);
    return sl;
  }
  int32_t LastX(int32_t n) {
    int32_t h = 0;
    TABFIND(A(), IA(), n, h);
    return static_cast<int32_t>(A()[IA()[h + tbh::LAST] + tbp::X]);
  }
};

TEST_F(Table, Interpolation) {
  Make(1, {{0, 0}, {10, 100}});
  const double xs[] = {5, -1, 20, 0, 10, 2.5};
  const double ys[] = {50, 0, 100, 0, 100, 25};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(Look(1, xs[k]), ys[k], 1e-5) << xs[k];
  EXPECT_NEAR(Slope(1, 5), 10.0, 1e-6);
  EXPECT_EQ(Slope(1, -1), 0.0);
  EXPECT_EQ(Slope(1, 11), 0.0);
  EXPECT_EQ(Look(7, 5), 0.0);  // no such table
  // The point is left at the start of the segment used, 0 below every point.
  int32_t h = 0;
  int32_t p = TABFIND(A(), IA(), 1, h);
  double y = 0;
  TABINTRP(A(), IA(), 5, p, y);
  EXPECT_EQ(p, IA()[h + tbh::FIRST]);
  TABINTRP(A(), IA(), -5, p, y);
  EXPECT_EQ(p, 0);
}

TEST_F(Table, VerticalStepsAndOrder) {
  Make(2, {{0, 0}, {5, 1}, {5, 3}, {10, 4}});
  EXPECT_NEAR(Look(2, 5), 1.0, 1e-6);
  EXPECT_NEAR(Slope(2, 5), 0.2, 1e-6);
  Make(3, {{5, 1}, {5, 3}, {10, 4}});
  EXPECT_NEAR(Look(3, 5), 1.0, 1e-6);
  EXPECT_EQ(Slope(3, 5), 0.0);
  EXPECT_NEAR(Look(3, 7.5), 3.5, 1e-6);
  EXPECT_NEAR(Look(3, 4), 0.0, 1e-6);
  // Points stay in the order given; a lookup never walks back.
  Make(4, {{10, 1}, {0, 2}});
  EXPECT_EQ(Points(4), (Pts{{10, 1}, {0, 2}}));
  EXPECT_NEAR(Look(4, 5), 2.0, 1e-6);
  Make(5, {{3, 7}});
  EXPECT_NEAR(Look(5, 3), 7.0, 1e-6);
  EXPECT_NEAR(Look(5, 1e6), 7.0, 1e-6);
  EXPECT_EQ(Look(5, 2.9), 0.0);
}

TEST_F(Table, Sort) {
  Make(1, {{3, 30}, {1, 10}, {2, 20}});
  TABSORT(A(), IA(), 1);
  EXPECT_EQ(Points(1), (Pts{{1, 10}, {2, 20}, {3, 30}}));
  EXPECT_EQ(LastX(1), 3);
  // Equal x keep their input order, so a vertical step keeps its direction.
  Make(2, {{5, 1}, {9, 9}, {5, 3}, {0, 0}, {5, 2}});
  TABSORT(A(), IA(), 2);
  EXPECT_EQ(Points(2), (Pts{{0, 0}, {5, 1}, {5, 3}, {5, 2}, {9, 9}}));
  EXPECT_EQ(LastX(2), 9);
  Make(3, {{0, 0}, {4, 1}, {0, 5}});
  TABSORT(A(), IA(), 3);
  EXPECT_EQ(Points(3), (Pts{{0, 0}, {0, 5}, {4, 1}}));
  TABSORT(A(), IA(), 9);  // no such table
  EXPECT_FALSE(ERRFLG());
}

TEST_F(Table, PointAccess) {
  double v = 6.5;
  int fail = 0;
  TABPOINT(A(), IA(), 4, 8, 4, v, fail);  // y of point 4 of a new table
  EXPECT_EQ(fail, 0);
  EXPECT_EQ(Points(8), (Pts{{0, 0}, {0, 0}, {0, 0}, {0, 6.5}}));
  v = 2;
  TABPOINT(A(), IA(), 3, 8, 2, v, fail);
  TABPOINT(A(), IA(), 1, 8, 2, v, fail);
  EXPECT_EQ(v, 2.0);
  TABPOINT(A(), IA(), 2, 8, 5, v, fail);
  EXPECT_EQ(fail, 1);
  TABPOINT(A(), IA(), 1, 9, 1, v, fail);
  EXPECT_EQ(fail, 1);
  TABPOINT(A(), IA(), 1, 0, 1, v, fail);
  EXPECT_EQ(fail, 1);
  TABPOINT(A(), IA(), 1, 8, 0, v, fail);
  EXPECT_EQ(fail, 1);
  // Appending after written points goes to the end of the table.
  TABADDPT(A(), IA(), 8, 7, 7, 0);
  EXPECT_EQ(Points(8).size(), 5u);
  EXPECT_EQ(Points(8).back(), std::make_pair(7.0, 7.0));
  // A table reached by point access moves to the front of the list.
  Make(1, {{1, 1}});
  EXPECT_EQ(IA()[mp.itbpnt + tbh::NUMBER], 1);
  TABPOINT(A(), IA(), 1, 8, 1, v, fail);
  EXPECT_EQ(IA()[mp.itbpnt + tbh::NUMBER], 8);
}

TEST_F(Table, TableNumberZeroIsRefused) {
  TABADDPT(A(), IA(), 0, 1, 1, 0);
  EXPECT_TRUE(ERRFLG());
  EXPECT_EQ(mp.itbpnt, 0);
  CLRERR();
}

TEST_F(Table, Command) {
  s.Run(std::vector<std::string>{"table 3 insert 5 1 1 2 5 7", "table 4 1 1 2 2 3 3"});
  EXPECT_EQ(Points(3), (Pts{{1, 2}, {5, 7}}));
  s.Run("table 4 ins 2.5 9 0 4 3 5 6 6");
  EXPECT_EQ(Points(4), (Pts{{0, 4}, {1, 1}, {2, 2}, {2.5, 9}, {3, 5}, {6, 6}}));
  s.Run("table 4 delete 8 8");
  EXPECT_EQ(Points(4), (Pts{{8, 8}}));
  // Erase keeps the header; new points then make a new header in front of it.
  s.Run(std::vector<std::string>{"table 2 1 1 2 2", "table 2 erase", "table 2 1 1"});
  EXPECT_EQ(Points(2), (Pts{{1, 1}}));
  int headers = 0;
  for (int32_t h = mp.itbpnt; h != 0; h = IA()[h + tbh::LINK]) headers += IA()[h + tbh::NUMBER] == 2;
  EXPECT_EQ(headers, 2);
  // Deleting unlinks the header; a missing table is no error.
  s.Run(std::vector<std::string>{"table 3 delete", "table 11 delete"});
  int32_t h = 0;
  EXPECT_EQ(TABFIND(A(), IA(), 3, h), 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(errs.ierlst, 0);
}

TEST_F(Table, CommandErrorsKeepThePairsAlreadyAdded) {
  struct Case {
    const char* line;
    int code;
  } cases[] = {
      {"table", 8}, {"table x", 2}, {"table 0 1 1", 25}, {"table 5 1 1 2", 8},
      {"table 5 3 3 q 1", 3}, {"table 5 insert erase", 3}, {"table 6 4 x", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(Code(c.line), c.code) << c.line;
  EXPECT_EQ(Points(5), (Pts{{1, 1}, {3, 3}}));
  EXPECT_TRUE(Points(6).empty());
}

}  // namespace
