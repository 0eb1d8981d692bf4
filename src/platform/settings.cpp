#include "platform/settings.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/inputfile.h"
#include "platform/replacefile.h"
#include "platform/terminal.h"

namespace {

constexpr size_t kCustomerLen = 33;

std::string g_machinePath = kMachineSettingsPath;

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The lines of a settings file as they stand.
struct SettingsFile {
  bool opened = false;
  // The name is there but was not read whole (a FIFO, a device, a directory, a file that
  // cannot be read or has a line without end): it is left as it is, never written over.
  bool foreign = false;
  std::vector<std::string> lines;

  // Index of the line holding the value, or -1.
  int Find(std::string_view name) const {
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      size_t eq = l.find('=');
      if (eq == std::string::npos || l.empty() || l[0] == '#') continue;
      if (SameName(std::string_view(l).substr(0, eq), name)) return static_cast<int>(i);
    }
    return -1;
  }
  bool Get(std::string_view name, std::string& value) const {
    int i = Find(name);
    if (i < 0) return false;
    value = lines[i].substr(lines[i].find('=') + 1);
    return true;
  }
};

// Only a regular file is read: a FIFO would be waited on, a device might never end.
SettingsFile Read(const std::string& path) {
  SettingsFile f;
  if (path.empty()) return f;
  std::FILE* in = OpenRegularFile(path, "r");
  if (in == nullptr) {
    f.foreign = ResolveOutput(path).kind != OutputKind::kMissing;
    return f;
  }
  std::string line;
  bool whole = true;
  const auto keep = [&] {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    f.lines.push_back(line);
    line.clear();
  };
  for (int c; whole && (c = std::getc(in)) != EOF;) {
    if (c == '\n') keep();
    else line += static_cast<char>(c);
    whole = line.size() <= kLongestInputLine;
  }
  if (std::ferror(in) != 0) whole = false;
  if (whole && !line.empty()) keep();
  std::fclose(in);
  if (!whole) {
    f.foreign = true;
    f.lines.clear();
    return f;
  }
  f.opened = true;
  return f;
}

// Writes the file whole through a temporary file, so that a failed write never leaves a
// cut-off settings file behind. A file the program holds is left as it is (false).
bool Write(const std::string& path, const SettingsFile& f) {
  if (f.foreign || ResolveOutput(path).kind == OutputKind::kOther) return false;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  // A settings file that is a link to another stays a link.
  std::string tmp;
  bool held = false;
  std::FILE* out = ReplaceOpen(path, false, tmp, held);
  if (out == nullptr) return false;
  for (const std::string& l : f.lines) {
    std::fputs(l.c_str(), out);
    std::fputc('\n', out);
  }
  if (!ReplaceCommit(out, tmp, path)) {
    ReplaceDiscard(out, tmp);
    return false;
  }
  return std::fclose(out) == 0;
}

// Opens the user's file, creating it (empty) when there is none. True when it existed.
bool OpenOrCreateUser(SettingsFile& f) {
  std::string path = SettingsUserPath();
  f = Read(path);
  if (f.opened) return true;
  if (!f.foreign) Write(path, SettingsFile{});
  return false;
}

bool ValidName(std::string_view name) {
  return !name.empty() && name[0] != '#' && name.find_first_of("=\r\n") == std::string_view::npos;
}

// Stores one value in the user's file: 0, or 1 when refused or not written.
int Store(std::string_view name, std::string_view value) {
  if (!ValidName(name) || value.find_first_of("\r\n") != std::string_view::npos) return 1;
  std::string path = SettingsUserPath();
  SettingsFile f = Read(path);
  std::string line = std::string(name) + "=" + std::string(value);
  int i = f.Find(name);
  if (i >= 0) {
    f.lines[i] = line;
    // Later lines of the same name (left by a hand edit) go.
    for (size_t j = f.lines.size(); j-- > static_cast<size_t>(i) + 1;) {
      size_t eq = f.lines[j].find('=');
      if (eq != std::string::npos && f.lines[j][0] != '#' &&
          SameName(std::string_view(f.lines[j]).substr(0, eq), name))
        f.lines.erase(f.lines.begin() + static_cast<long>(j));
    }
  } else {
    f.lines.push_back(line);
  }
  return Write(path, f) ? 0 : 1;
}

