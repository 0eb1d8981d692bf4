// Grid-variable intrinsics: the quantities of one zone or one grid point by number (the
// position in the grid-variable name table), and the extra grid variables ex_n.
#include <array>
#include <string>

#include "flow/flow.h"
#include "flow/gwflow.h"
#include "flow/tpflow.h"
#include "frame/errors.h"
#include "frame/text.h"
#include "grid/group.h"
#include "grid/recaddr.h"
#include "grid/zonegeom.h"
#include "listing/zonequant.h"
#include "models/modelif.h"
#include "models/plugin.h"
#include "records/gridrec.h"
#include "records/gpb.h"
#include "talo/intrinsic.h"
#include "talo/intrinsic_run.h"
#include "talo/talo.h"
#include "talo/talorec.h"
#include "talo/talostate.h"
#include "talo/talostr.h"
#include "talo/texec.h"

namespace {

// Location: zone or grid point. Requirement: the CONFIG option a name needs.
enum Loc : uint8_t { Z, G };
enum Req : uint8_t { NONE, GW, GW1, TP, TH, DY };

struct GridVar {
  int32_t type;
  Loc loc;
  Req req;
};

constexpr int32_t I = tvt::INTEGER;
constexpr int32_t R = tvt::REAL;

// In the order of the name table (entry 0 unused).
constexpr std::array<GridVar, kGridVarNames + 1> kVars = {{
    {0, Z, NONE},
    {R, Z, NONE},  {R, Z, NONE},  {R, Z, NONE},  {R, Z, NONE},    // sxx syy sxy szz
    {R, G, NONE},  {R, G, NONE},  {R, G, NONE},  {R, G, NONE},    // x y xvel yvel
    {R, G, NONE},  {R, G, NONE},  {I, G, NONE},  {R, Z, NONE},    // xforce yforce flags pp
    {R, G, GW},    {R, G, NONE},  {R, G, NONE},  {I, Z, NONE},    // gpp xdisp ydisp model
    {R, Z, NONE},  {R, G, GW},    {R, Z, GW},    {R, Z, GW},      // density gflow xflow yflow
    {R, G, GW},    {R, G, NONE},  {R, G, NONE},  {R, Z, NONE},    // sat xbody ybody area
    {R, G, GW},    {R, G, GW},    {R, G, TH},    {R, G, TH},      // fmod ftens temp tflow
    {R, Z, NONE},  {R, Z, NONE},  {R, Z, NONE},  {R, Z, NONE},    // ssr ssi vsr vsi
    {R, Z, NONE},  {R, Z, NONE},  {I, G, NONE},  {I, Z, NONE},    // fsr fsi gmsmul zmsmul
    {I, G, NONE},  {R, Z, DY},    {R, Z, DY},    {R, Z, DY},      // damp vsxx vsyy vsxy
    {R, Z, DY},    {R, G, GW1},   {I, Z, NONE},  {R, Z, NONE},    // vszz unbflow inimodel z_prop
    {I, Z, NONE},  {R, G, TP},    {R, G, TP},    {R, G, TP},      // z_model nwgpp g2flow rsat
    {R, G, TP},    {R, Z, TP},    {R, Z, TP},    {R, Z, TP},      // f2mod wk11 wk12 wk22
    {R, Z, TP},    {R, Z, TP},    {R, Z, TP},    {R, G, TP},      // poro2 visrat udcoe vga
    {R, G, TP},    {R, G, TP},    {R, G, TP},    {I, Z, NONE},    // vgpcw vgpcnw vgp0 z_group
    {R, Z, TP},    {R, Z, TP},    {R, G, DY},    {R, G, DY},      // xnwflow ynwflow xacc yacc
    {R, Z, NONE},  {R, Z, NONE},                                  // ssr3d ssi3d
}};

namespace gv {
inline constexpr int32_t SXX = 1, SYY = 2, SXY = 3, SZZ = 4, X = 5, Y = 6, XVEL = 7, YVEL = 8,
                         XFORCE = 9, YFORCE = 10, FLAGS = 11, PP = 12, GPP = 13, XDISP = 14,
                         YDISP = 15, MODEL = 16, DENSITY = 17, GFLOW = 18, XFLOW = 19,
                         YFLOW = 20, SAT = 21, XBODY = 22, YBODY = 23, AREA = 24, FMOD = 25,
                         FTENS = 26, TEMP = 27, TFLOW = 28, SSR = 29, SSI = 30, VSR = 31,
                         VSI = 32, FSR = 33, FSI = 34, GMSMUL = 35, ZMSMUL = 36, DAMP = 37,
                         VSXX = 38, VSYY = 39, VSXY = 40, VSZZ = 41, UNBFLOW = 42,
                         INIMODEL = 43, ZPROP = 44, ZMODEL = 45, ZGROUP = 60, XNWFLOW = 61,
                         YNWFLOW = 62, XACC = 63, YACC = 64, SSR3D = 65, SSI3D = 66;
}  // namespace gv

// The option a name needs; false after its error and the abort.
bool RequirementMet(Real* A, int32_t* IA, Req req) {
  bool met = true;
  terr::Code code = terr::kNoGroundwater;
  switch (req) {
    case GW: met = cfg.igwflo != 0 || cfg.itpflo != 0; break;
    case GW1: met = cfg.igwflo != 0; break;
    case TP: met = cfg.itpflo != 0; code = terr::kNoTwoPhaseFlow; break;
    case TH: met = cfg.itherm != 0; code = terr::kNoThermal; break;
    case DY: met = cfg.idynam != 0; code = terr::kNoDynamic; break;
    default: break;
  }
  if (met) return true;
  TERROR(code, 0);
  TABORT(A, IA);
  return false;
}

// The record of (i,j) from slots 1 and 2 for the location; 0 after error 14.
int32_t Record(Real* A, int32_t* IA, Loc loc) {
  const int32_t extra = loc == G ? 1 : 0;
  return TGPCHK(A, IA, grd.izones + extra, grd.jzones + extra);
}

// Specific discharge of zone rs: with CONFIG gwflow from the fluid model's matrix service
// and the flow's gravity terms; in a two-phase grid of the wetting fluid (xflow, yflow) or
// the non-wetting fluid (xnwflow, ynwflow), with only the wetting gravity terms set. In
// axisymmetry divided by the centroid radius.
double Discharge(Real* A, int32_t* IA, int32_t rs, int32_t n) {
  double qx = 0, qy = 0;
  const bool wantX = n == gv::XFLOW || n == gv::XNWFLOW;
  if (n == gv::XNWFLOW || n == gv::YNWFLOW || cfg.igwflo == 0) {
    TPGRAVW();
    ZQFLOW2(A, IA, rs, qx, qy, n == gv::XFLOW || n == gv::YFLOW ? 1 : 2);
  } else {
    GWGRAVSET();
    ZQFLOW(A, IA, rs, qx, qy);
  }
  double q = wantX ? qx : qy;
  if (cfg.iaxsym != 0) {
    double xc = 0, yc = 0;
    ZONECG(A, IA, rs - 1, xc, yc);
    if (xc != 0.0) q /= xc;
  }
  return q;
}

// The two-phase field of names 46 to 59 (the fields INITIALIZE sets); nullptr otherwise.
const int32_t* TwoPhaseField(int32_t n) {
  switch (n) {
    case 46: return &cfg.oftp2;    // nwgpp
    case 47: return &cfg.oftp36;   // g2flow
    case 48: return &cfg.ofsres;   // rsat
    case 49: return &cfg.offmod2;  // f2mod
    case 50: return &cfg.oftp12;   // wk11
    case 51: return &cfg.oftp13;   // wk12
    case 52: return &cfg.oftp14;   // wk22
    case 53: return &cfg.oftpor;   // poro2
    case 54: return &cfg.oftp16;   // visrat
    case 55: return &cfg.oftpco;   // udcoe
    case 56: return &cfg.ofvgn;    // vga
    case 57: return &cfg.oftp19;   // vgpcw
    case 58: return &cfg.oftp20;   // vgpcnw
    case 59: return &cfg.ofvgp;    // vgp0
    default: return nullptr;
  }
}

void SetPairFlags(const int32_t* IA, int32_t rs) {
  const int32_t f = IA[rs + gw::FLAGS];
  zpf.ioffab = (f & gf::OFFAB) != 0 ? 1 : 0;
  zpf.ioffcd = (f & gf::OFFCD) != 0 ? 1 : 0;
}

int32_t Opt(int32_t rs, int32_t of) { return rs + OPTW(of); }

// Argument 3 as the array of fsr and fsi: one dimension of at least 4 elements; its
// header, 0 after error 68 and the abort.
int32_t StrainArray(Real* A, int32_t* IA) {
  const int32_t h = tls.run.iargt[3] == tvt::ARRAY ? tls.run.iargi[3] : 0;
  if (h > 0 && IA[h + tarr::NDIM] == 1 && IA[h + tarr::DIM] >= 4) return h;
  TERROR(terr::kMatrixDimensions, 0);
  TABORT(A, IA);
  return 0;
}

// damp item k: its word (0 when k is not an item) and type; false after error 77.
bool DampItem(Real* A, int32_t* IA, int32_t rs, int32_t& word, int32_t& type) {
  word = 0;
  type = I;
  const int32_t t = tls.run.iargt[3];
  if (t != tvt::INTEGER && t != tvt::REAL) return true;
  const int32_t k = TARGINT(3);
  if (k < 1 || k > 7) return true;
  if (k >= 3 && !RequirementMet(A, IA, DY)) return false;
  switch (k) {
    case 1: word = rs + gw::DAMPK; break;
    case 2: word = rs + gw::DAMPC; type = R; break;
    case 3: word = Opt(rs, cfg.ofdmpknd); break;
    case 4: word = Opt(rs, cfg.ofdmpcof); type = R; break;
    case 5: word = Opt(rs, cfg.ofdy26); type = R; break;
    case 6: word = Opt(rs, cfg.ofdy27); type = R; break;
    default: word = Opt(rs, cfg.ofdy25); break;
  }
  return true;
}

// The zone's model number as TALO shows it: the built-in number, minus the identifier of
// a plug-in model (0 when the zone holds no live instance), or the number of a
// TALO-written model's CONSTITUTIVE_MODEL line.
int32_t ModelNumber(const int32_t* IA, int32_t rs) {
  const int32_t m = IA[rs + gw::MODEL];
  if (m >= 0) return m;
  if (ISDLLMOD(m)) {
    const int32_t b = IA[rs + gw::PROPS];
    return b > 0 ? -GetDllModelId(IA[b]) : 0;
  }
  const int32_t u = TMODFIND(IA, m);
  return u != 0 ? IA[u + tmodel::NUMBER] : 0;
}

// The property name of z_prop (argument 3, a string, in a 75-character field) for a zone
// whose model is a loaded plug-in model; false otherwise.
bool PluginProperty(Real* A, int32_t* IA, int32_t rs, std::string& field) {
  const int32_t b = IA[rs + gw::PROPS];
  if (!ISDLLMOD(IA[rs + gw::MODEL]) || b <= 0 || DllModelInstance(IA[b]) == nullptr) return false;
  if (tls.run.iargt[3] != tvt::STRING) return false;
  return TSTRFLD(A, IA, tls.run.iargi[3], field, 75) == 0;
}

// The reals of a stress-like name written into the four triangles.
void StoreFour(Real* A, int32_t rs, int32_t w0, int32_t step, double v) {
  for (int32_t t = 0; t < 4; ++t) A[rs + w0 + t * step] = static_cast<Real>(v);
}

}  // namespace

