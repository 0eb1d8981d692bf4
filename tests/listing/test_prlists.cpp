// PRINT of zone properties, tables, interfaces, attached grid points, fluid constants and
// labels. Interface, attach and label records are written into the main array by hand.
#include <cstring>
#include <string>
#include <vector>

#include "frame/alloc.h"
#include "frame/program.h"
#include "grid/grid_fixture.h"
#include "grid/recaddr.h"
#include "interface/attach.h"
#include "interface/interface.h"
#include "listing/listing.h"
#include "plot/label.h"

namespace {

// Builds linked records by hand in the two views of the main array, A() for reals and IA() for
// integers, then compares the printed text with literal listings. A block comes from Get as an
// offset, its fields are written at offset plus a word constant, and the mp pointers are the list
// heads that PRINT starts from. Interface must run before Node, which needs its offset. Words that
// the helpers leave unset are expected to be zero, since they end lists and print as 0 or no.
class PrintLists : public GridTest {
 protected:
  // Takes n words through GETMEM and returns their offset, which callers add to the field
  // constants.
  int32_t Get(int32_t n) {
    int32_t r = 0;
    GETMEM(A(), IA(), n, r);
    // Offset 0 stands for no record, both as the end of a list and as an empty tail, so a real
    // block must never have it. EXPECT records the failure but lets the test go on.
    EXPECT_NE(r, 0);
    return r;
  }
  // An interface with the id, glued, linked at the head of the list.
  int32_t Interface(int32_t id) {
    const int32_t r = Get(irw::SIZE);
    // The old head is saved in the new record before mp.intpnt is overwritten; in the other order
    // the record would link to itself and the rest of the list would be lost.
    IA()[r + irw::NEXT] = mp.intpnt;
    mp.intpnt = r;
    IA()[r + irw::ID] = id;
    A()[r + irw::FRIC] = 30;
    A()[r + irw::TANDIL] = 1;  // 45 degrees
    A()[r + irw::COH] = 2;
    A()[r + irw::KS] = 1e9;
    A()[r + irw::KN] = 2e9;
    IA()[r + irw::FLAGS] = irw::GLUED;
    return r;
  }
  // Appends a node to side (0 A, 1 B); tail is the running tail of that side.
  int32_t Node(int32_t r, int side, int32_t& tail, int32_t i, int32_t j, double fn, double fs,
               double len) {
    const int32_t n = Get(inw::SIZE);
    // A tail of 0 means the side is still empty, so the node becomes the list head of its side;
    // otherwise it is linked behind the last node. The caller must therefore start each side of
    // each interface with a tail of 0.
    if (tail == 0)
      IA()[r + (side == 0 ? irw::HEADA : irw::HEADB)] = n;
    else
      IA()[tail + inw::NEXT] = n;
    tail = n;
    IA()[n + inw::I] = i;
    IA()[n + inw::J] = j;
    A()[n + inw::FN] = Real(fn);
    A()[n + inw::FS] = Real(fs);
    A()[n + inw::NY] = 1;
    A()[n + inw::LEN] = Real(len);
    return n;
  }
  // A label record at the head of the list; the text packed 4 characters per entry.
  void Label(int32_t kind, int32_t id, const std::string& text, double x1 = 0, double y1 = 0,
             double x2 = 0, double y2 = 0) {
    const int32_t r = Get(lbw::SIZE);
    // Labels go in at the head, so the list runs from the newest to the oldest.
    IA()[r + lbw::LINK] = mp.ilbpnt;
    mp.ilbpnt = r;
    IA()[r + lbw::KIND] = kind;
    IA()[r + lbw::ID] = id;
    A()[r + lbw::X1] = Real(x1);
    A()[r + lbw::Y1] = Real(y1);
    A()[r + lbw::X2] = Real(x2);
    A()[r + lbw::Y2] = Real(y2);
    std::string t = text;
    // Padding with blanks fills the whole text field, so the packing loop below never reads past
    // the end of the string. A longer text is cut here.
    t.resize(lbw::TEXTCHARS, ' ');
    for (int32_t w = 0; w < lbw::TEXTCHARS / 4; ++w) {
      uint32_t v = 0;
      // Going from the fourth character down to the first leaves the first one in the lowest byte:
      // "Stre" gives 0x65727453, with S (0x53) lowest. The unsigned types keep the shift and the
      // OR free of sign extension.
      for (int c = 3; c >= 0; --c) v = (v << 8) | static_cast<unsigned char>(t[4 * w + c]);
      IA()[r + lbw::TEXT + w] = static_cast<int32_t>(v);
    }
    // The length is that of the text as given, without the padding.
    IA()[r + lbw::LEN] = static_cast<int32_t>(text.size());
  }
};

TEST_F(PrintLists, PropertyShowsDashForModelsWithoutItAndBlankInNullZones) {
  s.Run("grid 3 1");
  s.Run("model elastic i=1");
  s.Run("model mohr i=2");
  // Zone 1 is elastic and has no cohesion, so it shows a dash; zone 2 is mohr and shows 2.500;
  // zone 3 has no model and stays blank. Both models have shear, so 7.000 appears twice.
  s.Run("prop cohesion 2.5 shear 7 i=1,2");
  EXPECT_EQ(Out("print cohesion"), JoinLines({"    cohesion", "", "     I   1        2        3", "  J",
                                          "   1       -      2.500", "", ""}));
  EXPECT_NE(Out("print shear").find("   1     7.000    7.000\n"), std::string::npos);
}

// A plug-in zone gives its property through the model instance, and "state" its state bits.
TEST_F(PrintLists, PluginModelsThroughTheirPropertyService) {
  s.Run("grid 3 1");
  s.Run("model finn i=1");
  s.Run("model mohr i=2");
  s.Run("prop friction 30 i=1,2");
  EXPECT_NE(Out("print friction").find("10^  1)\n\n     I   1        2        3\n  J\n"
                                       "   1     3.000    3.000\n"),
            std::string::npos);
  // The PROPS word of the zone holds an offset into the main array, and the second word of that
  // block is what "print state" shows for the plug-in zone. The mohr zone beside it shows 0.000.
  IA()[IA()[GPREC(1, 1) + gw::PROPS] + 1] = 5;
  EXPECT_NE(Out("print state").find("\n   1     5.000    0.000\n"), std::string::npos)
      << Out("print state");
}

TEST_F(PrintLists, FamilyNeedsItsConfiguration) {
  // No CONFIG command is given, so the flow properties must fail with 78 and spec_heat with 86,
  // while cohesion needs no configuration and gives 0.
  Build(2, 1);
  const struct {
    const char* line;
    int code;
  } cases[] = {
      {"print porosity", 78}, {"print k11", 78}, {"print fastflow", 78}, {"print spec_heat", 86},
      {"print permeability", 4}, {"print cohesion", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Code(c.line), c.code) << c.line;
  const std::string o = Out("print porosity");
  EXPECT_NE(o.find(" *** Grid has not been configured for FLOW\n"
                   "      - use CONFIG GWFLOW or TPFLOW when starting run\n"),
            std::string::npos)
      << o;
  EXPECT_EQ(o.find("porosity"), std::string::npos);  // no table
}

TEST_F(PrintLists, FluidPropertiesAndSwitchesUnderGwflow) {
  s.Run("config gwflow");
  s.Run("grid 3 1");
  s.Run("model elastic i=1,2");
  // Permeability is the mean of k11 and k22: (1e-10 + 3e-10) / 2 = 2e-10, printed as 2.000 under
  // the factor 10^-10. Zone 3 has no model and stays blank.
  s.Run("prop k11 1e-10 k22 3e-10 porosity 0.25 i=1,2");
  EXPECT_EQ(Out("print permeability"),
            JoinLines({"    permeability     (multiply values below by 10^-10)", "",
                   "     I   1        2        3", "  J", "   1     2.000    2.000", "", ""}));
  EXPECT_NE(Out("print porosity").find("   1     2.500    2.500\n"), std::string::npos);
  // A switch shows its setting in every zone with a fluid model (nfunstep 10 by default).
  EXPECT_NE(Out("print nfunstep").find("10^  1)\n\n     I   1        2        3\n  J\n"
                                       "   1     1.000    1.000\n"),
            std::string::npos);
}

TEST_F(PrintLists, Tables) {
  Build(1, 1);
  s.Run("table 1 1 2 3 4");
  // Numbers after the table id are x, y pairs, here (-1.5, 0), (0, 10) and (2, 20), which give the
  // extents -1.5 to 2 and 0 to 20. The summary lists this newer table before table 1.
  s.Run("table 3 -1.5 0 0 10 2 20");
  const std::string head =
      "   Table      Size     Min X       Max X        Min Y       Max Y\n"
      "   -----      ----  ----------- -----------  ----------- -----------\n";
  EXPECT_EQ(Out("print table"), head +
                                    "       3         3   -1.500E+00   2.000E+00    0.000E+00   2.000E+01\n"
                                    "       1         2    1.000E+00   3.000E+00    2.000E+00   4.000E+00\n\n");
  EXPECT_EQ(Code("print table 7"), 91);
  EXPECT_NE(Out("print table 7").find(" *** Requested table does not exist"), std::string::npos);
  // The word after the table number starts another PRINT item, so one command gives both listings.
  // The comparison stops at the memory heading, and of that part only the presence of one line is
  // checked.
  const std::string o = Out("print table 3 memory");
  EXPECT_EQ(o.substr(0, o.find(" MURA memory:")),
            JoinLines({" Table     3", " -----------", "        Segment       X           Y",
                   "        -------  ----------- -----------",
                   "           1      -1.500E+00   0.000E+00",
                   "           2       0.000E+00   1.000E+01",
                   "           3       2.000E+00   2.000E+01"}));
  EXPECT_NE(o.find("      Bytes used      ="), std::string::npos);
}

TEST_F(PrintLists, TableWithoutPointsShowsTheStartingExtents) {
  Build(1, 1);
  s.Run("table 2 0 0");
  // Erasing leaves the table in the list with size 0. The extents then keep their starting values,
  // a minimum of 1e20 and a maximum of -1e20, which any ordinary point would replace.
  s.Run("table 2 erase");
  EXPECT_NE(Out("print table").find(
                "       2         0    1.000E+20  -1.000E+20    1.000E+20  -1.000E+20\n"),
            std::string::npos);
}

TEST_F(PrintLists, Interfaces) {
  Build(3, 2);
  const int32_t r1 = Interface(1);
  int32_t ta = 0, tb = 0;
  // Stresses print as minus force over length: -10 / 2 = -5 and -4 / 2 = -2. The second node has
  // length 0 and must print 0 instead of a division by zero.
  Node(r1, 0, ta, 1, 2, 10, 4, 2);
  Node(r1, 0, ta, 2, 2, 10, 4, 0);
  const std::vector<std::string> one = {
      " Interface  1", " ------------",
      "  Friction  dilation  cohesion        ks        kn    t-bond s-b ratio glu bslp",
      " 3.000E+01 4.500E+01 2.000E+00 1.000E+09 2.000E+09 0.000E+00 0.000E+00 yes   no",
      "                   Side-A", "                   ------",
      "   i  j  normal str   shear str slip bond       unit normal          length",
      "   1  2  -5.000E+00  -2.000E+00   no   no   0.000E+00   1.000E+00   2.000E+00",
      "   2  2   0.000E+00   0.000E+00   no   no   0.000E+00   1.000E+00   0.000E+00",
      "                   Side-B", "                   ------", "    --- fixed ---"};
  EXPECT_EQ(Out("print interface"), JoinLines(one) + "\n");
  // An id that matches no interface is not an error: just the closing blank line is printed.
  EXPECT_EQ(Out("print interface 9"), "\n");
  EXPECT_EQ(Code("print interface 9"), 0);

  // A second interface with a side of beam nodes: each listed by number, in list order.
  const int32_t r2 = Interface(2);
  // Assigning the flags, not adding to them, drops GLUED, so the table shows no for glu and yes
  // for bslp.
  IA()[r2 + irw::FLAGS] = irw::BSLIP;
  IA()[r2 + irw::BEAMB] = 1;
  ta = tb = 0;
  // Here -3 / 1.5 = -2 and 1 / 1.5 = 0.6667, so a negative shear force prints as a positive
  // stress.
  const int32_t n = Node(r2, 1, tb, 17, 0, 3, -1, 1.5);
  IA()[n + inw::SLIP] = 1;
  IA()[n + inw::BOND] = 1;
  Node(r2, 1, tb, 18, 0, 0, 0, 1);  // in contact without force
  const std::string o = Out("print iface 1 2");
  // Interface 1 comes first although interface 2 is now at the head of the list.
  EXPECT_EQ(o.substr(0, JoinLines(one).size()), JoinLines(one));
  EXPECT_NE(o.find("0.000E+00  no  yes\n"), std::string::npos);  // interface 2: bslip only
  EXPECT_NE(o.find("\n    --- fixed ---\n                   Side-B\n                   ------\n"
                   "   node  normal str"),
            std::string::npos)
      << o;
  EXPECT_NE(o.find("\n     17  -2.000E+00   6.667E-01  yes  yes"), std::string::npos) << o;
  EXPECT_NE(o.find("\n     18   0.000E+00   0.000E+00   no   no"), std::string::npos) << o;
  EXPECT_EQ(Out("print iface 2").find(" Interface  1"), std::string::npos);
}

TEST_F(PrintLists, AttachedGridPoints) {
  Build(9, 1);
  EXPECT_EQ(Out("print attach"), "\n");
  // The first record is a group of eight members chained in order; six fit on a printed line, so
  // the last two go on the next.
  const int32_t g = Get(atw::SIZE);
  int32_t tail = 0;
  for (int i = 1; i <= 8; ++i) {
    const int32_t m = Get(amw::SIZE);
    IA()[m + amw::GP] = GPINDEX(i, 1);
    if (tail == 0)
      IA()[g + atw::MEMBERS] = m;
    else
      IA()[tail + amw::LINK] = m;
    tail = m;
  }
  // The second record has no member list but a slave point and its two masters, and prints in the
  // other form.
  const int32_t t = Get(atw::SIZE);
  IA()[g + atw::LINK] = t;
  IA()[t + atw::SLAVE] = GPINDEX(10, 2);
  IA()[t + atw::M1] = GPINDEX(9, 2);
  IA()[t + atw::M2] = GPINDEX(10, 1);
  mp.iatpnt = g;
  prg.ncols = 132;  // a line of six is 87 characters wide
  const std::string out = Out("print attach");
  // The width goes back to 80 so that later listings are not laid out for 132 columns.
  prg.ncols = 80;
  EXPECT_EQ(out,
            JoinLines({" The following grid-points are attached together ...",
                   " (   1,   1) to (   2,   1) to (   3,   1) to (   4,   1) to (   5,   1) to (   6,   1)",
                   " (   7,   1) to (   8,   1)",
                   " (  10,   2) slaved to (   9,   2) and (  10,   1)", ""}));
}

// No command runs first, so these are the starting values: zeros, except the Biot coefficient of
// 1.
TEST_F(PrintLists, FluidConstants) {
  EXPECT_EQ(Out("print fluid"), JoinLines({" water properties:", "   bulk modulus of water =   0.0000E+00",
                                       "   groundwater density   =   0.0000E+00",
                                       "   fluid tension limit   =   0.0000E+00",
                                       "   Biot coefficient      =   1.0000E+00", ""}));
}

TEST_F(PrintLists, Labels) {
  const std::string head = "item     label\n" + std::string(78, '-') + "\n";
  EXPECT_EQ(Out("print label"), head + "\n");
  // Kind 9 is skipped without a line of its own. The others print newest first: kind 2 as hist, 1
  // as table and 7 as line, which shows its end points instead of a text.
  Label(9, 1, "never listed");
  Label(7, 3, "", 1, 2, -3, 4.5);
  // The digits begin at character 71 and must not appear in the listing, nor the blanks before
  // them.
  Label(1, 12, "Stress path" + std::string(59, ' ') + "0123456789");
  Label(2, 4, "history four");
  EXPECT_EQ(Out("print label"),
            head + "hist   4 history four\n"
                   "table 12 Stress path\n"
                   "line   3   1.0000E+00  2.0000E+00 -3.0000E+00  4.5000E+00\n\n");
}

}  // namespace
