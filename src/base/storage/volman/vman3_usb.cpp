// The volume manager's hand-over of volumes to USB mass storage: while a computer owns a
// volume it is unmounted here, and it is mounted again when the computer gives it back
// (see storage/volman.h).
//
//   inactive --6B5B--> active: mounted exportable volumes are let go by MEA first (6B3B,
//   its 6B3C registers the unit), the others are registered at once; a confirmed
//   registration lends the volume (6B68); 6B73 gives it back; 6B7B ends the activation.
#include <cstring>

#include "fat/dod4.h"
#include "trace/trace.h"
#include "vman_internal.h"

void* a_pMsDeviceContext[1];

namespace {

template <typename T>
T* message(t_FsmObject* obj) {
  return reinterpret_cast<T*>(obj->u_ReceivedObj.p_MessageAddress);
}

bool same_name(const char* a, const char* b) { return std::strncmp(a, b, VOLMAN_NAME_LEN) == 0; }

t_VolumeTable* volume_of_lun(u32 lun) {
  for (t_VolumeTable* v = volume_table; v != nullptr; v = v->next) {
    if (v->partinfo->v_LunId == lun) return v;
  }
  return nullptr;
}

void tell_mea(t_OperationType operation, const char* volume, bool skip_path_4) {
  for (u8 i = 0; i < VOLMAN_NB_APPLICATION_PATHS; ++i) {
    if (!same_name(a_ApplicationPath[i].volume_name, volume) || (skip_path_4 && i == 4)) continue;
    auto* ind = static_cast<t_VMVolAddIndMsgData*>(RtkGetMemory(sizeof(t_VMVolAddIndMsgData)));
    ind->v_VolumeId = i;
    Rtk05_2SendMsgToProcess(VOLMAN_PROCESS, VOLMAN_MEA_PROCESS, operation, ind);
  }
}

}  // namespace

void vman3_04USBRegisterVolume(u32 lun) {
  auto* m = static_cast<t_VM_MsRegVolReq*>(RtkGetMemory(sizeof(t_VM_MsRegVolReq)));
  m->v_LunId = lun;
  m->p_DevContext = a_pMsDeviceContext[MS_USB];
  Rtk05_2SendMsgToProcess(VOLMAN_PROCESS, VOLMAN_USB_PROCESS, MOBI_VOL_MS_REG_VOL_REQ, m);
}

void vman3_07USBUpdate(u32 lun) {
  auto* m = static_cast<t_VM_MsUpdateVolReq*>(RtkGetMemory(sizeof(t_VM_MsUpdateVolReq)));
  m->v_LunId = lun;
  m->p_DevContext = a_pMsDeviceContext[MS_USB];
  t_VolumeTable* v = volume_of_lun(lun);
  if (v != nullptr) {
    const s32 r = v->partinfo->filesys->umount(v->name);
    tra1_3trace(VOLMAN_PROCESS, "%s lent to USB (unmount %d)", v->name, int(r));
    v->state = VOLMAN_USBACCESS;
    m->p_VolContext = v;
    m->p_VolumeInfo = v->umspointer;
  } else {
    auto* empty = static_cast<t_VM_MsVolumeInfo*>(RtkGetMemory(sizeof(t_VM_MsVolumeInfo)));
    *empty = t_VM_MsVolumeInfo{};
    m->p_VolContext = nullptr;
    m->p_VolumeInfo = empty;
  }
  Rtk05_2SendMsgToProcess(VOLMAN_PROCESS, VOLMAN_USB_PROCESS, MOBI_VOL_MS_UPDATE_VOL_REQ, m);
}

