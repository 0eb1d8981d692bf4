// Coupling springs between cable or pile nodes and the grid: bond strength with cohesion,
// confinement and friction, and the shear and normal springs of a pile node.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "frame/constants.h"
#include "frame/errors.h"
#include "grid/recaddr.h"
#include "grid/table.h"
#include "grid/zonegeom.h"
#include "models/modelif.h"
#include "records/gridrec.h"
#include "records/structrec.h"
#include "records/gpb.h"
#include "structure/selforce.h"
#include "structure/structure.h"
#include "talo/talorec.h"
#include "talo/talostate.h"

namespace {

// Computes the forces that coupling springs pass between a structural node and the zone that hosts
// it. SELPILE turns the motion of the node relative to the grid into slip along and across the
// axis, gets the limits from SELBOND, caps the trial forces and puts opposite loads on the node
// sums in nss and on the four host corners. SELBOND adds friction from the confinement that
// MeanStress finds in the host zone. Slip, spring forces and gap limits stay on the node record
// between steps.
double Spacing(const Real* A, int32_t p) {
  return A[p + spw::SPACING] != 0 ? double(A[p + spw::SPACING]) : 1.0;
}

double Table(Real* A, int32_t* IA, int32_t n, double x) {
  double y = 0;
  TABLOOK(A, IA, x, n, y);
  return y;
}

// Area-weighted mean stresses of the zone (record start zs) over its active triangles.
struct ZoneStress {
  double sxx = 0, sxy = 0, syy = 0, szz = 0, pp = 0;
};
ZoneStress MeanStress(Real* A, int32_t* IA, int32_t zs) {
  const int32_t flags = IA[zs + gw::FLAGS];
  zpf.ioffab = (flags & gf::OFFAB) ? 1 : 0;
  zpf.ioffcd = (flags & gf::OFFCD) ? 1 : 0;
  auto mean = [&](int w0) { return ZONEAVG(A, IA, zs, w0 + 1, w0 + 4, w0 + 7, w0 + 10); };
  ZoneStress z;
  z.sxx = mean(gw::SIG);
  z.sxy = mean(gw::SIG + 1);
  z.syy = mean(gw::SIG + 2);
  z.szz = ZONEAVG(A, IA, zs, gw::SZZ + 1, gw::SZZ + 2, gw::SZZ + 3, gw::SZZ + 4);
  z.pp = A[zs + gw::PP];
  return z;
}

bool IsStrip(const int32_t* IA, int32_t node) {
  return IA[node + sn::KIND] == nt::PILE && IA[node + sn::OVERRIDE] == nov::STRIP;
}

}  // namespace

