// SAVE and RESTORE (SAVRES): the binary save file and the text save file.
//
// Both commands move one image of the model (SaveImage): SAVE takes it from the model and
// writes it; RESTORE reads and checks the whole file into an image first and replaces the
// model only when every check passed, so a refused file leaves the current model as it
// was.
//
// Binary file: records framed by their byte length as a 4-byte integer before and after
// the record, checked on reading. Records: header (95 characters), state name (80, only
// when the header starts with "+"), version (a real), title and date (80 + 16), the
// parameter block (kGpbWords words), scalars, lists, the history samples (one real a
// record, only when the scratch file is open), the integer view and (in mura) the real
// view of entries 1..mfree, the plug-in zone count (when not 0: value count, one record
// per value, the states of the plug-in zones), the hysteresis section (object count,
// value count, one record per value: 4 bytes an integer, 8 bytes a real), and a last
// record with the CRC-32 of every byte before it.
//
// Text file: printable lines; 4-byte words are carried six characters each (XFENC), twelve
// to a line (XFWORDS). After the version line a line names the build and the sizes, and
// the file carries the whole parameter block, both views, the plug-in zone states and the
// hysteresis values, so that a restore from it is complete; a last line "CHECK" gives the
// CRC-32 of the lines before it (each without its trailing blanks, with its end). A file
// without the second line (the plain layout: title, date, the first 293 block words, the
// scalars, logicals and lists, the samples and the integer view) is read too; the rest of
// the state then stays the program's. The version, the scalars and each sample are read as
// list-directed input reads them; a null scalar (or one after a slash) keeps the program's
// value, and a null version or sample refuses the file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/build.h"
#include "records/gpb.h"

namespace sav {
inline constexpr int kHeaderLen = 95;
inline constexpr int kNameLen = 80;
inline constexpr int kTitleLen = 80;
inline constexpr int kDateLen = 16;
inline constexpr int kTalocall = 21;
inline constexpr int kScan = 5;
inline constexpr int kFillColours = 13;
inline constexpr int kTextBlockWords = 293;  // parameter-block words of the plain text layout
inline constexpr std::string_view kDefaultName = "mura.sav";
}  // namespace sav

// One value of the hysteresis section.
struct SaveValue {
  bool isInt = true;
  int32_t i = 0;
  double d = 0;
};

// Everything a save file holds.
struct SaveImage {
  std::string stateName;  // empty: none
  double version = 0;
  int32_t build[3] = {};
  int32_t relknd = 0;
  std::string title = std::string(sav::kTitleLen, ' ');
  std::string date = std::string(sav::kDateLen, ' ');
  GlobalParameterBlock block{};
  // Scalars record.
  double hbm = 0, hbs = 0;
  int32_t hsopen = 0, ihsnum = 0, ihspnt = 0, hslast = 0, hnstep = 0, nhist = 0, hsbase = 0;
  int32_t nscan = 0, ncontr = 0, ia3pg = 0;
  double pltcoh = 0, pltfri = 0, pltten = 0;
  int32_t iscan = 0;
  double ucs = 0;
  int32_t ncwrit = 0;
  // Lists record (the scan lines are written from the plot records; RESTORE takes them
  // from the parameter block, which holds them whole).
  int32_t italcl[sav::kTalocall] = {};
  int32_t scanId[sav::kScan] = {};
  Real scanXy[4][sav::kScan] = {};
  int32_t ifilcol[sav::kFillColours] = {};
  std::vector<Real> samples;   // history scratch records 1..hslast
  std::vector<int32_t> iview;  // entry k at [k]; [0] unused
  std::vector<Real> rview;     // the same, mura only (mura_sp shares the words)
  int32_t plugins = 0;         // zones with a plug-in model
  std::vector<SaveValue> dll;  // their states (only when plugins > 0)
  int32_t nobj = 0;            // hysteresis objects
  std::vector<SaveValue> hyst;
};

// Text encoding of one 4-byte word into six printable characters, and back.
void XFENC(int32_t word, char text[6]);
void XFDEC(int32_t& word, const char text[6]);
// The lines of n words (twelve to a line); reading: false on a bad line.
std::string XFWORDS(const int32_t* words, int32_t n);

// The image as a file: 0 on success, else the error code (17 a bad or short file, 18 a
// file of another version, 221/222 a file of the other program, 29 a file that needs
// more memory than the program has).
int WriteSaveFile(std::FILE* f, const SaveImage& im);
int ReadSaveFile(std::FILE* f, SaveImage& im);
std::string WriteTextSave(const SaveImage& im);
// A text file written without the line of the build and the sizes (the plain layout)
// carries only part of the state: base fills the image with the program's own state, the
// real view taken for entries 1 to mfree (the file's), before the file's items are put
// over it; false when that cannot be done.
using TextBase = std::function<bool(SaveImage& im, int32_t mfree)>;
int ReadTextSave(std::FILE* f, SaveImage& im, const TextBase& base);

// SAVE (mode 1) and RESTORE (mode 2) of the model.
void SAVRES(Real* A, int32_t* IA, int mode);
