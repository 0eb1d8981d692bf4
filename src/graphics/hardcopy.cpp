// Device reports of SET PLOT: HPGL models, PostScript, Windows-style kinds.
#include "graphics/hardcopy.h"

#include <string>

#include "frame/pager.h"
#include "graphics/graphics.h"

namespace {

// Records the chosen hard-copy device in the shared globals hcs and hcd and prints a line naming
// it. HPREPORT stores the page range as low x, high x, low y, high y along with the pen count,
// which the HPGL output reads later. SETWDEV only sets the kind and its flags, while PSREPORT and
// WDREPORT only print from the settings already made.
void Range(double x1, double x2, double y1, double y2) {
  hcs.hprng[0] = x1;
  hcs.hprng[1] = x2;
  hcs.hprng[2] = y1;
  hcs.hprng[3] = y2;
}

void Report(const char* line) {
  PAGELINE(line);
  PAGEBLNK();
  PAGEBLNK();
}

}  // namespace

void HPREPORT(int model) {
  // Only model 6 keeps these ten pens; each other case sets its own count.
  hcd.npens = 10;
  switch (model) {
    case 2:
      Range(0, 10170, 0, 7600);
      hcd.npens = 6;
      Report(" Plot device is HP7550A pen plotter");
      break;
    case 3:
      Range(0, 10365, 0, 7721);
      hcd.npens = 6;
      Report(" Plot device is HP7475A pen plotter");
      break;
    case 4:
      Range(-4988, 4988, -3238, 3238);
      hcd.npens = 6;
      Report(" Device is Roland GRX 300 Plotter");
      break;
    case 5:
      Range(300, 10000, 100, 7150);
      hcd.npens = hcs.ipscol != 0 ? 7 : 1;
      Report(hcs.ipscol != 0 ? " Plot device is COLOR HPGL printer" : " Plot device is HPGL printer");
      break;
    case 6:
      // hcs.hprng is not written here, so the range stored before the call stays in force.
      Report(" Plot device is HP pen plotter");
      break;
    default:
      if (model != 1) Report(" Plot device is unknown");
      Range(0, 10300, 0, 7650);
      hcd.npens = 2;
      Report(" Plot device is HP7470A pen plotter");
      break;
  }
  PAGECLR();
}

void PSREPORT() {
  if (hcs.iprmf != 0)
    PAGELINE(" device is selected printer");
  else if (hcs.ipscol != 0)
    PAGELINE(" device is color postscript printer");
  else
    PAGELINE(" device is postscript laserprinter");
}

int SETWDEV(int kind) {
  gdev.ihcdev = 5;
  // Clearing all three flags first leaves at most one set: kind 5 ends with only iwdbmp, kind 1
  // with none.
  hcd.iwdclip = hcd.iwdemf = hcd.iwdbmp = 0;
  hcd.iwdknd = kind;
  if (kind == 2) hcd.iwdclip = 1;
  if (kind == 3) hcd.iwdemf = 1;
  if (kind >= 4 && kind <= 6) hcd.iwdbmp = 1;
  return 1;
}

void WDREPORT(int kind) {
  static const char* const kNames[] = {"windows clipboard", "enhanced meta file", "PCX bitmap file",
                                       "BMP bitmap file", "JPEG bitmap file"};
  const bool colour = hcs.ipscol != 0;
  std::string line;
  // The bounds keep the index inside kNames: kind 2 reads entry 0 and kind 6 entry 4.
  if (kind >= 2 && kind <= 6)
    line = std::string(" hard copy device is ") + kNames[kind - 2] + (colour ? " (color)" : " (greyscale)");
  else
    line = colour ? " hard copy device is default windows printer (color)" : " hard copy device is default windows printer";
  PAGELINE(line);
  PAGECLR();
}
