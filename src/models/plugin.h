// Plug-in model bridge and model catalogue, as MODEL, PROPERTY, PRINT, SAVE and TALO use
// them. An instance word holds a handle (0 = none) into the bridge's table of live
// instances, never an address; a table entry k of the DllModelTable holds k when plug-in
// model k is available (its position in the list of available models + 1), else 0.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/build.h"

class ConstitutiveModel;

// First entry of the plug-in model table in the main array (0 until it is made).
inline int32_t idllpt = 0;

// Loads a plug-in library; a failure text goes to the console as "    *** Error: ...".
// A name without a '/' names a file of the current directory (no library search path).
void LoadDllModels(std::string_view fileName, int32_t length);
// Loads our own plug-in objects (Finn, Hoek-Brown) once per process, from the folder of
// the program only.
void LoadOwnDllModels();
// Makes the program's table list (HqConTableList) the one every plug-in object is given.
void HqConTableListInit();
class ConTableList;
ConTableList& HqTables();
// Clears capacity entries of the table at IA[table..] and enters every available model
// that fits.
void FillDllModelTable(int32_t* IA, int32_t table, int32_t capacity);
// A new instance of plug-in model -k (0 when there is none).
int32_t CreateDllModelInstance(int32_t model);
// Deletes the instance when the word is not 0, then clears the word.
void DeleteDllModelInstance(int32_t& instance);
// Target gets the whole state of source (nothing when either is not live).
void CopyDllModelInstance(int32_t source, int32_t target);
void SetDllModelProperty(int32_t instance, int32_t i, double value);
double GetDllModelProperty(int32_t instance, int32_t i);
// Mode 0 reads (0.0 when the name is unknown), mode 1 sets a property by name.
void AccessDllModelPropertyByName(int32_t instance, std::string_view name, double& value,
                                  int32_t mode);
// The model's name, blank-padded to length.
std::string GetDllModelName(int32_t instance, int32_t length);
int32_t GetDllModelId(int32_t instance);
// The live instance of a handle (nullptr when not live).
ConstitutiveModel* DllModelInstance(int32_t instance);
// Model number -(i + 1) of the first of the first NumberAvailable() table entries whose
// model has the identifier; result 1, or 0 when none has.
void FindDllModelById(int32_t id, const int32_t* IA, int32_t table, int32_t& model,
                      int32_t& result);
// The name service of the plug-in models (modes of PROPDICT); 1 when it answered.
int32_t QueryDllModelInfo(int32_t mode, int32_t& model, int32_t k, int32_t& result,
                          std::string& name, int32_t& flag);
// The names of the states whose bits are set, separated by a blank, in a text of length.
std::string GetDllModelStateNames(int32_t bits, int32_t model, int32_t length);
// Number of live instances (tests).
int32_t DllInstancesLive();

// Plug-in zone state in save files: mode 2 restores, any other mode saves. 0 on success,
// 1 on an input/output error, a missing model or no block (iercod 29).
int CPPSAV(Real* A, int32_t* IA, int mode);
// True when a plug-in model of each identifier is loaded, so that RESTORE can give every
// saved plug-in zone its model again.
bool DllStatesRestorable(const std::vector<int32_t>& ids);
// Number of zones whose model number is a plug-in number, in the model described by the
// block and integer view; -1 when the grid words lie outside the view.
struct GpbFields;
// Record starts of those zones in save order: the grid zones row by row, then the left
// and right free-field columns; false when a record lies outside entries 1..mfree.
bool DllZones(const int32_t* IA, const GpbFields& g, std::vector<int32_t>& out);
int32_t DllZoneCount(const int32_t* IA, const GpbFields& g);

// One model of the catalogue. kind: 1 plug-in, 2 built-in, 3 TALO-written.
struct ModelCatalogueNode {
  int32_t number = 0;
  int32_t kind = 0;
  std::string name;
  std::string longName;
  std::vector<std::string> properties;
  bool operator==(const ModelCatalogueNode&) const = default;
};
// The catalogue in the order it was built: plug-in, built-in, TALO-written models.
const std::vector<ModelCatalogueNode>& ModelCatalogue();
// The catalogue for the state registry.
struct StateObject;
StateObject ModelCatalogueState();
// Lists the catalogue by sections (built-in, plug-in, TALO-written); with properties 1
// the property names of each model follow its line.
void PrintModelCatalogue(Real* A, int32_t* IA, int32_t properties);
