// Files the program makes for itself: created here and now, never one that stood there
// before (a symbolic link of the name counts as standing there, even one that leads
// nowhere, and is never followed).
#pragma once
#include <functional>
#include <string>

enum class NewFileAccess { kWrite, kReadWrite };

// Creates path as a new file, closed when a program is started from this one, with the
// permission bits perms (less the umask); its descriptor, or -1 with errno set (EEXIST:
// something stands under that name).
int CreateNewFile(const std::string& path, NewFileAccess access, int perms);

// Creates the first free name of a series: nameOf(0), nameOf(1), ... up to count names,
// each as CreateNewFile does. The descriptor, path the name made; -1 when every name
// is taken or a create fails other than for a name taken, path then the name last tried.
int CreateFirstFree(const std::function<std::string(int)>& nameOf, int count, std::string& path,
                    NewFileAccess access, int perms);
