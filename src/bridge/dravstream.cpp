// The byte stream to and from the front end: one call of Add or Remove per byte, values
// most significant byte first, nothing buffered.
#include <algorithm>
#include <bit>
#include <cstring>

#include "bridge/drav.h"

namespace {

// Turns codes, numbers and texts into single-byte calls on one FrontEnd and rebuilds them from the
// bytes it returns. The pointer is shared by both directions and set through DravSetFrontEnd;
// while it is null, sends do nothing and receives yield zero bytes. A text travels as a four-byte
// length and then its characters, so a reader must take exactly what was announced.
FrontEnd* g_fe = nullptr;

// Passes 0 to 255 and does not test g_fe, so callers must. SendBridgeCode passes signed values
// instead: 200 arrives there as -56.
void AddUnsigned(uint32_t b) { g_fe->Add(static_cast<int32_t>(b & 0xFF)); }

}  // namespace

FrontEnd* DravFrontEnd() { return g_fe; }
void DravSetFrontEnd(FrontEnd* fe) { g_fe = fe; }

void SendBridgeBytes(const char* bytes, int n) {
  if (!g_fe) return;
  for (int i = 0; i < n; ++i) g_fe->Add(static_cast<signed char>(bytes[i]));
}

void SendBridgeCode(int code) {
  if (g_fe) g_fe->Add(static_cast<signed char>(code));
}

void SendBridgeInt(int32_t v) {
  if (!g_fe) return;
  const auto u = static_cast<uint32_t>(v);
  // 0x01020304 goes out as 1, 2, 3, 4.
  for (int s = 24; s >= 0; s -= 8) AddUnsigned(u >> s);
}

void SendBridgeRawFloat(float v) { SendBridgeInt(std::bit_cast<int32_t>(v)); }

void SendBridgeFloat(double v) { SendBridgeRawFloat(static_cast<float>(v)); }

void SendBridgeString(std::string_view text, int n) {
  if (!g_fe) return;
  // A positive n is an upper limit; otherwise the text ends at its first zero byte, or at its full
  // size without one.
  size_t len = n > 0 ? std::min(static_cast<size_t>(n), text.size()) : text.find('\0');
  if (len == std::string_view::npos) len = text.size();
  std::string s(text.substr(0, len));
  // Bytes from 128 up are negative as signed char and become blanks too. Trailing blanks go before
  // the length is sent, so "AB\n" is announced as 2.
  for (char& c : s)
    if (static_cast<signed char>(c) < 32) c = ' ';
  while (!s.empty() && s.back() == ' ') s.pop_back();
  SendBridgeInt(static_cast<int32_t>(s.size()));
  for (char c : s) AddUnsigned(static_cast<unsigned char>(c));
}

static void ReceiveBridgeBytes(char* buffer, int n) {
  for (int i = 0; i < n; ++i) buffer[i] = static_cast<char>(g_fe ? g_fe->Remove() & 0xFF : 0);
}

int ReceiveBridgeByte() {
  char c = 0;
  ReceiveBridgeBytes(&c, 1);
  // The sign is extended: byte 0xFF comes back as -1.
  return static_cast<signed char>(c);
}

static int32_t ReceiveBridgeInt() {
  unsigned char b[4];
  ReceiveBridgeBytes(reinterpret_cast<char*>(b), 4);
  return static_cast<int32_t>((uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3]);
}

// Needs size of at least 1 for the closing zero byte; size 80 keeps 79 characters. A negative
// length reads nothing and gives an empty text.
int ReceiveBridgeString(char* buffer, int size) {
  const int32_t n = ReceiveBridgeInt();
  int kept = 0;
  for (int32_t i = 0; i < n; ++i) {
    char c = 0;
    ReceiveBridgeBytes(&c, 1);
    // What does not fit is read and dropped, so the stream stays in step.
    if (kept < size - 1) buffer[kept++] = c;
    if (!drav.attached) break;
  }
  buffer[kept] = '\0';
  return kept;
}

int PollBridge() { return g_fe ? g_fe->Pending() : 0; }
