// The current value of one history.
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>

#include "flow/flow.h"
#include "frame/fieldfmt.h"
#include "frame/geometry.h"
#include "grid/zonegeom.h"
#include "records/gridrec.h"
#include "grid/prop.h"
#include "grid/recaddr.h"
#include "listing/zonequant.h"
#include "grid/init.h"
#include "models/hyst.h"
#include "models/modelif.h"
#include "models/modeltraits.h"
#include "models/propdict.h"
#include "records/mechstate.h"
#include "records/gpb.h"
#include "state/history.h"
#include "structure/structure.h"
#include "talo/talo.h"
#include "talo/texec.h"

namespace {

// Grid point (i,j) has a record: the grid, or a free-field column.
bool GridPointExists(int32_t i, int32_t j) {
  // With 10 zones across, the grid's points run i = 1..11 and the two free-field columns answer to
  // i = 12 and 13, but only while mp.ifflpt is set. The row limit applies to the columns as well.
  if (grd.izones <= 0 || j < 1 || j > grd.jgpts) return false;
  if (i >= 1 && i <= grd.igpts) return true;
  return mp.ifflpt != 0 && (i == grd.izones + 2 || i == grd.izones + 3);
}

bool ZoneExists(int32_t i, int32_t j) {
  return i >= 1 && i <= grd.izones && j >= 1 && j <= grd.jzones;
}

// The switches are global and outlast the call, so they are set afresh for a zone before ZONEAVG
// or ZSTRAIN is called on it. Both are written each time, so nothing carries over from the zone
// before.
void SetPairSwitches(const int32_t* IA, int32_t zs) {
  const int32_t flags = IA[zs + gw::FLAGS];
  zpf.ioffab = (flags & gf::OFFAB) ? 1 : 0;
  zpf.ioffcd = (flags & gf::OFFCD) ? 1 : 0;
}

// A structural record is read only while it is still in its list. The history of a
// deleted node or element holds record 0, which no list holds, and records 0.
bool Listed(const int32_t* IA, int32_t head, int32_t rec) {
  // The record number is only compared with list members, never used as an index, so a stale
  // number does no harm. The cost grows with the length of the list.
  if (rec <= 0) return false;
  for (int32_t r = head; r != 0; r = IA[r]) {
    if (r == rec) return true;
  }
  return false;
}

// Without a structure root the head is 0, which Listed takes as an empty list.
int32_t StructHead(const int32_t* IA, bool node) {
  return mp.istpnt == 0 ? 0 : IA[mp.istpnt + (node ? stb::NODES : stb::ELEMS)];
}

// The tag of a node or element history's title, written and read by the pair below.
constexpr std::string_view kNodeTag = "(Nd ";
constexpr std::string_view kElementTag = "(El ";

}  // namespace

std::string StructTitleTag(bool node, int32_t id) {
  return " " + std::string(node ? kNodeTag : kElementTag) + ff::I(id, 5) + ")";
}

// The text between the tag and the next parenthesis must be one whole number after optional
// blanks: "(Nd   12)" gives 12, while "(Nd 12a)", a missing parenthesis or a number too large for
// 32 bits gives nothing.
std::optional<int32_t> StructTitleNumber(std::string_view title, bool node) {
  const std::string_view tag = node ? kNodeTag : kElementTag;
  const size_t at = title.find(tag);
  if (at == std::string_view::npos) return std::nullopt;
  const size_t close = title.find(')', at);
  if (close == std::string_view::npos) return std::nullopt;
  const char* first = title.data() + at + tag.size();
  const char* last = title.data() + close;
  while (first < last && *first == ' ') ++first;
  int32_t number = 0;
  const auto [end, ec] = std::from_chars(first, last, number);
  if (ec != std::errc() || end != last || first == last) return std::nullopt;
  return number;
}

// Mohr's circle with centre c and radius r: sxx = -10, syy = -4, sxy = 4 gives c = -7, h = -3, r =
// 5, so smin = -12 and smax = -2.
void PRIN2D(double sxx, double syy, double sxy, double& smin, double& smax, double& angle) {
  const double c = 0.5 * (sxx + syy);
  const double h = 0.5 * (sxx - syy);
  const double r = std::sqrt(h * h + sxy * sxy);
  smin = c - r;
  smax = c + r;
  // A circle of zero radius has no principal direction, so the angle is set to 0 without calling
  // VECANGLE. Otherwise the angle is halved, because a turn on the circle is twice the turn of the
  // axes.
  angle = (sxx - c == 0.0 && sxy == 0.0) ? 0.0 : 0.5 * VECANGLE(sxy, sxx - c);
  angle *= 180.0 / std::numbers::pi;
}

