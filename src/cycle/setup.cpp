// Set-up before stepping: the model is brought into a state the cycle can rely on.
#include <string>

#include "boundary/boundary.h"
#include "cycle/cycle.h"
#include "flow/flow.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "frame/stateregistry.h"
#include "grid/recaddr.h"
#include "grid/table.h"
#include "grid/zonegeom.h"
#include "interface/interface.h"
#include "models/modelif.h"
#include "models/modeltraits.h"
#include "models/mohrcore.h"
#include "records/gpb.h"
#include "records/gridrec.h"
#include "records/mechstate.h"
#include "solver/mechsolve.h"
#include "structure/structure.h"
#include "talo/talo.h"

namespace {

// Two warning lines for every interface whose normal and shear stiffnesses are both zero;
// the run goes on.
void StiffnessWarnings(Real* A, int32_t* IA) {
  for (int32_t r = mp.intpnt; r != 0; r = IA[r + irw::NEXT]) {
    if (A[r + irw::KS] == 0 && A[r + irw::KN] == 0) {
      PAGELINE(" *** Warning! normal and shear stiffnesses are zero");
      PAGELINE(" for interface" + ff::I(IA[r + irw::ID], 3));
    }
  }
}

// A free field on one side of the grid only: error 213.
bool OneFreeFieldSide(Real* A, int32_t* IA) {
  const int32_t kept = aps.iapcur;
  aps.iapcur = mp.iappnt;
  const int left = APPHASFF(A, IA, 1);
  const int right = APPHASFF(A, IA, 2);
  aps.iapcur = kept;
  if (left == right) return false;
  RAISE(err::kOneFreeField);
  return true;
}

// Axisymmetry: a grid point clearly left of the axis is error 84 naming it, before the mass
// pass puts the corners near the axis on it (which would move this one silently).
bool LeftOfAxis(Real* A) {
  if (cfg.iaxsym == 0) return false;
  for (int32_t j = 1; j <= grd.jzones + 1; ++j)
    for (int32_t i = 1; i <= grd.izones + 1; ++i) {
      const int32_t s = GPREC(i, j);
      if (!(double(A[s + gw::X]) + A[s + gw::XLS] > -1.0e-12)) {
        RAISEIJ(err::kNegativeAxisymX, i, j);
        return true;
      }
    }
  return false;
}

// Mean of one stress word over the active triangles (word w of triangle A; the others
// follow every third word, szz every word).
double Mean(Real* A, int32_t* IA, int32_t zs, int w, int stride) {
  return ZONEAVG(A, IA, zs, w + 1, w + 1 + stride, w + 1 + 2 * stride, w + 1 + 3 * stride);
}

// The zones the last dilation warning named: their number and the first of them.
struct DilationNote {
  int32_t count = 0, i = 0, j = 0;
  bool operator==(const DilationNote&) const = default;
};
DilationNote warnedDilation;

// Plane strain: one warning for the zones whose Mohr-Coulomb dilation exceeds
// asin(1 - 2 nu), naming the first of them and their number; given again only when those
// zones change, not at every STEP of a run.
void DilationWarning(Real* A, int32_t* IA) {
  int32_t count = 0, fi = 0, fj = 0;
  if (cfg.iaxsym != 0 || cfg.ipstrs != 0) {
    warnedDilation = {};
    return;
  }
  for (int32_t j = 1; j <= grd.jzones; ++j) {
    for (int32_t i = 1; i <= grd.izones; ++i) {
      const int32_t zs = GPREC(i, j);
      const int32_t m = IA[zs + gw::MODEL];
      if (m < 1 || m > kBuiltinModels) continue;
      const int32_t dw = ModelRow(m).dilationWord;
      if (dw < 0) continue;
      const Real* b = A + IA[zs + gw::PROPS];  // bulk in word 1, shear in word 0
      if (!mohrcore::DilationOutrunsPoisson(b[1], b[0], b[dw])) continue;
      if (count++ == 0) {
        fi = i;
        fj = j;
      }
    }
  }
  const DilationNote note{count, fi, fj};
  if (note == warnedDilation) return;
  warnedDilation = note;
  if (count == 0) return;
  const std::string zone = "(" + std::to_string(fi) + "," + std::to_string(fj) + ")";
  PAGELINE(" Warning! dilation exceeds asin(1 - 2 nu) in " +
           (count == 1 ? "zone " + zone
                       : std::to_string(count) + " zones, first " + zone));
  PAGELINE("          the out-of-plane stress may grow without bound near a free face");
  PAGEBLNK();
}

}  // namespace

StateObject DilationWarningState() { return StateObjectOf<warnedDilation>(); }

