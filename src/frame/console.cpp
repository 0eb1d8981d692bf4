// Console line editor and key input.
#include "frame/console.h"

#include <algorithm>

#include "frame/errors.h"
#include "frame/hooks.h"
#include "frame/program.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "platform/plotwin.h"
#include "platform/terminal.h"

namespace {

// The editor's line: columns 1..72 of inplin, cursor p, length n. The cursor is moved on the
// screen by backspaces and by writing the characters passed over.
class LineEditor {
 public:
  explicit LineEditor(std::string& line) : l_(line) {}

  // Handles one key; false when the key ends the line.
  bool Key(int32_t ch, int32_t sc) {
    if (ch != 0) return Char(ch);
    switch (sc) {
      case scan::F1:
        if (p_ <= kin.lstfnc && p_ <= kEditWidth) {
          l_[p_ - 1] = kin.lstfln[p_ - 1];
          Show(p_, p_);
          ++p_;
          n_ = std::max(n_, p_ - 1);
        }
        break;
      case scan::F3: {
        int last = std::min(kin.lstfnc, kEditWidth);
        if (p_ > last) break;
        for (int i = p_; i <= last; ++i) l_[i - 1] = kin.lstfln[i - 1];
        Show(p_, last);
        p_ = last + 1;
        n_ = std::max(n_, last);
        break;
      }
      case scan::HOME: Left(p_ - 1); break;
      case scan::LEFT:
        if (p_ > 1) Left(1);
        break;
      case scan::RIGHT:
        if (p_ <= n_) Right(p_ + 1);
        break;
      case scan::END: Right(n_ + 1); break;
      case scan::DEL:
        if (p_ <= n_) DeleteAt(p_);
        break;
      case scan::WORDLEFT: {
        if (p_ <= 1) break;
        int q = p_ - 1;
        while (q > 1 && DELIMCHK(l_[q - 1])) --q;
        while (q > 1 && !DELIMCHK(l_[q - 2])) --q;
        Left(p_ - q);
        break;
      }
      case scan::WORDRIGHT: {
        int q = p_;
        while (q <= n_ && !DELIMCHK(l_[q - 1])) ++q;
        while (q <= n_ && DELIMCHK(l_[q - 1])) ++q;
        Right(q);
        break;
      }
      default: break;
    }
    return true;
  }

  int Length() const { return n_; }

 private:
  bool Char(int32_t ch) {
    if (ch == 13) return false;
    if (ch == 27) {
      kin.iesced = 1;
      l_.assign(80, ' ');
      return false;
    }
    if (ch == 8) {
      if (p_ <= 1) return true;
      if (p_ <= n_) {
        Left(1);
        DeleteAt(p_);
      } else {
        ConWrite("\b \b");
        l_[n_ - 1] = ' ';
        --n_;
        --p_;
      }
      return true;
    }
    if (ch < 32 || p_ > kEditWidth) return true;
    if (p_ > n_) {
      l_[p_ - 1] = static_cast<char>(ch);
      Show(p_, p_);
      ++p_;
      n_ = p_ - 1;
      return true;
    }
    // Insert: the rest shifts right, the 72nd character falls off.
    for (int i = std::min(n_, kEditWidth - 1); i >= p_; --i) l_[i] = l_[i - 1];
    l_[p_ - 1] = static_cast<char>(ch);
    n_ = std::min(n_ + 1, kEditWidth);
    Show(p_, n_);
    ++p_;
    Back(n_ - p_ + 1);
    return true;
  }

  // Deletes the character at column c (the cursor's) and redraws the rest.
  void DeleteAt(int c) {
    for (int i = c; i < n_; ++i) l_[i - 1] = l_[i];
    l_[n_ - 1] = ' ';
    --n_;
    Show(c, n_);
    ConWrite(" ");
    Back(n_ - c + 2);
  }

  void Show(int from, int to) {
    if (to >= from) ConWrite(std::string_view(l_).substr(from - 1, to - from + 1));
  }
  void Back(int k) {
    if (k > 0) ConWrite(std::string(k, '\b'));
  }
  void Left(int k) {
    Back(k);
    p_ -= k;
  }
  void Right(int to) {
    Show(p_, to - 1);
    p_ = std::max(p_, to);
  }

