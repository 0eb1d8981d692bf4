// Structural stiffness, geometry and mass pass: element lengths and directions, node
// stiffness sums turned into inverse masses, coupling springs stiffening the grid masses.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "frame/errors.h"
#include "grid/recaddr.h"
#include "grid/zonegeom.h"
#include "interface/interface.h"
#include "models/modelif.h"
#include "records/gridrec.h"
#include "records/structrec.h"
#include "records/gpb.h"
#include "structure/selforce.h"
#include "structure/structure.h"

namespace {

// Builds the stiffness-based inverse masses of the structural nodes and adds their coupling
// springs to the grid. SELINIT clears the node sums, lets each element add to both its ends, adds
// contact stiffness from interfaces, stiffens the grid points of the host zones and only then
// inverts the sums. Until that last loop XMASS, YMASS and RMASS hold stiffnesses, afterwards
// inverse masses, so a step that adds stiffness must come before it. The same loop turns the
// summed axis directions into unit vectors and renews host weights. A zero-length element ends the
// pass with the sums not yet inverted.
int32_t Head(const int32_t* IA, int w) { return IA[mp.istpnt + w]; }

double Spacing(const Real* A, int32_t p) {
  return p != 0 && A[p + spw::SPACING] != 0 ? double(A[p + spw::SPACING]) : 1.0;
}

void Add(Real* A, int32_t at, double v) { A[at] = static_cast<Real>(A[at] + v); }

bool IsCoupled(const int32_t* IA, int32_t node) {
  const int32_t k = IA[node + sn::KIND];
  return k == nt::CABLE || k == nt::PILE;
}

// Stiffness of the coupling springs of a cable or pile node.
double CouplingStiffness(const Real* A, const int32_t* IA, int32_t node) {
  const int32_t p = IA[node + sn::NPROP];
  if (p == 0) return 0.0;
  const double s = Spacing(A, p), lt = A[node + sn::TRIB];
  double kc = A[p + spw::KBOND] / s * lt;
  if (IA[node + sn::KIND] == nt::PILE) kc += A[p + spw::KN] / s * lt;
  return kc;
}

// Grid records of the host corners (i,j), (i+1,j), (i+1,j+1), (i,j+1).
void HostCorners(const int32_t* IA, int32_t node, int32_t rec[4]) {
  const int32_t zs = GPRECOF(IA[node + sn::HOST]);
  rec[0] = zs;
  rec[1] = zs + grd.ioffi;
  rec[2] = zs + grd.ioffij;
  rec[3] = zs + grd.ioffj;
}

// Interface nodes on beam sides add their contact stiffness to their structural nodes: that
// of the lengths the contact rules give the mass (MassLength).
void InterfaceStiffness(Real* A, int32_t* IA) {
  for (int32_t r = mp.intpnt; r != 0; r = IA[r + irw::NEXT]) {
    const double k = std::hypot(double(A[r + irw::KS]), double(A[r + irw::KN]));
    const ContactPass pass = ContactPass::For(A, IA, r, false);
    for (int side = 0; side < 2; ++side) {
      if (IA[r + irw::BEAMA + side] == 0) continue;
      for (int32_t n = IA[r + irw::HEADA + side]; n != 0; n = IA[n + inw::NEXT]) {
        double ln = 0, lt = 0;
        MassLength(pass, A, IA, n, ln, lt);
        // The larger of the two contact lengths counts for x and y alike, so the sum does not
        // depend on how the side is turned.
        const double add = std::max(ln * k, lt * k);
        const int32_t node = IA[n + inw::REC];
        Add(A, node + sn::XMASS, add);
        Add(A, node + sn::YMASS, add);
      }
    }
  }
}

}  // namespace

