// The binary and text save files: an image to a file and a file, checked throughout, to an
// image.
#include "state/savefile.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <sys/stat.h>

#include "fmt/format.h"
#include "frame/errcodes.h"
#include "frame/fieldfmt.h"
#include "frame/listread.h"
#include "frame/mainarray.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/text.h"
#include "models/hystdamp.h"
#include "models/plugin.h"
#include "models/hyssav.h"
#include "models/saverec.h"

namespace {

constexpr std::string_view kHeaderText = "This is a save file from MURA ";
constexpr char kOwnLetter = kDoubleBuild ? 'D' : 'S';
constexpr int kOtherBuildError = kDoubleBuild ? err::kSavedSingle : err::kSavedDouble;
constexpr int kBad = err::kFileAccess;
constexpr size_t kRealBytes = sizeof(Real);
constexpr size_t kScalarBytes = 6 * kRealBytes + 16 * 4;
constexpr size_t kListBytes = 41 * 4 + 20 * kRealBytes;

uint32_t Crc32(uint32_t crc, const void* data, size_t n) {
  static const auto table = [] {
    std::unique_ptr<uint32_t[]> t(new uint32_t[256]);
    for (uint32_t k = 0; k < 256; ++k) {
      uint32_t c = k;
      for (int b = 0; b < 8; ++b) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[k] = c;
    }
    return t;
  }();
  const auto* p = static_cast<const unsigned char*>(data);
  crc = ~crc;
  for (size_t k = 0; k < n; ++k) crc = table[(crc ^ p[k]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// The parameter block as its record of kGpbWords words.
std::string BlockRecord(const GlobalParameterBlock& g) {
  std::string r(static_cast<size_t>(kGpbWords) * 4, '\0');
  std::memcpy(r.data(), &g, kGpbBytes);
  return r;
}

void ReadBlock(const std::string& r, GlobalParameterBlock& g) { std::memcpy(&g, r.data(), kGpbBytes); }

// Bytes of one record, put and got in order.
struct Bytes {
  std::string b;
  template <class T>
  void Put(T v) {
    b.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  void PutReal(double v) { Put(static_cast<Real>(v)); }
  void PutText(std::string_view s, size_t n) { b += txt::Pad(s, n); }
};

struct Cursor {
  const std::string& b;
  size_t p = 0;
  template <class T>
  T Get() {
    T v;
    std::memcpy(&v, b.data() + p, sizeof v);
    p += sizeof v;
    return v;
  }
  double GetReal() { return Get<Real>(); }
  bool GetLogical() { return Get<int32_t>() != 0; }
};

std::string ScalarRecord(const SaveImage& im) {
  Bytes r;
  r.PutReal(im.hbm);
  r.PutReal(im.hbs);
  for (int32_t v : {im.hsopen, im.ihsnum, im.ihspnt, im.build[0], im.build[1], im.build[2],
                    im.relknd, im.hslast, im.hnstep, im.nhist, im.hsbase, im.nscan, im.ncontr,
                    im.ia3pg})
    r.Put(v);
  r.PutReal(im.pltcoh);
  r.PutReal(im.pltfri);
  r.PutReal(im.pltten);
  r.Put(im.iscan);
  r.PutReal(im.ucs);
  r.Put(im.ncwrit);
  return r.b;
}

void ReadScalars(const std::string& b, SaveImage& im) {
  Cursor c{b};
  im.hbm = c.GetReal();
  im.hbs = c.GetReal();
  for (int32_t* v : {&im.hsopen, &im.ihsnum, &im.ihspnt, &im.build[0], &im.build[1],
                     &im.build[2], &im.relknd, &im.hslast, &im.hnstep, &im.nhist, &im.hsbase,
                     &im.nscan, &im.ncontr, &im.ia3pg})
    *v = c.Get<int32_t>();
  im.pltcoh = c.GetReal();
  im.pltfri = c.GetReal();
  im.pltten = c.GetReal();
  im.iscan = c.Get<int32_t>();
  im.ucs = c.GetReal();
  im.ncwrit = c.Get<int32_t>();
}

std::string ListRecord(const SaveImage& im) {
  Bytes r;
  for (int32_t v : im.italcl) r.Put(v);
  for (int32_t v : im.scanId) r.Put(v);
  for (const auto& a : im.scanXy)
    for (Real v : a) r.Put(v);
  r.Put(im.iscan);
  r.Put(im.nscan);
  for (int32_t v : im.ifilcol) r.Put(v);
  return r.b;
}

void ReadLists(const std::string& b, SaveImage& im) {
  Cursor c{b};
  for (int32_t& v : im.italcl) v = c.Get<int32_t>();
  for (int32_t& v : im.scanId) v = c.Get<int32_t>();
  for (auto& a : im.scanXy)
    for (Real& v : a) v = c.Get<Real>();
  im.iscan = c.Get<int32_t>();
  im.nscan = c.Get<int32_t>();
  for (int32_t& v : im.ifilcol) v = c.Get<int32_t>();
}

std::string HeaderText(const SaveImage& im) {
  std::string h = im.stateName.empty() ? "-" : "+";
  h += kHeaderText;
  h += kPrecisionWord;
  h += " " + ff::F(im.version, 4, 2) + ":" + ff::I(im.build[0], 3, 3) + "-B" +
       ff::I(im.build[1], 3, 3) + "-A" + ff::I(im.build[2], 3, 3);
  return txt::Pad(h, sav::kHeaderLen);
}

// The version check of RESTORE: the tenths must agree.
bool SameVersion(double v) {
  return static_cast<int64_t>(v * 10.0) == static_cast<int64_t>(prg.vernum * 10.0);
}

// The memory check: the model must fit the main array of this program.
bool Fits(int32_t mfree) {
  if (mfree <= marr.mainsz) return true;
  const int64_t kb = static_cast<int64_t>(mfree - marr.mainsz) * kBytesPerEntry / 1000 + 1;
  PAGEBLNK();
  PAGELINE(" *** This file needs " + ff::I(kb, 5) + "Kb more memory to restart ");
  PAGELINE("     Remove memory-resident programs or device drivers");
  return false;
}

// Reads hysteresis values back in the order of the objects, and checks that the values
// make exactly the counted objects and that the counted zones agree with the model read.
class ValueReader : public SaveRecordIo {
 public:
  explicit ValueReader(const std::vector<SaveValue>& v) : v_(v) {}
  int WriteInt(int32_t) override { return 1; }
  int WriteDouble(double) override { return 1; }
  int ReadInt(int32_t& x) override {
    if (p_ >= v_.size() || !v_[p_].isInt) return 1;
    x = v_[p_++].i;
    return 0;
  }
  int ReadDouble(double& x) override {
    if (p_ >= v_.size() || v_[p_].isInt) return 1;
    x = v_[p_++].d;
    return 0;
  }
  bool AllUsed() const { return p_ == v_.size(); }
  int64_t Left() const override { return static_cast<int64_t>(v_.size() - p_); }

 private:
  const std::vector<SaveValue>& v_;
  size_t p_ = 0;
};

// Checks that hold for both forms once everything is read.
// The plug-in zone states: per zone identifier, second integer, nD, nI, the reals, the
// integers and the state bits; every count checked against what is left.
bool DllStatesConsistent(const SaveImage& im) {
  if (im.plugins < 0 || DllZoneCount(im.iview.data(), im.block) != im.plugins) return false;
  if (im.plugins == 0) return im.dll.empty();
  ValueReader io(im.dll);
  for (int32_t z = 0; z < im.plugins; ++z) {
    int32_t id = 0, second = 0, nd = 0, ni = 0, bits = 0;
    if (io.ReadInt(id) || io.ReadInt(second) || io.ReadInt(nd) || io.ReadInt(ni)) return false;
    if (nd < 0 || ni < 0 || static_cast<int64_t>(nd) + ni >= io.Left()) return false;
    double d = 0;
    for (int32_t k = 0; k < nd; ++k)
      if (io.ReadDouble(d)) return false;
    for (int32_t k = 0; k < ni; ++k)
      if (io.ReadInt(second)) return false;
    if (io.ReadInt(bits)) return false;
  }
  return io.AllUsed();
}

bool Consistent(const SaveImage& im) {
  if (!DllStatesConsistent(im) || im.nobj < 0) return false;
  if (HystObjectCount(im.iview.data(), im.block) != im.nobj) return false;
  ValueReader io(im.hyst);
  for (int32_t k = 0; k < im.nobj; ++k) {
    HystDamping trial;
    if (trial.Read(io)) return false;
  }
  return io.AllUsed();
}

// --- Binary records ---

class RecordWriter {
 public:
  explicit RecordWriter(std::FILE* f) : f_(f) {}
  void Record(const void* p, size_t n) {
    const uint32_t len = static_cast<uint32_t>(n);
    Put(&len, 4);
    Put(p, n);
    Put(&len, 4);
  }
  void Record(const std::string& s) { Record(s.data(), s.size()); }
  template <class T>
  void Value(T v) {
    Record(&v, sizeof v);
  }
  void Checksum() {
    const uint32_t c = crc_;
    Value(c);
  }
  bool Ok() const { return ok_; }

 private:
  void Put(const void* p, size_t n) {
    if (ok_ && n > 0 && std::fwrite(p, 1, n, f_) != n) ok_ = false;
    crc_ = Crc32(crc_, p, n);
  }
  std::FILE* f_;
  uint32_t crc_ = 0;
  bool ok_ = true;
};

class RecordReader {
 public:
  RecordReader(std::FILE* f, uint64_t size) : f_(f), left_(size) {}
  // The length of the next record, read and checked against the bytes left.
  bool Length(uint32_t& n) {
    if (!Raw(&n, 4)) return false;
    return static_cast<uint64_t>(n) + 4 <= left_;
  }
  // One record of exactly n bytes.
  bool Record(void* p, size_t n) {
    uint32_t len = 0;
    if (!Length(len) || len != n) return false;
    return Rest(p, n);
  }
  bool Record(std::string& s, size_t n) {
    uint32_t len = 0;
    if (!Length(len) || len != n) return false;
    s.resize(n);
    return Rest(s.data(), n);
  }
  template <class T>
  bool Value(T& v) {
    return Record(&v, sizeof v);
  }
  // The body and closing length of a record whose length n was read.
  bool Rest(void* p, size_t n) {
    uint32_t close = 0;
    return Raw(p, n) && Raw(&close, 4) && close == n;
  }
  uint64_t Left() const { return left_; }
  uint32_t Crc() const { return crc_; }

 private:
  bool Raw(void* p, size_t n) {
    if (n > left_ || std::fread(p, 1, n, f_) != n) return false;
    left_ -= n;
    crc_ = Crc32(crc_, p, n);
    return true;
  }
  std::FILE* f_;
  uint64_t left_;
  uint32_t crc_ = 0;
};

// Bytes a record of n bytes takes in the file.
constexpr uint64_t Framed(uint64_t n) { return n + 8; }

}  // namespace

int WriteSaveFile(std::FILE* f, const SaveImage& im) {
  RecordWriter w(f);
  w.Record(HeaderText(im));
  if (!im.stateName.empty()) w.Record(txt::Pad(im.stateName, sav::kNameLen));
  w.Value(static_cast<Real>(im.version));
  w.Record(txt::Pad(im.title, sav::kTitleLen) + txt::Pad(im.date, sav::kDateLen));
  w.Record(BlockRecord(im.block));
  w.Record(ScalarRecord(im));
  w.Record(ListRecord(im));
  if (im.hsopen)
    for (Real v : im.samples) w.Value(v);
  const size_t n = im.iview.size() - 1;
  w.Record(im.iview.data() + 1, n * 4);
  if (kDoubleBuild) w.Record(im.rview.data() + 1, n * kRealBytes);
  auto values = [&w](const std::vector<SaveValue>& vals) {
    w.Value(static_cast<int32_t>(vals.size()));
    for (const SaveValue& v : vals) {
      if (v.isInt) w.Value(v.i);
      else w.Value(v.d);
    }
  };
  w.Value(im.plugins);
  if (im.plugins > 0) values(im.dll);
  w.Value(im.nobj);
  values(im.hyst);
  w.Checksum();
  return w.Ok() ? 0 : kBad;
}

int ReadSaveFile(std::FILE* f, SaveImage& im) {
  struct stat st {};
  if (fstat(fileno(f), &st) != 0) return kBad;
  RecordReader r(f, static_cast<uint64_t>(st.st_size));
  std::string header;
  if (!r.Record(header, sav::kHeaderLen)) return kBad;
  if ((header[0] != '+' && header[0] != '-') || header.compare(1, kHeaderText.size(), kHeaderText) != 0)
    return kBad;
  const char letter = header[31];
  if (letter != 'D' && letter != 'S') return kBad;
  if (letter != kOwnLetter) return kOtherBuildError;
  if (header[0] == '+') {
    if (!r.Record(im.stateName, sav::kNameLen)) return kBad;
    im.stateName = txt::TrimRight(im.stateName);
  }
  Real version = 0;
  if (!r.Value(version)) return kBad;
  im.version = version;
  if (!SameVersion(im.version)) {
    PAGELINE(std::string(13, ' ') + "File from Version " + ff::F(im.version, 4, 2));
    return err::kOtherVersion;
  }
  std::string td;
  if (!r.Record(td, sav::kTitleLen + sav::kDateLen)) return kBad;
  im.title = td.substr(0, sav::kTitleLen);
  im.date = td.substr(sav::kTitleLen);
  std::string rec;
  if (!r.Record(rec, static_cast<size_t>(kGpbWords) * 4)) return kBad;
  ReadBlock(rec, im.block);
  if (!r.Record(rec, kScalarBytes)) return kBad;
  ReadScalars(rec, im);
  if (!r.Record(rec, kListBytes)) return kBad;
  ReadLists(rec, im);
  const int64_t mfree = im.block.mp.mfree;
  if (mfree < 1 || (im.hsopen != 0 && im.hsopen != 1) || im.hslast < 0) return kBad;
  if (!Fits(im.block.mp.mfree)) return err::kMemory;
  if (im.hsopen) {
    if (static_cast<uint64_t>(im.hslast) * Framed(kRealBytes) > r.Left()) return kBad;
    im.samples.resize(static_cast<size_t>(im.hslast));
    for (Real& v : im.samples)
      if (!r.Value(v)) return kBad;
  }
  const uint64_t viewBytes = static_cast<uint64_t>(mfree) * (kDoubleBuild ? 4 + kRealBytes : 4);
  if (viewBytes > r.Left()) return kBad;
  im.iview.assign(static_cast<size_t>(mfree) + 1, 0);
  if (!r.Record(im.iview.data() + 1, static_cast<size_t>(mfree) * 4)) return kBad;
  if (kDoubleBuild) {
    im.rview.assign(static_cast<size_t>(mfree) + 1, 0);
    if (!r.Record(im.rview.data() + 1, static_cast<size_t>(mfree) * kRealBytes)) return kBad;
  }
  // A count, checked against the bytes left before anything is allocated, then the values.
  auto values = [&r](std::vector<SaveValue>& vals) {
    int32_t n = 0;
    if (!r.Value(n) || n < 0 || static_cast<uint64_t>(n) * Framed(4) > r.Left()) return false;
    vals.resize(static_cast<size_t>(n));
    for (SaveValue& v : vals) {
      uint32_t len = 0;
      if (!r.Length(len)) return false;
      if (len == 4) {
        v.isInt = true;
        if (!r.Rest(&v.i, 4)) return false;
      } else if (len == 8) {
        v.isInt = false;
        if (!r.Rest(&v.d, 8)) return false;
      } else {
        return false;
      }
    }
    return true;
  };
  if (!r.Value(im.plugins) || im.plugins < 0) return kBad;
  if (im.plugins > 0 && !values(im.dll)) return kBad;
  if (!r.Value(im.nobj) || !values(im.hyst)) return kBad;
  const uint32_t crc = r.Crc();
  uint32_t saved = 0;
  if (!r.Value(saved) || saved != crc || r.Left() != 0) return kBad;
  return Consistent(im) ? 0 : kBad;
}

// --- Text form ---

void XFENC(int32_t word, char text[6]) {
  const auto w = static_cast<uint32_t>(word);
  for (int k = 0; k < 5; ++k) text[k] = static_cast<char>(((w >> (6 * k)) & 63) + 32);
  text[5] = static_cast<char>(((w >> 30) & 3) + 32);
}

void XFDEC(int32_t& word, const char text[6]) {
  uint32_t w = static_cast<uint32_t>(text[5] - 32) & 3;
  for (int k = 4; k >= 0; --k) w = (w << 6) + (static_cast<uint32_t>(text[k] - 32) & 63);
  word = static_cast<int32_t>(w);
}

std::string XFWORDS(const int32_t* words, int32_t n) {
  std::string out;
  char t[6];
  for (int32_t k = 0; k < n; ++k) {
    XFENC(words[k], t);
    out.append(t, 6);
    if (k % 12 == 11 || k == n - 1) out += '\n';
  }
  return out;
}

namespace {

// n words from the bytes at p.
std::string Words(const void* p, size_t n) {
  std::vector<int32_t> w(n);
  if (n > 0) std::memcpy(w.data(), p, n * 4);
  return XFWORDS(w.data(), static_cast<int32_t>(n));
}

// The check of the text form covers each line without its trailing blanks and its end.
uint32_t LineCrc(uint32_t crc, std::string_view line) {
  const std::string t = txt::TrimRight(line);
  return Crc32(Crc32(crc, t.data(), t.size()), "\n", 1);
}

// The shortest text that reads back to the same value of the build's width.
std::string Exact(double v) { return fmt::format("{}", static_cast<Real>(v)); }

class TextReader {
 public:
  explicit TextReader(std::FILE* f) : f_(f) {}
  bool Line(std::string& s) {
    s.clear();
    int c;
    while ((c = std::fgetc(f_)) != EOF && c != '\n') s += static_cast<char>(c);
    if (c == EOF && s.empty()) return false;
    if (!s.empty() && s.back() == '\r') s.pop_back();
    crc_ = LineCrc(crc_, s);
    return true;
  }
  uint32_t Crc() const { return crc_; }
  // n words from word lines; a short line reads as blanks.
  bool Words(int32_t* out, int64_t n) {
    std::string s;
    for (int64_t k = 0; k < n; k += 12) {
      if (!Line(s)) return false;
      const int64_t m = std::min<int64_t>(12, n - k);
      if (static_cast<int64_t>(s.size()) > 6 * m) return false;
      s.resize(static_cast<size_t>(6 * m), ' ');
      for (char ch : s)
        if (ch < 32 || ch > 95) return false;
      for (int64_t q = 0; q < m; ++q) XFDEC(out[k + q], s.data() + 6 * q);
    }
    return true;
  }
  // n words into the bytes at p.
  bool Into(void* p, size_t n) {
    std::vector<int32_t> w(n);
    if (!Words(w.data(), static_cast<int64_t>(n))) return false;
    if (n > 0) std::memcpy(p, w.data(), n * 4);
    return true;
  }

 private:
  std::FILE* f_;
  uint32_t crc_ = 0;
};

// The blank-separated fields of a line.
std::vector<std::string> Fields(const std::string& s) {
  std::vector<std::string> out;
  size_t p = 0;
  while (p < s.size()) {
    while (p < s.size() && (s[p] == ' ' || s[p] == ',')) ++p;
    size_t e = p;
    while (e < s.size() && s[e] != ' ' && s[e] != ',') ++e;
    if (e > p) out.push_back(s.substr(p, e - p));
    p = e;
  }
  return out;
}

template <class T>
bool Parse(const std::string& s, T& v) {
  const char* end = s.data() + s.size();
  auto r = std::from_chars(s.data(), end, v);
  return r.ec == std::errc() && r.ptr == end;
}

// The n items of a list-directed record of the file; an empty text is a null value.
bool ListValues(TextReader& r, size_t n, std::vector<std::string>& out) {
  return ff::ReadListRecord([&r](std::string& s) { return r.Line(s); }, n, out);
}

// A list-directed real of the file, rounded once to the build's width.
bool ListReal(const std::string& s, double& v) {
  Real x = 0;
  if (!ff::ReadListReal(s, x)) return false;
  v = x;
  return true;
}

// One save value as a line: "I n", or "D " and the real's two words encoded.
std::string TextValue(const SaveValue& v) {
  if (v.isInt) return fmt::format("I {}\n", v.i);
  int32_t w[2];
  std::memcpy(w, &v.d, 8);
  char c[12];
  XFENC(w[0], c);
  XFENC(w[1], c + 6);
  return "D " + std::string(c, 12) + "\n";
}

bool ParseTextValue(const std::string& s, SaveValue& x) {
  if (s.size() < 3 || s[1] != ' ') return false;
  if (s[0] == 'I') {
    x.isInt = true;
    return Parse(s.substr(2), x.i);
  }
  if (s[0] != 'D' || s.size() != 14) return false;
  x.isInt = false;
  int32_t w[2];
  for (size_t k = 2; k < 14; ++k)
    if (s[k] < 32 || s[k] > 95) return false;
  XFDEC(w[0], s.data() + 2);
  XFDEC(w[1], s.data() + 8);
  std::memcpy(&x.d, w, 8);
  return true;
}

std::string SizesLine(const SaveImage& im) {
  return fmt::format("MURA {} {} {} {} {} {} {} {} {} {}", kPrecisionWord, im.build[0],
                     im.build[1], im.build[2], im.relknd, kGpbWords, im.block.mp.mfree, im.hslast,
                     im.nobj, im.hyst.size());
}

}  // namespace

std::string WriteTextSave(const SaveImage& im) {
  std::string t = " " + Exact(im.version) + "\n";
  t += SizesLine(im) + "\n";
  t += txt::Pad(im.title, sav::kTitleLen) + "\n";
  t += txt::Pad(im.date, sav::kDateLen) + "\n";
  t += Words(BlockRecord(im.block).data(), kGpbWords);
  t += fmt::format(" {} {} {} {} {} 0 {} {} {} {} {} {} {} {} {} {} {}\n", Exact(im.hbm),
                   Exact(im.hbs), im.ihsnum, im.ihspnt, im.build[0], im.hslast, im.hnstep,
                   im.nhist, im.hsbase, im.nscan, im.ncontr, Exact(im.pltcoh), Exact(im.pltfri),
                   Exact(im.pltten), Exact(im.ucs), im.ncwrit);
  for (int32_t l : {im.hsopen, im.ia3pg, im.iscan}) t += ff::I(l != 0 ? 1 : 0, 2) + "\n";
  t += Words(im.italcl, sav::kTalocall);
  t += Words(im.ifilcol, sav::kFillColours);
  t += Words(im.scanId, sav::kScan);
  // Five words of each coordinate array (in mura its first two and a half reals).
  for (const auto& a : im.scanXy) t += Words(a, sav::kScan);
  if (im.hsopen)
    for (Real v : im.samples) t += " " + Exact(v) + "\n";
  const int32_t mfree = im.block.mp.mfree;
  t += Words(im.iview.data() + 1, static_cast<size_t>(mfree));
  if (kDoubleBuild) t += Words(im.rview.data() + 1, static_cast<size_t>(mfree) * kRealBytes / 4);
  t += fmt::format(" {}\n", im.plugins);
  if (im.plugins > 0) t += fmt::format(" {}\n", im.dll.size());
  for (const SaveValue& v : im.dll) t += TextValue(v);
  for (const SaveValue& v : im.hyst) t += TextValue(v);
  uint32_t crc = 0;
  for (size_t b = 0; b < t.size();) {
    const size_t e = t.find('\n', b);
    crc = LineCrc(crc, std::string_view(t).substr(b, e - b));
    b = e + 1;
  }
  t += fmt::format("CHECK {:08x}\n", crc);
  return t;
}

namespace {

// Items 5 to 7 of the text form, common to both layouts: the scalars record, the three
// logical lines and the word lines of the lists. A null value in the scalars leaves the
// image's value when keepNulls (the plain layout, whose image holds the program's state);
// otherwise it refuses the file.
bool ReadTextScalarsAndLists(TextReader& r, SaveImage& im, bool keepNulls) {
  std::string s;
  std::vector<std::string> z;
  if (!ListValues(r, 17, z)) return false;
  auto real = [&](const std::string& t, double& x) {
    return t.empty() ? keepNulls : ListReal(t, x);
  };
  auto integer = [&](const std::string& t, int32_t& x) {
    return t.empty() ? keepNulls : ff::ReadListInt(t, x);
  };
  int32_t reserved = 0;
  int32_t* ints[] = {&im.ihsnum, &im.ihspnt, &im.build[0], &reserved, &im.hslast, &im.hnstep,
                     &im.nhist,  &im.hsbase, &im.nscan,    &im.ncontr};
  if (!real(z[0], im.hbm) || !real(z[1], im.hbs)) return false;
  for (int k = 0; k < 10; ++k)
    if (!integer(z[2 + k], *ints[k])) return false;
  if (!real(z[12], im.pltcoh) || !real(z[13], im.pltfri) || !real(z[14], im.pltten) ||
      !real(z[15], im.ucs) || !integer(z[16], im.ncwrit))
    return false;
  if (im.hslast < 0) return false;
  for (int32_t* l : {&im.hsopen, &im.ia3pg, &im.iscan}) {
    int32_t x = 0;
    if (!r.Line(s) || !Parse(txt::Trim(s), x)) return false;
    *l = x == 1 ? 1 : 0;
  }
  if (!r.Into(im.italcl, sav::kTalocall) || !r.Into(im.ifilcol, sav::kFillColours) ||
      !r.Into(im.scanId, sav::kScan))
    return false;
  for (auto& a : im.scanXy)
    if (!r.Into(a, sav::kScan)) return false;
  return true;
}

// Item 8: the samples, one list-directed real a record; a sample has no value to keep, so
// a null refuses the file.
bool ReadTextSamples(TextReader& r, SaveImage& im, uint64_t size) {
  if (!im.hsopen) return true;
  if (static_cast<uint64_t>(im.hslast) * 2 > size) return false;
  im.samples.resize(static_cast<size_t>(im.hslast));
  std::vector<std::string> v;
  for (Real& x : im.samples) {
    double d = 0;
    if (!ListValues(r, 1, v) || !ListReal(v[0], d)) return false;
    x = static_cast<Real>(d);
  }
  return true;
}

// A file in the plain layout: after the version, the title, the date, the first
// kTextBlockWords words of the parameter block, items 5 to 8 and the integer view of
// entries 1 to mfree (the mfree of the block just read). Everything else is the program's
// own: base fills the image from the program first.
int ReadPlainText(TextReader& r, const std::string& titleLine, SaveImage& im, uint64_t size,
                  const TextBase& base) {
  if (titleLine.size() > sav::kTitleLen) return kBad;
  std::string s;
  if (!r.Line(s) || s.size() > sav::kDateLen) return kBad;
  const std::string date = txt::Pad(s, sav::kDateLen);
  int32_t words[sav::kTextBlockWords];
  if (!r.Words(words, sav::kTextBlockWords)) return kBad;
  const int32_t mfree = words[gpbw::MFREE];
  if (mfree < 1) return kBad;
  if (!Fits(mfree)) return err::kMemory;
  const double version = im.version;
  if (!base || !base(im, mfree)) return kBad;
  im.version = version;
  im.stateName.clear();
  im.title = txt::Pad(titleLine, sav::kTitleLen);
  im.date = date;
  std::memcpy(static_cast<void*>(&im.block), words, sizeof words);
  if (!ReadTextScalarsAndLists(r, im, true) || !ReadTextSamples(r, im, size)) return kBad;
  if ((static_cast<uint64_t>(mfree) + 11) / 12 > size) return kBad;
  im.iview.assign(static_cast<size_t>(mfree) + 1, 0);
  if (!r.Words(im.iview.data() + 1, mfree)) return kBad;
  while (r.Line(s))
    if (!txt::Trim(s).empty()) return kBad;
  return Consistent(im) ? 0 : kBad;
}

}  // namespace

int ReadTextSave(std::FILE* f, SaveImage& im, const TextBase& base) {
  struct stat st {};
  if (fstat(fileno(f), &st) != 0) return kBad;
  const auto size = static_cast<uint64_t>(st.st_size);
  TextReader r(f);
  std::string s;
  std::vector<std::string> v;
  // The version, list-directed; a null has no version to keep.
  if (!ListValues(r, 1, v) || !ListReal(v[0], im.version)) return kBad;
  if (!SameVersion(im.version)) return err::kOtherVersion;
  // The build and the sizes; without them the file has the plain layout.
  if (!r.Line(s)) return kBad;
  std::vector<std::string> z = Fields(s);
  if (z.size() != 11 || z[0] != "MURA" || (z[1] != "DP" && z[1] != "SP"))
    return ReadPlainText(r, s, im, size, base);
  if (z[1] != kPrecisionWord) return kOtherBuildError;
  int32_t n[9];
  for (int k = 0; k < 9; ++k)
    if (!Parse(z[2 + k], n[k])) return kBad;
  im.build[0] = n[0];
  im.build[1] = n[1];
  im.build[2] = n[2];
  im.relknd = n[3];
  const int32_t mfree = n[5];
  const int32_t nvals = n[8];
  if (n[4] != kGpbWords || mfree < 1 || n[6] < 0 || n[7] < 0 || nvals < 0) return kBad;
  if (!r.Line(s) || s.size() > sav::kTitleLen) return kBad;
  im.title = txt::Pad(s, sav::kTitleLen);
  if (!r.Line(s) || s.size() > sav::kDateLen) return kBad;
  im.date = txt::Pad(s, sav::kDateLen);
  std::string block(static_cast<size_t>(kGpbWords) * 4, '\0');
  if (!r.Into(block.data(), kGpbWords)) return kBad;
  ReadBlock(block, im.block);
  if (im.block.mp.mfree != mfree) return kBad;
  if (!ReadTextScalarsAndLists(r, im, false) || im.hslast != n[6]) return kBad;
  if (!Fits(im.block.mp.mfree)) return err::kMemory;
  if (!ReadTextSamples(r, im, size)) return kBad;
  const uint64_t words = static_cast<uint64_t>(mfree) * (kDoubleBuild ? 3 : 1);
  if ((words + 11) / 12 > size) return kBad;  // a line of blank words may be empty
  im.iview.assign(static_cast<size_t>(mfree) + 1, 0);
  if (!r.Words(im.iview.data() + 1, mfree)) return kBad;
  if (kDoubleBuild) {
    im.rview.assign(static_cast<size_t>(mfree) + 1, 0);
    if (!r.Into(im.rview.data() + 1, static_cast<size_t>(mfree) * kRealBytes / 4)) return kBad;
  }
  if (!r.Line(s) || !Parse(txt::Trim(s), im.plugins) || im.plugins < 0) return kBad;
  if (im.plugins > 0) {
    int32_t ndv = 0;
    // The count is checked against the file's size before anything is allocated.
    if (!r.Line(s) || !Parse(txt::Trim(s), ndv) || ndv < 0 || static_cast<uint64_t>(ndv) * 3 > size)
      return kBad;
    im.dll.resize(static_cast<size_t>(ndv));
    for (SaveValue& x : im.dll)
      if (!r.Line(s) || !ParseTextValue(s, x)) return kBad;
  }
  im.nobj = n[7];
  if (static_cast<uint64_t>(nvals) * 3 > size) return kBad;
  im.hyst.resize(static_cast<size_t>(nvals));
  for (SaveValue& x : im.hyst)
    if (!r.Line(s) || !ParseTextValue(s, x)) return kBad;
  const uint32_t crc = r.Crc();
  if (!r.Line(s) || s != fmt::format("CHECK {:08x}", crc)) return kBad;
  if (r.Line(s)) return kBad;  // nothing may follow
  return Consistent(im) ? 0 : kBad;
}
