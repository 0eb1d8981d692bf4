// Services of the structural elements used by the solver.
#pragma once

// Mean force measure of the structural nodes, set by the structural step (0 without
// structures); the force ratio takes it as its reference when it is larger.
inline double selmean = 0;
