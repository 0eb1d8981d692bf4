// The front end's static methods called through JNI from the program's thread.
#include "bridge/dravjni.h"

#include <jni.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <thread>

#include "bridge/drav.h"
#include "platform/jvm.h"
#include "platform/terminal.h"

namespace {

// Name and JNI descriptor of a static method; both must match the Java class exactly or the lookup
// fails.
struct MethodSig {
  const char* name;
  const char* sig;
};

// The Bridge methods in the order they are looked up.
enum BridgeMethod {
  // Each value indexes both kBridgeSigs and the array of method IDs, so a new method needs the
  // same place in enum and table. The entries from kCapText on are the ones BindBridge looks up in
  // its second loop.
  kAdd, kRemove, kPending, kSetTitle, kGetConsole, kGetRecord, kSetConsole, kSetRecord, kShow, kHide,
  kMoveto, kLineto, kSymbol, kVector, kTensor, kColor, kPolyFill, kPolyline, kPolygon, kPolyPoint, kArr,
  kCapText, kText, kBridgeMethods
};
// In a descriptor the arguments stand in brackets and the result after them: "([IIII)V" takes an
// int array and three ints and returns nothing.
constexpr std::array<MethodSig, kBridgeMethods> kBridgeSigs = {{
    {"Add", "(I)V"}, {"Remove", "()I"}, {"Pending", "()I"}, {"setDravTitle", "([B)V"},
    {"getDravConsole", "()Ljava/lang/String;"}, {"getDravRecord", "()Ljava/lang/String;"},
    {"setDravConsole", "(Ljava/lang/String;)V"}, {"setDravRecord", "(Ljava/lang/String;)V"},
    {"showDRAV", "()V"}, {"hideDRAV", "()V"}, {"setMoveto", "(FF)V"}, {"setLineto", "(FF)V"},
    {"setSymbol", "(IFFF)V"}, {"setVector", "(FFFF)V"}, {"setTensor", "(FFFFF)V"}, {"setColor", "(I)V"},
    {"setPolyFill", "(I)V"}, {"setPolyline", "(I)V"}, {"setPolygon", "(I)V"}, {"addPolyPoint", "(FF)V"},
    {"setArr", "()V"}, {"setCapText", "([IIII)V"}, {"setText", "([I)V"},
}};
enum GridMethod { kGridSize, kGridZone, kGridDone, kGridMethods };
constexpr std::array<MethodSig, kGridMethods> kGridSigs = {{
    {"setGridSize", "(II)V"}, {"setGridZone", "(IIFFIII)V"}, {"setGridDone", "()V"},
}};
// Size of the one Java array shared by Text and CapText; longer texts are cut to it.
constexpr int kTextElements = 1000;

// Each call goes through one of the private helpers, which look up the method ID by its enum value
// and run Check afterwards. BindBridge and BindGrid fill the fields before use.
class JniFrontEnd final : public FrontEnd {
 public:
  // A JNIEnv is valid only on its own thread. It is stored at the first start and reused, so all
  // calls must come from that thread.
  JNIEnv* env = nullptr;
  jclass bridge = nullptr;
  std::array<jmethodID, kBridgeMethods> m{};
  // A global reference, allocated once and overwritten for each text.
  jintArray text = nullptr;
  // Stays null until BindGrid succeeds. Grid then drops its calls, and BindGrid takes a set value
  // as proof that the IDs are there.
  jclass grid = nullptr;
  std::array<jmethodID, kGridMethods> g{};

