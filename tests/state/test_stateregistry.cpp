// The state registry: every global record is listed, and NEW gives a fresh start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "bridge/drav.h"
#include "bridge/fakefrontend.h"
#include "frame/mainarray.h"
#include "frame/stateregistry.h"
#include "records/gpb.h"
#include "talo/talo.h"
#include "testutil.h"

namespace fs = std::filesystem;

namespace {

const StateRecord* Find(const void* data) {
  for (const StateRecord& r : StateRecords())
    if (r.data == data) return &r;
  return nullptr;
}

// Every instance defined in a header ("inline Type name;" or "inline Type name = ...;") is
// a row of the table, once; the global parameter block is listed member by member.
TEST(Registry, EveryGlobalRecordIsARow) {
  std::map<std::string, int> rows;
  for (const StateRecord& r : StateRecords()) rows[std::string(r.name)] += 1;
  for (const auto& [name, n] : rows) EXPECT_EQ(n, 1) << name;
  const std::regex instance(R"(^inline\s+(?!constexpr\b|const\b)[\w:<>, ]+?\s+(\w+)\s*(=|;|\{|\[))");
  int found = 0;
  for (const auto& e : fs::recursive_directory_iterator(MURA_SOURCE_DIR)) {
    if (e.path().extension() != ".h") continue;
    std::ifstream in(e.path());
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (!std::regex_search(line, m, instance) || m[1] == "gpb") continue;
      ++found;
      EXPECT_EQ(rows.count(m[1]), 1u) << m[1] << " in " << e.path() << " is not in the registry";
    }
  }
  EXPECT_GT(found, 40);
}

// The text of a source file with comments, string and character literals and preprocessor
// lines blanked out.
std::string CodeOnly(const std::string& t) {
  std::string out;
  size_t i = 0;
  bool lineStart = true;
  while (i < t.size()) {
    const char c = t[i];
    if (t.compare(i, 2, "//") == 0) {
      i = t.find('\n', i);
      if (i == std::string::npos) break;
      continue;
    }
    if (t.compare(i, 2, "/*") == 0) {
      const size_t e = t.find("*/", i + 2);
      i = e == std::string::npos ? t.size() : e + 2;
      out += ' ';
      continue;
    }
    if (c == 'R' && t.compare(i, 2, "R\"") == 0) {
      const size_t open = t.find('(', i);
      const std::string close = ")" + t.substr(i + 2, open - i - 2) + "\"";
      const size_t e = t.find(close, open);
      i = e == std::string::npos ? t.size() : e + close.size();
      out += "\"\"";
      continue;
    }
    if (c == '"' || (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(t[i - 1]))))) {
      size_t j = i + 1;
      while (j < t.size() && t[j] != c) j += t[j] == '\\' ? 2 : 1;
      out += c;
      out += c;
      i = j + 1;
      continue;
    }
    if (c == '#' && lineStart) {
      while (i < t.size() && !(t[i] == '\n' && t[i - 1] != '\\')) ++i;
      continue;
    }
    if (c == '\n') lineStart = true;
    else if (c != ' ' && c != '\t') lineStart = false;
    out += c;
    ++i;
  }
  return out;
}

// The declared names of a declaration: the last identifier before its initializer, for
// each declarator at the top level of the statement.
std::vector<std::string> DeclaredNames(const std::string& stmt) {
  std::vector<std::string> names;
  std::string part;
  int depth = 0;
  auto take = [&] {
    static const std::regex name(R"((\w+)\s*(\[[^\]]*\]\s*)*$)");
    std::string head = part.substr(0, part.find_first_of("={("));
    std::smatch m;
    if (std::regex_search(head, m, name)) names.push_back(m[1]);
    part.clear();
  };
  for (char c : stmt) {
    if (c == '<' || c == '(' || c == '{' || c == '[') ++depth;
    if (c == '>' || c == ')' || c == '}' || c == ']') --depth;
    if (c == ',' && depth == 0) take();
    else part += c;
  }
  take();
  return names;
}

