// The volume manager's volumes: creation, removal, the mount of a category, unmount-all,
// format and the volume queries (see storage/volman.h).
//
// Load: a handful of requests per power-on and power-off; a mount of the parameter volume
// may format it (every page read once) and, when it holds data that does not mount, reads
// its whole area once to tell data from erased flash.
#include <cstring>

#include "init/defense.h"
#include "platform/bus.h"
#include "trace/trace.h"
#include "vman_internal.h"

t_VolumeTable* volume_table;
t_VolumeTable* vtable_lastentry;

namespace {

constexpr s32 kCategoryAborted = -10;
constexpr s32 kNoVolume = -2;
constexpr s32 kNoSuchVolume = -11;
constexpr s32 kAlreadyMounted = -17;  // a file system's "already mounted", as the classes answer it

template <typename T>
T* message(t_FsmObject* obj) {
  return reinterpret_cast<T*>(obj->u_ReceivedObj.p_MessageAddress);
}

void copy_name(char* dst, const char* src) {
  std::strncpy(dst, src, VOLMAN_NAME_LEN - 1);
  dst[VOLMAN_NAME_LEN - 1] = '\0';
}

bool same_name(const char* a, const char* b) { return std::strncmp(a, b, VOLMAN_NAME_LEN) == 0; }

t_VolumeTable* find_volume(const char* name) {
  for (t_VolumeTable* v = volume_table; v != nullptr; v = v->next) {
    if (same_name(v->name, name)) return v;
  }
  return nullptr;
}

// Every byte of the device's flash area is 0xFF (an area of no bytes counts as erased).
bool area_erased(const t_DeviceTable* d) {
  const u32 size = d->devdef.block_size * d->devdef.num_blocks;
  for (u32 at = 0; at < size; at += 4) {
    if (hw_read32(d->devdef.mem_base + at) != 0xFFFFFFFF) return false;
  }
  return true;
}

// Tells the memory status process about every application path on the volume.
void indicate(t_OperationType operation, const char* volume) {
  for (u8 i = 0; i < VOLMAN_NB_APPLICATION_PATHS; ++i) {
    if (!same_name(a_ApplicationPath[i].volume_name, volume)) continue;
    auto* ind = static_cast<t_VMVolAddIndMsgData*>(RtkGetMemory(sizeof(t_VMVolAddIndMsgData)));
    ind->v_VolumeId = i;
    Rtk05_2SendMsgToProcess(VOLMAN_PROCESS, VOLMAN_MEA_PROCESS, operation, ind);
  }
}

void answer_env(t_OperationType operation, u8 category) {
  auto* m = static_cast<t_VMMountVolMsgData*>(RtkGetMemory(sizeof(t_VMMountVolMsgData)));
  m->category = category;
  Rtk05_2SendMsgToProcess(VOLMAN_PROCESS, VOLMAN_ENV_PROCESS, operation, m);
}

}  // namespace

// ---- volumes ------------------------------------------------------------------------------------------------
s32 vman2_01CreateVolume(const char* name, t_PartInfo* partinfo, t_DeviceTable* device) {
  auto* ums = static_cast<t_VM_MsVolumeInfo*>(RtkGetMemory(sizeof(t_VM_MsVolumeInfo)));
  *ums = t_VM_MsVolumeInfo{};
  t_VMDeviceCharacteristics ch{};
  if (device->driver->GetDeviceCharacteristics != nullptr) device->driver->GetDeviceCharacteristics(&ch, &device->devdef);
  ums->v_NumberOfSectors = ch.v_NumberOfSectors;
  ums->v_StartSector = partinfo->ptentry.start_sector;
  ums->fp_ReadSector = ch.fp_ReadSector;
  ums->fp_WriteSector = ch.fp_WriteSector;
  const s32 r = device->driver->RegisterVolume(name, &device->devdef, &partinfo->ptentry, &ums->p_FSContext);
  if (r < 0) {
    tra1_3trace(VOLMAN_PROCESS, "%s: registration on %s failed (%d)", name, device->name, int(r));
    RtkReleaseMemory(ums);
    return -1;
  }
  auto* v = static_cast<t_VolumeTable*>(RtkGetMemory(sizeof(t_VolumeTable)));
  *v = t_VolumeTable{};
  copy_name(v->name, name);
  v->state = VOLMAN_UNMOUNTED;
  partinfo->preusbstate = VOLMAN_UNMOUNTED;
  v->devtable = device;
  v->partinfo = partinfo;
  v->umspointer = ums;
  v->prev = vtable_lastentry;
  if (vtable_lastentry != nullptr) {
    vtable_lastentry->next = v;
  } else {
    volume_table = v;
  }
  vtable_lastentry = v;
  return 0;
}

