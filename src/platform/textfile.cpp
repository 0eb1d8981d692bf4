/*
 * Keeps a single stdio stream in g_file, which opening replaces and closing clears, and copies its
 * lines into fixed-width fields; with no stream open, a read reports the end at once.
 */
#include "platform/textfile.h"

#include <cstdio>

#include "platform/inputfile.h"

namespace {
FILE* g_file = nullptr;
}  // namespace

int OpenTextFile(const std::string& name) {
  CloseTextFile();
  g_file = OpenInputFile(name, true);
  return g_file != nullptr ? 1 : 0;
}

int ReadTextLine(std::string& field, bool* rest) {
  field.assign(kTextLineLen, ' ');
  if (rest) *rest = false;
  if (!g_file) return 1;
  size_t n = 0;
  bool any = false;
  for (;;) {
    int c = std::getc(g_file);
    // Input that stops right after a line feed gives no extra blank line, because nothing was read
    // in this call.
    if (c == EOF) return any ? 0 : 1;
    any = true;
    if (c == '\n') return 0;
    if (n == kTextLineLen) {
      if (!rest) return 0;  // the character just read is lost
      for (; c != EOF && c != '\n'; c = std::getc(g_file))
        if (c != ' ' && c != '\t' && c != '\r' && c != '\0') *rest = true;
      return 0;
    }
    if (c != '\r') field[n] = static_cast<char>(c);
    ++n;
  }
}

void CloseTextFile() {
  if (g_file) std::fclose(g_file);
  g_file = nullptr;
}

int TextFileDescriptor() { return g_file != nullptr ? ::fileno(g_file) : -1; }
