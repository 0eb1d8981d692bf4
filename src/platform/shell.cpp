#include "platform/shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/terminal.h"

extern char** environ;

int RunShellCommand(const std::string& command) {
  ConFlush();
  // Without a terminal the command reads from a pipe that is already at its end: it gets
  // no input whatever stands at /dev/null, and it cannot take the program's own lines.
  const bool terminal = ConIsTerminal();
  int empty[2] = {-1, -1};
  if (!terminal && pipe2(empty, O_CLOEXEC) != 0) return -1;
  if (empty[1] >= 0) close(empty[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (empty[0] == STDIN_FILENO) {
    fcntl(STDIN_FILENO, F_SETFD, 0);  // standard input was closed: the pipe took its place
  } else if (!terminal) {
    posix_spawn_file_actions_adddup2(&actions, empty[0], STDIN_FILENO);
  }
  // The shell gets the default actions of the keyboard signals, even of any the
  // program ignores.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigaddset(&defaults, SIGTSTP);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  ConRestoreTerminal();
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, "/bin/sh", &actions, &attr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (empty[0] >= 0) close(empty[0]);
  int result = -1;
  if (rc == 0) {
    int status = 0;
    pid_t w;
    do {
      w = waitpid(pid, &status, 0);
    } while (w < 0 && errno == EINTR);
    if (w == pid && WIFEXITED(status)) result = WEXITSTATUS(status);
  }
  // A Ctrl-C typed for the command is not an ESC for the program.
  ConDropInterrupt();
  ConEnterRaw();
  return result;
}
