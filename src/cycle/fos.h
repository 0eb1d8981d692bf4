// Factor-of-safety search (SOLVE fos) and the two-stage elastic solution (SOLVE elastic):
// strength reduction of the Mohr-Coulomb and ubiquitous-joint zones, trials stepped from
// a silent save of the model, and the bracket of the factor.
#pragma once
#include <cstdint>
#include <string>

#include "frame/build.h"
#include "records/fossearch.h"

// The include/exclude dictionary; flags are numbered 1 to 11 (index 0 unused).
inline constexpr const char* kFosInclDictionary =
    "friction cohesion tension interface structure water loads group jfriction jcohesion "
    "jtension %";
inline constexpr int kFosFlags = 11;
namespace fosf {
inline constexpr int FRICTION = 1, COHESION = 2, TENSION = 3, INTERFACE = 4, STRUCTURE = 5;
inline constexpr int JFRICTION = 9, JCOHESION = 10, JTENSION = 11;
}  // namespace fosf

// The options after fos.
inline constexpr const char* kFosOptDictionary = "associated file include exclude no_restore %";

// Temporary and result files.
inline constexpr const char* kFosTempFile = "$$fos$$.tmp";
// The model as SOLVE fos found it, before the command's set-up: given back at the end.
// Under the first name of the series FosFoundName(0), (1), ... ("$$fos$$.org",
// "$$fos$$1.org", "$$fos$$2.org", ...) that no file or folder holds when the command
// starts (FoundModelFile).
std::string FosFoundName(int n);
inline constexpr int kFosFoundNames = 1000;
inline constexpr const char* kFosModeFile = "FoSmode.fsv";
inline constexpr const char* kSolElTempFile = "$sol_el$.tmp";

// Reads the options after fos into the search's state (fos), before anything is done:
// false when there is nothing to search (the dictionary listed, no grid) or, with the
// error raised, an option is bad or the failure-mode file is refused (a file the program
// holds, or a name of the scratch saves, by whatever name it is reached).
bool ReadSearchOptions(Real* A, int32_t* IA);

// The scratch saves of SOLVE fos and SOLVE elastic in the working directory: from
// HoldScratchSave the file is held (frame/heldfiles.h) against every writer but FOSSAVE,
// until DropScratchSave lets it go and removes it, or LetGoScratchSave lets it go and
// leaves what stands there (a save that was never written: a file of that name stays as
// it was). A name not held is left alone.
void HoldScratchSave(const std::string& name);
void DropScratchSave(const std::string& name);
void LetGoScratchSave(const std::string& name);
// Saves the model under a scratch name of the working directory, held from then on; false
// with the error raised when it cannot be written (nothing held). A symbolic link of that
// name is neither written through nor replaced: error 16 naming it, nothing written.
bool WriteScratchSave(Real* A, int32_t* IA, const std::string& name);
// Takes the working directory's search files for this search, before anything is done:
// false, with error 234 raised, when another program's search holds them. A folder that
// cannot be locked (a file system without locks) is searched as it stands. DropSearchFiles
// lets go of them.
bool LockSearchFiles();
// Saves the model as SOLVE fos found it, under a name made for it now and held; false,
// with error 16 or 17 naming the file, when it cannot be made or written whole (the model
// is as it was).
bool SaveFoundModel(Real* A, int32_t* IA);
// The name of that save.
const std::string& FoundModelFile();
// Removes the scratch saves of SOLVE fos and lets go of the search files.
void DropSearchFiles();

// Applies the factor v to the strengths named by flags[1..11] (v = 0: sets them to s);
// fifteen is set to 1 when a cohesion is 0 with its friction below 5 degrees.
void FOSREDUC(Real* A, int32_t* IA, double v, double s, const int32_t* flags, int32_t count,
              int32_t& fifteen);
// Silent save (mode 3) or restore (mode 4) of the model under the given name.
void FOSSAVE(Real* A, int32_t* IA, int mode, const std::string& name);
// One trial of a factor already applied (returns 1 when ESC, an error
// or the clock limit stopped a stage; stable tells the outcome otherwise).
int FOSTRIAL(Real* A, int32_t* IA, int32_t nr, int32_t& stable, int32_t fifteen);
