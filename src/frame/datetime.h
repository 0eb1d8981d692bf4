// Date and time services.
#pragma once
#include <string>

void GETDATE(int& year, int& month, int& day);
void GETTIME(int& hours, int& minutes, int& seconds, int& flag);
// "dd-Mon-yy  hh:mm" (16 characters).
std::string DATETXT();
