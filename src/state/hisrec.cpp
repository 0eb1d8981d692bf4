// History records, user numbers, the scratch file and sampling.
//
// The scratch file holds one real of the build's width per record, numbered from 1, in
// blocks, one per run that took samples. A block after record b: b+1 the sample count
// (written when the run ends), b+2 nhist, b+3 the cycle of the first sample, b+4 hnstep,
// then nhist values per sample in slot order. Header values are integers stored as reals.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fmt/format.h"
#include "frame/alloc.h"
#include "frame/datetime.h"
#include "frame/errors.h"
#include "frame/heldfiles.h"
#include "frame/pager.h"
#include "frame/text.h"
#include "platform/files.h"
#include "platform/newfile.h"
#include "records/mechstate.h"
#include "records/gpb.h"
#include "state/history.h"
#include "state/openout.h"

namespace {

constexpr off_t kRecordBytes = sizeof(Real);

int OpenNew(const std::string& path) { return CreateNewFile(path, NewFileAccess::kReadWrite, 0600); }

// Writes n reals as records first, first+1, ...; false when the write fails.
bool WriteRecords(const Real* values, int32_t n, int32_t first) {
  if (hfs.scratch < 0) return false;
  const size_t bytes = static_cast<size_t>(n) * kRecordBytes;
  return pwrite(hfs.scratch, values, bytes, static_cast<off_t>(first - 1) * kRecordBytes) ==
         static_cast<ssize_t>(bytes);
}

bool Taken(const int32_t* IA, int32_t number) {
  for (int32_t l = hst.ihsnum; l != 0; l = IA[l + hn::LINK])
    if (IA[l + hn::NUMBER] == number) return true;
  return false;
}

// The lowest number no history has.
int32_t LowestFree(const int32_t* IA) {
  int32_t n = 1;
  for (int32_t l = hst.ihsnum; l != 0; l = IA[l + hn::LINK]) {
    if (IA[l + hn::NUMBER] > n) break;
    n += 1;
  }
  return n;
}

}  // namespace

void HPORESET() {
  hpo.xnum = 0;
  hpo.xflag = 0;
  hpo.negx = 0;
  hpo.negy = 0;
  hpo.begin = 0;
  hpo.end = 1000000000;
  hpo.skip = 0;
  hpo.count = 0;
}

void HistoryDefaults() {
  HISCLOSE();
  HISFCLOSE();
  hfs.sample.clear();
  hfs.produced.clear();
  hst = HistoryState{};
  hpo = HistoryPlotOptions{};
  hit = HistoryIterator{};
}

int HISCREATE(std::string& path) {
  int h = 0, m = 0, s = 0, flag = 0;
  GETTIME(h, m, s, flag);
  std::string field;
  int length = 0;
  int fd = -1;
  path.clear();
  if (GetWorkDir(field, length) == 0) {
    path = txt::TrimRight(field.substr(0, static_cast<size_t>(length))) +
           fmt::format("/QH{:02d}{:02d}{:02d}.tmp", h, m, s);
    fd = OpenNew(path);
  }
  if (fd < 0) {
    const char* env = std::getenv("TEMP");
    const std::string temp = txt::TrimRight(std::string(env ? env : "").substr(0, 80));
    std::string name = "tmpfile";
    if (!temp.empty()) name = temp + (temp.back() == '/' ? "" : "/") + name;
    std::error_code ec;
    const std::filesystem::path abs = std::filesystem::absolute(name, ec);
    path = ec ? name : abs.string();
    fd = OpenNew(path);
  }
  if (fd < 0) {
    // The system's directory for temporary files, under a name of our own.
    const char* env = std::getenv("TMPDIR");
    std::string dir = env != nullptr && *env != '\0' ? env : "/tmp";
    if (dir.back() != '/') dir += '/';
    std::string name = dir + fmt::format("QH{:02d}{:02d}{:02d}_XXXXXX.tmp", h, m, s);
    fd = mkstemps(name.data(), 4);
    if (fd >= 0) {
      fcntl(fd, F_SETFD, FD_CLOEXEC);
      path = name;
    }
  }
  if (fd < 0) path.clear();
  return fd;
}

void HISADOPT(int fd, const std::string& path) {
  HISCLOSE();
  hfs.scratch = fd;
  hfs.scratchPath = path;
  hfs.hold = HoldFile(fd, path);
  hst.hsopen = 1;
}

void HISOPEN(Real*, int32_t*) {
  if (hst.hsopen != 0) return;
  HISCLOSE();
  std::string path;
  const int fd = HISCREATE(path);
  if (fd < 0) {
    RAISE(err::kHistoryRead);
    return;
  }
  HISADOPT(fd, path);
}