// Mutable file-scope state defined in the .cpp files: namespace-scope variables and the
// static or thread_local variables of functions, as "folder/file.cpp:name" (a function's
// as "folder/file.cpp:Function()::name"). Constants and references are left out.
std::set<std::string> FileScopeState() {
  static const std::regex constant(R"(^((static|inline|thread_local)\s+)*(const|constexpr|constinit\s+const)\b)");
  static const std::regex skipped(R"(^(using|typedef|template|static_assert|friend|extern|namespace)\b)");
  static const std::regex typeHead(R"(^(class|struct|union|enum)\b)");
  static const std::regex elaborated(R"(^(class|struct|union|enum)\s+\w+\s+\w)");
  static const std::regex functionName(R"(([\w:~]+)\s*\()");
  std::set<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(MURA_SOURCE_DIR)) {
    if (e.path().extension() != ".cpp") continue;
    const std::string file = fs::relative(e.path(), MURA_SOURCE_DIR).generic_string();
    std::ifstream in(e.path());
    const std::string code = CodeOnly(std::string(std::istreambuf_iterator<char>(in), {}));
    enum Kind { kNamespace, kType, kFunction, kInit, kBlock };
    std::vector<Kind> scopes;
    std::vector<std::string> functions;
    std::string stmt;
    int parens = 0;
    bool declared = false;  // the statement's variable is noted already (a brace initializer)
    auto atNamespace = [&] { return std::all_of(scopes.begin(), scopes.end(), [](Kind k) { return k == kNamespace; }); };
    auto inFunction = [&] { return std::find(scopes.begin(), scopes.end(), kFunction) != scopes.end(); };
    auto trimmed = [&] {
      std::string s = std::regex_replace(stmt, std::regex(R"(\s+)"), " ");
      s.erase(0, s.find_first_not_of(' '));
      return s;
    };
    // A variable's statement (at namespace scope, or a function's static).
    auto note = [&](const std::string& s, bool local) {
      if (std::regex_search(s, constant) || s.find('&') < s.find_first_of("={")) return;
      const std::string where = local && !functions.empty() ? functions.back() + "()::" : "";
      for (const std::string& n : DeclaredNames(s)) found.insert(file + ":" + where + n);
    };
    // A statement that declares a function: a parenthesis before any top-level '='.
    auto isFunction = [](const std::string& s) {
      const size_t paren = s.find('(');
      size_t eq = std::string::npos;
      for (size_t k = 0; k < s.size(); ++k)
        if (s[k] == '=' && (k + 1 >= s.size() || s[k + 1] != '=') && (k == 0 || std::string("=!<>").find(s[k - 1]) == std::string::npos)) {
          eq = k;
          break;
        }
      return paren != std::string::npos && paren < eq;
    };
    for (char c : code) {
      if (c == '(') ++parens;
      if (c == ')') --parens;
      if (c == '{' && parens == 0) {
        std::string s = trimmed();
        // A template's head: what follows decides the kind.
        if (s.rfind("template", 0) == 0) {
          int angle = 0;
          size_t k = s.find('<');
          for (; k < s.size(); ++k) {
            if (s[k] == '<') ++angle;
            if (s[k] == '>' && --angle == 0) break;
          }
          s.erase(0, std::min(k + 1, s.size()));
          s.erase(0, s.find_first_not_of(' '));
        }
        Kind kind = kBlock;
        if (atNamespace()) {
          if (std::regex_search(s, skipped) && s.rfind("namespace", 0) == 0) kind = kNamespace;
          else if (s.rfind("extern", 0) == 0) kind = kNamespace;
          else if (std::regex_search(s, typeHead) && s.find('=') == std::string::npos) kind = kType;
          else if (isFunction(s)) kind = kFunction;
          else kind = kInit;
          if (kind == kInit && !declared) {
            note(s, false);
            declared = true;
          }
        } else if (scopes.back() == kType) {
          kind = std::regex_search(s, typeHead) ? kType : kFunction;
        } else if (inFunction() && std::regex_search(s, std::regex(R"(^(static|thread_local)\b)")) && !declared) {
          note(s, true);
          declared = true;
        }
        if (kind == kFunction) {
          std::smatch m;
          functions.push_back(std::regex_search(s, m, functionName) ? std::string(m[1]) : "");
        }
        scopes.push_back(kind);
        if (kind != kInit) declared = false;
        stmt.clear();
        continue;
      }
      if (c == '}' && parens == 0) {
        if (scopes.empty()) continue;
        const Kind k = scopes.back();
        scopes.pop_back();
        if (k == kFunction && !functions.empty()) functions.pop_back();
        // After a type's body at namespace scope, what stands before the ';' declares variables.
        if (k == kType && atNamespace()) stmt = "struct X ";
        else if (k != kInit) stmt.clear();
        continue;
      }
      if (c == ';' && parens == 0) {
        const std::string s = trimmed();
        stmt.clear();
        if (declared || s.empty()) {
          declared = false;
          continue;
        }
        if (atNamespace()) {
          if (std::regex_search(s, skipped) || isFunction(s)) continue;
          if (std::regex_search(s, typeHead)) {
            if (!std::regex_search(s, elaborated)) continue;
            note(s.substr(s.find(' ') + 1), false);
            continue;
          }
          note(s, false);
        } else if (inFunction() && std::regex_search(s, std::regex(R"(^(static|thread_local)\b)"))) {
          note(s, true);
        }
        continue;
      }
      stmt += c;
    }
  }
  return found;
}

