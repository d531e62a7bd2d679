// The SMS application's phone message store: record statuses and its loading.
#include "sms/sms_store.h"

u8 a_sms_MeRecordStatus[SMS_ME_RECORDS];
u8 gv_SmsServiceReadInitEnd;

void sms2_0InitStore() {
  for (u8& s : a_sms_MeRecordStatus) s = 0;
  gv_SmsServiceReadInitEnd = 0;
}

u16 sms2_6GetNumOfMeFreeSlot() {
  u16 n = 0;
  for (const u8 s : a_sms_MeRecordStatus) {
    if (s == 0) ++n;
  }
  return n;
}

u8 sms2_5IsMeMemoryFull() { return sms2_6GetNumOfMeFreeSlot() == 0 ? 1 : 0; }

u8 sms3_72InitDone() { return gv_SmsServiceReadInitEnd; }
