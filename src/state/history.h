// Histories: quantities of the model sampled while it is stepped, input histories read
// from files, the user numbers both share, the scratch file that holds every sample, and
// the readers of the samples (listing, tables, limits).
//
// Files: hisrec.cpp records, numbering, scratch file and sampling; hisval.cpp the value of
// one history; hisout.cpp the sample iterator, options, tables and list; hisinput.cpp
// input histories and tables; hiscmd.cpp the HISTORY command.
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/build.h"

namespace hr {  // HistoryRecord words, chained from ihspnt in creation order
inline constexpr int LINK = 0;
inline constexpr int SLOT = 1;    // place in the sampling order, 1..nhist
inline constexpr int CODE = 2;    // variable code, by kind
inline constexpr int I = 3;       // column, TALO symbol or structural record
inline constexpr int J = 4;       // row (0 when the kind has none)
inline constexpr int VMAX = 5;    // largest value sampled (real)
inline constexpr int VMIN = 6;    // smallest value sampled (real)
inline constexpr int CYCLE = 7;   // ncycle at creation
inline constexpr int KIND = 8;
inline constexpr int TITLE = 9;   // 35 characters, one per word
inline constexpr int TITLELEN = 35;
inline constexpr int32_t SIZE = 44;
}  // namespace hr

namespace hn {  // HistoryNumberLink words, chained from ihsnum by ascending number
inline constexpr int LINK = 0;
inline constexpr int INPUT = 1;   // 1 input history, 0 sampled history
inline constexpr int NUMBER = 2;
inline constexpr int TARGET = 3;  // slot of a sampled history, identifier of an input one
inline constexpr int32_t SIZE = 4;
}  // namespace hn

namespace ih {  // InputHistory words, chained from ihspin, newest first
inline constexpr int LINK = 0;
inline constexpr int ID = 1;
inline constexpr int DT = 2;      // sample interval (real)
inline constexpr int N = 3;       // number of samples
inline constexpr int VALUES = 4;  // value block: sample k at block + k - 1
inline constexpr int TITLE = 5;   // 80 characters, one per word
inline constexpr int TITLELEN = 80;
inline constexpr int32_t SIZE = 86;
}  // namespace ih

namespace hk {  // history kinds
inline constexpr int32_t GRID = 1;       // grid-point or zone variable, global quantity
inline constexpr int32_t PROPERTY = 2;   // property of a built-in model
inline constexpr int32_t TALOPROP = 3;   // local property of a TALO-written model
inline constexpr int32_t NODE = 4;       // structural node quantity
inline constexpr int32_t ELEMENT = 5;    // structural element quantity
inline constexpr int32_t UDPROP = 6;     // property of a plug-in or TALO-written model
inline constexpr int32_t HYST = 7;       // hysteretic-damping value
}  // namespace hk

namespace hc {  // codes of kind 1
inline constexpr int32_t UNBAL = 0;
inline constexpr int32_t GWTIME = -1;
inline constexpr int32_t CRTIME = -2;
inline constexpr int32_t THTIME = -3;
inline constexpr int32_t TALOSYM = -4;
inline constexpr int32_t DYTIME = -5;
inline constexpr int32_t SRATIO = -6;
inline constexpr int32_t GRIDLAST = 528;  // 1..528: position of a grid-record word
inline constexpr int32_t ZONEFIRST = 529;  // 529..546: zone-derived quantities
inline constexpr int32_t ZONELAST = 546;
}  // namespace hc

// Saved with the model (scalar record of the save file, outside the parameter block).
struct HistoryState {
  int32_t nhist = 0;    // sampled histories: the stride of one sample in the scratch file
  int32_t hnstep = 10;  // sampling interval in steps
  int32_t ihsnum = 0;   // head of the number links
  int32_t ihspnt = 0;   // head of the history records
  int32_t hsopen = 0;   // the scratch file is open
  int32_t hslast = 0;   // last scratch record of the completed blocks
  int32_t hsbase = 0;   // record base of the current sample during a run
  bool operator==(const HistoryState&) const = default;
};
inline HistoryState hst;

