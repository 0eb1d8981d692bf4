// TALO intrinsic name tables and the name lookup of the intrinsic dispatcher; the other
// modes go to the run-time services.
#include <array>
#include <string>
#include <string_view>

#include "models/fluidnames.h"
#include "records/gpb.h"
#include "frame/errors.h"
#include "frame/text.h"
#include "models/propdict.h"
#include "talo/intrinsic.h"
#include "talo/intrinsic_run.h"
#include "talo/talo.h"
#include "talo/talorec.h"

// Resolves an intrinsic name to a kind and a number. TINTRIN tries five fixed tables in order,
// then the property dictionaries through LookupProperty, then the ex_n pattern through
// LookupExtra. The first hit ends the search, so a name in an earlier table hides the same name
// further on. Each table is a NameTable whose Find hands its pool and lengths to TNAMEMAT. Names
// that are recognised but refused go to TERROR and leave kind at 0; modes other than 1 bypass the
// search and go to TINTRUN.
static int32_t TNAMEMAT(std::string_view pool, const int32_t* lengths, std::string_view name,
                        int32_t count);

namespace {

// A table written as a list of names, kept as the pool and lengths of the lookup.
template <size_t N>
struct NameTable {
  // The names stand end to end without separators, so only lengths tells where one stops: "abs"
  // and "sgn" give "abssgn" with 3 and 3. Both members must be filled in the same order.
  std::string pool;
  std::array<int32_t, N> lengths{};
  explicit NameTable(const std::array<std::string_view, N>& names) {
    for (size_t i = 0; i < N; ++i) {
      pool += names[i];
      lengths[i] = static_cast<int32_t>(names[i].size());
    }
  }
  int32_t Find(std::string_view name) const {
    return TNAMEMAT(pool, lengths.data(), name, static_cast<int32_t>(N));
  }
};

// The positions are the case numbers of iscalar.cpp: "wdens" is the 15th name and is served by
// case 15. The entries "@@@@@@" and "----_---" hold places 24 and 37, so the names after them keep
// their numbers.
constexpr std::array<std::string_view, kScalarNames> kScalars = {
    "step",      "unbal",    "gwtime",   "crtime",    "mem",       "clock",     "xgrav",
    "ygrav",     "pi",       "degrad",   "izones",    "jzones",    "igp",       "jgp",
    "wdens",     "wbulk",    "urand",    "grand",     "thtime",    "dytime",    "mode",
    "cm_max",    "sm_max",   "@@@@@@",   "large",     "error",     "nerr",      "ierr",
    "jerr",      "app_pnt",  "str_pnt",  "int_pnt",   "att_pnt",   "tab_pnt",   "lff_pnt",
    "rff_pnt",   "----_---", "trac_pnt", "ieb_pnt",   "udm_pnt",   "crtdel",    "gwtdel",
    "thtdel",    "dytdel",   "s_3dd",    "s_dyn",     "s_echo",    "s_flow",    "s_imp",
    "s_log",     "s_mech",   "s_mess",   "s_movie",   "s_tens",    "s_therm",   "v_ngw",
    "v_nmech",   "v_ntherm", "cf_axi",   "cf_creep",  "cf_dyn",    "cf_ext",    "cf_gw",
    "cf_ps",     "cf_therm", "appgw_pnt", "dydt_gpi", "dydt_gpj",  "nerr_talo", "appth_pnt",
    "dpflag",    "mech_ratio", "fos_f",  "wbiot",     "fos"};

// The GV_ constants of tintr must agree with the positions here: "fsr" is 33rd, "damp" 37th and
// "z_prop" 44th.
constexpr std::array<std::string_view, kGridVarNames> kGridVars = {
    "sxx",    "syy",     "sxy",    "szz",    "x",       "y",       "xvel",    "yvel",
    "xforce", "yforce",  "flags",  "pp",     "gpp",     "xdisp",   "ydisp",   "model",
    "density", "gflow",  "xflow",  "yflow",  "sat",     "xbody",   "ybody",   "area",
    "fmod",   "ftens",   "temp",   "tflow",  "ssr",     "ssi",     "vsr",     "vsi",
    "fsr",    "fsi",     "gmsmul", "zmsmul", "damp",    "vsxx",    "vsyy",    "vsxy",
    "vszz",   "unbflow", "inimodel", "z_prop", "z_model", "nwgpp", "g2flow",  "rsat",
    "f2mod",  "wk11",    "wk12",   "wk22",   "poro2",   "visrat",  "udcoe",   "vga",
    "vgpcw",  "vgpcnw",  "vgp0",   "z_group", "xnwflow", "ynwflow", "xacc",   "yacc",
    "ssr3d",  "ssi3d"};

// A new name goes at the end, with kFunctionNames raised to match. Too small a constant does not
// compile; too large a one leaves empty entries, which an empty name would match.
constexpr std::array<std::string_view, kFunctionNames> kFunctions = {
    "abs",      "sgn",     "int",      "max",       "min",           "sqrt",    "exp",
    "ln",       "log",     "sin",      "cos",       "tan",           "atan",    "atan2",
    "and",      "or",      "not",      "string",    "float",         "get_mem", "lose_mem",
    "out",      "in",      "type",     "mat_transpose", "mat_lud",   "mat_backsub",
    "mat_inverse", "mat_det", "open",  "read",      "close",         "parse",   "write",
    "pre_parse", "z_copy", "gp_copy",  "cparse",    "do_update",     "fstring", "sopen",
    "sclose",   "sread",   "swrite",   "acos",      "asin"};

// The first three entries must stay at 1 to 3, the values of TM_TABLE, TM_XTABLE and TM_YTABLE.
constexpr std::array<std::string_view, kTableMemNames> kTableMem = {
    "table", "xtable", "ytable", "fmem", "imem", "tc_arg", "table_size"};

// The ".." entry occupies place 10 and keeps "zvisc" at 11.
constexpr std::array<std::string_view, kZoneStateNames> kZoneState = {
    "zs11", "zs22", "zs33", "zs12", "zde11", "zde22", "zde33", "zde12",
    "zdrot", "..",  "zvisc", "zdpp", "zsub", "ztsa",  "ztsb",  "ztsc",
    "ztsd", "ztea", "zteb", "ztec", "zted", "zart",  "zxbar", "zporos"};

// The local static is built on the first call and shared afterwards, so the table is ready
// whenever a lookup asks for it, even during start-up.
const NameTable<kScalarNames>& Scalars() {
  static const NameTable<kScalarNames> t(kScalars);
  return t;
}
const NameTable<kGridVarNames>& GridVars() {
  static const NameTable<kGridVarNames> t(kGridVars);
  return t;
}
const NameTable<kFunctionNames>& Functions() {
  static const NameTable<kFunctionNames> t(kFunctions);
  return t;
}
const NameTable<kTableMemNames>& TableMem() {
  static const NameTable<kTableMemNames> t(kTableMem);
  return t;
}
const NameTable<kZoneStateNames>& ZoneState() {
  static const NameTable<kZoneStateNames> t(kZoneState);
  return t;
}

// Property dictionaries of the zone models, exact names of at most 12 characters. True
// when the name is a property (kind 0 when its option is off: refused with its error).
bool LookupProperty(Real* A, int32_t* IA, std::string_view name, int32_t& kind, int32_t& number) {
  // The dictionaries are given a field of 12 characters; a longer name counts as no property and
  // TINTRIN goes on to LookupExtra.
  if (name.size() > 12) return false;
  std::string field = txt::Pad(name, 12);
  int32_t model = 0, k = 0, result = 0, flag = 1;
  // flag goes in as 1 and 0 afterwards means found, with the property's number in k.
  PROPDICT(A, IA, 7, model, k, result, field, flag);
  if (flag == 0) {
    kind = tkind::ZONEPROP;
    number = k;
    return true;
  }
  // The search before left flag nonzero; it is set again so that each dictionary starts from the
  // same value.
  flag = 1;
  GWNAMES(A, IA, 7, model, k, result, field, flag);
  if (flag == 0) {
    // Returning true with kind untouched stops TINTRIN from trying LookupExtra. The caller must
    // have cleared kind beforehand for this to read as a refusal.
    if (cfg.igwflo == 0) {
      TERROR(terr::kNoGroundwater, 0);
      return true;
    }
    kind = tkind::GWPROP;
    number = k;
    return true;
  }
  flag = 1;
  THNAMES(A, IA, 7, model, k, result, field, flag);
  if (flag == 0) {
    if (cfg.itherm == 0) {
      TERROR(terr::kNoThermal, 0);
      return true;
    }
    kind = tkind::THERMPROP;
    number = k;
    return true;
  }
  return false;
}

// ex_n with one or two digits.
void LookupExtra(std::string_view name, int32_t& kind, int32_t& number) {
  if (name.size() < 4 || name.substr(0, 3) != "ex_") return;
  const std::string_view digits = name.substr(3);
  // The length is tested before the characters, so "ex_abc" reports an error while "ex_ab" is
  // silently no intrinsic.
  if (digits.size() > 2) {
    TERROR(terr::kBadExtraVariable, 0);
    return;
  }
  // For "ex_12" n becomes 1 and then 12. A leading zero is accepted, so "ex_07" is number 7.
  int32_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return;
    n = n * 10 + (c - '0');
  }
  // Tested only after the digits have been read, so a two-letter ending draws no message about the
  // option.
  if (cfg.iextra == 0) {
    TERROR(terr::kNoExtraVariables, 0);
    return;
  }
  if (n < 1 || n > cfg.nextra) {
    TERROR(terr::kBadExtraVariable, 0);
    return;
  }
  kind = tkind::EXTRAVAR;
  number = n;
}

}  // namespace

