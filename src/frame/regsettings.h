// The settings store seen from the command part: blank-padded fields with lengths.
#pragma once
#include <string>
#include <string_view>

// Stores the value field under the name field, both cut to their lengths and without
// trailing blanks. Either length above 120: nothing is stored and a diagnostic line is
// written.
void SaveFieldStringInRegistry(std::string_view name, std::string_view value, int nameLen, int valueLen);
// Reads the value named by the name field (cut to nameLen, trimmed) into the start of the
// result field of fieldLen characters (the rest of the field is kept) and sets length.
// A missing value, or one longer than the field, blanks the whole field with length 0.
// ReadSettingString falls back to the machine-wide store; ReadUserSettingString does not.
void ReadSettingString(std::string_view name, std::string& result, int& length, int nameLen, int fieldLen);
void ReadUserSettingString(std::string_view name, std::string& result, int& length, int nameLen,
                           int fieldLen);
// Stores plot label line 1 (k = 1) or line 2 (otherwise) after a change.
void SETCUST(int k, std::string_view line1, std::string_view line2);