// Handles of the run: the scratch file and the history file. Transient.
struct HistoryFiles {
  int scratch = -1;         // descriptor of the scratch file
  std::string scratchPath;  // its absolute name
  int hold = 0;             // its key among the held files (frame/heldfiles.h)
  std::FILE* hisFile = nullptr;  // the HISTORY WRITE file while it is open
  int32_t ihwopn = 0;
  std::vector<Real> sample;  // one sample of every history, written as one block
  std::vector<char> produced;  // by slot: the sample's value was produced
  bool operator==(const HistoryFiles&) const = default;
};
inline HistoryFiles hfs;

// Options of the readers (HISTORY WRITE, DUMP, MAX, LIMITS; PLOT history). Transient.
inline constexpr int kHistoryListMax = 35;
struct HistoryPlotOptions {
  int32_t xnum = 0;       // x-axis history; -1 while awaited
  int32_t current = 0;    // the history being read
  int32_t begin = 0;      // first cycle; -1 while awaited
  int32_t end = 1000000000;  // last cycle; -1 while awaited
  int32_t skip = 0;       // every skip-th sample; -1 while awaited
  int32_t count = 0;      // listed histories
  int32_t list[kHistoryListMax] = {};   // a negative entry reads negated values
  int32_t style[kHistoryListMax] = {};  // 0 default, 1 line, 2 cross, 3 both
  int32_t colour[kHistoryListMax] = {};
  int32_t lstyle[kHistoryListMax] = {};
  int32_t xflag = 0;      // an x-axis history was named
  int32_t negx = 0, negy = 0;
  int32_t lastint = 0;    // last number read: > 0 listed history, < 0 the x-axis history
  double ylim[2] = {0, 0}, xlim[2] = {0, 0};  // user axis limits of PLOT history
  int32_t itemArg = 0;    // an option was given (read by the PLOT history item)
  int32_t curmode = 1;    // mode of the curve being drawn: 1 line, 2 cross, 3 both
  bool operator==(const HistoryPlotOptions&) const = default;
};
inline HistoryPlotOptions hpo;

// State of the sample iterator HISNEXT between the calls of one series. Transient.
struct HistoryIterator {
  int32_t last = 0;       // history number last served
  int32_t k = 0;          // input history: sample index
  int32_t blk = 0;        // sampled history: first record of the current block (0 before any)
  int32_t idx = 0;        // sample index within the block
  int32_t kind = 0, rec = 0;  // the history found for the number
  int32_t xslot = 0;      // slot of the x-axis history
  int32_t count = 0, bnhist = 0, first = 0, interval = 0;  // the block's header
  bool header = false;    // the header of the block at blk has been read
  bool operator==(const HistoryIterator&) const = default;
};
inline HistoryIterator hit;

// Resets the options as HISTORY WRITE, DUMP, MAX and LIMITS do before reading theirs.
void HPORESET();

// Global defaults (start, NEW, a RESTORE that lacks memory): chains and counters cleared,
// the scratch file deleted, the history file closed.
void HistoryDefaults();

// --- Records, numbering, scratch file and sampling ---
// Creates the scratch file (as HISCREATE) when none is open; error 41 when none can be made.
void HISOPEN(Real* A, int32_t* IA);
// A new scratch file, not yet in use: "QHhhmmss.tmp" in the working directory, else
// "tmpfile" in the TEMP directory, else a file of a unique name in $TMPDIR (else /tmp).
// Its descriptor, or -1 when none can be made.
int HISCREATE(std::string& path);
// Makes a file from HISCREATE the scratch file in place of the one open (deleted).
void HISADOPT(int fd, const std::string& path);
// Closes and deletes the scratch file (HISTORY RESET, NEW, STOP).
void HISCLOSE();
// Closes the history file of HISTORY WRITE (SET hisfile, NEW, STOP).
void HISFCLOSE();
// Samples every history once; the first sample of a run (count 0) writes the block header.
// Adds 1 to count.
void HISSAMP(Real* A, int32_t* IA, int32_t& count);
// A sample is due after the step just made: the scratch file is open and the step count is
// a multiple of the sampling interval.
bool HistorySampleDue();
// A run that took count samples has ended: its block's sample count is written and the
// block is complete (nothing when no file is open or no sample was taken).
void HistoryRunEnd(Real* A, int32_t* IA, int32_t count);
// Record n of the scratch file: error 41 for n below 1, error 19 when the write fails,
// error 41 when the read fails.
void HISWREC(Real* A, int32_t* IA, double value, int32_t n);
void HISRREC(Real* A, int32_t* IA, double& value, int32_t n);
// Finds history number: kind 1 with the InputHistory, kind 0 with the HistoryRecord;
// rec 0 when there is none.
void HISFIND(Real* A, int32_t* IA, int32_t number, int32_t& kind, int32_t& rec);
// Creates a sampled history with a 35-character title; number -1 asks for the lowest free
// number and receives the number given.
void HISNEW(Real* A, int32_t* IA, int32_t code, std::string_view title, int32_t i, int32_t j,
            int32_t& number, int32_t kind);
