// The structure plot items: the option parser of the structure item and the drawing.
#pragma once
#include <cstdint>

#include "frame/build.h"

inline constexpr const char* kStructPlotTypeDictionary = "beam cable pile rockbolt liner support strip %";
inline constexpr const char* kStructPlotOptionDictionary =
    "element node svelocity sdisplacement number bond axial shear moment avelocity adisplacement "
    "xvelocity yvelocity xdisplacement ydisplacement fyaxial cs_sdisp cs_ndisp cs_nforce cs_sforce "
    "strain nbond sbond line material location profile %";

// One option of the structure item from token k: opt[0] the option code, opt[1] and
// opt[2] the structure numbers (idlo, idhi); the type selector goes to plmod.istsel. k
// returns at the last token used; badtok or nomore when nothing more is an option.
void SPLTOPT(Real* A, int32_t* IA, int32_t& k, int32_t* opt);
// The structure item, drawn with the three option results.
void SPLOT(Real* A, int32_t* IA, int32_t opt, int32_t idlo, int32_t idhi);
// Element items: kind 1 beam .. 8 cable forces, with the magnify results.
void SELPLOT(Real* A, int32_t* IA, int32_t kind, int32_t magnify, int32_t valid);

// Family code of an element: its family word plus its subtype word (beam 1, cable 2,
// pile 3, liner 6, rockbolt 7, strip 10).
int32_t ElementFamilyCode(const int32_t* IA, int32_t element);
// The family code a type selector picks (0: every element).
int32_t SelectorFamilyCode(int32_t istsel);
// Distribution diagram of quantity q (7..21) along structure s, or in line mode its
// profile graph. mode: 2 header and row, 1 row only, 0 no legend; returns 3 when the
// header is still to be written. s becomes 0 when no element carries it.
void SDIAGRAM(Real* A, int32_t* IA, int32_t q, int32_t& s, int32_t& mode);
// Points of the profile series of a line-mode diagram.
int32_t SPROFCOUNT();
// The series for the state registry.
struct StateObject;
StateObject ProfileSeriesState();
// The material plot for a type selector (0 all elements and supports, 6 supports).
void SMATPLOT(Real* A, int32_t* IA, int32_t t);
