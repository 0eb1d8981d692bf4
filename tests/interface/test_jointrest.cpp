// Joints that must come to rest on their loads: a glued or bonded joint whose end lies near
// the other side's end, a glued landing with unequal meshes, joints typed at map
// coordinates, and stiff frictional contacts settled in static large strain. Each row is a
// model and its closed form: the lengths of both sides sum to the overlap, every contact of
// the overlap bears the stress the load gives, and the normal forces sum to the load.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "interface/iface_fixture.h"
#include "records/mechstate.h"

namespace {

struct RestCase {
  const char* name;
  std::string script;     // ';' between lines
  double overlap;         // joint length in contact, both sides together (0: not checked)
  double stress;          // normal stress of every contact in the overlap, compression < 0
  double tolerance;       // of each contact's stress, relative (0: not checked)
  double load;            // normal force of the joint, summed over both sides (0: not checked)
  double loadTolerance;   // relative
  double x0, x1;          // nodes with x within (x0, x1) lie in the overlap and touch
  int interfaces;         // interfaces to sum over (numbers 1 ...)
};
void PrintTo(const RestCase& c, std::ostream* os) { *os << c.name; }

class JointAtRest : public Iface, public ::testing::WithParamInterface<RestCase> {};

TEST_P(JointAtRest, BearsItsLoadOverTheOverlap) {
  const RestCase& c = GetParam();
  Run("set beep off;" + c.script);
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  for (int id = 1; id <= c.interfaces; ++id) {
    const int32_t ir = Record(id);
    ASSERT_NE(ir, 0);
    double sum = 0, fn = 0;
    for (int side = 0; side < 2; ++side)
      for (int32_t n = IA()[ir + irw::HEADA + side]; n != 0; n = IA()[n + inw::NEXT]) {
        const double len = A()[n + inw::LEN], x = A()[n + inw::X];
        const std::string at = "interface " + std::to_string(id) + " node " +
                               std::to_string(IA()[n + inw::I]) + "," +
                               std::to_string(IA()[n + inw::J]) + " at x " + std::to_string(x);
        if (x > c.x0 && x < c.x1) {
          EXPECT_GT(len, 0) << at << " lies in the overlap";
        }
        if (len > 0 && c.tolerance > 0) {
          EXPECT_NEAR(-A()[n + inw::FN] / len / c.stress, 1.0, c.tolerance) << at;
        }
        sum += len;
        fn -= A()[n + inw::FN];
      }
    if (c.overlap > 0) {
      EXPECT_NEAR(sum / c.overlap, 1.0, 0.02) << "lengths of interface " << id << " sum to " << sum;
    }
    if (c.load != 0) {
      EXPECT_NEAR(fn / c.load, 1.0, c.loadTolerance) << "normal force of interface " << id;
    }
  }
}

// A block of 4 unit-high zones hanging under a fixed 1:1 ceiling (x 0 to 3) by a glued
// joint, its ends typed 0.1 mm inside the ceiling's: the joint stress is rho g cos^2 45.
const std::string kEndsInside =
    "config dynamic;grid 4 3;model elastic;model null j 2;"
    "gen 0.0001 0.0001 0.0001 1.0001 2.9999 3.9999 2.9999 2.9999 i 1 5 j 1 2;"
    "gen 0 1 0 2 3 5 3 4 i 1 5 j 3 4;prop dens 2000 bulk 2e8 shear 1e8;fix x y j 3 4;"
    "int 1 aside from 1 2 to 5 2 bside from 1 3 to 5 3;int 1 kn 1e8 ks 1e8 fric 30;";

// A 2.4 m block of nb zones 1 cm above a fixed 3 m base of nc zones, glued, falling on it in
// large-strain dynamic stepping: it lands and rests on its weight, rho g h = 2e4.
std::string Landing(int nb, int nc, const std::string& kn, const std::string& start) {
  const int n = std::max(nb, nc);
  const auto nulls = [&](int zones, int j) {
    return zones < n ? "model null i " + std::to_string(zones + 1) + " " + std::to_string(n) +
                           " j " + std::to_string(j) + ";"
                     : std::string();
  };
  return "config dynamic;grid " + std::to_string(n) + " 3;model elastic;model null j 2;" +
         nulls(nc, 1) + nulls(nb, 3) + "gen 0 0 0 1 3 1 3 0 i 1 " + std::to_string(nc + 1) +
         " j 1 2;gen 0.3 1.01 0.3 2.01 2.7 2.01 2.7 1.01 i 1 " + std::to_string(nb + 1) +
         " j 3 4;prop dens 2000 bulk 2e8 shear 1e8;fix x y j 1 2;int 1 aside from 1 2 to " +
         std::to_string(nc + 1) + " 2 bside from 1 3 to " + std::to_string(nb + 1) +
         " 3;int 1 kn " + kn + " ks " + kn + " fric 30;int 1 glue;set grav 10;" + start +
         "set large;set dyn on;set dy_damp rayleigh 0.5 10 mass;solve dytime 1.0";
}

// A 4-zone block hanging under a fixed 1:1 or 1:7 ceiling at map coordinates (x 1234.5678,
// y 2346.6789), its corners typed with 9 digits: in single precision the stored points lie
// up to 2.4e-4 m off the typed line, more than the tolerance of the 0.85 m segments.
const std::string kMapSlope1 =
    "config dynamic;grid 4 3;model elastic;model null j 2;"
    "gen 1234.8678 2345.9789 1234.8678 2346.9789 &;1237.2678 2349.3789 1237.2678 2348.3789 "
    "i 1 5 j 1 2;gen 1234.5678 2346.6789 1234.5678 2347.6789 &;"
    "1237.5678 2350.6789 1237.5678 2349.6789 i 1 5 j 3 4;"
    "prop dens 2000 bulk 2e8 shear 1e8;fix x y j 3 4;"
    "int 1 aside from 1 2 to 5 2 bside from 1 3 to 5 3;int 1 kn 1e8 ks 1e8 fric 30;";
const std::string kMapSlope7 =
    "config dynamic;grid 4 3;model elastic;model null j 2;"
    "gen 1234.8678 2345.63604 1234.8678 2346.63604 &;1237.2678 2346.29319 1237.2678 2345.29319 "
    "i 1 5 j 1 2;gen 1234.5678 2346.6789 1234.5678 2347.6789 &;"
    "1237.5678 2347.25033 1237.5678 2346.25033 i 1 5 j 3 4;"
    "prop dens 2000 bulk 2e8 shear 1e8;fix x y j 3 4;"
    "int 1 aside from 1 2 to 5 2 bside from 1 3 to 5 3;int 1 kn 1e8 ks 1e8 fric 30;";

// An 8 x 1 m block resting on a fixed-based 8 x 3 m block across a frictional interface
// (kn = ks), settled in static large strain: it rests on its weight, 1.6e5 N.
std::string BlockOnBlock(const char* kn) {
  return std::string("grid 8 7;model elastic;prop dens 2000 bulk 1e8 shear 5e7;"
                     "gen 0 0 0 3 8 3 8 0 j 1 4;gen 0 3 0 4 8 4 8 3 j 5 8;model null j 4;fix x y j 1;"
                     "set grav 10;int 1 as from 1 4 to 9 4 bs from 9 5 to 1 5 kn ") +
         kn + " ks " + kn + " fric 30;set large;solve step 20000";
}

// A footing beam of 8 segments on an 8 x 4 grid of 1 m zones whose bottom left corner lies
// at (x0, y0), on a frictional interface (kn = ks), 9 nodes of 1e4 N, settled in static large
// strain: it rests on the ground over its 8 m with its load, wherever the model lies.
std::string FootingAt(const std::string& x0, const std::string& y0, const std::string& x1,
                      const std::string& y1, const char* kn) {
  return "grid 8 4;model elastic;prop dens 2000 bulk 1e8 shear 5e7;fix x y j 1;fix x i 1;"
         "fix x i 9;gen " + x0 + " " + y0 + " " + x0 + " " + y1 + " &;" + x1 + " " + y1 + " " + x1 +
         " " + y0 + ";struct beam begin " + x0 + " " + y1 + " &;end " + x1 + " " + y1 +
         " seg 8 prop 1;struct prop 1 e 2e10 i 1e-4 area 0.01;"
         "int 1 as from node 9 to node 1 bs from 1 5 to 9 5 kn " + kn + " ks " + kn + " fric 30;"
         "struct node range 1 9 load 0 -10000;set large;solve step 20000";
}

// A 4 x 1 m block of 4 zones offset half a zone on a base of 1 m zones (its nodes between
// the base's), kn 3e10 (45 times (K + 4G/3)/dz), frictionless with cohesion 1e4, settled
// under gravity in the stepping given.
std::string StaggeredBlock(const std::string& stepping) {
  return "config dynamic;grid 8 7;model elastic;prop dens 2000 bulk 1e8 shear 5e7;"
         "gen 0 0 0 3 8 3 8 0 j 1 4;gen 2.5 3 2.5 4 6.5 4 6.5 3 i 1 5 j 5 8;model null j 4;"
         "model null i 5 8 j 5 7;fix x y j 1;set grav 10;"
         "int 1 as from 1 4 to 9 4 bs from 5 5 to 1 5 kn 3e10 ks 3e10 fric 0 coh 1e4;" +
         stepping;
}
const char* kStaticLarge = "set dyn off;set large;solve step 20000";
const char* kDynamicLarge =
    "set large;set dyn on;set dy_damp rayleigh 0.5 10 mass;solve dytime 1.0";

const double kRoot2 = std::sqrt(2.0);

INSTANTIATE_TEST_SUITE_P(
    Iface, JointAtRest,
    ::testing::Values(
        // The end node of the ceiling, 0.14 mm beyond the block's, comes within the
        // tolerance during the settle beside the block's end node fixed with its half.
        RestCase{"GluedEndsInsideStaticLarge",
                 kEndsInside + "int 1 glue;set grav 10;set large;set dyn off;solve step 4000",
                 2.9998 * kRoot2, 1e4, 0.05, 2e4 * 2.9998 / kRoot2, 0.01, 0.01, 2.99, 1},
        // Unequal meshes (3 zones on 2, 4 on 3, 2 on 8): both sides are caught within one
        // tolerance for the whole joint; the landed block rests on the base with its weight,
        // no side pulling the other.
        RestCase{"GluedLandingAt1mPerSecond3On2", Landing(3, 2, "1e10", "ini yvel -1 j 3 4;"),
                 2.4, -2e4, 0.15, -2e4 * 2.4, 0.02, 0.31, 2.69, 1},
        RestCase{"GluedLandingFromRest4On3", Landing(4, 3, "1e9", ""), 2.4, -2e4, 0.15, -2e4 * 2.4,
                 0.02, 0.31, 2.69, 1},
        RestCase{"GluedLandingFromRest2On8", Landing(2, 8, "1e10", ""), 2.4, -2e4, 0.15,
                 -2e4 * 2.4, 0.02, 0.31, 2.69, 1},
        RestCase{"GluedLandingFromRest4On4", Landing(4, 4, "1e9", ""), 2.4, -2e4, 0.15, -2e4 * 2.4,
                 0.02, 0.31, 2.69, 1},
        // Map coordinates: bonded at twice the joint stress (1:1), glued (1:7), static large
        // and small strain and dynamic large strain hold by every node in both precisions.
        RestCase{"BondedAtMapCoordinatesStaticLarge",
                 kMapSlope1 + "int 1 tbond 20000;set grav 10;set large;set dyn off;solve step 4000",
                 2.4 * kRoot2, 1e4, 0.05, 2e4 * 2.4 / kRoot2, 0.01, 1234.87, 1237.26, 1},
        RestCase{"BondedAtMapCoordinatesStaticSmall",
                 kMapSlope1 + "int 1 tbond 20000;set grav 10;set small;set dyn off;solve step 4000",
                 2.4 * kRoot2, 1e4, 0.05, 2e4 * 2.4 / kRoot2, 0.01, 1234.87, 1237.26, 1},
        RestCase{"GluedAtMapCoordinatesStaticLarge",
                 kMapSlope7 + "int 1 glue;set grav 10;set large;set dyn off;solve step 4000",
                 2.4 * std::sqrt(50.0) / 7, 2e4 * 49 / 50, 0.05, 2e4 * 2.4 * 7 / std::sqrt(50.0),
                 0.01, 1234.87, 1237.26, 1},
        RestCase{"GluedAtMapCoordinatesDynamicLarge",
                 kMapSlope7 + "int 1 glue;set grav 10;set large;set dyn on;"
                              "set dy_damp rayleigh 0.5 10 mass;solve dytime 1.5",
                 2.4 * std::sqrt(50.0) / 7, 2e4 * 49 / 50, 0.05, 2e4 * 2.4 * 7 / std::sqrt(50.0),
                 0.01, 1234.87, 1237.26, 1},
        // A bonded block 1e-4 m short of base nodes on a 1:5 slope, and one whose end lies
        // 1e-4 m inside the base's end on a 1:7 slope: the base node beyond the block's end
        // takes nothing of the end the block's node holds.
        RestCase{"BondedShortOfBaseNodesStaticLarge",
                 "config dynamic;grid 6 4;model elastic;model null j 2;model null i 4 6 j 3 4;"
                 "gen 0 0 0 1 6 -0.2 6 -1.2 i 1 7 j 1 2;"
                 "gen 0.9999 0.80002 0.9999 1.46669 1.9999 1.26669 1.9999 0.60002 i 1 4 j 3 5;"
                 "prop dens 2000 bulk 2e8 shear 1e8;fix x y j 1 2;"
                 "int 1 aside from 1 2 to 7 2 bside from 1 3 to 4 3;"
                 "int 1 kn 1e9 ks 1e9 fric 30 tbond 10000;set grav 10;set dyn off;set large;step 800",
                 std::sqrt(1.04), -2e4 * 0.6667 / 1.04, 0.05, -2e4 * 0.6667 / std::sqrt(1.04), 0.01,
                 1.0, 1.999, 1},
        RestCase{"BondedEndInsideTheBaseEndStaticLarge",
                 "config dynamic;grid 4 4;model elastic;model null j 2;model null i 4 4 j 3 4;"
                 "gen 0 0 0 1 2 1.28571 2 0.285714 i 1 5 j 1 2;"
                 "gen 0.0001 1.00001 0.0001 2.00001 1.5001 2.2143 1.5001 1.2143 i 1 4 j 3 5;"
                 "prop dens 2000 bulk 2e8 shear 1e8;fix x y j 1 2;"
                 "int 1 aside from 1 2 to 5 2 bside from 1 3 to 4 3;"
                 "int 1 kn 1e8 ks 1e8 fric 20 tbond 1e6;set grav 10;set dyn off;set large;step 800",
                 1.5 * std::sqrt(50.0) / 7, -2e4 * 49 / 50, 0.05, -2e4 * 1.5 * 7 / std::sqrt(50.0),
                 0.01, 0.001, 1.5, 1},
        // Stiff frictional contacts (kn 30 and 300 times (K + 4G/3)/dz) in static large
        // strain: the block rests on the block, the footing beam on the ground, each with
        // its load; the wall between two soil blocks bears the earth pressure at rest,
        // K0 gamma z (K0 = nu / (1 - nu) = 4/7), 2.06e5 N a side.
        RestCase{"BlockOnBlockKn1e10StaticLarge", BlockOnBlock("1e10"), 8, -2e4, 0.15, -1.6e5,
                 0.01, 0.1, 7.9, 1},
        RestCase{"BlockOnBlockKn1e11StaticLarge", BlockOnBlock("1e11"), 8, -2e4, 0.15, -1.6e5,
                 0.01, 0.1, 7.9, 1},
        RestCase{"FootingBeamKn1e10StaticLarge",
                 "grid 8 4;model elastic;prop dens 2000 bulk 1e8 shear 5e7;fix x y j 1;fix x i 1;"
                 "fix x i 9;struct beam begin 0.0 4.0 end 8.0 4.0 seg 8 prop 1;"
                 "struct prop 1 e 2e10 i 1e-4 area 0.01;"
                 "int 1 as from node 9 to node 1 bs from 1 5 to 9 5 kn 1e10 ks 1e10 fric 30;"
                 "struct node range 1 9 load 0 -10000;set large;solve step 20000",
                 8, 0, 0, -9e4, 0.01, -1, 9, 1},
        // The footing typed at an elevation of 300 m and at map coordinates: a single
        // precision beam keeps the digits of its displacements there.
        RestCase{"FootingBeamAt300mStaticLarge", FootingAt("0", "300", "8", "304", "1e9"), 8, 0, 0,
                 -9e4, 0.01, -1, 9, 1},
        RestCase{"FootingBeamAtMap1e4StaticLarge",
                 FootingAt("12345.678", "23456.789", "12353.678", "23460.789", "1e9"), 8, 0, 0,
                 -9e4, 0.01, 12345, 12354, 1},
        RestCase{"FootingBeamAtMap1e5StaticLarge",
                 FootingAt("123456.78", "234567.89", "123464.78", "234571.89", "1e9"), 8, 0, 0,
                 -9e4, 0.01, 123456, 123465, 1},
        // Two grids glued across unequal meshes (1 m and 2 m zones) at a UTM northing, where a
        // single-precision real is 0.5 m: every node bears the soil's weight on its own
        // stretch (rho g h = 2e5), no node taken for another's.
        RestCase{"GluedUnequalMeshesAtANorthingStaticSmall",
                 "grid 20 16;model elastic;model null j 6;model null i 11 20 j 1 5;"
                 "gen 350000,4200000 350000,4200010 350020,4200010 350020,4200000 i 1 11 j 1 6;"
                 "gen 350000,4200010 350000,4200020 350020,4200020 350020,4200010 i 1 21 j 7 17;"
                 "prop dens 2000 bulk 5e8 shear 3e8;fix x y j 1;fix x i 1;fix x i 11 j 1 6;"
                 "fix x i 21 j 7 17;int 1 aside from 1,6 to 11,6 bside from 1,7 to 21,7;"
                 "int 1 glue kn 1e10 ks 1e10;set grav 10;solve sratio 1e-5 step 40000",
                 20, -2e5, 0.02, -4e6, 0.01, 349999, 350021, 1},
        // Nodes that do not line up, stiff springs (kn 30 to 300 times the zones'): the lengths
        // carry the whole overlap where one side's nodes lie open (those of the other side
        // bear their stretches), and the forces the load.
        RestCase{"StaggeredBlockStaticLarge", StaggeredBlock(kStaticLarge), 4, 0, 0, -8e4, 0.01,
                 -1, -1, 1},
        RestCase{"StaggeredBlockDynamicLarge", StaggeredBlock(kDynamicLarge), 4, 0, 0, -8e4, 0.02,
                 -1, -1, 1},
        RestCase{"FootingBeamBetweenGridPointsStaticLarge",
                 "grid 8 4;model elastic;prop dens 2000 bulk 1e8 shear 3e7;fix x i 1;fix x i 9;"
                 "fix y j 1;struct beam begin -0.5 4 end 8.5 4 seg 8 prop 1;"
                 "struct prop 1 e 2e10 i 1e-3 area 0.1;int 1 aside from node 9 to node 1 "
                 "bside from 1 5 to 9 5;int 1 kn 1e10 ks 1e10 fric 30;set large;"
                 "struct node range 1 9 load 0 -112500;struct node 1 load 0 -56250;"
                 "struct node 9 load 0 -56250;solve step 30000",
                 8, 0, 0, -9e5, 0.01, -1, -1, 1},
        // Ends and landings by the one end rule: a frictional beam whose ends lie tolint x
        // its segment inside the grid's; a glued block 10 um above a base, its ends 1e-4 m
        // from base nodes, one inside and one outside; a bonded block landing 1 cm onto a
        // 1:1 slope with its end 1e-4 m off a base node; a glued block landing 1 mm onto a 1:5
        // slope, static large strain.
        RestCase{"FrictionalBeamEndsJustInsideStaticLarge",
                 "grid 8 4;model elastic;prop dens 2000 bulk 1e8 shear 3e7;fix x i 1;fix x i 9;"
                 "fix y j 1;struct beam begin 0.0001 4 end 7.9999 4 seg 7 prop 1;"
                 "struct prop 1 e 2e10 i 1e-3 area 0.1;int 1 aside from node 8 to node 1 "
                 "bside from 1 5 to 9 5;int 1 kn 1e10 ks 1e10 fric 30;set large;"
                 "struct node range 1 8 load 0 -114283;struct node 1 load 0 -57141.4;"
                 "struct node 8 load 0 -57141.4;solve step 30000",
                 7.9998, -1e5, 0.05, -7.9998e5, 0.01, 0.1, 7.9, 1},
        RestCase{"GluedEndsOffBaseNodesStaticSmall",
                 "config dynamic;grid 8 4;model elastic;model null j 3;model null i 3 8 j 4 4;"
                 "gen 0 0 0 2 8 2 8 0 i 1 9 j 1 3;"
                 "gen 1.9999 2.00001 1.9999 3.00001 3.9999 3.00001 3.9999 2.00001 i 1 3 j 4 5;"
                 "prop dens 2000 bulk 2e8 shear 1e8;fix x y j 1;"
                 "int 1 aside from 1 3 to 9 3 bside from 1 4 to 3 4;int 1 kn 1e9 ks 1e9 fric 0;"
                 "int 1 glue;set grav 10;set dyn off;set small;step 500",
                 2.0, 0, 0, -4e4, 0.01, 2.001, 3.999, 1},
        RestCase{"BondedLandingOnASlopeStaticLarge",
                 "config dynamic;grid 6 4;model elastic;model null j 3;model null i 4 6 j 4 4;"
                 "gen 0 0 0 2 4.5 6.5 4.5 4.5 i 1 7 j 1 3;"
                 "gen 0.7499 2.7599 0.7499 3.7599 3.1499 6.1599 3.1499 5.1599 i 1 4 j 4 5;"
                 "prop dens 2000 bulk 2e+08 shear 1e+08;fix x y j 1;"
                 "int 1 aside from 1 3 to 7 3 bside from 1 4 to 4 4;"
                 "int 1 kn 1e+07 ks 1e+07 fric 20 tbond 1e+07;set grav 10 5;set dyn off;"
                 "set large;step 800",
                 2.4 * kRoot2, 0, 0, 0, 0, 0.8, 3.1, 1},
        RestCase{"GluedLandingStaticLarge",
                 "config dynamic;grid 4 4;model elastic;model null j 3;model null i 4 4 j 4 4;"
                 "gen 1000 0 1000 2 1003 2.6 1003 0.6 i 1 5 j 1 3;"
                 "gen 1000 2.001 1000 3.001 1001.5 3.301 1001.5 2.301 i 1 4 j 4 5;"
                 "prop dens 2000 bulk 2e+09 shear 1e+09;fix x y j 1;"
                 "int 1 aside from 1 3 to 5 3 bside from 1 4 to 4 4;"
                 "int 1 kn 1e+10 ks 1e+10 fric 30;int 1 glue;set grav 10;set dyn off;"
                 "set large;solve",
                 1.5 * std::sqrt(1.04), 0, 0, -3e4 / std::sqrt(1.04), 0.01, 1000.01, 1001.49, 1},
        // A frictional block dropped 1 cm onto 8 base zones, settled by a static SOLVE in large
        // strain: it falls free at first (every zone unstrained, no ratio to measure), lands
        // and rests on its weight.
        RestCase{"FrictionalLandingStaticLarge",
                 "config dynamic;grid 8 3;model elastic;model null j 2;model null i 3 8 j 3 3;"
                 "gen 0 0 0 1 3 1 3 0 i 1 9 j 1 2;gen 0.3 1.01 0.3 2.01 2.7 2.01 2.7 1.01 i 1 3 j 3 4;"
                 "prop dens 2000 bulk 2e8 shear 1e8;fix x y j 1 2;"
                 "int 1 aside from 1 2 to 9 2 bside from 1 3 to 3 3;int 1 kn 1e9 ks 1e9 fric 30;"
                 "set grav 10;set large;set dyn off;solve step 6000",
                 2.4, -2e4, 0.05, -4.8e4, 0.01, 0.4, 2.6, 1},
        RestCase{"WallBetweenSoilBlocksKn1e11StaticLarge",
                 "grid 13 6;model elastic;prop dens 2000 bulk 1e8 shear 3e7;"
                 "gen 0 0 0 6 6 6 6 0 i 1 7 j 1 7;gen 6 0 6 6 12 6 12 0 i 8 14 j 1 7;model null i 7;"
                 "fix x i 1;fix x i 14;fix y j 1;set grav 10;struct beam begin 6 0 end 6 6 seg 6 prop 1;"
                 "struct prop 1 e 2e11 i 1e-2 area 0.1;struct node 1 fix x y r;"
                 "int 1 aside from node 1 to node 7 bside from 7 1 to 7 7 kn 1e11 ks 1e11 fric 20;"
                 "int 2 aside from node 7 to node 1 bside from 8 7 to 8 1 kn 1e11 ks 1e11 fric 20;"
                 "set large;solve step 20000",
                 0, 0, 0, -0.5 * 4 / 7.0 * 2e4 * 36, 0.06, -1, -1, 2}),
    [](const ::testing::TestParamInfo<RestCase>& info) { return std::string(info.param.name); });

// Interfaces typed far from the origin: INTERFACE warns where the program's reals round the
// joint's coordinates by more than a tenth of its segments (mura_sp at a northing of 4.2e6
// m, or an easting of 1e6 m with 1 m zones; never mura), and a glued block typed 0.1 m below
// a ceiling at an easting of 1e6 m, elevations near 0, falls in both programs: its gap is
// decided by its elevations, which the reals hold.
TEST_F(Iface, AJointFarFromTheOriginIsToldAndItsGapsDecidedByTheCoordinatesAcrossThem) {
  struct Case {
    const char* name;
    std::string script;
    bool warnsInSingle, touches;
  };
  const std::string hang =
      "config dynamic;grid 4 3;model elastic;model null j 2;"
      "gen X 0 X 1 &;X4 1 X4 0 i 1 5 j 1 2;gen X 1.1 X 2.1 &;X4 2.1 X4 1.1 i 1 5 j 3 4;"
      "prop dens 2000 bulk 2e8 shear 1e8;fix x y j 3 4;"
      "int 1 aside from 1 2 to 5 2 bside from 1 3 to 5 3;int 1 kn 1e8 ks 1e8 fric 30;"
      "int 1 glue;set grav 10;set STEPPING;set dyn off;step 2000";
  const auto at = [&](const std::string& x, const std::string& x4, const std::string& mode) {
    std::string s = hang;
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"X4", x4}, {"X", x},
                                   {"STEPPING", mode}})
      for (size_t k = s.find(from); k != std::string::npos; k = s.find(from, k + to.size()))
        s.replace(k, from.size(), to);
    return s;
  };
  const Case cases[] = {
      {"1e6 small", at("1000000", "1000004", "small"), true, false},
      {"1e6 large", at("1000000", "1000004", "large"), true, false},
      {"1e5 small", at("100000", "100004", "small"), false, false},
      {"origin large", at("0", "4", "large"), false, false},
      {"northing", "grid 2 3;model elastic;model null j 2;"
                   "gen 350000,4200000 350000,4200001 350002,4200001 350002,4200000 j 1 2;"
                   "gen 350000,4200001 350000,4200002 350002,4200002 350002,4200001 j 3 4;"
                   "int 1 aside from 1,2 to 3,2 bside from 1,3 to 3,3;int 1 glue kn 1e10 ks 1e10",
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run("new");
    const std::string out = Run("set beep off;" + c.script);
    ASSERT_EQ(errs.ierlst, 0) << out;
    EXPECT_EQ(out.find("too far from the origin") != std::string::npos, c.warnsInSingle && !kDoubleBuild)
        << out;
    double len = 0;
    for (int side = 0; side < 2; ++side)
      for (int32_t n = IA()[Record(1) + irw::HEADA + side]; n != 0; n = IA()[n + inw::NEXT])
        len += A()[n + inw::LEN];
    if (c.touches) continue;
    EXPECT_EQ(len, 0) << "the block 0.1 m below the ceiling touches it";
    EXPECT_LT(GpWord(3, 1, gw::YDISP), -1.0) << "the block falls";
  }
}

