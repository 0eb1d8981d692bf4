// The structural step: cable pre-pass, element pass (beams, cables, piles, rockbolts,
// strips and liners), supports, then the node pass; temperature changes of the nodes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "boundary/dynstep.h"
#include "flow/thermal.h"
#include "frame/errors.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "records/structrec.h"
#include "records/gpb.h"
#include "structure/selforce.h"
#include "structure/structure.h"

namespace {

// Advances the structural elements by one step: node velocities become element force increments,
// these are added to the stored forces and cut at the strength limits, and the results are summed
// at the end nodes. SELSTEP relies on the property records, EI and joint sides prepared by
// SELSETUP. It corrects the cable node velocities before the elements read them, and calls
// SELNODES after elements and supports. Element forces hold compression positive. The temperature
// routines fill or clear the node temperature changes that the element pass turns into axial
// force.
int32_t Head(const int32_t* IA, int w) { return IA[mp.istpnt + w]; }

double Spacing(const Real* A, int32_t p) {
  // Zero spacing or a missing property counts as 1, so callers can divide by the result.
  return p != 0 && A[p + spw::SPACING] != 0 ? double(A[p + spw::SPACING]) : 1.0;
}

void Add(Real* A, int32_t at, double v) { A[at] = static_cast<Real>(A[at] + v); }

// Temperature change at the corners (i,j), (i+1,j), (i+1,j+1), (i,j+1) of a zone, weighted
// by the node's host weights.
double ZoneDTemp(Real* A, int32_t node, int32_t zoneOffset) {
  const int32_t zs = GPRECOF(zoneOffset);
  const int32_t rec[4] = {zs, zs + grd.ioffi, zs + grd.ioffij, zs + grd.ioffj};
  double t = 0;
  for (int k = 0; k < 4; ++k) t += double(A[node + sn::HWEIGHT + k]) * thf::DTemp(A, rec[k]);
  return t;
}

// Rotational velocity of an element end: side 2 of a joint when the end takes that side.
double EndRVel(const Real* A, const int32_t* IA, int32_t e, int32_t n, int sideWord,
               bool hinge) {
  // The second rotation applies when hinge mode, the element's flag, the node's joint state and
  // the stored side all agree; otherwise the node has one rotation.
  if (hinge && IA[e + se::HINGE] == 1 && IA[n + sn::JOINT] > 0 && IA[e + sideWord] == sn::MOMENT2)
    return A[n + sn::RVEL2];
  return A[n + sn::RVEL];
}

}  // namespace

void SNTEMP(Real* A, int32_t* IA) {
  if (mp.istpnt == 0 || cfg.itherm == 0) return;
  for (int32_t n = Head(IA, stb::NODES); n != 0; n = IA[n + sn::LINK]) {
    const int32_t kind = IA[n + sn::KIND];
    if (kind == nt::TIED) {
      A[n + sn::DTEMP] = thf::DTemp(A, GPRECOF(IA[n + sn::HOST]));
    } else if (kind == nt::CABLE || kind == nt::PILE) {
      // Without a host zone the node keeps its previous DTEMP.
      if (IA[n + sn::GPI] != 0) A[n + sn::DTEMP] = static_cast<Real>(ZoneDTemp(A, n, IA[n + sn::HOST]));
    } else if (IA[n + sn::HOST2] != 0) {
      A[n + sn::DTEMP] = static_cast<Real>(ZoneDTemp(A, n, IA[n + sn::HOST2]));
    }
  }
}

void SNTZERO(Real* A, int32_t* IA) {
  if (mp.istpnt == 0) return;
  for (int32_t n = Head(IA, stb::NODES); n != 0; n = IA[n + sn::LINK]) A[n + sn::DTEMP] = 0;
}

// Element end moments and stiffness-damping moments to the node sums (hinge mode).
static void SELMADD(Real* A, int32_t* IA, int32_t e, int32_t na, int32_t nb, double m1, double m2) {
  const bool hinged = IA[e + se::HINGE] == 1;
  // Picks the moment word of the joint side this end took in SELJOINT, so the two sides stay
  // separate; a plain node has MOMENT alone.
  auto word = [&](int32_t n, int side) {
    return hinged && IA[n + sn::JOINT] > 0 && IA[e + side] == sn::MOMENT2 ? sn::MOMENT2
                                                                         : sn::MOMENT;
  };
  Add(A, na + word(na, se::JSIDE1), -m1);
  Add(A, nb + word(nb, se::JSIDE2), -m2);
}

