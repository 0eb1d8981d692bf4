// GUI, DRAV and SLOPE: start the front end in a JVM, or show, hide and reconnect it.
#include "bridge/dravstart.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "bridge/bridge.h"
#include "bridge/drav.h"
#include "bridge/dravjni.h"
#include "frame/fieldfmt.h"
#include "frame/hooks.h"
#include "frame/program.h"
#include "frame/text.h"
#include "platform/jvm.h"
#include "platform/settings.h"
#include "platform/terminal.h"

namespace {

constexpr const char* kTitleSuffix = "graphical front end";
constexpr size_t kPathBuffer = 80;  // dravpath, jrepath
constexpr size_t kMemBuffer = 10;   // maxdravmem
constexpr int kInitialHeapMb = 24;  // the JVM's initial heap; its maximum may not be less

void Line(const std::string& s) { ConWrite(s + "\n"); }

void ErrLine(const char* s) {
  ConFlush();
  std::fputs(s, stderr);
  std::fputs("\n", stderr);
  std::fflush(stderr);
}

// A stored value that fits its buffer with the zero byte.
bool Setting(const char* name, size_t buffer, std::string& value) {
  std::string v;
  if (!QuerySettingValue(name, v) || v.size() >= buffer) return false;
  value = v;
  return true;
}

// dir and name joined by one separator.
std::string Join(std::string dir, const std::string& name) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir + "/" + name;
}

std::string DirOf(const std::string& file) {
  const size_t p = file.rfind('/');
  return p == std::string::npos ? std::string() : file.substr(0, p);
}

// Loads libjvm.so from jrepath, else from a Java home named by DRAV, else from the JDK
// the program was built with. Never by bare name.
bool LoadJvmLibrary(const std::string& dravdir) {
  std::string jre;
  if (!Setting("jrepath", kPathBuffer, jre)) {
    Line("did not load jrepath from registry");
    jre = DirOf(JvmDefaultLibrary());
    Line("jrepath is (" + jre + ")");
  }
  const std::string lib = Join(jre, "libjvm.so");
  if (JvmLoadLibrary(lib) == 0) {
    Line("Loaded [" + lib + "]");
    return true;
  }
  std::vector<std::string> tries;
  const std::string home = txt::Trim(dravdir);
  if (!home.empty()) tries.push_back(Join(home, "lib/server/libjvm.so"));
  tries.push_back("/usr/lib/jvm/default-java/lib/server/libjvm.so");
  tries.push_back(JvmDefaultLibrary());
  for (const std::string& t : tries) {
    if (JvmLoadLibrary(t) == 0) {
      Line("Loaded jre");
      return true;
    }
  }
  return false;
}

// Why the JVM cannot be given the maximum heap of mb megabytes, or nullptr when it can.
// A JVM asked for a heap it cannot reserve, or for less than its initial heap, ends the
// whole process instead of failing, so such a value never reaches it.
const char* HeapRefusal(const std::string& mb) {
  if (mb.empty() || mb.size() >= kMemBuffer || mb.find_first_not_of("0123456789") != std::string::npos)
    return "not a whole number";
  const int64_t v = std::stoll(mb);
  if (v < kInitialHeapMb) return "less than the initial heap of 24 MB";
  switch (JvmHeapFits(v)) {
    case 1: return "more than the memory of this machine";
    case 2: return "more than the address space left to the program";
    default: return nullptr;
  }
}

// The value of the maximum heap option.
std::string HeapOption(const std::vector<std::string>& opts) {
  for (const std::string& o : opts)
    if (o.rfind("-Xmx", 0) == 0 && o.size() > 5) return o.substr(4, o.size() - 5);
  return std::string();
}

// The JVM ends the process during its creation: the run ends as STOP ends it, with the log
// closed, the scratch files deleted and the terminal restored.
void EndedInJvmCreation() {
  ErrLine("*** Can't create Java Virtual Machine");
  hooks.program.closeFiles();
  ConRestoreTerminal();
  ConFlush();
}

std::string Title(const char* product) {
  return std::string(product) + " " + ff::F(prg.vernum, 4, 2) + "." + std::to_string(prg.ibuild[0]) + " - " +
         kTitleSuffix;
}

}  // namespace

void DravCanceled() {
  drav.attached = 0;
  ErrLine("DRAV canceled.");
}

