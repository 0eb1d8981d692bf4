// Shared libraries loaded from a regular file only, through the descriptor that was looked
// at: the name is opened once, without blocking, its kind is read from the descriptor, and
// the loader is given that descriptor's path (/proc/self/fd), never the name again. A FIFO
// or a device put in place of the name is thus never waited on nor read.
#pragma once
#include <string>

// dlopen of the file name with the dlopen flags; nullptr when it cannot be loaded, with why
// "not a regular file" or the loader's message (the name where the loader says the
// descriptor's path). A descriptor stays open while the loader may know its path, so that
// the path never comes to name another file.
void* OpenLibraryFile(const std::string& name, int flags, std::string& why);
