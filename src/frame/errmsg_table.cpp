// The message table of the error reporter. Placeholders: {T20}/{T30} the token last
// examined (cut to 20/30 characters), {L3}/{L8} lstarg in 3/8 columns, {I3}{J3}/{I4}{J4}
// the zone or grid point, {S40} the file name in strarg, {M68} the movie file name,
// {R9}/{V9} the bytes required/available. An empty list: no message of its own.
#include "frame/errmsg_table.h"

#include <array>
#include <string_view>

#include "frame/errcodes.h"

namespace {

// A row made only of types that can exist at compile time: the views point at string literals,
// which last for the whole run, and nothing is allocated. This lets the checks below read the
// table in the compiler. ErrorMessage holds a vector of strings and could not serve as a constexpr
// table, so the rows are converted to it at run time.
struct MessageRow {
  // The key of the row. Lookups compare this number and never use the row's position, because the
  // numbers have gaps: the row after 217 is 219.
  int32_t code;
  // Three lines is the most a message can have; rows 149 and 162 use them all, and a fourth text
  // would not compile. Texts left out become empty views. An empty first line marks a row without
  // a message, so a message has to start in the first place.
  std::array<std::string_view, 3> lines;  // unused lines empty
};

constexpr MessageRow kRows[] = {
      {1, {" *** Command not recognized - type help for list"}},
      {2, {" *** Bad integer ... {T20}"}},
      {3, {" *** Bad number ... {T20}"}},
      {4, {" *** Bad keyword ... {T30}"}},
      {5, {" *** Cannot re-define grid at this stage.", "     Type \"new\" to start a new problem"}},
      {6, {" *** End of file"}},
      {7, {" *** Error reading input"}},
      {8, {" *** Missing parameter (number{L3})"}},
      {9, {" *** Memory overflow"}},
      {10, {" *** Too many zones"}},
      {11, {" *** One of the models given above must be specified"}},
      {12, {" *** Grid is not yet specified"}},
      {13, {}},
      {14, {" *** Particle does not map into any zone"}},
      {15, {" *** Zero or negative density in one or more zones"}},
      {16, {" *** Cannot open file {S40}"}},
      {17, {" *** Error accessing file {S40}"}},
      {18, {" *** Saved state was created by a different version of MURA"}},
      {19, {" *** I/O error on scratch file"}},
      {20, {" *** Missing filename"}},
      {21, {" *** Bad geometry ... impossible to continue: zone{I4},{J4}"}},
      {22, {" *** Bad i-j range given"}},
      {23, {" *** Bad contour interval"}},
      {24, {}},
      {25, {" *** Table out of range"}},
      {26, {" *** The joint friction angle cannot be 90 degrees"}},
      {27, {" *** Bad properties for anisotropic model ***", "     - It may be necessary to change problem units"}},
      {28, {" *** One or more moduli specified", "     not appropriate for anisotropic model"}},
      {29, {" *** Not enough memory for this model"}},
      {30, {}},
      {31, {" *** Specified (i,j) not a zone"}},
      {32, {" *** Bad connectivity - boundary is split"}},
      {33, {" *** Line segment has zero length"}},
      {34, {" *** Ratio cannot be zero or negative"}},
      {35, {" *** Missing BEGIN keyword"}},
      {36, {" *** Missing END keyword"}},
      {37, {" *** Structural element properties undefined for at least one element"}},
      {38, {" *** Zero length"}},
      {39, {" *** History traces have all been RESET"}},
      {40, {" *** History trace# specified does not exist"}},
      {41, {" *** Error in reading history files"}},
      {42, {" *** Cannot continue re-zoning: bad geometry", "     Zone {I4},{J4}"}},
      {43, {" *** Zero or negative radius"}},
      {44, {}},
      {45, {}},
      {46, {" *** Non-existent node specified -{L8}"}},
      {47, {" *** Need X, Y or R after FIX keyword"}},
      {48, {" *** New node ... must give coordinates"}},
      {49, {}},
      {50, {}},
      {51, {" *** Start of segment is not on a boundary"}},
      {52, {" *** End of segment is not on a boundary"}},
      {53, {" *** Number of boundary segments on either side", "     must be equal, or in an integral ratio"}},
      {54, {" *** ATTACHed point ({I3},{J3}) cannot be connected to a structural node"}},
      {55, {" *** Two points in table coincide"}},
      {56, {}},
      {57, {" *** Scanline number must be from 1 to 5"}},
      {58, {" *** Window x or y co-ordinates equal"}},
      {59, {" *** No Path specifier (blank string)"}},
      {60, {" *** Filename is greater than 8 characters"}},
      {61, {" *** Illegal character in extension"}},
      {62, {" *** Illegal character in filename"}},
      {63, {" *** Bad device specifier"}},
      {64, {" *** Extension is longer than 3 characters"}},
      {65, {" *** Extension without filename"}},
      {66, {" *** Missing directory or filename"}},
      {67, {" *** File not found"}},
      {68, {" *** Path not found"}},
      {69, {" *** Too many files open"}},
      {70, {" *** Access denied - file already exists"}},
      {71, {" *** Invalid handle"}},
      {72, {" *** Invalid access code"}},
      {73, {" *** File length <=0"}},
      {74, {" *** All bytes not written (disk full?)"}},
      {75, {" *** Not same device"}},
      {76, {" *** CONFIG must be done before grid is specified"}},
      {77, {" *** CONFIG has already been specified"}},
      {78, {" *** Grid has not been configured for FLOW", "      - use CONFIG GWFLOW or TPFLOW when starting run"}},
      {79, {" *** Porosity cannot be zero or negative"}},
      {80, {" *** Color scale # is not available"}},
      {81, {" *** Mech. time step too large for given properties"}},
      {82, {}},
      {83, {" *** Failed attempt to sort table - input in correct order"}},
      {84, {" *** x must be positive for axisymmetric problem:{I4},{J4}"}},
      {85, {" *** Problem too large for implicit solution"}},
      {86, {" *** Grid has not been configured for THERMAL", "    - use CONFIG THERMAL when starting run"}},
      {87, {}},
      {88, {" *** No file open to receive plot for printer", "    - use SET OUTPUT = filename before plotting"}},
      {89, {" *** PLANE STRESS must be specified via the", "     CONFIG P_STRESS command when starting run"}},
      {90, {" *** This function not available on this machine"}},
      {91, {" *** Requested table does not exist"}},
      {92, {}},
      {93, {" *** Plane stress only for elastic/anisotropic", "and strain softening models"}},
      {94, {" *** Structural logic may not be used with axisymmetry"}},
      {95, {" *** Gravity must be non-zero for head plot"}},
      {96, {}},
      {97, {" *** Unknown colour order ... {T20}"}},
      {99, {" *** WIPP law requires CONFIG THERMAL"}},
      {100, {" *** Axisymmetry not available for anisotropic,", "     ubiquitous joint or strain-softening model"}},
      {102, {" *** Command not appropriate for used CONFIGuration"}},
      {103, {" *** Movie only works for Intel machine under DOS in VGA mode"}},
      {104, {" *** Terminated by ESCape"}},
      {105, {" *** Line segment must have at least 2 points"}},
      {106, {" *** TALO execution error"}},
      {107, {" *** ID number Required for Structural Line Plot"}},
      {108, {" *** EXTRA variable ID number out of range"}},
      {109, {" *** This command cannot be used from TALO function"}},
      {110, {" *** Free-field boundaries must be vertical"}},
      {111, {}},
      {112, {" *** Mass damping too high"}},
      {113, {}},
      {114, {}},
      {115, {" *** Bad damping frequency"}},
      {116, {}},
      {117, {" *** Grid has not been configured for DYNAMIC", "    - use CONFIG DYNAMIC when starting run"}},
      {118, {" *** Fill plots not available in HP Plotter Mode"}},
      {119, {" *** Recursive use of COMMANDS within TALO"}},
      {120, {" *** IEB already exists"}},
      {121, {" *** Cannot match given circle with boundary"}},
      {122, {" *** At least 1 gridpoint is not on circle: ({I4},{J4})"}},
      {123, {" *** Bad bulk and/or shear modulus"}},
      {124, {" *** IEB may not be used in axisymmetric mode"}},
      {125, {" *** Bad zone properties, geometry or model near IEB"}},
      {126, {" *** Bad properties for plasticity model"}},
      {128, {" *** Bad combination of PLOT FAIL keywords"}},
      {129, {}},
      {130, {" *** Grid has not been configured for CREEP", "    - use CONFIG CREEP when starting run"}},
      {131, {" *** Bad window dimensions"}},
      {132, {" *** Must Specify Range When Using APPLY REMOVE Command"}},
      {133, {" *** Node number already assigned"}},
      {134, {" *** Node not connected to beam element -{L8}"}},
      {135, {" *** Continuous chain of beams does not connect nodes"}},
      {136, {" *** Use APPLY command"}},
      {137, {" *** Use INTERIOR command"}},
      {138, {" *** Range must include at least 2 gridpoints"}},
      {139, {" *** Use FF=1 for l.h.s free-field, or FF=2 for r.h.s."}},
      {140, {" *** 3d_damping requires free-field"}},
      {141, {" *** Gridpoints connected to free-field must have", "     boundary conditions in x,y coordinate system"}},
      {142, {" *** Cannot APPLY different local axes conditions to", "     a group of ATTACHed gridpoints"}},
      {143, {" *** Cannot Currently Slave in Rotation"}},
      {144, {" *** Must Specify Master Node Number"}},
      {145, {" *** Cannot Slave/Master Interior Cable Nodes"}},
      {146, {" *** Table must have at least two points to input as history"}},
      {147, {" *** Cannot Use Input History as X-Axis"}},
      {148, {" *** Cannot Apply Output History"}},
      {149, {" *** Fluid modulus or permeability is zero;", "       Either a) give non-zero values, or", "              b) set FLOW=OFF"}},
      {150, {" *** Zero pore volume in one or more zones"}},
      {151, {" *** More than 2 beams connected to node -{L8}"}},
      {152, {" *** Node number(s) must not be zero"}},
      {153, {" *** Creep and dynamic time-steps are both active"}},
      {154, {" *** Cannot couple axisymmetry and plane stress"}},
      {155, {" *** Specified next-node is not a neighbor"}},
      {156, {" *** Cannot SET both thermal and flow ON"}},
      {157, {" *** Structural support not found"}},
      {158, {" *** Structural support not created", "     Cannot find boundary"}},
      {159, {" *** Free-field can only be used with SET DYN ON"}},
      {160, {" *** Quiet boundaries can only be used with SET DYN ON"}},
      {161, {" *** No properties exist for this property number"}},
      {162, {" *** Not enough space on drive to save", "     {R9} bytes are required", "     {V9} bytes are available"}},
      {163, {" *** Invalid drive specification"}},
      {164, {" *** Element number interval not accepted"}},
      {165, {" *** Out of plane stress violates the tensile failure", "     criterion for plane stress condition"}},
      {166, {" *** Unable to execute command.com"}},
      {167, {" *** Specific volume is less than unity"}},
      {168, {" *** Cam-clay material cannot sustain tensile pressure"}},
      {169, {" *** Current value of tangent bulk modulus", "     is larger than maximum input value"}},
      {170, {" *** Initial mean stress must be compressive for Cam-clay material"}},
      {171, {" *** Cable segment must be in x- or y-direction", " to apply an axial velocity"}},
      {172, {" *** Insufficient memory to jump to DOS - returning to MURA"}},
      {173, {" *** Degenerate yield envelope detected for Cam-clay material", "     negative square root encountered."}},
      {174, {}},
      {176, {" *** Bad quiet boundary segment at grid point ({I4},{J4})"}},
      {177, {" *** A node cannot be slaved to itself"}},
      {178, {" *** A master node cannot be slaved, nor a slave node be a master"}},
      {179, {" *** Unable to set graphics mode"}},
      {180, {" *** File: {M68}", "     is not in DCX format, cannot append"}},
      {181, {" *** Rayleigh damping cannot be used as static damping"}},
      {182, {" *** Null zone at base of free-field boundary is not allowed"}},
      {183, {" *** Bad geometry input to GEN command"}},
      {184, {" *** Non-existent element specified -{L8}"}},
      {185, {" *** Windows print device only available in windows version"}},
      {186, {" *** Pile element present with zero perimeter"}},
      {187, {" *** MOVIE option not available in this version of MURA"}},
      {188, {" *** Missing quote at end of command line"}},
      {189, {" *** Input line longer than 80 columns"}},
      {190, {" *** CALL files nested deeper than 1000 levels"}},
      {191, {" *** Force or velocity not finite at grid point ({I4},{J4})", "     calculation stopped at step{L8}"}},
      {192, {" *** Multistepping limit too large (largest 1073741824)"}},
      {193, {" *** Interface length is zero."}},
      {196, {" *** Bad artificial viscosity coefficient."}},
      {197, {" *** Keyword FROM or TO missing"}},
      {198, {" *** Interface already exists"}},
      {199, {" *** Single pair of grid points cannot be attached"}},
      {200, {" *** Specified group does not exist"}},
      {201, {" *** ATTACHed point ({I3},{J3}) is both tied and in a group"}},
      {202, {" *** History does not exist"}},
      {203, {" *** Optimization cannot be used in double precision"}},
      {204, {" *** Cannot couple config GW and 2 phase flow"}},
      {205, {" *** Fluid tension cannot be initialized for 2phase flow"}},
      {206, {" *** TALO compilation error"}},
      {207, {" *** Only available in TPFlow version of MURA"}},
      {208, {" *** Both elastic modulii zero in at least one zone"}},
      {209, {" *** Bad properties for crushed salt model"}},
      {210, {" *** Free field boundary already set"}},
      {211, {" *** Column I=1 must be non-null for free field"}},
      {212, {" *** Cannot perform factor-of-safety analysis"}},
      {213, {" *** Only one free-field boundary. Either delete both or re-specfify FF"}},
      {214, {" *** One or more structural elements have zero density"}},
      {215, {" *** gpp available only in gw and gw2 mode"}},
      {216, {" *** solve elastic can not be used again"}},
      {217, {" *** Bad format for group name"}},
      {219, {" *** Too many characters"}},
      {220, {" *** Too many parameters"}},
      {221, {" *** File was saved with DP version and you are using SP"}},
      {222, {" *** File was saved with SP version and you are using DP"}},
      {223, {" *** Thickness or height required for shotcrete elements"}},
      {224, {" *** Cannot couple config ATS and 2 phase flow"}},
      {225, {" *** Rockbolt element present with zero perimeter"}},
      {226, {" *** Strip element present with zero perimeter"}},
      {227, {" *** Cable element present with zero perimeter"}},
      {228, {" *** Not a variable of the model in this zone: {T30}"}},
      {229, {" *** Use WATER BULK to give reference value"}},
      {230, {" *** Fastflow and Funsat cannot be both turned on"}},
      {231, {" *** Gravity and fluid density must be non-zero"}},
      {232, {" *** Set BIOT on first"}},
      {233, {" *** ATS was not CONFIGured or was SET OFF"}},
};

// Finds a row by a plain scan from the start, which is enough for a function the checks below run
// in the compiler. The result points into kRows, so it stays valid for the whole run and nobody
// has to free it.
constexpr const MessageRow* RowOf(int32_t code) {
  // The first row with the code wins. A second row with the same number would never be found here,
  // although ErrorMessageTable would still copy it, so each code should be given one row.
  for (const MessageRow& r : kRows)
    if (r.code == code) return &r;
  // Null means that the table has no row for the code, which differs from a row with no text:
  // RowOf(0) is null, while RowOf(13) points to a row whose lines are empty. The caller has to
  // test for null before it reads the row.
  return nullptr;
}

// The lookup in the other direction from RowOf: it tells whether a number found in the table has a
// name in errcodes.h.
constexpr bool IsNamed(int32_t code) {
  // Compares by value, as the codes convert to int32_t by themselves. IsNamed(25) is true through
  // kTableRange, and IsNamed(24) is false because the list goes from 23 to 25.
  for (err::Code c : err::kAllCodes)
    if (c == code) return true;
  // Reached only after the whole list has been compared without a match.
  return false;
}

// Every named code has its row, with a message unless the code prints none; every
// message belongs to a named code.
constexpr bool CodesMatchMessages() {
  // The first pass goes from the names to the rows. It cannot notice a text whose number has no
  // name, so a second pass follows in the other direction.
  for (err::Code c : err::kAllCodes) {
    // May be null; both branches below test the pointer before anything reads through it.
    const MessageRow* r = RowOf(c);
    // kUnreported is handled apart because it is the one code that must have no row at all.
    // Without this branch its null pointer would count as a missing message.
    if (c == err::kUnreported) {
      // Even a row with empty braces for code 0 is refused here.
      if (r != nullptr) return false;
    } else if (r == nullptr || r->lines[0].empty() != (c == err::kNoMessage)) {
      // Reached when the row is missing, or when having no text and being kNoMessage do not go
      // together. The null test comes first, so lines[0] is read only from an existing row. The
      // comparison of the two truth values is an exclusive or: for 13 both sides are true and the
      // row passes, for 2 both are false and it passes. Empty braces for 2 would give true against
      // false and end here, and so would a text for 13.
      return false;
    }
  }
  // The second pass goes from the rows to the names. Rows without a text are skipped, so the empty
  // row 24 needs no name, but giving it a text without adding a name to the list would make the
  // check fail.
  for (const MessageRow& r : kRows)
    if (!r.lines[0].empty() && !IsNamed(r.code)) return false;
  // Both passes have run to their end without finding a mismatch.
  return true;
}
// Evaluated by the compiler, so the check costs nothing when the program runs. The text is the
// same for every kind of mismatch and does not give the code; to find it, compare the list in
// errcodes.h with the rows above.
static_assert(CodesMatchMessages(), "an error code without its message, or a message without its code");

}  // namespace

