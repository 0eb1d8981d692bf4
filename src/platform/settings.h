// Per-user settings store in place of the registry: a text file of "name=value" lines,
// $XDG_CONFIG_HOME/mura/settings (else ~/.config/mura/settings); reads that may fall
// back use the machine-wide file /etc/mura/settings. Value names compare without regard
// to case, as registry value names do. Other lines of the file (comments) are kept.
// A file that is not a regular file (a FIFO, a device) or cannot be read whole is left as
// it is: nothing is read from it (the values are missing) and nothing is stored in it.
#pragma once
#include <string>
#include <string_view>

// The user's settings file path.
std::string SettingsUserPath();
// The machine-wide file; tests point it elsewhere (an empty path: none).
inline constexpr const char* kMachineSettingsPath = "/etc/mura/settings";
const std::string& SettingsMachinePath();
void SettingsSetMachinePath(const std::string& path);

// 1 when a non-empty value was read (user file, else the machine-wide file), else 0.
int QuerySettingValue(const std::string& name, std::string& value);
// Creates the user's file when there is none (its values are then missing). 1 when the
// value was read from the user's file, else 0 (no fallback).
int QueryUserSettingValue(const std::string& name, std::string& value);
// Removes the value (every line of its name) from the user's file: 1 when one was removed.
int RemoveUserSettingValue(const std::string& name);
// Writes the line "SaveKeyStringInRegistry key=[name], data=[value]", then stores the
// value; a value that begins with a single quote is stored without it and without a
// closing quote. 0, or 1 when it could not be stored (a name that is empty or holds "=",
// or a line end in the name or value, is refused).
int SaveKeyStringInRegistry(const std::string& name, const std::string& value);

// Placement of the plot window: X1, Y1, X2, Y2 (left, top, right, bottom in screen
// pixels) and Max (the show state, 3 = maximized). Loading reads the values in that
// order and stops at the first missing one (zeros for the rest); a maximized window
// gives four zeros. A user file that did not exist yet is created.
void LoadWindowPlacement(int& left, int& top, int& right, int& bottom);
// Writes the five values; stops at the first failure.
void SaveWindowPlacement(int left, int top, int right, int bottom, int show);

// The two plot label lines (Customer1 for k = 1, Customer2 otherwise), at most 33
// characters; empty when missing.
std::string ReadCustomerValue(int k);
void WriteCustomerValue(int k, std::string_view text);
// Copies the stored lines into the start of the two fields (each cut to its field).
void LoadCustomerLines(std::string& line1, std::string& line2);
// Stores the 33-character field without its trailing blanks.
void StoreCustomerLine(int k, std::string_view field);
