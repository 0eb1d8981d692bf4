// The front end's connection, its class interface as the program sees it, and the byte
// stream between them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int32_t kBridgeEndMarker = 5718036;
inline constexpr int kDravCommandBytes = 200;  // the command buffer with its zero byte
inline constexpr int kDravTitleMax = 127;      // one signed length byte

// State of the connection (process-wide; survives NEW).
struct DravConnection {
  int32_t attached = 0;
  int32_t started = 0;
  int32_t quitreq = 0;
  int32_t cmdready = 0;
  int32_t catreq = 0;
  int32_t kind = -1;  // -1 before the first start, 1 full, 2 slope, 0 record only
  std::array<char, kDravCommandBytes> cmdbuf{};
  bool operator==(const DravConnection&) const = default;
};
inline DravConnection drav;

// The front end's static methods. The JNI binding implements them for the JVM; tests put
// a fake in its place.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  virtual void Add(int32_t b) = 0;
  virtual int32_t Remove() = 0;
  virtual int32_t Pending() = 0;
  virtual void SetTitle(const std::vector<signed char>& bytes) = 0;
  // The console (record) text; false for null.
  virtual bool GetConsole(std::u16string& text) = 0;
  virtual bool GetRecord(std::u16string& text) = 0;
  // null for a missing text.
  virtual void SetConsole(const std::u16string* text) = 0;
  virtual void SetRecord(const std::u16string* text) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Drawing and grid calls of the plot device and the model dumps.
  virtual void Moveto(float x, float y) = 0;
  virtual void Symbol(int32_t kind, float x, float y, float size) = 0;
  virtual void Vector(float x, float y, float dx, float dy) = 0;
  virtual void Tensor(float x, float y, float s1, float s2, float angle) = 0;
  virtual void Color(int32_t c) = 0;
  virtual void PolyFill(int32_t n) = 0;
  virtual void Polyline(int32_t n) = 0;
  virtual void Polygon(int32_t n) = 0;
  virtual void PolyPoint(float x, float y) = 0;
  virtual void Arr() = 0;
  // Element 0 the length, then one character per element.
  virtual void Text(const std::vector<int32_t>& t) = 0;
  virtual void CapText(const std::vector<int32_t>& t, int32_t a, int32_t b, int32_t c) = 0;
  virtual void GridSize(int32_t nx, int32_t ny) = 0;
  virtual void GridZone(int32_t i, int32_t j, float x, float y, int32_t flags, int32_t model, int32_t group) = 0;
  virtual void GridDone() = 0;
};

// The front end in use (nullptr before a start); tests install a fake.
FrontEnd* DravFrontEnd();
void DravSetFrontEnd(FrontEnd* fe);
// A Java exception came up in a call: the front end is detached with "DRAV canceled.".
void DravCanceled();

// The byte stream (every byte one call of Add or Remove).
void SendBridgeBytes(const char* bytes, int n);
void SendBridgeCode(int code);
void SendBridgeInt(int32_t v);
void SendBridgeFloat(double v);
void SendBridgeRawFloat(float v);
// Control characters and bytes 128-255 become blanks, trailing blanks go; n = 0 sends up
// to the first zero byte.
void SendBridgeString(std::string_view text, int n);
int ReceiveBridgeByte();
// An int n and n bytes; at most size - 1 are kept, then a zero byte.
int ReceiveBridgeString(char* buffer, int size);
int PollBridge();

// The state dump as messages (bodies by the model dumps).
void SendStateDump();
