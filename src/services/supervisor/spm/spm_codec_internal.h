// What the coding files of the SMS supervisor share among themselves.
#pragma once

#include "base/types.h"

// Module number of the supervisor's reports (the top byte of its error codes).
constexpr u32 SPM_ERR_UCS2_TYPE = 0x2B430100;     // a UCS-2 text of no known coding
constexpr u32 SPM_ERR_ELEMENT = 0x2B430200;       // an element the message type has not
constexpr u32 SPM_ERR_STATUS_REPORT_LENGTH = 0x2B430300;

void spm_ReportFatal(u32 code);
void spm_ReportNonFatal(u32 code);

// Octets of raw user data of `udl` (septets for the GSM alphabet, else octets).
u32 spm_UserDataOctets(u8 udl, u8 alphabet);
