// Paged output writer and log.
#include "frame/pager.h"

#include <algorithm>
#include <cstdio>

#include "frame/console.h"
#include "frame/hooks.h"
#include "frame/program.h"
#include "frame/text.h"
#include "platform/terminal.h"

namespace {

FILE* g_log = nullptr;

// The first ncols-1 characters of outlin, without trailing blanks.
// A UTF-8 glyph counts as one character and is never cut.
std::string ShownPart() {
  size_t chars = static_cast<size_t>(std::max(prg.ncols - 1, 0));
  size_t end = 0;
  while (end < pg.outlin.size()) {
    const bool continuation = (static_cast<unsigned char>(pg.outlin[end]) & 0xC0) == 0x80;
    if (!continuation) {
      if (chars == 0) break;
      --chars;
    }
    ++end;
  }
  return txt::TrimRight(std::string_view(pg.outlin).substr(0, end));
}

// Length of a status line (mode 4) standing on the console line without a line end, and
// the console's write count just after it (any later write has moved on from it).
size_t g_status = 0;
uint64_t g_statusWrite = 0;

// Blanks out a standing status line so that the next output starts on a clean line.
void ClearStatus() {
  if (g_status == 0 || ConWriteCount() != g_statusWrite) {
    g_status = 0;
    return;
  }
  ConWrite("\r" + std::string(g_status, ' ') + "\r");
  g_status = 0;
}

void ScreenLine(const std::string& s) {
  ClearStatus();
  ConWrite(s);
  ConWrite("\n");
}

void StatusLine(const std::string& s) {
  // Blanks cover the rest of a longer status line written before.
  std::string shown = s;
  if (ConWriteCount() == g_statusWrite && shown.size() < g_status) shown.resize(g_status, ' ');
  ConWrite("\r");
  ConWrite(shown);
  ConFlush();
  g_status = shown.size();
  g_statusWrite = ConWriteCount();
}

// Page pauses wait for a key; input that is no keyboard (a pipe) never pauses.
bool PagingAtKeyboard() { return prg.ipagin != 0 && prg.ikbinp == 1 && ConHasKeys(); }

}  // namespace

void PAGEINIT() {
  pg.outlin.assign(132, ' ');
  for (int i = 0; i < 5; ++i) {
    pg.ihdrus[i] = 0;
    pg.hdrlin[i].clear();
  }
  pg.npglin = 0;
  pg.ipgabt = 0;
  g_status = 0;
}

void PAGEOUT(int mode, int slot) {
  if (mode == 0 || mode == 3 || mode == 4 || (mode == 1 && slot >= 1 && slot <= 5)) {
    if (mode == 1) {
      pg.hdrlin[slot - 1] = pg.outlin;
      pg.ihdrus[slot - 1] = 1;
    }
    int kind = (mode == 0 || mode == 1) ? 5 : (mode == 3 ? 1 : 2);
    if (!hooks.frontEnd.echoLine(pg.outlin, kind)) {
      std::string s = ShownPart();
      if (!pg.ipgabt) {
        if (mode == 4) {
          StatusLine(s);
        } else {
          ScreenLine(s);
        }
      }
      if (mode != 4) {
        if (!pg.ipgabt || mode == 1) pg.npglin += 1;
        if (prg.ilogon && g_log) LogWriteLine(s);
      }
    }
  } else if (mode == 2) {
    if (slot >= 1 && slot <= 5) {
      pg.ihdrus[slot - 1] = 0;
    } else {
      pg.npglin = 0;
      pg.ipgabt = 0;
      for (int i = 0; i < 5; ++i) pg.ihdrus[i] = 0;
    }
  }
  // Page check.
  if (pg.ipgabt == 0 && pg.npglin > prg.npglen - 3 && PagingAtKeyboard()) {
    ClearStatus();
    ConWrite("\r          Hit any key to continue (ESC to stop) ...");
    ConFlush();
    int32_t code = 0, ch = 0, scan = 0;
    GETKEY(code, ch, scan);
    pg.npglin = 0;
    ScreenLine(" ");
    if (ch == 27) {
      pg.ipgabt = 1;
    } else {
      for (int i = 0; i < 5; ++i) {
        if (!pg.ihdrus[i]) continue;
        pg.outlin = pg.hdrlin[i];
        ScreenLine(ShownPart());
        pg.npglin += 1;
      }
    }
  }
}

void PAGEBLNK() {
  pg.outlin.assign(132, ' ');
  PAGEOUT(0, 0);
}

void PAGECLR() { PAGEOUT(2, 0); }

void PAGEBRK(int& counter) {
  counter += 1;
  if (ESCPOLL(0)) counter = -100;
  if (counter >= 0 && counter > prg.npglen - 3 && PagingAtKeyboard()) {
    ClearStatus();
    ConWrite("\r          Hit Any Key to Continue (ESC to stop) ...");
    ConFlush();
    int32_t code = 0, ch = 0, scan = 0;
    GETKEY(code, ch, scan);
    counter = (ch == 27) ? -100 : 0;
    ConWrite("\r" + std::string(10, ' ') + std::string(41, ' '));
    ScreenLine(" ");
  }
}

void PAGELINE(std::string_view text, int mode, int slot) {
  pg.outlin = txt::Pad(text, 132);
  PAGEOUT(mode, slot);
}

bool LogOpen(const std::string& name, bool append) {
  LogClose();
  g_log = std::fopen(txt::TrimRight(name).c_str(), append ? "a" : "w");
  return g_log != nullptr;
}

void LogAdopt(std::FILE* unit) {
  LogClose();
  g_log = unit;
}

void LogClose() {
  if (g_log) std::fclose(g_log);
  g_log = nullptr;
}

void LogWriteLine(std::string_view line) {
  if (!g_log) return;
  std::string s = txt::TrimRight(line);
  s += '\n';
  // Line by line: a killed run keeps every line written.
  const bool written = std::fwrite(s.data(), 1, s.size(), g_log) == s.size();
  if (std::fflush(g_log) == 0 && written) return;
  // The log cannot take more (a full disk): it is closed and logging stops, and the
  // screen says so once. The line being shown through the pager is kept.
  std::fclose(g_log);
  g_log = nullptr;
  prg.ilogon = 0;
  prg.ilogop = 0;
  LogReportFailure();
}

void LogReportFailure() {
  const std::string shown = pg.outlin;
  PAGELINE(" *** Error writing log file " + txt::TrimRight(prg.logname) + " - logging turned off", 3);
  pg.outlin = shown;
}

bool LogIsOpen() { return g_log != nullptr; }

int LogFileDescriptor() { return g_log != nullptr ? ::fileno(g_log) : -1; }
