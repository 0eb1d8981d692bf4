// Free-field set-up before stepping: the column models initialised, the column masses
// and critical step, the coupling to the boundary grid points, and the column damping.
#include <algorithm>
#include <cmath>
#include <string>

#include "boundary/boundary.h"
#include "boundary/dynstep.h"
#include "boundary/ffield.h"
#include "frame/alloc.h"
#include "frame/constants.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "grid/recaddr.h"
#include "models/modelif.h"
#include "records/gridrec.h"
#include "records/gpb.h"

namespace {

// Prepares the free-field columns for dynamic stepping. FFSETUP clears the masses, couples the
// columns to the boundary through FFCOUPLE, then derives wave speeds, the critical step and
// inverse masses before the fluid checks. FFZINIT clears the force and flow sums and initialises
// each zone's model from its stresses. FFDAMP turns damping ratios and frequencies into factors
// that contain the current dynamic step, so they hold only for that step. Results are left in the
// column records and shared globals, and errors are reported through the pending error state.
inline double PosX(Real* A, int32_t rs) { return double(A[rs + gw::X]) + A[rs + gw::XLS]; }
inline double PosY(Real* A, int32_t rs) { return double(A[rs + gw::Y]) + A[rs + gw::YLS]; }
inline int32_t Opt(int32_t of) { return OPTW(of); }

inline int32_t Rows(int side) { return side == 1 ? ffg.nffl : ffg.nffr; }

inline Real& FlowSum(Real* A, int32_t rs) { return A[rs + OPTW(cfg.offlow)]; }

}  // namespace

// Repeated by FFSTEP in every step, so the columns follow changes of the boundary's fixities and
// loads. An axis error stops the copy at that row, leaving later rows as they were.
void FFCOUPLE(Real* A, int32_t* IA) {
  if (mp.ifflpt == 0) return;
  for (int side = 1; side <= 2; ++side) {
    const int32_t ib = side == 1 ? 1 : ffg.iffir + 1;
    const int32_t ic = side == 1 ? 2 : ffg.iffir;
    for (int32_t j = 1; j <= Rows(side); ++j) {
      const int32_t b = GPREC(ib, j), c = GPREC(ic, j), col = FFROW(side, j);
      const int32_t bf = IA[b + gw::FLAGS];
      if ((bf & gf::LOCALAX) != 0) {
        RAISE(err::kFreeFieldAxes);
        return;
      }
      int32_t& cf = IA[col + gw::FLAGS];
      // Only the two mechanical fixity bits are replaced; the column's other flags, such as a
      // fixed pore pressure, stay.
      cf = (cf & ~(gf::FIXX | gf::FIXY)) | (bf & (gf::FIXX | gf::FIXY));
      // The velocity is taken over only in a fixed direction, where it is prescribed; in a free
      // direction the column keeps its own.
      if ((bf & gf::FIXX) != 0) A[col + gw::XVEL] = A[b + gw::XVEL];
      if ((bf & gf::FIXY) != 0) A[col + gw::YVEL] = A[b + gw::YVEL];
      IA[col + gw::APPREC] = IA[b + gw::APPREC];
      // Half the width of the boundary zone. The column is a slice of unit width, so boundary
      // loads are divided by it: a zone 4 wide gives d = 2, and a load of 100 becomes 50.
      const double d = std::fabs(PosX(A, b) - PosX(A, c)) / 2.0;
      if (d == 0) {
        RAISE(err::kCircleMatch);
        continue;
      }
      for (int k : {gw::XLOAD, gw::YLOAD, gw::XAPPF, gw::YAPPF})
        A[col + k] = static_cast<Real>(A[b + k] / d);
    }
  }
}

void FFZINIT(Real* A, int32_t* IA) {
  if (mp.ifflpt == 0) return;
  // An error the grid's set-up left pending (a flow time step, say) is no column zone's:
  // it stays pending, and only a column model's own error names its zone.
  const ErrorState pending = errs;
  errs.ierflg = 0;
  const int32_t ny = grd.jzones;
  for (int side = 1; side <= 2; ++side) {
    for (int32_t j = 1; j <= ny + 1; ++j) {
      const int32_t r = FFROW(side, j);
      A[r + gw::XFORCE] = 0;
      A[r + gw::YFORCE] = 0;
      if (cfg.igwflo != 0 || cfg.itpflo != 0) FlowSum(A, r) = 0;
      if (cfg.itpflo != 0) A[r + Opt(cfg.oftp4)] = 0;
    }
  }
  // Comes before the models, because it sets the zone pore pressures that enter the effective
  // stresses below.
  FFTPINIT(A, IA);
  ZoneModelState st;
  for (int side = 1; side <= 2; ++side) {
    for (int32_t j = 1; j <= ny; ++j) {
      const int32_t r = FFROW(side, j);
      const int32_t m = IA[r + gw::MODEL];
      if (m == gm::NULLMODEL) continue;
      if (m == 9 && cfg.itherm == 0) {
        RAISE(err::kWippNeedsThermal);
        return;
      }
      st = ZoneModelState{};
      st.zs11 = A[r + gw::TRI_SXX(0)];
      st.zs22 = A[r + gw::TRI_SYY(0)];
      st.zs12 = A[r + gw::TRI_SXY(0)];
      st.zs33 = A[r + gw::SZZ];
      // Compression is negative, so adding the pore pressure turns total into effective stress:
      // -300 with a pressure of 100 gives -200. The sums stay in st; the zone's stored stresses
      // are untouched.
      if (cfg.effpp != 0) {
        const double pp = A[r + gw::PP];
        st.zs11 += pp;
        st.zs22 += pp;
        st.zs33 += pp;
      }
      zpf.ioffab = zpf.ioffcd = 0;
      ZMODCALL(A, IA, r, ModelService::kInitialise, st);
      if (ERRFLG()) {
        PAGELINE(std::string(5, ' ') + "FF Zone (" + (side == 1 ? "Left  " : "Right ") + ff::I(j, 3) +
                 ") ...");
        PAGECLR();
        return;
      }
    }
  }
  PAGECLR();
  // Reached only when no column model failed, so the earlier error replaces no newer one.
  if (pending.ierflg != 0) errs = pending;
}

