// Checks of a save image's structure, before RESTORE takes it.
//
// The image is walked the way the program walks the model: every list from its head, every
// record's own lists and the words that name other records. A record must lie inside the
// used part of the restored array (entries 2 .. mfree-1, where GETMEM gives blocks), a list
// must end, and a word that names a record read through it must name one of the right kind.
// Words the readers check for themselves (a history's node that may have been deleted, an
// argument slot, an intrinsic number) are left to them. Nothing here reads the live model.
#include "state/savecheck.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_set>
#include <vector>

#include "boundary/applied.h"
#include "boundary/ieb.h"
#include "flow/track.h"
#include "frame/alloc.h"
#include "grid/group.h"
#include "grid/recaddr.h"
#include "grid/table.h"
#include "interface/attach.h"
#include "interface/interface.h"
#include "models/modelif.h"
#include "models/modeltraits.h"
#include "models/plugin.h"
#include "plot/label.h"
#include "records/gridrec.h"
#include "records/implicit.h"
#include "records/structrec.h"
#include "solver/timestep.h"
#include "records/gpb.h"
#include "state/history.h"
#include "records/settings.h"
#include "talo/talorec.h"
#include "talo/talostate.h"
#include "talo/talostr.h"
#include "talo/tcompact.h"

namespace {

// What a record found by the walk is, for the words that name it.
enum class Kind : uint8_t {
  kNone,
  kHistory,
  kInputHistory,
  kAppliedNode,
  kSymbol,
  kLocalProp,
  kString,
  kArray,
  kPcode,
  kCmdLine,
  kTaloModel,
  kStructNode,
  kStructElem,
  kStructProp,
  kSupport,
  kInterfaceNode,
  kAttach,
  kGroup,
  kOther,
};

// Words of the TALOCALL lists (talo/talocall.cpp).
constexpr int kTcallLink = 0, kTcallHeader = 1, kTcallSize = 2;
// The widest grid record any configuration makes (the options' fields and 99 extras),
// with room to spare: the bound of an option offset whose option is off.
constexpr int32_t kMaxGridWidth = 1024;
// The highest structural element number: far above any model's, far enough below the
// integers' end that the numbers given next cannot overflow.
constexpr int32_t kMaxElementNumber = 1 << 30;

class Checker {
 public:
  explicit Checker(const SaveImage& im)
      : im_(im),
        g_(im.block),
        mfree_(im.block.mp.mfree),
        w_(im.block.cfg.igrwid),
        nx_(im.block.grd.izones),
        ny_(im.block.grd.jzones) {}

  bool Run() {
    if (mfree_ < 1 || static_cast<int64_t>(im_.iview.size()) != mfree_ + 1) return false;
    if (kDoubleBuild && static_cast<int64_t>(im_.rview.size()) != mfree_ + 1) return false;
    kind_.assign(static_cast<size_t>(mfree_) + 1, Kind::kNone);
    covered_.assign(static_cast<size_t>(mfree_) + 1, false);
    // The plug-in model table that every model makes first (NEW and RESTORE make it again
    // at the same entries).
    if (idllpt > 0) Cover(idllpt, ndllmx);
    return Allocator() && Grid() && Histories() && Tables() && Applied() && Talo() &&
           Structures() && Interfaces() && Attachments() && Others() && Zones() && Deferred();
  }

 private:
  // --- Words and blocks ---

  int32_t I(int64_t e) const { return im_.iview[static_cast<size_t>(e)]; }

  // Entries b .. b+n-1 lie where GETMEM gives blocks.
  bool Block(int64_t b, int64_t n) const { return n >= 1 && b >= 2 && b + n <= mfree_; }
  bool Entry(int64_t e) const { return e >= 1 && e < mfree_; }

  // A record of the kind starts at b (b is inside the array, so the lookup is safe).
  bool Is(int64_t b, Kind k) const {
    return b >= 1 && b <= mfree_ && kind_[static_cast<size_t>(b)] == k;
  }
  // Marks a record found by the walk; a start already taken by another kind, or by the
  // same kind a second time (a list that runs into another), is refused.
  bool Mark(int64_t b, int64_t n, Kind k) {
    if (!Block(b, n)) return false;
    Kind& at = kind_[static_cast<size_t>(b)];
    if (at != Kind::kNone) return false;
    at = k;
    Cover(b, n);
    return true;
  }
  // Entries b .. b+n-1 belong to a record (clipped to the array).
  void Cover(int64_t b, int64_t n) {
    for (int64_t e = std::max<int64_t>(b, 1); e < b + n && e <= mfree_; ++e)
      covered_[static_cast<size_t>(e)] = true;
  }
  bool Covered(int64_t b, int64_t n) const {
    for (int64_t e = b; e < b + n; ++e)
      if (covered_[static_cast<size_t>(e)]) return true;
    return false;
  }

  // Walks a list of fixed-size records linked through word `link`; visit checks each.
  bool Chain(int64_t head, int32_t size, int link, Kind k,
             const std::function<bool(int32_t)>& visit = nullptr) {
    int64_t steps = mfree_ / std::max(size, 1) + 1;
    for (int64_t r = head; r != 0; r = I(r + link)) {
      if (--steps < 0 || !Mark(r, size, k)) return false;
      if (visit && !visit(static_cast<int32_t>(r))) return false;
    }
    return true;
  }

