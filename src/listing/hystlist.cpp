// Hysteretic damping of all zones at once: the value names, PRINT hyst and the values of
// PLOT hyst.
#include "listing/listing.h"

#include <algorithm>
#include <string>

#include "frame/errors.h"
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "grid/recaddr.h"
#include "models/hyst.h"
#include "records/gpb.h"
#include "records/gridrec.h"

namespace {

// Turns a named damping value into one number per zone, left in the scratch words XFORCE (value)
// and YFORCE (marker) of the grid records. HYSKEY resolves the name first; HYSPRINT then fills its
// range and hands both words to IJTABLE, while HYSPLOT fills the whole grid. The two use YFORCE
// differently: an integer code for the table, a real -1 or 0 for the plot.
constexpr const char* kHystValues = "c0 c1 c2 c3 modfac model %";
// Position in kHystValues counted from 1: c0 is 1, c3 is 4, modfac is 5. Reordering the names must
// change this too.
constexpr int32_t kModfac = 5;

}  // namespace

// The value named by token k ("c0 c1 c2 c3 modfac model"): mode 1 its number (0 with
// badtok set when none), mode 3 its full word in the 12-character name.
static void HYSKEY(Real*, int32_t*, int mode, int k, int32_t& number, std::string& name) {
  int n = 0;
  KWMATCH(kHystValues, k, n);
  // Mode 3 leaves number alone, so a caller can ask for the number first and the name second.
  if (mode == 3) {
    if (tok.badtok == 0) {
      int flag = 0;
      name = std::string(12, ' ');
      IDXWORD(kHystValues, n, name, flag);
    }
    return;
  }
  number = tok.badtok == 0 ? n : 0;
}

void HYSPRINT(Real* A, int32_t* IA, int& k, int32_t i1, int32_t i2, int32_t j1, int32_t j2) {
  if (cfg.idynon == 0) {
    RAISE(err::kFreeFieldNeedsDyn);
    return;
  }
  ++k;
  int32_t n = 0;
  std::string name(12, ' ');
  HYSKEY(A, IA, 1, k, n, name);
  HYSKEY(A, IA, 3, k, n, name);
  if (n == 0) {
    tok.lstarg = k - 1;
    RAISE(err::kNotModelVariable);
    return;
  }
  tok.badtok = 0;
  const int32_t iu = std::min(i2, grd.izones + (mp.ifflpt != 0 ? 3 : 0));
  const int32_t ju = std::min(j2, grd.jzones);
  const int32_t hw = OPTW(cfg.ofhyst);
  for (int32_t j = j1; j <= ju; ++j)
    for (int32_t i = i1; i <= iu; ++i) {
      const int32_t rs = GPREC(i, j);
      IA[rs + gw::YFORCE] = 0;
      A[rs + gw::XFORCE] = n == kModfac ? 1.0 : 0.0;
      // A null zone gets code 1, which the table shows as blanks; code 0 prints the value. A zone
      // without damping keeps the default, 1.0 for modfac and 0.0 otherwise.
      if (IA[rs + gw::MODEL] == gm::NULLMODEL) {
        IA[rs + gw::YFORCE] = 1;
      } else if (cfg.ofhyst > 0 && IA[rs + hw] != 0) {
        A[rs + gw::XFORCE] = static_cast<Real>(GetHystValue(IA[rs + hw], n));
      }
    }
  IJTABLE(A, IA, name, gw::XFORCE + 1, gw::YFORCE + 1, i1, iu, j1, ju);
}

void HYSPLOT(Real* A, int32_t* IA, int k, std::string& name) {
  if (cfg.idynon == 0) {
    RAISE(err::kFreeFieldNeedsDyn);
    return;
  }
  int32_t n = 0;
  HYSKEY(A, IA, 1, k, n, name);
  HYSKEY(A, IA, 3, k, n, name);
  if (n == 0) {
    tok.badtok = 1;
    return;
  }
  const int32_t hw = OPTW(cfg.ofhyst);
  for (int32_t j = 1; j <= grd.jzones; ++j)
    for (int32_t i = 1; i <= grd.izones; ++i) {
      const int32_t rs = GPREC(i, j);
      A[rs + gw::XFORCE] = n == kModfac ? 1.0 : 0.0;
      A[rs + gw::YFORCE] = -1.0;
      if (IA[rs + gw::MODEL] != gm::NULLMODEL && cfg.ofhyst > 0 && IA[rs + hw] != 0) {
        A[rs + gw::XFORCE] = static_cast<Real>(GetHystValue(IA[rs + hw], n));
        A[rs + gw::YFORCE] = 0.0;
      }
    }
}
