// The recording device: one text line per device call, kept in memory and, when a file is
// named, written there. Code kDevRecord selects it; in place of the screen it records what
// the plot window would be sent (MURA_PLOT_RECORD names the file), so plots can be
// checked without a display.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct PlotRecordLine {
  std::string op;          // open view limits pen move draw char text textcol legend fill
                           // scalebar titleblock wait capture end close
  std::vector<double> v;   // the numbers of the line, in order
  std::string text;        // text and legend lines: the characters sent
  std::string line;        // the line as written
};

// Lines recorded since the last clear (with a file, since the last open).
const std::vector<PlotRecordLine>& PlotRecordLines();
void PlotRecordClear();
// The recorded lines joined by line ends.
std::string PlotRecordText();
// Puts the recording device in place of the screen (on) or gives the screen back (off);
// with a file name the lines also go to that file, which is truncated first.
void RecordScreen(bool on, const std::string& file = "");

// True when the recording device is the current plot device: the screen's own cell texts,
// pixel lines and pixel polygons (title block, legend column) are then recorded as "cell",
// "pixline" and "pixpoly" lines instead of drawn.
bool RecorderIsCurrent();
// Records one line (numbers, and the text quoted when quoted is set).
void RecordLine(const char* op, std::vector<double> v, std::string_view text = {}, bool quoted = false);
