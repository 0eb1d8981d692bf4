// Date and time services.
#pragma once
#include <string>

void GETTIME(int& hours, int& minutes, int& seconds, int& flag);
// "dd-Mon-yy  hh:mm" (16 characters).
std::string DATETXT();
