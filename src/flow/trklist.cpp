// Particle track output: the particle listing (PRINT track, TRACK list), the point listing
// (TRACK dump) and the track file "mura.trk" (TRACK write).
#include <unistd.h>

#include <cstdio>
#include <string>

#include "flow/track.h"
#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/pager.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "platform/newfile.h"
#include "records/gpb.h"

namespace {

constexpr const char* kTrackFile = "mura.trk";
constexpr const char* kPointHeader = "         Time           X           Y";

std::string CountLine(int32_t n) { return " There are currently" + ff::I(n, 6) + " particles ..."; }

std::string PointLine(Real* A, int32_t p) {
  return " " + ff::E(A[p + tpt::TIME], 12, 4, 1) + ff::E(A[p + tpt::X], 12, 4, 1) +
         ff::E(A[p + tpt::Y], 12, 4, 1);
}

// The file cannot be made or written: the code with the file's name for the message.
void FileError(err::Code code) { RAISEFILE(code, kTrackFile); }

}  // namespace

void TRKLIST(Real* A, int32_t* IA) {
  const int32_t list = mp.itrpnt;
  if (list == 0) {
    PAGELINE(CountLine(0));
    return;
  }
  PAGELINE(CountLine(IA[list + trl::COUNT]));
  PAGELINE("      Coordinates         In zone -     Stored       Path", 1, 1);
  PAGELINE("      X          Y             I    J   points     length", 1, 2);
  for (int32_t p = IA[list + trl::FIRST]; p != 0; p = IA[p + trk::NEXT]) {
    int32_t points = 0;
    // The track record holds no point count, so the chain is walked for each particle.
    for (int32_t q = IA[p + trk::FIRSTPT]; q != 0; q = IA[q + tpt::NEXT]) ++points;
    PAGELINE("   " + ff::E(A[p + trk::X], 11, 3, 1) + ff::E(A[p + trk::Y], 11, 3, 1) + "  " +
             ff::I(IA[p + trk::I], 5) + ff::I(IA[p + trk::J], 5) + ff::I(points, 9) +
             ff::E(A[p + trk::PATH], 11, 3, 1) + "  " +
             (IA[p + trk::INACTIVE] != 0 ? "inactive" : "        "));
  }
  PAGEOUT(2, 1);
  PAGEOUT(2, 2);
  PAGELINE(" Tortuosity =" + ff::E(A[list + trl::TORTUOSITY], 11, 3, 1));
  PAGECLR();
}

// Both modes share one traversal, so the file and the dump carry the same lines. Without a list it
// returns at once, raising no error and creating no file.
void TRKWRITE(Real* A, int32_t* IA, int mode) {
  const int32_t list = mp.itrpnt;
  if (list == 0) return;
  std::FILE* unit = nullptr;
  if (mode == 2) {
    // A new file only: an existing one is never overwritten.
    const int fd = CreateNewFile(kTrackFile, NewFileAccess::kWrite, 0666);
    if (fd >= 0) unit = ::fdopen(fd, "w");
    if (unit == nullptr) {
      // A valid descriptor means this call created the file, so it may be removed. When creation
      // itself failed, the name may belong to an earlier file, which has to stay.
      if (fd >= 0) {
        ::close(fd);
        std::remove(kTrackFile);
      }
      FileError(err::kCannotOpen);
      return;
    }
  }
  bool ok = true;
  // In file mode the pager arguments are ignored, and the first failed write clears ok, which
  // skips all later writes.
  auto put = [&](const std::string& line, int pagerMode, int slot) {
    if (mode == 2)
      ok = ok && std::fprintf(unit, "%s\n", line.c_str()) >= 0;
    else
      PAGELINE(line, pagerMode, slot);
  };
  int32_t number = 0;
  for (int32_t p = IA[list + trl::FIRST]; p != 0; p = IA[p + trk::NEXT]) {
    // New particles go in at the head of the list, so number 1 is the one seeded last.
    put(" Track" + ff::I(++number, 5), 0, 0);
    put(kPointHeader, 1, 1);
    for (int32_t q = IA[p + trk::FIRSTPT]; q != 0; q = IA[q + tpt::NEXT]) put(PointLine(A, q), 0, 0);
  }
  if (mode == 2) {
    // fclose comes first in the condition so that the stream is closed even after a failed write.
    // It also flushes buffered lines, so a full disk may show up only here.
    ok = std::fclose(unit) == 0 && ok;
    if (!ok) {
      // A partly written file is removed, which also lets a later write create the name again.
      std::remove(kTrackFile);
      FileError(err::kFileAccess);
    }
  }
  PAGECLR();
}
