// Captures of the plot window: the PCX picture (the capture key with SET pcx on) and the
// frames of the movie file.
#pragma once
#include <cstdint>
#include <string_view>

// Writes the window as a 4-bit PCX picture (name: a blank-padded field). Nothing without
// a window; a failed capture or write is reported on the console and leaves no file.
void SavePlotWindowPcx(std::string_view name);
// Captures the window and appends it as the next page of the movie file: full palette
// (24-bit pages) or the 16 plot colours. A file that is not a movie file raises 180 and is
// left alone; past 1024 frames the frame is refused with a message.
void AppendMovieFrame(std::string_view name, int32_t fullPalette);
// Characters of the first min(n, 600) of text without trailing blanks.
int32_t TrimmedStringLength(std::string_view text, int32_t n);

// The screen device's captures: the PCX file (the next numbered name first when SET
// autoname is on; kind as BMPNAME takes it) and the next movie frame.
void SAVEPCX(int32_t kind);
void MOVFRAME();
