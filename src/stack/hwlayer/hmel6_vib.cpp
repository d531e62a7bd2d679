// The melody vibrator request and the EMS melody stop, as the user interface asks them of
// the melody process.
#include <cstring>

#include "hwlayer/mel.h"
#include "trace/trace.h"

void hmel6_16SetMultiPolyMelodyVibrator(u8 on) {
  auto* m = static_cast<u8*>(RtkGetMemory(MEL_VIBRATOR_REQ_SIZE));
  std::memset(m + sizeof(t_MsgHeader), 0, MEL_VIBRATOR_REQ_SIZE - sizeof(t_MsgHeader));
  m[sizeof(t_MsgHeader)] = on != 0 ? MEL_VIBRATOR_ON : MEL_VIBRATOR_OFF;
  t_ProcessIdentityFields me{};
  Rtk05_12GetCurrentProcessIdentity(&me);
  Rtk05_2SendMsgToProcess(me.v_ProcessName, MEL_PROCESS, MEL_VIBRATOR_REQ, m);
}

void hmel4_StopEmsMelody() { hmel1_21SendStopMessage(0, 3, "hmel6_vib", __LINE__); }
