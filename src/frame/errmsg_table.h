#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ErrorMessage {
  int32_t code;
  std::vector<std::string> lines;  // with placeholders; empty: no message of its own
};

const std::vector<ErrorMessage>& ErrorMessageTable();
