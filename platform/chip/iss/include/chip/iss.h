// The imaging block's support units: register faces, and the request lines of the
// imaging units into the interrupt combiner (chip/iss2int.h).
//
//   bus arbiter         0x50280000  seven priority registers
//   abort detectors     0x50240000 + n x 0x10000, n = 0..3
//   register-list sequencer 0x502A0000
//   processing unit     0x50220000
// The models are described in iss_model.cpp.
#pragma once

#include "base/types.h"

constexpr u32 ISS2ARB_MODEL_BASE = 0x50280000;
constexpr u32 ISS2ADN_MODEL_BASE = 0x50240000;
constexpr u32 ISS2ADN_MODEL_STRIDE = 0x10000;
constexpr u32 ISS2ISA_MODEL_BASE = 0x502A0000;
constexpr u32 IPP_MODEL_BASE = 0x50220000;

// The combiner's unit bits: the camera 0, the JPEG decoder 1, the video display engine 2,
// the processing unit 3, the abort detectors 4..7, and the sequencer 8 (its secondary
// source is 32 + 8 = 40, like the others' 32 + n).
enum IssUnit : u32 {
  ISS_UNIT_CAM = 0,
  ISS_UNIT_JDU = 1,
  ISS_UNIT_VDE = 2,
  ISS_UNIT_IPP = 3,
  ISS_UNIT_ADN0 = 4,
  ISS_UNIT_ISA = 8,
};
constexpr u32 ISS_UNITS = 9;
constexpr u64 ISA_NS_PER_ENTRY = 100;  // the sequencer takes this long per list entry
constexpr u64 IPP_NS_PER_LIST = 5000;  // the processing unit runs a command list this long

// Maps the units and registers their reset hooks (once per process, chip_init, after the
// combiner's model).
void iss_models_install();
// An imaging unit's request line into the combiner (its bit, level); a rising line may
// trigger the sequencer.
void iss_model_unit_request(u32 unit, bool level);
