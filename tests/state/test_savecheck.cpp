// Save files altered with their checksum made good again: RESTORE checks every word that
// names a place in the main array (list heads, record links, indices, counts) and refuses
// the file with the model left as it was. Edits aimed at such words must all be refused;
// random edits of the integer view are either refused or give a model that lists and
// steps without reading outside the array (run these under the sanitizer build).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "boundary/applied.h"
#include "boundary/ieb.h"
#include "flow/track.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "app/session.h"
#include "graphics/record.h"
#include "grid/group.h"
#include "grid/recaddr.h"
#include "grid/table.h"
#include "interface/attach.h"
#include "interface/interface.h"
#include "models/plugin.h"
#include "plot/label.h"
#include "records/gridrec.h"
#include "records/structrec.h"
#include "solver/timestep.h"
#include "records/gpb.h"
#include "state/history.h"
#include "talo/talorec.h"
#include "talo/talostate.h"
#include "testutil.h"

namespace {

// Takes and returns the finished checksum, with the inversion done on both sides, so calls can be
// chained: the result for one piece passed in as crc for the next equals the checksum of the two
// joined. Rewrite depends on this to sum a file line by line; a single block starts from 0.
uint32_t Crc32(uint32_t crc, const void* data, size_t n) {
  // Built once, on the first call, and shared by later calls. Entry k is what the low byte k
  // contributes after eight shifts with the reflected polynomial, which lets the loop below take a
  // whole byte per step.
  static const std::vector<uint32_t> table = [] {
    std::vector<uint32_t> t(256);
    for (uint32_t k = 0; k < 256; ++k) {
      uint32_t c = k;
      for (int b = 0; b < 8; ++b) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[k] = c;
    }
    return t;
  }();
  const auto* p = static_cast<const unsigned char*>(data);
  crc = ~crc;
  for (size_t k = 0; k < n; ++k) crc = table[(crc ^ p[k]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// The models the edits are made to: between them every kind of record a save file holds.
const char* kWave = "A wave\n5 0.01\n0\n1\n0\n-1\n0\n";
// The busy test walks tables, symbols, p-code, the structure root, interfaces, groups and labels
// straight from their heads without testing for an empty list, so the commands that create them
// have to stay. The call of arr comes before the save so that its array exists and its elements
// can be followed.
const std::vector<std::string> kBusy = {
    "config gwflow extra 2", "grid 6 9", "model elastic j 1 4", "model null j 5",
    "model mohr j 6 9",
    "gen 0,0 0,5 6,5 6,0 j 1 5", "gen 0,5 0,10 6,10 6,5 j 6 10",
    "prop dens 2000 bulk 2e8 shear 1e8 coh 1e5 fric 30 ten 1e4", "prop perm 1e-10 poro 0.3",
    "water bulk 1e7 dens 1000", "set grav 10", "fix x i 1", "fix x i 7", "fix y j 1",
    "int 1 aside from 1 5 to 7 5 bside from 1 6 to 7 6 kn 1e9 ks 1e9 fric 25",
    "struct beam begin 0 8 end 6 8 seg 6", "struct prop 1 e 2e10 i 1e-4 a 0.01",
    "apply pressure 1e4 from 1 10 to 7 10", "group 'top layer' j 6 9", "table 1 0,0 1,1 2,4",
    "label plot 1 2.0 3.0", "A label", "def mytal", "  mytal = ydisp(4,10) * 2",
    "  ss = 'a string'", "end", "def arr", "  array aa(3,2)", "  aa(1,1) = 'x'",
    "  aa(2,2) = 3.5", "  arr = aa(2,2)", "end", "arr", "hist unbal", "hist ydisp i 4 j 10",
    "hist sxx i 3 j 7", "hist mytal", "hist node 1 ydisp", "hist nstep 5", "step 20"};
// History 7 is read from wave.his, which Build writes first, and is then named by the apply
// command. The two functions put entries on the TALO call lists that the dynamic test follows,
// numbers 0 and 3.
const std::vector<std::string> kDynamic = {
    "config dynamic", "grid 8 6", "model finn i 1 4", "model elastic i 5 8",
    "prop dens 2000 bulk 2e8 shear 1e8", "prop dens 2000 bulk 2e8 shear 1e8 i 1 4", "fix y j 1",
    "init hyst sig3 1.0 -0.5 2.0 j 1 3", "history read 7 wave.his", "apply xvel 1e-3 hist 7 j 1",
    "apply xquiet i 1", "def counter", "  while_stepping", "  ncount = ncount + 1", "end",
    "def tc", "  ntc = ntc + 1", "end", "set talocall 3 tc", "hist unbal", "hist xvel i 3 j 4",
    "step 10"};
// Has no step command, so the model is saved at its starting state; ExpectAllRefused steps it
// afterwards.
const std::vector<std::string> kAttach = {
    "config gwflow thermal", "grid 9 3", "model elastic i 1 4 j 1", "model elastic i 6 9 j 3",
    "gen 0 0 0 1 4 1 4 0 i 1 5 j 1 2", "gen 0 1 0 2 4 2 4 1 i 6 10 j 3 4",
    "prop dens 1000 bulk 1e8 shear 1e8 perm 1e-8 poro 0.3", "model th_isotropic",
    "prop cond 1 spec_heat 1000", "water bulk 1e7 dens 1000",
    "attach aside from 1 2 to 5 2 bside from 6 3 to 10 3", "fix x y j 1",
    "apply pp 1e4 from 6 4 to 10 4", "apply temp 10 from 1 1 to 5 1", "track 1.5 0.5",
    "hist unbal"};
// Two creep time steps are set, with steps taken after each, because the circle test follows the
// chain of time-step changes and edits a NEWER word where it is not zero.
const std::vector<std::string> kCircle = {
    "config creep", "grid 20 20", "model elastic", "prop bulk 2e9 shear 1e9 dens 1000",
    "gen -5.5 -5.5 -5.5 5.5 5.5 5.5 5.5 -5.5", "gen circle 0 0 5", "model null region 1 1",
    "model null region 20 1", "model null region 1 20", "model null region 20 20",
    "ieboundary 0 0 5 2e9 1e9", "set crdt 1", "step 2", "set crdt 2", "step 2",
    "struct cable begin -2 -2 end 2 -2 seg 4", "struct prop 1 e 2e10 a 0.01",
    "interior xforce 1e3 i 10 j 10", "interior yforce 5e2 i 11 j 10"};

// A model of each configuration (grid point 2,2 is edited: its record is a zone's too).
struct GridScan {
  const char* name;
  std::vector<std::string> lines;
};
// A 3 by 3 grid has 4 by 4 grid points, so point 2,2 is an interior one with zones on all sides.
// Each model is stepped before the save so that its record holds computed values and not just the
// input.
const std::vector<GridScan>& Scans() {
  static const std::vector<GridScan> scans = {
      {"gwflow",
       {"config gwflow", "grid 3 3", "model elastic",
        "prop dens 2000 bulk 2e8 shear 1e8 perm 1e-10 poro 0.3", "water bulk 2e9 dens 1000",
        "fix x y j 1", "set grav 10", "step 2"}},
      {"thermal",
       {"config thermal", "grid 3 3", "model elastic", "prop dens 2000 bulk 2e8 shear 1e8",
        "model th_isotropic", "prop cond 1 spec_heat 1000", "fix temp 10 j 1", "fix x y j 1",
        "step 2"}},
      {"dynamic",
       {"config dynamic", "grid 3 3", "model elastic", "prop dens 2000 bulk 2e8 shear 1e8",
        "init hyst sig3 1.0 -0.5 2.0", "fix y j 1", "apply xvel 1e-3 j 1", "apply xquiet i 1",
        "set dy_damp rayleigh 0.05 10", "step 2"}},
      {"creep extra",
       {"config creep extra 3", "grid 3 3", "model viscous",
        "prop shear 1e8 bulk 2e8 visc 1e9 dens 2000", "fix x y j 1", "set grav 10", "step 2"}},
      {"tpflow",
       {"config tpflow", "grid 3 3", "model elastic", "prop dens 2000 bulk 2e8 shear 1e8",
        "ini sat 0.5 rsat 0 vga 0.5 vgp0 1e4 fmod 1e6 wpermeability 1e-10 poro 0.3",
        "fix x y j 1", "set grav 10", "step 2"}},
      {"mohr",
       {"grid 3 3", "model mohr", "prop dens 2000 bulk 2e8 shear 1e8 coh 1e4 fric 30 ten 1e3",
        "group 'left part' i 1 2", "apply pressure 1e4 from 1 4 to 4 4", "fix x y j 1",
        "set grav 10", "hist unbal", "hist ydisp i 2 j 4", "step 2"}},
  };
  return scans;
}

// One word of the file to alter and the values to put there.
struct Edit {
  std::string what;
  size_t at;  // byte offset of the word in the file
  // A value equal to the word already in the file is skipped when the edits are played, so a list
  // may contain the good value by chance.
  std::vector<int32_t> values;
};

// Build makes a model, saves it and finds where the parts of the file start. The helpers then
// queue Edit entries, reading the live model to learn which words matter, and ExpectAllRefused
// plays the queue. The queueing must be done while the good model is loaded, since entry numbers
// come from the array and the global state as they stand at that moment.
class SaveCheck : public ::testing::Test {
 protected:
  testutil::TempDir dir;
  std::unique_ptr<MuraSession> s = std::make_unique<MuraSession>(200000);
  std::string file;  // the good save file
  // Byte offsets in file of the contents of the four records that get edited, past their length
  // words. Build sets them, and they hold for that one saved file.
  size_t block = 0, scalars = 0, lists = 0, iview = 0;
  std::vector<Edit> edits;

  // Clears the error number first, so a non-zero errs.ierlst after the call comes from these lines
  // and not from an earlier refused file.
  std::string Run(const std::vector<std::string>& lines) {
    errs.ierlst = 0;
    return s->Run(lines);
  }
  // Entries are counted from 1, as in the links stored in the array. Entry e therefore sits at
  // byte iview + 4 * (e - 1) of the file, and snapshots run from IA() + 1 to IA() + mp.mfree.
  int32_t* IA() const { return s->IA(); }
  int32_t W(int64_t e) const { return IA()[e]; }

  // Returns void because the ASSERT macros need it. The offsets are worked out from the file just
  // saved, so they follow whatever sizes this model has.
  void Build(const std::vector<std::string>& lines) {
    // Written for every model, though just the dynamic one reads it; it has to be in place before
    // the lines run.
    dir.Write("wave.his", kWave);
    const std::string out = Run(lines);
    ASSERT_EQ(errs.ierlst, 0) << out;
    Run({"save good.sav"});
    ASSERT_EQ(errs.ierlst, 0);
    file = dir.Read("good.sav");
    // The records: header, version, title and date, block, scalars, lists, ...
    std::vector<size_t> body;
    // Each record is its length n in four bytes, n bytes of content and four more bytes. With n =
    // 20 at p = 0, the content starts at 4 and the next record at 28.
    for (size_t p = 0; p + 4 <= file.size();) {
      uint32_t n = 0;
      std::memcpy(&n, file.data() + p, 4);
      body.push_back(p + 4);
      p += 8 + n;
    }
    block = body[3];
    scalars = body[4];
    lists = body[5];
    // An open history puts hslast records between the lists and the integer view. With hslast = 4
    // the view is body[10]; with no open history it is body[6].
    iview = body[6 + (hst.hsopen ? hst.hslast : 0)];
  }

  // A file with one word changed and its checksum made good.
  std::string Altered(size_t at, int32_t value) const {
    // Works on a copy, so edits do not add up: each altered file differs from the good one in a
    // single word and the checksum.
    std::string b = file;
    std::memcpy(b.data() + at, &value, 4);
    // The last 12 bytes are the checksum's own record: length, value, length. The sum covers what
    // comes before it, so in a file of 1000 bytes it runs over the first 988 and is stored at 992.
    const uint32_t crc = Crc32(0, b.data(), b.size() - 12);
    std::memcpy(b.data() + b.size() - 8, &crc, 4);
    return b;
  }

  // A text file of the lines with its check line (the last) made good.
  static std::string Rewrite(const std::vector<std::string>& lines) {
    uint32_t crc = 0;
    std::string out;
    // Stops before the last line, the old check line, which is replaced below. Writing the test as
    // k + 1 < size also keeps an empty list from wrapping round.
    for (size_t k = 0; k + 1 < lines.size(); ++k) {
      // Trailing blanks are left out of the sum but stay in the line written, so padding added by
      // SetWord at the end of a line does not alter the check.
      std::string t = txt::TrimRight(lines[k]);
      crc = Crc32(Crc32(crc, t.data(), t.size()), "\n", 1);
      out += lines[k] + "\n";
    }
    char check[20];
    std::snprintf(check, sizeof check, "CHECK %08x", crc);
    return out + check + "\n";
  }
  // Word k of the lines that start at line first, six characters a word.
  static void SetWord(std::vector<std::string>& lines, size_t first, int64_t k, int32_t v) {
    // Twelve words make a line of 72 characters and k counts from 0. Word 14 is on line first + 1,
    // starting at column 12.
    std::string& line = lines[first + static_cast<size_t>(k / 12)];
    // A line may have lost its trailing blanks, and a blank stands for six zero bits. The line is
    // padded up to the end of this word so that the writes below stay inside the string.
    line.resize(std::max<size_t>(line.size(), static_cast<size_t>(6 * (k % 12 + 1))), ' ');
    const auto u = static_cast<uint32_t>(v);
    const auto at = static_cast<size_t>(6 * (k % 12));
    // Six bits a character, lowest first, shifted up by 32 to be printable. The value 100 gives 36
    // and 1, written as 'D' and '!', then blanks. The unsigned copy keeps the shifts from dragging
    // in the sign: -1 becomes five '_' and a '#'.
    for (int c = 0; c < 5; ++c) line[at + c] = static_cast<char>(((u >> (6 * c)) & 63) + 32);
    line[at + 5] = static_cast<char>(((u >> 30) & 3) + 32);
  }
  // The line of the text file's scalars, after the header lines and the block's.
  static size_t ScalarLine() { return 4 + (static_cast<size_t>(kGpbWords) + 11) / 12; }
  // The text file's lines and the first line of its integer view.
  std::vector<std::string> TextFile(size_t& viewLine) {
    // Leaves xform on. A test that goes on to restore a binary file has to turn it off again, as
    // the walk over records of each kind does.
    Run({"set xform on", "save good.txt"});
    // The view begins 13 lines after the scalars line, plus one line for each stored history row
    // when the history is open, matching the extra records Build skips in the binary file.
    viewLine = ScalarLine() + 13 + (hst.hsopen ? static_cast<size_t>(hst.hslast) : 0);
    return testutil::TextLines(dir.Read("good.txt"));
  }

  // Edits of the words a reader follows.
  void Pointer(const std::string& what, int64_t entry) {
    Word(what, iview + 4 * (entry - 1), Bad());
  }
  // The largest integer is there for sizes that are added to a start: the sum would overflow, so a
  // check that adds before comparing could let it through.
  void Count(const std::string& what, int64_t entry) {
    Word(what, iview + 4 * (entry - 1), {-1, INT_MIN, INT_MAX});
  }
  // For words that select a case rather than name a place. The values lie far below zero and above
  // the codes in use.
  void Kind(const std::string& what, int64_t entry) {
    Word(what, iview + 4 * (entry - 1), {INT_MIN, -7000, 99});
  }
  void Word(const std::string& what, size_t at, std::vector<int32_t> values) {
    edits.push_back({what, at, std::move(values)});
  }
  // One step below the array, the far negative end, and a little past the last entry. Zero is not
  // included because it ends a list and so can be a proper link. The last value depends on the
  // model loaded when this is called.
  std::vector<int32_t> Bad() const { return {-1, INT_MIN, mp.mfree + 5}; }
  // The block record is a byte image of gpb, so a member's distance from the start of gpb is also
  // its distance in the file. The member must live inside gpb; the address of a copy would give a
  // meaningless offset.
  size_t BlockWord(const void* member) const {
    const auto* base = reinterpret_cast<const char*>(&gpb);
    return block + static_cast<size_t>(static_cast<const char*>(member) - base);
  }
  // Takes a reference because the address is what counts. Passed by value, the word would have the
  // address of the parameter and not of the field in gpb.
  void Head(const std::string& what, const int32_t& member) {
    Word(what, BlockWord(&member), Bad());
  }
  // A pointer word of each record of a chain (at most a few), and their links.
  void Records(const std::string& what, int64_t head, int link, std::initializer_list<int> pointers,
               std::initializer_list<int> counts = {}) {
    int n = 0;
    // Three records are enough to cover a first, a middle and a following link while keeping the
    // number of restores down. An empty chain, with head 0, queues nothing.
    for (int64_t r = head; r != 0 && n < 3; r = W(r + link), ++n) {
      Pointer(what + " link", r + link);
      for (int w : pointers)
        if (W(r + w) != 0) Pointer(what + " word " + std::to_string(w), r + w);
      for (int w : counts) Count(what + " count " + std::to_string(w), r + w);
    }
  }

  // Every edit is refused with error 17 and the model as it was.
  void ExpectAllRefused() {
    // Moves the live model on from the saved one. Were they the same, a refused file that had
    // still been partly copied in could go unnoticed, since most words would match.
    Run({"step 1"});
    const std::vector<int32_t> before(IA() + 1, IA() + mp.mfree + 1);
    const int32_t cycle = sc.ncycle;
    // Guards against a test that passes because its walks found nothing to edit.
    ASSERT_FALSE(edits.empty());
    for (const Edit& e : edits) {
      for (int32_t v : e.values) {
        int32_t old = 0;
        // The old value is read from the good file and not from the array, which the step above
        // has changed.
        std::memcpy(&old, file.data() + e.at, 4);
        // Writing the same value back gives the good file again, which would rightly be accepted.
        if (v == old) continue;
        SCOPED_TRACE(e.what + " = " + std::to_string(v));
        dir.Write("bad.sav", Altered(e.at, v));
        Run({"restore bad.sav"});
        // A wrong error number is noted and the run goes on, but a changed model stops it, because
        // the comparisons for later edits would then mean nothing.
        EXPECT_EQ(errs.ierlst, 17);
        ASSERT_EQ(sc.ncycle, cycle);
        ASSERT_TRUE(std::vector<int32_t>(IA() + 1, IA() + mp.mfree + 1) == before);
      }
    }
    // The unaltered file must still be taken after all the refusals, which shows that they came
    // from the edits and that no leftover state blocks a restore.
    Run({"restore good.sav"});
    EXPECT_EQ(errs.ierlst, 0);
  }

  // The model code and property block of one zone, plus the fluid model where flow is configured.
  // OPTW turns the stored option offset into a word offset within the record.
  void ZoneWords(int i, int j) {
    const int64_t rs = GPREC(i, j);
    Kind("zone model", rs + gw::MODEL);
    if (W(rs + gw::PROPS) != 0) Pointer("zone block", rs + gw::PROPS);
    if (cfg.igwflo) Kind("fluid model", rs + OPTW(cfg.ofgwmod));
  }
  // Edits that make sense for whatever model Build made. Parts a model lacks have a zero head or
  // offset and drop out by themselves. It adds to the queue and restores nothing, so the tests can
  // add their own edits before playing it.
  void CommonEdits() {
    // Pointers to the fields themselves, so that Head can work out each one's place in gpb.
    for (const int32_t* h :
         {&mp.junk, &mp.igroff, &mp.iebpnt, &mp.istpnt, &mp.itrpnt, &mp.iappnt, &mp.igwpnt,
          &mp.ithpnt, &mp.iatpnt, &mp.intpnt, &mp.ipcpnt, &mp.isypnt, &mp.itbpnt, &mp.idtpnt,
          &mp.iumpnt, &mp.ihspin, &mp.ilbpnt, &grp.igrpnt, &fset.idatpt})
      Head("block head", *h);
    Word("grid width", BlockWord(&cfg.igrwid), {0, -1, INT_MAX});
    // One column too many is the subtle case: the number is plausible alone and is wrong only
    // against the records actually in the file.
    Word("nx", BlockWord(&grd.izones), {-1, INT_MAX, grd.izones + 1});
    Word("grid offset", BlockWord(&mp.igroff), {mp.mfree});
    // The scalars record starts with two reals and goes on with four-byte integers counted from 0.
    // The offsets use sizeof(Real) so that they hold in builds of either precision.
    Word("ihsnum", scalars + 2 * sizeof(Real) + 4 * 1, Bad());
    Word("ihspnt", scalars + 2 * sizeof(Real) + 4 * 2, Bad());
    Word("nhist", scalars + 2 * sizeof(Real) + 4 * 9, {-1, INT_MAX, hst.nhist + 1});
    Word("talocall head", lists + 4 * 3, Bad());
    // The offset passes 26 four-byte words, 20 reals and 8 bytes more. With reals of eight bytes
    // that is 104 + 160 + 8 = 272; with four it is 192.
    Word("fill colour", lists + 4 * (21 + 5) + 20 * sizeof(Real) + 8, {-1, 16, INT_MIN});
    for (int64_t l = hst.ihsnum; l != 0; l = W(l + hn::LINK)) Pointer("number link", l + hn::LINK);
    Records("history", hst.ihspnt, hr::LINK, {});
    // Goes over every history record, where Records above stopped after three, because the meaning
    // of a record's words depends on its kind and code.
    for (int64_t r = hst.ihspnt; r != 0; r = W(r + hr::LINK)) {
      Kind("history kind", r + hr::KIND);
      // Slots run from 1 to nhist, so the values tried are the ones just outside both ends and a
      // negative one.
      Word("history slot", iview + 4 * (r + hr::SLOT - 1), {0, -1, hst.nhist + 1});
      if (W(r + hr::KIND) != hk::GRID) continue;
      if (W(r + hr::CODE) == hc::TALOSYM) Pointer("history symbol", r + hr::I);
      Word("history code", iview + 4 * (r + hr::CODE - 1), {-7, 547, INT_MIN});
    }
    // Damage to the free list would not show on restore but at some later allocation, so its
    // links, block starts and sizes are edited as well.
    for (int64_t f = mp.junk; f != 0; f = W(f + fsz::NEXT)) {
      Pointer("free node", f + fsz::NEXT);
      if (W(f + fsz::FIRST) != 0) Pointer("free block", f + fsz::FIRST);
      Word("free size", iview + 4 * (f + fsz::BLOCK - 1), {0, -1, mp.mfree});
    }
    for (int64_t head : {mp.iappnt, mp.igwpnt, mp.ithpnt}) {
      Records("applied item", head, ai::LINK, {ai::HEAD, ai::TAIL});
      for (int64_t it = head; it != 0; it = W(it + ai::LINK)) {
        Kind("applied source", it + ai::HXK);
        // Grid points run from 1 to izones + 1, so izones + 4 is past the last column.
        Word("applied range", iview + 4 * (it + ai::I1 - 1), {0, -1, grd.izones + 4});
        Records("applied node", W(it + ai::HEAD), an::LINK, {an::GP});
      }
    }
    // Runs to one past the zone counts, since there is one more grid point than zones in each
    // direction. Points without an applied node or a group hold 0 and are skipped.
    for (int j = 1; j <= grd.jzones + 1; ++j)
      for (int i = 1; i <= grd.izones + 1; ++i) {
        const int64_t rs = GPREC(i, j);
        if (W(rs + gw::APPREC) != 0) Pointer("applied node of a point", rs + gw::APPREC);
        if (W(rs + gw::GROUP) != 0) Pointer("zone group", rs + gw::GROUP);
      }
    ZoneWords(1, 1);
    ZoneWords(grd.izones, grd.jzones);
    // The fields of a configuration's options lie inside the record.
    for (const int32_t* of : {&cfg.ofgpp, &cfg.ofgwmod, &cfg.ofgw6, &cfg.ofthmod, &cfg.ofth7,
                              &cfg.ofdmpknd, &cfg.ofgmstep})
      if (*of != 0) Word("option field offset", BlockWord(of), {0, -1, cfg.igrwid + 1});
    // The interface node of a grid point, for flow and heat: none or a node of an interface.
    const int32_t node = mp.intpnt != 0 ? W(mp.intpnt + irw::HEADA) : 0;
    // Tries points 1,1 and 2,2 for each option present; an offset of 0 skips the inner loop.
    // GPREC(1, 1) is a valid entry of the wrong kind, and node + 1 falls inside an interface node
    // but not at its start, so testing the range alone would not catch them.
    for (int32_t of : {cfg.igwflo != 0 ? cfg.ofgw6 : 0, cfg.itherm != 0 ? cfg.ofth7 : 0})
      for (int k = 0; of != 0 && k < 2; ++k)
        Word("interface node of a point",
             iview + 4 * static_cast<size_t>(GPREC(k + 1, k + 1) + OPTW(of) - 1),
             {-1, INT_MIN, 2143289344, mp.mfree + 5, GPREC(1, 1), node + 1});
  }
};

// Covers the chains that this model fills: tables, symbols with their strings and arrays, compiled
// functions, structures, interfaces, groups and labels. Records edits the links and words inside a
// chain, and CommonEdits the heads kept in the block.
TEST_F(SaveCheck, EditsOfTheBusyModel) {
  Build(kBusy);
  CommonEdits();
  Records("table", mp.itbpnt, tbh::LINK, {tbh::FIRST, tbh::LAST});
  Records("table point", W(mp.itbpnt + tbh::FIRST), tbp::LINK, {});
  Records("symbol", mp.isypnt, tsym::LINK, {tsym::FUNC}, {tsym::NLEN});
  for (int64_t sy = mp.isypnt; sy != 0; sy = W(sy + tsym::LINK)) {
    const int32_t type = W(sy + tsym::TYPE), v = W(sy + tsym::VALUE);
    // The value of a string symbol is the entry of its text record, whose first word is the
    // length, so both the link and the count at v are edited.
    if (type == tvt::STRING && v != 0) {
      Pointer("symbol string", sy + tsym::VALUE);
      Count("string length", v);
    }
    // Follows two levels: the symbol leads to the array's head, and that leads to the elements.
    // Each link is edited along with the dimensions and the type of the first element.
    if (type == tvt::ARRAY) {
      Pointer("symbol array", sy + tsym::VALUE);
      Count("array dimensions", v + tarr::NDIM);
      Count("array size", v + tarr::DIM);
      Pointer("array elements", v + tarr::ELEMENTS);
      Kind("element type", W(v + tarr::ELEMENTS) + tarr::ELTYPE);
    }
    if (W(sy + tsym::FUNC) != 0) Kind("symbol type", sy + tsym::TYPE);
  }
  int n = 0;
  // Forty nodes at most, to limit the number of restores, since each edited word costs three.
  for (int64_t k = mp.ipcpnt; k != 0 && n < 40; k = W(k + tnode::LINK), ++n) {
    Pointer("p-code link", k + tnode::LINK);
    const int32_t op = W(k + tnode::OPCODE);
    if (op == topc::HEADER) {
      Pointer("function symbol", k + tfun::SYMBOL);
      Word("compact code", iview + 4 * (k + tfun::COMPACT - 1), Bad());
    }
    if (op == topc::RETURN) Pointer("return header", k + tnode::RET_HEADER);
    // Relies on the operation codes from POW to ASSIGN being consecutive; these are the nodes
    // whose two operands and result are described by a kind word.
    if (op >= topc::POW && op <= topc::ASSIGN)
      for (int w : {tnode::AKIND, tnode::BKIND, tnode::RKIND}) {
        Kind("operand kind", k + w);
        const int32_t kind = W(k + w);
        // For these kinds the word after the kind is a place in the array. For others it may be
        // part of a number, where an altered value need not be refused.
        const bool names =
            kind == tkind::SYMBOL || kind == tkind::STRCONST || kind == tkind::VALUEREF;
        if (names && W(k + w + 1) != 0) Pointer("operand", k + w + 1);
      }
  }
  const int32_t root = mp.istpnt;
  // The root's NODES word is a list head inside the array, so it is queued here by itself; Records
  // starts from its value and does not touch the word that holds it.
  Word("structure nodes", iview + 4 * (root + stb::NODES - 1), Bad());
  Records("structure node", W(root + stb::NODES), sn::LINK, {sn::HOST, sn::NPROP});
  Records("structure element", W(root + stb::ELEMS), se::LINK, {se::END1, se::END2, se::PROPREC});
  Records("structure property", W(root + stb::PROPS), spw::LINK, {});
  Records("interface", mp.intpnt, irw::NEXT, {irw::HEADA, irw::HEADB});
  Records("interface node", W(mp.intpnt + irw::HEADA), inw::NEXT, {inw::REC, inw::TARGET});
  Records("group", grp.igrpnt, grw::LINK, {}, {grw::LEN});
  Records("label", mp.ilbpnt, lbw::LINK, {}, {lbw::LEN});
  ExpectAllRefused();
}

TEST_F(SaveCheck, EditsOfTheDynamicModel) {
  Build(kDynamic);
  CommonEdits();
  Word("hysteresis field", BlockWord(&cfg.ofhyst), {-1, cfg.igrwid + 1});
  // A plug-in zone's block that is another zone's, or the plug-in model table.
  const int32_t other = W(GPREC(2, 1) + gw::PROPS);
  // These are real places in the array, so they pass a range check. Refusing them takes a check
  // that the block belongs to this zone alone and starts where a block starts.
  Word("plug-in block", iview + 4 * (GPREC(1, 1) + gw::PROPS - 1),
       {other, other + 1, idllpt, idllpt + 4});
  Records("input history", mp.ihspin, ih::LINK, {ih::VALUES}, {ih::N});
  // An entry of a call list is two words, the link to the next entry and then the function, so the
  // link is read at e itself.
  for (int k : {0, 3})
    for (int64_t e = tls.saved.italcl[k]; e != 0; e = W(e)) {
      Pointer("talocall link", e);
      Pointer("talocall function", e + 1);
    }
  ExpectAllRefused();
}

TEST_F(SaveCheck, EditsOfTheAttachedModel) {
  Build(kAttach);
  CommonEdits();
  Records("attach", mp.iatpnt, atw::LINK, {atw::MEMBERS});
  for (int64_t a = mp.iatpnt; a != 0; a = W(a + atw::LINK)) {
    // Attach records come in two forms. One ties a single point to its masters and has SLAVE set;
    // the other has SLAVE zero and owns a list of members.
    if (W(a + atw::SLAVE) != 0) {
      Pointer("tied point", a + atw::SLAVE);
      Pointer("tied master", a + atw::M1);
    } else {
      Records("attach member", W(a + atw::MEMBERS), amw::LINK, {amw::GP});
    }
  }
  const int32_t list = mp.itrpnt;
  Pointer("first track", list + trl::FIRST);
  Records("track", W(list + trl::FIRST), trk::NEXT, {trk::FIRSTPT, trk::LASTPT});
  // A track's column may be 0 but not negative or beyond the last zone, so 0 is left out of the
  // values.
  Word("track zone", iview + 4 * (W(list + trl::FIRST) + trk::I - 1), {-1, grd.izones + 1});
  ExpectAllRefused();
}

TEST_F(SaveCheck, EditsOfTheCircleModel) {
  Build(kCircle);
  CommonEdits();
  const int32_t r = mp.iebpnt;
  Pointer("ieb first", r + ieb::FIRST);
  Pointer("ieb last", r + ieb::LAST);
  Records("ieb node", W(r + ieb::FIRST), iebn::NEXT, {iebn::ZONE, iebn::GP});
  Records("time-step change", mp.idtpnt, dtw::OLDER, {dtw::NEWER});
  // PROPREC is not asked for here; the nodes' HOST links into the grid are what a cable adds to
  // this model.
  Records("cable node", W(mp.istpnt + stb::NODES), sn::LINK, {sn::HOST});
  ExpectAllRefused();
}

TEST_F(SaveCheck, EditsOfABeamInterface) {
  Build({"grid 4 2", "model elastic", "prop dens 2000 bulk 2e8 shear 1e8",
         "struct beam begin 0,2.5 end 4,2.5 seg 4", "struct prop 1 e 2e10 i 1e-4 a 0.01",
         "int 1 aside from node 1 to node 5 bside from 1 3 to 5 3 kn 1e9 ks 1e9 fric 25",
         "fix x y j 1", "set grav 10", "step 5"});
  // A beam side's node has no row: with one it would be read as a grid point's.
  const int32_t first = W(mp.intpnt + irw::HEADA);
  // Unlike the edits of links, these are small, ordinary row numbers. They must be refused because
  // of the side they appear on and not because of their size.
  for (int32_t n = first; n != 0; n = W(n + inw::NEXT))
    Word("beam node row", iview + 4 * static_cast<size_t>(n + inw::J - 1), {1, 3, -1});
  Records("beam interface node", first, inw::NEXT, {inw::REC});
  ExpectAllRefused();
}

// A text file altered the same way, its check line made good: refused as well.
TEST_F(SaveCheck, EditsOfATextFile) {
  Build(kBusy);
  size_t viewLine = 0;
  const std::vector<std::string> l = TextFile(viewLine);
  const size_t scalarLine = ScalarLine();
  const std::vector<int32_t> before(IA() + 1, IA() + mp.mfree + 1);
  std::vector<std::vector<std::string>> files;
  // Three values and four places give twelve files: a head in the block, a link in a history
  // record, an interface word of a grid point and a field of the scalars line.
  for (int32_t v : Bad()) {
    auto a = l;
    SetWord(a, 4, static_cast<int64_t>((BlockWord(&mp.itbpnt) - block) / 4), v);
    files.push_back(a);
    auto b = l;
    SetWord(b, viewLine, hst.ihspnt + hr::LINK - 1, v);
    files.push_back(b);
    auto d = l;
    SetWord(d, viewLine, GPREC(2, 2) + OPTW(cfg.ofgw6) - 1, v);
    files.push_back(d);
    auto c = l;
    std::string& sline = c[scalarLine];
    // Field 3 of the scalars line: the head of the number links.
    std::vector<std::string> f;
    for (size_t p = 0; p < sline.size();) {
      // The last field has no blank after it; min turns the failed search into the end of the
      // line.
      const size_t e = std::min(sline.find(' ', p), sline.size());
      if (e > p) f.push_back(sline.substr(p, e - p));
      p = e + 1;
    }
    // In the text line this head is the third field, while in the binary record it comes after two
    // reals and an integer, so the two orders must not be mixed up.
    f[2] = std::to_string(v);
    sline.clear();
    for (const std::string& x : f) sline += " " + x;
    files.push_back(c);
  }
  for (size_t k = 0; k < files.size(); ++k) {
    SCOPED_TRACE(k);
    dir.Write("bad.txt", Rewrite(files[k]));
    Run({"restore bad.txt"});
    EXPECT_EQ(errs.ierlst, 17);
    ASSERT_TRUE(std::vector<int32_t>(IA() + 1, IA() + mp.mfree + 1) == before);
  }
  // The same lines passed through Rewrite without an edit must be accepted. Otherwise the refusals
  // above might just mean that the check line was computed wrongly.
  dir.Write("same.txt", Rewrite(l));
  Run({"restore same.txt"});
  EXPECT_EQ(errs.ierlst, 0);
}

// Every word of a grid record set in turn to hostile values (in mura_sp these are also the
// reals' bits: NaN, tiny, negative zero): the file is refused with the model as it was, or
// the model restored steps on without reading outside the array.
TEST_F(SaveCheck, EveryWordOfAGridRecord) {
  for (const GridScan& g : Scans()) {
    SCOPED_TRACE(g.name);
    // The old session is destroyed before the new one is made. The model state is reached through
    // globals such as mp and hst, so two sessions must not overlap.
    s.reset();
    s = std::make_unique<MuraSession>(200000);
    Build(g.lines);
    // Taken from the good model before the loop, since an accepted file may leave other values in
    // these globals.
    const int32_t mfree = mp.mfree, width = cfg.igrwid;
    const size_t record = iview + 4 * static_cast<size_t>(GPREC(2, 2) - 1);
    int taken = 0, refused = 0;
    for (int32_t k = 0; k < width; ++k) {
      const size_t at = record + 4 * static_cast<size_t>(k);
      int32_t old = 0;
      std::memcpy(&old, file.data() + at, 4);
      for (int32_t v : {2143289344, -2143289344, -1, 2, mfree - 1}) {
        if (v == old) continue;
        SCOPED_TRACE("word " + std::to_string(k) + " = " + std::to_string(v));
        // Taken anew for each edit, because an accepted file has replaced the model and the step
        // after it has moved it on.
        const std::vector<int32_t> before(IA() + 1, IA() + mp.mfree + 1);
        dir.Write("bad.sav", Altered(at, v));
        Run({"restore bad.sav"});
        if (errs.ierlst != 0) {
          ++refused;
          EXPECT_EQ(errs.ierlst, 17);
          ASSERT_TRUE(std::vector<int32_t>(IA() + 1, IA() + mp.mfree + 1) == before);
          continue;
        }
        ++taken;
        Run({"step 2"});
      }
    }
    // Checked for each configuration: some edits must be accepted and some refused, so neither
    // branch of the loop goes untested.
    EXPECT_GT(taken, 0);
    EXPECT_GT(refused, 0);
  }
}

// A record of each kind a save file holds, found in a small model, and the commands
// that list and plot its subsystem.
struct RecordOfAKind {
  const char* kind;
  // Called with the good model loaded. It returns an entry number, and 0 means the record is
  // missing, which the test treats as a failure.
  std::function<int32_t(const int32_t* IA)> find;  // the record's start in the good model
  // The number of words to walk. It takes the record because a symbol's length depends on its
  // name.
  std::function<int32_t(const int32_t* IA, int32_t rec)> size;
  const char* use;  // lines separated by ';'
  // Values of one word that must be refused whatever else the walk finds.
  int refusedWord = -1;
  std::vector<int32_t> refusedValues = {};
};
struct ModelOfRecords {
  const char* name;
  std::vector<std::string> lines;
  std::vector<RecordOfAKind> kinds;
};

// Wraps a constant size in the form RecordOfAKind wants, for records whose length does not depend
// on their contents.
std::function<int32_t(const int32_t*, int32_t)> Fixed(int32_t n) {
  return [n](const int32_t*, int32_t) { return n; };
}
// The name is stored in the symbol itself after a fixed head, so the walk goes on through the
// name's words.
int32_t SymbolSize(const int32_t* IA, int32_t r) { return tsym::HEAD + IA[r + tsym::NLEN]; }
// The first record of a list whose word `word` holds v (0 when none).
int32_t Find(const int32_t* IA, int32_t head, int link, int word, int32_t v) {
  for (int32_t r = head; r != 0; r = IA[r + link])
    if (IA[r + word] == v) return r;
  return 0;
}
int32_t Elements(const int32_t* IA) { return IA[mp.istpnt + stb::ELEMS]; }
// Picks an interface by its BEAMA word: 0 for one whose A side lies on the grid, 1 for one whose A
// side is made of beam nodes.
int32_t Interface(const int32_t* IA, int32_t beam) {
  return Find(IA, mp.intpnt, irw::NEXT, irw::BEAMA, beam);
}

constexpr const char* kStructUse =
    "print struct beam;print struct cable;print struct node;print struct prop;"
    "print struct support;print hinges;plot structure number;plot structure moment;plot support";

// The finders read mp and hst when they are called, not when this table is built, so one static
// table serves every session. They must run before the first edit, while the links can still be
// followed.
const std::vector<ModelOfRecords>& RecordModels() {
  static const std::vector<ModelOfRecords> models = {
      {"structures, conditions, histories, tables, TALO",
       {"grid 6 5", "model elastic", "model null i 3 4 j 2 3", "prop dens 2000 bulk 2e8 shear 1e8",
        "fix x y j 1", "set grav 10", "struct prop 1 e 2e10 i 1e-4 a 0.01",
        "struct prop 2 e 2e10 a 0.01 kbond 1e6 sbond 1e4 yield 1e5",
        "struct beam begin 0 5 end 6 5 seg 3 prop 1", "struct hinge 1 2",
        "struct cable begin 0.5 0.5 end 5.5 0.8 seg 2 prop 2", "struct support 3 2 prop 1",
        "def stf", "  stf = 2 * ydisp(2,2)", "  ss = 'text'", "end", "table 1 0,0 1,1 2,4",
        "apply pressure 1e4 from 1 6 to 3 6", "apply xforce 1e3 hist table 1 i 6 j 6",
        "apply yforce -1e3 hist stf i 7 j 6", "hist unbal", "hist node 2 ydisp",
        "hist element 2 axial", "hist stf", "step 5"},
       {{"structure root", [](const int32_t*) { return mp.istpnt; }, Fixed(stb::SIZE), kStructUse,
         stb::MAXELEM, {0, -1, 1, INT_MAX}},
        {"structural element",
         [](const int32_t* IA) { return Find(IA, Elements(IA), se::LINK, se::NUMBER, 2); },
         Fixed(se::SIZE), kStructUse, se::NUMBER, {0, -1, 100000, INT_MAX}},
        {"structural node",
         [](const int32_t* IA) {
           return Find(IA, IA[mp.istpnt + stb::NODES], sn::LINK, sn::NUMBER, 2);
         },
         Fixed(sn::SIZE), kStructUse},
        {"structural property",
         [](const int32_t* IA) {
           return Find(IA, IA[mp.istpnt + stb::PROPS], spw::LINK, spw::NUMBER, 2);
         },
         Fixed(spw::SIZE), kStructUse},
        {"support", [](const int32_t* IA) { return IA[mp.istpnt + stb::SUPPORTS]; },
         Fixed(sup::SIZE), kStructUse},
        {"applied condition", [](const int32_t*) { return mp.iappnt; }, Fixed(ai::SIZE),
         "print apply;plot apply"},
        {"applied-condition node", [](const int32_t* IA) { return IA[mp.iappnt + ai::HEAD]; },
         Fixed(an::SIZE), "print apply;plot apply"},
        {"element history",
         [](const int32_t* IA) { return Find(IA, hst.ihspnt, hr::LINK, hr::KIND, hk::ELEMENT); },
         Fixed(hr::SIZE), "print history;history dump 3;plot hist 3"},
        {"TALO history",
         [](const int32_t* IA) { return Find(IA, hst.ihspnt, hr::LINK, hr::CODE, hc::TALOSYM); },
         Fixed(hr::SIZE), "print history;history dump 4;plot hist 4"},
        {"history number", [](const int32_t*) { return hst.ihsnum; }, Fixed(hn::SIZE),
         "print history;history dump 3;plot hist 3"},
        {"table", [](const int32_t*) { return mp.itbpnt; }, Fixed(tbh::SIZE),
         "print table;plot table 1"},
        {"table point", [](const int32_t* IA) { return IA[mp.itbpnt + tbh::FIRST]; },
         Fixed(tbp::SIZE), "print table;plot table 1"},
        {"TALO string symbol",
         [](const int32_t* IA) { return Find(IA, mp.isypnt, tsym::LINK, tsym::TYPE, tvt::STRING); },
         SymbolSize, "print ss;stf;print stf"},
        {"TALO function symbol",
         [](const int32_t* IA) {
           // Find looks for one given value, but here any non-zero FUNC will do, so the list is
           // walked directly.
           for (int32_t r = mp.isypnt; r != 0; r = IA[r + tsym::LINK])
             if (IA[r + tsym::FUNC] != 0) return r;
           return 0;
         },
         SymbolSize, "print ss;stf;print stf"}}},
      {"interfaces",
       {"grid 4 5", "model elastic", "model null j 3", "ini y add -1 j 4 6",
        "prop dens 2000 bulk 2e8 shear 1e8",
        "int 1 aside from 1 3 to 5 3 bside from 1 4 to 5 4 kn 1e9 ks 1e9 fric 25",
        "struct beam begin 0,4.5 end 4,4.5 seg 4", "struct prop 1 e 2e10 i 1e-4 a 0.01",
        "int 2 aside from node 1 to node 5 bside from 1 6 to 5 6 kn 1e9 ks 1e9 fric 25",
        "fix x y j 1", "set grav 10", "step 5"},
       {{"interface", [](const int32_t* IA) { return Interface(IA, 0); }, Fixed(irw::SIZE),
         "print interface;plot iface"},
        {"interface node", [](const int32_t* IA) { return IA[Interface(IA, 0) + irw::HEADA]; },
         Fixed(inw::SIZE), "print interface;plot iface"},
        {"beam interface node",
         [](const int32_t* IA) { return IA[Interface(IA, 1) + irw::HEADA]; }, Fixed(inw::SIZE),
         "print interface;plot iface;print struct node"}}},
      {"attached grids",
       {"grid 5 3", "model elastic i 1 2 j 1", "model elastic i 4 5 j 3",
        "gen 0 0 0 1 2 1 2 0 i 1 3 j 1 2", "gen 0 1 0 2 2 2 2 1 i 4 6 j 3 4",
        "attach aside from 1 2 to 3 2 bside from 4 3 to 6 3", "prop dens 2000 bulk 1e8 shear 3e7",
        "fix x y j 1", "set grav 10", "step 5"},
       {{"attach", [](const int32_t*) { return mp.iatpnt; }, Fixed(atw::SIZE),
         "print attach;plot attach"},
        {"attach member", [](const int32_t* IA) { return IA[mp.iatpnt + atw::MEMBERS]; },
         Fixed(amw::SIZE), "print attach;plot attach"}}},
      {"free field",
       {"config dynamic", "grid 3 3", "model elastic", "prop dens 2000 bulk 2e8 shear 1e8",
        "fix y j 1", "apply ffield", "apply xvel 1e-3 j 1", "step 5"},
       {{"free-field column record", [](const int32_t*) { return mp.ifflpt + cfg.igrwid + 1; },
         [](const int32_t*, int32_t) { return cfg.igrwid; }, "print apply;plot velocity"}}},
      {"infinite elastic boundary",
       {"grid 6 6", "model elastic", "prop bulk 2e9 shear 1e9 dens 1000",
        "gen -5.5 -5.5 -5.5 5.5 5.5 5.5 5.5 -5.5", "gen circle 0 0 5", "model null region 1 1",
        "model null region 6 1", "model null region 1 6", "model null region 6 6",
        "ieboundary 0 0 5 2e9 1e9", "step 5"},
       {{"infinite boundary", [](const int32_t*) { return mp.iebpnt; }, Fixed(ieb::SIZE),
         "print info;plot displacement"},
        {"infinite boundary node", [](const int32_t* IA) { return IA[mp.iebpnt + ieb::FIRST]; },
         Fixed(iebn::SIZE), "print info;plot displacement"}}},
  };
  return models;
}

// Every word of one record of each kind set in turn to hostile values: 0, -1, 1, a large
// number, the integers' end and the entry just past the record, each in the binary file
// and, one value a word in turn, in the text file. Each file is refused with the model as
// it was, or restored, and its subsystem then listed and plotted and the model stepped
// without reading or writing outside the array (run under the sanitizer build).
TEST_F(SaveCheck, EveryWordOfARecordOfEachKind) {
  // The counts run over all the models together, so a record whose edits are all refused does not
  // fail the test by itself.
  int taken = 0, refused = 0;
  for (const ModelOfRecords& m : RecordModels()) {
    SCOPED_TRACE(m.name);
    s.reset();
    s = std::make_unique<MuraSession>(10000);
    RecordScreen(true);
    Build(m.lines);
    size_t viewLine = 0;
    const std::vector<std::string> text = TextFile(viewLine);
    // The records, read from the good model before any edit.
    struct Where {
      const RecordOfAKind* k;
      int32_t rec, size;
      std::vector<std::string> use;
    };
    std::vector<Where> records;
    for (const RecordOfAKind& k : m.kinds) {
      const int32_t rec = k.find(IA());
      ASSERT_GT(rec, 0) << k.kind;
      records.push_back({&k, rec, k.size(IA(), rec), testutil::SplitLines(k.use)});
      records.back().use.push_back("step 2");
      // The commands must run without error on the good model, or a later run of them on an edited
      // model would show nothing.
      Run(records.back().use);
      ASSERT_EQ(errs.ierlst, 0) << k.use;
      // The commands have stepped the model, so the saved one is loaded again before the next
      // record is looked up. The text file is used because TextFile left xform on.
      Run({"restore good.txt"});
    }
    for (const Where& r : records) {
      for (int32_t w = 0; w < r.size; ++w) {
        const size_t at = iview + 4 * static_cast<size_t>(r.rec + w - 1);
        int32_t old = 0;
        std::memcpy(&old, file.data() + at, 4);
        // Each value in the binary file; one of them, in turn by word, in the text file.
        const int32_t values[] = {0, -1, 1, 100000, INT_MAX, r.rec + r.size};
        std::vector<std::pair<int32_t, bool>> edits;
        for (int32_t v : values) edits.emplace_back(v, false);
        // One text file a word keeps the run short. The value goes round the six in turn, so word
        // 0 gets 0 and word 7 gets -1.
        edits.emplace_back(values[static_cast<size_t>(w) % std::size(values)], true);
        for (const auto& [v, asText] : edits) {
          if (v == old) continue;
          SCOPED_TRACE(std::string(r.k->kind) + " word " + std::to_string(w) + " = " +
                       std::to_string(v) + (asText ? " (text)" : ""));
          const std::vector<int32_t> before(IA() + 1, IA() + mp.mfree + 1);
          if (asText) {
            std::vector<std::string> l = text;
            SetWord(l, viewLine, r.rec + w - 1, v);
            dir.Write("bad.txt", Rewrite(l));
            // The mode is set on each pass because binary and text files alternate within a word.
            Run({"set xform on", "restore bad.txt"});
          } else {
            dir.Write("bad.sav", Altered(at, v));
            Run({"set xform off", "restore bad.sav"});
          }
          if (errs.ierlst != 0) {
            ++refused;
            EXPECT_EQ(errs.ierlst, 17);
            ASSERT_TRUE(std::vector<int32_t>(IA() + 1, IA() + mp.mfree + 1) == before);
            continue;
          }
          EXPECT_FALSE(w == r.k->refusedWord &&
                       std::count(r.k->refusedValues.begin(), r.k->refusedValues.end(), v) > 0);
          ++taken;
          // The good model is not loaded again afterwards. The next file either replaces this
          // model or is refused and compared with a snapshot taken just before it.
          Run(r.use);
          PlotRecordClear();
        }
      }
    }
  }
  EXPECT_GT(taken, 0);
  EXPECT_GT(refused, 0);
}

// Random edits of the integer view: refused with the model as it was, or taken and the
// model then listed and stepped without harm.
TEST_F(SaveCheck, RandomEditsOfTheIntegerView) {
  // The fixed seed gives the same run of numbers each time, so a failing edit can be repeated.
  std::mt19937 gen(20261215);
  for (const auto* model : {&kAttach, &kCircle, &kBusy, &kDynamic}) {
    s.reset();
    s = std::make_unique<MuraSession>(200000);
    Build(*model);
    Run({"save good.sav"});
    const int32_t mfree = mp.mfree;
    std::vector<int32_t> view(IA() + 1, IA() + mfree + 1);
    int taken = 0;
    for (int n = 0; n < 150; ++n) {
      // The remainder is 0 to mfree - 1, and adding 1 gives the entries 1 to mfree.
      const auto e = static_cast<int32_t>(gen() % static_cast<uint32_t>(mfree)) + 1;
      const int32_t old = view[static_cast<size_t>(e - 1)];
      const auto any = [&] { return view[gen() % view.size()]; };
      // Sums wrap as the 32-bit words of the file would.
      const auto add = [](int32_t a, int32_t d) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(d));
      };
      // Mixes near misses (one off, or a few words beside the old value or another link), values
      // copied from elsewhere in the view, and plain noise. The near ones matter most, as they
      // pass range checks and land in the wrong record. With old = 50 the eighth choice is from 18
      // to 81.
      const int32_t choices[] = {add(old, 1),
                                 add(old, -1),
                                 0,
                                 -1,
                                 any(),
                                 add(any(), static_cast<int32_t>(gen() % 8) - 4),
                                 mfree - 1,
                                 add(old, static_cast<int32_t>(gen() % 64) - 32),
                                 static_cast<int32_t>(gen()),
                                 static_cast<int32_t>(gen() % static_cast<uint32_t>(mfree))};
      // The pick may equal the old word; the file is then simply the good one and is taken.
      const int32_t v = choices[gen() % std::size(choices)];
      SCOPED_TRACE(std::to_string(e) + ": " + std::to_string(old) + " -> " + std::to_string(v));
      dir.Write("bad.sav", Altered(iview + 4 * static_cast<size_t>(e - 1), v));
      const std::string out = Run({"restore bad.sav"});
      if (errs.ierlst != 0) {
        ASSERT_TRUE(std::vector<int32_t>(IA() + 1, IA() + mp.mfree + 1) == view) << out;
        continue;
      }
      ++taken;
      Run({"print info", "print history", "history dump 1", "print apply", "print table",
           "print struct node", "print attach", "print track", "step 2"});
      // Goes back to the good model, since the next edit is made to the good file and a refusal is
      // compared with view.
      Run({"restore good.sav"});
      ASSERT_EQ(errs.ierlst, 0);
      view.assign(IA() + 1, IA() + mp.mfree + 1);
    }
    EXPECT_GT(taken, 0);
  }
}

}  // namespace