// Position (from 1) of the name in a table given as a pool of names laid end to end and
// their lengths; 0 when none matches (exact, case-sensitive).
static int32_t TNAMEMAT(std::string_view pool, const int32_t* lengths, std::string_view name,
                        int32_t count) {
  // Offset of entry i in the pool, the sum of the lengths before it. Looking up "ytable" in
  // kTableMem passes offsets 0 and 5, matches at 11 and returns 3.
  size_t at = 0;
  for (int32_t i = 0; i < count; ++i) {
    const auto len = static_cast<size_t>(lengths[i]);
    // Equal lengths are required first, so a name that is only the beginning of an entry does not
    // match.
    if (len == name.size() && pool.compare(at, len, name) == 0) return i + 1;
    at += len;
  }
  return 0;
}

void TINTRIN(Real* A, int32_t* IA, int32_t mode, std::string_view name, int32_t& kind,
             int32_t& number, int32_t& ivalue, double& rvalue) {
  if (mode != 1) {
    TINTRUN(A, IA, mode, kind, number, ivalue, rvalue);
    return;
  }
  // Cleared before the search because the lookups write these two only on success.
  kind = 0;
  number = 0;
  struct Table {
    int32_t kind;
    int32_t (*find)(std::string_view);
  };
  // Every NameTable size is a type of its own; lambdas without captures convert to one function
  // pointer type, which lets a single loop walk all the tables in this order.
  static constexpr Table kTables[] = {
      {tkind::SCALAR, [](std::string_view n) { return Scalars().Find(n); }},
      {tkind::GRIDVAR, [](std::string_view n) { return GridVars().Find(n); }},
      {tkind::FUNCTION, [](std::string_view n) { return Functions().Find(n); }},
      {tkind::TABLEMEM, [](std::string_view n) { return TableMem().Find(n); }},
      {tkind::ZMSTATE, [](std::string_view n) { return ZoneState().Find(n); }},
  };
  for (const Table& t : kTables) {
    const int32_t n = t.find(name);
    if (n != 0) {
      kind = t.kind;
      number = n;
      return;
    }
  }
  if (LookupProperty(A, IA, name, kind, number)) return;
  LookupExtra(name, kind, number);
}