// A 32-bit integer value; false when missing or not a whole number.
bool GetInt(const SettingsFile& f, std::string_view name, int& v) {
  std::string s;
  if (!f.Get(name, s) || s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long x = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || x < INT32_MIN || x > INT32_MAX) return false;
  v = static_cast<int>(x);
  return true;
}

const char* CustomerName(int k) { return k == 1 ? "Customer1" : "Customer2"; }

}  // namespace

std::string SettingsUserPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home ? home : ".") + "/.config";
  }
  return base + "/mura/settings";
}

const std::string& SettingsMachinePath() { return g_machinePath; }
void SettingsSetMachinePath(const std::string& path) { g_machinePath = path; }

int QueryUserSettingValue(const std::string& name, std::string& value) {
  SettingsFile f;
  if (!OpenOrCreateUser(f)) return 0;
  return f.Get(name, value) ? 1 : 0;
}

int QuerySettingValue(const std::string& name, std::string& value) {
  std::string v;
  if (Read(SettingsUserPath()).Get(name, v) && !v.empty()) {
    value = v;
    return 1;
  }
  if (Read(g_machinePath).Get(name, v) && !v.empty()) {
    value = v;
    return 1;
  }
  return 0;
}

int RemoveUserSettingValue(const std::string& name) {
  const std::string path = SettingsUserPath();
  SettingsFile f = Read(path);
  bool removed = false;
  for (int i; (i = f.Find(name)) >= 0; removed = true) f.lines.erase(f.lines.begin() + i);
  return removed && Write(path, f) ? 1 : 0;
}

int SaveKeyStringInRegistry(const std::string& name, const std::string& value) {
  ConWrite("SaveKeyStringInRegistry key=[" + name + "], data=[" + value + "]\n");
  std::string v = value;
  if (!v.empty() && v[0] == '\'') {
    v.erase(0, 1);
    if (!v.empty() && v.back() == '\'') v.pop_back();
  }
  return Store(name, v);
}

void LoadWindowPlacement(int& left, int& top, int& right, int& bottom) {
  int v[5] = {0, 0, 0, 0, 0};
  SettingsFile f;
  if (OpenOrCreateUser(f)) {
    static const char* const kNames[5] = {"X1", "Y1", "X2", "Y2", "Max"};
    for (int i = 0; i < 5; ++i)
      if (!GetInt(f, kNames[i], v[i])) break;
  }
  if (v[4] == 3) v[0] = v[1] = v[2] = v[3] = 0;
  left = v[0];
  top = v[1];
  right = v[2];
  bottom = v[3];
}

void SaveWindowPlacement(int left, int top, int right, int bottom, int show) {
  const std::pair<const char*, int> values[5] = {
      {"X1", left}, {"Y1", top}, {"X2", right}, {"Y2", bottom}, {"Max", show}};
  for (const auto& [name, v] : values)
    if (Store(name, std::to_string(v)) != 0) return;
}

std::string ReadCustomerValue(int k) {
  SettingsFile f;
  std::string v;
  if (!OpenOrCreateUser(f) || !f.Get(CustomerName(k), v)) return {};
  if (v.size() > kCustomerLen) v.resize(kCustomerLen);
  return v;
}

void WriteCustomerValue(int k, std::string_view text) { Store(CustomerName(k), text); }

void LoadCustomerLines(std::string& line1, std::string& line2) {
  std::string* lines[2] = {&line1, &line2};
  for (int k = 1; k <= 2; ++k) {
    std::string& field = *lines[k - 1];
    std::string v = ReadCustomerValue(k);
    if (v.size() > field.size()) v.resize(field.size());
    field.replace(0, v.size(), v);
  }
}

void StoreCustomerLine(int k, std::string_view field) {
  std::string_view t = field.substr(0, std::min(field.size(), kCustomerLen));
  while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.remove_suffix(1);
  WriteCustomerValue(k, t);
}
