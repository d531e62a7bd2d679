// The look's own application slot (slot 55, SG_LKMCC): the memory-card status it keeps, its
// conditions and actions (action 1 reads the customer options). Actions that need services
// not built yet (sounds, popups, the Java suite) are traced and do nothing.
#include "mmi_core/lk.h"
#include "mmi_core/lk_events.h"
#include "mmi_core/lk_mcc.h"
#include "trace/trace.h"

t_TflashStatus gs_TflashStatus{};
u8 gf_ShowDirContainOverMaxSubEntryName = 0;
u8 gf_ShowOverMaxEntryName = 0;
u8 gv_DestroyCause = 0;
u8 gv_NoSimMode = 0;
u8 gv_McardAvailableState = 0;

enum t_lkmcc_if : u16 { IF_LK_IS_SOUND_IDLE = 1, IF_LK_IS_SOUND_PLAYING, IF_LK_DESTROY_CAUSE, IF_LK_NO_SIM_MODE };
enum t_lkmcc_task : u16 { TASK_LK_GET_OPTION = 1 };
enum t_lkmcc_ip : u16 { IP_LKMCC_TFLASH_STATUS_INSERT = 0, IP_LKMCC_TFLASH_STATUS_REMOVE, IP_LKMCC_USB_CONNECT };

void lkmcc0_0init() {
  gs_TflashStatus = {};
  gf_ShowDirContainOverMaxSubEntryName = 1;
  gf_ShowOverMaxEntryName = 0;
  gv_DestroyCause = 0;
  gv_NoSimMode = 0;
  gv_McardAvailableState = 0;
}

void lkmcc0_1bs(const t_mcc*) {}
void lkmcc0_2rp(void*, u8) {}
void lkmcc0_6menu(const t_mcc*) {}

void lkmcc0_3ip(void*, const t_mcc* instruction) {
  switch (instruction->v_attrib2) {
    case IP_LKMCC_TFLASH_STATUS_INSERT:
      gs_TflashStatus.v_CardIn = 1;
      gs_TflashStatus.v_CheckValue = Rtk80_14GetTickCounterValue();
      gf_ShowDirContainOverMaxSubEntryName = 1;
      gf_ShowOverMaxEntryName = 1;
      break;
    case IP_LKMCC_TFLASH_STATUS_REMOVE:
      gs_TflashStatus.v_CardIn = 0;
      gs_TflashStatus.v_CheckValue = Rtk80_14GetTickCounterValue();
      break;
    case IP_LKMCC_USB_CONNECT: gv_McardAvailableState = 4; break;
    default: break;
  }
}

u8 lkmcc0_4if(void*, const t_mcc* instruction) {
  switch (instruction->v_attrib2) {
    case IF_LK_IS_SOUND_IDLE: return 1;     // no sound service plays yet
    case IF_LK_IS_SOUND_PLAYING: return 0;
    case IF_LK_DESTROY_CAUSE: return gv_DestroyCause == instruction->v_attrib3 ? 1 : 0;
    case IF_LK_NO_SIM_MODE:
      tra1_3trace(LK_PROCESS, "IF_LK_NO_SIM_MODE : gv_NoSimMode =%d", gv_NoSimMode);
      return gv_NoSimMode == instruction->v_attrib3 ? 1 : 0;
    default: return 0;
  }
}

void lkmcc0_5task(const t_mcc* instruction) {
  switch (instruction->v_attrib2) {
    case TASK_LK_GET_OPTION: lkoem26_CommonBinaryGetOption(); break;
    default: tra1_3trace(LK_PROCESS, "SG_LKMCC: action %u not built", instruction->v_attrib2); break;
  }
}

u8 lkmcc0_7rout(t_mes*, u8*) { return 2; }

// An option condition: the option's byte.
u8 lkmcc0_8optif(const t_mcc* instruction) { return lkoem26_CommonBinaryCheckOption(instruction->v_attrib1); }