  // A check that needs every record found first.
  void Later(std::function<bool()> check) { later_.push_back(std::move(check)); }
  bool Deferred() {
    for (const auto& c : later_)
      if (!c()) return false;
    return true;
  }
  // The word at e names nothing (0) or a record of the kind.
  void RefLater(int64_t e, Kind k) {
    const int32_t v = I(e);
    if (v != 0) Later([this, v, k] { return Is(v, k); });
  }
  // A TALO symbol; a symbol that a TALO-written model has taken as a local property keeps
  // its record, whose words read harmlessly as a symbol's.
  bool IsSymbol(int64_t v) const { return Is(v, Kind::kSymbol) || Is(v, Kind::kLocalProp); }
  void SymbolLater(int64_t e) {
    const int32_t v = I(e);
    if (v != 0) Later([this, v] { return IsSymbol(v); });
  }

  // --- The grid ---

  bool HasGrid() const { return nx_ > 0; }
  // Record start of grid point (i,j) of the main grid.
  int64_t Rec(int64_t i, int64_t j) const {
    return g_.mp.igroff + ((i - 1) + (j - 1) * (nx_ + 1)) * w_ + 1;
  }
  // An offset (GPINDEX) of a grid point of the main grid or of a free-field column.
  bool GridOffset(int64_t o, bool freeField = true) const {
    if (!HasGrid()) return false;
    const int64_t q = o - g_.mp.igroff;
    if (q >= 0 && q % w_ == 0 && q / w_ < (nx_ + 1) * (ny_ + 1)) return true;
    if (!freeField || g_.mp.ifflpt == 0) return false;
    for (int64_t col : {g_.mp.ifflpt, g_.mp.iffrpt}) {
      const int64_t c = o - col;
      if (c >= 0 && c % w_ == 0 && c / w_ <= ny_) return true;
    }
    return false;
  }
  bool GridPoint(int64_t i, int64_t j) const {
    if (!HasGrid() || j < 1 || j > ny_ + 1) return false;
    if (i >= 1 && i <= nx_ + 1) return true;
    return g_.mp.ifflpt != 0 && (i == nx_ + 2 || i == nx_ + 3);
  }
  bool Zone(int64_t i, int64_t j) const { return i >= 1 && i <= nx_ && j >= 1 && j <= ny_; }

  // An option field's offset (a position from 1): inside the record while its option is
  // on (the readers take it as given); while off it means nothing and is only bounded.
  bool Offset(int32_t of, bool on, int32_t words = 1) const {
    if (on) return of >= 1 && static_cast<int64_t>(of) + words - 1 <= w_;
    return of >= 0 && of <= kMaxGridWidth;
  }