std::vector<std::string> DravJvmOptions(const std::string& prgdir, int nojit, std::string& dir) {
  if (Setting("dravpath", kPathBuffer, dir)) {
    Line("Loaded [dravpath] from registry, path name: " + dir);
  } else {
    Line("Did not load key from registry");
    dir = prgdir;
    Line("[dravpath] is (" + dir + ")");
  }
  std::vector<std::string> opts;
  opts.push_back("-Djava.class.path=" + dir + ":" + Join(dir, "mura500/gui/drav50.jar"));
  std::string mem;
  if (Setting("maxdravmem", kMemBuffer, mem)) {
    Line("Loaded [maxdravmem] from registry: " + mem + " MB");
  } else {
    Line("Did not load key [maxdravmem] from registry, maxdravmem is set to 512 MB");
    mem = "512";
  }
  opts.push_back("-Xms" + std::to_string(kInitialHeapMb) + "m");
  opts.push_back("-Xmx" + mem + "m");
  if (nojit == 1) {
    Line("Run DRAV without JIT compiler");
    opts.push_back("-Xint");
  }
  // The program keeps its own SIGINT, SIGTERM, SIGHUP and SIGQUIT handlers.
  opts.push_back("-Xrs");
  // A run ended by a signal leaves behind what the JVM made in /tmp for its tools: the
  // attach socket .java_pid<pid> (opened at start, as SIGQUIT is not the JVM's) and the
  // counters file hsperfdata_<user>/<pid>. Nothing attaches to this JVM or reads them.
  opts.push_back("-XX:+DisableAttachMechanism");
  opts.push_back("-XX:-UsePerfData");
  return opts;
}

// Why JvmCreate refused a library outside a Java runtime (3 to 5).
static const char* OutsideTheRuntime(int rc) {
  switch (rc) {
    case 3: return "no lib/modules three folders above it";
    case 4: return "lib/modules three folders above it is not a jimage file";
    default: return "lib/libjimage.so three folders above it is missing or not a jimage library";
  }
}

// Loads and starts the JVM (first time) and the front end's main class; 1 on success, 0
// after the failure messages.
static int StartJavaVm(const std::string& dravdir, const std::string& mainClass, int i1, int i2, int kind, float version,
                       int build, int nojit, const std::string& prgdir) {
  drav.kind = kind;
  std::string dir;
  const std::vector<std::string> opts = DravJvmOptions(prgdir, nojit, dir);
  // A JVM created by an earlier, failed start is used again: a process cannot create two.
  if (!JvmCreated()) {
    if (!LoadJvmLibrary(dravdir)) {
      ErrLine("*** Can't load file libjvm.so");
      ErrLine("DRAV canceled.");
      return 0;
    }
    const std::string heap = HeapOption(opts);
    if (const char* why = HeapRefusal(heap)) {
      ErrLine(("*** maxdravmem " + heap + " MB is " + why).c_str());
      // A stored value that cannot work is not kept for the next start.
      if (RemoveUserSettingValue("maxdravmem")) ErrLine("[maxdravmem] removed from registry");
      ErrLine("*** Can't create Java Virtual Machine");
      ErrLine("DRAV canceled.");
      return 0;
    }
    const int rc = JvmCreate(opts, EndedInJvmCreation);
    if (rc != 0) {
      if (rc >= 3) ErrLine((std::string("*** libjvm.so lies outside a Java runtime: ") + OutsideTheRuntime(rc)).c_str());
      ErrLine(rc == 1 ? "*** Can't get Java Virtual Machine address" : "*** Can't create Java Virtual Machine");
      ErrLine("DRAV canceled.");
      return 0;
    }
  }
  ConFlush();
  return DravJniStart(mainClass, dir, i1, i2, kind, version, build);
}

void SetDravTitle(const std::string& title) {
  FrontEnd* fe = DravFrontEnd();
  if (!fe) return;
  const size_t n = std::min<size_t>(title.size(), kDravTitleMax);
  std::vector<signed char> b(n + 1);
  b[0] = static_cast<signed char>(n);
  for (size_t i = 0; i < n; ++i) b[i + 1] = static_cast<signed char>(title[i]);
  fe->SetTitle(b);
}

static void ShowDrav() {
  if (FrontEnd* fe = DravFrontEnd()) fe->Show();
}

static void HideDrav() {
  if (FrontEnd* fe = DravFrontEnd()) fe->Hide();
}

void SetDravMode(const std::string& path, int mode, int nojit, const std::string& prgdir) {
  if (mode == 1) {
    if (drav.attached) {
      HideDrav();
      Line("Exit connection to the DRAV ...");
      drav.attached = 0;
    }
    return;
  }
  if (drav.attached) {
    if (mode == 2) Line("Already connecting to the DRAV ...");
    return;
  }
  if (mode < 2 || mode > 4) return;
  if (drav.started) {
    Line("Reconnecting to the DRAV ...");
    ShowDrav();
    drav.attached = 1;
    return;
  }
  static constexpr const char* kCalling[] = {"Calling the DRAV ...", "Calling the MURA/Slope DRAV ...",
                                             "Calling the MURA Record-only DRAV ..."};
  static constexpr const char* kMain[] = {"mura500/gui/main/MainMura", "mura500/gui/main/MainSlope",
                                          "mura500/gui/main/MainMuraRecord"};
  static constexpr int kKind[] = {1, 2, 0};
  const int m = mode - 2;
  Line(kCalling[m]);
  if (!StartJavaVm(path, kMain[m], kDoubleBuild ? 1 : 0, kKind[m], kKind[m], static_cast<float>(prg.vernum),
                   prg.ibuild[0], nojit, prgdir))
    return;
  SetDravTitle(Title(mode == 3 ? "MURA/SLOPE" : "MURA"));
  drav.started = 1;
  drav.attached = 1;
}
