// The hooks of the lower layers filled in with the front end, the histories, the plots and
// the closing of the program's files.
#include "app/loopcmds.h"
#include "app/startup.h"
#include "bridge/bridge.h"
#include "frame/hooks.h"
#include "plot/plot.h"
#include "state/history.h"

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
  hooks.program = {.closeFiles = FRAMECLOSE};
}