  bool Grid() {
    const GridGlobals& d = g_.grd;
    const ConfigRecord& c = g_.cfg;
    if (w_ < kGridBaseWords || w_ > kMaxGridWidth) return false;
    if (nx_ < 0 || ny_ < 0 || (nx_ == 0) != (ny_ == 0)) return false;
    // The fields groundwater flow shares with two-phase flow, and its own.
    const bool gw = c.igwflo != 0, flow = gw || c.itpflo != 0, th = c.itherm != 0;
    const bool dy = c.idynam != 0, tp = c.itpflo != 0;
    for (int32_t of : {c.ofgpp, c.offlow, c.ofgw3, c.ofsat, c.ofgw8, c.offmod, c.ofgw10})
      if (!Offset(of, flow)) return false;
    for (int32_t of : {c.ofgwmod, c.ofgwblk, c.ofgw6, c.ofgwfs, c.ofgw16, c.ofgwac, c.ofgwzp,
                       c.ofgwzm, c.ofgwdv, c.ofgw25, c.ofgw26})
      if (!Offset(of, gw)) return false;
    if (!Offset(c.ofgwwt, flow, 4) || !Offset(c.ofgw18, gw, 4)) return false;
    for (int32_t of :
         {c.oftemp, c.ofth2, c.ofdtemp, c.ofth4, c.ofthmod, c.ofthblk, c.ofth7, c.ofth8})
      if (!Offset(of, th)) return false;
    for (int32_t of :
         {c.ofaccx,   c.ofaccy,   c.oftmass[0], c.oftmass[1], c.oftmass[2], c.oftmass[3],
          c.ofquietx, c.ofquiety, c.ofdy9,      c.ofdy10,     c.ofdy11,     c.ofdsxx,
          c.ofdsyy,   c.ofdsxy,   c.ofdszz,     c.ofzmstep,   c.ofgmstep,   c.ofrayv1,
          c.ofrayv2,  c.ofrayk,   c.ofdmpknd,   c.ofdmpcof,   c.ofdy23,     c.ofdy24,
          c.ofdy25,   c.ofdy26,   c.ofdy27,     c.ofavq,      c.ofavl,      c.ofhyst})
      if (!Offset(of, dy)) return false;
    for (int32_t of :
         {c.oftp2, c.oftp4, c.ofsres, c.offmod2, c.oftp12, c.oftp13, c.oftp14, c.oftpor, c.oftp16,
          c.oftpco, c.ofvgn, c.oftp19, c.oftp20, c.ofvgp, c.oftp22, c.oftp36})
      if (!Offset(of, tp)) return false;
    if (c.nextra < 0 || c.nextra > 99 || !Offset(c.ofextra, c.iextra != 0, std::max(c.nextra, 1)))
      return false;
    if (c.nblkex < 0 || c.nblkex > 1000) return false;
    if (g_.mset.nexgpm < 0 || g_.mset.nexgpm > (c.iextra != 0 ? c.nextra : 0)) return false;
    if (!HasGrid()) return g_.mp.igroff == 0 && g_.mp.ifflpt == 0 && g_.mp.iffrpt == 0;
    if (d.igpts != nx_ + 1 || d.jgpts != ny_ + 1 || d.ioffi != w_ || d.ioffj != (nx_ + 1) * w_ ||
        d.ioffij != (nx_ + 2) * w_)
      return false;
    const int64_t records = (static_cast<int64_t>(nx_) + 1) * (ny_ + 1);
    if (records * w_ > mfree_ || !Mark(g_.mp.igroff + 1, records * w_, Kind::kOther)) return false;
    // The free-field columns: one block of two columns of ny+1 records.
    const FreeFieldGlobals& f = g_.ffg;
    if ((g_.mp.ifflpt == 0) != (g_.mp.iffrpt == 0)) return false;
    if (g_.mp.ifflpt != 0) {
      const int64_t col = (static_cast<int64_t>(ny_) + 1) * w_;
      if (!Block(g_.mp.ifflpt + 1, col) || !Block(g_.mp.iffrpt + 1, col)) return false;
    }
    if (f.iffil < 0 || f.iffil > nx_ || f.iffir < 0 || f.iffir > nx_ || f.nffl < 0 ||
        f.nffl > ny_ + 1 || f.nffr < 0 || f.nffr > ny_ + 1)
      return false;
    if (g_.fset.icritgp != 0 && !GridOffset(g_.fset.icritgp)) return false;
    // The implicit schemes' work arrays: three reals per grid point.
    const ImplicitState& m = g_.imp;
    for (int32_t wk : {m.ithimwk, m.igwimwk})
      if (wk != 0 && !Block(wk, 3 * records)) return false;
    if ((m.ithimwk != 0 || m.igwimwk != 0) &&
        (m.iwkoffi != imw::SLOT || m.iwkoffj != imw::SLOT * (nx_ + 1) ||
         m.iwkoffij != imw::SLOT * (nx_ + 2)))
      return false;
    return true;
  }

  // Every zone record of the model: the grid zones and the rows of the free-field columns.
  template <class F>
  bool EachZone(F&& f) const {
    if (!HasGrid()) return true;
    for (int64_t j = 1; j <= ny_; ++j)
      for (int64_t i = 1; i <= nx_; ++i)
        if (!f(Rec(i, j), true)) return false;
    for (int64_t col : {g_.mp.ifflpt, g_.mp.iffrpt}) {
      if (col == 0) continue;
      for (int64_t j = 1; j <= ny_; ++j)
        if (!f(col + (j - 1) * w_ + 1, false)) return false;
    }
    return true;
  }
  template <class F>
  bool EachGridPoint(F&& f) const {
    if (!HasGrid()) return true;
    for (int64_t j = 1; j <= ny_ + 1; ++j)
      for (int64_t i = 1; i <= nx_ + 1; ++i)
        if (!f(Rec(i, j))) return false;
    for (int64_t col : {g_.mp.ifflpt, g_.mp.iffrpt}) {
      if (col == 0) continue;
      for (int64_t j = 1; j <= ny_ + 1; ++j)
        if (!f(col + (j - 1) * w_ + 1)) return false;
    }
    return true;
  }

  // Block length of a TALO-written model (zone model -header).
  int64_t TaloModelBlock(int64_t header) const {
    for (int32_t u : taloModels_)
      if (I(u + tmodel::HEADER) == header) return std::max<int32_t>(1, I(u + tmodel::NPROPS));
    return -1;
  }