// 6B5B: a computer connected for mass storage.
const t_OperationDescriptor* vman3_03USBActivateInd(t_FsmObject* obj) {
  const auto* m = message<t_VM_MsActivateInd>(obj);
  sendMessage2Mmi(VOLMAN_KIND_UMS_CONNECT);
  if (m->v_DeviceId == MS_USB) a_pMsDeviceContext[MS_USB] = m->p_DevContext;
  for (u32 i = 0; i < volman_devices; ++i) {
    t_DeviceTable& d = device_table[i];
    if ((d.options & VOLMAN_DEV_USB) == 0) continue;
    for (t_PartInfo& p : d.partinfo) {
      if (p.filesys == nullptr || (p.options & VOLMAN_VOL_USB) == 0 || p.v_LunId == VOLMAN_NO_LUN) continue;
      bool mounted = false;
      for (t_VolumeTable* v = volume_table; v != nullptr; v = v->next) {
        if (v->partinfo == &p && v->state == VOLMAN_MOUNTED) mounted = true;
      }
      if (mounted) {
        tell_mea(MOBI_VOLMAN_VOL_RM_IND, p.name, true);
      } else {
        vman3_04USBRegisterVolume(p.v_LunId);
      }
    }
  }
  g_usb_activated = 1;
  return nullptr;
}

const t_OperationDescriptor* vman3_05USBRegisterVolumeCnf(t_FsmObject* obj) {
  vman3_07USBUpdate(message<t_VM_MsRegVolReq>(obj)->v_LunId);
  return nullptr;
}

const t_OperationDescriptor* vman3_06USBRegisterVolumeRjt(t_FsmObject* obj) {
  tra1_3trace(VOLMAN_PROCESS, "USB refused unit %u", unsigned(message<t_VM_MsRegVolReq>(obj)->v_LunId));
  return nullptr;
}

// 6B69 / 6B6D: an empty description that came back is freed.
const t_OperationDescriptor* vman3_08USBUpdateAnswer(t_FsmObject* obj) {
  const auto* m = message<t_VM_MsUpdateVolReq>(obj);
  if (m->p_VolContext == nullptr && m->p_VolumeInfo != nullptr) RtkReleaseMemory(m->p_VolumeInfo);
  return nullptr;
}

// 6B73: the computer gives a volume back.
const t_OperationDescriptor* vman3_10USBReleaseInd(t_FsmObject* obj) {
  auto* v = static_cast<t_VolumeTable*>(message<t_VM_MsUpdateVolReq>(obj)->p_VolContext);
  bool known = false;
  for (t_VolumeTable* w = volume_table; w != nullptr; w = w->next) known = known || w == v;
  if (v == nullptr || !known) return nullptr;
  const bool removable = (v->devtable->options & VOLMAN_DEV_REMOVABLE) != 0;
  if ((g_sdcard_inserted != 0 && removable) || (g_sdcard_inserted == 0 && !removable)) {
    sendMessage2Mmi(VOLMAN_KIND_UMS_DISCONNECT);
  }
  if (v->partinfo->preusbstate == VOLMAN_MOUNTED || removable) {
    v->state = VOLMAN_UNMOUNTED;
    const s32 r = v->partinfo->filesys->mount(v->name);
    tra1_3trace(VOLMAN_PROCESS, "%s back from USB (mount %d)", v->name, int(r));
    if (r == 0) {
      v->state = VOLMAN_MOUNTED;
      tell_mea(MOBI_VOLMAN_VOL_ADD_IND, v->name, false);
    }
  }
  return nullptr;
}

// 6B7B
const t_OperationDescriptor* vman3_11USBDeactivation(t_FsmObject*) {
  g_usb_activated = 0;
  return nullptr;
}

// MEA let a volume go: with USB active its unit is registered.
void vman3_12MeaReleased(u8 path) {
  if (g_usb_activated == 0 || path >= VOLMAN_NB_APPLICATION_PATHS) return;
  for (t_VolumeTable* v = volume_table; v != nullptr; v = v->next) {
    if (same_name(v->name, a_ApplicationPath[path].volume_name) && v->partinfo->v_LunId != VOLMAN_NO_LUN &&
        v->state == VOLMAN_MOUNTED) {
      vman3_04USBRegisterVolume(v->partinfo->v_LunId);
      return;
    }
  }
}