void FFSETUP(Real* A, int32_t* IA) {
  if (mp.ifflpt == 0) return;
  {
    const int32_t kept = aps.iapcur;
    // The search for free-field items runs with iapcur set to iappnt; the caller's position is put
    // back straight after.
    aps.iapcur = mp.iappnt;
    const bool items = APPHASFF(A, IA, 1) != 0 || APPHASFF(A, IA, 2) != 0;
    aps.iapcur = kept;
    if (items && cfg.idynon == 0) {
      RAISE(err::kFreeFieldNeedsDyn);
      return;
    }
  }
  const bool gwater = cfg.igwflo != 0;
  // ZoneStress and FFZINIT add the zone pore pressure to the stresses only while this is set.
  if (gwater) cfg.effpp = 1;
  const int32_t ny = grd.jzones;
  for (int side = 1; side <= 2; ++side) {
    for (int32_t j = 1; j <= ny + 1; ++j) {
      const int32_t r = FFROW(side, j);
      // Masses are summed zone by zone and later inverted in place, so a repeated set-up must
      // start from zero. Rows above a shorter column stay at zero.
      for (int k : {gw::RMASS, gw::XLOAD, gw::YLOAD}) A[r + k] = 0;
      for (int32_t of : {cfg.ofquietx, cfg.ofquiety, cfg.ofdy9, cfg.ofdy10}) A[r + Opt(of)] = 0;
    }
  }
  FFCOUPLE(A, IA);
  if (ERRFLG()) return;
  dyg.ffdt = 1.0e20;
  for (int side = 1; side <= 2; ++side) {
    for (int32_t j = 1; j < Rows(side); ++j) {
      const int32_t r = FFROW(side, j), u = FFROW(side, j + 1);
      // Leaves the zone's moduli in the shared mmod; the fluid stiffness is added there, so this
      // call must come first for each zone.
      ZMODULI(A, IA, r, 0);
      const bool solid = IA[r + gw::MODEL] != gm::NULLMODEL;
      const bool thermal = cfg.itherm != 0 && IA[r + Opt(cfg.ofthmod)] != gm::NULLMODEL;
      const bool fluid = gwater && IA[r + Opt(cfg.ofgwmod)] != gm::NULLMODEL;
      // The pore fluid adds its stiffness Kf/porosity (no Biot factor) and its weight; two
      // fluids the stiffer one's and both their weights, as in the grid's masses.
      double phi = 0, sbar = 0, fluidMass = 0;
      if (cfg.itpflo != 0 && solid) {
        sbar = 0.5 * (double(A[r + Opt(cfg.ofsat)]) + A[u + Opt(cfg.ofsat)]);
        const double kw = double(A[r + Opt(cfg.offmod)]) + A[u + Opt(cfg.offmod)];
        const double kn = double(A[r + Opt(cfg.offmod2)]) + A[u + Opt(cfg.offmod2)];
        phi = A[r + Opt(cfg.oftpor)];
        // kw and kn are sums over the two grid points, hence the half for their mean. Zero
        // porosity adds no stiffness and avoids the division.
        if (phi > 0) mmod.cmod += 0.5 * std::max(kw, kn) / phi;
        fluidMass = phi * (sbar * mset.rhow + (1.0 - sbar) * wat.rhonw);
      }
      if (gwater && solid) {
        sbar = 0.5 * (double(A[r + Opt(cfg.ofsat)]) + A[u + Opt(cfg.ofsat)]);
        const double kf = 0.5 * (double(A[r + Opt(cfg.offmod)]) + A[u + Opt(cfg.offmod)]);
        const int32_t blk = IA[r + Opt(cfg.ofgwblk)];
        if (fluid && blk != 0) {
          phi = A[blk];
          if (phi > 0) mmod.cmod += kf / phi;
        }
      }
      if (!solid && !thermal && !fluid) continue;
      const double dy = PosY(A, u) - PosY(A, r);
      if (dy <= 0) {
        RAISEIJ(err::kBadGeometry, side, j);
        return;
      }
      // A zone with only a fluid or thermal model must still have a positive height, but adds no
      // mass and does not limit the step.
      if (!solid) continue;
      if (gwater) fluidMass = double(mset.rhow) * phi * sbar;
      double rho = fluidMass + A[r + gw::DENS];
      // As the grid's dynamic masses, a two-phase column's density is taken once, at its
      // first set-up, however its saturation changes after (kept in its first triangle-mass
      // word, which the column does not use otherwise).
      if (cfg.itpflo != 0) {
        Real& kept = A[r + Opt(cfg.oftmass[0])];
        if (kept == 0) kept = static_cast<Real>(rho);
        rho = kept;
      }
      if (rho <= 0) {
        RAISE(err::kZeroDensity);
        return;
      }
      const double cp = std::sqrt(mmod.cmod / rho);
      zimpp = rho * cp;
      zimps = rho * std::sqrt(mmod.gmod / rho);
      if (cp == 0) {
        RAISE(err::kBadModuli);
        return;
      }
      // Half the travel time of a compression wave through the zone, the smallest over both
      // columns: cmod = 5e8 and rho = 2000 give cp = 500, so dy = 2 allows 0.002.
      dyg.ffdt = std::min(dyg.ffdt, 0.5 * dy / cp);
      // Half the mass of the unit-width slice goes to each end: dy = 2 and rho = 2000 put 2000 on
      // both grid points.
      for (int32_t g : {r, u}) A[g + gw::RMASS] = static_cast<Real>(A[g + gw::RMASS] + 0.5 * dy * rho);
    }
  }
  for (int side = 1; side <= 2; ++side) {
    for (int32_t j = 1; j <= Rows(side); ++j) {
      const int32_t r = FFROW(side, j);
      // From here on the word holds the inverse mass. A grid point without solid zones keeps 0,
      // which avoids a division by zero.
      if (A[r + gw::RMASS] != 0) A[r + gw::RMASS] = static_cast<Real>(1.0 / A[r + gw::RMASS]);
    }
  }
  if (gwater) FFGWCHK(A, IA);
  FFTPCHK(A, IA);
}

