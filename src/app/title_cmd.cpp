// TITLE: the job title from the next line (keyboard or CALL file) or a TALO string.
#include <string>
#include <string_view>

#include "frame/callfile.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "app/loopcmds.h"
#include "app/commands.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "platform/terminal.h"
#include "talo/talo.h"

// Sets the job title from a second token starting with '@', or else from a line typed at the
// prompt or read by NEXTLINE. Escape or a read error returns before the assignment, so the old
// title stays.
void TitleCmd(Real* A, int32_t* IA) {
  std::string_view t2 = TOKEN(2);
  if (!t2.empty() && t2[0] == '@') {
    TSTRSUBS(A, IA, tok.itokst[2] + 1, tok.itokst[3] - 1, 2);
    tok.badtok = 0;
    return;
  }
  // Tested after the '@' form, which therefore still works when itacmd is 1.
  if (prg.itacmd == 1) {
    RAISE(err::kNotFromTalo);
    return;
  }
  std::string line;
  if (prg.ikbinp == 1) {
    ConWrite(" (esc to abort) (return to clear)\n");
    ConWrite(txt::TrimRight(" TITLE:" + job.title) + "\n");
    ConWrite(" new title>");
    ConFlush();
    LINEEDIT(A, IA);
    if (kin.iesced) return;
    line = tok.inplin;
  } else {
    NEXTLINE(A, IA);
    if (ERRFLG()) return;
    line = tok.inplin;
    // The two-character prefix plus 77 characters fills 79 columns.
    if (prg.iecho) ConWrite(txt::TrimRight(" >" + line.substr(0, 77)) + "\n");
  }
  if (prg.ilogon) LogWriteLine(" >" + line.substr(0, 77));
  // Keeping 79 of 80 characters leaves the last one blank; an empty line clears the title.
  job.title = txt::Pad(line.substr(0, 79), 80);
}