// A soil column 2 mm from a wall (it bulges 1 mm towards it) across a stiff frictional
// joint (kn 1e11, 300 times the zones' stiffness) that never closes: settled in static large strain it takes about the
// steps of small strain (a node that comes within the tolerance of the wall takes part of
// a full contact's stiffness into its mass), to the same displacements, and the joint stays
// open.
TEST_F(Iface, AJointThatNeverClosesCostsTheSettleLittle) {
  const std::string column =
      "config dynamic;grid 6 12;model elastic;model null i 5;gen 0 0 0 6 2 6 2 0 i 1 5 j 1 13;"
      "gen 2.002 0 2.002 6 2.502 6 2.502 0 i 6 7 j 1 13;prop dens 2000 bulk 1e8 shear 3e7;"
      "fix x y j 1;fix x y i 6 7;fix x i 1;int 1 aside from 5 1 to 5 13 bside from 6 1 to 6 13;"
      "int 1 kn 1e11 ks 1e11 fric 20;set grav 10;set dyn off;";
  int32_t steps[2] = {};
  double ux[2] = {}, uy[2] = {};
  for (int k = 0; k < 2; ++k) {
    Run("new");
    Run("set beep off;" + column + (k == 0 ? "set small;" : "set large;") +
        "solve sratio 1e-3 step 100000;solve sratio 1e-5 step 100000");
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    steps[k] = sc.ncycle;
    ux[k] = GpWord(5, 13, gw::XDISP);
    uy[k] = GpWord(5, 13, gw::YDISP);
    for (int side = 0; side < 2; ++side)
      for (int32_t n = IA()[Record(1) + irw::HEADA + side]; n != 0; n = IA()[n + inw::NEXT])
        EXPECT_EQ(A()[n + inw::LEN], 0) << "the joint stays open";
  }
  EXPECT_LT(steps[1], 2 * steps[0]) << "large strain " << steps[1] << ", small " << steps[0];
  EXPECT_NEAR(uy[1] / uy[0], 1.0, 0.01);
  EXPECT_NEAR(ux[1] / ux[0], 1.0, 0.02);
}

