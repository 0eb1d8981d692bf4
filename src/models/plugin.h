// Plug-in model bridge and model catalogue, as MODEL, PROPERTY and PRINT use them.
// An instance word holds a handle (0 = none), never an address.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/build.h"

// First entry of the plug-in model table in the main array (0 until it is made).
inline int32_t idllpt = 0;

// Number of plug-in models the loaded libraries offer.
int32_t DllModelsAvailable();
// Loads a plug-in library; a failure text goes to the console as "    *** Error: ...".
void LoadDllModels(std::string_view fileName, int32_t length);
// Clears capacity entries of the table at IA[table..] and enters every available model.
void FillDllModelTable(int32_t* IA, int32_t table, int32_t capacity);
// A new instance of plug-in model -k (0 when there is none).
int32_t CreateDllModelInstance(int32_t model);
// Deletes the instance when the word is not 0, then clears the word.
void DeleteDllModelInstance(int32_t& instance);
void SetDllModelProperty(int32_t instance, int32_t i, double value);
double GetDllModelProperty(int32_t instance, int32_t i);

// One model of the catalogue. kind: 1 plug-in, 2 built-in, 3 TALO-written.
struct ModelCatalogueNode {
  int32_t number = 0;
  int32_t kind = 0;
  std::string name;
  std::string longName;
  std::vector<std::string> properties;
};
// The catalogue in the order it was built: plug-in, built-in, TALO-written models.
const std::vector<ModelCatalogueNode>& ModelCatalogue();
// Lists the catalogue by sections (built-in, plug-in, TALO-written); with properties 1
// the property names of each model follow its line.
void PrintModelCatalogue(Real* A, int32_t* IA, int32_t properties);
