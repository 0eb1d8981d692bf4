// Liner elements: a shear-deformable beam whose ends yield on a polygon of axial force
// and moment.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "records/structrec.h"
#include "records/gpb.h"
#include "structure/selforce.h"
#include "structure/structure.h"

namespace {

// Advances the end forces of a liner element by one step. SELLINER takes the motion of both ends
// from SELLINC, multiplies it by the global stiffness from SELLSTIF, turns the result into axial
// and transverse parts with SELLROT and takes off the thermal force. SELLYLD then brings the trial
// force and moment of each end back to the yield polygon, and the shear is worked out last from
// the corrected moments. LENGTH, COS and SIN must already be on the element, as SELINIT leaves
// them; the yield states stay on it from step to step.
double Spacing(const Real* A, int32_t p) {
  return A[p + spw::SPACING] != 0 ? double(A[p + spw::SPACING]) : 1.0;
}

// Turns a pair (x, y) of each end between global and local (axial, transverse) axes.
void SELLROT(double c, double s, double v[6], bool toLocal) {
  // Entries 2 and 5 are moments or rotations, which are the same in both sets of axes, and stay
  // untouched.
  for (int end = 0; end < 2; ++end) {
    const double x = v[3 * end], y = v[3 * end + 1];
    if (toLocal) {
      v[3 * end] = c * x + s * y;
      v[3 * end + 1] = -s * x + c * y;
    } else {
      v[3 * end] = c * x - s * y;
      v[3 * end + 1] = s * x + c * y;
    }
  }
}

// Rotational velocity of an element end: the side of a joint the end belongs to.
double EndRotVel(const Real* A, const int32_t* IA, int32_t elem, int end, int32_t node) {
  const int32_t side = IA[elem + (end == 1 ? se::JSIDE1 : se::JSIDE2)];
  if (IA[node + sn::JOINT] >= 1 && side == sn::MOMENT2) return A[node + sn::RVEL2];
  return A[node + sn::RVEL];
}

// End increments (vx, vy, w) of both ends, times dyndt in dynamic mode.
void SELLINC(const Real* A, const int32_t* IA, int32_t elem, double u[6]) {
  const double dt = cfg.idynon != 0 ? double(sc.dyndt) : 1.0;
  for (int end = 1; end <= 2; ++end) {
    const int32_t n = IA[elem + (end == 1 ? se::END1 : se::END2)];
    double* v = u + 3 * (end - 1);
    v[0] = A[n + sn::XVEL] * dt;
    v[1] = A[n + sn::YVEL] * dt;
    v[2] = EndRotVel(A, IA, elem, end, n) * dt;
  }
}

}  // namespace

// f = K u.
static void SELMV6(const double k[36], const double u[6], double f[6]) {
  for (int r = 0; r < 6; ++r) {
    double v = 0;
    for (int c = 0; c < 6; ++c) v += k[6 * r + c] * u[c];
    f[r] = v;
  }
}