  bool Zones() {
    const ConfigRecord& c = g_.cfg;
    const bool gw = c.igwflo != 0, th = c.itherm != 0;
    // The mechanical model and its block.
    auto mechanical = [&](int64_t rs) {
      const int32_t m = I(rs + gw::MODEL), blk = I(rs + gw::PROPS);
      if (m == gm::NULLMODEL) return blk == 0 || Block(blk, 1);
      if (m < 0 && m >= -ndllmx) {
        // A plug-in zone's 2-entry block, its own: RESTORE writes the new instance into it.
        if (blk == 0) return true;
        if (!Block(blk, 2) || Covered(blk, 2)) return false;
        Cover(blk, 2);
        return true;
      }
      int64_t len = -1;
      if (m >= 2 && m <= kBuiltinModels)
        len = kModelTraits[m - 1].blockSize;
      else if (m < -ndllmx)
        len = TaloModelBlock(-static_cast<int64_t>(m));
      // A zone without a block (never made so by the program) reads the first entries.
      return len >= 0 && (blk == 0 || Block(blk, std::max<int64_t>(len, 1)));
    };
    bool ok = EachZone([&](int64_t rs, bool) {
      if (!mechanical(rs)) return false;
      // Fluid and thermal models and their blocks.
      if (gw && c.ofgwmod != 0) {
        static constexpr int64_t kFluid[] = {0, 0, 8};
        const int32_t fm = I(rs + OPTW(c.ofgwmod)), fb = I(rs + OPTW(c.ofgwblk));
        if (fm < 0 || fm > 2) return false;
        if (fm >= 2 && !Block(fb, kFluid[fm] + c.nblkex)) return false;
      }
      if (th && c.ofthmod != 0) {
        static constexpr int64_t kThermal[] = {0, 0, 6, 8, 10, 14};
        const int32_t tm = I(rs + OPTW(c.ofthmod)), tb = I(rs + OPTW(c.ofthblk));
        if (tm < 0 || tm > 5) return false;
        if (tm >= 2 && !Block(tb, kThermal[tm] + c.nblkex)) return false;
      }
      return true;
    });
    ok = ok && EachGridPoint([&](int64_t rs) {
           RefLater(rs + gw::APPREC, Kind::kAppliedNode);
           RefLater(rs + gw::GROUP, Kind::kGroup);
           return true;
         });
    // The interface node through which flow and heat cross at a grid point of the main
    // grid: none, or a node of an interface.
    for (int32_t of : {gw ? c.ofgw6 : 0, th ? c.ofth7 : 0}) {
      if (of == 0 || !HasGrid()) continue;
      for (int64_t j = 1; j <= ny_ + 1; ++j)
        for (int64_t i = 1; i <= nx_ + 1; ++i)
          RefLater(Rec(i, j) + OPTW(of), Kind::kInterfaceNode);
    }
    return ok;
  }

  // --- The allocator's free lists ---

  bool Allocator() {
    // A node per block size, each with the free blocks of its size (GETMEM zeroes a block
    // it hands out again, so each must lie inside the array, and only once).
    return Chain(g_.mp.junk, fsz::SIZE, fsz::NEXT, Kind::kOther, [&](int32_t node) {
      const int32_t n = I(node + fsz::BLOCK);
      return n >= 1 && n < mfree_ && Chain(I(node + fsz::FIRST), n, 0, Kind::kOther);
    });
  }

  // --- Histories ---

  bool Histories() {
    if (im_.nhist < 0 || im_.hslast < 0 || (im_.hsopen != 0 && im_.hsopen != 1)) return false;
    // The sampling interval, as HISTORY NSTEP sets it.
    if (im_.hnstep < 1 || !SampleBlocks()) return false;
    int64_t count = 0;
    const bool ok = Chain(im_.ihspnt, hr::SIZE, hr::LINK, Kind::kHistory, [&](int32_t r) {
      ++count;
      const int32_t slot = I(r + hr::SLOT), code = I(r + hr::CODE), kind = I(r + hr::KIND);
      if (slot < 1 || slot > im_.nhist) return false;
      switch (kind) {
        case hk::GRID:
          if (code == hc::TALOSYM) SymbolLater(r + hr::I);
          return code >= hc::SRATIO && code <= hc::ZONELAST;
        case hk::NODE:
          return code >= 0 && code < sn::SIZE;
        case hk::ELEMENT:
          return code >= 0 && code < se::SIZE;
        case hk::PROPERTY:
        case hk::TALOPROP:
        case hk::UDPROP:
        case hk::HYST:
          return true;
        default:
          return false;
      }
    });
    if (!ok || count != im_.nhist) return false;
    if (!Chain(im_.ihsnum, hn::SIZE, hn::LINK, Kind::kOther, [&](int32_t l) {
          const int32_t input = I(l + hn::INPUT);
          return (input == 0 || input == 1) && I(l + hn::NUMBER) >= 1;
        }))
      return false;
    return Chain(g_.mp.ihspin, ih::SIZE, ih::LINK, Kind::kInputHistory, [&](int32_t r) {
      const int32_t n = I(r + ih::N), v = I(r + ih::VALUES);
      return n >= 0 && (n == 0 ? v == 0 || Entry(v) : Block(v, n));
    });
  }

  // The blocks of samples fill records 1 .. hslast (state/hisrec.cpp): each a header of
  // four integers (the sample count, the histories of a sample, the cycle of the first
  // sample, the sampling interval) and its samples. A header a history cannot hold (an
  // interval below 1, a cycle of its samples beyond the integers) is refused.
  bool SampleBlocks() const {
    if (im_.hsopen == 0) return true;
    const std::vector<Real>& rec = im_.samples;
    if (static_cast<int64_t>(rec.size()) != im_.hslast) return false;
    constexpr int64_t kMost = std::numeric_limits<int32_t>::max();
    for (int64_t b = 0; b < im_.hslast;) {
      if (b + 4 > im_.hslast) return false;
      int64_t w[4];
      for (int k = 0; k < 4; ++k) {
        const double v = rec[static_cast<size_t>(b + k)];
        if (!(v >= -static_cast<double>(kMost) && v <= static_cast<double>(kMost)) || v != std::floor(v))
          return false;
        w[k] = static_cast<int64_t>(v);
      }
      const int64_t count = w[0], histories = w[1], first = w[2], interval = w[3];
      if (count < 0 || histories < 0 || interval < 1) return false;
      if (count > 0 && (first < 0 || first + (count - 1) * interval > kMost)) return false;
      b += 4 + count * histories;
      if (b > im_.hslast) return false;
    }
    return true;
  }