void HISCLOSE() {
  LetGoFile(hfs.hold);
  hfs.hold = 0;
  if (hfs.scratch >= 0) {
    close(hfs.scratch);
    unlink(hfs.scratchPath.c_str());
  }
  hfs.scratch = -1;
  hfs.scratchPath.clear();
}

void HISFCLOSE() {
  OUTCLOSE(hfs.hisFile);
  hfs.ihwopn = 0;
}

void HISWREC(Real*, int32_t*, double value, int32_t n) {
  if (n < 1) {
    RAISE(err::kHistoryRead);
    return;
  }
  const Real v = static_cast<Real>(value);
  if (!WriteRecords(&v, 1, n)) RAISE(err::kScratchIO);
}

void HISRREC(Real*, int32_t*, double& value, int32_t n) {
  value = 0.0;
  if (n < 1 || hfs.scratch < 0) {
    RAISE(err::kHistoryRead);
    return;
  }
  Real v = 0;
  if (pread(hfs.scratch, &v, kRecordBytes, static_cast<off_t>(n - 1) * kRecordBytes) !=
      kRecordBytes) {
    RAISE(err::kHistoryRead);
    return;
  }
  value = v;
}

void HISSAMP(Real* A, int32_t* IA, int32_t& count) {
  // A sample counts once it is on the scratch file whole: one that cannot be written (a
  // full disk) is not counted, and the block closes at the last whole sample.
  if (count == 0) {
    // The count record is written now as 0 and at the run's end again, within the file.
    const Real header[4] = {0, static_cast<Real>(hst.nhist), static_cast<Real>(sc.ncycle),
                            static_cast<Real>(hst.hnstep)};
    if (!WriteRecords(header, 4, hst.hslast + 1)) {
      RAISE(err::kScratchIO);
      return;
    }
    hst.hsbase = hst.hslast + 4;
  }
  const size_t n = static_cast<size_t>(std::max(hst.nhist, 0));
  if (hfs.sample.size() < n) hfs.sample.resize(n);
  if (hfs.produced.size() < n) hfs.produced.resize(n);
  for (int32_t r = hst.ihspnt; r != 0; r = IA[r + hr::LINK]) {
    const bool clear = !ERRFLG();
    double v = 0.0;
    HISVAL(A, IA, r, v);
    // A TALO symbol whose evaluation failed gives no value: 0 is recorded, the error stands.
    const bool produced = !clear || !ERRFLG();
    const int32_t slot = IA[r + hr::SLOT];
    if (slot < 1 || slot > hst.nhist) continue;
    hfs.sample[slot - 1] = produced ? static_cast<Real>(v) : 0;
    hfs.produced[slot - 1] = produced ? 1 : 0;
  }
  if (hst.nhist > 0 && !WriteRecords(hfs.sample.data(), hst.nhist, hst.hsbase + 1)) {
    RAISE(err::kScratchIO);
    return;
  }
  count += 1;
  hst.hsbase += hst.nhist;
  for (int32_t r = hst.ihspnt; r != 0; r = IA[r + hr::LINK]) {
    const int32_t slot = IA[r + hr::SLOT];
    if (slot < 1 || slot > hst.nhist || hfs.produced[slot - 1] == 0) continue;
    const Real v = hfs.sample[slot - 1];
    if (v > A[r + hr::VMAX]) A[r + hr::VMAX] = v;
    if (v < A[r + hr::VMIN]) A[r + hr::VMIN] = v;
  }
}

bool HistorySampleDue() { return hst.hsopen != 0 && sc.ncycle % std::max(hst.hnstep, 1) == 0; }

void HistoryRunEnd(Real*, int32_t*, int32_t count) {
  if (hst.hsopen == 0 || count <= 0) return;
  // A block whose count cannot be written stays open: the readers keep to those before it.
  const Real v = static_cast<Real>(count);
  if (!WriteRecords(&v, 1, hst.hslast + 1)) {
    RAISE(err::kScratchIO);
    return;
  }
  hst.hslast = hst.hsbase;
}

