#include "platform/settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

std::map<std::string, std::string> ReadFile(const std::string& path, bool& opened) {
  std::map<std::string, std::string> values;
  std::ifstream in(path);
  opened = static_cast<bool>(in);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t eq = line.find('=');
    if (eq == std::string::npos || line[0] == '#') continue;
    values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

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

int QueryUserSettingValue(const std::string& name, std::string& value) {
  bool opened = false;
  auto v = ReadFile(SettingsUserPath(), opened);
  auto it = v.find(name);
  if (it == v.end()) return 0;
  value = it->second;
  return 1;
}

int QuerySettingValue(const std::string& name, std::string& value) {
  if (QueryUserSettingValue(name, value) && !value.empty()) return 1;
  bool opened = false;
  auto v = ReadFile("/etc/mura/settings", opened);
  auto it = v.find(name);
  if (it == v.end() || it->second.empty()) return 0;
  value = it->second;
  return 1;
}

int SaveKeyStringInRegistry(const std::string& name, const std::string& value) {
  std::string path = SettingsUserPath();
  bool opened = false;
  auto v = ReadFile(path, opened);
  v[name] = value;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::trunc);
  if (!out) return 1;
  for (const auto& [k, val] : v) out << k << '=' << val << '\n';
  return out ? 0 : 1;
}
