// Listings whose own issues come later: least forms. They accept their keyword, consume
// the arguments their keyword takes, and write nothing.
#include "frame/keywords.h"
#include "frame/tokens.h"
#include "listing/listing.h"


// Line profiles: "line" is not read yet.
void PROFPARS(Real*, int32_t*, int&) { ppl = PrintProfileLine{}; }
void PROFLIST(Real*, int32_t*, int32_t, int32_t, std::string_view) {}