// Quantity 1..10 of zone (i,j): average sxx, syy, sxy, szz, principal minimum, maximum,
// angle, effective sxx, syy, szz.
static void HISZSTR(Real* A, int32_t* IA, int32_t i, int32_t j, int quantity, double& value) {
  value = 0.0;
  if (!ZoneExists(i, j)) return;
  const int32_t zs = GPREC(i, j);
  double sxx = 0, syy = 0, sxy = 0, szz = 0;
  // A null zone keeps zero stresses, but its pore pressure word is still read below, so quantities
  // 8 to 10 return that word alone.
  if (IA[zs + gw::MODEL] != gm::NULLMODEL) {
    SetPairSwitches(IA, zs);
    // Positions count from 1: word w is position w + 1.
    auto mean = [&](auto word) {
      return ZONEAVG(A, IA, zs, word(0) + 1, word(1) + 1, word(2) + 1, word(3) + 1);
    };
    sxx = mean(gw::TRI_SXX);
    syy = mean(gw::TRI_SYY);
    sxy = mean(gw::TRI_SXY);
    szz = mean(gw::TRI_SZZ);
  }
  const double pp = A[zs + gw::PP];
  double smin = 0, smax = 0, angle = 0;
  if (quantity >= 5 && quantity <= 7) PRIN2D(sxx, syy, sxy, smin, smax, angle);
  switch (quantity) {
    case 1: value = sxx; break;
    case 2: value = syy; break;
    case 3: value = sxy; break;
    case 4: value = szz; break;
    case 5: value = smin; break;
    case 6: value = smax; break;
    case 7: value = angle; break;
    // Compression is negative here, so pore pressure is added to get effective stress: sxx = -10
    // with pp = 4 gives -6.
    case 8: value = sxx + pp; break;
    case 9: value = syy + pp; break;
    case 10: value = szz + pp; break;
    default: break;
  }
}

static void HISZVAL(Real* A, int32_t* IA, int32_t rec, double& value) {
  value = 0.0;
  const int32_t code = IA[rec + hr::CODE];
  const int32_t i = IA[rec + hr::I];
  const int32_t j = IA[rec + hr::J];
  if (code == 539 || code == 540) {
    if (!GridPointExists(i, j)) return;
    const int32_t rs = GPREC(i, j);
    // Each part is widened to double before the sum, so that a small second part is not rounded
    // away when Real is single precision.
    value = code == 539 ? double(A[rs + gw::X]) + A[rs + gw::XLS]
                        : double(A[rs + gw::Y]) + A[rs + gw::YLS];
    return;
  }
  if (code >= 529 && code <= 538) {
    // Codes 529..538 become quantities 1..10; code 533, for example, asks for quantity 5, the
    // principal minimum.
    HISZSTR(A, IA, i, j, code - 528, value);
    return;
  }
  if (code >= 541 && code <= 546 && ZoneExists(i, j)) {
    // The strain kinds are not consecutive: code 544 maps to kind 4, but 545 maps to 7 and 546 to
    // 8.
    static constexpr int kStrainKind[6] = {1, 2, 3, 4, 7, 8};
    const int32_t zs = GPREC(i, j);
    SetPairSwitches(IA, zs);
    value = ZSTRAIN(A, IA, zs, kStrainKind[code - 541]);
  }
}

