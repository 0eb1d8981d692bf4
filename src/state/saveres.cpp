// SAVE and RESTORE of the command loop, and the silent save and restore of the solution
// drivers: the model to an image and a file, and a checked file back to the model.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "models/modelif.h"
#include "frame/console.h"
#include "frame/datetime.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/hooks.h"
#include "frame/mainarray.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/stateregistry.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "graphics/appearance.h"
#include "graphics/graphics.h"
#include "graphics/pspage.h"
#include "models/hyssav.h"
#include "models/plugin.h"
#include "models/saverec.h"
#include "platform/inputfile.h"
#include "plot/contour.h"
#include "plot/plot.h"
#include "plot/plotview.h"
#include "records/gpb.h"
#include "state/history.h"
#include "state/openout.h"
#include "state/savecheck.h"
#include "state/savefile.h"
#include "talo/talo.h"
#include "talo/talostate.h"

namespace {

// Collects the hysteresis values SAVE writes, or serves them back to RESTORE.
class ValueStream : public SaveRecordIo {
 public:
  explicit ValueStream(std::vector<SaveValue>& v) : v_(v) {}
  int WriteInt(int32_t x) override {
    v_.push_back({true, x, 0});
    return 0;
  }
  int WriteDouble(double x) override {
    v_.push_back({false, 0, x});
    return 0;
  }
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
  int64_t Left() const override { return static_cast<int64_t>(v_.size() - p_); }