static void SELDMADD(Real* A, int32_t* IA, int32_t e, int32_t na, int32_t nb, double dm1, double dm2,
                     double beta) {
  const bool hinged = IA[e + se::HINGE] == 1;
  auto word = [&](int32_t n) {
    // At a joint the damping moments of both sides go to the one DMOMENT word, apart from the side
    // moments; elsewhere they join MOMENT.
    return hinged && IA[n + sn::JOINT] > 0 ? sn::DMOMENT : sn::MOMENT;
  };
  Add(A, na + word(na), -dm1 * beta);
  Add(A, nb + word(nb), -dm2 * beta);
}

void SELSTEP(Real* A, int32_t* IA) {
  if (mp.istpnt == 0) return;
  const bool dyn = cfg.idynon != 0;
  // Outside dynamics the step is 1, so velocities act directly as displacement increments.
  const double dt = dyn ? double(sc.dyndt) : 1.0;
  const bool hinge = strset.ihinge != 0;
  const bool therm = cfg.itherm != 0;
  // Stiffness-proportional damping of the step; an element that reaches a strength limit
  // switches it off for itself only.
  const bool dStep = dyn && dmp.ldmps3 != 0 && dmp.raybs > 0 && sc.dyndt > 0;
  // Damping force is raybs times the force rate, and the rate is the increment divided by the time
  // step. With raybs 0.001 and a step of 0.0005, beta is 2, so dN = 10 adds 20.
  const double beta = dStep ? dmp.raybs / double(sc.dyndt) : 0.0;
  double ssref = 0;
  int32_t count = 0;
  const int32_t nodes = Head(IA, stb::NODES);

  // 1-2. Set-up of the step; cable nodes take the grid's normal velocity.
  double abar = 0;
  int32_t nn = 0;
  for (int32_t n = nodes; n != 0; n = IA[n + sn::LINK]) {
    A[n + sn::DMOMENT] = 0;
    // The mean node measure is taken before the element pass and handed to SELNODES at the end.
    abar += A[n + sn::IFMEAS];
    ++nn;
  }
  if (nn > 0) abar /= nn;
  for (int32_t n = nodes; n != 0; n = IA[n + sn::LINK]) {
    if (IA[n + sn::KIND] != nt::CABLE || IA[n + sn::GPI] == 0) continue;
    const double c = A[n + sn::AXCOS], s = A[n + sn::AXSIN];
    double vzx = 0, vzy = 0;
    SELZVEL(A, IA, n, vzx, vzy);
    // The node keeps its own velocity along the cable, and the part across it is replaced by the
    // grid's. With AXCOS 1 and AXSIN 0, XVEL stays and YVEL becomes vzy.
    const double va = double(A[n + sn::XVEL]) * c + double(A[n + sn::YVEL]) * s;
    const double vn = -vzx * s + vzy * c;
    A[n + sn::XVEL] = static_cast<Real>(va * c - vn * s);
    A[n + sn::YVEL] = static_cast<Real>(va * s + vn * c);
  }

  // 3. Element pass.
  for (int32_t e = Head(IA, stb::ELEMS); e != 0; e = IA[e + se::LINK]) {
    bool damp = dStep;
    const int32_t p = IA[e + se::PROPREC];
    int32_t na = IA[e + se::END1], nb = IA[e + se::END2];
    const double sp = Spacing(A, p);
    // Dividing by the spacing spreads the stiffness of separate members over the out-of-plane
    // distance between them.
    const double ep = p != 0 ? A[p + spw::E] / sp : 0.0;
    const double area = p != 0 ? double(A[p + spw::AREA]) : 0.0;
    const double eip = p != 0 ? A[p + spw::EI] / sp : 0.0;
    const double l = A[e + se::LENGTH];
    const double c = A[e + se::COS], s = A[e + se::SIN];
    const int32_t fam = IA[e + se::FAMILY], sub = IA[e + se::SUBTYPE];
    const double dvx = double(A[nb + sn::XVEL]) - A[na + sn::XVEL];
    const double dvy = double(A[nb + sn::YVEL]) - A[na + sn::YVEL];
    double va = c * dvx + s * dvy, vt = -s * dvx + c * dvy;
    double v = 0, n = 0, m1 = 0, m2 = 0, dV = 0, dN = 0, dM1 = 0, dM2 = 0;
    if (fam == ef::BEAM && sub == est::LINER) {
      // The liner works with tension positive; the element words hold compression positive.
      const LinerForces lf = SELLINER(A, IA, e, -double(A[e + se::AXIAL]), A[e + se::SHEAR],
                                      A[e + se::MOM1], A[e + se::MOM2]);
      if (ERRFLG()) return;
      // In this branch va is still a velocity, hence the factor dt; in the other branch it has
      // been scaled before the strain is added.
      Add(A, e + se::STRAIN, va * dt / l);
      n = -lf.n;
      v = lf.v;
      m1 = lf.m1;
      m2 = lf.m2;
      dN = -lf.dn;
      dV = lf.dv;
      dM1 = lf.dm1;
      dM2 = lf.dm2;
      if (lf.dampOff) damp = false;
      if (area != 0) ssref += lf.measure / area;
      ++count;
    } else {
      double th1 = 0, th2 = 0;
      const bool pa = IA[na + sn::PIN] == 1, pb = IA[nb + sn::PIN] == 1;
      // Cables and elements pinned at both ends carry axial increments alone, so dV, dM1 and dM2
      // stay zero.
      if (fam == ef::CABLE || (pa && pb)) {
        va *= dt;
        dN = -ep * area * va / l;
      } else {
        th1 = EndRVel(A, IA, e, na, se::JSIDE1, hinge);
        th2 = EndRVel(A, IA, e, nb, se::JSIDE2, hinge);
        // The rotation of a pinned end is chosen to make its moment increment vanish: with vt / l
        // = 0.1 and th2 = 0.1, th1 is 0.1 and 2 * 0.1 + 0.1 - 0.3 = 0. These are still rates; dt
        // is applied next.
        if (pa)
          th1 = (3.0 * vt / l - th2) / 2.0;
        else if (pb)
          th2 = (3.0 * vt / l - th1) / 2.0;
        th1 *= dt;
        th2 *= dt;
        va *= dt;
        vt *= dt;
        // A rigid rotation, th1 = th2 = vt / l, makes all three brackets zero. dV equals (dM1 +
        // dM2) / l, the balance used again after a moment is capped.
        dV = 6.0 * eip * (th1 + th2 - 2.0 * vt / l) / (l * l);
        dN = -ep * area * va / l;
        dM1 = (2.0 * eip / l) * (2.0 * th1 + th2 - 3.0 * vt / l);
        dM2 = (2.0 * eip / l) * (2.0 * th2 + th1 - 3.0 * vt / l);
      }
      Add(A, e + se::STRAIN, va / l);
      if (therm) {
        const int32_t qa = IA[na + sn::NPROP], qb = IA[nb + sn::NPROP];
        const double alpha = 0.5 * ((qa ? double(A[qa + spw::THEXP]) : 0.0) +
                                    (qb ? double(A[qb + spw::THEXP]) : 0.0));
        // Heating adds compression. With ep * area = 1e6, alpha 1e-5 and changes of 10 and 20, it
        // adds 1e6 * 1e-5 * 15 = 150. Being part of dN, it also enters the damping force.
        dN += ep * area * alpha * 0.5 * (double(A[na + sn::DTEMP]) + A[nb + sn::DTEMP]);
      }
      v = A[e + se::SHEAR] + dV;
      n = A[e + se::AXIAL] + dN;
      m1 = A[e + se::MOM1] + dM1;
      m2 = A[e + se::MOM2] + dM2;
      // The reference stress uses the trial forces, before the limits below cut them.
      if (area != 0) ssref += std::max(std::fabs(v), std::fabs(n)) / area;
      ++count;
      // Plastic moment.
      if (!hinge && p != 0 && A[p + spw::PMOMENT] != 0) {
        const double mp0 = A[p + spw::PMOMENT] / sp;
        double r = A[p + spw::RADIUS];
        // Without a radius, half the height is used, then the radius of a circle of equal area.
        if (r == 0) r = A[p + spw::HEIGHT] / 2.0;
        if (r == 0) r = std::sqrt(area / std::numbers::pi);
        if (std::fabs(m1) > mp0) {
          m1 = std::copysign(mp0, m1);
          Add(A, e + se::PBEND1, std::fabs(th1) * r / l);
          // Shear is recomputed to balance the capped moments. With a limit of 5 and l = 2,
          // moments 8 and 7 first give v = (5 + 7) / 2 = 6, then 5 once m2 is capped too.
          v = (m1 + m2) / l;
          damp = false;
        }
        if (std::fabs(m2) > mp0) {
          m2 = std::copysign(mp0, m2);
          Add(A, e + se::PBEND2, std::fabs(th2) * r / l);
          v = (m2 + m1) / l;
          damp = false;
        }
      }
      // Axial strength.
      if (p != 0) {
        const double yc = A[p + spw::YCOMP], yt = A[p + spw::YIELD];
        const bool strip = fam == ef::PILE && sub == est::STRIP;
        const bool bolt = fam == ef::PILE && sub == est::ROCKBOLT;
        bool tensile = false;
        if (fam == ef::CABLE || bolt) {
          if (n > yc / sp) {
            n = yc / sp;
            damp = false;
          } else if (-n > yt / sp) {
            n = -yt / sp;
            damp = false;
            tensile = true;
          }
        } else if (fam == ef::BEAM) {
          const double sig = area != 0 ? n / area : 0.0;
          // After the first tensile yield YIELD1 is set and the residual strength becomes the
          // limit. With limit 400, residual 250, area 0.01 and spacing 1, n = -5 exceeds the limit
          // and drops to -2.5.
          const double st = (IA[e + se::YIELD1] == 1 ? A[p + spw::SYRESID] : A[p + spw::SYIELD]) / sp;
          const double sc0 = A[p + spw::SYCOMP] / sp;
          if (sig > sc0) {
            n = sc0 * area;
            damp = false;
          } else if (-sig > st) {
            IA[e + se::YIELD1] = 1;
            n = -(A[p + spw::SYRESID] / sp) * area;
            damp = false;
          }
        } else if (strip) {
          // Strip limits are not divided by the spacing here, unlike those of the other families.
          if (n > yc) {
            n = yc;
            damp = false;
          } else if (-n > yt) {
            n = -yt;
            Add(A, e + se::PSTRAIN, va / l);
            damp = false;
          }
        }
        // A rockbolt gathers plastic axial strain in tension alone, at the full axial increment of
        // the step.
        if (bolt && tensile) Add(A, e + se::PSTRAIN, va / l);
        if ((bolt || strip) && !hinge) {
          const double tf = A[p + spw::TFSTRAIN];
          for (int end = 1; end <= 2; ++end) {
            // A rockbolt adds the bending strain of the end being tested; a strip counts its axial
            // strain alone.
            const double plastic =
                A[e + se::PSTRAIN] + (bolt ? double(A[e + (end == 1 ? se::PBEND1 : se::PBEND2)]) : 0.0);
            if (!(plastic > tf)) continue;
            // SELRUPT returns 0 when no other element end shares the node, so an end already
            // separated is not split again. After a split, na or nb must point to the new node so
            // that the forces below go there.
            const int32_t made = SELRUPT(A, IA, e, end, end == 1 ? na : nb);
            if (ERRFLG()) return;
            if (made != 0) {
              if (end == 1) {
                m1 = 0;
                v = m2 / l;
                na = made;
              } else {
                m2 = 0;
                v = m1 / l;
                nb = made;
              }
            }
            damp = false;
          }
        }
      }
    }
    A[e + se::SHEAR] = static_cast<Real>(v);
    A[e + se::AXIAL] = static_cast<Real>(n);
    A[e + se::MOM1] = static_cast<Real>(m1);
    A[e + se::MOM2] = static_cast<Real>(m2);
    if (hinge) {
      // SELPMOM divides HAXIAL by HNELEM to get the mean axial force at a joint.
      for (const int32_t q : {na, nb}) {
        Add(A, q + sn::HNELEM, 1.0);
        Add(A, q + sn::HAXIAL, n);
      }
    }
    double fx = n * c - v * s, fy = n * s + v * c;
    // Damping goes to the node forces but not to the stored element forces, so it does not build
    // up from step to step.
    if (damp) {
      fx += (dN * c - dV * s) * beta;
      fy += (dN * s + dV * c) * beta;
    }
    // The two ends get equal and opposite forces, so an element adds no net force to the
    // structure.
    Add(A, na + sn::XFORCE, -fx);
    Add(A, na + sn::YFORCE, -fy);
    Add(A, nb + sn::XFORCE, fx);
    Add(A, nb + sn::YFORCE, fy);
    if (!hinge) {
      Add(A, na + sn::MOMENT, -m1 - (damp ? dM1 * beta : 0.0));
      Add(A, nb + sn::MOMENT, -m2 - (damp ? dM2 * beta : 0.0));
    } else {
      SELMADD(A, IA, e, na, nb, m1, m2);
      if (damp) SELDMADD(A, IA, e, na, nb, dM1, dM2, beta);
    }
    const double meas = std::max(std::fabs(v), std::fabs(n));
    Add(A, na + sn::FMEAS, meas);
    Add(A, nb + sn::FMEAS, meas);
  }
  // 4. The structural reference stress of the step.
  selmean = count >= 1 ? ssref / count : ssref;
  // 5-6. Supports, then the nodes.
  SUPPFORC(A, IA);
  if (ERRFLG()) return;
  SELNODES(A, IA, abar);
}
