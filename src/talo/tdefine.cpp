// DEFINE: reads a function's lines up to END, compiles each one, and at END links the
// function into the system. A DEFINE that fails leaves nothing of the function behind.
#include "frame/alloc.h"
#include "frame/callfile.h"
#include "models/modelif.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "frame/hooks.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "platform/terminal.h"
#include "records/gpb.h"
#include "talo/talo.h"
#include "talo/talostate.h"
#include "talo/tcompile.h"
#include "talo/tlexer.h"

namespace {

TaloCompile& C() { return tls.comp; }

void FreeJumps(Real* A, int32_t* IA, int32_t& head) {
  int32_t steps = TWALKMAX();
  while (head != 0 && steps-- > 0) {
    const int32_t next = IA[head + tjump::LINK];
    TFREE(A, IA, tjump::SIZE, head);
    head = next;
  }
  head = 0;
}

// Frees the records that live only while one DEFINE is compiled.
void FreeCompileRecords(Real* A, int32_t* IA) {
  TaloCompile& c = C();
  TOKFREE(A, IA, c.tokens);
  FreeJumps(A, IA, c.ifstk);
  FreeJumps(A, IA, c.exits);
  FreeJumps(A, IA, c.secexits);
  int32_t steps = TWALKMAX();
  while (c.loopstk != 0 && steps-- > 0) {
    const int32_t next = IA[c.loopstk + tloop::LINK];
    TFREE(A, IA, tloop::SIZE, c.loopstk);
    c.loopstk = next;
  }
  while (c.casestk != 0 && steps-- > 0) {
    for (int32_t e = IA[c.casestk + tcaseof::CASES]; e != 0 && steps-- > 0;) {
      const int32_t next = IA[e + tcase::LINK];
      TFREE(A, IA, tcase::SIZE, e);
      e = next;
    }
    const int32_t next = IA[c.casestk + tcaseof::LINK];
    TFREE(A, IA, tcaseof::SIZE, c.casestk);
    c.casestk = next;
  }
  c.loopstk = 0;
  c.casestk = 0;
}

// Removes the TALO-written model made by this DEFINE, with its property names and
// FRIEND entries.
void DiscardModel(Real* A, int32_t* IA) {
  const int32_t model = C().model;
  if (model == 0) return;
  int32_t prev = 0;
  int32_t steps = TWALKMAX();
  for (int32_t m = mp.iumpnt; m != 0 && steps-- > 0; prev = m, m = IA[m + tmodel::LINK]) {
    if (m != model) continue;
    if (prev != 0)
      IA[prev + tmodel::LINK] = IA[m + tmodel::LINK];
    else
      mp.iumpnt = IA[m + tmodel::LINK];
    break;
  }
  for (int32_t p = IA[model + tmodel::PROPS]; p != 0 && steps-- > 0;) {
    const int32_t next = IA[p + tlprop::LINK];
    TFREE(A, IA, tlprop::HEAD + IA[p + tlprop::NLEN], p);
    p = next;
  }
  for (int32_t f = IA[model + tmodel::FRIENDS]; f != 0 && steps-- > 0;) {
    const int32_t next = IA[f + tfriend::LINK];
    TFREE(A, IA, tfriend::SIZE, f);
    f = next;
  }
  TFREE(A, IA, tmodel::SIZE, model);
  C().model = 0;
}

// Removes the function being compiled: its header and nodes, what they own and its model.
void DiscardFunction(Real* A, int32_t* IA) {
  TaloCompile& c = C();
  const int32_t header = c.header;
  if (header == 0) return;
  const int32_t after = IA[c.node + tnode::LINK];
  int32_t pred = 0;
  int32_t steps = TWALKMAX();
  for (int32_t p = mp.ipcpnt; p != 0 && steps-- > 0; p = IA[p + tnode::LINK]) {
    if (IA[p + tnode::LINK] == header) {
      pred = p;
      break;
    }
  }
  const int32_t sym = IA[header + tfun::SYMBOL];
  if (sym > 0 && IA[sym + tsym::FUNC] == header) IA[sym + tsym::FUNC] = 0;
  for (int32_t n = header; n != 0 && steps-- > 0;) {
    const int32_t next = IA[n + tnode::LINK];
    TNODEOWN(A, IA, n);
    TFREE(A, IA, tnode::SIZE, n);
    if (n == c.node) break;
    n = next;
  }
  if (pred != 0) IA[pred + tnode::LINK] = after;
  DiscardModel(A, IA);
  c.header = 0;
  c.node = 0;
}

void Abandon(Real* A, int32_t* IA) {
  FreeCompileRecords(A, IA);
  DiscardFunction(A, IA);
}

// The next line of the function into the input line; false at the end of the input or
// after an error of the line reader. A line whose text goes on beyond the columns kept is
// refused whole, never compiled in part: a line of a COMMAND section by the rule of command
// lines, any other by that of TALO's lines.
bool ReadLine(Real* A, int32_t* IA) {
  tok.lincut = 0;
  tok.txtcut = 0;
  if (prg.ikbinp == 1) {
    if (!hooks.frontEnd.attached()) {
      ConWrite(" Def:");
      ConFlush();
    }
    LINEEDIT(A, IA);
    if (kin.inputEnded) return false;
    if (prg.ilogon == 1 && !hooks.frontEnd.attached()) LogWriteLine(" " + tok.inplin.substr(0, 78));
  } else {
    NEXTLINE(A, IA);
    if (ERRFLG()) return false;
    if (prg.iecho != 0) PAGELINE(" " + txt::Pad(tok.inplin, kLineCols).substr(0, 78));
  }
  tok.inplin = txt::Pad(tok.inplin, kLineCols);
  const bool cut = C().cmdopen != 0 ? tok.lincut != 0 : tok.txtcut != 0;
  tok.lincut = 0;
  tok.txtcut = 0;
  if (cut) {
    RAISE(err::kLineTooLong);
    return false;
  }
  return true;
}

// The DEFINE line: a new header after the dummy node, then the function's name.
bool DefineLine(Real* A, int32_t* IA) {
  TaloCompile& c = C();
  if (mp.ipcpnt == 0) {
    int32_t dummy = 0;
    GETMEM(A, IA, tnode::SIZE, dummy);
    if (dummy == 0) return false;
    mp.ipcpnt = dummy;
  }
  int32_t header = 0;
  GETMEM(A, IA, tfun::SIZE, header);
  if (header == 0) return false;
  IA[header + tfun::OPCODE] = topc::HEADER;
  IA[header + tfun::LINK] = IA[mp.ipcpnt + tnode::LINK];
  IA[mp.ipcpnt + tnode::LINK] = header;
  c.header = header;
  c.node = header;

  tok.inplin = txt::Pad(prg.lstlin, kLineCols);
  int error = 0;
  TTOKEN(A, IA, c.tokens, error, 0);
  if (error != 0 || ERRFLG()) return false;
  const int32_t name = c.tokens != 0 ? IA[c.tokens + ttoken::LINK] : 0;
  if (name == 0) {
    TERROR(terr::kNoFunctionName, 0);
    return false;
  }
  if (IA[name + ttoken::KIND] != tkind::SYMBOL) {
    TERROR(terr::kNameIsKeyword, IA[name + ttoken::COLUMN]);
    return false;
  }
  const int32_t sym = IA[name + ttoken::VALUE];
  const int32_t old = IA[sym + tsym::FUNC];
  if (old != 0) {
    if (IA[old + tfun::KIND] == tfun::CONSTMODEL) {
      TERROR(terr::kModelFunctionRedefined, 0);
      return false;
    }
    PAGELINE("       Warning! ... existing function deleted");
    TFNDEL(A, IA, sym);
    if (ERRFLG()) return false;
  }
  tls.run.idefsy = sym;
  TOKFREE(A, IA, c.tokens);
  return true;
}

// END: open blocks are refused; an empty function is not kept; else the return node,
// the symbol's link and the linking.
void EndLine(Real* A, int32_t* IA) {
  TaloCompile& c = C();
  if (c.ifstk != 0) return TERROR(terr::kMissingEndIf, 0);
  if (c.loopstk != 0) return TERROR(terr::kUnclosedLoop, 0);
  if (c.casestk != 0) return TERROR(terr::kMissingEndCase, 0);
  if (c.section != 0) return TERROR(terr::kMissingEndSection, 0);
  TOKFREE(A, IA, c.tokens);
  if (c.node == c.header) {
    Abandon(A, IA);
    return;
  }
  if (!TNODEADD(A, IA, c.node, topc::RETURN)) return;
  const int32_t ret = c.node;
  IA[ret + tnode::RET_HEADER] = c.header;
  const int32_t sym = tls.run.idefsy;
  IA[c.header + tfun::SYMBOL] = sym;
  IA[sym + tsym::FUNC] = c.header;
  for (int32_t e = c.exits; e != 0; e = IA[e + tjump::LINK])
    IA[IA[e + tjump::NODE] + tnode::BR_TARGET] = ret;
  FreeCompileRecords(A, IA);
  const int32_t header = c.header;
  const bool model = c.cmodel != 0;
  // From here on a failure of the linking leaves the function as it stands.
  c = TaloCompile{};
  TLINKFN(A, IA, header, ret);
  if (model) BuildModelCatalogue(A, IA);
}

// One statement line, by its keyword.
void Statement(Real* A, int32_t* IA, int32_t key) {
  TaloCompile& c = C();
  const int32_t code = IA[key + ttoken::VALUE];
  switch (code) {
    case tkw::DEF:
    case tkw::THEN:
    case tkw::WHILE: TERROR(terr::kInappropriateKeyword, 0); return;
    case tkw::COMMAND:
      if (c.whilestep != 0) return TERROR(terr::kWhileSteppingWithCommand, 0);
      if (c.cmodel != 0) return TERROR(terr::kModelWithCommand, 0);
      if (!TNODEADD(A, IA, c.node, topc::COMMAND)) return;
      c.hascmd = 1;
      c.cmdopen = 1;
      return;
    case tkw::ENDCOMMAND: TERROR(terr::kNoPrecedingCommand, 0); return;
    case tkw::WHILESTEP:
      if (c.hascmd != 0) return TERROR(terr::kWhileSteppingWithCommand, 0);
      if (c.cmodel != 0) return TERROR(terr::kModelWithWhileStepping, 0);
      IA[c.header + tfun::KIND] = tfun::WHILESTEP;
      c.whilestep = 1;
      return;
    case tkw::CONSTMODEL: TSCMODEL(A, IA, key); return;
    case tkw::FPROP: TSFPROP(A, IA, key); return;
    case tkw::INT: TSTYPE(A, IA, key, tvt::INTEGER); return;
    case tkw::FLOAT: TSTYPE(A, IA, key, tvt::REAL); return;
    case tkw::STRING: TSTYPE(A, IA, key, tvt::STRING); return;
    case tkw::ARRAY: TSARRAY(A, IA, key); return;
    case tkw::LOOP: TSLOOP(A, IA, key); return;
    case tkw::ENDLOOP: TSENDLP(A, IA); return;
    case tkw::IF: TSIF(A, IA, key); return;
    case tkw::ELSE: TSELSE(A, IA); return;
    case tkw::ENDIF: TSENDIF(A, IA); return;
    case tkw::EXIT: TSEXIT(A, IA, key); return;
    case tkw::SECTION:
    case tkw::ENDSECTION: TSSECT(A, IA, code); return;
    case tkw::CASEOF: TSCASEOF(A, IA, key); return;
    case tkw::CASE: TSCASE(A, IA, key); return;
    case tkw::ENDCASE: TSENDCAS(A, IA); return;
    case tkw::FRIEND: TSFRIEND(A, IA, key); return;
    default: return;
  }
}

}  // namespace

