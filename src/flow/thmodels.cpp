// The thermal model routines th_isotropic, th_aniso, th_general and th_ac, and the
// expansion terms of a zone for the pore-pressure update of the zone kernels.
#include <cmath>

#include "flow/flow.h"
#include "flow/gwflow.h"
#include "flow/thermal.h"
#include "models/modelif.h"
#include "records/gpb.h"

namespace {

// Evaluates the heat conduction and advection laws of a zone from its property block. THROUTINE
// picks a thin wrapper by model number, and the wrapper passes its model to Run, which carries out
// the requested service. Inputs and results travel through the shared ftmp, thx and mmod, so a
// caller fills them before the call and reads them before the next one. For th_general, Flux
// records the conductivity it used and Flows later rescales the stored matrix by it.
struct Words {
  int cond;        // conductivity word (th_ac: econduct); -1 for the tensor of th_aniso
  int fthexp, gthexp, matrix;
};

Words WordsOf(int32_t model) {
  switch (model) {
    case thm::ANISO: return {-1, thb::aniso::F_THEXP, thb::aniso::G_THEXP, thb::aniso::MATRIX};
    case thm::GENERAL: return {-1, thb::gen::F_THEXP, thb::gen::G_THEXP, thb::gen::MATRIX};
    case thm::AC: return {thb::ac::ECOND, thb::ac::F_THEXP, thb::ac::G_THEXP, thb::ac::MATRIX};
    default: return {thb::iso::COND, thb::iso::F_THEXP, thb::iso::G_THEXP, thb::iso::MATRIX};
  }
}

// Power-law conductivity of th_general at mean temperature t; con1 where t <= 0 (the law is
// only defined for a positive temperature).
double GeneralConductivity(const Real* b, double t) {
  const double con1 = b[thb::gen::CON1];
  // Written as a negation so that a NaN temperature also gives con1.
  if (!(t > 0.0)) return con1;
  return con1 + double(b[thb::gen::CON2]) * std::pow(t, double(b[thb::gen::NCOND]));
}

void Flux(Real* b, int32_t model) {
  const double g1 = ftmp.g0, g2 = ftmp.g1;  // -dT/dy, dT/dx
  if (model == thm::ANISO) {
    const double kxx = b[thb::aniso::KXX], kyy = b[thb::aniso::KYY], kxy = b[thb::aniso::KXY];
    // This is -(kxx dT/dx + kxy dT/dy), as g1 already carries a minus sign: kxx 3, kxy 1, dT/dx 2
    // and dT/dy 1 give -1 - 6 = -7.
    ftmp.qx = kxy * g1 - kxx * g2;
    ftmp.qy = kyy * g1 - kxy * g2;
    return;
  }
  double k = 0;
  if (model == thm::GENERAL) {
    k = GeneralConductivity(b, thx.thzmean);
    // Flows divides by this word, so the matrix in the block has to belong to the same
    // conductivity.
    b[thb::gen::KUSED] = static_cast<Real>(k);
    b[thb::gen::TMEAN] = static_cast<Real>(thx.thzmean);
  } else {
    // The cond entry of -1 is not used as an index, since both models that have it are handled
    // above.
    k = b[WordsOf(model).cond];
  }
  ftmp.qx = -k * g2;
  ftmp.qy = k * g1;
}

// Corner heat flows Q_l = sum_i M(i,l) T_i; the lower part read as symmetric in plane
// geometry, the full matrix in axisymmetry.
void Flows(Real* b, int32_t model) {
  const bool axi = cfg.iaxsym != 0;
  const Real* m = b + WordsOf(model).matrix;
  double scale = 1.0;
  if (model == thm::GENERAL) {
    thx.thzmean = thx.itlaw != 0 ? thx.tlaw : 0.25 * (ftmp.p[0] + ftmp.p[1] + ftmp.p[2] + ftmp.p[3]);
    const double used = b[thb::gen::KUSED];
    // The matrix is proportional to conductivity, so a ratio replaces a rebuild: built with 2 and
    // now 3, the flows grow by 1.5. A recorded 0 gives zero flows.
    scale = used != 0.0 ? GeneralConductivity(b, thx.thzmean) / used : 0.0;
  }
  for (int l = 1; l <= 4; ++l) {
    double s = 0;
    for (int i = 1; i <= 4; ++i) {
      // For l = 3, i = 1 plane geometry reads M31 at offset 2, axisymmetry M13 at offset 11.
      const int w = (axi || i >= l) ? thb::MOFF(i, l) : thb::MOFF(l, i);
      s += double(m[w]) * ftmp.p[i - 1];
    }
    ftmp.q[l - 1] = s * scale;
  }
}

// Packs the row-by-row 4 x 4 ftmp.m into the block: 10 words in plane geometry, 16 in axisymmetry.
// Flows tests the same flag, so it does not read the upper words when they were not written.
void StoreMatrix(Real* b, int32_t model) {
  const bool axi = cfg.iaxsym != 0;
  Real* m = b + WordsOf(model).matrix;
  for (int c = 1; c <= 4; ++c)
    for (int r = 1; r <= 4; ++r)
      if (r >= c || axi) m[thb::MOFF(r, c)] = static_cast<Real>(ftmp.m[4 * (r - 1) + c - 1]);
}

// Services common to the models come first, then those of th_ac; whatever neither switch handles
// ends in Flux.
void Run(Real* A, int32_t blk, int32_t model, ModelService service) {
  Real* b = A + blk;
  const Words w = WordsOf(model);
  switch (service) {
    case ModelService::kCornerFlows: Flows(b, model); return;
    case ModelService::kStiffness: mmod.cmod = b[thb::THEXP]; return;
    case ModelService::kCapacity:
      // For th_ac this is the combined value that kAdvectionUpdate last stored.
      ftmp.por = b[model == thm::AC ? thb::ac::ESPEC_HEAT : thb::SPEC_HEAT];
      return;
    case ModelService::kStoreMatrix: StoreMatrix(b, model); return;
    case ModelService::kZoneCoupling:
      thexpfl = b[w.fthexp];
      thexpgr = b[w.gthexp];
      return;
    default: break;
  }
  if (model == thm::AC) {
    namespace a = thb::ac;
    switch (service) {
      case ModelService::kAdvection:
        // The pair holds negated gradients, hence the leading minus: specific heat 4, flow (2, 0)
        // and dT/dx 3 give -4 * (2 * -3) = 24.
        thx.advq = -double(b[a::LSPEC_HEAT]) * (double(b[a::F_QX]) * thx.adva + double(b[a::F_QY]) * thx.advb);
        return;
      case ModelService::kAdvectionUpdate: {
        b[a::F_QX] = static_cast<Real>(thx.fqx);
        b[a::F_QY] = static_cast<Real>(thx.fqy);
        // Porosity 0.3 at saturation 0.5 gives 0.15; with LCOND 0.6 and COND 2, ECOND becomes
        // 2.09.
        const double ns = thx.fpor * thx.fsat;
        b[a::ECOND] = static_cast<Real>(ns * b[a::LCOND] + b[a::COND]);
        // Without a positive zone density the division is skipped and the earlier specific heat
        // stays.
        if (thx.frho > 0.0)
          b[a::ESPEC_HEAT] = static_cast<Real>(b[a::LSPEC_HEAT] * ns * thx.frhof / thx.frho + b[thb::SPEC_HEAT]);
        return;
      }
      case ModelService::kFluidDensity:
        // Here dtemp is a temperature, not a change: expansion 0.0002, 30 degrees and a reference
        // of 20 give 0.998.
        thx.dratio = 1.0 - double(b[a::F_THEXP]) * (thx.dtemp - b[a::F_T0]);
        b[a::F_RHO] = static_cast<Real>(thx.dratio * wat.rhonw);
        return;
      default: break;
    }
  }
  Flux(b, model);
}

}  // namespace