// The staggered block of StaggeredBlock*, settled, then pushed sideways by a gravity
// tilted to give 0.9 and 1.1 of its cohesive strength, c x 4 m (frictionless): it holds at
// 0.9 (an elastic shear of millimetres) and slides at 1.1, in static and dynamic large
// strain: its lengths carry the whole overlap, and so does its cohesion.
TEST_F(Iface, AStaggeredCohesiveJointHoldsBelowItsStrengthAndSlidesAbove) {
  struct Case {
    const char* stepping;
    const char* push;
    double ratio;
  };
  const Case cases[] = {
      {kStaticLarge, "solve step 20000", 0.9}, {kStaticLarge, "solve step 20000", 1.1},
      {kDynamicLarge, "solve dytime 2.0", 0.9}, {kDynamicLarge, "solve dytime 2.0", 1.1},
      // settled in small strain, pushed in large: the block's trailing end node lies open
      // over the base's last segment under it, whose far node lies beyond the block
      {"set dyn off;set small;solve step 20000", "set large;solve step 20000", 0.6},
      {"set dyn off;set small;solve step 20000", "set large;solve step 20000", 0.9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stepping) + " at " + std::to_string(c.ratio));
    Run("new");
    Run("set beep off;" + StaggeredBlock(c.stepping));
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    // Weight 8e4 N; sideways g h with 2000 x 4 x h = ratio x 1e4 x 4.
    Run("ini xdisp 0 ydisp 0;" + TiltedGravity(c.ratio * 4e4 / 8e3) + ";" + c.push);
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    double x = 0;
    for (int i = 1; i <= 5; ++i) x += GpWord(i, 5, gw::XDISP) / 5;
    if (c.ratio < 1) EXPECT_LT(x, 5e-3) << "holds";
    else EXPECT_GT(x, 1e-2) << "slides";
    if (c.ratio > 1) continue;
    const double sum = LengthSum(Record(1));
    EXPECT_NEAR(sum / 4.0, 1.0, 0.02) << "lengths after the push sum to " << sum;
  }
}