  // --- Tables ---

  bool Tables() {
    return Chain(g_.mp.itbpnt, tbh::SIZE, tbh::LINK, Kind::kOther, [&](int32_t h) {
      std::unordered_set<int32_t> points;
      if (!Chain(I(h + tbh::FIRST), tbp::SIZE, tbp::LINK, Kind::kOther,
                 [&](int32_t p) { return points.insert(p).second; }))
        return false;
      const int32_t last = I(h + tbh::LAST), cur = I(h + tbh::CURP);
      return (last == 0 ? points.empty() : points.count(last) == 1) &&
             (cur == 0 || points.count(cur) == 1) && I(h + tbh::CURK) >= 0;
    });
  }

  // --- Applied conditions ---

  bool Applied() {
    for (int32_t head : {g_.mp.iappnt, g_.mp.ithpnt, g_.mp.igwpnt, g_.mp.inwpnt}) {
      const bool ok = Chain(head, ai::SIZE, ai::LINK, Kind::kOther, [&](int32_t it) {
        const int32_t i1 = I(it + ai::I1), j1 = I(it + ai::J1), i2 = I(it + ai::I2),
                      j2 = I(it + ai::J2);
        if (!GridPoint(i1, j1) || !((i2 == 0 || j2 == 0) || GridPoint(i2, j2))) return false;
        for (int w : {ai::HXK, ai::HYK}) {
          const int32_t k = I(it + w);
          if (k < aph::NONE || k > aph::TALO) return false;
          if (k == aph::TALO) SymbolLater(it + w + 1);
        }
        const int32_t tail = I(it + ai::TAIL);
        bool tailSeen = tail == 0;
        if (!Chain(I(it + ai::HEAD), an::SIZE, an::LINK, Kind::kAppliedNode, [&](int32_t p) {
              tailSeen = tailSeen || p == tail;
              return GridPoint(I(p + an::I), I(p + an::J)) && GridOffset(I(p + an::GP));
            }))
          return false;
        return tailSeen;
      });
      if (!ok) return false;
    }
    return true;
  }

  // --- TALO ---

  bool String(int64_t s) {
    if (!Block(s, 1)) return false;
    const int32_t n = I(s + tstr::LEN);
    if (n < 0 || !Block(s, 1 + (static_cast<int64_t>(n) + 3) / 4)) return false;
    return MarkShared(s, Kind::kString);
  }
  // A record that may be named from more than one place (never by two kinds).
  bool MarkShared(int64_t b, Kind k) {
    Kind& at = kind_[static_cast<size_t>(b)];
    if (at == k) return true;
    if (at != Kind::kNone) return false;
    at = k;
    return true;
  }

  // A (type, value) pair of a symbol or an array element.
  bool TypedValue(int64_t typeWord, int64_t valueWord, bool arrayAllowed) {
    const int32_t type = I(typeWord), v = I(valueWord);
    switch (type) {
      case tvt::INTEGER:
      case tvt::REAL:
        return true;
      case tvt::STRING:
        return v == 0 || String(v);
      case tvt::ARRAY:
        return arrayAllowed && Array(v);
      default:
        return false;
    }
  }

  bool Array(int64_t h) {
    if (!Block(h, tarr::HEAD)) return false;
    const int32_t nd = I(h + tarr::NDIM);
    if (nd < 1 || nd > kTaloSlots || !Block(h, tarr::HEAD + nd)) return false;
    int64_t n = 1;
    for (int32_t m = 0; m < nd; ++m) {
      const int32_t d = I(h + tarr::DIM + m);
      if (d < 1) return false;
      n *= d;
      if (n > mfree_) return false;
    }
    const int32_t el = I(h + tarr::ELEMENTS);
    if (!MarkShared(h, Kind::kArray) || !Block(el, n * tarr::ELWORDS)) return false;
    for (int64_t k = 0; k < n; ++k)
      if (!TypedValue(el + k * tarr::ELWORDS + tarr::ELTYPE, el + k * tarr::ELWORDS + tarr::ELVALUE,
                      false))
        return false;
    return true;
  }

  // An operand pair (kind, value) of a p-code node.
  bool Operand(int64_t e) {
    const int32_t kind = I(e), v = I(e + 1);
    switch (kind) {
      case tkind::SYMBOL:
        if (v != 0) Later([this, v] { return IsSymbol(v); });
        return true;
      case tkind::STRCONST:
        return v == 0 || String(v);
      case tkind::VALUEREF:
        Later([this, v] { return Is(static_cast<int64_t>(v) - tnode::RKIND, Kind::kPcode); });
        return true;
      case tkind::LPROPNAME:
        Later([this, v] { return Is(v, Kind::kLocalProp); });
        return true;
      default:
        return kind >= tkind::EMPTY && kind <= tkind::THERMPROP;
    }
  }

