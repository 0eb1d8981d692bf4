// Console line editor and key input.
#pragma once
#include <cstdint>
#include <string>

#include "frame/build.h"

// Key-input words reset for every new model.
struct KeyInputState {
  int32_t iplotg = 0;        // a plot is being drawn
  int32_t iescpl = 1;        // poll ESC while plotting
  int32_t nescct = 0;        // polls skipped while plotting
  int32_t iesced = 0;        // last line ended with ESC
  std::string lstfln = std::string(80, ' ');  // recall line
  int32_t lstfnc = 0;
  bool inputEnded = false;   // standard input reached its end
  bool operator==(const KeyInputState&) const = default;
};

inline KeyInputState kin;

// Keys typed ahead during long work, served by GETKEY before the keyboard (kept over NEW).
struct KeyTypeAhead {
  int32_t keybuf[81] = {};   // newest in slot 1, oldest in slot nkeybf
  int32_t nkeybf = 0;
  bool operator==(const KeyTypeAhead&) const = default;
};
inline KeyTypeAhead kta;

inline constexpr int kKeyBufferSize = 80;
inline constexpr int kEditWidth = 72;  // longest line the editor takes

// Reads one line into tok.inplin.
void LINEEDIT(Real* A, int32_t* IA);
// 1 when ESC was pressed (or the front end asked to stop); keeps other keys when keep is 1.
int ESCPOLL(int keep);
// The oldest buffered key, else waits for the next key.
void GETKEY(int32_t& code, int32_t& ch, int32_t& scan);
// ESC: error 104; no ESC: ierflg = 0.
void ESCCHK();
// The key last posted by the plot window, else a pending console key; 0 when none.
int PAUSEKEY(int mode);
void BUSYMSG(Real* A, int32_t* IA, int mode);
