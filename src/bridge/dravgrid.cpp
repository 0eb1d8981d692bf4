// The grid sections sent to the front end on its grid-data request: zones, groups,
// attachments, interfaces and boundary conditions (1), structural elements and supports
// (2), labels and tables (3), history labels (4) and TALO symbol names (5). All records
// are read, never changed.
#include <algorithm>
#include <string>
#include <vector>

#include "bridge/drav.h"
#include "bridge/dravdump.h"
#include "boundary/applied.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/mainarray.h"
#include "grid/group.h"
#include "grid/prop.h"
#include "grid/recaddr.h"
#include "grid/table.h"
#include "interface/attach.h"
#include "interface/interface.h"
#include "plot/label.h"
#include "records/gridrec.h"
#include "records/structrec.h"
#include "records/gpb.h"
#include "state/history.h"
#include "structure/structure.h"
#include "talo/symtab.h"
#include "talo/talorec.h"

namespace {

// These two model numbers decide how many property slots of a GroupEntry get filled: two for model
// 2, six for model 3, none for others.
constexpr int32_t kElasticModel = 2, kMohrModel = 3;

// One zone group as the front end sees it: the model, density and up to six properties
// of the first zone met in the group.
struct GroupEntry {
  // Address of the group record in IA. It is the key by which a zone finds its entry, and later
  // the place the name is read from.
  int32_t record = 0;
  // 0 means no zone with a model has been met yet. A group without such a zone is still sent, with
  // 0 here and in the properties.
  int32_t model = 0;
  float density = 0;
  float prop[6] = {};  // properties 2, 1, 3, 7, 4, 5
};

void SendFloat(float v) { SendBridgeRawFloat(v); }

// The receiver gets a gridpoint as two ints, i before j, while the records hold a single offset
// that GPIJ splits.
void SendIJ(int32_t offset) {
  int32_t i = 0, j = 0;
  GPIJ(offset, i, j);
  SendBridgeInt(i);
  SendBridgeInt(j);
}

// Section 1.
void SendAttachData(Real* A, int32_t* IA) {
  // The check marks the attached points; an error it finds is not this request's.
  const ErrorState keep = errs;
  ATTCHECK(A, IA);
  errs = keep;
  // First pass, attachments with a member list: i, j for each member, a 0 after each list and one
  // more 0 after the pass. Lists of two and one members go out as i j i j 0 i j 0 0. This works
  // because gridpoint numbers start at 1, so a 0 where an i is due can only be an end.
  for (int32_t a = mp.iatpnt; a != 0; a = IA[a + atw::LINK]) {
    if (IA[a + atw::MEMBERS] == 0) continue;
    for (int32_t m = IA[a + atw::MEMBERS]; m != 0; m = IA[m + amw::LINK]) SendIJ(IA[m + amw::GP]);
    SendBridgeInt(0);
  }
  SendBridgeInt(0);
  // Second pass, attachments without members: the pairs of the slave and its two masters, then one
  // weight. A 0 in the place of the next slave's i ends it.
  for (int32_t a = mp.iatpnt; a != 0; a = IA[a + atw::LINK]) {
    if (IA[a + atw::MEMBERS] != 0) continue;
    SendIJ(IA[a + atw::SLAVE]);
    SendIJ(IA[a + atw::M1]);
    SendIJ(IA[a + atw::M2]);
    SendBridgeFloat(A[a + atw::W1]);
  }
  SendBridgeInt(0);
}

// One side of an interface. The leading flag tells the receiver the layout of the nodes: two ints
// per node on a grid side, one per node on a beam side. The count goes ahead of the nodes, so no
// end value is needed.
void SendInterfaceSide(const int32_t* IA, int32_t head, int32_t beam) {
  int32_t n = 0;
  for (int32_t p = head; p != 0; p = IA[p + inw::NEXT]) ++n;
  SendBridgeInt(beam != 0 ? 1 : 0);
  SendBridgeInt(n);
  for (int32_t p = head; p != 0; p = IA[p + inw::NEXT]) {
    SendBridgeInt(IA[p + inw::I]);
    if (beam == 0) SendBridgeInt(IA[p + inw::J]);
  }
}

// Interfaces carry no count in front. The receiver reads records until it finds a 0 where an ID is
// due, so the order and number of values per record must stay fixed.
void SendInterfaceData(Real* A, int32_t* IA) {
  for (int32_t r = mp.intpnt; r != 0; r = IA[r + irw::NEXT]) {
    SendBridgeInt(IA[r + irw::ID]);
    for (int w : {irw::COH, irw::TANDIL, irw::FRIC, irw::KN, irw::KS, irw::TBOND}) SendBridgeFloat(A[r + w]);
    SendBridgeInt(IA[r + irw::FLAGS]);
    SendBridgeFloat(A[r + irw::SBRATIO]);
    SendInterfaceSide(IA, IA[r + irw::HEADA], IA[r + irw::BEAMA]);
    SendInterfaceSide(IA, IA[r + irw::HEADB], IA[r + irw::BEAMB]);
  }
  SendBridgeInt(0);
}

// The three chains are sent as one run with nothing between them to tell them apart. The i, j
// pairs of an item end with a 0, and the last 0 closes the section.
void SendAppliedData(const int32_t* IA) {
  for (int32_t head : {mp.iappnt, mp.ithpnt, mp.igwpnt}) {
    for (int32_t item = head; item != 0; item = IA[item + ai::LINK]) {
      for (int32_t n = IA[item + ai::HEAD]; n != 0; n = IA[n + an::LINK]) {
        SendBridgeInt(IA[n + an::I]);
        SendBridgeInt(IA[n + an::J]);
      }
      SendBridgeInt(0);
    }
  }
  SendBridgeInt(0);
}

// Data leaves by two routes: the gridpoints through direct calls of the front end, the rest
// through the byte stream. The walk over the grid must come first, because it also fills the group
// entries that the stream sends afterwards. Without a front end the calls are skipped but the
// entries are still filled.
void SendGridZones(Real* A, int32_t* IA) {
  FrontEnd* fe = DravFrontEnd();
  // Every group of the list has its entry: no fixed table size.
  std::vector<GroupEntry> groups;
  // The position in this vector is the group's number for the receiver: the third group of the
  // list is 3 in GridZone and the third entry in the stream. Both must keep the list order.
  for (int32_t g = grp.igrpnt; g != 0; g = IA[g + grw::LINK]) groups.push_back({g});
  const int32_t nx = grd.izones, ny = grd.jzones;
  if (fe) fe->GridSize(nx, ny);
  // The loop covers gridpoints, whereas GridSize announced zone counts. Every gridpoint is sent
  // because its coordinates are needed, also where no group is set.
  for (int32_t j = 1; j <= grd.jgpts; ++j) {
    for (int32_t i = 1; i <= grd.igpts; ++i) {
      const int32_t rs = GPREC(i, j);
      const int32_t model = IA[rs + gw::MODEL], g = IA[rs + gw::GROUP];
      // 0 stays for a gridpoint without a group, or with one that is not in the list; real
      // positions start at 1.
      int32_t pos = 0;
      if (g != 0) {
        const auto it = std::find_if(groups.begin(), groups.end(), [g](const GroupEntry& e) { return e.record == g; });
        if (it != groups.end()) {
          pos = static_cast<int32_t>(it - groups.begin()) + 1;
          // Later zones leave a filled entry alone. A zone with model 0 does not close the entry,
          // so the next zone of the group can still fill it.
          if (it->model == 0) {
            it->model = model;
            it->density = static_cast<float>(A[rs + gw::DENS]);
            static constexpr int32_t kProps[6] = {2, 1, 3, 7, 4, 5};
            // For model 2 only the first two slots are read, properties 2 and 1; the other four
            // stay 0. The receiver gets six values in either case.
            const int n = model == kElasticModel ? 2 : model == kMohrModel ? 6 : 0;
            for (int k = 0; k < n; ++k) it->prop[k] = static_cast<float>(ZPROPVAL(A, IA, i, j, kProps[k]));
          }
        }
      }
      // A coordinate is the sum of two neighbouring words. It is added in double and rounded to
      // float once, so a small second part is not lost before the sum.
      const auto x = static_cast<float>(double(A[rs + gw::X]) + A[rs + gw::X + 1]);
      const auto y = static_cast<float>(double(A[rs + gw::Y]) + A[rs + gw::Y + 1]);
      if (fe) fe->GridZone(i, j, x, y, IA[rs + gw::FLAGS], model, pos);
    }
  }
  if (fe) fe->GridDone();
  SendBridgeInt(nx);
  SendBridgeInt(ny);
  // For an empty grid nothing follows the two sizes: no group count, attachments, interfaces or
  // conditions, not even their closing zeros.
  if (nx < 1 || ny < 1) return;
  SendBridgeInt(static_cast<int32_t>(groups.size()));
  for (const GroupEntry& e : groups) {
    const int32_t n = IA[e.record + grw::LEN];
    SendBridgeInt(n);
    for (int32_t c = 0; c < n; ++c) SendBridgeInt(IA[e.record + grw::NAME + c]);
    SendBridgeInt(e.model);
    SendFloat(e.density);
    for (float p : e.prop) SendFloat(p);
  }
  SendAttachData(A, IA);
  SendInterfaceData(A, IA);
  SendAppliedData(IA);
}

// Section 2.
int32_t NodeNumber(const int32_t* IA, int32_t node) { return node != 0 ? IA[node + sn::NUMBER] : 0; }

// Nodes with their count, then elements with theirs. Nodes go first because elements refer to them
// by number.
void SendStructureData(Real* A, int32_t* IA) {
  if (mp.istpnt == 0) {
    SendBridgeInt(0);
    return;
  }
  const int32_t sb = mp.istpnt;
  int32_t nodes = 0;
  for (int32_t n = IA[sb + stb::NODES]; n != 0; n = IA[n + sn::LINK]) ++nodes;
  SendBridgeInt(nodes);
  // A node count of 0 ends this part without an element count, so the next int in the stream is
  // already the first count of SendPropertySets.
  if (nodes == 0) return;
  for (int32_t n = IA[sb + stb::NODES]; n != 0; n = IA[n + sn::LINK]) {
    SendBridgeInt(IA[n + sn::NUMBER]);
    SendBridgeFloat(A[n + sn::X]);
    SendBridgeFloat(A[n + sn::Y]);
    const int32_t prop = IA[n + sn::NPROP];
    SendBridgeInt(prop != 0 ? IA[prop + spw::NUMBER] : 0);
    for (int w : {sn::PIN, sn::FIXX, sn::FIXY, sn::FIXR, sn::GPI, sn::GPJ}) SendBridgeInt(IA[n + w]);
    for (int w : {sn::XVEL, sn::YVEL, sn::XDISP, sn::YDISP, sn::RVEL, sn::XULOAD, sn::YULOAD, sn::MLOAD})
      SendBridgeFloat(A[n + w]);
    // A master number is sent for an axis only if that axis has its flag bit. A node slaved in x
    // alone sends its x master and then 0, whatever the y link holds.
    const int32_t flags = IA[n + sn::SLAVE];
    SendBridgeInt((flags & sf::SLAVEX) != 0 ? NodeNumber(IA, IA[n + sn::SLAVES]) : 0);
    SendBridgeInt((flags & sf::SLAVEY) != 0 ? NodeNumber(IA, IA[n + sn::YMASTER]) : 0);
  }
  int32_t elems = 0;
  for (int32_t e = IA[sb + stb::ELEMS]; e != 0; e = IA[e + se::LINK]) ++elems;
  SendBridgeInt(elems);
  if (elems == 0) return;
  // STRUCNUM is asked for each element below, after this call; keep the order.
  STRUCID(A, IA);
  for (int32_t e = IA[sb + stb::ELEMS]; e != 0; e = IA[e + se::LINK]) {
    SendBridgeInt(IA[e + se::NUMBER]);
    SendBridgeInt(STRUCNUM(IA[e + se::NUMBER]));
    // The subtype wins where one is set; the family stands in for a subtype of 0.
    SendBridgeInt(IA[e + se::SUBTYPE] != 0 ? IA[e + se::SUBTYPE] : IA[e + se::FAMILY]);
    SendBridgeInt(IA[e + se::PROPNO]);
    SendBridgeInt(NodeNumber(IA, IA[e + se::END1]));
    SendBridgeInt(NodeNumber(IA, IA[e + se::END2]));
  }
}

// A property word and whether it is sent as an integer.
struct PropField {
  int word;
  bool integer = false;
};
struct PropRange {
  // Both bounds belong to the range: set 3000 falls in 2001-3000, set 3001 in the next one.
  int32_t low, high;
  std::vector<PropField> fields;
  bool function = false;  // the name of the set's TALO function follows
};

const std::vector<PropRange>& PropRanges() {
  using namespace spw;
  // The order of the fields is the order in the stream. Neither names nor a field count are sent,
  // so adding, dropping or moving a field here shifts everything after it for the receiver. Sets
  // numbered outside these ranges, such as 6500, are neither counted nor sent.
  static const std::vector<PropRange> ranges = {
      {1001, 2000, {{E}, {DENSITY}, {PMOMENT}, {AREA}, {I}, {HEIGHT}, {WIDTH}, {RADIUS}, {SPACING}, {THEXP},
                    {SYIELD}, {SYRESID}, {SYCOMP}}},
      {2001, 3000, {{E}, {DENSITY}, {AREA}, {RADIUS}, {PERIMETER}, {YCOMP}, {YIELD}, {KBOND}, {SBOND},
                    {SFRICTION}, {SPACING}, {THEXP}, {SZZOFF, true}}},
      {3001, 4000, {{E}, {DENSITY}, {PMOMENT}, {AREA}, {I}, {HEIGHT}, {WIDTH}, {RADIUS}, {PERIMETER},
                    {NCOHESION}, {NFRICTION}, {NGAP}, {KN}, {NTENSION}, {SBOND}, {SFRICTION}, {KBOND}, {SPACING}},
       true},
      {4001, 5000, {{E}, {I}, {AREA}, {KBOND}, {SBOND}, {YIELD}, {PMOMENT}, {DENSITY}, {KN}, {SPACING},
                    {SFRICTION}, {YCOMP}, {NCOHESION}, {PERIMETER}, {NFRICTION}, {NTENSION}, {RADIUS},
                    {SCTABLE, true}, {SFTABLE, true}, {CFTABLE, true}, {TFSTRAIN}}},
      {5001, 6000, {{E}, {I}, {AREA}, {PMOMENT}, {DENSITY}, {SPACING}, {HEIGHT}, {WIDTH}, {THEXP}, {PRATIO},
                    {SHAPE}, {SYIELD}, {SYRESID}, {SYCOMP}, {THICKNESS}}},
      {7001, 8000, {{E}, {DENSITY}, {TFSTRAIN}, {SCTABLE, true}, {SFTABLE, true}, {CALWIDTH}, {NSTRIPS},
                    {STRWIDTH}, {STRTHICK}, {STRYIELD}, {STRYCOMP}, {STRKBOND}, {STRSBOND}, {FSTAR0}, {FSTAR1},
                    {SIGC0}}},
  };
  return ranges;
}

// Two passes over the same ranges: first one count per range, then the sets themselves, grouped by
// range. The test must be the same in both, or the counts would not match the sets.
void SendPropertySets(Real* A, int32_t* IA) {
  // Without structures the head is 0, and the function sends just a 0 for each range.
  const int32_t head = mp.istpnt != 0 ? IA[mp.istpnt + stb::PROPS] : 0;
  const auto inRange = [IA](int32_t p, const PropRange& r) {
    return IA[p + spw::NUMBER] >= r.low && IA[p + spw::NUMBER] <= r.high;
  };
  for (const PropRange& r : PropRanges()) {
    int32_t n = 0;
    for (int32_t p = head; p != 0; p = IA[p + spw::LINK]) n += inRange(p, r) ? 1 : 0;
    SendBridgeInt(n);
  }
  for (const PropRange& r : PropRanges()) {
    for (int32_t p = head; p != 0; p = IA[p + spw::LINK]) {
      if (!inRange(p, r)) continue;
      SendBridgeInt(IA[p + spw::NUMBER]);
      for (const PropField& f : r.fields) {
        // The flag picks the array the word is read from as well as the form in which it is sent.
        if (f.integer)
          SendBridgeInt(IA[p + f.word]);
        else
          SendBridgeFloat(A[p + f.word]);
      }
      if (!r.function) continue;
      const int32_t sym = IA[p + spw::NFUNCTION];
      // A set without a function sends length 0 and no bytes.
      const std::string name = sym > 0 ? TaloName(IA, sym) : std::string();
      SendBridgeInt(static_cast<int32_t>(name.size()));
      SendBridgeBytes(name.data(), static_cast<int>(name.size()));
    }
  }
}

// Gives the address of the set, or 0 if there is no such number or no structure at all.
int32_t FindProperty(const int32_t* IA, int32_t number) {
  for (int32_t p = mp.istpnt != 0 ? IA[mp.istpnt + stb::PROPS] : 0; p != 0; p = IA[p + spw::LINK])
    if (IA[p + spw::NUMBER] == number) return p;
  return 0;
}

// Both totals go out before any support, so the chain is walked once to count and again to send.
// Point numbers run on across supports, two per segment: the third segment has points 5 and 6,
// even if it opens a new support.
void SendSupportData(Real* A, int32_t* IA) {
  const int32_t head = mp.istpnt != 0 ? IA[mp.istpnt + stb::SUPPORTS] : 0;
  int32_t supports = 0, segments = 0;
  for (int32_t s = head; s != 0; s = IA[s + sup::LINK]) {
    ++supports;
    segments += IA[s + sup::COUNT];
  }
  // This single 0 replaces the whole part, including the count of property sets at its end.
  if (supports == 0 || segments < 1) {
    SendBridgeInt(0);
    return;
  }
  SendBridgeInt(segments);
  SendBridgeInt(supports);
  int32_t point = 1;
  std::vector<int32_t> used;  // property numbers of the supports, in order of first use
  for (int32_t s = head; s != 0; s = IA[s + sup::LINK]) {
    const int32_t count = IA[s + sup::COUNT];
    SendBridgeInt(count);
    int32_t k = 0;
    // The walk stops at count even if the chain goes on, so no more segments follow than were
    // announced.
    for (int32_t seg = s; seg != 0 && k < count; seg = IA[seg + sup::NEXTSUB], ++k) {
      double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      SUPPENDS(A, IA, seg, x1, y1, x2, y2);
      SendBridgeInt(point++);
      SendBridgeFloat(x1);
      SendBridgeFloat(y1);
      SendBridgeInt(point++);
      SendBridgeFloat(x2);
      SendBridgeFloat(y2);
      const int32_t prop = IA[seg + sup::PROPNO];
      SendBridgeInt(prop);
      // Only numbers with a record are kept, which is why the last loop can use the address from
      // FindProperty without testing for 0.
      if (FindProperty(IA, prop) != 0 && std::find(used.begin(), used.end(), prop) == used.end())
        used.push_back(prop);
    }
  }
  // Every distinct set is sent: no fixed table size.
  SendBridgeInt(static_cast<int32_t>(used.size()));
  for (int32_t number : used) {
    const int32_t p = FindProperty(IA, number);
    SendBridgeInt(number);
    SendBridgeFloat(A[p + spw::YIELD]);
    SendBridgeFloat(A[p + spw::KN]);
    SendBridgeFloat(A[p + spw::SPACING]);
  }
}

// Section 3.
void SendLabelData(Real* A, int32_t* IA) {
  int32_t n = 0;
  for (int32_t l = mp.ilbpnt; l != 0; l = IA[l + lbw::LINK]) ++n;
  SendBridgeInt(n);
  for (int32_t l = mp.ilbpnt; l != 0; l = IA[l + lbw::LINK]) {
    SendBridgeInt(IA[l + lbw::KIND]);
    SendBridgeInt(IA[l + lbw::ID]);
    for (int w : {lbw::X1, lbw::Y1, lbw::X2, lbw::Y2}) SendBridgeFloat(A[l + w]);
    const std::string text = LBLTEXT(A, IA, l + lbw::TEXT);
    // The stored length is limited before it becomes a size: -1 gives an empty text instead of a
    // huge length, and a value above TEXTCHARS is cut to it.
    const int32_t len = std::clamp(IA[l + lbw::LEN], 0, lbw::TEXTCHARS);
    const std::string t = text.substr(0, static_cast<size_t>(len));
    // A text of length 0 is sent as the int 0 (the encoder would read up to a zero byte).
    if (t.empty())
      SendBridgeInt(0);
    else
      SendBridgeString(t, static_cast<int>(t.size()));
  }
}

// No count of tables is sent; a 0 in the place of a table number ends the list. A table without
// points still sends its number and a 0.
void SendTableData(Real* A, int32_t* IA) {
  for (int32_t h = mp.itbpnt; h != 0; h = IA[h + tbh::LINK]) {
    int32_t n = 0;
    for (int32_t p = IA[h + tbh::FIRST]; p != 0; p = IA[p + tbp::LINK]) ++n;
    SendBridgeInt(IA[h + tbh::NUMBER]);
    SendBridgeInt(n);
    for (int32_t p = IA[h + tbh::FIRST]; p != 0; p = IA[p + tbp::LINK]) {
      SendBridgeFloat(A[p + tbp::X]);
      SendBridgeFloat(A[p + tbp::Y]);
    }
  }
  SendBridgeInt(0);
}

// Section 4.
void SendHistoryLabels(Real* A, int32_t* IA) {
  constexpr int kLabelChars = 30;
  for (int32_t l = hst.ihsnum; l != 0; l = IA[l + hn::LINK]) {
    const int32_t number = IA[l + hn::NUMBER];
    const int32_t kind = IA[l + hn::INPUT] != 0 ? 1 : 0;
    SendBridgeInt(number);
    SendBridgeInt(kind);
    int32_t found = 0, rec = 0;
    HISFIND(A, IA, number, found, rec);
    if (kind != 1) {
      SendBridgeInt(rec != 0 ? IA[rec + hr::I] : 0);
      SendBridgeInt(rec != 0 ? IA[rec + hr::J] : 0);
    }
    // A history without a record gets 30 asterisks, so its label is passed on with the same width
    // as a real title.
    const std::string label = rec != 0 ? HISTITLE(IA, found, rec, kLabelChars) : std::string(kLabelChars, '*');
    SendBridgeString(label, kLabelChars);
  }
  SendBridgeInt(0);
}

// Section 5.
void SendSymbolNames(const int32_t* IA) {
  int32_t n = 0;
  for (int32_t s = mp.isypnt; s != 0; s = IA[s + tsym::LINK]) ++n;
  SendBridgeInt(n);
  for (int32_t s = mp.isypnt; s != 0; s = IA[s + tsym::LINK]) {
    const std::string name = TaloName(IA, s);
    SendBridgeInt(static_cast<int32_t>(name.size()));
    SendBridgeBytes(name.data(), static_cast<int>(name.size()));
  }
}

}  // namespace

// The caller adds the message code and the end marker. The array bases are fetched anew for each
// request and all records are addressed as offsets from them. An unknown section sends nothing.
void SendGridSectionBody(int section) {
  Real* A = marr.A;
  int32_t* IA = marr.IA;
  switch (section) {
    case 1: SendGridZones(A, IA); break;
    case 2:
      SendStructureData(A, IA);
      SendPropertySets(A, IA);
      SendSupportData(A, IA);
      break;
    case 3:
      SendLabelData(A, IA);
      SendTableData(A, IA);
      break;
    case 4: SendHistoryLabels(A, IA); break;
    case 5: SendSymbolNames(IA); break;
    default: break;
  }
}
