// What the frame holds, and the refusal of a held file.
#include "frame/heldfiles.h"

#include "frame/callfile.h"
#include "frame/pager.h"
#include "platform/textfile.h"

// The log, text and scratch files are compared through their open descriptors, the CALL levels
// through their stored paths.
bool FrameHoldsFile(const FileId& file) {
  if (IsOpenOn(file, LogFileDescriptor()) || IsOpenOn(file, TextFileDescriptor()) ||
      IsOpenOn(file, CallScratchDescriptor()))
    return true;
  for (const std::string& path : cst.levelPaths)
    if (IsNamed(file, path)) return true;
  return false;
}

void ReportHeldFile() {
  PAGELINE(" *** Error, File Already Opened");
  PAGEBLNK();
}

// True means the message has already been written and the caller must not use the file.
bool RefuseHeldFile(std::string_view name) {
  if (!FileHeld(name)) return false;
  ReportHeldFile();
  return true;
}
