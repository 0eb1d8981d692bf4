// Grid and zone variable listing: one quantity by name over a range as an i-j table, or
// along a line profile.
#include <algorithm>
#include <cmath>
#include <string>

#include "frame/alloc.h"
#include "flow/flow.h"
#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "grid/range.h"
#include "grid/recaddr.h"
#include "grid/zonegeom.h"
#include "records/gridrec.h"
#include "listing/listing.h"
#include "listing/zonequant.h"
#include "models/modelif.h"
#include "records/gpb.h"

// Lists one named grid or zone quantity. GRIDVLST turns the word into a row number, and that
// number selects the title, the kind of record, the option field and the way the value is found. A
// pass over the range leaves a value and a code in the scratch words of each record, and IJTABLE
// or PROFLIST then prints from the records. Rows that are plain record words are printed from
// their own word, with the pass supplying just the codes. The damping rows branch off early to
// DAMPLST, which prints several tables in turn.
static void DAMPLST(Real* A, int32_t* IA, int row, int32_t i1, int32_t i2, int32_t j1, int32_t j2);

namespace {

// A word's position, counted from 1, is its row number. The titles and every switch on row depend
// on it, so a word inserted in the middle shifts all the later rows.
constexpr const char* kVarDict =
    "x y sxx syy sxy xdisplacement ydisplacement xvelocity yvelocity density pp marked "
    "gpmasses asxx bsxx csxx dsxx asyy bsyy csyy dsyy asxy bsxy csxy dsxy xreaction yreaction "
    "fix sig1 sig2 theta szz sdifference aszz bszz cszz dszz temperature head saturation ssr "
    "ssi vsr vsi xflow yflow fmodulus ftension vsxx vsxy vsyy vszz esxx esxy esyy eszz sratio "
    "st_damp dy_damp nwpp f2modulus wk11 wk12 wk22 wpermeability poro visrat udcoe vga vgpcw "
    "vgpcnw vgp0 rsat xnwflow ynwflow %";

// Indexed by row; slot 0 stays empty because rows start at 1.
constexpr const char* kTitles[76] = {
    "",             "x coordinate", "y coordinate", "xx stress   ", "yy stress   ",
    "xy stress   ", "x displ.    ", "y displ.    ", "x velocity  ", "y velocity  ",
    "density     ", "pore press. ", "marked g.p. ", "gp-mass     ", "xx stress(A)",
    "xx stress(B)", "xx stress(C)", "xx stress(D)", "yy stress(A)", "yy stress(B)",
    "yy stress(C)", "yy stress(D)", "xy stress(A)", "xy stress(B)", "xy stress(C)",
    "xy stress(D)", "x reaction  ", "y reaction  ", "fixed points", "major stress",
    "minor stress", "stress angle", "zz stress   ", "stress-diff.", "zz stress(A)",
    "zz stress(B)", "zz stress(C)", "zz stress(D)", "temperature ", "head        ",
    "saturation  ", "shr. s. rate", "shr. s. inc.", "vol. s. rate", "vol. s. inc.",
    "x fluid flow", "y fluid flow", "fluid-mod.  ", "fluid-tens. ", "viscous sxx ",
    "viscous sxy ", "viscous syy ", "viscous szz ", "effec. sxx  ", "effec. sxy  ",
    "effec. syy  ", "effec. szz  ", "force ratio ", "st_damp fac.", "dy_damp fac.",
    "pore press.2", "fluid-mod.2 ", "wk11        ", "wk12        ", "wk22        ",
    "wperm.      ", "porosity    ", "visrat      ", "udcoe       ", "vga         ",
    "vgpcw       ", "vgpcnw      ", "vgp0        ", "rsat        ", "xnwflow     ",
    "ynwflow     "};

// Grid-point rows; every other row is a zone quantity.
bool GridPointRow(int row) {
  // Row 11, pore pressure, is left out because it can be either kind; GRIDVLST decides from the
  // word used and the configuration.
  switch (row) {
    case 1: case 2: case 6: case 7: case 8: case 9: case 12: case 13: case 26: case 27:
    case 28: case 38: case 40: case 47: case 48: case 57: case 58: case 59: case 60: case 61:
    case 69: case 70: case 71: case 72: case 73:
      return true;
    default:
      return false;
  }
}

// The grid-record word a row lists directly (-1 for a computed row).
int DirectWord(int row) {
  // Three components of four triangles each: row 19 gives index 5, the yy stress of triangle B.
  if (row >= 14 && row <= 25) {
    static constexpr int kTri[12] = {gw::TRI_SXX(0), gw::TRI_SXX(1), gw::TRI_SXX(2), gw::TRI_SXX(3),
                                     gw::TRI_SYY(0), gw::TRI_SYY(1), gw::TRI_SYY(2), gw::TRI_SYY(3),
                                     gw::TRI_SXY(0), gw::TRI_SXY(1), gw::TRI_SXY(2), gw::TRI_SXY(3)};
    return kTri[row - 14];
  }
  if (row >= 34 && row <= 37) return gw::SZZ + (row - 34);
  switch (row) {
    case 6: return gw::XDISP;
    case 7: return gw::YDISP;
    case 8: return gw::XVEL;
    case 9: return gw::YVEL;
    case 10: return gw::DENS;
    case 11: return gw::PP;
    case 13: return gw::RMASS;
    default: return -1;
  }
}

// Option field (offset) of the flow and two-phase rows.
int32_t FieldOf(int row) {
  switch (row) {
    case 40: return cfg.ofsat;
    case 47: return cfg.offmod;
    case 48: return cfg.ofgw10;   // fluid tension
    case 60: return cfg.oftp2;    // non-wetting pore pressure
    case 61: return cfg.offmod2;
    case 62: case 65: return cfg.oftp12;  // wk11
    case 63: return cfg.oftp13;   // wk12
    case 64: return cfg.oftp14;   // wk22
    case 66: return cfg.oftpor;
    case 67: return cfg.oftp16;   // visrat
    case 68: return cfg.oftpco;   // udcoe
    case 69: return cfg.ofvgn;    // vga
    case 70: return cfg.oftp19;   // vgpcw
    case 71: return cfg.oftp20;   // vgpcnw
    case 72: return cfg.ofvgp;    // vgp0
    case 73: return cfg.ofsres;   // rsat
    case 49: return cfg.ofdsxx;
    case 50: return cfg.ofdsxy;
    case 51: return cfg.ofdsyy;
    case 52: return cfg.ofdszz;
    default: return 0;
  }
}

// Computed rows write here but are printed through gw::XFORCE, so both offsets must name the same
// word. The listing calls take word numbers counted from 1, hence the + 1 wherever an offset is
// passed to them.
constexpr int kVal = gw::SCRATCH;       // value slot, real word 30
constexpr int kCode = gw::SCRATCH + 1;  // code slot, integer word 31

// Visits the grid points of the box, j outer: a null one gets code 1 (not listed), every
// other one is handed to visit with its record start and code word.
template <class Visit>
void LiveGridPoints(int32_t* IA, int32_t i1, int32_t i2, int32_t j1, int32_t j2, Visit visit) {
  for (int32_t j = j1; j <= j2; ++j)
    for (int32_t i = i1; i <= i2; ++i) {
      const int32_t rs = GPREC(i, j);
      int32_t& code = IA[rs + kCode];
      if (IA[rs + gw::FLAGS] & gf::NULLGP) {
        code = 1;
        continue;
      }
      visit(rs, code);
    }
}

// Zone average of sxx (0), syy (2), sxy (1), szz (3): triangle A in a free-field column.
double ZoneMean(Real* A, int32_t* IA, int32_t zs, bool freeField, int which) {
  // Ordered by the which argument, so sxy comes before syy, unlike the order of the dictionary
  // rows.
  static constexpr int kA[4] = {gw::TRI_SXX(0), gw::TRI_SXY(0), gw::TRI_SYY(0), gw::SZZ};
  if (freeField) return A[zs + kA[which]];
  // The same in-plane component of the next triangle lies three words on, past the other two
  // components; the four szz values are adjacent.
  const int w = kA[which], step = which == 3 ? 1 : 3;
  return ZONEAVG(A, IA, zs, w + 1, w + step + 1, w + 2 * step + 1, w + 3 * step + 1);
}

}  // namespace