// A 4 m block of 5 zones on a base of 1 m zones, frictional (friction 30, kn 1e9), its ends
// on base nodes, settled in small strain, then pushed in static large strain at 0.6 of tan
// 30 x its weight: its ends move on past the base nodes under them by less than the
// tolerance of a segment and the end pairs part. The end node of the block keeps its base
// node's quarter: it holds, on lengths that sum to the overlap.
TEST_F(Iface, AFrictionalBlockPushedPastItsEndPairsKeepsItsOverlap) {
  Run("set beep off;config dynamic;grid 8 7;model elastic;prop dens 2000 bulk 1e8 shear 5e7;"
      "gen 0 0 0 3 8 3 8 0 j 1 4;gen 2 3 2 4 6 4 6 3 i 1 6 j 5 8;model null j 4;"
      "model null i 6 8 j 5 7;fix x y j 1;fix x i 1 j 1 4;fix x i 9 j 1 4;"
      "int 1 as from 1 4 to 9 4 bs from 6 5 to 1 5;int 1 kn 1e9 ks 1e9 fric 30;"
      "set grav 10;set small;set dyn off;solve step 10000");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  // Weight 8e4 N; sideways g h with 2000 x 4 x h = 0.6 x tan 30 x 8e4.
  Run(TiltedGravity(0.6 * std::tan(std::acos(-1.0) / 6) * 10) + ";set large;solve step 20000");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  double x = 0;
  for (int i = 1; i <= 6; ++i) x += GpWord(i, 5, gw::XDISP) / 6;
  EXPECT_LT(x, 2e-3) << "holds";
  const double sum = LengthSum(Record(1));
  EXPECT_NEAR(sum / 4.0, 1.0, 0.02) << "lengths after the push sum to " << sum;
}

