// Overlays from files: the dxf item draws the POLYLINE, LWPOLYLINE and LINE entities of a
// drawing interchange file through the axis permutation, offsets and scales of SET dxf; the
// overlay item draws the point lists of a text file. Both draw in the current pen through
// the clipped pen calls. Lines of the files are read whole, whatever their length; a name
// that is not a regular file is refused.
#include "plot/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/keywords.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "graphics/device.h"
#include "graphics/graph.h"
#include "graphics/graphics.h"
#include "graphics/kernel.h"
#include "graphics/screen.h"
#include "platform/inputfile.h"
#include "plot/items.h"
#include "plot/plot.h"

namespace {

constexpr const char* kDxfDefault = "mura.dxf";
constexpr const char* kOverlayDefault = "mura.ovr";
constexpr const char* kDxfOptionWords = "xy xz yx yz zx zy xoff yoff xscale yscale reset filename %";
// Slots receiving the drawing's X, Y, Z for each axis word (1 plot x, 2 plot y, 3 not drawn).
constexpr int32_t kAxisSlots[6][3] = {{1, 2, 3}, {1, 3, 2}, {2, 1, 3}, {3, 1, 2}, {2, 3, 1}, {3, 2, 1}};

bool Blank(char c) { return c == ' ' || c == '\t'; }

// Up to most items of a free-format line; an empty item stands for a missing value.
std::vector<std::string_view> Items(std::string_view line, size_t most) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (out.size() < most) {
    while (i < line.size() && Blank(line[i])) ++i;
    if (i >= line.size()) break;
    const size_t b = i;
    while (i < line.size() && !Blank(line[i]) && line[i] != ',') ++i;
    out.push_back(line.substr(b, i - b));
    while (i < line.size() && Blank(line[i])) ++i;
    if (i < line.size() && line[i] == ',') ++i;
  }
  return out;
}

// The first n characters of a line, blank-padded, equal to word blank-padded.
bool Head(std::string_view line, std::string_view word, size_t n) {
  return txt::Pad(line.substr(0, std::min(line.size(), n)), n) == txt::Pad(word, n);
}

// An overlay file read line by line, one line of which may be put back.
class OverlayFile {
 public:
  OverlayFile() = default;
  OverlayFile(const OverlayFile&) = delete;
  OverlayFile& operator=(const OverlayFile&) = delete;
  ~OverlayFile() {
    if (in_ != nullptr) std::fclose(in_);
  }
  // Only a regular file is read, the one found regular once open: a FIFO would be waited
  // on (ESC is not looked at while a plot is drawn) and a device might never end.
  bool Open(const std::string& name) {
    in_ = OpenRegularFile(name, "rb");
    return in_ != nullptr;
  }
  // The next line without its line end; false at the end of the file or on a read error.
  bool Next(std::string& line) {
    if (held_) {
      held_ = false;
      line = last_;
      return true;
    }
    last_.clear();
    int c = 0;
    while ((c = std::getc(in_)) != EOF && c != '\n') last_.push_back(static_cast<char>(c));
    if (c == EOF && (last_.empty() || std::ferror(in_) != 0)) return false;
    if (!last_.empty() && last_.back() == '\r') last_.pop_back();
    line = last_;
    return true;
  }
  // The line last read is read again next.
  void PutBack() { held_ = true; }

 private:
  std::FILE* in_ = nullptr;
  std::string last_;
  bool held_ = false;
};

enum class Got { Ok, End, Bad };

Got Int(OverlayFile& f, int32_t& v) {
  std::string line;
  if (!f.Next(line)) return Got::End;
  return FreeInt(line, v) ? Got::Ok : Got::Bad;
}
Got Num(OverlayFile& f, double& v) {
  std::string line;
  if (!f.Next(line)) return Got::End;
  return FreeReals(line, &v, 1) ? Got::Ok : Got::Bad;
}
bool Skip(OverlayFile& f) {
  std::string line;
  return f.Next(line);
}

struct Point {
  double x = 0, y = 0;
};

// The drawing's coordinates as they arrive, put into their slots, and the plot point.
class DxfSlots {
 public:
  // axis 0 X, 1 Y, 2 Z.
  void Put(int axis, double v) {
    const int32_t s = plset.ovaxis[axis];
    if (s >= 1 && s <= 3) slot_[s - 1] = v;
  }
  Point Plot() const {
    return {(slot_[0] + plset.ovoff[0]) * plset.ovscl[0], (slot_[1] + plset.ovoff[1]) * plset.ovscl[1]};
  }

