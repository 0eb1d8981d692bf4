/*
 * Cuts a path into directory, base and extension, and builds numbered file names from those parts.
 * BMPNAME feeds each name it builds back through SPLITFN, so the counter lives in the name itself
 * and rises by one a round until a name is free.
 */
#include "frame/filename.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "frame/errors.h"
#include "frame/fieldfmt.h"
#include "frame/text.h"

void SPLITFN(std::string_view path, SplitPath& out) {
  out = SplitPath{};
  std::string p = txt::Pad(path, 80);
  int c = txt::LastNonBlank(p);
  int b = 0;
  int dot = 0;
  // Positions count from 1, so 0 can mean "none" and b is also the directory's length. For
  // "a.b/run.dat", b = 4, dot = 8 and c = 11, giving base length 3 and extension length 3.
  for (int i = 1; i <= 80; ++i) {
    char ch = p[i - 1];
    if (ch == ':' || ch == '/' || ch == '\\') b = i;
    if (ch == '.') dot = i;
  }
  if (dot < b) dot = 0;
  out.total = c;
  if (b > 0) {
    out.dir.replace(0, b, p.substr(0, b));
    out.dirLen = b;
  }
  if (dot > 0) {
    std::string ext = p.substr(dot, c - dot);
    out.ext = txt::Pad(ext, 3);
    out.extLen = c - dot;
    out.baseLen = dot - b - 1;
  } else {
    out.baseLen = std::max(c - b, 0);
  }
  if (out.baseLen > 0) out.base.replace(0, out.baseLen, p.substr(b, out.baseLen));
}

namespace {

bool IsDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

}  // namespace

int BMPNAME(std::string& name, int kind) {
  std::set<std::string> tried;
  for (;;) {
    SplitPath sp;
    SPLITFN(name, sp);
    int a = std::min(sp.baseLen, 8);
    int counter = 1;
    if (a > 3) {
      std::string last3 = sp.base.substr(a - 3, 3);
      // "plots007" gives counter 8 and then "plots008"; a base without three closing digits starts
      // at 001.
      if (IsDigits(last3)) counter = std::min(std::stoi(last3) + 1, 999);
    }
    std::string ext = sp.extLen > 0 ? txt::TrimRight(sp.ext) : (kind == 1 ? "pcx" : kind == 2 ? "bmp" : "jpg");
    std::string built = txt::TrimRight(sp.dir.substr(0, sp.dirLen)) + sp.base.substr(0, std::min(a, 5)) +
                        ff::I(counter, 3, 3) + "." + ext;
    name = txt::Pad(built, 80);
    if (hcname.iovwrt) return 0;
    std::string candidate = txt::TrimRight(name);
    std::error_code ec;
    if (!std::filesystem::exists(candidate, ec)) return 0;
    // The counter stops at 999: a name built again means every numbered name is taken.
    if (!tried.insert(candidate).second) {
      RAISE(err::kAccessDenied);
      return 1;
    }
  }
}
