// The hooks of the lower layers filled in with the front end, the histories, the plots,
// TALO and the closing of the program's files.
#include "app/loopcmds.h"
#include "app/startup.h"
#include "bridge/bridge.h"
#include "frame/heldfiles.h"
#include "frame/hooks.h"
#include "models/talomodels.h"
#include "plot/histplot.h"
#include "plot/plot.h"
#include "plot/setplot.h"
#include "state/history.h"
#include "state/set.h"
#include "talo/talo.h"
#include "talo/udmcall.h"

// Connects the lower layers to the front end, histories, plots and TALO by assigning tables of
// functions, which the lower code can then call without including the headers of the layers above.
// It calls none of these functions, so neither a model nor the main array has to exist yet.
// MAINPROG and the MuraSession constructor run it first. Each table is assigned whole, so a
// repeated call gives the same result.
void InstallHooks() {
  hooks.frontEnd = {.attached = IsDravAttached,
                    .waitInput = WaitForDravInput,
                    .readMessage = ReadDravMessage,
                    .echoLine = EchoConsoleLine,
                    .cyclingState = SendCyclingState,
                    .cyclingDone = SendCyclingDone,
                    .modelCatalogues = SendModelCatalogues,
                    .drawVector = DrawDravVector,
                    .saveRestoreNotice = SendSaveRestoreNotice,
                    .fetchTexts = FetchDravTexts,
                    .restoreTexts = RestoreDravTexts};
  hooks.stepping = {.historyDue = HistorySampleDue,
                    .historySample = HISSAMP,
                    .historyRunEnd = HistoryRunEnd,
                    .plotRunBegins = PlotRunBegins,
                    .replotDue = ReplotDue,
                    .replot = ReplotStep};
  hooks.history = {.structRecordFreed = UnbindStructHistories};
  hooks.program = {.closeFiles = FRAMECLOSE};
  // This table, setPlotGroups and taloModels are objects of their own beside hooks, and need
  // filling just the same.
  heldAbove = {.holds = FrameHoldsFile};
  hooks.plot = {.historyOption = HISPLOPT};
  hooks.talo = {.symbolOfToken = TSYMTOK,
                .symbolInt = TSYMINT,
                .symbolReal = TSYMREAL,
                .stringText = TSTRSUBS};
  setPlotGroups = {.plot = SetPlotKeyword, .appearance = SetAppearanceKeyword};
  taloModels = {.select = UDMSELECT, .listAnswer = UdmListAnswer, .catalogue = TaloModelCatalogue};
}
