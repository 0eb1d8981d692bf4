// Per-user settings store in place of the registry: a text file of "name=value" lines,
// $XDG_CONFIG_HOME/mura/settings (else ~/.config/mura/settings); reads that may fall
// back use /etc/mura/settings.
#pragma once
#include <string>

// The user's settings file path.
std::string SettingsUserPath();
// 1 when a non-empty value was read (user file, else the machine-wide file), else 0.
int QuerySettingValue(const std::string& name, std::string& value);
// 1 when the value was read from the user's file, else 0 (no fallback).
int QueryUserSettingValue(const std::string& name, std::string& value);
// 0, or 1 when the file could not be written.
int SaveKeyStringInRegistry(const std::string& name, const std::string& value);