// File-scope state that stays out of the registry, and why.
struct Unregistered {
  const char* names;  // "folder/file.cpp:name", blank-separated
  const char* reason;
};
constexpr Unregistered kUnregistered[] = {
    {"platform/terminal.cpp:g_raw platform/terminal.cpp:g_cooked platform/terminal.cpp:g_rawmode "
     "platform/terminal.cpp:g_haveCooked platform/terminal.cpp:g_ended platform/terminal.cpp:g_pushback "
     "platform/terminal.cpp:g_lineBuf platform/terminal.cpp:g_linePos platform/terminal.cpp:g_lineLen "
     "platform/terminal.cpp:g_stopSignal platform/terminal.cpp:g_stopAtMs platform/terminal.cpp:g_writes",
     "the process's console: the terminal's modes, standard input's buffer and end, the signals "
     "received, the count of writes"},
    {"platform/jvm.cpp:g_env platform/jvm.cpp:g_vm platform/jvm.cpp:g_lib platform/jvm.cpp:g_onEnd "
     "bridge/dravjni.cpp:g_jni bridge/dravjni.cpp:g_bridgeBound",
     "the process's JVM, the handler armed while it is made, and its JNI binding: a process can "
     "make one JVM only"},
    {"models/dllload.cpp:LoadOwnDllModels()::loaded", "the plug-in libraries are loaded once a process"},
    {"platform/library.cpp:g_held",
     "the descriptors of the process's loaded libraries, held while the loader knows their paths"},
    {"bridge/dravdev.cpp:DravDeviceInstance()::device graphics/dxf.cpp:DxfDeviceInstance()::device "
     "graphics/hpgl.cpp:Device()::device graphics/psfile.cpp:Device()::device "
     "graphics/screen.cpp:ScreenDeviceInstance()::device graphics/wdcopy.cpp:HardCopyDeviceInstance()::device "
     "models/contable.cpp:HqTables()::tables "
     "graphics/dxf.cpp:Painter()::painter graphics/psfile.cpp:Painter()::painter "
     "graphics/psmeta.cpp:Painter()::painter graphics/wdleg.cpp:Painter()::painter",
     "objects behind an interface with no state of their own (two keep the main array of their last open)"},
    {"platform/hcpage.cpp:fault platform/files.cpp:g_search plot/contour.cpp:run models/cppsav.cpp:restoreObject",
     "set afresh by each use before it is read: the fault of the last open or close of a hard-copy "
     "page, the directory listing (its first call), the field of one CONTOUR, the plug-in state of "
     "one RESTORE"},
    {"models/cmcamcl.cpp:work models/cmcvisc.cpp:work models/cmcwipp.cpp:work models/cmdy.cpp:work "
     "models/cmpwipp.cpp:work models/cmss.cpp:work models/cmsubiq.cpp:work models/cmwipp.cpp:primary",
     "sub-zone values of the zone in progress, one per thread, filled before they are read"},
    {"solver/threads.cpp:setCount solver/threads.cpp:lastZone solver/threads.cpp:runCount "
     "solver/threads.cpp:inRun solver/threads.cpp:startFailed solver/threads.cpp:ThePool()::pool",
     "the process's worker threads, their count, whether they could be started in this run, and "
     "the run counter (it never repeats a value)"},
    {"solver/gpmass.cpp:massInputs solver/gpmass.cpp:moveClear solver/zonebands.cpp:shareableRun",
     "kept for one stepping run only: each names the run it belongs to"},
    {"solver/gpmotion.cpp:pointBands solver/zonebands.cpp:bands",
     "scratch of the banded passes, written by each step before it is read"},
    {"platform/plotwin.cpp:g_quietFailure", "set and put back around one call by its only user"},
    {"interface/intmech.cpp:LargeStrainContacts()::nodes "
     "interface/intmech.cpp:LargeStrainContacts()::placed",
     "scratch of the contact pass, filled before it is read"},
    {"platform/replacefile.cpp:ReplaceOpen()::gen", "a random source for temporary names: no value is read back"},
    {"frame/hooks.cpp:hooks models/talomodels.cpp:taloModels state/setcmd.cpp:setPlotGroups "
     "platform/heldfiles.cpp:heldAbove",
     "set once at start-up"},
};

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Every mutable variable at file scope in a .cpp file is a row (named "file.cpp:name"),
// is cleared by a row's reset (its covers), or is one of the few left out for a reason;
// and each of those names still stands for a variable.
TEST(Registry, EveryFileScopeVariableIsRegistered) {
  const std::set<std::string> found = FileScopeState();
  std::set<std::string> known;
  for (const StateRecord& r : StateRecords()) {
    if (r.name.find(".cpp:") != std::string_view::npos) known.insert(std::string(r.name));
    for (const std::string& w : Words(r.covers)) known.insert(w);
  }
  for (const Unregistered& u : kUnregistered)
    for (const std::string& w : Words(u.names)) known.insert(w);
  for (const std::string& v : found) EXPECT_EQ(known.count(v), 1u) << v << " is not registered";
  for (const std::string& k : known) EXPECT_EQ(found.count(k), 1u) << k << " names no file-scope variable";
  EXPECT_GT(found.size(), 60u);
}