void TDEFINE(Real* A, int32_t* IA) {
  TaloCompile& c = C();
  c = TaloCompile{};
  tls.run.idefsy = 0;
  tls.run.ifrnda = 0;
  if (!DefineLine(A, IA)) return Abandon(A, IA);
  for (;;) {
    if (!ReadLine(A, IA)) return Abandon(A, IA);
    if (c.cmdopen != 0) {
      TSCMDLN(A, IA);
      if (ERRFLG()) return Abandon(A, IA);
      continue;
    }
    int error = 0;
    TTOKEN(A, IA, c.tokens, error, c.cmodel);
    if (error != 0 || ERRFLG()) return Abandon(A, IA);
    const int32_t first = c.tokens;
    if (first == 0) continue;
    if (IA[first + ttoken::KIND] == tkind::KEYWORD) {
      if (IA[first + ttoken::VALUE] == tkw::END) {
        EndLine(A, IA);
        if (ERRFLG() && c.header != 0) Abandon(A, IA);
        return;
      }
      Statement(A, IA, first);
    } else {
      bool assignment = false;
      for (int32_t t = first; t != 0; t = IA[t + ttoken::LINK])
        assignment = assignment || TISOP(IA, t, tokop::EQ);
      if (assignment)
        TSASSIGN(A, IA);
      else
        TSCALL(A, IA);
    }
    if (ERRFLG()) return Abandon(A, IA);
    TOKFREE(A, IA, c.tokens);
  }
}