void FFDAMP(Real* A, int32_t* IA) {
  if (mp.ifflpt == 0) return;
  const double twopi = 2.0 * double(pi);
  const double dt = sc.dyndt;
  for (int side = 1; side <= 2; ++side) {
    for (int32_t j = 1; j <= Rows(side); ++j) {
      const int32_t r = FFROW(side, j);
      if ((IA[r + gw::FLAGS] & gf::NULLGP) != 0) continue;
      double alpha = 0;
      // Mass-proportional part: ratio times angular frequency. A ratio of 0.05 at frequency 2
      // gives alpha = 0.628; a step of 0.01 then makes d = 0.00314 and the two factors 0.99686 and
      // 0.99687.
      if (IA[r + Opt(cfg.ofdmpknd)] == 3 && IA[r + Opt(cfg.ofdy25)] != 2)
        alpha = double(A[r + Opt(cfg.ofdy26)]) * twopi * A[r + Opt(cfg.ofdy27)];
      A[r + Opt(cfg.ofdy23)] = static_cast<Real>(alpha);
      const double d = alpha * 0.5 * dt;
      // Beyond 1 the first factor, 1 - d, would turn negative and reverse the velocity it scales.
      if (d > 1) {
        RAISE(err::kMassDamping);
        return;
      }
      A[r + Opt(cfg.ofrayv1)] = static_cast<Real>(1.0 - d);
      A[r + Opt(cfg.ofrayv2)] = static_cast<Real>(1.0 / (1.0 + d));
    }
  }
  for (int side = 1; side <= 2; ++side) {
    for (int32_t j = 1; j < Rows(side); ++j) {
      const int32_t r = FFROW(side, j);
      if (IA[r + gw::MODEL] == gm::NULLMODEL) continue;
      double beta = 0;
      for (int32_t g : {r, FFROW(side, j + 1)}) {
        const double f = A[g + Opt(cfg.ofdy27)];
        if (IA[g + Opt(cfg.ofdmpknd)] == 3 && f > 0 && IA[g + Opt(cfg.ofdy25)] != 1)
          beta += double(A[g + Opt(cfg.ofdy26)]) / (twopi * f);
      }
      // Mean of both ends, where an end without stiffness damping counts as zero: 0.05 at
      // frequency 2 on one end alone gives 0.00398, halved to 0.00199.
      beta *= 0.5;
      A[r + Opt(cfg.ofdy24)] = static_cast<Real>(beta);
      // ZoneStress multiplies a stress increment of one step by this word, so dividing by dt makes
      // the product beta times the stress rate. A zero step gives no damping.
      A[r + Opt(cfg.ofrayk)] = static_cast<Real>(dt != 0 ? beta / dt : 0.0);
    }
  }
}