s32 vman2_02RemoveVolume(t_VolumeTable* v) {
  if (v->prev != nullptr) {
    v->prev->next = v->next;
  } else {
    volume_table = v->next;
  }
  if (v->next != nullptr) {
    v->next->prev = v->prev;
  } else {
    vtable_lastentry = v->prev;
  }
  const s32 r = v->devtable->driver->UnregisterVolume(v->name);
  if (r < 0) {
    tra1_3trace(VOLMAN_PROCESS, "%s: unregistration failed (%d), entry kept", v->name, int(r));
    return r;
  }
  RtkReleaseMemory(v->umspointer);
  RtkReleaseMemory(v);
  return 0;
}

// A volume for every used partition of the category. A volume that exists already is kept
// as it is (a category asked for twice does not register its volumes twice).
s32 vman2_03BuildVolumeTable(t_VolmanCategory category) {
  for (u32 i = 0; i < volman_devices; ++i) {
    t_DeviceTable& d = device_table[i];
    for (t_PartInfo& p : d.partinfo) {
      if (p.filesys == nullptr || p.category != category || find_volume(p.name) != nullptr) continue;
      if (vman2_01CreateVolume(p.name, &p, &d) < 0 && (p.options & VOLMAN_VOL_MUST_CREATE) != 0) {
        return kCategoryAborted;
      }
    }
  }
  return 0;
}

s32 vman2_04MountVolume(t_VolumeTable* v) {
  if (v->state != VOLMAN_UNMOUNTED) return 0;
  t_PartInfo* p = v->partinfo;
  const t_DeviceTable* d = v->devtable;
  s32 r = p->filesys->mount(v->name);
  if (r != 0) {
    if ((p->category == VOL_PARAM || p->category == VOL_APPLICATION) && !area_erased(d)) {
      // Data that does not mount is never formatted away.
      tra1_3trace(VOLMAN_PROCESS, "%s: mount failed (%d) on an area holding data", v->name, int(r));
      din3_0GeneralDefense(DIN_FATAL, VOLMAN_FATAL_AREA_NOT_ERASED, 0, 0);
      return -1;
    }
    if ((p->options & VOLMAN_VOL_FORMAT_ON_FAIL) == 0) {
      tra1_3trace(VOLMAN_PROCESS, "%s: mount failed (%d)", v->name, int(r));
      return -1;
    }
    tra1_3trace(VOLMAN_PROCESS, "%s: mount failed (%d) on an erased area: format", v->name, int(r));
    p->filesys->format(v->name);
    r = p->filesys->mount(v->name);
    if (r != 0 && r != kAlreadyMounted) {
      tra1_3trace(VOLMAN_PROCESS, "*** Error! Flash may be damaged! ***");
      if (d->driver->drvtype == DEV_NAND) din3_0GeneralDefense(DIN_NON_FATAL, VOLMAN_ERR_NAND_DAMAGED, 0, 0);
      if (d->driver->drvtype == DEV_FTLNAND) din3_0GeneralDefense(DIN_NON_FATAL, VOLMAN_ERR_FTLNAND_DAMAGED, 0, 0);
      return -1;
    }
  }
  v->state = VOLMAN_MOUNTED;
  p->preusbstate = VOLMAN_MOUNTED;
  tra1_3trace(VOLMAN_PROCESS, "%s mounted", v->name);
  indicate(MOBI_VOLMAN_VOL_ADD_IND, v->name);
  return 0;
}

// ---- requests -------------------------------------------------------------------------------------------------
const t_OperationDescriptor* vman2_12MountCategory(t_FsmObject* obj) {
  const u8 category = message<t_VMMountVolMsgData>(obj)->category;
  if (vman2_03BuildVolumeTable(t_VolmanCategory(category)) < 0) {
    tra1_3trace(VOLMAN_PROCESS, "category %u: a volume that must exist was not created", unsigned(category));
    answer_env(MOBI_VOLMAN_MOUNTVOL_ERR, category);
    return nullptr;
  }
  u32 volumes = 0;
  u32 failed = 0;
  for (t_VolumeTable* v = volume_table; v != nullptr; v = v->next) {
    if (v->partinfo->category != category) continue;
    ++volumes;
    if (vman2_04MountVolume(v) != 0) ++failed;
  }
  const bool error = category != VOL_SYSTEM && (volumes == 0 || failed != 0);
  tra1_3trace(VOLMAN_PROCESS, "category %u: %u volumes, %u failed", unsigned(category), unsigned(volumes),
              unsigned(failed));
  answer_env(error ? MOBI_VOLMAN_MOUNTVOL_ERR : MOBI_VOLMAN_MOUNTVOL_CNF, category);
  return nullptr;
}