  // Words of a node that name other nodes (checked once all nodes are known).
  void NodeRefLater(int64_t e) {
    const int32_t v = I(e);
    if (v != 0) Later([this, v] { return Is(v, Kind::kPcode); });
  }

  bool Node(int32_t k) {
    const int32_t op = I(k + tnode::OPCODE);
    switch (op) {
      case topc::RETURN:
        NodeRefLater(k + tnode::RET_HEADER);
        return true;
      case topc::HEADER:
        return Header(k);
      case topc::CALL:
        NodeRefLater(k + tnode::CALL_HEADER);
        SymbolLater(k + tnode::CALL_SYMBOL);
        return true;
      case topc::BRANCH: {
        const int32_t test = I(k + tnode::BR_TEST);
        if (test == ttest::CASE) {
          const int32_t table = I(k + tnode::CASE_TABLE), max = I(k + tnode::CASE_MAX);
          if (max < 0 || !Block(table, static_cast<int64_t>(max) + 1)) return false;
          for (int64_t v = 0; v <= max; ++v) NodeRefLater(table + v);
          return Operand(k + tnode::AKIND);
        }
        NodeRefLater(k + tnode::BR_TARGET);
        return Operand(k + tnode::AKIND) && Operand(k + tnode::BKIND);
      }
      case topc::COMMAND: {
        const int32_t first = I(k + tnode::CMD_FIRST), last = I(k + tnode::CMD_LAST);
        bool lastSeen = last == 0;
        const bool ok =
            Chain(first, tcmdline::SIZE, tcmdline::LINK, Kind::kCmdLine, [&](int32_t l) {
              lastSeen = lastSeen || l == last;
              return true;
            });
        return ok && lastSeen;
      }
      default:
        if (op >= topc::POW && op <= topc::ASSIGN)
          return Operand(k + tnode::AKIND) && Operand(k + tnode::BKIND) &&
                 Operand(k + tnode::RKIND);
        return true;  // no operation
    }
  }

  bool Header(int32_t k) {
    const int32_t sym = I(k + tfun::SYMBOL);
    if (sym != 0)
      Later([this, sym] { return IsSymbol(sym < 0 ? -static_cast<int64_t>(sym) : sym); });
    // The compact code and its relocation blocks are freed and made again after RESTORE.
    const int32_t code = I(k + tfun::COMPACT);
    if (code != 0 &&
        !(Block(code, 2) && I(code + tccblk::LEN) >= 2 && Block(code, I(code + tccblk::LEN))))
      return false;
    int64_t steps = mfree_;
    for (int64_t r = I(k + tfun::RELOC); r != 0; r = I(r + treloc::NEXT)) {
      if (--steps < 0 || !Block(r, treloc::HEAD)) return false;
      const int32_t n = I(r + treloc::COUNT);
      if (n < treloc::HEAD || !Block(r, n)) return false;
      for (int64_t w = treloc::FIRST; w < n; ++w)
        if (!Entry(I(r + w))) return false;
    }
    return I(k + tfun::NSLOTS) >= 0;
  }

  bool Talo() {
    // Symbols, in the name-sorted list.
    if (!Chain(g_.mp.isypnt, tsym::HEAD, tsym::LINK, Kind::kSymbol, [&](int32_t s) {
          const int32_t n = I(s + tsym::NLEN);
          if (n < 0 || n > tsym::MAXNAME || !Block(s, tsym::HEAD + n)) return false;
          const int32_t fn = I(s + tsym::FUNC);
          if (fn != 0)
            Later([this, fn] {
              return Is(fn, Kind::kPcode) && I(fn + tnode::OPCODE) == topc::HEADER;
            });
          return TypedValue(s + tsym::TYPE, s + tsym::VALUE, true);
        }))
      return false;
    // The p-code: one chain from a dummy node through every function's header and nodes.
    if (!Chain(g_.mp.ipcpnt, tnode::SIZE, tnode::LINK, Kind::kPcode,
               [&](int32_t k) { return Node(k); }))
      return false;
    // TALO-written models, their local properties and friends.
    if (!Chain(g_.mp.iumpnt, tmodel::SIZE, tmodel::LINK, Kind::kTaloModel, [&](int32_t u) {
          taloModels_.push_back(u);
          const int32_t header = I(u + tmodel::HEADER);
          if (header <= ndllmx) return false;
          Later([this, header] {
            return Is(header, Kind::kPcode) && I(header + tnode::OPCODE) == topc::HEADER;
          });
          SymbolLater(u + tmodel::SYMBOL);
          if (I(u + tmodel::NPROPS) < 0) return false;
          if (!Chain(I(u + tmodel::PROPS), tlprop::HEAD, tlprop::LINK, Kind::kLocalProp,
                     [&](int32_t p) {
                       const int32_t n = I(p + tlprop::NLEN);
                       if (n < 0 || n > tsym::MAXNAME || !Block(p, tlprop::HEAD + n)) return false;
                       const int32_t slot = I(p + tlprop::SLOT);
                       return I(p + tlprop::MODEL) == u && slot >= 1 &&
                              slot <= I(u + tmodel::NPROPS);
                     }))
            return false;
          return Chain(I(u + tmodel::FRIENDS), tfriend::SIZE, tfriend::LINK, Kind::kOther,
                       [&](int32_t f) {
                         SymbolLater(f + tfriend::SYMBOL);
                         return true;
                       });
        }))
      return false;
    // The functions run at each TALOCALL point.
    for (int32_t head : im_.italcl) {
      if (head < 0) return false;
      if (!Chain(head, kTcallSize, kTcallLink, Kind::kOther, [&](int32_t e) {
            const int32_t h = I(e + kTcallHeader);
            Later(
                [this, h] { return Is(h, Kind::kPcode) && I(h + tnode::OPCODE) == topc::HEADER; });
            return true;
          }))
        return false;
    }
    if (g_.mset.ipmomf != 0) {
      const int32_t s = g_.mset.ipmomf;
      Later([this, s] { return IsSymbol(s); });
    }
    return true;
  }