void ZONEINIT(Real* A, int32_t* IA) {
  const int32_t nx = grd.izones, ny = grd.jzones;
  const bool axi = cfg.iaxsym != 0;
  const bool gwf = cfg.igwflo != 0;
  for (int32_t j = 1; j <= ny + 1; ++j) {
    for (int32_t i = 1; i <= nx + 1; ++i) {
      const int32_t s = GPREC(i, j);
      if (axi && !(double(A[s + gw::X]) + A[s + gw::XLS] > -1.0e-12)) {
        RAISEIJ(err::kNegativeAxisymX, i, j);
        return;
      }
      if (gwf) A[s + OPTW(cfg.offlow)] = 0;
      A[s + gw::XFORCE] = 0;
      A[s + gw::YFORCE] = 0;
      A[s + gw::FMEAS] = 0;
    }
  }
  ZoneModelState st;
  bool warned = false;
  for (int32_t j = 1; j <= ny; ++j) {
    for (int32_t i = 1; i <= nx; ++i) {
      const int32_t zs = GPREC(i, j);
      const int32_t m = IA[zs + gw::MODEL];
      if (m == gm::NULLMODEL) continue;
      const int32_t flags = IA[zs + gw::FLAGS];
      zpf.ioffab = (flags & gf::OFFAB) != 0 ? 1 : 0;
      zpf.ioffcd = (flags & gf::OFFCD) != 0 ? 1 : 0;
      st.zs11 = Mean(A, IA, zs, gw::TRI_SXX(0), 3);
      st.zs22 = Mean(A, IA, zs, gw::TRI_SYY(0), 3);
      st.zs33 = Mean(A, IA, zs, gw::TRI_SZZ(0), 1);
      st.zs12 = Mean(A, IA, zs, gw::TRI_SXY(0), 3);
      if (cfg.effpp != 0) {
        const double pp = A[zs + gw::PP];
        st.zs11 += pp;
        st.zs22 += pp;
        st.zs33 += pp;
      }
      ZMODCALL(A, IA, zs, ModelService::kInitialise, st);
      if (ERRFLG()) {
        PAGELINE("     Zone (" + ff::I(i, 3) + "," + ff::I(j, 3) + ") ...");
        return;
      }
      const bool asksSzz = m >= 1 && ModelRow(m).Has(mt::NEEDS_SZZ);
      if (sc.ncycle == 0 && !warned && asksSzz && A[zs + gw::TRI_SZZ(0)] == 0 &&
          (A[zs + gw::TRI_SXX(0)] != 0 || A[zs + gw::TRI_SYY(0)] != 0)) {
        PAGELINE(" *** Warning! Out-of-plane stress (szz) is zero ");
        PAGEBLNK();
        warned = true;
      }
    }
  }
}

void STEPSETUP(Real* A, int32_t* IA, SetUpFor what) {
  const bool command = what == SetUpFor::kCommand;
  TFRIEND(A, IA);
  if (ERRFLG()) return;
  INTRESET(A, IA, 0);
  if (ERRFLG()) return;
  if (command) StiffnessWarnings(A, IA);
  APPPRUNE(A, IA);
  if (ERRFLG()) return;
  if (command && (OneFreeFieldSide(A, IA) || LeftOfAxis(A))) return;
  GPMASS(A, IA);
  if (ERRFLG()) return;
  if (mp.istpnt != 0) {
    SELSETUP(A, IA);
    if (ERRFLG()) return;
    SELINIT(A, IA);
    if (ERRFLG()) return;
  }
  // The cut once per command: a stage's model was saved after it, and the search makes no
  // zone null.
  if (command) {
    INTCUT(A, IA, GPMASS);
    if (ERRFLG()) return;
  }
  ZONEINIT(A, IA);
  if (ERRFLG()) return;
  if (command) DilationWarning(A, IA);
  IEBPREP(A, IA);
  if (ERRFLG()) return;
  ATTCHECK(A, IA);
  if (ERRFLG()) return;
  if (!command) {
    if (cfg.igwflo != 0) GWTSTEP(A, IA, 1);
    return;
  }
  if (wat.iwtab != 0) {
    int32_t header = 0;
    TABFIND(A, IA, wat.iwtab, header);
    if (header == 0) {
      RAISE(err::kTableRange);
      return;
    }
    TABSORT(A, IA, wat.iwtab);
  }
  // The time steps of flow and heat: a failure here leaves its error set, and no step is
  // taken; the routines after it still run.
  if (cfg.igwflo != 0) GWTSTEP(A, IA, 1);
  if (cfg.itpflo != 0) {
    TPFINIT(A, IA);
    ZPP2PH(A, IA);
    TPTSTEP(A, IA, 1);
  }
  if (cfg.itherm != 0 && !ERRFLG()) {
    THTSTEP(A, IA);
    if (sc.crdt != 0 && cfg.ithermon != 0 && sc.isynch != 0) {
      double th = sc.thermdt, mech = sc.crdt;
      SYNCDT(th, mech);
      sc.thermdt = static_cast<Real>(th);
      sc.crdt = static_cast<Real>(mech);
    }
  }
  if (cfg.idynam != 0) {
    FFZINIT(A, IA);
    if (ERRFLG()) return;
    FFSETUP(A, IA);
    if (ERRFLG()) return;
    DYNTSTEP(A, IA);
    if (ERRFLG()) return;
    FFDAMP(A, IA);
  }
}
