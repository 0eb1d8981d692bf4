// The model-time lines at the head of a plot's legend.
#include "frame/fieldfmt.h"
#include "graphics/kernel.h"
#include "plot/plotcmd.h"
#include "records/gpb.h"

// Adds a legend line for each of the four model times that is not zero; label (14), number (11)
// and two blanks fill the 27 characters.
void TIMELEG(Real* A, int32_t* IA) {
  const struct {
    const char* label;
    double time;
  } times[4] = {{"Creep Time    ", sc.crtime},
                {"Flow Time     ", sc.gwtime},
                {"Thermal Time  ", sc.thtime},
                {"Dynamic Time  ", sc.dytime}};
  for (const auto& t : times)
    if (t.time != 0.0) LEGLINE(A, IA, std::string(t.label) + ff::E(t.time, 11, 4) + "  ", gks.ipncol, 1, 27);
}
