// Calls from the lower layers up to the front end, the histories, the plots, TALO and the
// program's files. The application fills them in once at start-up (app/hookfill.cpp);
// until then each does what a session without a front end, histories, a movie or TALO
// symbols does.
#pragma once
#include <cstdint>
#include <string>

#include "frame/build.h"

struct FrontEndHooks {
  // 1 while the front end is connected.
  int (*attached)();
  // A command line from the front end: its length, 0 when none is attached.
  int (*waitInput)(std::string& line);
  // Handles one pending message; 1 when the front end asks to interrupt the work.
  int (*readMessage)(int wait);
  // Sends a line with its kind; 0 when none is attached (the caller writes it itself).
  int (*echoLine)(const std::string& line, int kind);
  // Stepping has begun (state 1) or a factor-of-safety search has (0); stepping has ended.
  void (*cyclingState)(int state);
  void (*cyclingDone)();
  // The model catalogue, when the front end has asked for it.
  void (*modelCatalogues)();
  // One vector (x, y, dx, dy) in place of a drawn arrow.
  void (*drawVector)(double x, double y, double dx, double dy);
  // Kind 1 a model was saved, any other restored; the two 80-character texts.
  void (*saveRestoreNotice)(int kind, const std::string& text1, const std::string& text2);
  // The front end's console and record texts into the main array before SAVE, and back
  // after RESTORE.
  void (*fetchTexts)(Real* A, int32_t* IA);
  void (*restoreTexts)(Real* A, int32_t* IA);
};

struct SteppingHooks {
  // The histories: a sample is due after the step just made; take it (count goes up by
  // 1); the run has ended after count samples.
  bool (*historyDue)();
  void (*historySample)(Real* A, int32_t* IA, int32_t& count);
  void (*historyRunEnd)(Real* A, int32_t* IA, int32_t count);
  // The plots: a run begins; a movie frame or bitmap is due after the step just made;
  // replay the last PLOT command for it.
  void (*plotRunBegins)();
  bool (*replotDue)();
  void (*replot)(Real* A, int32_t* IA);
};

struct HistoryHooks {
  // A structural node (node true) or element record has been unlinked and is about to be
  // freed: every history bound to it is bound to nothing from now on.
  void (*structRecordFreed)(Real* A, int32_t* IA, bool node, int32_t record);
};

struct ProgramHooks {
  // Closes the files and deletes the scratch files, as STOP does: the process is about to
  // end without STOP.
  void (*closeFiles)();
};

struct PlotHooks {
  // Reads token k as one option of the history readers (PLOT history's options, which
  // HISTORY WRITE, DUMP, MAX and LIMITS share): the tokens used, 0 when token k is none.
  int (*historyOption)(Real* A, int32_t* IA, int k);
};

// The command tokens that name TALO symbols and string variables.
struct TaloHooks {
  // The existing symbol named by token k: 0 with badtok = 1 when there is none (nomore = 1
  // too when the token is missing).
  void (*symbolOfToken)(Real* A, int32_t* IA, int k, int32_t& sym);
  // A symbol's value as a command argument (its function is run first).
  void (*symbolInt)(Real* A, int32_t* IA, int32_t sym, int32_t& value);
  void (*symbolReal)(Real* A, int32_t* IA, int32_t sym, double& value);
  // The text of the string variable named by toktxt[first..last] (1-based) into strarg
  // (mode 1) or the title (mode 2); badtok = 1 when there is none.
  void (*stringText)(Real* A, int32_t* IA, int first, int last, int mode);
};

struct Hooks {
  FrontEndHooks frontEnd;
  SteppingHooks stepping;
  HistoryHooks history;
  ProgramHooks program;
  PlotHooks plot;
  TaloHooks talo;
};

extern Hooks hooks;
