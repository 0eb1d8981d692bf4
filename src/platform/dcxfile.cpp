#include "platform/dcxfile.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/heldfiles.h"
#include "platform/inputfile.h"
#include "platform/replacefile.h"

namespace {

uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void Put32(uint8_t* p, uint32_t v) {
  for (int k = 0; k < 4; ++k) p[k] = uint8_t((v >> (8 * k)) & 0xff);
}

// The page table of an open file: pages, the file size and where the table ends (the
// first page's offset); -1 when the file is not a DCX file.
struct Table {
  int pages = 0;
  uint64_t size = 0;
  uint64_t firstPage = 0;
};

int ReadTable(std::FILE* f, Table& t) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(f);
  if (end < 0) return -1;
  t.size = uint64_t(end);
  if (t.size == 0) return 0;
  std::vector<uint8_t> head(size_t(std::min<uint64_t>(t.size, kDcxTableBytes)));
  std::rewind(f);
  if (head.size() < 8 || std::fread(head.data(), 1, head.size(), f) != head.size()) return -1;
  if (Get32(head.data()) != kDcxMark) return -1;
  t.firstPage = t.size;
  for (int k = 0; k < kDcxMaxPages && size_t(8 + 4 * k) <= head.size(); ++k) {
    const uint32_t off = Get32(head.data() + 4 + 4 * k);
    if (off == 0) break;
    if (off >= t.size) return -1;
    t.firstPage = std::min<uint64_t>(t.firstPage, off);
    ++t.pages;
  }
  // A file without pages needs room for our table; otherwise the offsets and the slot
  // after them (the closing zero) lie before the first page.
  if (t.pages == 0) {
    if (t.size < uint64_t(kDcxTableBytes)) return -1;
    t.firstPage = t.size;
  } else if (uint64_t(4 + 4 * std::min(t.pages + 1, kDcxMaxPages)) > t.firstPage) {
    return -1;
  }
  return t.pages;
}

bool WriteAt(std::FILE* f, uint64_t at, const uint8_t* data, size_t n) {
  return std::fseek(f, long(at), SEEK_SET) == 0 && std::fwrite(data, 1, n, f) == n;
}

int CreateWith(const std::string& path, const std::vector<uint8_t>& page, int& pageNumber) {
  // The new movie replaces an empty file of its name only once it is whole.
  std::string tmp;
  bool held = false;
  std::FILE* f = ReplaceOpen(path, true, tmp, held);
  if (f == nullptr) return held ? kDcxHeld : kDcxNoFile;
  std::vector<uint8_t> table(kDcxTableBytes, 0);
  Put32(table.data(), kDcxMark);
  Put32(table.data() + 4, uint32_t(kDcxTableBytes));
  bool ok = std::fwrite(table.data(), 1, table.size(), f) == table.size() &&
            std::fwrite(page.data(), 1, page.size(), f) == page.size() && ReplaceCommit(f, tmp, path);
  if (!ok) {
    ReplaceDiscard(f, tmp);
    return kDcxWriteFailed;
  }
  if (std::fclose(f) != 0) return kDcxWriteFailed;
  pageNumber = 1;
  return kDcxAppended;
}

}  // namespace

int DcxPageCount(const std::string& path) {
  if (FileHeld(path)) return kDcxHeldFile;
  // Only a regular file can hold pages: a FIFO or a device is never opened (nor waited on).
  const OutputKind kind = ResolveOutput(path).kind;
  if (kind == OutputKind::kMissing || kind == OutputKind::kBroken) return 0;
  if (kind != OutputKind::kRegular) return -1;
  std::FILE* f = OpenRegularFile(path, "rb");
  if (f == nullptr) return -1;
  Table t;
  const int n = ReadTable(f, t);
  std::fclose(f);
  return n;
}

int AppendDcxPage(const std::string& path, const std::vector<uint8_t>& page, int& pageNumber) {
  const OutputKind kind = ResolveOutput(path).kind;
  if (kind == OutputKind::kOther || kind == OutputKind::kDirectory) return kDcxNotDcx;
  std::error_code ec;
  if (kind != OutputKind::kRegular || std::filesystem::file_size(path, ec) == 0)
    return CreateWith(path, page, pageNumber);
  bool held = false;
  std::FILE* f = OpenRegularFile(path, "r+b", &held);
  if (f == nullptr) return held ? kDcxHeld : kDcxNoFile;
  Table t;
  const int n = ReadTable(f, t);
  if (n < 0) {
    std::fclose(f);
    return kDcxNotDcx;
  }
  if (n >= kDcxMaxPages) {
    std::fclose(f);
    return kDcxFull;
  }
  // Offsets are 32 bits.
  if (t.size + page.size() > 0xFFFFFFFFull) {
    std::fclose(f);
    return kDcxWriteFailed;
  }
  // The new offset and, below the limit, the closing zero after it must fit before the
  // first page.
  const size_t slotBytes = n + 1 < kDcxMaxPages ? 8 : 4;
  if (uint64_t(4 + 4 * n) + slotBytes > t.firstPage) {
    std::fclose(f);
    return kDcxNotDcx;
  }
  uint8_t slot[8] = {};
  Put32(slot, uint32_t(t.size));
  bool ok = WriteAt(f, t.size, page.data(), page.size()) && std::fflush(f) == 0 &&
            WriteAt(f, uint64_t(4 + 4 * n), slot, slotBytes) && std::fflush(f) == 0;
  if (!ok) {
    // Back to the file as it was: the page cut off, the slot closed again.
    const uint8_t zero[4] = {};
    WriteAt(f, uint64_t(4 + 4 * n), zero, 4);
    std::fflush(f);
    if (ftruncate(fileno(f), off_t(t.size)) != 0) ok = false;
  }
  if (std::fclose(f) != 0) ok = false;
  if (!ok) return kDcxWriteFailed;
  pageNumber = n + 1;
  return kDcxAppended;
}
