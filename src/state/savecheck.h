// Checks of a save image before RESTORE takes it: every word that names a place in the
// main array (list heads, record indices, counts, sizes, handles) must lie inside the
// restored array and lead to a record of the kind its reader expects, so that a file that
// passes its checksum but was altered cannot make a later command read or write outside
// the array.
#pragma once

#include "state/savefile.h"

// True when the image is sound.
bool SaveImageSound(const SaveImage& im);
