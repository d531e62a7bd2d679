// Organiser application: what the clock's alarm list asks of it.
//
// First slice: the searches of the event and to-do tables of the phone database for the
// earliest alarm. The database joins with the organiser; until then neither table holds
// an alarm.
#pragma once

#include "clock/rtc.h"

// Fills the record with the earliest event alarm (mode 3, enable and state 1, descIndex the
// event's record index, DayOfAlarm 0), or clears the whole record (year 0) when there is none.
void pim2_DBSearchAlarmCalendar(RTC_Alarm_t* alarm);
// The same for the to-do table (mode 4).
void pim2_DBSearchAlarmTask(RTC_Alarm_t* alarm);
