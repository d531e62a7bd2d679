// The handset's radio capabilities and their encodings (the lint01/lint02/lint04 groups),
// from which RR, MM, GMM and SM take what describes the handset: frequency bands, RF power
// classes, A5 and GEA algorithms, GPRS and EGPRS multislot classes, optional features, and
// the elements built from them (3GPP TS 24.008): mobile station classmark 1, 2 and 3, MS
// radio access capability, MS network capability and DRX parameter.
//
// Values are read from the parameter store on first use and cached (255 or -1: not read
// yet). Sources, all read byte by byte, little-endian words:
//   settings section 0x0F00, word 40 (octet 160): bands (0x40000 P-GSM, 0x20000 E-GSM,
//     0x10000 DCS 1800, 0x100000 PCS 1900, 0x80000 GSM 850);
//   RR section 0x1800: octet 84 a word of eight 4-bit power classes, the low nibble first,
//     by access technology type (0 P-GSM, 1 E-GSM, 2 R-GSM, 3 DCS 1800, 4 PCS 1900, 5 GSM
//     450, 6 GSM 480, 7 GSM 850); octet 216 the A5 bits (bit n-1: A5/n); octet 220 the GEA
//     bits (bit n-1: GEA/n);
//   GPRS stack section 0x1600: word 2 (octet 8) the GPRS multislot class in bits 6..10 and
//     the EGPRS class in bits 1..5; word 3 (octet 12) the feature list; half-word 24
//     (octet 48) the last serving cell.
//
// A5/2 is never offered: it is broken and withdrawn from the standards. Every classmark and
// capability shows it unsupported whatever the RR section holds.
#pragma once

#include "base/types.h"

// Band bits (v_lint_FrequencyBands and v_lint_FreqBandInUse).
constexpr u8 LINT_BAND_PGSM = 0x01;
constexpr u8 LINT_BAND_EGSM = 0x02;
constexpr u8 LINT_BAND_DCS = 0x04;
constexpr u8 LINT_BAND_PCS = 0x08;
constexpr u8 LINT_BAND_850 = 0x10;

// Access technology types.
constexpr u8 LINT_AT_PGSM = 0, LINT_AT_EGSM = 1, LINT_AT_RGSM = 2, LINT_AT_DCS = 3, LINT_AT_PCS = 4,
             LINT_AT_850 = 7;

// Feature bits (lint02_10SupportedFeature).
constexpr u32 LINT_F_8PSK_POWER = 0x0002;
constexpr u32 LINT_F_EGPRS = 0x0004;
constexpr u32 LINT_F_GEA_BITS = 0x0008;
constexpr u32 LINT_F_EXT_DYN_ALLOC = 0x0020;
constexpr u32 LINT_F_EGPRS_EXT_DYN_ALLOC = 0x0040;
constexpr u32 LINT_F_CM3_OPTION = 0x0100;
constexpr u32 LINT_F_0400 = 0x0400;
constexpr u32 LINT_F_PRE_R99_MSC = 0x0800;
constexpr u32 LINT_F_PRE_R99_SGSN = 0x1000;
constexpr u32 LINT_F_NO_ENHANCED_MEAS = 0x4000;
constexpr u32 LINT_F_MSC_RELEASE_FROM_NW = 0x10000;

// Result codes of the encoders.
constexpr u8 LINT_OK = 0;
constexpr u8 LINT_NO_ROOM = 253;
constexpr u8 LINT_NO_POWER_CLASS = 254;

// Shared variables: the band of the dedicated channel (set by RR), the cell's band
// indicator (1: 1900; kept beside RR's frequency-list decoder, which reads it most), the MSC and SGSN releases (1: release 99 or later; set by MM), the
// SIM/test mode (lint04).
extern u8 v_lint_FreqBandInUse;
extern u8 v_lint_BandIndicator;
extern u8 v_lint_MSCRelease;
extern u8 v_lint_SGSNRelease;
extern u8 v_lint_ChkMsRaCapa;
extern u8 vl_lint04_SimConfig;
// The UCS2 treatment the handset asks for (0: the default alphabet preferred).
extern u8 v_lint_Ucs2;

// Forgets every cached value (they are read again on next use).
void lint01_00ResetCache();

u8 lint01_18GetFreqBandCapability();
void lint01_19SetFrequencyBands(u8 bands);
// The GMSK (selector 0) or 8-PSK (1) power class of an access technology type; 255 none.
u8 lint02_08ReadRfPowerCapability(u8 accessType, u8 selector);
// A5/n (1..7): 1 when supported. A5/2 answers 0 always.
u8 lint02_17GetA5AlgoSupport(u8 n);
u8 lint02_18GetGEAAlgoSupport(u8 n);
u8 lint02_01GetMultislotClass();
void lint02_02SetMultislotClass(u8 cls);
u8 lint02_12GetEgprsMultislotClass();
void lint02_13SetEgprsMultislotClass(u8 cls);
void lint02_04SetLastServingCell(u16 arfcn);
u16 lint02_05ReadLastServingCell();
// Item 5 split paging on CCCH, 6 T3190 during test mode; any other 0.
u8 lint02_07ReadUserGprsStackSection(u8 item);
u8 lint02_16GetMscRelease();
void lint02_15SetMscRelease(u8 release);
// 1 when every bit of the mask is in the (consistent) feature list.
u8 lint02_10SupportedFeature(u32 mask);
// Trace record 192 on channel 191: source, kind, direction, type and the first 44 octets.
void lint02_14TraceNetworkMessage(u8 source, u8 kind, u8 direction, u8 type, u16 length, const u8* data);

// SIM types 0, 1 give mode 1; 2 mode 4; 4 mode 8; 128, 129 (test SIM) mode 2; others 16.
void lint04_01SetSimMode(u8 simType);
u8 lint04_02IsSimMode(u8 mask);

// Classmark 2 (4 octets: length 3, then the value), classmark 1 (1 octet: the value).
void lint01_21MsClassmark2(u8* out4);
u8 lint01_20MsClassmark1();
// Classmark 3 with its IEI 0x20 and length: the octets written (at most 14, `room` bounds).
u8 lint01_22MsClassmark3(u8* out, u8 room);
// The MS radio access capability value part appended at *bitPosition in a buffer of
// `maxOctets`; *bitPosition advances. LINT_OK, LINT_NO_ROOM or LINT_NO_POWER_CLASS.
u8 lint01_12MsRadioAccessCapapability(u8* buffer, u32* bitPosition, u16 maxOctets);
// The length in bits of one access capabilities content (first: with A5 and multislot).
u8 lint01_09CalcAccessCapabilitiesStructLength(u8 first);
// MS network capability value (2 octets) and DRX parameter (2 octets): octets written or
// LINT_NO_ROOM.
u8 lint01_11MsNetworkCapability(u8* out, u8 size);
u8 lint01_13MsDRXParameter(u8* out, u8 size);
void lint01_04Trace();
