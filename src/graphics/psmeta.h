// The printer text metafile: written by the PostScript device (device 3) in place of
// PostScript while the printer-metafile flag is set. Records of page points: " 1" page
// header, " 2" text, " 4" line, " 5" text size, " 6" font; each line ends with CR LF.
#pragma once
#include <cstdint>
#include <string_view>

#include "frame/build.h"

// The current page point of the metafile (moves set it, draws start from it).
struct MetafilePoint {
  double x = 0, y = 0;
  bool operator==(const MetafilePoint&) const = default;
};
inline MetafilePoint mfp;

// Record writers on unit 7.
void MFOPEN(Real* A, int32_t* IA, std::string_view name);  // error 70 when it cannot open
void MFLINE(double x1, double y1, double x2, double y2);
void MFTEXT(double x, double y, int32_t n, std::string_view text);
void MFREAL(double h);
void MFFONT(std::string_view font);
// Closes the metafile; a line that could not be written or a failed close raises error 74
// unless an error is already pending. A plot cut short by ESC or a stop signal is taken off
// again: the file goes back to what it held before.
void MFCLOSE();

// The metafile branches of the PostScript device's operations (world points are mapped
// onto the page as PostScript maps them).
namespace psmeta {
void Open(Real* A, int32_t* IA);
void Move(double x, double y);
void Draw(double x, double y);
void Text(double x, double y, int32_t n, std::string_view text);
void Legend(std::string_view caption, int32_t length);
void Limits(Real* A, int32_t* IA);
void ScaleBar(double length);
void Step();  // the legend step of an item that draws on after its caption
void Axes(int64_t kx, int64_t ky, double dx, double dy, int32_t ex, int32_t ey);
void End();  // frame, title and customer lines (unless legends are off), then MFCLOSE
}  // namespace psmeta
