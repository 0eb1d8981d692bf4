// Console title at start-up. The plot window class needs no registration here: the
// window is made when it is first opened.
#include "fmt/format.h"
#include "graphics/graphics.h"
#include "platform/terminal.h"

std::string ConsoleTitle(float version, int32_t build, int32_t form, int32_t precision) {
  const char* word = precision == 1 ? "DP" : "SP";
  double v = static_cast<double>(version);
  switch (form) {
    case 2: return fmt::format("MURA {:4.2f} {} Alpha {}", v, word, build);
    case 3: return fmt::format("MURA {:4.2f}.{} {}", v, build, word);
    default: return fmt::format("MURA {:4.2f} {}", v, word);
  }
}

void InitConsoleAndPlotClass(float version, int32_t build, int32_t, int32_t, int32_t form,
                             int32_t precision) {
  ConSetTitle(ConsoleTitle(version, build, form, precision));
}
