// Interface reset: targets and locations of every node before and while stepping.
#include <cmath>
#include <numbers>
#include <vector>

#include "frame/errors.h"
#include "interface/interface.h"
#include "interface/intnode.h"
#include "records/gpb.h"

// Rebuilds the contact state of each interface: friction tangent, back links, nearest targets,
// then weights and normals. Targets are searched over the whole opposite side, and INTLOCAT
// refines each into a contact point. In large-strain dynamic stepping it stops after the targets.
// The result is 0 on every path.
int INTRESET(Real* A, int32_t* IA, int mode, bool typed) {
  if (mp.intpnt == 0) return 0;
  const bool dynLarge = DynamicLargeContact();
  // Cleared first, so grid points that no longer carry an interface node keep no old index.
  if (cfg.igwflo != 0 || cfg.itherm != 0)
    for (int32_t j = 1; j <= grd.jgpts; ++j)
      for (int32_t i = 1; i <= grd.igpts; ++i) intnode::SetSlots(A, IA, GPREC(i, j), 0);
  for (int32_t ir = mp.intpnt; ir != 0; ir = IA[ir + irw::NEXT]) {
    const double phi = A[ir + irw::FRIC] * (std::numbers::pi / 180.0);
    A[ir + irw::TANFRIC] = static_cast<Real>(std::cos(phi) == 0 ? 1e10 : std::tan(phi));
    for (int side = 0; side < 2; ++side) {
      int32_t prev = 0;
      for (int32_t n = IA[ir + irw::HEADA + side]; n != 0; n = IA[n + inw::NEXT]) {
        // Both sides need their back links before any node is located, since a negative weight
        // refers to the target's previous node.
        IA[n + inw::PREV] = prev;
        prev = n;
      }
    }
    // In large-strain dynamic stepping the reset only gives the targets.
    ContactPass pass = ContactPass::For(A, IA, ir, !dynLarge);
    pass.typed = typed;
    const bool glued = pass.glued;
    std::vector<PassNode> placed;
    const bool gridOnly = IA[ir + irw::BEAMA] == 0 && IA[ir + irw::BEAMB] == 0;
    for (int side = 0; side < 2; ++side) {
      // The two heads are adjacent words, so side 0 reads HEADB and side 1 reads HEADA.
      const int32_t other = IA[ir + irw::HEADB - side];
      for (int32_t n = IA[ir + irw::HEADA + side]; n != 0; n = IA[n + inw::NEXT]) {
        // Mode 0 leaves a glued or bonded node on the target it already has; another mode searches
        // again for every node.
        const bool keep = mode == 0 && A[n + inw::LEN] != 0 &&
                          GluedOrBonded(IA, n, glued) && IA[n + inw::TARGET] != 0;
        if (gridOnly && !intnode::IsBeam(IA, n))
          intnode::SetSlots(A, IA, intnode::Rs(IA, n), n);
        if (!keep) {
          double x = 0, y = 0, best = 1e20;
          int32_t target = 0;
          intnode::Pos(A, IA, n, x, y);
          for (int32_t m = other; m != 0; m = IA[m + inw::NEXT]) {
            double mx = 0, my = 0;
            intnode::Pos(A, IA, m, mx, my);
            const double d = std::hypot(mx - x, my - y);
            // The strict test keeps the first of equally near nodes; an empty opposite side leaves
            // target 0.
            if (d < best) {
              best = d;
              target = m;
            }
          }
          IA[n + inw::TARGET] = target;
        }
        // In large-strain dynamic stepping INTMECH locates every node, next: it counts only
        // the overlap of the sides for a closing contact's first increment, and hands the
        // lengths over with their forces.
        if (dynLarge) continue;
        placed.push_back(PassNode{n, RoleOf(pass, A, IA, n), false});
        double q = A[n + inw::Q], nx = A[n + inw::NX], ny = A[n + inw::NY];
        INTLOCAT(pass, A, IA, n, IA[n + inw::TARGET], q, nx, ny);
        A[n + inw::Q] = static_cast<Real>(q);
        A[n + inw::NX] = static_cast<Real>(nx);
        A[n + inw::NY] = static_cast<Real>(ny);
      }
    }
    // Runs after both sides are located, as it works on the nodes of both; those it marks lost
    // have their normal zeroed.
    ShareTheOverlap(pass, A, IA, placed);
    for (const PassNode& k : placed)
      if (k.lost) A[k.n + inw::NX] = A[k.n + inw::NY] = 0;
  }
  return 0;
}