void HISVAL(Real* A, int32_t* IA, int32_t rec, double& value) {
  value = 0.0;
  const int32_t code = IA[rec + hr::CODE];
  const int32_t i = IA[rec + hr::I];
  const int32_t j = IA[rec + hr::J];
  switch (IA[rec + hr::KIND]) {
    case hk::GRID:
      if (code >= hc::ZONEFIRST && code <= hc::ZONELAST) {
        HISZVAL(A, IA, rec, value);
        return;
      }
      switch (code) {
        case hc::UNBAL: value = sc.unbmax; return;
        case hc::GWTIME: value = sc.gwtime; return;
        case hc::CRTIME: value = sc.crtime; return;
        case hc::THTIME: value = sc.thtime; return;
        case hc::DYTIME: value = sc.dytime; return;
        case hc::TALOSYM: TSYMREAL(A, IA, i, value); return;
        case hc::SRATIO:
          // The first active process supplies the ratio, in the order mechanical, thermal, flow;
          // with none active the value stays 0.
          if (sc.imechon != 0) {
            value = sc.ratmax;
          } else if (cfg.itherm != 0 && cfg.ithermon != 0) {
            value = thermrat;
          } else if (cfg.igwflo != 0 && cfg.iflowon != 0) {
            value = flowrat;
          }
          return;
        default: break;
      }
      // The code is a word position counted from 1. It is also held to cfg.igrwid because the
      // record's width depends on the configuration, and a longer code would read into the next
      // record.
      if (code >= 1 && code <= hc::GRIDLAST && code <= cfg.igrwid && GridPointExists(i, j)) {
        value = A[GPREC(i, j) + code - 1];
        // The gw words count from 0 and the code from 1, hence the + 1. The test on crdt also
        // keeps a zero step from being a divisor.
        if ((code == gw::XVEL + 1 || code == gw::YVEL + 1) && sc.crdt > 0) value /= sc.crdt;
      }
      return;
    case hk::PROPERTY: {
      if (!ZoneExists(i, j)) return;
      const int32_t zs = GPREC(i, j);
      int32_t model = IA[zs + gw::MODEL];
      const int32_t block = IA[zs + gw::PROPS];
      // The model is read from the zone at each call, so the history follows a change of model.
      // Negative model numbers and zones without a property block give 0.
      if (model < 2 || model > kBuiltinModels || block == 0) return;
      int32_t k = code, pos = 0, flag = 0;
      std::string name;
      PROPDICT(A, IA, 8, model, k, pos, name, flag);
      // pos counts from 1 within the block; if it is still 0 after the lookup, the value stays 0.
      if (pos > 0) value = A[block + pos - 1];
      return;
    }
    case hk::TALOPROP:
      if (ZoneExists(i, j)) value = TMPROPV(A, IA, code, GPREC(i, j));
      return;
    case hk::NODE:
    case hk::ELEMENT:
      // Here i is the record's start and code an offset from 0, unlike the grid codes. The list
      // test must come first, since the entry at i may since have been given to something else.
      if (Listed(IA, StructHead(IA, IA[rec + hr::KIND] == hk::NODE), i)) value = A[i + code];
      return;
    case hk::UDPROP:
      if (ZoneExists(i, j)) value = ZPROPVAL(A, IA, i, j, code);
      return;
    case hk::HYST: {
      // A zone with no hysteresis object reads as 1, not 0.
      value = 1.0;
      if (!ZoneExists(i, j) || cfg.ofhyst == 0) return;
      const int32_t zs = GPREC(i, j);
      const int32_t object = IA[zs + OPTW(cfg.ofhyst)];
      if (object == 0) return;
      // This call comes before mmod.ihysok is tested and the object is asked for its value.
      ZHYSCAP(A, IA, zs);
      if (mmod.ihysok != 0) value = GetHystValue(object, code);
      return;
    }
    default:
      return;
  }
}

void UnbindStructHistories(Real*, int32_t* IA, bool node, int32_t record) {
  const int32_t kind = node ? hk::NODE : hk::ELEMENT;
  for (int32_t r = hst.ihspnt; r != 0; r = IA[r + hr::LINK]) {
    // The kind is compared too, because in other histories the same word holds a column or a
    // symbol and could equal the record number by chance. The history stays in its list and reads
    // 0 from then on.
    if (IA[r + hr::KIND] == kind && IA[r + hr::I] == record) IA[r + hr::I] = 0;
  }
}

void UnbindLostStructHistories(Real*, int32_t* IA) {
  for (int32_t r = hst.ihspnt; r != 0; r = IA[r + hr::LINK]) {
    const int32_t kind = IA[r + hr::KIND];
    if (kind != hk::NODE && kind != hk::ELEMENT) continue;
    const bool node = kind == hk::NODE;
    const int32_t s = IA[r + hr::I];
    // This test guards the read of the record's number below. A history already unbound holds 0,
    // fails here and is simply set to 0 again, so repeated calls change nothing.
    if (!Listed(IA, StructHead(IA, node), s)) {
      IA[r + hr::I] = 0;
      continue;
    }
    // A record freed and taken again by another node or element: the title still names
    // the one the history was made for.
    const std::optional<int32_t> named =
        StructTitleNumber(HISTITLE(IA, 0, r, hr::TITLELEN), node);
    // A title naming node 12 on a record now numbered 30 unbinds the history. A title without a
    // readable tag proves nothing, so that history stays bound.
    if (named && *named != IA[s + (node ? sn::NUMBER : se::NUMBER)]) IA[r + hr::I] = 0;
  }
}