void SELINIT(Real* A, int32_t* IA) {
  if (mp.istpnt == 0) return;
  const int32_t nodes = Head(IA, stb::NODES), elems = Head(IA, stb::ELEMS);
  const bool dynamic = cfg.idynam != 0, dynon = cfg.idynon != 0;
  for (int32_t n = nodes; n != 0; n = IA[n + sn::LINK]) {
    // The element loop adds to these words, so values left by an earlier pass, by then inverse
    // masses, would mix with the new stiffnesses.
    for (int w : {sn::XMASS, sn::YMASS, sn::RMASS, sn::TRIB, sn::AXCOS, sn::AXSIN, sn::XDMASS,
                  sn::YDMASS, sn::RDMASS})
      A[n + w] = 0;
  }
  for (int32_t e = elems; e != 0; e = IA[e + se::LINK]) {
    const int32_t p = IA[e + se::PROPREC];
    const int32_t n1 = IA[e + se::END1], n2 = IA[e + se::END2];
    const double s = Spacing(A, p);
    const double ea = p != 0 ? A[p + spw::E] / s * A[p + spw::AREA] : 0.0;
    const double ei = SELEI(A, IA, e, p) / s;
    const double dx = double(A[n2 + sn::X]) - A[n1 + sn::X];
    const double dy = double(A[n2 + sn::Y]) - A[n1 + sn::Y];
    const double l = std::hypot(dx, dy);
    if (l == 0) {
      SELERRLN(IA, e);
      RAISE(err::kZeroLength);
      return;
    }
    const double c = dx / l, sx = dy / l;
    A[e + se::LENGTH] = static_cast<Real>(l);
    A[e + se::COS] = static_cast<Real>(c);
    A[e + se::SIN] = static_cast<Real>(sx);
    const double ka = ea / l;
    const double ks = IA[e + se::FAMILY] == ef::CABLE ? 0.0 : 12.0 * ei / (l * l * l);
    const double dens = p != 0 ? A[p + spw::DENSITY] / s : 0.0;
    for (const int32_t n : {n1, n2}) {
      // A node shared by elements of length 2 and 3 collects 1 + 1.5 = 2.5, the length over which
      // its coupling springs act.
      Add(A, n + sn::TRIB, l / 2);
      Add(A, n + sn::AXCOS, c);
      Add(A, n + sn::AXSIN, sx);
      // Diagonal terms of the element stiffness turned to global axes: an element along x gives ka
      // to x and ks to y.
      Add(A, n + sn::XMASS, ka * c * c + ks * sx * sx);
      Add(A, n + sn::YMASS, ka * sx * sx + ks * c * c);
      Add(A, n + sn::RMASS, 4.0 * ei / l);
      if (dynamic) {
        if (dens > 0 && dynon) {
          const double m = l * A[p + spw::AREA] * dens;
          Add(A, n + sn::XDMASS, m / 2);
          Add(A, n + sn::YDMASS, m / 2);
          Add(A, n + sn::RDMASS, m * l * l / 4);
        } else {
          A[n + sn::XDMASS] = A[n + sn::YDMASS] = A[n + sn::RDMASS] = 0;
        }
      }
    }
  }
  for (int32_t n = nodes; n != 0; n = IA[n + sn::LINK]) {
    A[n + sn::XMASS] = std::max(A[n + sn::XMASS], mset.kmin);
    A[n + sn::YMASS] = std::max(A[n + sn::YMASS], mset.kmin);
  }
  InterfaceStiffness(A, IA);
  if (dynamic && dynon) {
    // A second pass is needed because an element with density, visited after one without, puts
    // mass back on the node they share. After this loop every node of an element without density
    // has zero dynamic mass.
    for (int32_t e = elems; e != 0; e = IA[e + se::LINK]) {
      const int32_t p = IA[e + se::PROPREC];
      if (p != 0 && A[p + spw::DENSITY] / Spacing(A, p) > 0) continue;
      for (const int32_t n : {IA[e + se::END1], IA[e + se::END2]})
        A[n + sn::XDMASS] = A[n + sn::YDMASS] = A[n + sn::RDMASS] = 0;
    }
  }
  // The coupling springs stiffen the grid points of the host zones.
  for (int32_t n = nodes; n != 0; n = IA[n + sn::LINK]) {
    if (!IsCoupled(IA, n) || IA[n + sn::GPI] == 0) continue;
    const double kc = CouplingStiffness(A, IA, n);
    int32_t rec[4];
    HostCorners(IA, n, rec);
    for (int k = 0; k < 4; ++k) {
      // RMASS is an inverse mass, so the spring stiffness is added to its reciprocal: m 0.5,
      // weight 0.25 and kc 3 give 1 / (2 + 3) = 0.2. A zero stays zero. The update is in place, so
      // a second pass over the same grid values would add the springs again.
      const double m = A[rec[k] + gw::RMASS];
      if (m == 0) continue;
      A[rec[k] + gw::RMASS] =
          static_cast<Real>(1.0 / (1.0 / m + A[n + sn::HWEIGHT + k] * 4.0 * kc));
    }
  }
  for (int32_t n = nodes; n != 0; n = IA[n + sn::LINK]) {
    const int32_t kind = IA[n + sn::KIND];
    double g = 0;
    if (kind == nt::TIED) {
      // Read after the coupling loop, so g already contains the springs that act on this grid
      // point.
      const double m = A[GPRECOF(IA[n + sn::HOST]) + gw::RMASS];
      if (m != 0) g = 1.0 / m;
    }
    if (IsCoupled(IA, n)) {
      const double kc = CouplingStiffness(A, IA, n);
      const double k = std::max(A[n + sn::XMASS] + kc, A[n + sn::YMASS] + kc);
      A[n + sn::XMASS] = A[n + sn::YMASS] = static_cast<Real>(k);
    }
    for (int w : {sn::XMASS, sn::YMASS}) {
      const double d = 4.0 * A[n + w] + g;
      if (d != 0) A[n + w] = static_cast<Real>(1.0 / d);
    }
    if (A[n + sn::RMASS] != 0) A[n + sn::RMASS] = static_cast<Real>(1.0 / (4.0 * A[n + sn::RMASS]));
    const double cx = A[n + sn::AXCOS], cy = A[n + sn::AXSIN];
    const double len = std::hypot(cx, cy);
    // The summed directions of two elements along x and y give an axis at 45 degrees. Elements
    // that point in opposite directions cancel, and the node then falls back to the x axis.
    if (len > 0) {
      A[n + sn::AXCOS] = static_cast<Real>(cx / len);
      A[n + sn::AXSIN] = static_cast<Real>(cy / len);
    } else {
      A[n + sn::AXCOS] = 1;
      A[n + sn::AXSIN] = 0;
    }
    if (IsCoupled(IA, n) && IA[n + sn::GPI] != 0) {
      double w[4];
      const int32_t zs = GPRECOF(IA[n + sn::HOST]);
      // A result other than 0 means the node has left its host zone. SNHOST may then change HOST
      // or leave GPI at 0, which is why both are read again below.
      if (ZONEWGTF(A, IA, A[n + sn::X], A[n + sn::Y], zs, w) != 0) {
        SNHOST(A, IA, n);
      } else {
        for (int k = 0; k < 4; ++k) A[n + sn::HWEIGHT + k] = static_cast<Real>(w[k]);
      }
      // BOLTCAP makes this a one-time capture. Renewing the stresses in a later pass would wipe
      // out the change since the first one, which SELBOND uses as confinement.
      if (IA[n + sn::OVERRIDE] == nov::ROCKBOLT && IA[n + sn::GPI] != 0 &&
          IA[n + sn::BOLTCAP] == 0) {
        const int32_t hz = GPRECOF(IA[n + sn::HOST]);
        const int32_t flags = IA[hz + gw::FLAGS];
        zpf.ioffab = (flags & gf::OFFAB) ? 1 : 0;
        zpf.ioffcd = (flags & gf::OFFCD) ? 1 : 0;
        auto mean = [&](int w0) {
          return ZONEAVG(A, IA, hz, w0 + 1, w0 + 4, w0 + 7, w0 + 10);
        };
        A[n + sn::BOLTSIG] = static_cast<Real>(mean(gw::SIG));
        A[n + sn::BOLTSIG + 1] = static_cast<Real>(mean(gw::SIG + 1));
        A[n + sn::BOLTSIG + 2] = static_cast<Real>(mean(gw::SIG + 2));
        A[n + sn::BOLTSIG + 3] = static_cast<Real>(
            ZONEAVG(A, IA, hz, gw::SZZ + 1, gw::SZZ + 2, gw::SZZ + 3, gw::SZZ + 4));
        IA[n + sn::BOLTCAP] = 1;
      }
    }
    // A free node has no coupling springs, so HWEIGHT can hold its weights in the thermal host
    // zone instead.
    if (cfg.itherm != 0 && kind == nt::FREE && IA[n + sn::HOST2] != 0) {
      double w[4];
      if (ZONEWGTF(A, IA, A[n + sn::X], A[n + sn::Y], GPRECOF(IA[n + sn::HOST2]), w) != 0) {
        SNHOST2(A, IA, n);
      } else {
        for (int k = 0; k < 4; ++k) A[n + sn::HWEIGHT + k] = static_cast<Real>(w[k]);
      }
    }
  }
}
