// TALO console, file and socket input and output: out, in, the TALO file (binary or
// text, one at a time) and the element records exchanged over socket channels.
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "talo/talorec.h"

// The word that begins every TALO binary file and that a socket channel exchanges when it
// is opened: the bytes "TALO".
inline constexpr int32_t kTaloKindWord = 0x4F4C4154;

// Prints string str (sym's own string when sym is given): mode 1 an output line, mode 0
// a prompt. Returns the number of characters printed.
int32_t TSTROUT(Real* A, int32_t* IA, int32_t sym, int32_t str, int mode);
// in: prints the prompt, reads a line and gives it as an integer, a real or a new string.
TaloValue TSTRIN(Real* A, int32_t* IA, int32_t prompt);
// open (file name in strarg): 0 open, 4 bad mode, 5 bad direction, 6 failed (also a name
// to be read that is not a regular file), 7 a file is already open, 8 not a TALO binary
// file. Mode 2 opens socket channel 0, and while a file is open is refused with 7.
int32_t TFOPEN(Real* A, int32_t* IA, int32_t direction, int32_t mode);
// read and write of n elements of the array with header h on the open file.
int32_t TFREADWR(Real* A, int32_t* IA, int32_t h, int32_t n);
// sread (direction 0) and swrite (otherwise) of n elements over channel c.
int32_t TSREADWR(Real* A, int32_t* IA, int32_t h, int32_t n, int32_t c, int32_t direction);
// close: 0 after closing the open file, 1 when none is open, -1 when the file could not be
// written whole (an old file of its name then stays as it was).
int32_t TFCLOSEOPEN(Real* A, int32_t* IA);
