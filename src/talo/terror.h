// The TALO error reporter's message table.
#pragma once
#include <string>

#include "talo/terrcodes.h"

// The message of a TALO error code as TERROR prints it (codes outside 1..79 give code 1's).
std::string TaloErrorMessage(int code);