  // --- Structural elements ---

  bool Structures() {
    const int32_t root = g_.mp.istpnt;
    if (root == 0) return true;
    if (!Mark(root, stb::SIZE, Kind::kOther)) return false;
    // Element numbers are given once each, so there are no more elements than the highest
    // number, which stays far from the integers' end.
    const int32_t highest = I(root + stb::MAXELEM);
    if (highest < 0 || highest > kMaxElementNumber) return false;
    int64_t elements = 0;
    const bool ok =
        Chain(I(root + stb::PROPS), spw::SIZE, spw::LINK, Kind::kStructProp,
              [&](int32_t p) {
                SymbolLater(p + spw::NFUNCTION);
                return true;
              }) &&
        Chain(I(root + stb::NODES), sn::SIZE, sn::LINK, Kind::kStructNode,
              [&](int32_t n) {
                for (int w : {sn::HOST, sn::HOST2})
                  if (I(n + w) != 0 && !GridOffset(I(n + w), false)) return false;
                const int32_t i = I(n + sn::GPI), j = I(n + sn::GPJ);
                if (!(i == 0 && j == 0) && !GridPoint(i, j)) return false;
                RefLater(n + sn::NPROP, Kind::kStructProp);
                // Word 45 is a master's list of slaves, or the x master of a node slaved in x.
                const int32_t flags = I(n + sn::SLAVE);
                if (flags & sf::SLAVEY) RefLater(n + sn::YMASTER, Kind::kStructNode);
                if (flags & sf::MASTER)
                  return Chain(I(n + sn::SLAVES), sle::SIZE, sle::LINK, Kind::kOther,
                               [&](int32_t e) {
                                 RefLater(e + sle::NODE, Kind::kStructNode);
                                 return true;
                               });
                if (flags & sf::SLAVEX) RefLater(n + sn::SLAVES, Kind::kStructNode);
                return true;
              }) &&
        Chain(I(root + stb::ELEMS), se::SIZE, se::LINK, Kind::kStructElem,
              [&](int32_t e) {
                // Numbers run from 1 to the highest given so far.
                ++elements;
                const int32_t number = I(e + se::NUMBER);
                if (number < 1 || number > highest) return false;
                for (int w : {se::END1, se::END2}) {
                  const int32_t n = I(e + w);
                  Later([this, n] { return Is(n, Kind::kStructNode); });
                }
                RefLater(e + se::PROPREC, Kind::kStructProp);
                return true;
              }) &&
        Chain(I(root + stb::SUPPORTS), sup::SIZE, sup::LINK, Kind::kSupport, [&](int32_t s) {
          int64_t steps = mfree_;
          for (int64_t g = s; g != 0; g = I(g + sup::NEXTSUB)) {
            if (--steps < 0 || !Block(g, sup::SIZE)) return false;
            RefLater(g + sup::PROPREC, Kind::kStructProp);
            // The first grid record of the edge crossed on each side, and the next one
            // along the edge's direction.
            for (auto [rw, dw] :
                 {std::pair{sup::GPPOS, sup::DIRPOS}, std::pair{sup::GPNEG, sup::DIRNEG}}) {
              const int64_t o = static_cast<int64_t>(I(g + rw)) - 1;
              const int32_t dir = I(g + dw);
              if ((dir != 0 && dir != 1) || !GridOffset(o, false) ||
                  !GridOffset(o + (dir == 0 ? w_ : (nx_ + 1) * w_), false))
                return false;
            }
          }
          return true;
        });
    return ok && elements <= highest;
  }

  // --- Interfaces and attachments ---

  bool Interfaces() {
    return Chain(g_.mp.intpnt, irw::SIZE, irw::NEXT, Kind::kOther, [&](int32_t ir) {
      for (int side : {0, 1}) {
        const bool beam = I(ir + (side == 0 ? irw::BEAMA : irw::BEAMB)) != 0;
        if (!Chain(I(ir + (side == 0 ? irw::HEADA : irw::HEADB)), inw::SIZE, inw::NEXT,
                   Kind::kInterfaceNode, [&](int32_t p) {
                     RefLater(p + inw::TARGET, Kind::kInterfaceNode);
                     RefLater(p + inw::PREV, Kind::kInterfaceNode);
                     if (beam) {
                       // A node with a row is taken for a grid point's.
                       RefLater(p + inw::REC, Kind::kStructNode);
                       return I(p + inw::J) == 0;
                     }
                     return GridPoint(I(p + inw::I), I(p + inw::J)) && GridOffset(I(p + inw::REC));
                   }))
          return false;
      }
      return true;
    });
  }

