// The messaging application's vibration toggle (apps_sms/sms_vib.h).
#include "apps_sms/sms_vib.h"

#include "hwlayer/mel.h"
#include "hwlayer/mel_melody.h"
#include "mmi_core/lk_events.h"
#include "mmi_core/lk_globaltimer.h"

void mmi_vibration_on_for_incoming_call_sms() {
  mmi_vib_on_flag = mmi_vib_on_flag != 0 ? 0 : 1;
  if (mmi_vib_on_flag != 0 && mmi_vib_counter < 0xFF) ++mmi_vib_counter;
  hmel6_16SetMultiPolyMelodyVibrator(mmi_vib_on_flag);
}
