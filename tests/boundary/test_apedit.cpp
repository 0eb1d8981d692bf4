/*
 * Tests the calls that edit applied-condition items: cutting, splitting, removing a grid point,
 * copying or clearing a component, comparing stretches and deleting, along with the load-type
 * names and removal lines that report them. Each test builds a mesh, makes items through the
 * fixture, which puts them in front of their family's list, and writes kinds and triples straight
 * into the records. After the edit it reads back the node chain, the range and the list, and for a
 * velocity ramp also the values at the remaining grid points. Freed memory is checked by building
 * a new item and comparing addresses.
 */
#include <string>
#include <vector>

#include "boundary/applied_fixture.h"
#include "frame/text.h"

namespace {

class AppliedEdits : public AppliedTest {
 protected:
  // A velocity item along the bottom: triple 1 is 10 + 2x, triple 3 is 1 - x.
  int32_t Ramp(int i1, int i2) {
    const int32_t it = Item(Row(i1, i2, 1));
    IA()[it + ai::IX] = apk::VEL;
    // Grid point i lies at x = i - 1. The second number of a triple is the change over the item's
    // whole length, not a slope: Ramp(1, 5) stores 10 with change 8 and 1 with change -4.
    const double x1 = i1 - 1, l = i2 - i1;
    SetTriple(it, 1, 10 + 2 * x1, 2 * l, 0);
    SetTriple(it, 3, 1 - x1, -l, 0);
    return it;
  }
  // Each grid point of the item still has the ramp's values.
  void ExpectRamp(int32_t item) {
    // The expected values come from the grid point's position alone, so the same check holds for
    // the whole item and for whatever part an edit leaves, provided its triples were refitted to
    // its new extent.
    for (const IJ& p : Nodes(item)) {
      const double x = p.first - 1;
      EXPECT_NEAR(At(item, 1, p.first, p.second), 10 + 2 * x, 1e-5) << p.first;
      EXPECT_NEAR(At(item, 3, p.first, p.second), 1 - x, 1e-5) << p.first;
    }
  }
  // Names of the item's load types for a component mask, 1 for x, 2 for y and 3 for both; marks =
  // 1 adds the quiet and free-field entries. Trailing padding is trimmed from the names.
  std::vector<std::string> Names(int32_t item, int components, int marks) {
    int count = 0;
    int rows[8] = {};
    APPLTYPS(A(), IA(), components, item, count, rows, marks);
    std::vector<std::string> r;
    for (int k = 0; k < count; ++k) r.push_back(txt::TrimRight(LOADTYPENAME(rows[k])));
    return r;
  }
};

TEST_F(AppliedEdits, CutAtTwoInnerNodes) {
  Build(4, 1);
  const int32_t it = Ramp(1, 5);
  int32_t parts[3] = {};
  // The nodes are given against the chain order, (4,1) before (2,1), yet the parts must come out
  // in chain order.
  APPCUT(A(), IA(), it, NodeAt(it, 4, 1), NodeAt(it, 2, 1), parts, mp.iappnt);
  EXPECT_EQ(parts[0], it);
  // New parts go in front of the list, so the last part stands first and the original item, now
  // the first part, stays last.
  EXPECT_EQ(List(mp.iappnt), (std::vector<int32_t>{parts[2], parts[1], it}));
  EXPECT_EQ(Nodes(parts[0]), Row(1, 2, 1));
  EXPECT_EQ(Nodes(parts[1]), Row(2, 4, 1));
  EXPECT_EQ(Nodes(parts[2]), Row(4, 5, 1));
  EXPECT_EQ(Range(parts[1]), (std::vector<int32_t>{2, 1, 4, 1}));
  EXPECT_EQ(IA()[parts[1] + ai::TAIL], NodeAt(parts[1], 4, 1));
  for (int32_t p : parts) {
    EXPECT_EQ(IA()[p + ai::IX], apk::VEL);
    ExpectRamp(p);
  }
  // (2,1)-(4,1): 12 + 2(x - 1): value 12, change 4 over the part.
  EXPECT_NEAR(A()[parts[1] + ai::VAL(1)], 12, 1e-5);
  EXPECT_NEAR(A()[parts[1] + ai::DVX(1)], 4, 1e-5);
  // Triple 3 is 1 - x, which goes from 0 at x = 1 to -2 at x = 3.
  EXPECT_NEAR(A()[parts[1] + ai::DVX(3)], -2, 1e-5);
}

TEST_F(AppliedEdits, NoCutAtEndNodesOrForeignNodes) {
  Build(4, 1);
  const int32_t it = Ramp(1, 5);
  const int32_t other = Item({{3, 2}});
  // Preset to -1 so that the zeros checked below must have been written by the call.
  int32_t parts[3] = {-1, -1, -1};
  APPCUT(A(), IA(), it, NodeAt(it, 1, 1), IA()[other + ai::HEAD], parts, mp.iappnt);
  EXPECT_EQ(parts[1], 0);
  EXPECT_EQ(parts[2], 0);
  EXPECT_EQ(Nodes(it), Row(1, 5, 1));
  // Compared exactly, since an item that is not cut must keep its stored change of 2 * 4
  // untouched.
  EXPECT_EQ(A()[it + ai::DVX(1)], 8.0);
}

TEST_F(AppliedEdits, SplitAtAnInnerGridPoint) {
  Build(4, 1);
  const int32_t it = Ramp(1, 5);
  int32_t part = -1;
  // The last grid point is no place to split, and (3,2) in the next call is not on the chain; both
  // give part 0.
  APPSPLIT(A(), IA(), it, 5, 1, part, mp.iappnt);
  EXPECT_EQ(part, 0);
  APPSPLIT(A(), IA(), it, 3, 2, part, mp.iappnt);
  EXPECT_EQ(part, 0);
  APPSPLIT(A(), IA(), it, 3, 1, part, mp.iappnt);
  ASSERT_NE(part, 0);
  EXPECT_EQ(mp.iappnt, part);
  EXPECT_EQ(Range(it), (std::vector<int32_t>{1, 1, 3, 1}));
  EXPECT_EQ(Range(part), (std::vector<int32_t>{3, 1, 5, 1}));
  EXPECT_EQ(Nodes(part), Row(3, 5, 1));
  // Both items include (3,1), but each must own a node for it, or freeing one item would damage
  // the other.
  EXPECT_NE(NodeAt(it, 3, 1), NodeAt(part, 3, 1));
  ExpectRamp(it);
  ExpectRamp(part);
}

TEST_F(AppliedEdits, RemovingOneGridPoint) {
  Build(4, 1);
  // The item keeps the grid points before the removed one, or those after it when the first goes;
  // only an inner removal leaves a second item.
  struct Case {
    int i1, i2, gone;
    std::vector<IJ> kept, split;  // nodes of the item and of the new item
  } cases[] = {
      {1, 3, 2, {{1, 1}}, {{3, 1}}},          // middle of three: two one-point items
      {1, 5, 1, Row(2, 5, 1), {}},            // the first
      {1, 5, 5, Row(1, 4, 1), {}},            // the last
      {2, 5, 4, Row(2, 3, 1), {{5, 1}}},
  };
  for (const Case& c : cases) {
    int32_t it = Ramp(c.i1, c.i2), part = -1;
    const std::string out = Out([&] { APPGPDEL(A(), IA(), it, c.gone, 1, part, mp.iappnt, 0); });
    // Only the x kind is set, so a single line is printed, with the coordinates right-aligned in
    // five columns.
    EXPECT_EQ(out, "  removed x-velocity  at" + std::string(4, ' ') + std::to_string(c.gone) +
                       "    1\n");
    EXPECT_EQ(Nodes(it), c.kept) << c.gone;
    const auto n = Nodes(it);
    EXPECT_EQ(Range(it), (std::vector<int32_t>{n.front().first, 1, n.back().first, 1}));
    // The triples have to be refitted to the shorter extent: without (1,1), triple 1 of the first
    // long ramp runs from 12 at (2,1) to 18 at (5,1).
    ExpectRamp(it);
    if (c.split.empty()) {
      EXPECT_EQ(part, 0);
    } else {
      ASSERT_NE(part, 0);
      EXPECT_EQ(Nodes(part), c.split);
      EXPECT_EQ(mp.iappnt, part);
      ExpectRamp(part);
    }
    while (mp.iappnt != 0) APPDEL(A(), IA(), mp.iappnt, mp.iappnt, 0);
  }
}

TEST_F(AppliedEdits, RemovingTheOnlyGridPointDeletesTheItem) {
  Build(2, 1);
  const int32_t keep = Ramp(1, 2);
  int32_t it = Item({{3, 1}}), part = -1;
  IA()[it + ai::IX] = apk::FORCE;
  IA()[it + ai::INT] = 1;
  // The call sets the caller's item to 0, so both addresses are kept beforehand.
  const int32_t record = it, node = IA()[it + ai::HEAD];
  APPGPDEL(A(), IA(), it, 3, 1, part, mp.iappnt, 0);
  EXPECT_EQ(it, 0);
  EXPECT_EQ(part, 0);
  EXPECT_EQ(List(mp.iappnt), (std::vector<int32_t>{keep}));
  // Its record and node were given back.
  const int32_t again = Item({{3, 1}});
  // Getting the same addresses for an item of the same size shows that both blocks went back to
  // the free store.
  EXPECT_EQ(again, record);
  EXPECT_EQ(IA()[again + ai::HEAD], node);
}

TEST_F(AppliedEdits, CopyAComponentOntoACornerItem) {
  Build(4, 1);
  const int32_t src = Ramp(1, 5);
  IA()[src + ai::LOC] = 1;
  IA()[src + ai::IX] = apk::FORCE;
  IA()[src + ai::HXK] = aph::TABLE;
  IA()[src + ai::HXID] = 3;
  IA()[src + ai::IY] = apk::VEL;
  SetTriple(src, 2, 7, 0, 0);
  const int32_t corner = Item({{3, 1}});
  // Mode 1 copies component 1 of the source, with its kind, history and axes setting, and leaves
  // the corner's y component alone.
  APPCOMP(A(), IA(), 1, corner, 1, src);
  EXPECT_EQ(IA()[corner + ai::LOC], 1);
  EXPECT_EQ(IA()[corner + ai::IX], apk::FORCE);
  EXPECT_EQ(IA()[corner + ai::HXK], aph::TABLE);
  EXPECT_EQ(IA()[corner + ai::HXID], 3);
  EXPECT_EQ(IA()[corner + ai::IY], 0);
  // At (3,1) x is 2, so triple 1 gives 10 + 4 = 14 and triple 3 gives 1 - 2 = -1. A single grid
  // point has no extent, so the change along it is zero.
  EXPECT_NEAR(A()[corner + ai::VAL(1)], 14, 1e-5);  // the values at (3,1)
  EXPECT_NEAR(A()[corner + ai::VAL(3)], -1, 1e-5);
  EXPECT_EQ(A()[corner + ai::DVX(1)], 0.0);
  EXPECT_EQ(A()[corner + ai::VAL(2)], 0.0);
  APPCOMP(A(), IA(), 2, corner, 2, src);  // mode 2: nothing
  EXPECT_EQ(IA()[corner + ai::IY], 0);
  APPCOMP(A(), IA(), 1, corner, 2, src);
  EXPECT_EQ(IA()[corner + ai::IY], apk::VEL);
  EXPECT_NEAR(A()[corner + ai::VAL(2)], 7, 1e-5);
}

TEST_F(AppliedEdits, ClearAComponent) {
  Build(4, 1);
  const int32_t it = Ramp(1, 5);
  IA()[it + ai::IY] = apk::ACC;
  IA()[it + ai::HYK] = aph::HISTORY;
  IA()[it + ai::HYID] = 4;
  IA()[it + ai::QY] = 1;
  SetTriple(it, 2, 3, 3, 3);
  SetTriple(it, 4, 4, 4, 4);
  SetTriple(it, 5, 5, 5, 5);
  // Mode 3 clears a component, here y, which owns triples 2 and 4; triple 5 belongs to the stress
  // tensor and must survive.
  const std::string out = Out([&] { APPCOMP(A(), IA(), 3, it, 2, 0); });
  EXPECT_EQ(out, "  removed y-accel.    from    1    1 to    5    1\n");
  for (int w : {ai::IY, ai::HYK, ai::HYID, ai::QY}) EXPECT_EQ(IA()[it + w], 0) << w;
  EXPECT_EQ(A()[it + ai::DVY(2)], 0.0);
  EXPECT_EQ(A()[it + ai::VAL(4)], 0.0);
  EXPECT_EQ(A()[it + ai::VAL(5)], 5.0);  // not a triple of component 2
  EXPECT_EQ(IA()[it + ai::IX], apk::VEL);
  EXPECT_NEAR(A()[it + ai::VAL(1)], 10, 1e-5);
  // A stress tensor goes with all its triples.
  IA()[it + ai::IX] = IA()[it + ai::IY] = apk::STRESS;
  // Triples 1 to 3 are the multiplied xx, xy and yy parts and 4 to 6 the constant ones. xx is left
  // with only its constant part, yet it still has to be reported.
  SetTriple(it, 1, 0, 0, 0);
  SetTriple(it, 3, 0, 0, 2);  // yy multiplied part varies
  SetTriple(it, 4, 1, 0, 0);  // xx constant part; xy kept its constant part above
  const std::string all = Out([&] { APPCOMP(A(), IA(), 3, it, 3, 0); });
  EXPECT_EQ(all,
            "  removed xx-stress   from    1    1 to    5    1\n"
            "  removed xy-stress   from    1    1 to    5    1\n"
            "  removed yy-stress   from    1    1 to    5    1\n");
  // Eighteen words, three for each of the six triples.
  for (int w = 17; w <= 34; ++w) EXPECT_EQ(A()[it + w], 0.0) << w;
  EXPECT_EQ(IA()[it + ai::IX], 0);
  // Nothing left to report.
  EXPECT_EQ(Out([&] { APPCOMP(A(), IA(), 3, it, 3, 0); }), "");
}

TEST_F(AppliedEdits, SameStretch) {
  Build(4, 1);
  const int32_t a = Item(Row(1, 4, 1));
  const int32_t pair = Item(Row(1, 2, 1));
  // The b chain must lie wholly on a: 3 to 5 runs past its end at 4. Longer chains match in either
  // direction, but a two-point chain met backwards does not.
  struct Case {
    int32_t a;
    std::vector<IJ> b;
    int32_t want;
  } cases[] = {
      {a, Row(2, 4, 1), 1},
      {a, Row(4, 2, 1), 1},
      {a, {{3, 1}}, 1},
      {a, Row(3, 5, 1), 0},
      {pair, Row(1, 2, 1), 1},
      {pair, Row(2, 1, 1), 0},  // the same two grid points met backwards
      {a, Row(4, 1, 1), 1},
  };
  for (const Case& c : cases) {
    const int32_t b = Item(c.b);
    int32_t r = -1;
    APPSAME(A(), IA(), c.a, b, r);
    EXPECT_EQ(r, c.want) << c.b.front().first << ".." << c.b.back().first;
  }
  const int32_t empty = Item({{1, 1}});
  // An item without nodes matches nothing, so the result must be 0 rather than the preset -1.
  IA()[empty + ai::HEAD] = IA()[empty + ai::TAIL] = 0;
  int32_t r = -1;
  APPSAME(A(), IA(), a, empty, r);
  EXPECT_EQ(r, 0);
}

TEST_F(AppliedEdits, DeleteWithItsRemovalLinesAndFixity) {
  Build(4, 1);
  const int32_t pp = Item(Row(1, 3, 1), apf::GW);
  IA()[pp + ai::IX] = 3;
  // Kind 3 of this family is a pore pressure, so setting its flags fixes the three grid points of
  // the item.
  APPFLAGS(A(), IA(), FixityMode::kSet, pp);
  EXPECT_EQ(With(gf::FIXPP), Box(1, 3, 1, 1));
  const int32_t other = Item({{5, 1}}, apf::GW);
  // The later item stands in front, so this removes one from behind the head and the list must be
  // relinked. The last argument 1 asks for the removal line.
  const std::string out = Out([&] { APPDEL(A(), IA(), pp, mp.igwpnt, 1); });
  EXPECT_EQ(out, "  removed pp          from    1    1 to    3    1\n");
  EXPECT_TRUE(With(gf::FIXPP).empty());
  EXPECT_EQ(List(mp.igwpnt), (std::vector<int32_t>{other}));
  // Silent deletion; the record is given back.
  EXPECT_EQ(Out([&] { APPDEL(A(), IA(), other, mp.igwpnt, 0); }), "");
  EXPECT_EQ(mp.igwpnt, 0);
  // The new item has more grid points, but its record has the same size and so lands on the freed
  // address.
  EXPECT_EQ(Item(Row(1, 4, 1), apf::GW), other);
}

TEST_F(AppliedEdits, LoadTypesOfAnItem) {
  Build(2, 1);
  // Local axes turn x and y into s and n, except that a force keeps x. Quiet entries need marks =
  // 1, and the free-field entry also needs the rem flag.
  struct Case {
    int family;
    int32_t k1, k2, loc, qx, qy, ff, rem;
    int components, marks;
    std::vector<std::string> want;
  } cases[] = {
      {apf::MECH, apk::VEL, apk::VEL, 0, 0, 0, 0, 0, 3, 0, {"x-velocity", "y-velocity"}},
      {apf::MECH, apk::VEL, apk::ACC, 1, 0, 0, 0, 0, 3, 0, {"s-velocity", "n-accel."}},
      {apf::MECH, apk::TRACT, apk::TRACT, 1, 0, 0, 0, 0, 2, 0, {"n-stress"}},
      {apf::MECH, apk::TRACT, apk::FORCE, 0, 0, 0, 0, 0, 3, 0, {"x-traction", "y-force"}},
      {apf::MECH, apk::FORCE, 0, 1, 1, 1, 0, 0, 1, 1, {"x-force", "s-quiet"}},
      {apf::MECH, 0, 0, 0, 1, 1, 1, 0, 3, 1, {"x-quiet", "y-quiet"}},
      {apf::MECH, 0, 0, 0, 1, 1, 1, 1, 3, 1, {"x-quiet", "y-quiet", "free field"}},
      {apf::MECH, 0, 0, 1, 1, 1, 1, 1, 3, 0, {}},
      {apf::THERM, 1, 0, 0, 0, 0, 0, 0, 3, 1, {"convection"}},
      {apf::THERM, 5, 0, 0, 0, 0, 0, 0, 3, 1, {"temperature"}},
      {apf::GW, 2, 0, 0, 0, 0, 0, 0, 3, 1, {"spec. disch"}},
      {apf::GW, 4, 0, 0, 0, 0, 0, 0, 3, 1, {"leakage"}},
      {apf::TWOPH, 2, 0, 0, 0, 0, 0, 0, 3, 1, {"nw spec.dis"}},
      {apf::TWOPH, 3, 0, 0, 0, 0, 0, 0, 3, 1, {"nw pp"}},
  };
  for (const Case& c : cases) {
    const int32_t it = Item({{1, 1}}, c.family);
    IA()[it + ai::IX] = c.k1;
    IA()[it + ai::IY] = c.k2;
    IA()[it + ai::LOC] = c.loc;
    IA()[it + ai::QX] = c.qx;
    IA()[it + ai::QY] = c.qy;
    IA()[it + ai::FFSIDE] = c.ff;
    // This is shared state rather than part of the item, so it is set for each case and cleared
    // after the loop.
    aps.iaprem = c.rem;
    EXPECT_EQ(Names(it, c.components, c.marks), c.want) << c.family << " " << c.k1 << " " << c.k2;
  }
  aps.iaprem = 0;
  // Stress tensor: the components that hold a value.
  APLFAMILY(apf::MECH);
  const int32_t st = Item(Row(1, 3, 1));
  IA()[st + ai::IX] = IA()[st + ai::IY] = apk::STRESS;
  // The value itself is zero; a change along the item is enough for the component to count.
  SetTriple(st, 5, 0, 1, 0);  // xy, constant part, varying
  EXPECT_EQ(Names(st, 3, 0), (std::vector<std::string>{"xy-stress"}));
  SetTriple(st, 1, 2, 0, 0);  // xx, multiplied part
  // Mask 1 alone brings up both xx and xy.
  EXPECT_EQ(Names(st, 1, 0), (std::vector<std::string>{"xx-stress", "xy-stress"}));
}

TEST_F(AppliedEdits, RemovalLineForms) {
  Build(3, 3);
  APLFAMILY(apf::MECH);
  const int32_t inner = Item({{2, 3}});
  IA()[inner + ai::INT] = 1;
  IA()[inner + ai::IX] = apk::FORCE;
  // An interior item has no second end, and the line then takes the "at" form with its first grid
  // point.
  IA()[inner + ai::I2] = IA()[inner + ai::J2] = 0;
  const int32_t edge = Item({{4, 1}, {4, 2}, {4, 3}});
  IA()[edge + ai::IX] = apk::VEL;
  IA()[edge + ai::QY] = 1;
  // With i and j zero the line covers the item's own range; given a grid point it names just that
  // one. The last case prints nothing because the edge's y component is only quiet and marks is 0.
  struct Case {
    int32_t item;
    int comps, i, j, marks;
    std::string want;
  } cases[] = {
      {inner, 3, 0, 0, 0, "  removed x-force     at    2    3\n"},
      {edge, 3, 0, 0, 0, "  removed x-velocity  from    4    1 to    4    3\n"},
      {edge, 3, 4, 2, 1,
       "  removed x-velocity  at    4    2\n"
       "  removed y-quiet     at    4    2\n"},
      {edge, 2, 0, 0, 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Out([&] { APPRMSG(A(), IA(), c.comps, c.item, c.i, c.j, c.marks); }), c.want);
}

}  // namespace
