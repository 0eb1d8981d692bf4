// Tests that need an X display start their own Xvfb.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

inline const char* const kXvfb = "/usr/bin/Xvfb";

// Starts Xvfb with a screen of the given size ("800x600x24") on a display number it chooses
// itself; the display name, or "" when it could not start. The caller ends `pid`.
inline std::string StartXvfb(pid_t& pid, const char* screen = "800x600x24") {
  int fds[2];
  if (pipe(fds) != 0) return "";
  pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 1);
    dup2(devnull, 2);
    const std::string fd = std::to_string(fds[1]);
    execl(kXvfb, "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (poll(&p, 1, 10000) > 0) {
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  return number.empty() ? "" : ":" + number;
}
