// Plasticity state codes of a zone: the marker, legend text and colour of the plasticity
// item and the legend text of the block item's "state" classes.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

struct PlasticityStateCode {
  char marker;                 // '\0' none, else the symbol drawn at the zone centre
  std::string_view legend;     // legend line of the plasticity item (27 characters; "" none)
  int32_t colour;              // palette index (0 none)
  std::string_view blockText;  // legend text of the block item
};

// Codes 0 to 11; the block item shows "Elastic" for every code outside 1-8.
inline constexpr std::array<PlasticityStateCode, 12> kPlasticityStates = {{
    {'\0', "", 0, "Elastic"},
    {'*', "* at yield in shear or vol.", 12, "At Yield in Shear or Vol."},
    {'X', "X elastic, at yield in past", 2, "Elastic, Yield in Past"},
    {'o', "o at yield in tension      ", 5, "At Yield in Tension"},
    {'+', "+ yield and tensile failure", 14, "-----------------------"},
    {'#', "# general tension failure  ", 3, "-----------------------"},
    {'^', "^ slip  along ubiq. joints ", 9, "Slip Along Ubiq. Joints"},
    {'.', ". ubiq. joints fail in past", 10, "Ubiq. Jnts. Fail Past"},
    {'v', "v tens. fail. ubiq. joints ", 11, "Tens. Fail. Ubiq. Joint"},
    {'\0', "- -------------------------", 10, "Elastic"},
    {'\0', "- -------------------------", 11, "Elastic"},
    {'\0', "- -------------------------", 12, "Elastic"},
}};

// States of yield in the past, hidden by the no_past modifier.
inline constexpr bool IsPastYieldState(int32_t code) { return code == 2 || code == 7; }