void TGVARRD(Real* A, int32_t* IA, int32_t n, int32_t& type, int32_t& iv, double& rv) {
  iv = 0;
  rv = 0.0;
  type = tvt::INTEGER;
  if (n < 1 || n > kGridVarNames) return;
  const GridVar& d = kVars[static_cast<size_t>(n)];
  if (!RequirementMet(A, IA, d.req)) {
    if (d.req != DY) type = tvt::REAL;
    return;
  }
  const int32_t rs = Record(A, IA, d.loc);
  if (rs == 0) return;  // error 14: integer 0
  type = d.type;
  const bool nullZone = d.loc == Z && IA[rs + gw::MODEL] == gm::NULLMODEL;
  const bool nullPoint = d.loc == G && (IA[rs + gw::FLAGS] & gf::NULLGP) != 0;
  if ((nullZone && n != gv::MODEL && n != gv::ZGROUP) || (nullPoint && n != gv::FLAGS)) {
    if (n == gv::ZMODEL) type = tvt::INTEGER;
    return;
  }
  switch (n) {
    case gv::SXX: case gv::SYY: case gv::SXY: case gv::SZZ: {
      const ZoneStress s = ZSTRAVG(A, IA, rs);
      rv = n == gv::SXX ? s.sxx : n == gv::SYY ? s.syy : n == gv::SXY ? s.sxy : s.szz;
      return;
    }
    case gv::X: rv = double(A[rs + gw::X]) + A[rs + gw::XLS]; return;
    case gv::Y: rv = double(A[rs + gw::Y]) + A[rs + gw::YLS]; return;
    case gv::XVEL: rv = A[rs + gw::XVEL]; return;
    case gv::YVEL: rv = A[rs + gw::YVEL]; return;
    case gv::XFORCE: rv = A[rs + gw::XUNBAL]; return;
    case gv::YFORCE: rv = A[rs + gw::YUNBAL]; return;
    case gv::FLAGS: iv = IA[rs + gw::FLAGS] & ~gf::SELECTED; return;
    case gv::PP: rv = A[rs + gw::PP]; return;
    case gv::GPP: rv = A[Opt(rs, cfg.ofgpp)]; return;
    case gv::XDISP: rv = A[rs + gw::XDISP]; return;
    case gv::YDISP: rv = A[rs + gw::YDISP]; return;
    case gv::MODEL: iv = ModelNumber(IA, rs); return;
    case gv::DENSITY: rv = A[rs + gw::DENS]; return;
    // In a two-phase grid the flow accumulators are scratch: the kept outflows are read.
    case gv::GFLOW: rv = A[Opt(rs, cfg.itpflo != 0 ? cfg.ofgw8 : cfg.offlow)]; return;
    case gv::XFLOW: case gv::YFLOW: case gv::XNWFLOW: case gv::YNWFLOW:
      rv = Discharge(A, IA, rs, n);
      return;
    case gv::UNBFLOW: rv = A[Opt(rs, cfg.ofgw8)]; return;
    case gv::SAT: rv = A[Opt(rs, cfg.ofsat)]; return;
    case gv::XBODY: rv = double(A[rs + gw::XLOAD]) + A[rs + gw::XAPPF]; return;
    case gv::YBODY: rv = double(A[rs + gw::YLOAD]) + A[rs + gw::YAPPF]; return;
    case gv::AREA: rv = ZONEAREA(A, IA, TARGINT(1), TARGINT(2)); return;
    case gv::FMOD: rv = A[Opt(rs, cfg.offmod)]; return;
    case gv::FTENS: rv = A[Opt(rs, cfg.ofgw10)]; return;
    case gv::TEMP: rv = A[Opt(rs, cfg.oftemp)]; return;
    case gv::TFLOW: rv = A[Opt(rs, cfg.ofth8)]; return;
    case gv::SSR: case gv::SSI: case gv::VSR: case gv::VSI: case gv::SSR3D: case gv::SSI3D: {
      SetPairFlags(IA, rs);
      const int kind = n >= gv::SSR3D ? n - gv::SSR3D + 7 : n - gv::SSR + 1;
      rv = ZSTRAIN(A, IA, rs, kind);
      return;
    }
    case gv::FSR: case gv::FSI: {
      const int32_t h = StrainArray(A, IA);
      if (h == 0) return;
      SetPairFlags(IA, rs);
      ZSTRAIN(A, IA, rs, n == gv::FSR ? 5 : 6);
      const int32_t e = IA[h + tarr::ELEMENTS];
      for (int32_t t = 0; t < 4; ++t) {
        const int32_t p = e + t * tarr::ELWORDS;
        if (IA[p + tarr::ELTYPE] == tvt::STRING) TSTRFREE(A, IA, IA[p + tarr::ELVALUE]);
        IA[p + tarr::ELTYPE] = tvt::REAL;
        // Components xx, yy, zz, xy.
        A[p + tarr::ELVALUE] = static_cast<Real>(zstrten[static_cast<size_t>(t)]);
      }
      return;
    }
    case gv::GMSMUL: if (cfg.idynam != 0) iv = IA[Opt(rs, cfg.ofgmstep)]; return;
    case gv::ZMSMUL: if (cfg.idynam != 0) iv = IA[Opt(rs, cfg.ofzmstep)]; return;
    case gv::DAMP: {
      int32_t word = 0, t = I;
      if (!DampItem(A, IA, rs, word, t) || word == 0) return;
      type = t;
      if (t == R)
        rv = A[word];
      else
        iv = IA[word];
      return;
    }
    case gv::VSXX: rv = A[Opt(rs, cfg.ofdsxx)]; return;
    case gv::VSYY: rv = A[Opt(rs, cfg.ofdsyy)]; return;
    case gv::VSXY: rv = A[Opt(rs, cfg.ofdsxy)]; return;
    case gv::VSZZ: rv = A[Opt(rs, cfg.ofdszz)]; return;
    case gv::INIMODEL: TZMODEL(A, IA, rs); return;
    case gv::ZPROP: {
      // Only a zone with a loaded plug-in model has such properties.
      std::string field;
      if (!PluginProperty(A, IA, rs, field)) return;
      const int32_t b = IA[rs + gw::PROPS];
      if (txt::TrimRight(field) == "state") rv = IA[b + 1];
      else AccessDllModelPropertyByName(IA[b], field, rv, 0);
      return;
    }
    case gv::ZMODEL: {
      const int32_t b = IA[rs + gw::PROPS];
      if (!ISDLLMOD(IA[rs + gw::MODEL]) || b <= 0 || DllModelInstance(IA[b]) == nullptr) {
        type = tvt::INTEGER;
        return;
      }
      const int32_t str = TFLDSTR(A, IA, GetDllModelName(IA[b], 75), 75);
      if (str > 0) {
        type = tvt::STRING;
        iv = str;
      } else {
        type = tvt::INTEGER;
      }
      return;
    }
    case gv::ZGROUP: {
      const int32_t g = IA[rs + gw::GROUP];
      if (g <= 0) return;
      std::string field = GRPNAME(IA, g);
      field.resize(75, ' ');
      const int32_t s = TFLDSTR(A, IA, field, 75);
      if (s > 0) {
        type = tvt::STRING;
        iv = s;
      }
      return;
    }
    case gv::XACC: rv = A[Opt(rs, cfg.ofaccx)]; return;
    case gv::YACC: rv = A[Opt(rs, cfg.ofaccy)]; return;
    default:
      if (const int32_t* of = TwoPhaseField(n)) rv = A[Opt(rs, *of)];
      return;
  }
}