// Stiffness matrix (6 x 6, row-major) of a liner element in global axes.
static void SELLSTIF(Real* A, int32_t* IA, int32_t elem, double k[36]) {
  const int32_t p = IA[elem + se::PROPREC];
  const double s = Spacing(A, p);
  const double e = A[p + spw::E] / s, g = e / (2.0 * (1.0 + A[p + spw::PRATIO]));
  const double kappa = A[p + spw::SHAPE], area = A[p + spw::AREA], in = A[p + spw::I];
  const double l = A[elem + se::LENGTH];
  const double shear = kappa * g * area * l * l;
  // phi weighs shear deformation against bending. At 0, also used when the shear term vanishes,
  // the entries below become those of a slender beam, with k33 4 EI / L and k36 2 EI / L.
  const double phi = shear != 0 ? 12.0 * e * in / shear : 0.0;
  double kl[36] = {};
  auto set = [&](int r, int c, double v) { kl[6 * r + c] = kl[6 * c + r] = v; };
  const double ax = e * area / l;
  const double d = 1.0 + phi;
  const double k22 = 12.0 * e * in / (d * l * l * l), k23 = 6.0 * e * in / (d * l * l);
  const double k33 = (4.0 + phi) * e * in / (d * l), k36 = (2.0 - phi) * e * in / (d * l);
  set(0, 0, ax);
  set(3, 3, ax);
  set(0, 3, -ax);
  set(1, 1, k22);
  set(4, 4, k22);
  set(1, 4, -k22);
  set(1, 2, k23);
  set(1, 5, k23);
  set(2, 4, -k23);
  set(4, 5, -k23);
  set(2, 2, k33);
  set(5, 5, k33);
  set(2, 5, k36);
  // K = T' k T, T turning each end's (x, y) into (axial, transverse).
  const double c = A[elem + se::COS], sa = A[elem + se::SIN];
  double t[36] = {};
  for (int end = 0; end < 2; ++end) {
    const int o = 3 * end;
    t[6 * o + o] = c;
    t[6 * o + o + 1] = sa;
    t[6 * (o + 1) + o] = -sa;
    t[6 * (o + 1) + o + 1] = c;
    t[6 * (o + 2) + o + 2] = 1;
  }
  double kt[36] = {};
  for (int r = 0; r < 6; ++r)
    for (int cc = 0; cc < 6; ++cc)
      for (int m = 0; m < 6; ++m) kt[6 * r + cc] += kl[6 * r + m] * t[6 * m + cc];
  for (int r = 0; r < 6; ++r)
    for (int cc = 0; cc < 6; ++cc) {
      double v = 0;
      for (int m = 0; m < 6; ++m) v += t[6 * m + r] * kt[6 * m + cc];
      k[6 * r + cc] = v;
    }
}

// Intersection of the ray from the origin through (n, m) with the side p-q, m >= 0.
static void SELISECT(double n, double m, double pn, double pm, double qn, double qm, double& rn,
                     double& rm) {
  rn = rm = 0;
  if (m == 0) {
    // The side's crossing of the N axis.
    if (qm - pm == 0) return;
    // The ray lies on the N axis here: a side from (0, 4) to (10, 0) gives 0 - 4 * 10 / -4 = 10.
    rn = pn - pm * (qn - pn) / (qm - pm);
    return;
  }
  // Ray t (n, m), side p + u (q - p): t n - u dn = pn, t m - u dm = pm.
  const double dn = qn - pn, dm = qm - pm;
  const double det = -n * dm + m * dn;
  if (det == 0) return;
  const double t = (-pn * dm + pm * dn) / det;
  rn = t * n;
  rm = t * m;
}

void SELLYLD(Real* A, int32_t*, int32_t prop, double& n, double& m, int32_t& state) {
  const int32_t p = prop;
  const double h = A[p + spw::THICKNESS];
  if (!(h > 0)) return;
  const double s = Spacing(A, p);
  const double z = 2.0 * A[p + spw::I] / h, area = A[p + spw::AREA];
  // State 1 marks yield on a tension side, after which the residual strength replaces the initial
  // one and the polygon shrinks or grows with it.
  const double st = (state == 1 ? A[p + spw::SYRESID] : A[p + spw::SYIELD]) / s;
  const double sg = -A[p + spw::SYCOMP] / s;
  const double nc = area * sg, nt = area * st;
  // Corner where both faces yield together: N / A + M / z = st and N / A - M / z = sg. With area
  // and z 1, st 2 and sg -10 it lies at (-4, 6), and m0 is 2.
  const double bn = area * (sg + st) / 2.0, bm = (st - sg) * z / 2.0;
  const double m0 = std::min(st * z, -sg * z);
  const double am = std::fabs(m);
  double r = 0;
  if (am != 0)
    r = n / am;
  else if (n != 0)
    r = std::copysign(1.0e10, n);
  const double q = bm != 0 ? bn / bm : 0.0;
  double pn = 0, pm = 0, qn = 0, qm = 0;
  int32_t kind = 1;
  auto side = [&](double an, double amm, double cn, double cm, int32_t st2) {
    pn = an;
    pm = amm;
    qn = cn;
    qm = cm;
    kind = st2;
  };
  if (q < 0) {
    if (r < q && n < 0)
      side(nc, 0, bn, bm, 2);
    else if (r < q || n >= 0)
      side(0, m0, nt, 0, 1);
    else
      side(bn, bm, 0, m0, 1);
  } else {
    if (r < q && n < 0)
      side(nc, 0, 0, m0, 2);
    else if (r >= q || n < 0)
      side(bn, bm, nt, 0, 1);
    else
      side(0, m0, bn, bm, 1);
  }
  double ns = 0, ms = 0;
  // With those numbers, n -1 and m 4 give r -0.25, above q -0.67, so the side runs from (-4, 6) to
  // (0, 2). The ray meets it at (-0.67, 2.67); as 4 exceeds 2.67, the end yields in state 1.
  SELISECT(n, am, pn, pm, qn, qm, ns, ms);
  // The tests on n catch pure axial force, where am and ms are both 0. Inside the polygon the
  // state is left alone, so an end that has yielded stays marked.
  if (am > ms || n < nc || n > nt) {
    state = kind;
    n = ns;
    m = std::copysign(ms, m);
  }
}