void GRIDVLST(Real* A, int32_t* IA, int& k, int32_t i1, int32_t i2, int32_t j1, int32_t j2) {
  int row = 0;
  bool threeD = false, gppFlag = false;
  KWGET(kVarDict, k, row);
  if (tok.badtok == 0 && row == 38 && !cfg.itherm) {
    RAISE(err::kNoThermalConfig);
    return;
  }
  if (tok.badtok) {
    // Words outside the main dictionary get a second chance. ssr3d and ssi3d reuse rows 41 and 42
    // (40 + n), with threeD choosing other ZSTRAIN measures; zpp and gpp both become row 11. If
    // nothing matches, the return leaves badtok set for the caller.
    int n = 0;
    KWMATCH("ssr3d ssi3d %", k, n);
    if (tok.badtok == 0) {
      row = 40 + n;
      threeD = true;
    } else {
      KWMATCH("zpp gpp %", k, n);
      if (tok.badtok) return;
      row = 11;
      gppFlag = n == 2;
    }
  }
  if (row == 60) gppFlag = true;
  const SelectionGridPoints pts = GridPointBounds(i2, j2);
  if (row == 58 || row == 59) {
    DAMPLST(A, IA, row, i1, pts.i2, j1, pts.j2);
    return;
  }
  const bool flow = cfg.igwflo || cfg.itpflo;
  const bool tp = cfg.itpflo != 0;
  // Without two-phase flow "poro" names the fluid porosity property.
  if (row == 66 && !tp) {
    tok.badtok = 1;
    return;
  }
  // These calls must come before the loop, which for reactions and flow vectors reads the scratch
  // words instead of computing them.
  if (row == 26 || row == 27) GPSLOTCP(A, IA);
  if (row == 45 || row == 46) FLOWVEC(A, IA);

  // gpp counts as a grid-point quantity only when a flow option is configured; otherwise row 11
  // lists the zone pore pressure.
  const bool gp = GridPointRow(row) || (row == 11 && gppFlag && flow);
  // Testing the creep timestep here also guards the division by it in the loop.
  const bool creepVel = (row == 8 || row == 9) && cfg.icreep && sc.crdt != 0.0;
  const bool gpPore = row == 11 && gp;
  const int32_t nx = grd.izones, ny = grd.jzones;
  const bool ffield = mp.ifflpt != 0;
  // There is one more grid point than zones in each direction, and a free field extends the
  // columns further: with 20 zones the limit is 21 for grid points and 20 for zones, or 23 for
  // both with a free field.
  const int32_t il = std::min(gp ? pts.i2 : i2, ffield ? nx + 3 : (gp ? nx + 1 : nx));
  const int32_t jl = std::min(gp ? pts.j2 : j2, gp ? ny + 1 : ny);
  const std::string title = kTitles[row];

  for (int32_t j = j1; j <= jl; ++j) {
    for (int32_t i = i1; i <= il; ++i) {
      const int32_t zs = GPREC(i, j);
      const int32_t flags = IA[zs + gw::FLAGS];
      Real& val = A[zs + kVal];
      int32_t& code = IA[zs + kCode];
      if (gp) {
        if (flags & gf::NULLGP) {
          code = 1;
          continue;
        }
        // The y force of the reaction sits in real word 31, which shares storage with the
        // code slot in mura_sp: take it first.
        if (row == 27) {
          val = A[zs + kCode];
          A[zs + kCode] = 0;
        }
        code = 0;
        switch (row) {
          // A coordinate is held as a main part and a small remainder; adding them in double keeps
          // the remainder from being lost before the final rounding.
          case 1: val = static_cast<Real>(double(A[zs + gw::X]) + A[zs + gw::XLS]); break;
          case 2: val = static_cast<Real>(double(A[zs + gw::Y]) + A[zs + gw::YLS]); break;
          case 26:
          case 27: {
            const int32_t fix = row == 26 ? gf::FIXX : gf::FIXY;
            // A force counts as a reaction only where the point is fixed in that direction or
            // carries a structure.
            if (!(flags & (fix | gf::STRUCT))) val = 0;
            if (cfg.iaxsym) {
              double r = double(A[zs + gw::X]) + A[zs + gw::XLS];
              if (r == 0.0) {
                const int32_t nb = GPREC(i + 1, j);
                // On the axis the radius is zero and would wipe out the reaction, so a quarter of
                // the next point's radius stands in: a neighbour at 2.0 gives 0.5.
                r = 0.25 * (double(A[nb + gw::X]) + A[nb + gw::XLS]);
              }
              val = static_cast<Real>(val * r);
            }
            break;
          }
          case 12: code = (flags & gf::MARKED) ? 4 : 5; break;
          case 28: {
            // The code starts at 5 for a free point and each fixity adds its own amount, so every
            // combination is distinct: x, y and pore pressure give 5 + 1 + 2 + 4 = 12.
            int32_t c = 5;
            if (flags & gf::FIXX) c += 1;
            if (flags & gf::FIXY) c += 2;
            if (flags & gf::FIXPP) c += 4;
            if (flags & gf::FIXTEMP) c += 8;
            if (flags & gf::FIXSAT) c += 16;
            // 37 is 32 plus a shift of 5, and seepage adds the same shift only if it has not been
            // added yet. The first five flags reach at most 36, and these two start at 42 and 74,
            // so 37 to 41 never arise here; the damping tables build their codes from 36 upwards.
            if (flags & gf::FIXNWPP) c += 37;
            if (flags & gf::SEEPAGE) c += (flags & gf::FIXNWPP) ? 64 : 69;
            code = c;
            break;
          }
          case 38: val = A[zs + OPTW(cfg.oftemp)]; break;
          case 11: val = A[zs + OPTW(cfg.ofgpp)]; break;
          case 8:
          case 9:
            // Without creep scaling nothing is stored, because the velocity word itself is
            // printed.
            if (creepVel)
              val = static_cast<Real>(A[zs + (row == 8 ? gw::XVEL : gw::YVEL)] / sc.crdt);
            break;
          case 57: val = static_cast<Real>(sc.sratlim); break;
          case 40:
          case 47:
          case 48:
            // Code 2 marks a quantity the configuration does not have, and the option field is
            // then not read.
            if (flow) val = A[zs + OPTW(FieldOf(row))];
            else code = 2;
            break;
          case 60: case 61: case 69: case 70: case 71: case 72: case 73:
            if (tp) val = A[zs + OPTW(FieldOf(row))];
            else code = 2;
            break;
          default:
            break;
        }
        continue;
      }
      // Zone quantities.
      if (IA[zs + gw::MODEL] == gm::NULLMODEL) {
        code = 1;
        continue;
      }
      if (row == 46) {  // y component first: real word 31 shares storage with the code slot
        val = A[zs + kCode];
      }
      code = 0;
      // zpf is shared, so it is set for each zone before the calls below; otherwise it would still
      // hold the flags of the zone before.
      zpf.ioffab = (flags & gf::OFFAB) ? 1 : 0;
      zpf.ioffcd = (flags & gf::OFFCD) ? 1 : 0;
      // Columns beyond the last zone belong to the free field, where ZoneMean takes triangle A
      // alone.
      const bool inFF = i > nx;
      switch (row) {
        case 3: val = static_cast<Real>(ZoneMean(A, IA, zs, inFF, 0)); break;
        case 4: val = static_cast<Real>(ZoneMean(A, IA, zs, inFF, 2)); break;
        // Pore pressure has no shear part, so total and effective sxy are the same value.
        case 5:
        case 54: val = static_cast<Real>(ZoneMean(A, IA, zs, inFF, 1)); break;
        case 32: val = static_cast<Real>(ZoneMean(A, IA, zs, inFF, 3)); break;
        // Effective normal stress is the total plus the pore pressure: -100 with a pressure of 30
        // gives -70.
        case 53: val = static_cast<Real>(ZoneMean(A, IA, zs, inFF, 0) + A[zs + gw::PP]); break;
        case 55: val = static_cast<Real>(ZoneMean(A, IA, zs, inFF, 2) + A[zs + gw::PP]); break;
        case 56: val = static_cast<Real>(ZoneMean(A, IA, zs, inFF, 3) + A[zs + gw::PP]); break;
        case 29: val = static_cast<Real>(ZPRINS(A, IA, zs, 1)); break;
        case 30: val = static_cast<Real>(ZPRINS(A, IA, zs, 2)); break;
        case 31: val = static_cast<Real>(ZPRINS(A, IA, zs, 3)); break;
        case 33:
          val = static_cast<Real>(std::fabs(ZPRINS(A, IA, zs, 1) - ZPRINS(A, IA, zs, 2)));
          break;
        case 39:
          if (cfg.igwflo) val = static_cast<Real>(ZHEAD(A, IA, zs));
          break;
        case 41: val = static_cast<Real>(ZSTRAIN(A, IA, zs, threeD ? 7 : 1)); break;
        case 42: val = static_cast<Real>(ZSTRAIN(A, IA, zs, threeD ? 8 : 2)); break;
        case 43: val = static_cast<Real>(ZSTRAIN(A, IA, zs, 3)); break;
        case 44: val = static_cast<Real>(ZSTRAIN(A, IA, zs, 4)); break;
        case 49: case 50: case 51: case 52:
          if (cfg.idynam) val = A[zs + OPTW(FieldOf(row))];
          break;
        case 62: case 63: case 64: case 65: case 66: case 67: case 68:
          if (tp) val = A[zs + OPTW(FieldOf(row))];
          break;
        default:
          break;
      }
    }
  }

  PROFPARS(A, IA, k);
  if (ERRFLG()) return;
  int32_t vword = gw::XFORCE;
  const int direct = DirectWord(row);
  // Creep velocities and grid-point pore pressure have a direct word too, but their listed values
  // were put in the scratch slot, so they must be printed from there.
  if (direct >= 0 && !creepVel && !gpPore) vword = direct;
  if (ppl.valid) {
    PROFLIST(A, IA, vword + 1, gp ? 1 : 0, title);
  } else {
    IJTABLE(A, IA, title, vword + 1, kCode + 1, i1, il, j1, jl);
  }
  // Whatever the profile parsing left in badtok, the caller sees the variable as recognised.
  tok.badtok = 0;
}

