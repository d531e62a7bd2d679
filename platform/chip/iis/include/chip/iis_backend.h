// The sound serial interface's far end: a sink of 16-bit samples, kept in memory and
// optionally written to a WAV file (mono, 16-bit little-endian PCM).
#pragma once

#include <string>
#include <vector>

#include "base/types.h"

// Samples played since the last clear (muted samples are played as 0).
const std::vector<s16>& iis_model_samples();
void iis_model_clear_samples();
// The sample rate of a format code (the con register's fcs field).
u32 iis_model_rate(u32 fcs);
// Writes the samples played so far as a WAV file at the rate of the current format.
bool iis_model_write_wav(const std::string& path);
u32 iis_model_underflows();
