// A front end in place of the JVM: records what the program sends and serves queued bytes.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "bridge/drav.h"

// Every call of the front end does nothing: test fronts override what they look at.
class QuietFrontEnd : public FrontEnd {
 public:
  void Add(int32_t) override {}
  int32_t Remove() override { return 0; }
  int32_t Pending() override { return 0; }
  void SetTitle(const std::vector<signed char>&) override {}
  bool GetConsole(std::u16string&) override { return false; }
  bool GetRecord(std::u16string&) override { return false; }
  void SetConsole(const std::u16string*) override {}
  void SetRecord(const std::u16string*) override {}
  void Show() override {}
  void Hide() override {}
  void Moveto(float, float) override {}
  void Symbol(int32_t, float, float, float) override {}
  void Vector(float, float, float, float) override {}
  void Tensor(float, float, float, float, float) override {}
  void Color(int32_t) override {}
  void PolyFill(int32_t) override {}
  void Polyline(int32_t) override {}
  void Polygon(int32_t) override {}
  void PolyPoint(float, float) override {}
  void Arr() override {}
  void Text(const std::vector<int32_t>&) override {}
  void CapText(const std::vector<int32_t>&, int32_t, int32_t, int32_t) override {}
  void GridSize(int32_t, int32_t) override {}
  void GridZone(int32_t, int32_t, float, float, int32_t, int32_t, int32_t) override {}
  void GridDone() override {}
};

class FakeFrontEnd final : public QuietFrontEnd {
 public:
  std::vector<int32_t> sent;     // values passed to Add
  std::deque<int32_t> incoming;  // bytes for Remove
  std::vector<std::string> calls;
  std::vector<signed char> title;
  bool hasConsole = false, hasRecord = false;
  std::u16string console, record;
  // Set by the setters: "null" or the text's length.
  std::vector<std::string> restored;
  bool detachWhenEmpty = true;

  void Queue(std::initializer_list<int32_t> bytes) { incoming.insert(incoming.end(), bytes); }
  void QueueInt(int32_t v) {
    for (int s = 24; s >= 0; s -= 8) incoming.push_back((static_cast<uint32_t>(v) >> s) & 0xFF);
  }
  void QueueString(const std::string& s) {
    QueueInt(static_cast<int32_t>(s.size()));
    for (unsigned char c : s) incoming.push_back(c);
  }
  void QueueCommand(const std::string& s) {
    Queue({2, 1});
    QueueString(s);
  }
  // What was sent, each value as its low byte.
  std::vector<int> Bytes() const {
    std::vector<int> b;
    for (int32_t v : sent) b.push_back(v & 0xFF);
    return b;
  }

  void Add(int32_t b) override { sent.push_back(b); }
  // An empty queue ends the connection, as a front end that has gone would.
  int32_t Remove() override {
    if (incoming.empty()) {
      if (detachWhenEmpty) drav.attached = 0;
      return 0;
    }
    int32_t b = incoming.front();
    incoming.pop_front();
    return b;
  }
  int32_t Pending() override { return static_cast<int32_t>(incoming.size()); }
  void SetTitle(const std::vector<signed char>& b) override { title = b; }
  bool GetConsole(std::u16string& t) override {
    t = console;
    return hasConsole;
  }
  bool GetRecord(std::u16string& t) override {
    t = record;
    return hasRecord;
  }
  void SetConsole(const std::u16string* t) override { restored.push_back("console " + Describe(t)); }
  void SetRecord(const std::u16string* t) override { restored.push_back("record " + Describe(t)); }
  void Show() override { calls.push_back("show"); }
  void Hide() override { calls.push_back("hide"); }

 private:
  static std::string Describe(const std::u16string* t) {
    if (!t) return "null";
    std::string s;
    for (char16_t c : *t) s += c < 128 ? static_cast<char>(c) : '?';
    return s;
  }
};