// The damping tables of st_damp (row 58) and dy_damp (row 59).
static void DAMPLST(Real* A, int32_t* IA, int row, int32_t i1, int32_t i2, int32_t j1, int32_t j2) {
  const bool st = row == 58;
  const bool dyn = cfg.idynam != 0;
  bool anyLocal = false, anyRayleigh = false;
  // Kind table.
  LiveGridPoints(IA, i1, i2, j1, j2, [&](int32_t rs, int32_t& code) {
    if (st) {
      // Type codes start from 36, clear of the small codes for null points and absent options.
      code = 36 + IA[rs + gw::DAMPK];
    } else if (!dyn) {
      code = 2;
    } else {
      const int32_t kind = IA[rs + OPTW(cfg.ofdmpknd)];
      code = 36 + kind;
      // Kind 3 is Rayleigh damping and adds its variant: variant 2 gives 36 + 3 + 2 = 41. The two
      // flags record which factor tables are worth printing.
      if (kind == 3) {
        code += IA[rs + OPTW(cfg.ofdy25)];
        anyRayleigh = true;
      } else {
        anyLocal = true;
      }
    }
  });
  IJTABLE(A, IA, st ? "st_damp type" : "dy_damp type", kVal + 1, kCode + 1, i1, i2, j1, j2);

  // A factor table: field f of the grid points whose dynamic kind is (not) Rayleigh.
  auto table = [&](const char* title, int32_t f, bool rayleigh) {
    LiveGridPoints(IA, i1, i2, j1, j2, [&](int32_t rs, int32_t& code) {
      // Each table resets the codes of all live points, so points of the other damping family show
      // code 2 and nothing carries over from the table before.
      if ((IA[rs + OPTW(cfg.ofdmpknd)] == 3) != rayleigh) {
        code = 2;
        return;
      }
      code = 0;
      A[rs + kVal] = A[rs + OPTW(f)];
    });
    IJTABLE(A, IA, title, kVal + 1, kCode + 1, i1, i2, j1, j2);
  };

  if (st) {
    // The type table left its codes in the slots; they must be zeroed before the factors, which
    // are read straight from DAMPC, can be listed.
    LiveGridPoints(IA, i1, i2, j1, j2, [](int32_t, int32_t& code) { code = 0; });
    IJTABLE(A, IA, "st_damp fac.", gw::DAMPC + 1, kCode + 1, i1, i2, j1, j2);
    return;
  }
  // Without the dynamic option neither flag is ever set, so the dynamic fields are not read.
  if (anyLocal) table("dy_damp fac.", cfg.ofdmpcof, false);
  if (dyn && anyRayleigh) {
    table("Rayl. frac. ", cfg.ofdy26, true);
    table("Rayl. freq. ", cfg.ofdy27, true);
  }
}
