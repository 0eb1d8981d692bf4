// STRUCTURE PROPERTY and STRUCTURE CHPROP: property sets and their keywords.
#include <cmath>

#include "frame/alloc.h"
#include "frame/constants.h"
#include "frame/errors.h"
#include "frame/tokens.h"
#include "records/gpb.h"
#include "structure/strcmd.h"
#include "structure/structure.h"
#include "talo/talo.h"

namespace {

// Keeps numbered property sets on a linked list and ties them to elements. SPROPCMD finds or makes
// a set and walks its keywords; the dictionary position of a keyword picks the row of kKeys, which
// tells ReadValue how to convert the value and where to store it. SCHPROP points a range of
// elements at an existing set, and SELFOSRED scales the strengths of sets used by cables.
// Dictionary and rows must change together.
constexpr const char* kPropDict =
    "e i area kbond sbond yield pmoment density kn spacing cs_sfriction ycompression "
    "cs_ncohesion perimeter cs_nfriction sfriction cs_ngap cs_nfunction cs_ntension height "
    "width radius cs_nstiffness cs_scohesion cs_sstiffness yprop thexp szz cs_sctable "
    "cs_sftable cs_cftable tfstrain pratio shape thickness syield syresid sycomp calwidth "
    "nstrips strwidth strthickness stryield strycomp strkbond strsbond fstar0 fstar1 sigc0 "
    "strsctable strsftable %";

// How a keyword's value is read and stored.
enum class Conv { kAbs, kTan, kTable, kFunction, kTension, kSzz, kInt };

// word is the offset in the property record, and keywords may share one: kn and cs_nstiffness both
// write KN.
struct PropKey {
  int word;
  Conv conv;
};

// Rows in dictionary order, from 1.
constexpr PropKey kKeys[] = {
    {0, Conv::kAbs},
    {spw::E, Conv::kAbs},         {spw::I, Conv::kAbs},          {spw::AREA, Conv::kAbs},
    {spw::KBOND, Conv::kAbs},     {spw::SBOND, Conv::kAbs},      {spw::YIELD, Conv::kAbs},
    {spw::PMOMENT, Conv::kAbs},   {spw::DENSITY, Conv::kAbs},    {spw::KN, Conv::kTable},
    {spw::SPACING, Conv::kTable}, {spw::SFRICTION, Conv::kTan},  {spw::YCOMP, Conv::kAbs},
    {spw::NCOHESION, Conv::kAbs}, {spw::PERIMETER, Conv::kAbs},  {spw::NFRICTION, Conv::kTan},
    {spw::SFRICTION, Conv::kTan}, {spw::NGAP, Conv::kAbs},       {spw::NFUNCTION, Conv::kFunction},
    {spw::NTENSION, Conv::kTension}, {spw::HEIGHT, Conv::kAbs},  {spw::WIDTH, Conv::kAbs},
    {spw::RADIUS, Conv::kAbs},    {spw::KN, Conv::kAbs},         {spw::SBOND, Conv::kAbs},
    {spw::KBOND, Conv::kAbs},     {spw::YIELD, Conv::kAbs},      {spw::THEXP, Conv::kAbs},
    {spw::SZZOFF, Conv::kSzz},    {spw::SCTABLE, Conv::kInt},    {spw::SFTABLE, Conv::kInt},
    {spw::CFTABLE, Conv::kInt},   {spw::TFSTRAIN, Conv::kAbs},   {spw::PRATIO, Conv::kAbs},
    {spw::SHAPE, Conv::kAbs},     {spw::THICKNESS, Conv::kAbs},  {spw::SYIELD, Conv::kAbs},
    {spw::SYRESID, Conv::kAbs},   {spw::SYCOMP, Conv::kAbs},     {spw::CALWIDTH, Conv::kAbs},
    {spw::NSTRIPS, Conv::kAbs},   {spw::STRWIDTH, Conv::kAbs},   {spw::STRTHICK, Conv::kAbs},
    {spw::STRYIELD, Conv::kAbs},  {spw::STRYCOMP, Conv::kAbs},   {spw::STRKBOND, Conv::kAbs},
    {spw::STRSBOND, Conv::kAbs},  {spw::FSTAR0, Conv::kAbs},     {spw::FSTAR1, Conv::kAbs},
    {spw::SIGC0, Conv::kAbs},     {spw::SCTABLE, Conv::kInt},    {spw::SFTABLE, Conv::kInt},
};
// 51 dictionary words plus row 0, which stands for no match. The count catches a missing row but
// not two rows swapped, which would store values in the wrong words.
static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == 52);

