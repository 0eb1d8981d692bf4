// Console layer: screen output, line and key input on a terminal or a pipe.
// On a terminal, input runs in raw mode (no echo, no line buffering; signals kept) and
// keys are decoded from the terminal's escape sequences. SIGINT acts as ESC.
// In-process tests replace the input with a queue of lines or of keys and capture the output.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

// Scan codes of keys without a character; a key code is scan * 256.
namespace scan {
inline constexpr int32_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, HOME = 71, UP = 72, PGUP = 73,
                         LEFT = 75, RIGHT = 77, END = 79, DOWN = 80, PGDN = 81, INS = 82,
                         DEL = 83, WORDLEFT = 331, WORDRIGHT = 333;
}

// Installs the SIGINT handler and the SIGTERM and SIGHUP handlers that ask for a stop, and,
// when standard input is a terminal, puts it into raw mode (restored at exit, at a stop
// signal, on SIGQUIT and while stopped by SIGTSTP).
void ConInit();
// Puts the terminal back into the mode it had before ConInit (also done at exit).
void ConRestoreTerminal();
// Raw mode again after ConRestoreTerminal.
void ConEnterRaw();

// Sets the terminal window's title (xterm escape) when standard output is a terminal.
void ConSetTitle(std::string_view title);
// Forgets a SIGINT received meanwhile (one meant for a child process).
void ConDropInterrupt();

// Writes text to the screen as it stands (no line end added).
void ConWrite(std::string_view text);
void ConFlush();
// Number of writes so far: tells whether anything was written since a given moment.
uint64_t ConWriteCount();
// True when standard input is a terminal (and no test queue is installed).
bool ConIsTerminal();
// True when keys can be read one by one: a terminal in raw mode or a test key queue.
bool ConHasKeys();
// Reads one line from standard input (or the test queue); CR before LF is dropped.
// Returns 0 with a line, 1 at end of input.
int ConReadLine(std::string& line);
// A key code (character, or scan code times 256) when one is pending; 0 when none and
// wait is false. Without keys to read (a pipe), no wait blocks: 13 is returned instead.
// A SIGINT received since the last call gives 27 (ESC).
int32_t ConReadKey(bool wait);
// Drops the keys typed on a terminal but not read yet (nothing on a pipe or a test queue).
void ConDiscardKeys();
// True once the terminal has reached its end (hang-up); key waits then return 13.
// Also true once a stop signal came.
bool ConInputEnded();
// SIGTERM or SIGHUP received (the signal number), -1 after ConRequestStop, else 0. From then on every key read gives
// ESC and line input ends, so that the program reaches its STOP path.
int ConStopSignal();
// After the STOP path: ends the process by the stop signal received (nothing without one).
void ConEndBySignal();
// Asks for the end of the run as a stop signal does, without a signal (the plot window's
// display connection was lost): key reads give ESC and the command loop runs STOP.
void ConRequestStop();

// Decodes the bytes of one key as a terminal sends them (for tests): the key code, 0 for an
// unknown sequence.
int32_t ConDecodeKey(std::string_view bytes);

// Test hooks: capture the screen output in a string and read lines or keys from a queue.
void ConSetCapture(std::string* sink);
void ConSetInputQueue(std::deque<std::string>* queue);
void ConSetKeyQueue(std::deque<int32_t>* keys);