// A footing of 8 segments past both ends of a base of 8 zones (x -0.5 to 8.5), its weight
// 11.25 kN/m on a cohesive joint of kn 3e10 (friction 0, cohesion 1e4), settled in small
// strain, then tilted in dynamic large strain over a second to a push of 0.9 x c x 8 m under
// mass damping: it holds, rocking, and comes to rest on the joint. Its end nodes open and
// close as it rocks, and their stretches go to the nodes that bear: the normal force is the
// weight, 1.0125e5 N, and the lengths sum to the overlap at 2, 4 and 6 s.
TEST_F(Iface, ARockingFootingPastBothEndsComesToRestOnAStiffJoint) {
  Run("set beep off;config dynamic;grid 8 3;model elastic;prop dens 2000 bulk 1e8 shear 5e7;"
      "gen 0 0 0 3 8 3 8 0;fix x y j 1;fix x i 1;fix x i 9;"
      "struct beam begin -0.5 3 end 8.5 3 seg 8 prop 1;"
      "struct prop 1 e 2e10 i 1e-3 area 0.1 dens 11250;"
      "int 1 as from node 9 to node 1 bs from 1 4 to 9 4;int 1 kn 3e10 ks 3e10 fric 0 coh 1e4;"
      "set grav 10;set small;set dyn off;solve step 10000;"
      "set large;set dyn on;set dy_damp rayleigh 0.5 10 mass");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  // 0.9 x 1e4 x 8 m over the footing's mass, 1125 kg/m x 9 m, in four steps over a second.
  const double gx = 0.9 * 1e4 * 8 / (1125.0 * 9);
  for (int k = 1; k <= 4; ++k) {
    char grav[96];
    std::snprintf(grav, sizeof grav, "set grav %.6g %.6g;solve dytime %g", std::hypot(10.0, gx * k / 4),
                  std::atan2(gx * k / 4, 10.0) * 180 / std::acos(-1.0), k / 4.0);
    Run(grav);
  }
  const int32_t ir = Record(1);
  ASSERT_NE(ir, 0);
  for (const char* t : {"2", "4", "6"}) {
    Run(std::string("solve dytime ") + t);
    ASSERT_EQ(errs.ierlst, 0) << s.Output();
    double sum = 0, fn = 0;
    for (int side = 0; side < 2; ++side)
      for (int32_t n = IA()[ir + irw::HEADA + side]; n != 0; n = IA()[n + inw::NEXT]) {
        sum += A()[n + inw::LEN];
        fn -= A()[n + inw::FN];
      }
    EXPECT_NEAR(sum / 8.0, 1.0, 0.02) << "lengths at " << t << " s";
    EXPECT_NEAR(fn / -1.0125e5, 1.0, 0.01) << "normal force at " << t << " s";
  }
}

