// Console layer: screen output, line and key input on a terminal or a pipe.
// In-process tests replace the input with a queue of lines and capture the output.
#pragma once
#include <deque>
#include <string>
#include <string_view>

// Writes text to the screen as it stands (no line end added).
void ConWrite(std::string_view text);
void ConFlush();
// True when standard input is a terminal (and no test queue is installed).
bool ConIsTerminal();
// Reads one line from standard input (or the test queue); CR before LF is dropped.
// Returns 0 with a line, 1 at end of input.
int ConReadLine(std::string& line);
// A key code (character, or scan code times 256) when one is pending; 0 when none and
// wait is false. When input is not a terminal, no wait blocks: 13 is returned instead.
int ConReadKey(bool wait);

// Test hooks: capture the screen output in a string and read lines from a queue.
void ConSetCapture(std::string* sink);
void ConSetInputQueue(std::deque<std::string>* queue);
