// RR's own small helpers shared by its files: the non-fatal report and the band
// configuration that several of its tables read.
#pragma once

#include "base/types.h"

// Reports an irregularity of RR (module 0x0C) as a non-fatal error; the caller goes on.
void rrm_Defense(u32 code);

// Supported bands (bits): several bands, E-GSM 900, P-GSM 900, DCS 1800, PCS 1900, GSM 850.
constexpr u8 RRM_CFG_MULTI = 0x01;
constexpr u8 RRM_CFG_EGSM = 0x02;
constexpr u8 RRM_CFG_PGSM = 0x04;
constexpr u8 RRM_CFG_DCS = 0x08;
constexpr u8 RRM_CFG_PCS = 0x10;
constexpr u8 RRM_CFG_850 = 0x20;
extern u8 v_rrm_ConfigFreqBand;

// Band codes of a carrier.
constexpr u8 RRM_BAND_NONE = 0;
constexpr u8 RRM_BAND_PGSM = 1;
constexpr u8 RRM_BAND_EGSM = 2;
constexpr u8 RRM_BAND_DCS = 4;
constexpr u8 RRM_BAND_PCS = 8;
constexpr u8 RRM_BAND_850 = 0x10;
extern u8 v_rrm_FreqBandInCell;  // band code of the serving cell
