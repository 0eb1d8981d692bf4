// TALO symbol table (TaloSymbol list isypnt, sorted by name) and the lookup of the local
// property names of TALO-written models.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/build.h"
#include "talo/terrcodes.h"

// Finds the symbol of that name (letters A-Z match their lower case; names longer than
// 30 characters count by their first 30). When absent and create is 1, makes a new
// integer symbol of value 0 in its sorted place, with its new flag set; a symbol found
// again has its new flag cleared. sym is 0 when absent and not made; error is 1 only
// when making it ran out of memory (error 9 raised).
void TSYMFIND(Real* A, int32_t* IA, std::string_view name, int create, int32_t& sym, int& error);

// Looks the name up among the local property names of every TALO-written model (exact
// characters). found = 1 with its LocalPropertyName record when it is one; slot is its
// slot when the function being compiled may use it (its own model, or as a FRIEND, which
// also sets ifrnda), else 0.
void TLPROPFD(Real* A, int32_t* IA, std::string_view name, int32_t& slot, int32_t& record,
              int& found);

// True when the function being compiled (idefsy) is named on the model's FRIEND line.
bool TISFRND(Real* A, int32_t* IA, int32_t model);

// True when two name records (TaloSymbol layout) hold the same name; code is set to
// terr::kDuplicateProperty for the caller's report.
bool TNAMEEQ(const int32_t* IA, int32_t a, int32_t b, terr::Code& code);

// The name held by a record of the TaloSymbol or LocalPropertyName layout.
std::string TaloName(const int32_t* IA, int32_t rec);