 private:
  double slot_[3] = {0, 0, 0};
};

// X, the line of code 20 passed over, Y.
bool ReadXY(OverlayFile& f, DxfSlots& s) {
  double x = 0, y = 0;
  if (Num(f, x) != Got::Ok || !Skip(f) || Num(f, y) != Got::Ok) return false;
  s.Put(0, x);
  s.Put(1, y);
  return true;
}

// Passes over code-value pairs until a code in [lo, hi]; false at the end or on a bad code.
bool SeekCode(OverlayFile& f, int32_t lo, int32_t hi, int32_t& code) {
  for (;;) {
    if (Int(f, code) != Got::Ok) return false;
    if (code >= lo && code <= hi) return true;
    if (!Skip(f)) return false;
  }
}

enum class Entity { End, Polyline, ClosedPolyline, Line, LwPolyline };

// The next entity of the file.
Entity DXFNEXT(OverlayFile& f) {
  std::string line;
  while (f.Next(line)) {
    if (Head(line, "POLYLINE", 10)) {
      while (f.Next(line)) {
        if (Head(line, "VERTEX", 10)) {
          f.PutBack();
          return Entity::Polyline;
        }
        int32_t code = 0;
        if (FreeInt(line.substr(0, std::min<size_t>(line.size(), 7)), code) && code == 70) {
          int32_t flags = 0;
          if (Int(f, flags) != Got::Ok) return Entity::End;
          return flags % 2 != 0 ? Entity::ClosedPolyline : Entity::Polyline;
        }
      }
      return Entity::End;
    }
    if (Head(line, "LINE", 10)) return Entity::Line;
    if (Head(line, "LWPOLYLINE", 10)) return Entity::LwPolyline;
    if (Head(line, "EOF", 10)) return Entity::End;
  }
  return Entity::End;
}

enum class Vertex { Point, SeqEnd, Fail };

// One POLYLINE vertex, or the SEQEND that ends the polyline.
Vertex DXFPLVX(OverlayFile& f, DxfSlots& s, Point& p) {
  std::string line;
  for (;;) {
    if (!f.Next(line)) return Vertex::Fail;
    if (Head(line, "VERTEX", 8)) break;
    if (Head(line, "SEQEND", 8)) return Vertex::SeqEnd;
  }
  int32_t code = 0;
  if (!SeekCode(f, 10, 19, code) || !ReadXY(f, s)) return Vertex::Fail;
  // A Z when code 30 follows; the file may end after the point.
  const Got g = Int(f, code);
  if (g == Got::Bad) return Vertex::Fail;
  if (g == Got::Ok && code == 30) {
    double z = 0;
    if (Num(f, z) != Got::Ok) return Vertex::Fail;
    s.Put(2, z);
  }
  p = s.Plot();
  return Vertex::Point;
}

// The LWPOLYLINE header: the vertex count and the closed flag; the code 10 of the first
// vertex is put back. False when no positive count came.
bool DXFLWHD(OverlayFile& f, int32_t& count, bool& closed) {
  int32_t flags = 0;
  bool counted = false;
  count = 0;
  for (;;) {
    int32_t code = 0;
    if (Int(f, code) != Got::Ok) return false;
    if (code == 10) {
      f.PutBack();
      break;
    }
    if (code == 70) {
      if (Int(f, flags) != Got::Ok) return false;
    } else if (code == 90) {
      if (Int(f, count) != Got::Ok) return false;
      counted = true;
    } else if (!Skip(f)) {
      return false;
    }
  }
  closed = flags % 2 != 0;
  return counted && count > 0;
}

// One LWPOLYLINE vertex. The code after it: 30 gives Z; 10 (the next vertex) and 0 (the
// next entity) are put back; any other has its value passed over.
bool DXFLWVX(OverlayFile& f, DxfSlots& s, Point& p) {
  int32_t code = 0;
  if (!SeekCode(f, 10, 10, code) || !ReadXY(f, s)) return false;
  const Got g = Int(f, code);
  if (g == Got::Bad) return false;
  if (g == Got::Ok) {
    if (code == 30) {
      double z = 0;
      if (Num(f, z) != Got::Ok) return false;
      s.Put(2, z);
    } else if (code == 10 || code == 0) {
      f.PutBack();
    } else {
      Skip(f);
    }
  }
  p = s.Plot();
  return true;
}

