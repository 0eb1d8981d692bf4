// I-j table pages: one quantity of the grid records laid out like the grid, highest j on
// top, split into pages of as many i columns as the page width holds, all values scaled
// by one power of ten.
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "frame/alloc.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/text.h"
#include "grid/recaddr.h"
#include "records/gridrec.h"
#include "listing/listing.h"

namespace {

constexpr int32_t kCodes = 137;

// Fixity text of b (bits 1 x, 2 y, 4 pp, 8 temperature, 16 saturation) with the E and G
// marks, right-aligned to leave two blanks in 9 columns (one after an 8-character text).
std::string FixityText(int32_t b, bool e, bool g, bool skewed) {
  std::string t;
  if (e) t += 'E';
  if (g) t += 'G';
  if (b & 8) t += 'T';
  if (b & 16) t += 'S';
  if (b & 4) t += "pp";
  if ((b & 3) == 3) {
    t += 'B';
  } else {
    if (b & 1) t += skewed ? "Sh" : "X";
    if (b & 2) t += skewed ? "N" : "Y";
  }
  if (t.size() >= 8) return txt::Pad(t, 9);
  return std::string(7 - t.size(), ' ') + t + "  ";
}

std::array<std::string, kCodes + 1> BuildTable(bool skewed) {
  std::array<std::string, kCodes + 1> tab;
  tab.fill(std::string(9, ' '));
  tab[2] = "      -  ";
  tab[3] = "      F  ";
  tab[4] = "      M  ";
  tab[5] = "      .  ";
  for (int32_t b = 1; b <= 31; ++b) tab[5 + b] = FixityText(b, false, false, skewed);
  tab[37] = "      L  ";
  tab[38] = "      C  ";
  tab[39] = "      R  ";
  tab[40] = "     Rm  ";
  tab[41] = "     Rs  ";
  for (int32_t b = 0; b <= 31; ++b) {
    tab[5 + b + 37] = FixityText(b, false, true, skewed);
    tab[5 + b + 69] = FixityText(b, true, false, skewed);
    tab[5 + b + 101] = FixityText(b, true, true, skewed);
  }
  if (skewed) tab[34] = "  TSppSh ";
  return tab;
}

const std::array<std::string, kCodes + 1>& CodeTable(bool skewed) {
  static const std::array<std::string, kCodes + 1> plain = BuildTable(false);
  static const std::array<std::string, kCodes + 1> skew = BuildTable(true);
  return skewed ? skew : plain;
}

}  // namespace

std::string IJCODETXT(int32_t c, bool skewed) {
  if (c < 1 || c > kCodes) return std::string(9, ' ');
  return CodeTable(skewed)[c];
}

int32_t IJSCALE(double vmax) {
  if (!(vmax > 0.0) || !std::isfinite(vmax)) return 0;
  int32_t k = static_cast<int32_t>(std::trunc(std::log10(vmax)));
  if (vmax < 1.0) k -= 1;
  // The largest magnitude must not round above 9.999 (the single-precision value).
  if (vmax / std::pow(10.0, k) > 9.99899959564209) k += 1;
  return k;
}

void IJTABLE(Real* A, int32_t* IA, std::string_view title, int32_t v, int32_t c, int32_t i1,
             int32_t i2, int32_t j1, int32_t j2) {
  // The selectors count words from 1, as the option offsets do.
  const int32_t ev = OPTW(v), ec = OPTW(c);
  // The largest finite magnitude: an infinite or NaN value shows as itself and leaves the
  // other cells scaled.
  double vmax = 0.0;
  for (int32_t j = j1; j <= j2; ++j)
    for (int32_t i = i1; i <= i2; ++i) {
      const int32_t rs = GPREC(i, j);
      const double v = std::fabs(double(A[rs + ev]));
      if (IA[rs + ec] == 0 && std::isfinite(v)) vmax = std::max(vmax, v);
    }
  const int32_t kexp = IJSCALE(vmax);
  const double s = std::pow(10.0, kexp);
  const int32_t per = std::max((prg.ncols - 5) / 9, 1);
  const std::string ttl = txt::Pad(title, 12);

  for (int32_t is = i1; is <= i2; is += per) {
    const int32_t ie = std::min(i2, is + per - 1);
    std::string head = " " + ff::X(3) + ttl;
    if (kexp != 0) head += ff::X(5) + "(multiply values below by 10^" + ff::I(kexp, 3) + ")";
    PAGELINE(head, 1, 1);
    PAGELINE(" ", 1, 2);
    std::string cols = " " + ff::X(4) + "I" + ff::I(is, 4);
    for (int32_t i = is + 1; i <= ie; ++i) cols += ff::X(5) + ff::I(i, 4);
    PAGELINE(cols, 1, 3);
    PAGELINE("  J", 1, 4);
    for (int32_t j = j2; j >= j1; --j) {
      std::string row = " " + ff::I(j, 3) + " ";
      for (int32_t i = is; i <= ie; ++i) {
        const int32_t rs = GPREC(i, j);
        const int32_t code = IA[rs + ec];
        if (code == 0)
          row += ff::F(A[rs + ev] / s, 9, 3);
        else
          row += IJCODETXT(code, (IA[rs + gw::FLAGS] & gf::LOCALAX) != 0);
      }
      PAGELINE(row);
    }
    PAGELINE(" ");
  }
  PAGECLR();
}
