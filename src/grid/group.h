// Groups: user-named sets of zones. A group is a GroupRecord in the main array; word 44
// of a zone's grid record holds the index of its group's record (0 none).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/build.h"
#include "records/group.h"

namespace grw {  // GroupRecord words (integer view), n + 2 entries for a name of n characters
inline constexpr int LINK = 0;  // next (older) group; 0 ends the list
inline constexpr int LEN = 1;   // name length n
inline constexpr int NAME = 2;  // words 2 .. n+1: one character code per word
}  // namespace grw


// Group of the name in the first `len` characters of `field` (blanks trimmed; a name
// with a blank is looked for between quotes). Mode 1 finds only; any other mode also
// creates it. 0 when not found, refused or out of memory (error 9 raised).
int32_t GRPFIND(Real* A, int32_t* IA, std::string_view field, int32_t len, int mode);
// Group whose stored name is exactly `name`; 0 when none.
int32_t GRPSEEK(Real* A, int32_t* IA, std::string_view name);
// A new group of the name (stored as given) at the head of the list; 0 with error 9 when
// there is no room.
int32_t GRPMAKE(Real* A, int32_t* IA, std::string_view name);
// Deletes group g: its zones lose it, its record is unlinked and given back.
void GRPDEL(Real* A, int32_t* IA, int32_t g);
// The stored name of the group at index g.
std::string GRPNAME(const int32_t* IA, int32_t g);

// PRINT group.
void GRPLIST(Real* A, int32_t* IA);

// GROUP [delete] name [range]
void GROUPCMD(Real* A, int32_t* IA);
