#include "platform/terminal.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace {
std::string* g_capture = nullptr;
std::deque<std::string>* g_queue = nullptr;
}  // namespace

void ConWrite(std::string_view text) {
  if (g_capture) {
    g_capture->append(text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void ConFlush() {
  if (!g_capture) std::fflush(stdout);
}

bool ConIsTerminal() { return g_queue == nullptr && isatty(STDIN_FILENO) != 0; }

int ConReadLine(std::string& line) {
  line.clear();
  if (g_queue) {
    if (g_queue->empty()) return 1;
    line = g_queue->front();
    g_queue->pop_front();
    return 0;
  }
  ConFlush();
  int c;
  bool any = false;
  while ((c = std::getchar()) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  if (!any) return 1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return 0;
}

int ConReadKey(bool wait) {
  if (!wait) return 0;
  return 13;
}

void ConSetCapture(std::string* sink) { g_capture = sink; }
void ConSetInputQueue(std::deque<std::string>* queue) { g_queue = queue; }