// Both ends of a LINE.
bool DXFLNRD(OverlayFile& f, DxfSlots& s, Point& a, Point& b) {
  int32_t code = 0;
  if (!SeekCode(f, 10, 40, code) || !ReadXY(f, s)) return false;
  if (Int(f, code) != Got::Ok) return false;
  if (code >= 30) {
    double z = 0;
    if (Num(f, z) != Got::Ok || !Skip(f)) return false;  // Z, then the code 11
    s.Put(2, z);
  }
  a = s.Plot();
  if (!ReadXY(f, s)) return false;
  const Got g = Int(f, code);
  if (g == Got::Bad) return false;
  if (g == Got::Ok && code >= 30) {
    double z = 0;
    if (Num(f, z) != Got::Ok) return false;
    s.Put(2, z);
  }
  b = s.Plot();
  return true;
}

void Join(Real* A, int32_t* IA, const Point& a, const Point& b) {
  PENPLOT(A, IA, a.x, a.y, kPenUp);
  PENPLOT(A, IA, b.x, b.y, kPenDown);
}

void Caption(Real* A, int32_t* IA, const char* text) {
  if (plmod.ialias != 0) LEGLINE(A, IA, plmod.aliastx, gks.ipncol, gks.ipnsty, 80);
  else LEGLINE(A, IA, txt::Pad(text, 27), gks.ipncol, gks.ipnsty, 27);
}

// Error 17 naming the file.
void AccessError(const std::string& name) { RAISEFILE(err::kFileAccess, name); }

void DrawPolyline(Real* A, int32_t* IA, OverlayFile& f, DxfSlots& s, bool closed) {
  Point first, prev;
  int32_t n = 0;
  for (;;) {
    Point p;
    const Vertex r = DXFPLVX(f, s, p);
    if (r == Vertex::Point) {
      if (n == 0) first = p;
      else Join(A, IA, prev, p);
      prev = p;
      ++n;
      if (ERRFLG()) return;
      continue;
    }
    if (r == Vertex::SeqEnd && closed && n >= 2) Join(A, IA, prev, first);
    return;
  }
}

void DrawLwPolyline(Real* A, int32_t* IA, OverlayFile& f, DxfSlots& s) {
  int32_t count = 0;
  bool closed = false;
  if (!DXFLWHD(f, count, closed)) return;
  Point first, prev;
  for (int32_t n = 0; n < count; ++n) {
    Point p;
    if (!DXFLWVX(f, s, p)) return;
    if (n == 0) first = p;
    else Join(A, IA, prev, p);
    prev = p;
    if (ERRFLG()) return;
  }
  if (closed && count >= 2) Join(A, IA, prev, first);
}

// A file name token at k into name: false with error 4 when there is none.
bool NameToken(Real* A, int32_t* IA, int k, std::string& name) {
  if (TOKEN(k).empty()) {
    tok.lstarg = k - 1;
    RAISE(err::kBadKeyword);
    return false;
  }
  STRARG(A, IA, k);
  const std::string text = txt::TrimRight(STRARGTXT());
  if (text.empty()) {
    tok.lstarg = k - 1;
    RAISE(err::kBadKeyword);
    return false;
  }
  name = text;
  return true;
}

// One segment of the user overlay on the current device.
void UserSegment(Real* A, int32_t* IA, double x1, double y1, double x2, double y2) {
  if (cdev.ipldev == kDevFrontEnd) {
    DEVPLOT(A, IA, x1, y1, kPenUp);
    DEVPLOT(A, IA, x2, y2, kPenDown);
    return;
  }
  if (scrf.igraph != 0) {
    bool visible = false, firstOut = false, secondIn = false;
    GRCLIP(x1, y1, x2, y2, visible, firstOut, secondIn);
    if (!visible) return;
    PENPLOT(A, IA, (x1 - gtr.dxmin) * gtr.sxs + gtr.gx0, (y1 - gtr.dymin) * gtr.sys + gtr.gy0, kPenUp);
    PENPLOT(A, IA, (x2 - gtr.dxmin) * gtr.sxs + gtr.gx0, (y2 - gtr.dymin) * gtr.sys + gtr.gy0, kPenDown);
    return;
  }
  PENPLOT(A, IA, x1, y1, kPenUp);
  PENPLOT(A, IA, x2, y2, kPenDown);
}

// A line that names a new polyline: its first non-blank character is a letter or '_'.
bool NameLine(std::string_view line) {
  for (char c : line) {
    if (Blank(c)) continue;
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  }
  return false;
}

}  // namespace

bool FreeInt(std::string_view line, int32_t& v) {
  const auto items = Items(line, 1);
  long long n = 0;
  if (items.size() != 1 || items[0].empty() || !ff::ReadInt(items[0], n)) return false;
  if (n < INT32_MIN || n > INT32_MAX) return false;
  v = static_cast<int32_t>(n);
  return true;
}

