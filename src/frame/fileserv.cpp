/*
 * Converts between blank-padded fields and plain strings, and passes file requests on to the
 * platform layer. Opening for writing and renaming go through Reported, which prints the held-file
 * message and hands the status back unchanged.
 */
#include "frame/fileserv.h"

#include <algorithm>

#include "frame/heldfiles.h"

std::string PACKNAME(std::string_view name) {
  std::string_view n = name.substr(0, std::min<size_t>(name.size(), 80));
  size_t blank = n.find(' ');
  if (blank != std::string_view::npos) n = n.substr(0, blank);
  size_t nul = n.find('\0');
  if (nul != std::string_view::npos) n = n.substr(0, nul);
  return std::string(n);
}

int CopyToPaddedField(std::string& field, size_t offset, std::string_view text) {
  // Blanking only at offset 0 lets a field be built in pieces: later calls with a larger offset
  // keep what is already there. The field's length never changes.
  if (offset == 0) field.assign(field.size(), ' ');
  if (offset >= field.size()) return 0;
  size_t n = std::min(text.size(), field.size() - offset);
  field.replace(offset, n, text.substr(0, n));
  return static_cast<int>(n);
}

namespace {

// A file routine's status, a held file reported.
int Reported(int status) {
  if (status == kStatusHeld) ReportHeldFile();
  return status;
}

}  // namespace

int BOPENW(const std::string& packed, int& slot, bool whole) { return Reported(OpenStreamForWrite(packed, slot, whole)); }

int FRENAME(const std::string& oldPacked, const std::string& newPacked) {
  return Reported(RenameFile(std::string_view(oldPacked).substr(0, std::min<size_t>(oldPacked.size(), 40)),
                             std::string_view(newPacked).substr(0, std::min<size_t>(newPacked.size(), 40))));
}