LinerForces SELLINER(Real* A, int32_t* IA, int32_t elem, double n, double v, double m1,
                     double m2) {
  LinerForces out;
  const int32_t p = IA[elem + se::PROPREC];
  const int32_t na = IA[elem + se::END1], nb = IA[elem + se::END2];
  double k[36];
  SELLSTIF(A, IA, elem, k);
  double u[6];
  SELLINC(A, IA, elem, u);
  const bool pa = IA[na + sn::PIN] == 1, pb = IA[nb + sn::PIN] == 1;
  if (pa && pb) {
    u[2] = u[5] = 0;
  } else if (pa && k[14] != 0) {
    // Solves the moment row of end 1 for the rotation that makes its moment increment zero, since
    // a pin carries none. The change stays in u; the node's own velocity is not touched.
    u[2] = -(k[12] * u[0] + k[13] * u[1] + k[15] * u[3] + k[16] * u[4] + k[17] * u[5]) / k[14];
  } else if (pb && k[35] != 0) {
    u[5] = -(k[30] * u[0] + k[31] * u[1] + k[32] * u[2] + k[33] * u[3] + k[34] * u[4]) / k[35];
  }
  double f[6];
  SELMV6(k, u, f);
  SELLROT(A[elem + se::COS], A[elem + se::SIN], f, true);
  // Stretching the element makes the axial force at end 1 negative, so the sign is turned to count
  // tension as positive.
  out.dn = -f[0];
  out.dv = f[1];
  out.dm1 = f[2];
  out.dm2 = f[5];
  if (cfg.itherm != 0) {
    const int32_t pa2 = IA[na + sn::NPROP], pb2 = IA[nb + sn::NPROP];
    const double alpha = 0.5 * ((pa2 ? double(A[pa2 + spw::THEXP]) : 0.0) +
                                (pb2 ? double(A[pb2 + spw::THEXP]) : 0.0));
    const double dt = 0.5 * (double(A[na + sn::DTEMP]) + A[nb + sn::DTEMP]);
    out.dn -= A[p + spw::E] / Spacing(A, p) * A[p + spw::AREA] * alpha * dt;
  }
  double n1 = n + out.dn, n2 = n + out.dn;
  const double vt = v + out.dv;
  double mm1 = m1 + out.dm1, mm2 = m2 + out.dm2;
  // Taken before the yield correction, so it reports the trial forces.
  out.measure = std::max(std::fabs(n1), std::fabs(vt));
  int32_t s1 = IA[elem + se::YIELD1], s2 = IA[elem + se::YIELD2];
  SELLYLD(A, IA, p, n1, mm1, s1);
  SELLYLD(A, IA, p, n2, mm2, s2);
  IA[elem + se::YIELD1] = s1;
  IA[elem + se::YIELD2] = s2;
  // Only the axial force of end 1 is passed on; n2 serves to correct the moment and state of end
  // 2.
  out.n = n1;
  out.m1 = mm1;
  out.m2 = mm2;
  const double l = A[elem + se::LENGTH];
  // Moment balance gives the shear, so it follows any moment cut by yield: end moments 3 and 1
  // over a length of 2 give 2.
  out.v = l != 0 ? (mm1 + mm2) / l : vt;
  out.dampOff = s1 != 0 || s2 != 0;
  return out;
}
