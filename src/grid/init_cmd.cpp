// INITIALIZE: grid-point and zone quantities over a range, assigned, added or used as a
// factor, with linear variation ("var") and an optional limit to MARKed grid points; the
// damping of every grid point; the hysteretic damping objects of zones.
#include <algorithm>
#include <utility>

#include "flow/flow.h"
#include "frame/alloc.h"
#include "talo/talo.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "records/gridrec.h"
#include "grid/init.h"
#include "grid/range.h"
#include "grid/recaddr.h"
#include "grid/zonegeom.h"
#include "interface/interface.h"
#include "grid/rangebox.h"
#include "models/hyst.h"
#include "models/hystdamp.h"
#include "models/modelif.h"
#include "models/modeltraits.h"
#include "records/damping.h"
#include "records/gpb.h"
#include "structure/structure.h"

namespace {

constexpr const char* kInitDictionary =
    "x y xvelocity yvelocity xdisplacement ydisplacement sxx syy szz sxy density pp "
    "saturation temperature fmodulus ftension st_damp dy_damp wk11 wk12 wk22 wpermeability "
    "poro f2modulus visrat udcoe vga vgpcw vgpcnw vgp0 rsat nwpp hyst biot_mod %";
constexpr const char* kDampKinds = "local combined rayleigh %";
constexpr const char* kHystTypes = "default off sig3 sig4 hardin %";

// Keyword numbers of the dictionary.
enum Key {
  kX = 1, kY, kXVel, kYVel, kXDisp, kYDisp, kSxx, kSyy, kSzz, kSxy, kDensity, kPp, kSat,
  kTemp, kFmod, kFtens, kStDamp, kDyDamp, kWk11, kWk12, kWk22, kWperm, kPoro, kF2mod,
  kVisrat, kUdcoe, kVga, kVgpcw, kVgpcnw, kVgp0, kRsat, kNwpp, kHyst, kBiotMod,
  kExtra  // an extra grid variable ex_n
};

enum class Op { kSet = 0, kAdd = 1, kMul = 2 };

// While the command runs, the integer view of scratch word 31 marks the records "in range"
// (in mura_sp the two views share storage: a real word that stays meaningful between steps,
// such as the constant loads, would be overwritten).
constexpr int kInRange = gw::SCRATCH + 1;

// The words of a quantity in a record (offsets from the record start).
struct Words {
  bool zone = false;
  int32_t words[4] = {};
  int n = 0;
};

Words Zone4(int (*word)(int)) {
  Words q{true, {word(0), word(1), word(2), word(3)}, 4};
  return q;
}
Words One(bool zone, int32_t w) { return Words{zone, {w, 0, 0, 0}, 1}; }
Words Field(bool zone, int32_t of) { return One(zone, OPTW(of)); }

Words QuantityOf(int key, int32_t extra) {
  const bool flow = cfg.igwflo != 0 || cfg.itpflo != 0;
  switch (key) {
    case kX: return One(false, gw::X);
    case kY: return One(false, gw::Y);
    case kXVel: return One(false, gw::XVEL);
    case kYVel: return One(false, gw::YVEL);
    case kXDisp: return One(false, gw::XDISP);
    case kYDisp: return One(false, gw::YDISP);
    case kSxx: return Zone4(gw::TRI_SXX);
    case kSyy: return Zone4(gw::TRI_SYY);
    case kSzz: return Zone4(gw::TRI_SZZ);
    case kSxy: return Zone4(gw::TRI_SXY);
    case kDensity: return One(true, gw::DENS);
    case kPp: return flow ? Field(false, cfg.ofgpp) : One(true, gw::PP);
    case kSat: return Field(false, cfg.ofsat);
    case kTemp: return Field(false, cfg.oftemp);
    case kFmod:
    case kBiotMod: return Field(false, cfg.offmod);
    case kFtens: return Field(false, cfg.ofgw10);
    case kWk11: return Field(true, cfg.oftp12);
    case kWk12: return Field(true, cfg.oftp13);
    case kWk22: return Field(true, cfg.oftp14);
    case kWperm: return Field(true, cfg.oftp12);
    case kPoro: return Field(true, cfg.oftpor);
    case kF2mod: return Field(false, cfg.offmod2);
    case kVisrat: return Field(true, cfg.oftp16);
    case kUdcoe: return Field(true, cfg.oftpco);
    case kVga: return Field(false, cfg.ofvgn);
    case kVgpcw: return Field(false, cfg.oftp19);
    case kVgpcnw: return Field(false, cfg.oftp20);
    case kVgp0: return Field(false, cfg.ofvgp);
    case kRsat: return Field(false, cfg.ofsres);
    case kNwpp: return Field(false, cfg.oftp2);
    default: return Field(false, cfg.ofextra + extra - 1);  // kExtra
  }
}

double Apply(Op op, double old, double v) {
  switch (op) {
    case Op::kAdd: return old + v;
    case Op::kMul: return old * v;
    default: return v;
  }
}

void ApplyTo(Real& word, Op op, double v) { word = static_cast<Real>(Apply(op, word, v)); }

// Raises a code with the argument position of token k (for its message).
void RaiseAt(err::Code code, int k) {
  tok.nomore = 0;
  tok.badtok = 0;
  tok.lstarg = k - 1;
  RAISE(code);
}

// The optional "add" / "multiply" at pos (moves past it), then the value and the optional
// "var dx dy". False with the error raised.
bool ReadValue(Real* A, int32_t* IA, int32_t& pos, Op& op, double& value, double& dx,
               double& dy) {
  int n = 0;
  KWMATCH("add multiply %", pos, n);
  op = Op::kSet;
  if (tok.badtok == 0) {
    op = n == 1 ? Op::kAdd : Op::kMul;
    ++pos;
  }
  tok.nomore = 0;
  tok.badtok = 0;
  if (GETREAL(A, IA, pos, value)) {
    errs.ierflg = 1;
    return false;
  }
  ++pos;
  RNGVAR(A, IA, pos, dx, dy);
  return !ERRFLG();
}

// Every grid point of the model.
template <class F>
void EachGridPoint(F&& f) {
  for (int32_t j = 1; j <= grd.jgpts; ++j)
    for (int32_t i = 1; i <= grd.igpts; ++i) f(GPREC(i, j));
}

// st_damp kind value: the default of new grid points, then every grid point.
void StaticDamping(Real* A, int32_t* IA, int32_t kind, double value) {
  cfg.istdamp = kind;
  dmp.stdampc = static_cast<Real>(value);
  DAMPDEF(A, IA);
  EachGridPoint([&](int32_t rs) {
    IA[rs + gw::DAMPK] = kind;
    A[rs + gw::DAMPC] = static_cast<Real>(value);
  });
}

// dy_damp kind value (local, combined) or kind fraction frequency choice (Rayleigh).
void DynamicDamping(Real* A, int32_t* IA, int32_t kind, double value, double freq,
                    int32_t choice) {
  dmp.idydamp = kind;
  dmp.dydampc = static_cast<Real>(value);
  DAMPDEF(A, IA);
  EachGridPoint([&](int32_t rs) {
    IA[rs + OPTW(cfg.ofdmpknd)] = kind;
    A[rs + OPTW(kind == 3 ? cfg.ofdy26 : cfg.ofdmpcof)] = static_cast<Real>(value);
  });
  if (kind != 3) return;
  dmp.dydampc = static_cast<Real>(freq);
  DAMPDEF(A, IA);
  EachGridPoint([&](int32_t rs) {
    A[rs + OPTW(cfg.ofdy27)] = static_cast<Real>(freq);
    IA[rs + OPTW(cfg.ofdy25)] = choice;
  });
}

// The groups of one command.
class InitCommand {
 public:
  InitCommand(Real* A, int32_t* IA) : A(A), IA(IA) {}
  void Run();