  void Add(int32_t b) override { Void(kAdd, static_cast<jint>(b)); }
  // The wait for a byte gives way to a stop signal (0 is read), so that the program can
  // end through STOP while the front end is silent.
  int32_t Remove() override {
    // If Pending throws, Int gives 0 and would keep the loop going; the test of attached lets it
    // end once the front end is detached.
    while (Int(kPending) <= 0) {
      if (ConStopSignal() != 0 || drav.attached == 0) return 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Int(kRemove);
  }
  int32_t Pending() override { return Int(kPending); }
  void SetTitle(const std::vector<signed char>& bytes) override {
    jbyteArray a = env->NewByteArray(static_cast<jsize>(bytes.size()));
    if (!Check() || !a) return;
    env->SetByteArrayRegion(a, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
    Void(kSetTitle, a);
    env->DeleteLocalRef(a);
  }
  bool GetConsole(std::u16string& t) override { return GetText(kGetConsole, t); }
  bool GetRecord(std::u16string& t) override { return GetText(kGetRecord, t); }
  void SetConsole(const std::u16string* t) override { SetText(kSetConsole, t); }
  void SetRecord(const std::u16string* t) override { SetText(kSetRecord, t); }
  void Show() override { Void(kShow); }
  void Hide() override { Void(kHide); }
  void Moveto(float x, float y) override { Void(kMoveto, x, y); }
  void Symbol(int32_t k, float x, float y, float s) override { Void(kSymbol, k, x, y, s); }
  void Vector(float x, float y, float dx, float dy) override { Void(kVector, x, y, dx, dy); }
  void Tensor(float x, float y, float s1, float s2, float a) override { Void(kTensor, x, y, s1, s2, a); }
  void Color(int32_t c) override { Void(kColor, c); }
  void PolyFill(int32_t n) override { Void(kPolyFill, n); }
  void Polyline(int32_t n) override { Void(kPolyline, n); }
  void Polygon(int32_t n) override { Void(kPolygon, n); }
  void PolyPoint(float x, float y) override { Void(kPolyPoint, x, y); }
  void Arr() override { Void(kArr); }
  void Text(const std::vector<int32_t>& t) override {
    if (FillText(t)) Void(kText, text);
  }
  void CapText(const std::vector<int32_t>& t, int32_t a, int32_t b, int32_t c) override {
    if (FillText(t)) Void(kCapText, text, a, b, c);
  }
  void GridSize(int32_t nx, int32_t ny) override { Grid(kGridSize, nx, ny); }
  void GridZone(int32_t i, int32_t j, float x, float y, int32_t flags, int32_t model, int32_t group) override {
    Grid(kGridZone, i, j, x, y, flags, model, group);
  }
  void GridDone() override { Grid(kGridDone); }

 private:
  // A pending Java exception is described and ends the connection.
  bool Check() {
    // JNI allows hardly any call while an exception is pending, so it is cleared before anything
    // else runs. After false the caller must not use the result of its call.
    if (!env->ExceptionCheck()) return true;
    env->ExceptionDescribe();
    env->ExceptionClear();
    DravCanceled();
    return false;
  }
  template <class... T>
  void Void(BridgeMethod k, T... a) {
    // The arguments pass through C varargs, where the compiler does not compare them with the
    // descriptor. Their number and types must match the row of the table; floats arrive as
    // doubles, as JNI expects.
    env->CallStaticVoidMethod(bridge, m[k], a...);
    Check();
  }
  template <class... T>
  void Grid(GridMethod k, T... a) {
    if (!grid) return;
    env->CallStaticVoidMethod(grid, g[k], a...);
    Check();
  }
  int32_t Int(BridgeMethod k) {
    const jint v = env->CallStaticIntMethod(bridge, m[k]);
    // The result of a call that threw has no meaning, so 0 is returned for it.
    return Check() ? v : 0;
  }
  bool GetText(BridgeMethod k, std::u16string& t) {
    t.clear();
    auto s = static_cast<jstring>(env->CallStaticObjectMethod(bridge, m[k]));
    // A null from Java gives false with an empty text, while an empty Java string gives true.
    if (!Check() || !s) return false;
    const jsize n = env->GetStringLength(s);
    t.resize(static_cast<size_t>(n));
    env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(t.data()));
    env->DeleteLocalRef(s);
    return Check();
  }
  void SetText(BridgeMethod k, const std::u16string* t) {
    jstring s = nullptr;
    // A null pointer is passed on as a Java null, which differs from an empty string.
    if (t) {
      s = env->NewString(reinterpret_cast<const jchar*>(t->data()), static_cast<jsize>(t->size()));
      if (!Check()) return;
    }
    Void(k, s);
    // Local references on a native thread can last until it detaches, so each is released here
    // instead of piling up over many calls.
    if (s) env->DeleteLocalRef(s);
  }
  bool FillText(const std::vector<int32_t>& t) {
    // Only the first n elements are replaced; what an earlier, longer text left behind them stays.
    // The length in element 0 tells the reader where the text ends.
    const auto n = static_cast<jsize>(std::min<size_t>(t.size(), kTextElements));
    env->SetIntArrayRegion(text, 0, n, reinterpret_cast<const jint*>(t.data()));
    return Check();
  }
};

JniFrontEnd g_jni;
// Set once BindBridge has succeeded. Later starts skip the lookup but run main and connectMura
// again.
bool g_bridgeBound = false;

// Console output is flushed first so that the message appears after the text written before it.
void ErrLine(const char* s) {
  ConFlush();
  std::fputs(s, stderr);
  std::fputs("\n", stderr);
  std::fflush(stderr);
}

// The failure of a start: a pending exception is described; the JVM stays.
int Failed(JNIEnv* env) {
  if (env->ExceptionCheck()) {
    env->ExceptionDescribe();
    env->ExceptionClear();
  }
  ErrLine("Java/DRAV failed to initialize.");
  ErrLine("DRAV canceled.");
  return 0;
}

// FindClass returns a local reference, which must not be kept; the global one stays valid between
// calls. On failure the exception is left pending for Failed to describe.
jclass GlobalClass(JNIEnv* env, const char* name) {
  jclass c = env->FindClass(name);
  if (!c || env->ExceptionCheck()) return nullptr;
  auto gc = static_cast<jclass>(env->NewGlobalRef(c));
  env->DeleteLocalRef(c);
  return gc;
}

jmethodID StaticMethod(JNIEnv* env, jclass c, const MethodSig& s) {
  jmethodID id = env->GetStaticMethodID(c, s.name, s.sig);
  return env->ExceptionCheck() ? nullptr : id;
}

// Runs the Java main on this thread with dir as its only argument. Each step is tested before the
// next, since an exception may be pending; it is left for Failed to print and clear.
bool RunMain(JNIEnv* env, const std::string& mainClass, const std::string& dir) {
  jclass c = env->FindClass(mainClass.c_str());
  if (!c || env->ExceptionCheck()) return false;
  jmethodID main = StaticMethod(env, c, {"main", "([Ljava/lang/String;)V"});
  if (!main) return false;
  jclass str = env->FindClass("java/lang/String");
  if (!str || env->ExceptionCheck()) return false;
  jstring d = env->NewStringUTF(dir.c_str());
  if (!d || env->ExceptionCheck()) return false;
  jobjectArray args = env->NewObjectArray(1, str, d);
  if (!args || env->ExceptionCheck()) return false;
  env->CallStaticVoidMethod(c, main, args);
  if (env->ExceptionCheck()) return false;
  env->DeleteLocalRef(args);
  env->DeleteLocalRef(d);
  env->DeleteLocalRef(str);
  env->DeleteLocalRef(c);
  return true;
}

// IDs are gathered in a local array and copied to g_jni only when all are found, so a failed
// attempt leaves g_jni as it was.
bool BindBridge(JNIEnv* env) {
  jclass b = GlobalClass(env, "mura500/gui/kernel/Bridge");
  if (!b) return false;
  std::array<jmethodID, kBridgeMethods> m{};
  for (int k = 0; k < kCapText; ++k)
    if (!(m[k] = StaticMethod(env, b, kBridgeSigs[k]))) return false;
  jintArray t = env->NewIntArray(kTextElements);
  if (!t || env->ExceptionCheck()) return false;
  for (int k = kCapText; k < kBridgeMethods; ++k)
    if (!(m[k] = StaticMethod(env, b, kBridgeSigs[k]))) return false;
  g_jni.env = env;
  g_jni.bridge = b;
  g_jni.m = m;
  g_jni.text = static_cast<jintArray>(env->NewGlobalRef(t));
  env->DeleteLocalRef(t);
  return true;
}

bool Connect(JNIEnv* env, int i1, int i2, float version, int build) {
  jclass c = env->FindClass("mura500/gui/main/BridgeInfo");
  if (!c || env->ExceptionCheck()) {
    // Names the missing piece; the caller then adds the general lines through Failed.
    ConWrite("mura500/gui/main/BridgeInfo not loaded in JVM\n");
    return false;
  }
  jmethodID id = StaticMethod(env, c, {"connectMura", "(IIFI)V"});
  if (!id) {
    ConWrite("BridgeInfo.connectMura not found\n");
    return false;
  }
  env->CallStaticVoidMethod(c, id, static_cast<jint>(i1), static_cast<jint>(i2), static_cast<jfloat>(version),
                            static_cast<jint>(build));
  env->DeleteLocalRef(c);
  return !env->ExceptionCheck();
}

bool BindGrid(JNIEnv* env) {
  if (g_jni.grid) return true;
  jclass c = GlobalClass(env, "mura500/gui/main/tools/mura/GridBridgeInfo");
  if (!c) {
    ConWrite("mura500/gui/main/tools/mura/GridBridgeInfo not loaded in JVM\n");
    return false;
  }
  std::array<jmethodID, kGridMethods> g{};
  for (int k = 0; k < kGridMethods; ++k) {
    if (!(g[k] = StaticMethod(env, c, kGridSigs[k]))) {
      ConWrite(std::string("GridBridgeInfo.") + kGridSigs[k].name + " not found\n");
      return false;
    }
  }
  // Set only after every ID was found, because a non-null class makes later starts skip this
  // function.
  g_jni.grid = c;
  g_jni.g = g;
  return true;
}

}  // namespace

// Returns 1 when connected, 0 on failure. The order matters: main runs first, then the Bridge
// methods are bound and installed, and only then is connectMura called.
int DravJniStart(const std::string& mainClass, const std::string& dir, int i1, int i2, int kind, float version,
                 int build) {
  JNIEnv* env = JvmEnv();
  // Failed needs an environment, so a missing JVM returns without its messages.
  if (!env) return 0;
  if (!RunMain(env, mainClass, dir)) return Failed(env);
  if (!g_bridgeBound) {
    // A failed bind leaves the flag false, so the next start tries again.
    if (!BindBridge(env)) return Failed(env);
    g_bridgeBound = true;
    DravSetFrontEnd(&g_jni);
  }
  if (!Connect(env, i1, i2, version, build)) return Failed(env);
  // Only the full kind needs the grid class; for other kinds a missing one does not stop the
  // start.
  if (kind == 1 && !BindGrid(env)) return Failed(env);
  return 1;
}
