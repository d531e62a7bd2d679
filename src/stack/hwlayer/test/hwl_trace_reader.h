// Reads the hardware layer's main trace buffer back into records, for the tests: each
// record's code and its values, by the lengths the layer writes them with. A code the
// reader does not know ends the reading (and is reported as such).
#pragma once

#include <string>
#include <vector>

#include "base/types.h"

struct HwlRecord {
  u16 code;
  std::vector<u16> values;
  u32 at;  // word index in the buffer
};

// The records from the start of the buffer up to the current write position. `unknown`
// receives a description of the first word that is no known code, if any.
std::vector<HwlRecord> hwl_ReadTrace(std::string* unknown = nullptr);
// Of a run of records, the codes only.
std::vector<u16> hwl_Codes(const std::vector<HwlRecord>& records);