  bool Attachments() {
    return Chain(g_.mp.iatpnt, atw::SIZE, atw::LINK, Kind::kAttach, [&](int32_t a) {
      if (I(a + atw::SLAVE) != 0) {  // a tied point
        for (int w : {atw::SLAVE, atw::M1, atw::M2})
          if (!GridOffset(I(a + w))) return false;
        RefLater(a + atw::G1, Kind::kAttach);
        RefLater(a + atw::G2, Kind::kAttach);
        return true;
      }
      const int32_t ax = I(a + atw::AXMEM);
      if (ax != 0 && !GridOffset(ax)) return false;
      return Chain(I(a + atw::MEMBERS), amw::SIZE, amw::LINK, Kind::kOther,
                   [&](int32_t m) { return GridOffset(I(m + amw::GP)); });
    });
  }

  // --- The rest: infinite boundary, tracks, labels, groups, time steps, datums, texts ---

  bool Others() {
    if (g_.mp.iebpnt != 0) {
      const int32_t r = g_.mp.iebpnt;
      if (!Mark(r, ieb::SIZE, Kind::kOther)) return false;
      int32_t last = 0;
      if (!Chain(I(r + ieb::FIRST), iebn::SIZE, iebn::NEXT, Kind::kOther, [&](int32_t n) {
            last = n;
            return GridOffset(I(n + iebn::ZONE), false) && GridOffset(I(n + iebn::GP), false);
          }))
        return false;
      if (I(r + ieb::LAST) != last) return false;
    }
    if (g_.mp.itrpnt != 0) {
      const int32_t l = g_.mp.itrpnt;
      if (!Mark(l, trl::SIZE, Kind::kOther)) return false;
      if (!Chain(I(l + trl::FIRST), trk::SIZE, trk::NEXT, Kind::kOther, [&](int32_t t) {
            const int32_t i = I(t + trk::I), j = I(t + trk::J);
            if (!((i == 0 && j == 0) || Zone(i, j))) return false;
            int32_t last = 0;
            if (!Chain(I(t + trk::FIRSTPT), tpt::SIZE, tpt::NEXT, Kind::kOther,
                       [&](int32_t p) { return (last = p) != 0; }))
              return false;
            return I(t + trk::LASTPT) == last;
          }))
        return false;
    }
    if (!Chain(g_.mp.ilbpnt, lbw::SIZE, lbw::LINK, Kind::kOther, [&](int32_t b) {
          const int32_t n = I(b + lbw::LEN);
          return n >= 0 && n <= lbw::TEXTCHARS;
        }))
      return false;
    if (!Chain(g_.grp.igrpnt, grw::NAME, grw::LINK, Kind::kGroup, [&](int32_t gr) {
          const int32_t n = I(gr + grw::LEN);
          return n >= 0 && n <= 1000 && Block(gr, grw::NAME + n);
        }))
      return false;
    // Creep time-step changes: newest first through OLDER; the newest's NEWER names the oldest.
    std::unordered_set<int32_t> changes;
    if (!Chain(g_.mp.idtpnt, dtw::SIZE, dtw::OLDER, Kind::kOther,
               [&](int32_t d) { return changes.insert(d).second; }))
      return false;
    for (int32_t d : changes) {
      const int32_t newer = I(d + dtw::NEWER);
      if (newer != 0 && changes.count(newer) == 0) return false;
    }
    if (!Chain(g_.fset.idatpt, dbw::SIZE, dbw::NEXT, Kind::kOther)) return false;
    const DravTextWords& t = g_.dtx;
    for (auto [b, n] : {std::pair{t.icontx, t.nconch}, std::pair{t.irectx, t.nrecch}})
      if (b != 0 && (n < 0 || !Block(b, (static_cast<int64_t>(n) + 1) / 2 + 1))) return false;
    // SET display: a sampled history or a TALO symbol.
    const int32_t ref = g_.mset.idspref;
    if (g_.mset.idspkd == 1) Later([this, ref] { return Is(ref, Kind::kHistory); });
    if (g_.mset.idspkd == 2) Later([this, ref] { return IsSymbol(ref); });
    if (g_.mset.idspkd < 0 || g_.mset.idspkd > 2) return false;
    // Scan lines: slots of five. Fill colours index the 16-colour tables.
    if (g_.pvw.nscan < 0 || g_.pvw.nscan > 5) return false;
    for (int32_t c : im_.ifilcol)
      if (c < 0 || c > 15) return false;
    return true;
  }

  const SaveImage& im_;
  const GlobalParameterBlock& g_;
  const int64_t mfree_;
  const int64_t w_;
  const int64_t nx_, ny_;
  std::vector<Kind> kind_;
  std::vector<bool> covered_;
  std::vector<int32_t> taloModels_;
  std::vector<std::function<bool()>> later_;
};

}  // namespace

bool SaveImageSound(const SaveImage& im) { return Checker(im).Run(); }