void TGVARWR(Real* A, int32_t* IA, int32_t n, int32_t type, int32_t iv, double rv) {
  if (n < 1 || n > kGridVarNames) return;
  const GridVar& d = kVars[static_cast<size_t>(n)];
  if (!RequirementMet(A, IA, d.req)) return;
  const int32_t rs = Record(A, IA, d.loc);
  if (rs == 0) return;
  const bool nullZone = d.loc == Z && IA[rs + gw::MODEL] == gm::NULLMODEL;
  const bool nullPoint = d.loc == G && (IA[rs + gw::FLAGS] & gf::NULLGP) != 0;
  if ((nullZone && n != gv::ZGROUP) || (nullPoint && n != gv::FLAGS)) return;
  if (n == gv::ZGROUP) {
    if (type != tvt::STRING) return;
    std::string field;
    if (TSTRFLD(A, IA, iv, field, 75) != 0) return;
    const int32_t g = GRPFIND(A, IA, field, 75, 1);
    if (g > 0) IA[rs + gw::GROUP] = g;
    return;
  }
  if (n == gv::ZPROP) {
    std::string field;
    if (!PluginProperty(A, IA, rs, field)) return;
    const int32_t b = IA[rs + gw::PROPS];
    double v = 0.0;
    if (!TINREAL(type, iv, rv, v)) return;
    if (txt::TrimRight(field) == "state") IA[b + 1] = TTRUNC(v);
    else AccessDllModelPropertyByName(IA[b], field, v, 1);
    return;
  }
  if (n == gv::FLAGS) {
    if (type != tvt::INTEGER) return;
    IA[rs + gw::FLAGS] = (IA[rs + gw::FLAGS] & ~gf::TALOBITS) | (iv & gf::TALOBITS);
    return;
  }
  if (n == gv::DAMP) {
    int32_t word = 0, t = I;
    if (!DampItem(A, IA, rs, word, t) || word == 0) return;
    if (t == I) {
      int32_t k = 0;
      if (TININT(type, iv, rv, k)) IA[word] = k;
    } else {
      double v = 0;
      if (TINREAL(type, iv, rv, v)) A[word] = static_cast<Real>(v);
    }
    return;
  }
  double v = 0.0;
  if (!TINREAL(type, iv, rv, v)) return;
  const auto put = [&](int32_t word) { A[word] = static_cast<Real>(v); };
  switch (n) {
    case gv::SXX: StoreFour(A, rs, gw::TRI_SXX(0), 3, v); return;
    case gv::SYY: StoreFour(A, rs, gw::TRI_SYY(0), 3, v); return;
    case gv::SXY: StoreFour(A, rs, gw::TRI_SXY(0), 3, v); return;
    case gv::SZZ: StoreFour(A, rs, gw::SZZ, 1, v); return;
    case gv::X: put(rs + gw::X); A[rs + gw::XLS] = 0; return;
    case gv::Y: put(rs + gw::Y); A[rs + gw::YLS] = 0; return;
    case gv::XVEL: put(rs + gw::XVEL); return;
    case gv::YVEL: put(rs + gw::YVEL); return;
    case gv::PP: {
      double dp = v - A[rs + gw::PP];
      put(rs + gw::PP);
      ZPPSTRS(A, IA, rs, dp);
      cfg.effpp = 1;
      return;
    }
    case gv::GPP: {
      const int32_t w = Opt(rs, cfg.ofgpp);
      const double dp = v - A[w];
      put(w);
      GPPPDIST(A, IA, TARGINT(1), TARGINT(2), dp);
      return;
    }
    case gv::XDISP: put(rs + gw::XDISP); return;
    case gv::YDISP: put(rs + gw::YDISP); return;
    case gv::DENSITY: put(rs + gw::DENS); return;
    case gv::SAT: put(Opt(rs, cfg.ofsat)); return;
    case gv::FMOD: put(Opt(rs, cfg.offmod)); return;
    case gv::FTENS: put(Opt(rs, cfg.ofgw10)); return;
    case gv::TEMP: put(Opt(rs, cfg.oftemp)); return;
    case gv::XACC: put(Opt(rs, cfg.ofaccx)); return;
    case gv::YACC: put(Opt(rs, cfg.ofaccy)); return;
    case 47: return;  // g2flow is read only
    default:
      if (const int32_t* of = TwoPhaseField(n)) put(Opt(rs, *of));
      return;  // read-only names: accepted and ignored
  }
}

void TEXVARRD(Real* A, int32_t* IA, int32_t n, double& rv) {
  rv = 0.0;
  const int32_t rs = TGPCHK(A, IA, grd.izones + 1, grd.jzones + 1);
  if (rs == 0 || cfg.iextra == 0 || n < 1 || n > cfg.nextra) return;
  rv = A[rs + OPTW(cfg.ofextra + n - 1)];
}

void TEXVARWR(Real* A, int32_t* IA, int32_t n, int32_t type, int32_t iv, double rv) {
  const int32_t rs = TGPCHK(A, IA, grd.izones + 1, grd.jzones + 1);
  if (rs == 0 || cfg.iextra == 0 || n < 1 || n > cfg.nextra) return;
  double v = 0.0;
  if (TINREAL(type, iv, rv, v)) A[rs + OPTW(cfg.ofextra + n - 1)] = static_cast<Real>(v);
}