// The bonded block of GluedEndsInsideStaticLarge on a soft joint (kn 3e6) whose tension bond
// is the joint stress at g = 10, settled in static large strain under gravity raised in
// steps: every bond holds at 2 % below the strength, and the 8 bonds of the overlap (all but
// the ceiling's end nodes, 0.14 mm beyond the block's) break at 2 % above it.
TEST_F(Iface, BondedEndsInsideHoldBelowTheirStrengthInStaticLargeStrain) {
  const auto broken = [&] {
    int n = 0;
    for (int side = 0; side < 2; ++side)
      for (int32_t k = IA()[Record(1) + irw::HEADA + side]; k != 0; k = IA()[k + inw::NEXT])
        if (IA()[k + inw::BOND] != 1) ++n;
    return n;
  };
  std::string stages;
  for (const char* g : {"5", "8", "9.2", "9.6", "9.8"})
    stages += std::string("set grav ") + g + ";solve step 4000;";
  Run("set beep off;" + kEndsInside + "int 1 kn 3e6 ks 3e6 tbond 10000;set large;set dyn off;" + stages);
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  EXPECT_EQ(broken(), 0) << "at 2 % below the strength";
  Run("set grav 10.2;solve step 4000");
  ASSERT_EQ(errs.ierlst, 0) << s.Output();
  EXPECT_EQ(broken(), 8) << "at 2 % above the strength: the bonds of the overlap break";
}

}  // namespace
