// Runs a command through /bin/sh -c and waits for it. The terminal is put back into its
// normal mode meanwhile; when standard input is no terminal (or tests feed the lines), the
// command reads from an empty pipe, so that it cannot take the program's own input lines.
#pragma once
#include <string>

// The command's exit status, or -1 when it could not be started or did not exit normally.
int RunShellCommand(const std::string& command);