BondStrength SELBOND(Real* A, int32_t* IA, int32_t node, int32_t prop, int32_t zone, double nx,
                     double ny, double lt) {
  const int32_t p = prop;
  const double s = Spacing(A, p);
  const double sdisp = std::fabs(double(A[node + sn::SDISP]));
  double c0 = A[p + spw::SBOND] / s;
  if (IA[p + spw::SCTABLE] != 0) c0 = Table(A, IA, IA[p + spw::SCTABLE], sdisp);
  double b = A[p + spw::NCOHESION] / s;
  double t = A[p + spw::NTENSION] <= -0.99e30 ? b : A[p + spw::NTENSION] / s;
  const double tanS = A[p + spw::SFRICTION], tanN = A[p + spw::NFRICTION];
  const bool strip = IsStrip(IA, node);
  // When this is false, CFACTOR and CONFINE keep their previous values and the strengths come from
  // cohesion and tension alone. For a strip the switch is FSTAR0, not its friction values.
  const bool confined = strip ? A[p + spw::FSTAR0] != 0 : (tanN != 0 || tanS != 0);
  if (confined && zone != 0) {
    ZoneStress z = MeanStress(A, IA, zone);
    // SELINIT stores the host stresses once for a rockbolt node; taking them off here leaves only
    // the stress change since then to confine it.
    if (IA[node + sn::OVERRIDE] == nov::ROCKBOLT) {
      z.sxx -= A[node + sn::BOLTSIG];
      z.sxy -= A[node + sn::BOLTSIG + 1];
      z.syy -= A[node + sn::BOLTSIG + 2];
      z.szz -= A[node + sn::BOLTSIG + 3];
    }
    const double snorm = nx * nx * z.sxx + 2.0 * nx * ny * z.sxy + ny * ny * z.syy;
    double f = 0.5;
    if (IA[node + sn::OVERRIDE] == nov::ROCKBOLT && IA[p + spw::CFTABLE] != 0) {
      const double x =
          snorm + z.szz >= 0 ? 0.0 : std::fabs((snorm - z.szz) / (snorm + z.szz));
      f = std::clamp(Table(A, IA, IA[p + spw::CFTABLE], x), 0.0, 0.5);
    }
    A[node + sn::CFACTOR] = static_cast<Real>(f);
    // Compression is negative, so the sign is turned. With f 0.5, snorm -4, szz -2 and pp 1 the
    // mean gives 3 - 1 = 2; with SZZOFF 1 only snorm counts and gives 4 - 1 = 3.
    double conf = IA[p + spw::SZZOFF] == 1 ? -2.0 * f * snorm - z.pp : -f * (snorm + z.szz) - z.pp;
    conf = std::max(conf, 0.0);
    A[node + sn::CONFINE] = static_cast<Real>(conf);
    if (A[p + spw::PERIMETER] / s == 0) {
      RAISE(err::kPileZeroPerimeter);
      return {};
    }
    double q = conf * A[p + spw::PERIMETER] / s;
    double phi = tanS;
    // phi is a friction coefficient: the property is used as it stands, while the table gives an
    // angle in degrees.
    if (IA[p + spw::SFTABLE] != 0)
      phi = std::tan(Table(A, IA, IA[p + spw::SFTABLE], sdisp) * dgtord);
    if (strip) {
      // Apparent friction coefficient from the effective normal stress (compression +);
      // none at zero or tensile normal stress.
      const double cn = -(snorm + z.pp);
      q = cn * A[p + spw::PERIMETER];
      const double f0 = A[p + spw::FSTAR0], f1 = A[p + spw::FSTAR1], s0 = A[p + spw::SIGC0];
      if (cn <= 0) {
        phi = 0;
      } else if (s0 == 0 || cn >= s0) {
        phi = f1;
      } else {
        // Falls linearly from f0 near zero stress to f1 at s0: f0 1.5, f1 0.5, s0 100 and cn 50
        // give 1.5 - 50 * 1 / 100 = 1.
        phi = f0 - cn * (f0 - f1) / s0;
        if (IA[p + spw::SFTABLE] != 0)
          phi = std::tan(Table(A, IA, IA[p + spw::SFTABLE], sdisp) * dgtord);
      }
    }
    c0 += q * phi;
    b += q * tanN;
    t += q * tanN;
  }
  return {lt * c0, lt * b, lt * t};
}