bool FreeReals(std::string_view line, double* v, int n) {
  const auto items = Items(line, static_cast<size_t>(n));
  if (items.size() != static_cast<size_t>(n)) return false;
  for (int i = 0; i < n; ++i) {
    double d = 0;
    if (items[i].empty() || !ff::ReadReal(items[i], d) || !std::isfinite(d)) return false;
    v[i] = d;
  }
  return true;
}

void OVDXFOPT(Real* A, int32_t* IA, int& k) {
  for (;;) {
    const int t = k + 1;
    if (TOKEN(t).empty()) break;
    int n = 0;
    KWMATCH(kDxfOptionWords, t, n);
    const bool word = tok.badtok == 0;
    tok.badtok = 0;
    tok.nomore = 0;
    if (!word) break;
    k = t;
    if (n <= 6) {
      for (int a = 0; a < 3; ++a) plset.ovaxis[a] = kAxisSlots[n - 1][a];
    } else if (n <= 10) {
      double v = 0;
      if (GETREAL(A, IA, k + 1, v) != 0) {
        tok.badtok = 0;
        tok.nomore = 0;
        tok.lstarg = k;
        RAISE(err::kBadKeyword);
        return;
      }
      ++k;
      if (n == 7) plset.ovoff[0] = v;
      else if (n == 8) plset.ovoff[1] = v;
      else if (n == 9) plset.ovscl[0] = v;
      else plset.ovscl[1] = v;
    } else if (n == 11) {
      for (int a = 0; a < 3; ++a) plset.ovaxis[a] = a + 1;
      plset.ovoff[0] = plset.ovoff[1] = 0;
      plset.ovscl[0] = plset.ovscl[1] = 1;
    } else {
      std::string name;
      if (!NameToken(A, IA, k + 1, name)) return;
      ++k;
      plset.dxffil = name;
    }
  }
}

void OVUSROPT(Real* A, int32_t* IA, int& k) {
  for (;;) {
    const int t = k + 1;
    if (TOKEN(t).empty()) break;
    int n = 0;
    KWMATCH("filename %", t, n);
    const bool word = tok.badtok == 0;
    tok.badtok = 0;
    tok.nomore = 0;
    if (!word) break;
    k = t;
    if (TOKEN(k + 1).empty()) {
      plset.ovrfil = kOverlayDefault;
      break;
    }
    std::string name;
    if (!NameToken(A, IA, k + 1, name)) return;
    ++k;
    plset.ovrfil = name;
  }
}

void OVDXFNAM(Real* A, int32_t* IA, int32_t& k) {
  if (ERRFLG()) return;
  std::string name;
  if (!NameToken(A, IA, k + 1, name)) return;
  ++k;
  plset.dxffil = name;
}

void OVDXF(Real* A, int32_t* IA) {
  if (ERRFLG()) return;
  Caption(A, IA, "DXF overlay");
  if (ERRFLG()) return;
  const std::string name = plset.dxffil.empty() ? kDxfDefault : plset.dxffil;
  OverlayFile f;
  if (!f.Open(name)) {
    AccessError(name);
    return;
  }
  DxfSlots s;
  while (!ERRFLG()) {
    const Entity e = DXFNEXT(f);
    if (e == Entity::End) return;
    if (e == Entity::Polyline || e == Entity::ClosedPolyline) {
      DrawPolyline(A, IA, f, s, e == Entity::ClosedPolyline);
    } else if (e == Entity::LwPolyline) {
      DrawLwPolyline(A, IA, f, s);
    } else {
      Point a, b;
      if (DXFLNRD(f, s, a, b)) Join(A, IA, a, b);
    }
  }
}

void OVUSER(Real* A, int32_t* IA) {
  if (ERRFLG()) return;
  Caption(A, IA, "User defined overlay");
  if (ERRFLG()) return;
  const std::string name = plset.ovrfil.empty() ? kOverlayDefault : plset.ovrfil;
  // A user overlay that cannot be read draws nothing and is no error.
  OverlayFile f;
  if (!f.Open(name)) return;
  bool started = false;
  double px = 0, py = 0;
  std::string line;
  while (!ERRFLG() && f.Next(line)) {
    double v[2] = {0, 0};
    if (NameLine(line) || !FreeReals(line, v, 2)) {
      started = false;
      continue;
    }
    if (started) UserSegment(A, IA, px, py, v[0], v[1]);
    px = v[0];
    py = v[1];
    started = true;
  }
}