  std::string& l_;
  int p_ = 1;
  int n_ = 0;
};

}  // namespace

void LINEEDIT(Real*, int32_t*) {
  kin.iesced = 0;
  tok.inplin.assign(80, ' ');
  std::string line;
  bool endLine = true;
  int n = hooks.frontEnd.waitInput(line);
  if (n >= 1) {
    n = std::min(n, 80);
    tok.inplin = txt::Pad(line, 80);
  } else if (ConHasKeys()) {
    LineEditor ed(tok.inplin);
    for (;;) {
      int32_t code = 0, ch = 0, sc = 0;
      GETKEY(code, ch, sc);
      if (ConInputEnded()) {
        kin.inputEnded = true;
        break;
      }
      if (!ed.Key(ch, sc)) break;
      ConFlush();
    }
    n = ed.Length();
  } else {
    // Lines typed into a pipe: shown as a terminal would have echoed them.
    if (ConReadLine(line) != 0) {
      kin.inputEnded = true;
      line.clear();
    } else if (!ConIsTerminal()) {
      ConWrite(line);
      ConWrite("\n");
    }
    // The editor's 72-column limit is a screen limit; a line from a pipe keeps the
    // 80 columns of an input line, as a data file's line does, and one whose command goes
    // on beyond them is refused.
    bool open = false;
    tok.lincut = CommandPastColumn(line, kLineCols, open) ? 1 : 0;
    tok.txtcut = TextPastColumn(line, kLineCols, open) ? 1 : 0;
    if (line.size() > kLineCols) line.resize(kLineCols);
    tok.inplin = txt::Pad(line, 80);
    n = static_cast<int>(line.size());
    endLine = false;
  }
  kin.lstfln = txt::Pad(std::string_view(tok.inplin).substr(0, n), 80);
  kin.lstfnc = n;
  if (endLine && !hooks.frontEnd.attached()) ConWrite("\n");
  ConFlush();
}

int ESCPOLL(int keep) {
  if (kin.iplotg) {
    if (kin.iescpl == 0) return 0;
    if (kin.nescct < 1000) {
      kin.nescct += 1;
      return 0;
    }
    kin.nescct = 0;
  }
  if (hooks.frontEnd.readMessage(0)) return 1;
  int32_t code = ReadPlotOrConsoleKey(0);
  if (code == 0) return 0;
  if (code == 27) {
    kta.nkeybf = 0;
    return 1;
  }
  if (keep == 1 && kta.nkeybf < kKeyBufferSize) {
    for (int i = kta.nkeybf; i >= 1; --i) kta.keybuf[i + 1] = kta.keybuf[i];
    kta.keybuf[1] = code;
    kta.nkeybf += 1;
  }
  return 0;
}

void GETKEY(int32_t& code, int32_t& ch, int32_t& scan) {
  if (kta.nkeybf > 0) {
    code = kta.keybuf[kta.nkeybf];
    kta.nkeybf -= 1;
  } else {
    code = ReadPlotOrConsoleKey(1);
  }
  ch = code % 256;
  scan = code / 256;
}

void ESCCHK() {
  if (ESCPOLL(1)) {
    RAISE(err::kEscape);
  } else {
    errs.ierflg = 0;
  }
}

// The plot window's key word; without an open window it never holds a key,
// and the console's pending key (ESC for a Ctrl-C) is taken instead, without waiting.
int PAUSEKEY(int) {
  const int32_t key = GetLastPlotKey();
  return key != 0 ? key : ReadPlotOrConsoleKey(0);
}

void BUSYMSG(Real*, int32_t*, int mode) {
  // A status notice only makes sense on a terminal.
  if (prg.ikbinp != 1 || prg.itacmd != 0 || !ConIsTerminal()) return;
  if (mode == 1) {
    ConWrite("\r      busy; please wait ...");
  } else if (mode == 2) {
    ConWrite("\r" + std::string(27, ' ') + "\r");
  }
  ConFlush();
}
