// In-process entry for tests: a main array, a pass, and command lines fed to the
// interpreter exactly as the command loop reads typed lines.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "frame/build.h"

class MuraSession {
 public:
  // entries: size of the main array; startupFile: call mura.ini on the first pass.
  explicit MuraSession(int32_t entries = 200000, bool startupFile = false);
  ~MuraSession();
  MuraSession(const MuraSession&) = delete;
  MuraSession& operator=(const MuraSession&) = delete;

  // Runs the lines through the command loop until they are used up; returns what was
  // written to the screen meanwhile.
  std::string Run(const std::vector<std::string>& lines);
  std::string Run(const std::string& line) { return Run(std::vector<std::string>{line}); }
  // Screen output since the session began (start-up report included).
  const std::string& Output() const { return output_; }
  bool Stopped() const;

  Real* A() const;
  int32_t* IA() const;

 private:
  std::string output_;
  std::deque<std::string> queue_;
};