// A position in kPropDict, not a record offset; a word inserted ahead of kn shifts it.
constexpr int kKn = 9;  // "kn": the one table keyword

// A new property set numbered p with its defaults, pushed on the property list.
int32_t NewSet(Real* A, int32_t* IA, int32_t p) {
  int32_t r = 0;
  GETMEM(A, IA, spw::SIZE, r);
  if (ERRFLG()) return 0;
  IA[r + spw::LINK] = IA[mp.istpnt + stb::PROPS];
  IA[mp.istpnt + stb::PROPS] = r;
  IA[r + spw::NUMBER] = p;
  // SVALUE multiplies by the spacing and SUPPFORC divides by it, so 1 leaves forces unchanged.
  A[r + spw::SPACING] = 1;
  A[r + spw::NTENSION] = static_cast<Real>(-1.0e30);
  A[r + spw::SHAPE] = static_cast<Real>(5.0 / 6.0);
  A[r + spw::SYIELD] = static_cast<Real>(1.0e30);
  A[r + spw::SYRESID] = 0;
  A[r + spw::SYCOMP] = static_cast<Real>(1.0e30);
  return r;
}

// Reads the value of keyword n whose word is token k; k ends on the last token used.
// False with the error raised.
bool ReadValue(Real* A, int32_t* IA, int32_t r, int n, int& k) {
  const PropKey& key = kKeys[n];
  const int w = key.word;
  switch (key.conv) {
    case Conv::kSzz: {
      int32_t on = 1;
      const int bad = ONOFF(A, IA, k, on, kPropDict);
      tok.nomore = tok.badtok = 0;
      if (bad != 0) {
        tok.lstarg = k - 1;
        errs.ierflg = 1;
        return false;
      }
      IA[r + w] = on != 0 ? 0 : 1;
      return true;
    }
    case Conv::kFunction: {
      int32_t sym = 0;
      TSYMTOK(A, IA, k + 1, sym);
      if (tok.badtok) {
        // Taken before the flags are cleared, since nomore tells a missing name from a bad one.
        const bool missing = tok.nomore != 0;
        tok.nomore = tok.badtok = 0;
        tok.lstarg = k;
        RAISE(missing ? err::kMissingParameter : err::kBadKeyword);
        return false;
      }
      ++k;
      IA[r + w] = sym;
      return true;
    }
    case Conv::kInt: {
      int32_t v = 0;
      if (!StrInt(A, IA, k + 1, v)) return false;
      ++k;
      IA[r + w] = v;
      return true;
    }
    case Conv::kTable:
      if (StrWord("table %", k + 1) != 0) {
        // A spacing from a table would be divided by and, being stored negative, flip
        // the sign of every stiffness and strength: only kn takes a table.
        if (n != kKn) {
          tok.lstarg = k;
          RAISE(err::kBadKeyword);
          return false;
        }
        int32_t t = 0;
        if (!StrInt(A, IA, k + 2, t)) return false;
        k += 2;
        // A negative KN marks a table: "kn table 4" stores -4, which SUPPFORC turns back into
        // table 4. Direct values are stored as magnitudes, so the two stay distinct.
        A[r + w] = -static_cast<Real>(std::abs(double(t)));
        return true;
      }
      break;
    default: break;
  }
  double v = 0;
  if (!StrReal(A, IA, k + 1, v)) return false;
  ++k;
  switch (key.conv) {
    // An angle in degrees is stored as its tangent: 30 gives about 0.577.
    case Conv::kTan: A[r + w] = static_cast<Real>(std::tan(std::fabs(v) * dgtord)); break;
    case Conv::kTension:
      // Only -1e30, the default set in NewSet, keeps its sign; -5 is stored as 5.
      A[r + w] = static_cast<Real>(v == -1.0e30 ? v : std::fabs(v));
      break;
    default: A[r + w] = static_cast<Real>(std::fabs(v)); break;
  }
  return true;
}

}  // namespace