void SELPILE(Real* A, int32_t* IA, int32_t node) {
  const int32_t p = IA[node + sn::NPROP];
  if (p == 0) return;
  const bool dyn = cfg.idynon != 0;
  // The test of dyndt guards the division in beta, which turns the force increments of the step
  // into damping forces.
  bool damp = dyn && dmp.ldmps3 != 0 && dmp.raybs > 0 && dmp.ipilsd != 0 && sc.dyndt > 0;
  const double beta = damp ? dmp.raybs / double(sc.dyndt) : 0.0;
  const double fOld = A[node + sn::NFORCE];
  if (IA[node + sn::GPI] == 0) {
    SNHOST(A, IA, node);
    if (IA[node + sn::GPI] == 0) return;
  }
  const int32_t zs = GPRECOF(IA[node + sn::HOST]);
  const double c = A[node + sn::AXCOS], s = A[node + sn::AXSIN];
  double gvx = 0, gvy = 0;
  SELZVEL(A, IA, node, gvx, gvy);
  const double dvx = A[node + sn::XVEL] - gvx, dvy = A[node + sn::YVEL] - gvy;
  const double dt = dyn ? double(sc.dyndt) : 1.0;
  const double us = (dvx * c + dvy * s) * dt, un = (-dvx * s + dvy * c) * dt;
  A[node + sn::NDISP] = static_cast<Real>(A[node + sn::NDISP] + un);
  // The new slip must be added before SELBOND runs, because its tables are looked up with SDISP.
  A[node + sn::SDISP] = static_cast<Real>(A[node + sn::SDISP] + us);
  const double sp = Spacing(A, p), lt = A[node + sn::TRIB];
  const BondStrength bs = SELBOND(A, IA, node, p, zs, -s, c, lt);
  if (ERRFLG()) return;
  const double dfs = us * A[p + spw::KBOND] / sp * lt;
  double fs = A[node + sn::SFORCE] + dfs;
  // A slipping spring carries exactly its strength, with the sign of the trial force. Damping is
  // dropped because it would add load above that limit.
  if (std::fabs(fs) > bs.s) {
    fs = std::copysign(bs.s, fs);
    IA[node + sn::SSTATE] = 2;
    damp = false;
  }
  double fn = 0;
  const int32_t fsym = IA[p + spw::NFUNCTION];
  if (fsym != 0) {
    A[node + sn::NDISPSTEP] = static_cast<Real>(un);
    if (A[p + spw::NFRICTION] == 0 && A[p + spw::SFRICTION] == 0) {
      const ZoneStress z = MeanStress(A, IA, zs);
      const double snorm = s * s * z.sxx - 2.0 * s * c * z.sxy + c * c * z.syy;
      A[node + sn::CONFINE] = static_cast<Real>(std::max(0.0, -(z.szz + snorm) / 2.0 - z.pp));
    }
    tls.run.tcargt[1] = tvt::INTEGER;
    tls.run.tcargi[1] = node;
    // The function leaves its normal force in NFORCE. If it fails, the step ends before any force
    // reaches nss or the grid.
    if (SELTALO(A, IA, fsym) != 0) return;
    fn = A[node + sn::NFORCE];
  } else {
    fn = fOld + A[p + spw::KN] / sp * lt * un;
    const double up = A[node + sn::GAPPOS], lo = A[node + sn::GAPNEG], u = A[node + sn::NDISP];
    const double gap = A[p + spw::NGAP];
    // The node moves freely between the two gap faces. The test is strict, so a closed gap with
    // both limits at 0 keeps the spring working at u = 0.
    if (lo < u && u < up) {
      fn = 0;
      damp = false;
    } else if (fn > bs.nmax) {
      // NGAP sets how far the rear face follows: for un 0.01, a value of 1 leaves it in place and
      // opens a gap of 0.01, while 0 moves both faces and opens none.
      A[node + sn::GAPPOS] = static_cast<Real>(up + un);
      A[node + sn::GAPNEG] = static_cast<Real>(lo + (1.0 - gap) * un);
      fn = bs.nmax;
      IA[node + sn::NSTATE] = 2;
      damp = false;
    } else if (fn <= -bs.tmax) {
      A[node + sn::GAPNEG] = static_cast<Real>(lo + un);
      A[node + sn::GAPPOS] = static_cast<Real>(up + (1.0 - gap) * un);
      fn = -bs.tmax;
      IA[node + sn::NSTATE] = 2;
      damp = false;
    }
    A[node + sn::NFORCE] = static_cast<Real>(fn);
  }
  const double dfn = fn - fOld;
  if (fn == 0) damp = false;
  A[node + sn::SFORCE] = static_cast<Real>(fs);
  double kx = fs * c - fn * s, ky = fs * s + fn * c;
  if (damp) {
    kx += (dfs * c - dfn * s) * beta;
    ky += (dfs * s + dfn * c) * beta;
  }
  nss.fx -= kx;
  nss.fy -= ky;
  // The corner order must match that of the host weights from ZONEWGTF, or the load lands on the
  // wrong grid points.
  const int32_t rec[4] = {zs, zs + grd.ioffi, zs + grd.ioffij, zs + grd.ioffj};
  for (int k = 0; k < 4; ++k) {
    const double wk = A[node + sn::HWEIGHT + k];
    A[rec[k] + gw::XFORCE] = static_cast<Real>(A[rec[k] + gw::XFORCE] + kx * wk);
    A[rec[k] + gw::YFORCE] = static_cast<Real>(A[rec[k] + gw::YFORCE] + ky * wk);
  }
}
