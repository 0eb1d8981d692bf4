// Start-up and the main loop.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "fmt/format.h"
#include "app/defaults.h"
#include "app/loopcmds.h"
#include "frame/callfile.h"
#include "frame/console.h"
#include "frame/fieldfmt.h"
#include "frame/filename.h"
#include "frame/listread.h"
#include "frame/mainarray.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/regsettings.h"
#include "app/startup.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "graphics/graphics.h"
#include "models/modelif.h"
#include "platform/settings.h"
#include "platform/terminal.h"
#include "talo/talo.h"

[[noreturn]] static void MAINLOOP(Real* A, int32_t* IA);
[[noreturn]] static void SPLITARR(int64_t bytes);
[[noreturn]] static void EnterMainLoop(Real* A, int32_t* IA);

namespace {

// Splits argument 0 into the program directory (with its separator).
void SetProgramDirectory(const char* arg0) {
  SplitPath sp;
  SPLITFN(txt::Pad(arg0 ? arg0 : "", 80), sp);
  prg.prgdir = sp.dir.substr(0, sp.dirLen);
}

}  // namespace

int64_t STARTUPARGS(int argc, char** argv, int64_t bytes) {
  SetProgramDirectory(argc > 0 ? argv[0] : nullptr);
  for (int k = 1; k < argc; ++k) {
    std::string field = txt::Pad(argv[k], 20);
    std::string t = txt::Trim(field);
    if (!t.empty() && (std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '_')) {
      tok.inplin = txt::Pad(field, 80);
      continue;
    }
    // List-directed read of one single-precision value from the field; a null value, or a
    // value that no single-precision real can hold, is no number.
    bool given = false;
    ff::ListRecord record([&](std::string& line) {
      if (given) return false;
      line = field;
      given = true;
      return true;
    });
    std::string item;
    float v = 0;
    if (!record.Next(item) || item.empty() || !ff::ReadListReal(item, v)) return -1;
    // The range check comes before the conversion: the byte count is a 4-byte integer.
    const double product = static_cast<double>(v * 1.0e6f);
    if (!(product < 2147483648.0)) {
      // More than the byte count can name: the largest size, shrunk until it can be had.
      bytes = kLargestMainBytes;
    } else if (!(product > -2147483649.0)) {
      bytes = -2147483648LL;
    } else {
      bytes = static_cast<int64_t>(std::trunc(product));
    }
  }
  return bytes;
}

// Allocates the main array; returns only on failure, with the value to report.
static int64_t STARTUP(int argc, char** argv, int64_t bytes) {
  bytes = STARTUPARGS(argc, argv, bytes);
  if (bytes < 1000) return bytes;
  for (int64_t s = bytes; s >= 1000; s -= 4096) {
    int64_t rounded = s - s % 4;
    if (MainArrayAllocate(rounded)) {
      SPLITARR(rounded);
      // not reached
    }
  }
  return bytes;
}

[[noreturn]] static void SPLITARR(int64_t bytes) {
  (void)bytes;  // the views are cut by the allocator; mainsz = bytes / entry size
  EnterMainLoop(marr.A, marr.IA);
}

[[noreturn]] static void EnterMainLoop(Real* A, int32_t* IA) {
  MAINLOOP(A, IA);
}

std::string INITCALL() {
  std::error_code ec;
  if (std::filesystem::exists("mura.ini", ec)) return txt::Pad("call mura.ini", 80);
  std::string field(80, ' ');
  int len = 0;
  ReadUserSettingString("KALMET", field, len, 6, 80);
  std::string dir = field.substr(0, static_cast<size_t>(txt::LastNonBlank(field)));
  if (dir.empty()) return txt::Pad("call mura.ini", 80);
  std::string line = "call " + dir;
  if (dir.back() != '/') line += '/';
  line += "mura.ini";
  return txt::Pad(line, 80);
}

void MAINPASSINIT(Real* A, int32_t* IA) {
  PAGEINIT();
  SETDFLT(A, IA);
  BuildModelCatalogue(A, IA);
}

// The outermost loop: one pass per model.
[[noreturn]] static void MAINLOOP(Real* A, int32_t* IA) {
  prg.inicall = 1;
  prg.istart = 1;
  prg.ncols = 80;
  prg.iinpu = 5;
  prg.iscrn = 6;
  for (;;) {
    MAINPASSINIT(A, IA);
    CMDLOOP(A, IA);
    prg.inicall = 1;
    DLLFREE(A, IA);
  }
}

int MAINPROG(int argc, char** argv) {
  InstallHooks();
  // The original start-up sets the x87 control word to 53-bit precision here;
  // on x86-64 doubles are computed in SSE registers, so there is nothing to set.
  prg = ProgramState{};
  ConInit();
  TCMDINIT();
  CONTITLE();
  CALLINIT();
  int64_t result = STARTUP(argc, argv, kDefaultMainBytes);
  ConWrite("\n Error in Dynamic Memory Allocation  addr n" + ff::I(result, 15) + "\n");
  ConFlush();
  CALLEXIT();
  std::exit(1);
}

void CONTITLE() {
  InitConsoleAndPlotClass(static_cast<float>(prg.vernum), prg.ibuild[0], prg.ibuild[1], prg.ibuild[2],
                          prg.ititle, kDoubleBuild ? 1 : 0);
  LoadCustomerLines(prg.customer[0], prg.customer[1]);
}
