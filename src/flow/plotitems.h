// Plot items of the flow subsystem (streamlines, particle tracks).
#pragma once
#include <cstdint>

#include "frame/build.h"

void STRMPLOT(Real* A, int32_t* IA);
void TRKPLOT(Real* A, int32_t* IA);
// Draws a record's point chain (a ParticleTrack or a record shaped like one) with a plus
// at its first point; final = 1 goes on to the record's current position.
void TRKDRAW(Real* A, int32_t* IA, int32_t rec, int32_t final);
// Legend captions of the track and streamline items.
void TRKTITLE(Real* A, int32_t* IA);
void SLNTITLE(Real* A, int32_t* IA);
