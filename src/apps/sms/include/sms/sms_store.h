// The SMS application's phone message store as the SMS supervisor sees it: the status of
// each of the 200 phone records (0 free) and whether the application has loaded them.
#pragma once

#include "base/types.h"

constexpr u32 SMS_ME_RECORDS = 200;

extern u8 a_sms_MeRecordStatus[SMS_ME_RECORDS];
extern u8 gv_SmsServiceReadInitEnd;  // 1 once the phone store has been loaded

// The store empty and not loaded.
void sms2_0InitStore();
// The number of free phone records.
u16 sms2_6GetNumOfMeFreeSlot();
// 1 when no phone record is free.
u8 sms2_5IsMeMemoryFull();
// 1 once the phone store has been loaded.
u8 sms3_72InitDone();