static void THISOTR(Real* A, int32_t*, int32_t blk, ModelService service) {
  Run(A, blk, thm::ISOTROPIC, service);
}
static void THANISO(Real* A, int32_t*, int32_t blk, ModelService service) {
  Run(A, blk, thm::ANISO, service);
}
static void THGENRL(Real* A, int32_t*, int32_t blk, ModelService service) {
  Run(A, blk, thm::GENERAL, service);
}
void THADVCON(Real* A, int32_t*, int32_t blk, ModelService service) {
  Run(A, blk, thm::AC, service);
}

ThermalModelRoutine THROUTINE(int32_t model) {
  switch (model) {
    case thm::ANISO: return THANISO;
    case thm::GENERAL: return THGENRL;
    case thm::AC: return THADVCON;
    default: return THISOTR;
  }
}

void THZONEM(Real* A, int32_t* IA, int32_t zs) {
  const int32_t model = thf::Model(IA, zs);
  // THROUTINE would treat an unknown number as isotropic and read a block, so such zones stop
  // here, with zeros replacing the previous zone's terms.
  if (model < thm::ISOTROPIC || model > thm::AC) {
    thexpfl = 0;
    thexpgr = 0;
    return;
  }
  THROUTINE(model)(A, IA, thf::Block(IA, zs), ModelService::kZoneCoupling);
}