 private:
  std::vector<SaveValue>& v_;
  size_t p_ = 0;
};

// The save file's stream while the hysteresis section is written or read.
class StreamOpen {
 public:
  explicit StreamOpen(SaveRecordIo* io) { saveio = io; }
  ~StreamOpen() { saveio = nullptr; }
  StreamOpen(const StreamOpen&) = delete;
  StreamOpen& operator=(const StreamOpen&) = delete;
};

// The model as an image; false with the error raised when a part cannot be read.
bool Capture(Real* A, int32_t* IA, SaveImage& im) {
  im.version = prg.vernum;
  for (int k = 0; k < 3; ++k) im.build[k] = prg.ibuild[k];
  im.relknd = prg.irelknd;
  im.title = job.title;
  im.date = DATETXT();
  PlotViewToWords(pvw);
  im.block = gpb;
  im.hbm = plset.hbm;
  im.hbs = plset.hbs;
  im.hsopen = hst.hsopen;
  im.ihsnum = hst.ihsnum;
  im.ihspnt = hst.ihspnt;
  im.hslast = hst.hslast;
  im.hnstep = hst.hnstep;
  im.nhist = hst.nhist;
  im.hsbase = hst.hsbase;
  im.ncontr = plset.ncontr;
  im.ia3pg = hcs.ia3pg;
  im.pltcoh = plset.pltcoh;
  im.pltfri = plset.pltfri;
  im.pltten = plset.pltten;
  im.iscan = plset.iscan;
  im.nscan = scl.nscan;
  for (int s = 0; s < sav::kScan; ++s) {
    im.scanId[s] = scl.ids[s];
    im.scanXy[0][s] = static_cast<Real>(scl.x1[s]);
    im.scanXy[1][s] = static_cast<Real>(scl.y1[s]);
    im.scanXy[2][s] = static_cast<Real>(scl.x2[s]);
    im.scanXy[3][s] = static_cast<Real>(scl.y2[s]);
  }
  im.ucs = plset.ucs;
  im.ncwrit = prg.ncwrite;
  std::memcpy(im.ifilcol, pap.ifilcol, sizeof im.ifilcol);
  std::memcpy(im.italcl, tls.saved.italcl, sizeof im.italcl);
  if (hst.hsopen) {
    im.samples.resize(static_cast<size_t>(hst.hslast));
    for (int32_t n = 1; n <= hst.hslast; ++n) {
      double v = 0;
      HISRREC(A, IA, v, n);
      if (ERRFLG()) return false;
      im.samples[static_cast<size_t>(n - 1)] = static_cast<Real>(v);
    }
  }
  const int32_t mfree = mp.mfree;
  im.iview.assign(IA, IA + mfree + 1);
  if (kDoubleBuild) im.rview.assign(A, A + mfree + 1);
  im.plugins = DllZoneCount(IA, gpb);
  {
    ValueStream io(im.dll);
    StreamOpen open(&io);
    if (im.plugins < 0 || CPPSAV(A, IA, 1) != 0) {
      RAISE(err::kFileAccess);
      return false;
    }
  }
  im.nobj = HystObjectCount(IA, gpb);
  ValueStream io(im.hyst);
  StreamOpen open(&io);
  if (im.nobj < 0 || HYSSAV(A, IA, 1) != 0) {
    RAISE(err::kFileAccess);
    return false;
  }
  return true;
}

// The identifiers of the plug-in models of the saved zones (the first value of each zone's
// state; the states were checked when the file was read).
std::vector<int32_t> DllIds(const SaveImage& im) {
  std::vector<int32_t> ids;
  size_t p = 0;
  for (int32_t z = 0; z < im.plugins && p + 4 < im.dll.size(); ++z) {
    ids.push_back(im.dll[p].i);
    p += 4 + static_cast<size_t>(im.dll[p + 2].i) + static_cast<size_t>(im.dll[p + 3].i) + 1;
  }
  return ids;
}

// A new scratch file holding the saved samples, made before the model is touched; -1
// with error 41 raised when it cannot be made or written.
int StageSamples(const SaveImage& im, std::string& path) {
  const int fd = HISCREATE(path);
  if (fd < 0) {
    RAISE(err::kHistoryRead);
    return -1;
  }
  const size_t bytes = im.samples.size() * sizeof(Real);
  if (bytes > 0 && pwrite(fd, im.samples.data(), bytes, 0) != static_cast<ssize_t>(bytes)) {
    close(fd);
    unlink(path.c_str());
    RAISE(err::kHistoryRead);
    return -1;
  }
  return fd;
}

// Replaces the model by a checked image. Everything that can fail for a sound file (the
// plug-in models it needs, the new scratch file) is settled first, so that a failure
// leaves the model as it was.
void Apply(Real* A, int32_t* IA, SaveImage& im) {
  if (!DllStatesRestorable(DllIds(im))) {
    PAGELINE("*** Model on save file not currently loaded");
    RAISE(err::kFileAccess);
    return;
  }
  std::string scratch;
  const int fd = im.hsopen ? StageSamples(im, scratch) : -1;
  if (ERRFLG()) return;
  DLLFREE(A, IA);
  ResetPassState(A, IA);
  gpb = im.block;
  job.title = im.title;
  plset.hbm = im.hbm;
  plset.hbs = im.hbs;
  hst.ihsnum = im.ihsnum;
  hst.ihspnt = im.ihspnt;
  hst.hslast = im.hslast;
  hst.hnstep = im.hnstep;
  hst.nhist = im.nhist;
  hst.hsbase = im.hsbase;
  plset.ncontr = im.ncontr;
  hcs.ia3pg = im.ia3pg;
  plset.pltcoh = im.pltcoh;
  plset.pltfri = im.pltfri;
  plset.pltten = im.pltten;
  plset.iscan = im.iscan;
  // The window and the scan lines come whole from the parameter block.
  PlotViewFromWords(pvw);
  plset.ucs = im.ucs;
  prg.ncwrite = im.ncwrit;
  std::memcpy(pap.ifilcol, im.ifilcol, sizeof pap.ifilcol);
  std::memcpy(tls.saved.italcl, im.italcl, sizeof im.italcl);
  const auto n = static_cast<size_t>(mp.mfree);
  std::memcpy(IA + 1, im.iview.data() + 1, n * 4);
  if (kDoubleBuild) std::memcpy(A + 1, im.rview.data() + 1, n * sizeof(Real));
  if (im.hsopen) HISADOPT(fd, scratch);
  try {
    {
      ValueStream io(im.dll);
      StreamOpen open(&io);
      if (CPPSAV(A, IA, 2) != 0) RAISE(err::kFileAccess);
    }
    if (!ERRFLG()) {
      ValueStream io(im.hyst);
      StreamOpen open(&io);
      if (HYSSAV(A, IA, 2) != 0) RAISE(err::kFileAccess);
    }
  } catch (const std::bad_alloc&) {
    RAISE(err::kMemory);
  }
  if (ERRFLG()) {
    // Not reached for a file that passed its checks; nothing of the file survives.
    const int32_t code = errs.iercod;
    DLLFREE(A, IA);
    ResetPassState(A, IA);
    RAISECODE(code);
  }
}

void Report(const SaveImage& im) {
  PAGELINE(" The following state has been restored:");
  PAGEBLNK();
  const std::string pad(13, ' ');
  PAGELINE(pad + "     date   time       step         grid");
  PAGEBLNK();
  PAGELINE(pad + txt::Pad(im.date, sav::kDateLen) + "  " + ff::I(sc.ncycle, 9) + "    " +
           ff::I(grd.izones, 3) + " X" + ff::I(grd.jzones, 3));
  if (!im.stateName.empty()) PAGELINE(" Named state: " + im.stateName);
  std::string v = " Saved with version: " + ff::F(im.version, 4, 2) + ":" + ff::I(im.build[0], 3, 3);
  if (im.relknd == 2) v += " Alpha " + ff::I(im.build[2], 3);
  if (im.relknd == 3) v += " Beta " + ff::I(im.build[2], 3);
  PAGELINE(v);
  PAGELINE(" Title: " + txt::Pad(im.title, sav::kTitleLen));
}

// Free bytes where the file goes, with what a file of that name already takes; -1 when
// the place cannot be asked.
int64_t Available(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path p = fs::absolute(name, ec);
  if (ec) return -1;
  const fs::space_info si = fs::space(p.parent_path(), ec);
  if (ec) return -1;
  int64_t have = static_cast<int64_t>(si.available);
  if (fs::is_regular_file(p, ec)) have += static_cast<int64_t>(fs::file_size(p, ec));
  return have;
}

void EndBusy(Real* A, int32_t* IA) {
  BUSYMSG(A, IA, 2);
  PAGEOUT(2, 0);
}

void Fail(Real* A, int32_t* IA, std::FILE*& unit, int32_t code) {
  if (unit != nullptr) std::fclose(unit);
  unit = nullptr;
  RAISECODE(code);
  EndBusy(A, IA);
}

// A written save file takes the place of the old one; a failed one is dropped and the old
// file stays. Either way the unit is closed through OPENOUT's table, so the name can be
// opened again.
bool Finish(std::FILE*& unit, bool written) {
  if (written) return OUTCLOSE(unit);
  OUTDISCARD(unit);
  return false;
}

// silent: the save of a solution driver (its messages off), for which a file that cannot
// be opened is error 16.
void Save(Real* A, int32_t* IA, const std::string& name, const std::string& stateName, bool silent) {
  // The front end's texts go into the array before the block is taken.
  hooks.frontEnd.fetchTexts(A, IA);
  if (ERRFLG()) return;
  SaveImage im;
  im.stateName = stateName;
  if (!Capture(A, IA, im)) {
    EndBusy(A, IA);
    return;
  }
  std::FILE* unit = nullptr;
  int32_t cancelled = 1;
  if (prg.ixform) {
    const std::string text = WriteTextSave(im);
    const int64_t have = Available(name);
    if (have < 0) {
      RAISE(err::kBadDrive);
      return;
    }
    if (have < static_cast<int64_t>(text.size())) {
      errs.nbyreq = static_cast<int64_t>(text.size());
      errs.nbyavl = have;
      RAISE(err::kDriveSpace);
      return;
    }
    OPENOUT(A, IA, unit, name, cancelled, oom::TEXT);
    if (cancelled) {
      if (silent) RAISE(err::kCannotOpen);
      return;
    }
    PAGELINE(" ***** NOTE: XFORM is being used");
    PAGEBLNK();
    BUSYMSG(A, IA, 1);
    const bool ok = std::fwrite(text.data(), 1, text.size(), unit) == text.size();
    if (!Finish(unit, ok)) {
      Fail(A, IA, unit, err::kFileAccess);
      return;
    }
  } else {
    OPENOUT(A, IA, unit, name, cancelled, oom::BINARY);
    if (cancelled) {
      if (silent) RAISE(err::kCannotOpen);
      return;
    }
    BUSYMSG(A, IA, 1);
    plset.savnam = txt::Pad(name, 80);
    bool ok = false;
    try {
      ok = WriteSaveFile(unit, im) == 0;
    } catch (const std::bad_alloc&) {
      OUTDISCARD(unit);
      throw;
    }
    if (!Finish(unit, ok)) {
      Fail(A, IA, unit, err::kFileAccess);
      return;
    }
  }
  plst.isvdat = 1;
  ldate.text = im.date;
  EndBusy(A, IA);
  hooks.frontEnd.saveRestoreNotice(1, name, name);
}

// The open save file of RESTORE, closed on every way out.
struct InFile {
  std::FILE* f = nullptr;
  ~InFile() {
    if (f != nullptr) std::fclose(f);
  }
};

void Restore(Real* A, int32_t* IA, const std::string& name) {
  const bool text = prg.ixform != 0;
  if (text) {
    PAGELINE(" ***** NOTE: XFORM is being used");
    PAGEBLNK();
  }
  BUSYMSG(A, IA, 1);
  InFile unit{OpenInputFile(name, text)};
  if (unit.f == nullptr) {
    Fail(A, IA, unit.f, err::kCannotOpen);
    return;
  }
  SaveImage im;
  // A text file of the plain layout is laid over the program's own state.
  auto base = [A, IA](SaveImage& b, int32_t mfree) {
    if (!Capture(A, IA, b)) {
      CLRERR();
      return false;
    }
    if (kDoubleBuild) b.rview.assign(A, A + mfree + 1);
    return true;
  };
  int code = text ? ReadTextSave(unit.f, im, base) : ReadSaveFile(unit.f, im);
  if (code == 0 && !SaveImageSound(im)) code = err::kFileAccess;
  if (code != 0) {
    Fail(A, IA, unit.f, code);
    return;
  }
  std::fclose(unit.f);
  unit.f = nullptr;
  Apply(A, IA, im);
  if (ERRFLG()) {
    EndBusy(A, IA);
    return;
  }
  hooks.frontEnd.restoreTexts(A, IA);
  if (!text) plset.savnam = txt::Pad(name, 80);
  plst.isvdat = 1;
  ldate.text = im.date;
  TRESETAC(A, IA);
  BuildModelCatalogue(A, IA);
  if (mset.tolint <= 0) mset.tolint = static_cast<Real>(1.0e-4);
  RebuildRestoredState(A, IA);
  BUSYMSG(A, IA, 2);
  if (text) im.stateName.clear();
  Report(im);
  hooks.frontEnd.saveRestoreNotice(2, name, im.title);
}

// A quoted word without its quotes.
std::string Unquoted(std::string s) {
  if (!s.empty() && s.front() == '\'') s.erase(0, 1);
  if (!s.empty() && s.back() == '\'') s.pop_back();
  return s;
}

}  // namespace

