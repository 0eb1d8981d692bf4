// Hard-copy device choice made by SET PLOT: plotter model, Windows-style kind, HPGL and
// PostScript options, and the report lines that name the chosen device.
#pragma once
#include <cstdint>

// Start-up settings of the hard-copy devices (kept over NEW).
struct HardCopyDevice {
  int32_t ihproland = 0;  // the HPGL device is the Roland plotter
  int32_t ihpgen = 0;     // the HPGL device is the generic HPGL printer
  int32_t npens = 10;     // pens of the chosen HPGL model
  int32_t idxf256 = 0;    // DXF output in 256 colours (else 16)
  int32_t ipseot = 1;     // an end-of-transmission byte ends each PostScript page
  int32_t ipslow = 0;     // slow HPGL pen speed
  int32_t ichr1 = 0, ichr2 = 0;  // the two numbers of SET _char (ichr1: HPGL character set)
  int32_t iwdknd = 1;     // Windows-style kind: 1 printer, 2 clipboard, 3 metafile, 4 PCX, 5 BMP, 6 JPEG
  int32_t iwdclip = 0, iwdemf = 0, iwdbmp = 0;  // clipboard, metafile file, bitmap kinds
  bool operator==(const HardCopyDevice&) const = default;
};
inline HardCopyDevice hcd;

// Page range and pens of an HPGL model (1 HP7470A, 2 HP7550A, 3 HP7475A, 4 Roland,
// 5 HPGL printer, 6 HP pen plotter with the range given; other: unknown, as 1), with
// its report line.
void HPREPORT(int model);
// The PostScript device line.
void PSREPORT();
// Selects the Windows-style hard copy of a kind (1-6); returns 1.
int SETWDEV(int kind);
// The line naming the Windows-style kind.
void WDREPORT(int kind);