// The members of the saved block are rows marked saved. (The binding below names every
// member: a new member does not compile until it is added here and to the table.)
TEST(Registry, GlobalParameterBlockMembersAreSavedRows) {
  auto& [mpr, cfgr, grdr, scr, msetr, fsetr, dmpr, seedsr, watr, grpr, strsetr, ffgr, impr, dtxr, pvwr,
         cpwr] =
      static_cast<GpbFields&>(gpb);
  const void* members[] = {&mpr, &cfgr, &grdr, &scr, &msetr, &fsetr, &dmpr, &seedsr, &watr, &grpr, &strsetr,
                           &ffgr, &impr, &dtxr, &pvwr, &cpwr};
  for (const void* m : members) {
    const StateRecord* r = Find(m);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->persist, Persist::kSaved) << r->name;
  }
}

// A pass record's copy as the registry keeps it.
struct Snapshot {
  const StateRecord* row;
  std::shared_ptr<void> copy;
};

std::vector<Snapshot> TakePassRecords() {
  std::vector<Snapshot> out;
  for (const StateRecord& r : StateRecords())
    if (r.life == Life::kPass && r.data)
      out.push_back({&r, std::shared_ptr<void>(r.copy(r.data), r.destroy)});
  return out;
}

std::vector<unsigned char> MainArrayBytes() {
  const size_t n = static_cast<size_t>(marr.mainsz);
  std::vector<unsigned char> b(sizeof(Real) * n + sizeof(int32_t) * n);
  std::memcpy(b.data(), marr.A + 1, sizeof(Real) * n);
  std::memcpy(b.data() + sizeof(Real) * n, marr.IA + 1, sizeof(int32_t) * n);
  return b;
}

