// The volume manager's removable devices: the memory card's volume is created and mounted
// when the card comes, and unmounted and removed when it goes (see storage/volman.h).
//
// Load: one request per card insertion or removal.
#include <cstring>

#include "fat/dod4.h"
#include "trace/trace.h"
#include "vman_internal.h"

namespace {

template <typename T>
T* message(t_FsmObject* obj) {
  return reinterpret_cast<T*>(obj->u_ReceivedObj.p_MessageAddress);
}

bool same_name(const char* a, const char* b) { return std::strncmp(a, b, VOLMAN_NAME_LEN) == 0; }

// Tells the memory status process about every application path on the volume.
void indicate(t_OperationType operation, const char* volume) {
  for (u8 i = 0; i < VOLMAN_NB_APPLICATION_PATHS; ++i) {
    if (!same_name(a_ApplicationPath[i].volume_name, volume)) continue;
    auto* ind = static_cast<t_VMVolAddIndMsgData*>(RtkGetMemory(sizeof(t_VMVolAddIndMsgData)));
    ind->v_VolumeId = i;
    Rtk05_2SendMsgToProcess(VOLMAN_PROCESS, VOLMAN_MEA_PROCESS, operation, ind);
  }
}

// Removes every volume entry of the device (unmounted first when mounted).
void remove_volumes_of(t_DeviceTable* d) {
  t_VolumeTable* v = volume_table;
  while (v != nullptr) {
    t_VolumeTable* next = v->next;
    if (v->devtable == d) {
      if (v->state == VOLMAN_MOUNTED) v->partinfo->filesys->umount(v->name);
      vman2_02RemoveVolume(v);
    }
    v = next;
  }
}

}  // namespace

s32 vman4_03ReadPartitionInfo(t_DeviceTable* d) {
  if ((d->options & VOLMAN_DEV_PARTITION_TABLE) == 0) return -1;
  const u32 lun = d->partinfo[0].v_LunId;
  for (t_PartInfo& p : d->partinfo) p = t_PartInfo{};
  t_PartitionEntry table[VOLMAN_MAX_PARTITIONS + 1] = {};
  const s32 session = d->driver->ReadPartitionTable(table);
  if (session < 0) return -1;
  d->devdef.sessionId = u32(session);
  d->devdef.num_blocks = table[0].num_sectors;
  d->devdef.mem_base = 0;
  u32 slot = 0;
  for (u32 i = 1; i <= VOLMAN_MAX_PARTITIONS; ++i) {
    if (table[i].num_sectors == 0) continue;
    if (std::strlen(d->name) + 1 > 14) return -9;
    t_PartInfo& p = d->partinfo[slot++];
    std::strcpy(p.name, d->name);
    const size_t n = std::strlen(p.name);
    p.name[n] = char('0' + slot);
    p.name[n + 1] = '\0';
    p.filesys = &fs_classes[FS_DOD4];
    p.options = (d->options & VOLMAN_DEV_USB) != 0 ? VOLMAN_VOL_USB : 0;
    p.category = VOL_DONTMOUNT;
    p.preusbstate = VOLMAN_MOUNTED;
    p.v_LunId = lun;
    p.ptentry = table[i];
  }
  return 0;
}

// 6B2B: the card came.
const t_OperationDescriptor* vman4_01MountRemovable(t_FsmObject* obj) {
  const auto* m = message<t_VolmanMsgData>(obj);
  const auto* wanted = static_cast<const t_DeviceTable*>(m->p_data);
  if (wanted == nullptr) return nullptr;
  for (u32 i = 0; i < volman_devices; ++i) {
    t_DeviceTable& d = device_table[i];
    if ((d.options & VOLMAN_DEV_REMOVABLE) == 0 || !same_name(d.name, wanted->name)) continue;
    remove_volumes_of(&d);
    const s32 r = (d.options & VOLMAN_DEV_PARTITION_TABLE) != 0 ? vman4_03ReadPartitionInfo(&d) : -1;
    if (r < 0) {
      tra1_3trace(VOLMAN_PROCESS, "%s: card unreadable (%d)", d.name, int(r));
      sendMessage2Mmi(VOLMAN_KIND_CARD_INIT_FAIL);
      if (m->fp_callback != nullptr) m->fp_callback(-1);
      continue;
    }
    for (t_PartInfo& p : d.partinfo) {
      if (p.filesys == nullptr || vman2_01CreateVolume(p.name, &p, &d) < 0) continue;
      t_VolumeTable* v = vtable_lastentry;
      if (g_usb_activated != 0) {
        vman3_07USBUpdate(p.v_LunId);
        return nullptr;
      }
      const s32 mr = p.filesys->mount(v->name);
      tra1_3trace(VOLMAN_PROCESS, "%s mount: %d", v->name, int(mr));
      if (mr == 0) {
        v->state = VOLMAN_MOUNTED;
        indicate(MOBI_VOLMAN_VOL_ADD_IND, v->name);
      }
    }
    if (m->fp_callback != nullptr) m->fp_callback(0);
  }
  return nullptr;
}

// 6B33: the card went.
const t_OperationDescriptor* vman4_02UnmountRemovable(t_FsmObject* obj) {
  const auto* m = message<t_VolmanMsgData>(obj);
  const auto* wanted = static_cast<const t_DeviceTable*>(m->p_data);
  if (wanted == nullptr) return nullptr;
  t_VolumeTable* v = volume_table;
  while (v != nullptr) {
    t_VolumeTable* next = v->next;
    t_DeviceTable* d = v->devtable;
    if ((d->options & VOLMAN_DEV_REMOVABLE) != 0 && same_name(d->name, wanted->name)) {
      indicate(MOBI_VOLMAN_VOL_RM_IND, v->name);
      v->partinfo->preusbstate = v->state;
      const u32 lun = v->partinfo->v_LunId;
      if (v->state == VOLMAN_MOUNTED) {
        v->partinfo->filesys->umount(v->name);
        v->state = VOLMAN_UNMOUNTED;
      }
      vman2_02RemoveVolume(v);
      if (g_usb_activated != 0) vman3_07USBUpdate(lun);
    }
    v = next;
  }
  if (m->fp_callback != nullptr) m->fp_callback(0);
  return nullptr;
}