 private:
  Real* A;
  int32_t* IA;
  int32_t i1 = 0, i2 = 0, j1 = 0, j2 = 0;
  int end = 0;  // the groups end before this token
  bool markOnly = false;
  bool interfacesReset = false;

  // Each returns the position after its group, 0 when it raised an error.
  int Damping(int k, bool dynamic);
  int Hysteresis(int k);
  int Assign(int k, int key, int32_t extra);

  void MarkRange(bool corners, int32_t ie, int32_t je);
  bool Passes(int32_t rs) const {
    return IA[rs + kInRange] != 0 && (!markOnly || (IA[rs + gw::FLAGS] & gf::MARKED));
  }
  void InterfaceStresses(int key, Op op, double value, double xmin, double ymin, double sx,
                         double sy);
};

void InitCommand::Run() {
  int32_t firsttok = 0;
  RNGPARSE(A, IA, i1, i2, j1, j2, firsttok, 1);
  if (ERRFLG()) return;
  int markpos = 0;
  KWFIND("mark %", markpos);
  tok.nomore = 0;
  tok.badtok = 0;
  markOnly = markpos != 0;
  end = markOnly ? std::min(markpos, firsttok) : firsttok;

  int k = 2;
  while (k < end) {
    int n = 0;
    KWGET(kInitDictionary, k, n);
    if (tok.nomore) {  // no more groups (or a help listing)
      tok.nomore = 0;
      tok.badtok = 0;
      return;
    }
    int32_t extra = 0;
    if (tok.badtok) {
      tok.badtok = 0;
      EXVARTOK(A, IA, k, extra);
      if (ERRFLG()) return;
      if (tok.badtok) {
        RaiseAt(err::kBadKeyword, k);
        return;
      }
      n = kExtra;
    }
    if (n == kTemp && cfg.itherm == 0) {
      RaiseAt(err::kNoThermalConfig, k);
      return;
    }
    int next = 0;
    switch (n) {
      case kStDamp: next = Damping(k, false); break;
      case kDyDamp: next = Damping(k, true); break;
      case kHyst: next = Hysteresis(k); break;
      default: next = Assign(k, n, extra); break;
    }
    if (next == 0) return;
    k = next;
  }
}

int InitCommand::Damping(int k, bool dynamic) {
  if (dynamic && cfg.idynam == 0) {
    RaiseAt(err::kNoDynamicConfig, k);
    return 0;
  }
  int kind = 0;
  KWMATCH(kDampKinds, k + 1, kind);
  if (tok.nomore) {
    RaiseAt(err::kMissingParameter, k + 1);
    return 0;
  }
  if (tok.badtok) {
    int h = 0;
    KWMATCH("hyst %", k + 1, h);
    if (dynamic && tok.badtok == 0) return Hysteresis(k + 1);
    RaiseAt(err::kBadKeyword, k + 1);
    return 0;
  }
  if (!dynamic && kind == 3) {
    RaiseAt(err::kRayleighStatic, k + 1);
    return 0;
  }
  int32_t pos = k + 2;
  if (kind == 3) {  // dy_damp rayleigh fraction frequency [mass | stiffness]
    double frac = 0, freq = 0;
    if (GETREAL(A, IA, pos, frac) || GETREAL(A, IA, pos + 1, freq)) {
      errs.ierflg = 1;
      return 0;
    }
    pos += 2;
    int choice = 0;
    KWMATCH("mass stiffness %", pos, choice);
    if (tok.badtok == 0) ++pos;
    else choice = 0;
    tok.nomore = 0;
    tok.badtok = 0;
    DynamicDamping(A, IA, 3, frac, freq, choice);
    return pos;
  }
  Op op = Op::kSet;
  double value = 0, dx = 0, dy = 0;
  if (!ReadValue(A, IA, pos, op, value, dx, dy)) return 0;
  if (dynamic) DynamicDamping(A, IA, kind, value, 0, 0);
  else StaticDamping(A, IA, kind, value);
  return pos;
}

int InitCommand::Hysteresis(int k) {
  if (cfg.idynam == 0) {
    RaiseAt(err::kNoDynamicConfig, k);
    return 0;
  }
  static constexpr int kParams[] = {0, 2, 0, 3, 4, 1};  // per type 1..5
  double p[4] = {0, 0, 0, 0};
  int type = 0;
  int32_t pos = k + 1;
  KWMATCH(kHystTypes, pos, type);
  if (tok.badtok == 0) {
    for (int m = 0; m < kParams[type]; ++m) {
      if (GETREAL(A, IA, pos + 1 + m, p[m])) {
        errs.ierflg = 1;
        return 0;
      }
    }
    pos += 1 + kParams[type];
  } else {
    // No type word: "default" when the groups end here; else "off", and the word that
    // follows starts the next group.
    type = (tok.nomore || pos >= end) ? hm::DEFAULT : hm::OFF;
  }
  tok.nomore = 0;
  tok.badtok = 0;

  const int32_t hw = OPTW(cfg.ofhyst);
  for (int32_t j = std::max(1, j1); j <= std::min(j2, grd.jzones); ++j)
    for (int32_t i = std::max(1, i1); i <= std::min(i2, grd.izones); ++i) {
      const int32_t rs = GPREC(i, j);
      if (!(IA[rs + gw::FLAGS] & gf::SELECTED) || IA[rs + gw::MODEL] == gm::NULLMODEL) continue;
      const int ok = ZHYSCAP(A, IA, rs);
      if (ERRFLG()) return 0;
      if (!ok) continue;
      if (type == hm::OFF) DeleteHystObject(IA[rs + hw]);
      else SetHystModel(IA[rs + hw], type, p[0], p[1], p[2], p[3]);
    }
  return pos;
}

// Marks the selected records of the bounds in word kInRange, with corners the three other
// corners of each selected zone too.
void InitCommand::MarkRange(bool corners, int32_t ie, int32_t je) {
  EachGridPoint([&](int32_t rs) { IA[rs + kInRange] = 0; });
  for (int32_t j = std::max(1, j1); j <= je; ++j)
    for (int32_t i = std::max(1, i1); i <= ie; ++i) {
      if (!(IA[GPREC(i, j) + gw::FLAGS] & gf::SELECTED)) continue;
      IA[GPREC(i, j) + kInRange] = 1;
      if (!corners || i > grd.izones || j > grd.jzones) continue;
      IA[GPREC(i + 1, j) + kInRange] = 1;
      IA[GPREC(i, j + 1) + kInRange] = 1;
      IA[GPREC(i + 1, j + 1) + kInRange] = 1;
    }
}

int InitCommand::Assign(int k, int key, int32_t extra) {
  const bool flow = cfg.igwflo != 0 || cfg.itpflo != 0;
  if ((key == kSat || key == kFmod || key == kFtens) && !flow) {
    RaiseAt(err::kNoFlowConfig, k);
    return 0;
  }
  if (key >= kWk11 && key <= kNwpp && cfg.itpflo == 0) {
    RaiseAt(err::kTpFlowOnly, k);
    return 0;
  }
  if (key == kBiotMod) {
    if (fset.ibiot == 0) {
      RaiseAt(err::kBiotOff, k);
      return 0;
    }
    if (cfg.igwflo == 0) {
      RaiseAt(err::kNoFlowConfig, k);
      return 0;
    }
    // The fluid modulus it sets is the Biot modulus times each grid point's pore volume
    // over its volume, which the flow time step computes.
    GWTSTEP(A, IA, 0);
    if (ERRFLG()) return 0;
  }
  if (key == kPp) {
    cfg.effpp = 1;
    if (cfg.itpflo) fset.itppin = 1;
  }

  int32_t pos = k + 1;
  Op op = Op::kSet;
  double value = 0, dx = 0, dy = 0;
  if (!ReadValue(A, IA, pos, op, value, dx, dy)) return 0;

  const Words q = QuantityOf(key, extra);
  // A range that selects zones (a region or a polygon) gives a grid-point quantity to every
  // corner of them and spans "var" over those corners.
  const SelectionGridPoints pts = GridPointBounds(i2, j2);
  const bool zoneCorners = !q.zone && pts.zones;
  const int32_t ie = q.zone ? std::min(i2, grd.izones) : std::min(pts.i2, grd.igpts);
  const int32_t je = q.zone ? std::min(j2, grd.jzones) : std::min(pts.j2, grd.jgpts);
  MarkRange(q.zone || zoneCorners, ie, je);
  double xmin = 0, ymin = 0, sx = 0, sy = 0;
  const bool vary = dx != 0.0 || dy != 0.0;
  if (vary) {
    double xext = 0, yext = 0;
    auto marked = [](const int32_t* ia, int32_t rs) { return ia[rs + kInRange] != 0; };
    RANGEBOX(A, IA, std::max(1, i1), std::max(1, j1), ie, je, xext, yext, xmin, ymin,
             q.zone ? 1 : 0, zoneCorners ? +marked : nullptr);
    sx = xext != 0.0 ? dx / xext : 0.0;
    sy = yext != 0.0 ? dy / yext : 0.0;
  }

  // Every point or zone the command reaches, with its value before the operation.
  auto each = [&](auto&& visit) {
    for (int32_t j = std::max(1, j1); j <= je; ++j)
      for (int32_t i = std::max(1, i1); i <= ie; ++i) {
        const int32_t rs = GPREC(i, j);
        if (!Passes(rs)) continue;
        const int32_t flags = IA[rs + gw::FLAGS];
        if (q.zone ? (!(flags & gf::SELECTED) || IA[rs + gw::MODEL] == gm::NULLMODEL)
                   : (flags & gf::NULLGP) != 0)
          continue;
        double v = value;
        if (vary) {
          double x = 0, y = 0;
          if (q.zone) {
            ZONECG(A, IA, rs - 1, x, y);
          } else {
            x = static_cast<double>(A[rs + gw::X]) + A[rs + gw::XLS];
            y = static_cast<double>(A[rs + gw::Y]) + A[rs + gw::YLS];
          }
          v += (x - xmin) * sx + (y - ymin) * sy;
        }
        visit(i, j, rs, flags, v);
      }
  };
  // A groundwater saturation outside 0..1 is refused before any point takes it (the
  // margin lets a gradient's rounding reach its ends).
  if (key == kSat && cfg.igwflo != 0) {
    bool bad = false;
    each([&](int32_t, int32_t, int32_t rs, int32_t, double v) {
      const double s = Apply(op, A[rs + q.words[0]], v);
      if (!(s >= -1e-6 && s <= 1.0 + 1e-6)) bad = true;
    });
    if (bad) {
      RaiseAt(err::kBadSaturation, k);
      return 0;
    }
  }

  const bool zonePp = key == kPp && !flow;
  const bool creepVel = (key == kXVel || key == kYVel) && op == Op::kSet && cfg.icreep != 0 &&
                        sc.crdt != 0;
  each([&](int32_t i, int32_t j, int32_t rs, int32_t flags, double v) {
    if (key == kBiotMod) {  // n M: pore volume over volume times the Biot modulus
      const double vol = A[rs + OPTW(cfg.ofgwdv)];
      if (vol == 0.0) return;  // a point of no flow zone
      v = A[rs + OPTW(cfg.ofgw3)] * v / vol;
    }
    switch (key) {
      case kX:
      case kY: {
        Real& base = A[rs + (key == kX ? gw::X : gw::Y)];
        Real& moved = A[rs + (key == kX ? gw::XLS : gw::YLS)];
        if (op == Op::kAdd) {
          ApplyTo(base, op, v);
        } else {
          base = static_cast<Real>(Apply(op, static_cast<double>(base) + moved, v));
          moved = 0;
        }
        break;
      }
      case kXVel:
      case kYVel:
      case kXDisp:
      case kYDisp: {
        ApplyTo(A[rs + q.words[0]], op, creepVel ? v * sc.crdt : v);
        if (!(flags & gf::STRUCT)) break;
        const int32_t node = SNGRID(A, IA, i, j);
        if (node == 0) break;
        static constexpr int kNodeWord[] = {sn::XVEL, sn::YVEL, sn::XDISP, sn::YDISP};
        ApplyTo(A[node + kNodeWord[key - kXVel]], op, v);
        break;
      }
      default: {
        const Real old = A[rs + q.words[0]];
        for (int w = 0; w < q.n; ++w) ApplyTo(A[rs + q.words[w]], op, v);
        if (key == kWperm) {
          A[rs + OPTW(cfg.oftp14)] = A[rs + q.words[0]];
          A[rs + OPTW(cfg.oftp13)] = 0;
        }
        if (zonePp) {
          double dp = static_cast<double>(A[rs + gw::PP]) - old;
          ZPPSTRS(A, IA, rs, dp);
        }
        break;
      }
    }
  });

  if (key == kPp && flow) {
    if (cfg.igwflo) ZPPMEAN(A, IA);
    else ZPP2PH(A, IA);
  }
  if ((key == kSxx || key == kSyy || key == kSxy) && mp.intpnt != 0) {
    if (!interfacesReset) {
      INTRESET(A, IA, 0);
      if (ERRFLG()) return 0;
      interfacesReset = true;
    }
    InterfaceStresses(key, op, value, xmin, ymin, sx, sy);
  }
  return pos;
}

// The same operation on the stresses of the interface nodes whose grid points are in the
// range, and the node forces that follow from them.
void InitCommand::InterfaceStresses(int key, Op op, double value, double xmin, double ymin,
                                    double sx, double sy) {
  const int word = key == kSxx ? inw::SXX : key == kSyy ? inw::SYY : inw::SXY;
  for (int32_t ir = mp.intpnt; ir != 0; ir = IA[ir + irw::NEXT]) {
    if (IA[ir + irw::BEAMA] == 1 && IA[ir + irw::BEAMB] == 1) continue;
    for (int head : {irw::HEADA, irw::HEADB}) {
      for (int32_t nd = IA[ir + head]; nd != 0; nd = IA[nd + inw::NEXT]) {
        int32_t grid = nd;  // the node whose grid point counts
        if (IA[nd + inw::J] == 0) {
          grid = IA[nd + inw::TARGET];
          if (grid == 0 || IA[grid + inw::J] == 0) continue;
        }
        const int32_t rs = IA[grid + inw::REC] + 1;
        if (!Passes(rs)) continue;
        const double x = static_cast<double>(A[rs + gw::X]) + A[rs + gw::XLS];
        const double y = static_cast<double>(A[rs + gw::Y]) + A[rs + gw::YLS];
        ApplyTo(A[nd + word], op, value + (x - xmin) * sx + (y - ymin) * sy);
        const double c = A[nd + inw::NX], s = A[nd + inw::NY], len = A[nd + inw::LEN];
        const double sxx = A[nd + inw::SXX], sxy = A[nd + inw::SXY], syy = A[nd + inw::SYY];
        const double sn = sxx * c * c + 2.0 * sxy * c * s + syy * s * s;
        const double tau = (sxx - syy) * c * s + sxy * (s * s - c * c);
        A[nd + inw::FN] = static_cast<Real>(-sn * len);
        A[nd + inw::FS] = static_cast<Real>(-tau * len);
      }
    }
  }
}

}  // namespace

int ZHYSCAP(Real* A, int32_t* IA, int32_t zs) {
  mmod.ihysok = 0;
  const int32_t m = IA[zs + gw::MODEL];
  if (m == gm::NULLMODEL) return 0;
  if (m < 0 && !ISDLLMOD(m)) {  // TALO-written models take it without being asked
    mmod.ihysok = 1;
    return 1;
  }
  ZoneModelState st;
  const ModelRoutine routine = m >= 0 ? ModelRow(m).routine : RunDllModel;
  routine(A, IA, IA[zs + gw::PROPS], ModelService::kHysteresis, st);
  return mmod.ihysok;
}

// INITIALIZE group [group ...] [mark] [range]
void INITCMD(Real* A, int32_t* IA) {
  BUSYMSG(A, IA, 1);
  InitCommand(A, IA).Run();
  BUSYMSG(A, IA, 2);
}