// The pass rows that no command line changes, and why.
constexpr std::pair<std::string_view, std::string_view> kUnchangeable[] = {
    {"tps", "set for an effective-stress plot only while it is drawn"},
    {"udmmode", "set for a TALO-written model only while it runs"},
    {"igwporc", "nothing sets it: a porosity table asks for no new flow time step"},
    {"idllpt", "the plug-in model table is made at the same place at the start of every pass"},
    {"imeasure", "1 outside a step, and every step that runs TALOCALL functions measures"},
};

// Which pass rows differ from their fresh copies; the TALOCALL hook also looks inside
// each step.
std::set<std::string_view>* changedRows = nullptr;
const std::vector<Snapshot>* freshRows = nullptr;
void NoteChanged() {
  for (const Snapshot& snap : *freshRows)
    if (!snap.row->same(snap.copy.get(), snap.row->data)) changedRows->insert(snap.row->name);
}
void NoteChangedInStep(Real*, int32_t*, int32_t) { NoteChanged(); }

// A session that touches every subsystem changes every pass record but the few no command
// line reaches; NEW then gives back every pass record and the main array as a fresh start
// has them.
TEST(Registry, NewAfterABusySessionEqualsAFreshStart) {
  constexpr int32_t kEntries = 60000;
  // Its SET and plot lines store settings: a settings folder of the test's own.
  testutil::TempDir dir;
  testutil::ScopedEnv config("XDG_CONFIG_HOME", dir.Path() + "/config");
  std::vector<Snapshot> fresh;
  std::vector<unsigned char> freshArray;
  {
    MuraSession f(kEntries);
    f.Run(std::vector<std::string>{});
    fresh = TakePassRecords();
    freshArray = MainArrayBytes();
  }
  MuraSession s(kEntries);
  std::set<std::string_view> changed;
  changedRows = &changed;
  freshRows = &fresh;
  tcallhook = &NoteChangedInStep;
  // One entry per command, or per group of lines that belong together (';' between lines).
  const std::vector<std::string> busy = {
      // A static model: Mohr-Coulomb zones in two blocks across an interface, a group and a
      // region, structures with a hinge, conditions, histories, a label; stepping,
      // listings, plots, TALO functions and a COMMAND section, SET, SAVE.
      "config extra 2", "grid 4 5", "gen 0,0 0,5 4,5 4,0", "model mohr",
      "prop bulk 2e8 shear 1e8 density 2000 fric 30 coh 1e4 ten 1e3", "model null j 3", "ini y add -1 j 4 6",
      "int 1 aside from 1 3 to 5 3 bside from 1 4 to 5 4 kn 1e9 ks 1e9 fric 30", "group 'upper' j 4 5",
      "prop coh 2e4 group 'upper'", "prop ten 2e3 region 1 5", "fix x i 1", "fix x i 5", "fix y j 1",
      "set grav 10", "table 1 0 0 10 1", "water table 1 density 1000", "ini sxx -1e5 syy -2e5",
      "apply pressure 1e4 from 1 6 to 5 6", "structure prop 1 e 2e11 i 1e-4 area 0.01",
      "structure beam begin 0 4 end 4 4 segment 2 prop 1",
      "structure prop 2 e 1e10 area 0.01 kbond 1e6 sbond 1e6 yield 1e20",
      "structure cable begin 0.5 0.5 end 3.5 1.5 segment 3 prop 2", "structure hinge 1 2",
      "history nstep 5 unbal", "history xdisp i 3 j 6", "history element 1 axial", "label arrow 2 1 1 4 4",
      "set large", "step 5", "set small", "solve step 20", "solve synch", "step 1", "print sratio",
      "print info", "print sxx", "print ssi", "print sxx line 0 0.5 4 0.5 3", "print struct beam",
      "title;a busy title", "scline 1 0 0.5 4 0.5", "plot grid", "plot sxx fill", "plot sxx alias Busy",
      "plot estress", "plot fail principal", "plot hist 1 maximum 7", "plot structure axial 1 line",
      "plot structure axial 2 line", "plot sxx line 0 0.5 4 0.5 3", "copy", "history dump 1",
      "define busyfn;v = 1;end", "busyfn", "define busystrain;array ar(4);v = fsr(2, 2, ar);end",
      "busystrain", "define cs;command;step 1;end_command;end", "cs", "set replot off", "set message off",
      "set seed 7 8 9", "set fobu 5", "set dt auto", "set a3", "bogus", "mark i 2", "save busy.sav",
      "set echo off", "new",
      // A TALO-written model.
      "define telas;constitutive_model;f_prop t_bulk t_shear;if mode = 2 then"
      ";a1 = t_bulk + 4.0 * t_shear / 3.0;a2 = t_bulk - 2.0 * t_shear / 3.0"
      ";zs11 = zs11 + a1 * zde11 + a2 * (zde22 + zde33);zs22 = zs22 + a1 * zde22 + a2 * (zde11 + zde33)"
      ";zs33 = zs33 + a1 * zde33 + a2 * (zde11 + zde22);zs12 = zs12 + 2.0 * t_shear * zde12;zvisc = 1.0"
      ";end_if;if mode = 3 then;cm_max = t_bulk + 4.0 * t_shear / 3.0;sm_max = t_shear;end_if;end",
      "grid 1 1", "gen 0 0 0 1 1 1 0.3 0.2", "model telas", "prop t_bulk 1e8 t_shear 3e7 dens 2000",
      "fix y j 1", "set grav 10", "structure prop 3 e 2e11 i 1e-4 area 0.01",
      "structure beam begin 0 0 end 100 0 prop 3", "step 5", "new",
      // A dynamic model: free field, quiet base, hysteretic damping under a cyclic velocity.
      "config dynamic", "grid 4 4", "model elastic", "prop dens 1000 bulk 2e7 shear 1e7",
      "init dy_damp hyst sig4 0.9 -0.4 -1.2 0.1", "apply ffield", "apply xquiet yquiet from 1 1 to 5 1",
      "table 2 0 1 0.01 -1 0.02 1 0.03 -1 0.04 1", "apply xvel 1e-3 hist table 2 from 1 1 to 5 1",
      "history hyst c0 i 1 j 1", "movie file busy.dcx on step 10", "step 50", "movie off", "new",
      // Two blocks across an interface in large-strain dynamic stepping.
      "config dynamic", "grid 4 5", "gen 0,0 0,5 4,5 4,0", "model elastic",
      "prop dens 2000 bulk 2e8 shear 1e8", "model null j 3", "ini y add -1 j 4 6",
      "int 1 aside from 1 3 to 5 3 bside from 1 4 to 5 4 kn 1e9 ks 1e9 fric 30", "fix x y j 1",
      "set grav 10", "set dyn on", "set large", "step 2", "new",
      // Two grids side by side, attached; a factor-of-safety search.
      "grid 9 3", "model elastic i 1 4 j 1", "model elastic i 6 9 j 3", "gen 0 0 0 1 4 1 4 0 i 1 5 j 1 2",
      "gen 0 1 0 2 4 2 4 1 i 6 10 j 3 4", "attach aside from 1 2 to 5 2 bside from 6 3 to 10 3",
      "prop dens 2000 bulk 1e8 shear 3e7", "fix x y j 1", "set grav 10", "step 10", "new", "grid 2 2",
      "model mohr", "prop dens 2000 bulk 1e8 shear 3e7 fric 30 coh 1e4 ten 1e4", "fix x y j 1",
      "set grav 10", "solve fos", "new", "grid 1 1", "model mohr",
      "prop dens 2000 bulk 1e8 shear 3e7 fric 40 coh 1e4 ten 1e4 dil 40", "step 1", "new",
      // Groundwater and heat with a permeability table, gravity, tracks, the implicit scheme.
      "config gwflow thermal", "grid 4 1", "model mohr", "model th_iso",
      "prop dens 2000 bulk 1e8 shear 3e7 fric 30 coh 1e6 ten 1e6 perm 1e-10 poros 0.3",
      "prop spec_heat 1000 conduct 2 f_thexp 1e-4 g_thexp 1e-5", "table 3 -1 1e-10 1 2e-10",
      "prop per_table 3", "water bulk 1e8 density 1000", "set grav 10", "ini pp 1e4 i 1", "fix pp i 1",
      "ini temp 10", "fix temp 50 i 1", "set flow on", "step 10", "track 0.5 0.5", "step 10",
      "set flow off thermal on", "step 10", "set implicit on thdt 1e7", "step 1", "new",
      // Unsaturated implicit flow, fast flow, two-phase flow, creep with heat.
      "config gwflow", "grid 2 2", "model elastic", "prop dens 2000 bulk 1e8 shear 3e7 perm 1e-10 poros 0.3",
      "water bulk 1e8", "ini sat 0.5", "set flow on implicit on gwdt 100", "step 1", "new", "config gwflow",
      "grid 2 2", "model mohr", "prop dens 2000 bulk 1e8 shear 3e7 fric 30 coh 1e6 perm 1e-10 poros 0.3",
      "water bulk 1e8", "ini sxx -1e5 syy -1e5", "set flow on fastflow on", "step 2", "new", "config tpflow",
      "grid 1 4", "model elastic", "prop dens 1 shear 1 bulk 1",
      "ini wpermeability 1e-3 fmod 1e4 sat 1 pp 40000", "ini pp 0 j 5", "fix pp j 5", "water dens 1000",
      "set grav 10 onephase on mech off", "step 20", "new", "config creep thermal", "grid 1 1", "model wipp",
      "model th_iso", "prop shear_mod 1e8 bulk_mod 2e8 dens 2000 spec_heat 1000 conduct 2", "ini temp 300",
      "set crdt 1", "step 2"};
  for (const std::string& chunk : busy) {
    s.Run(testutil::SplitLines(chunk));
    NoteChanged();
  }
  // A SAVE from an attached front end keeps its texts.
  FakeFrontEnd fe;
  fe.hasConsole = true;
  fe.console = u"grid 2 2";
  fe.QueueCommand("save front.sav");
  drav.attached = drav.started = drav.kind = 1;
  DravSetFrontEnd(&fe);
  s.Run(std::vector<std::string>{});
  DravSetFrontEnd(nullptr);
  drav = DravConnection{};
  NoteChanged();
  tcallhook = nullptr;
  changedRows = nullptr;
  freshRows = nullptr;
  // The session did change the model.
  EXPECT_NE(MainArrayBytes(), freshArray);
  EXPECT_NE(sc.ncycle, 0);
  std::set<std::string_view> unchangeable;
  for (const auto& [name, why] : kUnchangeable) unchangeable.insert(name);
  for (const Snapshot& snap : fresh) {
    const std::string_view name = snap.row->name;
    EXPECT_NE(changed.count(name) == 1, unchangeable.count(name) == 1)
        << name << (changed.count(name) ? " changed, but is listed as unchangeable" : " was never changed by the session");
  }
  s.Run("new");
  for (const Snapshot& snap : fresh) {
    const StateRecord& r = *snap.row;
    if (r.keep) r.keep(snap.copy.get(), r.data);  // words that survive NEW
    EXPECT_TRUE(r.same(snap.copy.get(), r.data)) << r.name << " differs from a fresh start after NEW";
  }
  EXPECT_TRUE(MainArrayBytes() == freshArray) << "the main array differs from a fresh start after NEW";
}

}  // namespace
