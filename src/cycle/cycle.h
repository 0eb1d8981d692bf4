// Stepping commands and the calculation cycle: argument parsing, the set-up before
// stepping, the steps of one command, the SOLVE limits, the progress table and the
// automatic creep time step.
#pragma once
#include <cstdint>

#include "frame/build.h"

// STEP n and CYCLE n without a count: step until stopped (only with the front end).
inline constexpr int32_t kStepForever = 123456789;

// Dictionaries of SOLVE (keywords 1 to 19) and of STEP and CYCLE.
inline constexpr const char* kSolveDictionary =
    "force step clock age noage temperature implicit omega auto dytime synchronize continue "
    "sratio geometry munb aunb update fos elastic %";
inline constexpr const char* kStepDictionary = "continue %";

// Parses the arguments of STEP, CYCLE and SOLVE (prg.isolve tells which) into the
// solution-control words and, when at least one step is asked for, runs the set-up.
void SOLVEOPT(Real* A, int32_t* IA);
// Which set-up before stepping runs. The factor-of-safety search saves the model after its
// command's set-up and restores it before every trial, changing only strengths. A stage's
// set-up redoes what stepping needs after a restore and a strength change, and leaves out
// what that first set-up did once for the search: the warnings, the checks of the free
// field, the axis and the water table, the interface cut (the search makes no zone null),
// and the two-phase, thermal and dynamic preparations.
enum class SetUpFor {
  kCommand,   // STEP, CYCLE and SOLVE
  kFosStage,  // one stage of the factor-of-safety search
};
// The set-up before stepping; errors stop it with the error set.
void STEPSETUP(Real* A, int32_t* IA, SetUpFor what);
// The zone part of the set-up: grid-point sums cleared, every zone's model initialised.
void ZONEINIT(Real* A, int32_t* IA);
struct StateObject;
// The zones the set-up last warned of for high dilation (warned again only when they change).
StateObject DilationWarningState();

// Runs scmd.nsteps steps of the current command.
void CYCLOOP(Real* A, int32_t* IA);
// One mechanical sub-step as the cycle runs it (zones, contact, structures, boundaries,
// law of motion); structures: structural elements existed at the command's start. The
// caller counts the step (sc.ncycle).
void MechSubStep(Real* A, int32_t* IA, bool structures);
// The periodic recomputation of masses and time steps: 0 success, 1 when a routine failed.
int CYCRECAL(Real* A, int32_t* IA);
// Makes the thermal and mechanical time spans of a step equal, lowering the longer one.
void SYNCDT(double& thermal, double& mechanical);

// Progress table: heading at the start of a command, the progress line, the end lines.
// creep: crdt was non-zero at the start of the command.
void PROGHEAD(Real* A, int32_t* IA, bool creep);
void PROGLINE(Real* A, int32_t* IA, bool creep);
void PROGEND(Real* A, int32_t* IA, bool creep);
// SOLVE limits after a step; counter is the command's step counter, alt the fast-flow
// alternation flag. Returns 1 (message printed) when a limit ends the run.
int SOLVELIM(Real* A, int32_t* IA, int32_t counter, int32_t& alt);
// Minutes since the current SOLVE started (scmd.iclock0) at the time of day h:m:s. An hour
// below the hour last read means a midnight has passed; every one adds a day.
double CLOCKMIN(int h, int m, int s);
// Starts the clock of a SOLVE at the current time.
void CLOCKSTART();

// Automatic creep time step (SET dt auto), given the flow step kept at the command start.
void AUTODT(Real* A, int32_t* IA, double keptFlowStep);

// Factor-of-safety search and SOLVE ELASTIC, and the search's progress routine (1 = the
// search asks to interrupt the run).
void FOSSRCH(Real* A, int32_t* IA);
void SOLVELAS(Real* A, int32_t* IA);
int FOSPROG(Real* A, int32_t* IA);

// STEP and CYCLE (prg.isolve 0) and SOLVE (prg.isolve 1), which step the model or run the
// factor-of-safety search or the elastic solution.
void STEPCMD(Real* A, int32_t* IA);
