// The organiser's alarm searches (see apps_organiser/pim.h).
#include "apps_organiser/pim.h"

#include <cstring>

void pim2_DBSearchAlarmCalendar(RTC_Alarm_t* alarm) {
  // The event table joins with the phone database: no event alarm yet.
  std::memset(alarm, 0, sizeof *alarm);
}

void pim2_DBSearchAlarmTask(RTC_Alarm_t* alarm) {
  // The to-do table joins with the phone database: no to-do alarm yet.
  std::memset(alarm, 0, sizeof *alarm);
}