void HISFIND(Real*, int32_t* IA, int32_t number, int32_t& kind, int32_t& rec) {
  kind = 0;
  rec = 0;
  int32_t l = hst.ihsnum;
  while (l != 0 && IA[l + hn::NUMBER] != number) l = IA[l + hn::LINK];
  if (l == 0) return;
  kind = IA[l + hn::INPUT];
  const int32_t target = IA[l + hn::TARGET];
  if (kind == 1) {
    for (int32_t r = mp.ihspin; r != 0; r = IA[r + ih::LINK])
      if (IA[r + ih::ID] == target) {
        rec = r;
        return;
      }
  } else {
    for (int32_t r = hst.ihspnt; r != 0; r = IA[r + hr::LINK])
      if (IA[r + hr::SLOT] == target) {
        rec = r;
        return;
      }
  }
}

void HISNUM(Real* A, int32_t* IA, int32_t input, int32_t target, int32_t& number) {
  int32_t l = 0;
  GETMEM(A, IA, hn::SIZE, l);
  if (ERRFLG()) return;
  IA[l + hn::INPUT] = input;
  IA[l + hn::TARGET] = target;
  if (number == -1) {
    number = LowestFree(IA);
  } else if (number < 1 || Taken(IA, number)) {
    PAGELINE(" *** Warning! Bad or Repeated History Number.");
    PAGELINE("     A New Number has been Assigned.");
    number = LowestFree(IA);
  }
  // In ascending order: before the first link with a larger number.
  int32_t prev = 0;
  int32_t next = hst.ihsnum;
  while (next != 0 && IA[next + hn::NUMBER] < number) {
    prev = next;
    next = IA[next + hn::LINK];
  }
  IA[l + hn::LINK] = next;
  if (prev == 0)
    hst.ihsnum = l;
  else
    IA[prev + hn::LINK] = l;
  IA[l + hn::NUMBER] = number;
  PAGECLR();
}

void DropInputHistory(Real* A, int32_t* IA, int32_t number) {
  const ErrorState pending = errs;
  errs.ierflg = 0;
  int32_t prev = 0, l = hst.ihsnum;
  while (l != 0 && IA[l + hn::NUMBER] != number) {
    prev = l;
    l = IA[l + hn::LINK];
  }
  if (l != 0 && IA[l + hn::INPUT] == 1) {
    (prev == 0 ? hst.ihsnum : IA[prev + hn::LINK]) = IA[l + hn::LINK];
    const int32_t id = IA[l + hn::TARGET];
    FREEMEM(A, IA, hn::SIZE, l);
    int32_t before = 0, r = mp.ihspin;
    while (r != 0 && IA[r + ih::ID] != id) {
      before = r;
      r = IA[r + ih::LINK];
    }
    if (r != 0 && !ERRFLG()) {
      (before == 0 ? mp.ihspin : IA[before + ih::LINK]) = IA[r + ih::LINK];
      FREEMEM(A, IA, IA[r + ih::N], IA[r + ih::VALUES]);
      if (!ERRFLG()) FREEMEM(A, IA, ih::SIZE, r);
    }
  }
  errs = pending;
}

void HISNEW(Real* A, int32_t* IA, int32_t code, std::string_view title, int32_t i, int32_t j,
            int32_t& number, int32_t kind) {
  int32_t r = 0;
  GETMEM(A, IA, hr::SIZE, r);
  if (ERRFLG()) return;
  hst.nhist += 1;
  IA[r + hr::SLOT] = hst.nhist;
  if (hst.ihspnt == 0) {
    hst.ihspnt = r;
  } else {
    int32_t tail = hst.ihspnt;
    while (IA[tail + hr::LINK] != 0) tail = IA[tail + hr::LINK];
    IA[tail + hr::LINK] = r;
  }
  IA[r + hr::CODE] = code;
  IA[r + hr::I] = i;
  IA[r + hr::J] = j;
  A[r + hr::VMAX] = static_cast<Real>(-1.0e20);
  A[r + hr::VMIN] = static_cast<Real>(1.0e20);
  IA[r + hr::CYCLE] = sc.ncycle;
  IA[r + hr::KIND] = kind;
  const std::string t = txt::Pad(title, hr::TITLELEN);
  for (int c = 0; c < hr::TITLELEN; ++c)
    IA[r + hr::TITLE + c] = static_cast<unsigned char>(t[static_cast<size_t>(c)]);
  HISNUM(A, IA, 0, hst.nhist, number);
}

std::string HISTITLE(const int32_t* IA, int32_t kind, int32_t rec, int n) {
  std::string t;
  if (rec != 0) {
    const int first = kind == 1 ? ih::TITLE : hr::TITLE;
    const int len = kind == 1 ? ih::TITLELEN : hr::TITLELEN;
    for (int c = 0; c < len && c < n; ++c) t += static_cast<char>(IA[rec + first + c]);
  }
  return txt::Pad(t, static_cast<size_t>(n));
}
