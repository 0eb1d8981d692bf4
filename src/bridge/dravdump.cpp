// The state dump sent to the front end before every prompt: the settings of the program,
// record by record, each value written on its own with a fixed count per record, so that
// both programs send the same number of bytes.
#include "bridge/dravdump.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "bridge/drav.h"
#include "frame/errors.h"
#include "frame/program.h"
#include "graphics/appearance.h"
#include "graphics/graphics.h"
#include "graphics/hardcopy.h"
#include "plot/plot.h"
#include "plot/plotview.h"
#include "records/gpb.h"
#include "records/gpbwalk.h"
#include "state/history.h"

namespace {

// Values of one record: reals and integers in the order of their slots.
struct Values {
  std::vector<double> f;
  std::vector<int32_t> i;
};

// Sends exactly n values, the missing ones as 0 (values beyond n are not sent).
void Reals(const std::vector<double>& v, size_t n) {
  for (size_t k = 0; k < n; ++k) SendBridgeFloat(k < v.size() ? v[k] : 0.0);
}
void Ints(const std::vector<int32_t>& v, size_t n) {
  for (size_t k = 0; k < n; ++k) SendBridgeInt(k < v.size() ? v[k] : 0);
}

// A text as n raw bytes, blank padded.
void Raw(const std::string& s, int n) {
  std::string t = s.substr(0, static_cast<size_t>(n));
  t.resize(static_cast<size_t>(n), ' ');
  SendBridgeBytes(t.data(), n);
}

void ParameterBlock() {
  PlotViewToWords(pvw);  // the live window and scan lines, not those of the last SAVE
  Values v;
  WalkGpbFields(gpb, [&v](auto& x) {
    if constexpr (std::is_floating_point_v<std::remove_reference_t<decltype(x)>>)
      v.f.push_back(static_cast<double>(x));
    else
      v.i.push_back(static_cast<int32_t>(x));
  });
  Reals(v.f, kDumpGpbReals);
  // The integer part ends with the block's end word, always 0.
  Ints(v.i, kDumpGpbInts - 1);
  SendBridgeInt(0);
}

void ProgramRecord() {
  SendBridgeFloat(prg.vernum);
  Ints({prg.iecho, prg.ilogon, job.imsgon, errs.ierflg, errs.iercod, prg.ncols, prg.npglen, prg.ipagin,
        prg.ilogop, prg.iinpu, prg.iscrn, prg.ixform, prg.ncwrite, prg.ibuild[0], prg.ibuild[1], prg.ibuild[2],
        prg.ibuild[3], prg.irelknd, prg.ititle, prg.islope, prg.ikbinp},
       30);
}

// Slot types of the plot-settings block: counts of reals (F) and integers (I) in turn.
struct Run {
  char type;
  int count;
};
constexpr Run kPlotSlots[] = {
    {'F', 2}, {'F', 15}, {'F', 1}, {'I', 14}, {'F', 5}, {'I', 4}, {'F', 1}, {'I', 6}, {'F', 1}, {'I', 4},
    {'F', 20}, {'I', 2}, {'I', 5}, {'I', 1}, {'F', 5}, {'I', 6}, {'F', 7}, {'I', 2}, {'F', 4}, {'I', 12},
    {'F', 9}, {'I', 2}, {'F', 1}, {'I', 20}, {'F', 4}, {'I', 6}, {'F', 2}, {'I', 2},
};

void PlotSettingsBlock() {
  Values v;
  v.f = {plmod.pltmax, plmod.pltmin, plmod.pltint};
  v.f.insert(v.f.end(), std::begin(plset.prng), std::end(plset.prng));
  v.f.insert(v.f.end(), {plset.pltang, plset.pltfri, plset.pltcoh, plset.pltten, plset.ucs, plset.hbm, plset.hbs});
  v.f.insert(v.f.end(), std::begin(plset.ovoff), std::end(plset.ovoff));
  v.f.insert(v.f.end(), std::begin(plset.ovscl), std::end(plset.ovscl));
  v.f.insert(v.f.end(), std::begin(prfl.line), std::end(prfl.line));
  v.i = {plmod.ialias, plmod.iblock, plmod.izero, plmod.ifill, plmod.itcont, plmod.istsel, plmod.ialtst};
  v.i.insert(v.i.end(), std::begin(plmod.opt), std::end(plmod.opt));
  v.i.insert(v.i.end(), {plset.iwauto, plset.ilegon, plset.ilgoff, plset.ncontr, plset.nvecmx, plset.iscan,
                         plset.iprng});
  v.i.insert(v.i.end(), std::begin(plset.ovaxis), std::end(plset.ovaxis));
  v.i.insert(v.i.end(), {plset.ireplot, plset.iplrep, plset.iplend, plps.iline, plps.invers, plps.noscal,
                         plps.iabsol, plps.nopast, plps.hold, plps.nplitm, plps.ihsopt, prfl.iprofm});
  size_t nf = 0, ni = 0;
  for (const Run& r : kPlotSlots) {
    for (int k = 0; k < r.count; ++k) {
      if (r.type == 'F')
        SendBridgeFloat(nf < v.f.size() ? v.f[nf++] : 0.0);
      else
        SendBridgeInt(ni < v.i.size() ? v.i[ni++] : 0);
    }
  }
}

}  // namespace

void SendStateDumpBody() {
  ParameterBlock();
  ProgramRecord();
  Ints({hst.hsopen, hst.hslast, hst.hsbase, hst.hnstep, hst.nhist}, 5);
  SendBridgeInt(prg.ibeep);
  Ints({plst.movieOn, bcap.iautnm, 0, 0, gdev.hcpagex, gdev.hcpagey, gdev.movframex, gdev.movframey, bcap.ipcxon,
        bcap.ipcxev, bcap.npcxst},
       11);
  PlotSettingsBlock();
  Reals({hcs.psoffx, hcs.psoffy, hcs.psscx, hcs.psscy, hcs.psrot}, 5);
  Reals({hcs.hprng[0], hcs.hprng[1], hcs.hprng[2], hcs.hprng[3]}, 4);
  Ints({hcd.iwdknd, hcd.iwdclip, hcd.iwdemf, hcd.iwdbmp, hcs.ipscol, hcs.iprmf}, 6);
  SendBridgeInt(0);
  Raw(prg.hisfile, 32);
  SendBridgeInt(0);
  Raw(gdev.plotfn, 80);
  Raw(plset.savnam, 80);
  Raw(gdev.pcxnam, 80);
  SendBridgeInt(0);
  Raw(plst.movnam, 80);
  Raw("", 80);
  Ints(std::vector<int32_t>(std::begin(plps.icntcol), std::end(plps.icntcol)), 13);
  Ints(std::vector<int32_t>(std::begin(pap.ifilcol), std::end(pap.ifilcol)), 13);
  Raw(prg.customer[0], 33);
  Raw(prg.customer[1], 33);
}