const t_OperationDescriptor* vman2_14UnmountAll(t_FsmObject*) {
  while (volume_table != nullptr) {
    t_VolumeTable* v = volume_table;
    if (v->state == VOLMAN_MOUNTED) {
      const s32 r = v->partinfo->filesys->umount(v->name);
      tra1_3trace(VOLMAN_PROCESS, "%s unmounted (%d)", v->name, int(r));
      v->state = VOLMAN_UNMOUNTED;
    }
    vman2_02RemoveVolume(v);
  }
  Rtk05_2SendMsgToProcess(VOLMAN_PROCESS, VOLMAN_ENV_PROCESS, MOBI_VOLMAN_UNMOUNTALL_CNF,
                          RtkGetMemory(sizeof(t_VMUnMountVolMsgData)));
  return nullptr;
}

const t_OperationDescriptor* vman2_15FormatVolume(t_FsmObject* obj) {
  const t_MsgHeader* h = obj->u_ReceivedObj.p_MessageAddress;
  const u8 id = message<t_VMVolFormatData>(obj)->v_volumeid;
  s32 result = kNoVolume;
  if (id < VOLMAN_NB_APPLICATION_PATHS) {
    for (t_VolumeTable* v = volume_table; v != nullptr; v = v->next) {
      if (same_name(v->name, a_ApplicationPath[id].volume_name)) result = v->partinfo->filesys->format(v->name);
    }
  }
  tra1_3trace(VOLMAN_PROCESS, "format of path %u: %d", unsigned(id), int(result));
  auto* answer = static_cast<t_VMVolFormatData*>(RtkGetMemory(sizeof(t_VMVolFormatData)));
  answer->v_volumeid = id;
  answer->v_errcode = s8(result);
  Rtk05_2SendMsgToProcess(VOLMAN_PROCESS, h->s_Transmitter,
                          result < 0 ? MOBI_VOLMAN_FORMAT_VOLUME_ERR : MOBI_VOLMAN_FORMAT_VOLUME_CNF, answer);
  return nullptr;
}

const t_OperationDescriptor* vman2_05GetUsedFS(t_FsmObject* obj) {
  const auto* m = message<t_VolmanMsgDataWithResult>(obj);
  if (m->p_data == nullptr || m->p_result == nullptr) {
    if (m->fp_callback != nullptr) m->fp_callback(-1);
    return nullptr;
  }
  *m->p_result = kNoSuchVolume;
  if (const t_VolumeTable* v = find_volume(static_cast<const char*>(m->p_data))) {
    *m->p_result = v->partinfo->filesys->fstype;
  }
  if (m->fp_callback != nullptr) m->fp_callback(0);
  return nullptr;
}

const t_OperationDescriptor* vman2_07GetVolumeInfo(t_FsmObject* obj) {
  const auto* m = message<t_VM_GetVolInfoReq>(obj);
  u32 n = 0;
  for (const t_VolumeTable* v = volume_table; v != nullptr && n < VOLMAN_MAX_VOLUMES; v = v->next, ++n) {
    t_VolumeInfo& info = m->p_data[n];
    std::memcpy(info.s_VolName, v->name, VOLMAN_NAME_LEN);
    info.u_VolumeOption = v->partinfo->options;
    info.u_DeviceOption = v->devtable->options;
    info.state = v->state;
  }
  auto* cnf = static_cast<t_VM_GetVolInfoReq*>(RtkGetMemory(sizeof(t_VM_GetVolInfoReq)));
  cnf->fp_callback = nullptr;
  cnf->p_data = m->p_data;
  cnf->p_result = nullptr;
  Rtk05_2SendMsgToProcess(VOLMAN_PROCESS, VOLMAN_BGC_PROCESS, MOBI_VOLMAN_GETVOLINFO_CNF, cnf);
  return nullptr;
}

// MEA let a volume go; with USB mass storage active, the volume goes to the computer.
const t_OperationDescriptor* vman2_06MeaRmVolCnf(t_FsmObject* obj) {
  const u8 path = message<t_VMVolRmRspMsgData>(obj)->v_VolumeId;
  tra1_3trace(VOLMAN_PROCESS, "MEA released path %u", unsigned(path));
  vman3_12MeaReleased(path);
  return nullptr;
}

const t_OperationDescriptor* vman2_13RegisterVolChange(t_FsmObject*) { return nullptr; }