void SAVRES(Real* A, int32_t* IA, int mode) {
  if (mode < 1 || mode > 4) return;
  std::string stateName;
  if (mode <= 2) {
    int k = 2;
    RESTARG(A, IA, k);
    std::string name = STRARGTXT();
    if (txt::Trim(name).empty()) name = std::string(sav::kDefaultName);
    if (mode == 1) {
      STRARG(A, IA, 3);
      stateName = txt::TrimRight(Unquoted(STRARGTXT()));
    }
    tok.strarg = txt::Pad(name, 80);
    tok.lenarg = static_cast<int32_t>(std::min<size_t>(name.size(), 80));
  }
  const std::string name = txt::TrimRight(tok.strarg);
  // The staging copy of the model may not fit in memory: the command fails with the
  // memory error and the model stays (a failed SAVE leaves any old file as it was).
  try {
    if (mode == 1 || mode == 3) Save(A, IA, name, stateName, mode == 3);
    else Restore(A, IA, name);
  } catch (const std::bad_alloc&) {
    RAISE(err::kMemory);
    EndBusy(A, IA);
  }
  // A file that could not be opened, written or read names itself, whatever a caller does
  // with strarg before the message is shown.
  if (ERRFLG() && (errs.iercod == err::kCannotOpen || errs.iercod == err::kFileAccess) && errs.iername[0] == '\0')
    RAISEFILE(errs.iercod, name);
}
