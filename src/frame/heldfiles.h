// The files the program holds (platform/heldfiles.h: the files it writes) with what the
// frame holds besides: the log, the CALL-stack scratch file and the CALL file of every
// level of the stack. No output is written onto one of them: the openers refuse a held file
// by their status, and the writer reports it with the one message here.
#pragma once
#include <string_view>

#include "platform/heldfiles.h"

// True when file is the log, the CALL-stack scratch file, the CALL file being read or the
// file of an outer level of the stack (by its path made absolute at its CALL, the file its
// RETURN opens again). Filled into heldAbove at start-up.
bool FrameHoldsFile(const FileId& file);
// The refusal of a held file: " *** Error, File Already Opened" and a blank line through
// the pager.
void ReportHeldFile();
// FileHeld; a held file is refused with ReportHeldFile.
bool RefuseHeldFile(std::string_view name);