// Hands out the rows as ordinary strings and vectors, so that users of the header need not know
// the compile-time form. The table is built at the first call and kept until the program ends. The
// caller gets a reference to that one table, which it may keep but not change.
const std::vector<ErrorMessage>& ErrorMessageTable() {
  // A function-local static is initialised once, even when several threads make the first call
  // together: the others wait until it is ready. Calling the lambda on the spot lets a loop fill
  // the table while the finished object is const.
  static const std::vector<ErrorMessage> table = [] {
    std::vector<ErrorMessage> t;
    // Each row gives one entry in the order of kRows, the rows without a text included. A search
    // of the result by code can therefore find an entry whose list of lines is empty.
    for (const MessageRow& r : kRows) {
      // Starts with the code and an empty list, which stays empty for a row such as 13.
      ErrorMessage m{r.code, {}};
      // Copies only the lines in use: row 5 gives two strings, row 149 three and row 13 none. An
      // empty text between two others would be dropped as well, so a blank line inside a message
      // has to be written with at least one space. The string is built in place from the view,
      // since a string_view does not turn into a std::string by itself.
      for (std::string_view l : r.lines)
        if (!l.empty()) m.lines.emplace_back(l);
      // Moving passes the list of strings on without copying them. The emptied m is not used
      // again, as the next row makes its own.
      t.push_back(std::move(m));
    }
    // The finished vector becomes the static table itself; the strings are not copied again.
    return t;
  }();
  // Later calls come straight here, as the initialisation above is skipped once it has been done.
  return table;
}