void SPROPCMD(Real* A, int32_t* IA) {
  int32_t p = 0;
  if (!StrInt(A, IA, 3, p)) return;
  int32_t r = SELPFIND(A, IA, p);
  if (r == 0) r = NewSet(A, IA, p);
  if (r == 0) return;
  // ReadValue leaves k on the last token it used, so ++k lands on the next keyword. Values stored
  // before a bad keyword stay in the set.
  for (int k = 4; !TOKEN(k).empty(); ++k) {
    const int n = StrWord(kPropDict, k);
    if (n == 0) {
      tok.lstarg = k - 1;
      RAISE(err::kBadKeyword);
      return;
    }
    if (!ReadValue(A, IA, r, n, k)) return;
  }
}

void SCHPROP(Real* A, int32_t* IA) {
  int32_t p = 0;
  if (!StrInt(A, IA, 3, p)) return;
  const int32_t r = SELPFIND(A, IA, p);
  if (r == 0) {
    RAISE(err::kNoPropertyNumber);
    return;
  }
  // Without a range the command ends here, having checked only that the set exists.
  if (TOKEN(4).empty()) return;
  if (StrWord("range %", 4) == 0) {
    tok.lstarg = 3;
    RAISE(err::kBadKeyword);
    return;
  }
  int32_t first = 0, last = 0;
  if (!StrInt(A, IA, 5, first) || !StrInt(A, IA, 6, last)) return;
  const int32_t top = IA[mp.istpnt + stb::MAXELEM];
  if (first < 1 || first > top || last < 1 || last > top || first > last) {
    RAISE(err::kElementInterval);
    return;
  }
  for (int32_t e = IA[mp.istpnt + stb::ELEMS]; e != 0; e = IA[e + se::LINK]) {
    const int32_t n = IA[e + se::NUMBER];
    if (n >= first && n <= last) {
      // Number and record address change together: SVALUE prefers the address and would otherwise
      // go on reading the old set.
      IA[e + se::PROPNO] = p;
      IA[e + se::PROPREC] = r;
    }
  }
}

void SELFOSRED(Real* A, int32_t* IA, double v, int32_t& fifteen) {
  if (mp.istpnt == 0) return;
  const double five = 5.0 * double(dgtord);
  for (int32_t r = IA[mp.istpnt + stb::PROPS]; r != 0; r = IA[r + spw::LINK]) {
    bool cable = false;
    // The search stops at the first cable of the set, so a set shared by several cables is still
    // scaled once.
    for (int32_t e = IA[mp.istpnt + stb::ELEMS]; e != 0 && !cable; e = IA[e + se::LINK])
      cable = IA[e + se::FAMILY] == ef::CABLE && IA[e + se::PROPNO] == IA[r + spw::NUMBER];
    if (!cable) continue;
    // The factor acts on the stored tangent: with v 0.5, 30 degrees goes from 0.577 to 0.289,
    // about 16 degrees. The result replaces the stored value, so a second call scales it again.
    A[r + spw::SFRICTION] = static_cast<Real>(v * A[r + spw::SFRICTION]);
    A[r + spw::SBOND] = static_cast<Real>(v * A[r + spw::SBOND]);
    // Uses the values after scaling. fifteen is set but not cleared here, so the caller must give
    // it a starting value.
    if (A[r + spw::SBOND] == 0 && std::atan(double(A[r + spw::SFRICTION])) < five) fifteen = 1;
  }
}