// The first n characters of the title of a sampled (kind 0) or input (kind 1) history record.
std::string HISTITLE(const int32_t* IA, int32_t kind, int32_t rec, int n);
// The tag that ends the title of a node (node true) or element history and names it,
// " (Nd     3)" or " (El     3)"; StructTitleNumber reads that number back from a title
// (none when it holds no such tag).
std::string StructTitleTag(bool node, int32_t id);
std::optional<int32_t> StructTitleNumber(std::string_view title, bool node);
// The number link of a new history (input: 1 for an input history).
void HISNUM(Real* A, int32_t* IA, int32_t input, int32_t target, int32_t& number);
// Gives back history number of an input history that could not be read: its number link,
// and its record and values when they were made. A pending error stays.
void DropInputHistory(Real* A, int32_t* IA, int32_t number);

// --- Values ---
void HISVAL(Real* A, int32_t* IA, int32_t rec, double& value);
// A structural node (node true) or element record is being freed: every node or element
// history bound to it is bound to no record (word i 0) and records 0 from then on, whatever
// later takes the record.
void UnbindStructHistories(Real* A, int32_t* IA, bool node, int32_t record);
// After RESTORE: a node or element history whose record is on no list, or is held by a
// node or element other than the one its title names (a file written before the histories
// were unbound at deletion), is unbound as above.
void UnbindLostStructHistories(Real* A, int32_t* IA);
void PRIN2D(double sxx, double syy, double sxy, double& smin, double& smax, double& angle);

// --- Reading the samples ---
// The next sample of history number: state 1 starts a series; 0 while samples come, -1
// after the last one, -2 when the history does not exist.
void HISNEXT(Real* A, int32_t* IA, int32_t number, double& x, double& y, int32_t& state,
             int32_t& cycle);
// The extremes of x and y over the samples of the current history (the history options'
// current number) that pass begin, end and skip; +1.0e20 and -1.0e20 when none.
void HISEXTR(Real* A, int32_t* IA, double& xmin, double& xmax, double& ymin, double& ymax);
// The listed histories as columns: mode 1 on the screen, otherwise into the history file.
void HISTABL(Real* A, int32_t* IA, int mode);
// HISTORY MAX and LIMITS: the extreme values of every listed history.
void HISLIMS(Real* A, int32_t* IA);

// --- Input histories and tables ---
void HISREAD(Real* A, int32_t* IA, int32_t id, int32_t number, const std::string& name);
void HISRINT(Real* A, int32_t* IA, int32_t id1, int32_t id2, int32_t number1, int32_t number2,
             double factor, const std::string& name);
// Value of input history n at a time, linear between its samples (sample k at time k dt,
// 0 at time 0); 0 beyond the last sample, before time 0, or when n is not an input history.
void HISATT(Real* A, int32_t* IA, int32_t n, double time, double& value);
// Copies the first listed history into x-y table n.
void HIS2TAB(Real* A, int32_t* IA, int32_t table);

// PRINT history: the list of histories.
void HISLIST(Real* A, int32_t* IA);

// HISTORY, which adds quantities to sample or runs a keyword form on the histories.
void HISCMD(Real* A, int32_t* IA);
