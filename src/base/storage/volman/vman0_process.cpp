// The volume manager's process: its initialisation, state tables and names, and the calls
// other tasks make (see storage/volman.h).
#include <cstring>

#include "fat/dod4.h"
#include "storage/fat.h"
#include "storage/fsys.h"
#include "storage/hdlfc.h"
#include "storage/tffsal.h"
#include "trace/trace.h"
#include "vman_internal.h"

u8 g_usb_activated;
u8 g_volman_running;
u8 memory_card_in_out;
u8 g_sdcard_inserted;

// Handlers of vman2_volumes.cpp.
const t_OperationDescriptor* vman2_12MountCategory(t_FsmObject* obj);
const t_OperationDescriptor* vman2_14UnmountAll(t_FsmObject* obj);
const t_OperationDescriptor* vman2_15FormatVolume(t_FsmObject* obj);
const t_OperationDescriptor* vman2_05GetUsedFS(t_FsmObject* obj);
const t_OperationDescriptor* vman2_07GetVolumeInfo(t_FsmObject* obj);
const t_OperationDescriptor* vman2_06MeaRmVolCnf(t_FsmObject* obj);
const t_OperationDescriptor* vman2_13RegisterVolChange(t_FsmObject* obj);
// Handlers of vman3_usb.cpp.
const t_OperationDescriptor* vman3_03USBActivateInd(t_FsmObject* obj);
const t_OperationDescriptor* vman3_05USBRegisterVolumeCnf(t_FsmObject* obj);
const t_OperationDescriptor* vman3_06USBRegisterVolumeRjt(t_FsmObject* obj);
const t_OperationDescriptor* vman3_08USBUpdateAnswer(t_FsmObject* obj);
const t_OperationDescriptor* vman3_10USBReleaseInd(t_FsmObject* obj);
const t_OperationDescriptor* vman3_11USBDeactivation(t_FsmObject* obj);
// Handlers of vman4_removable.cpp.
const t_OperationDescriptor* vman4_01MountRemovable(t_FsmObject* obj);
const t_OperationDescriptor* vman4_02UnmountRemovable(t_FsmObject* obj);

namespace {

// The registration table of removable-volume callbacks: nothing fills it.
struct t_VMMountRemRegister {
  t_VolmanCallback pCallback;
  void* pContext;
  u32 ProcessId;
};
t_VMMountRemRegister gaMountRemRegister[16];

// Initialisation: the configuration, the file layer's modules, the classes, the card
// subscriptions; then the callback and semaphore 398.
const t_OperationDescriptor* vman2_00Init(t_FsmObject* obj) {
  const auto* m = reinterpret_cast<const t_VolmanMsgData*>(obj->u_ReceivedObj.p_MessageAddress);
  vman5_00Config();
  volume_table = nullptr;
  vtable_lastentry = nullptr;
  g_usb_activated = 0;
  a_pMsDeviceContext[0] = nullptr;
  memory_card_in_out = 0;
  g_sdcard_inserted = 0;
  for (t_VMMountRemRegister& r : gaMountRemRegister) r = t_VMMountRemRegister{};
  tffs::InitFFS2();
  tffs::FatDriverModule(tffs::kInitMod);  // starts the memory-card handler
  s32 result = 0;
  for (const t_FSClass& c : fs_classes) {
    if (c.init != nullptr && (result = c.init()) < 0) break;
  }
  s32 driver_result = 0;
  for (const t_DrvClass& c : drv_classes) {
    if (c.Init != nullptr && (driver_result = c.Init()) < 0) break;
  }
  for (u32 i = 0; i < volman_devices; ++i) {
    if ((device_table[i].options & VOLMAN_DEV_REMOVABLE) != 0) hdlfc_register(vman1_05MmcNofity, &device_table[i]);
  }
  tra1_3trace(VOLMAN_PROCESS, "initialised: %u devices", unsigned(volman_devices));
  g_volman_running = 1;
  if (m->fp_callback != nullptr) m->fp_callback(driver_result < 0 ? driver_result : 0);
  RtkSemProduce(VOLMAN_READY_SEMAPHORE);
  return nullptr;
}

// Anything else in s_volman_idle: ignored.
const t_OperationDescriptor* vman2_99Error(t_FsmObject* obj) { return Rtk05_UnexpectedOperation(obj); }

}  // namespace

// ---- the states ------------------------------------------------------------------------------------------------
const t_OperationDescriptor s_volman_init[] = {
    RTK_FSM_ROW(vman2_00Init, s_volman_idle, MOBI_VOLMAN_INIT_REQ),
    {{.p_OpTypeToMemorize = nullptr}, nullptr, RTK_OP_SAVE},
    RTK_FSM_ROW(nullptr, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor s_volman_idle[] = {
    RTK_FSM_ROW(vman2_13RegisterVolChange, nullptr, MOBI_VOLMAN_REG_VOLCHANGE_REQ),
    RTK_FSM_ROW(vman2_12MountCategory, nullptr, MOBI_VOLMAN_MOUNTVOL_REQ),
    RTK_FSM_ROW(vman2_14UnmountAll, nullptr, MOBI_VOLMAN_UNMOUNTALL_REQ),
    RTK_FSM_ROW(vman2_15FormatVolume, nullptr, MOBI_VOLMAN_FORMAT_VOLUME_REQ),
    RTK_FSM_ROW(vman2_06MeaRmVolCnf, nullptr, MOBI_VOLMAN_VOL_RM_RSP),
    RTK_FSM_ROW(vman2_05GetUsedFS, nullptr, MOBI_VOLMAN_GETUSEDFS_REQ),
    RTK_FSM_ROW(vman2_07GetVolumeInfo, nullptr, MOBI_VOLMAN_GETVOLINFO_REQ),
    RTK_FSM_ROW(vman4_01MountRemovable, nullptr, MOBI_VOLMAN_RDEV_INSERT_IND),
    RTK_FSM_ROW(vman4_02UnmountRemovable, nullptr, MOBI_VOLMAN_RDEV_REMOVE_IND),
    RTK_FSM_ROW(vman3_03USBActivateInd, nullptr, MOBI_VOL_MS_ACTIVATE_IND),
    RTK_FSM_ROW(vman3_05USBRegisterVolumeCnf, nullptr, MOBI_VOL_MS_REG_VOL_CNF),
    RTK_FSM_ROW(vman3_06USBRegisterVolumeRjt, nullptr, MOBI_VOL_MS_REG_VOL_RJT),
    RTK_FSM_ROW(vman3_08USBUpdateAnswer, nullptr, MOBI_VOL_MS_UPDATE_VOL_CNF),
    RTK_FSM_ROW(vman3_08USBUpdateAnswer, nullptr, MOBI_VOL_MS_UPDATE_VOL_RJT),
    RTK_FSM_ROW(vman3_10USBReleaseInd, nullptr, MOBI_VOL_MS_RELEASE_VOL_IND),
    RTK_FSM_ROW(vman3_11USBDeactivation, nullptr, MOBI_VOL_MS_DEACTIVATE_IND),
    RTK_FSM_ROW(vman2_99Error, nullptr, RTK_OP_DEFAULT),
};

void vman0_0InitProcess() {
  g_volman_running = 0;
  volume_table = nullptr;
  vtable_lastentry = nullptr;
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(VOLMAN_PROCESS, &instance);
}

// ---- calls of other tasks -----------------------------------------------------------------------------------------
s32 vman1_06GetVolPath(u8 index, char* dst) {
  RtkSemConsume(VOLMAN_READY_SEMAPHORE);
  dst[0] = '\0';
  s32 result = -1;
  if (g_volman_running != 0 && index < VOLMAN_NB_APPLICATION_PATHS) {
    const t_ApplicationPath& p = a_ApplicationPath[index];
    std::strcpy(dst, "/");
    std::strcat(dst, p.volume_name);
    if (p.path[0] != '\0') {
      std::strcat(dst, "/");
      std::strcat(dst, p.path);
    }
    result = 0;
  }
  RtkSemProduce(VOLMAN_READY_SEMAPHORE);
  return result;
}

u8 vman1_10IsQwriteEnabledForVol(const char* name) {
  for (const t_VolumeTable* v = volume_table; v != nullptr; v = v->next) {
    if (std::strncmp(v->name, name, VOLMAN_NAME_LEN) == 0) return v->devtable->driver->drvtype == DEV_QWRITE ? 1 : 0;
  }
  return 0;
}

// The card came or went (runs in the card task: it only sends messages).
void vman1_05MmcNofity(void* context, s32 inserted) {
  auto* device = static_cast<t_DeviceTable*>(context);
  if (inserted == 0 && memory_card_in_out == 0) {
    // No card, as before (the handler's first answer to a new subscriber): nothing went.
    tra1_3trace(VOLMAN_PROCESS, "no card on %s", device->name);
    return;
  }
  memory_card_in_out = inserted != 0 ? 1 : 0;
  g_sdcard_inserted = memory_card_in_out;
  tra1_3trace(VOLMAN_PROCESS, "card %s on %s", inserted != 0 ? "inserted" : "removed", device->name);
  sendMessage2Mmi(inserted != 0 ? VOLMAN_KIND_CARD_INSERT : VOLMAN_KIND_CARD_REMOVE);
  auto* m = static_cast<t_VolmanMsgData*>(RtkGetMemory(sizeof(t_VolmanMsgData)));
  m->fp_callback = nullptr;
  m->p_data = device;
  Rtk05_2SendMsgToProcess(VOLMAN_PROCESS, VOLMAN_PROCESS,
                          inserted != 0 ? MOBI_VOLMAN_RDEV_INSERT_IND : MOBI_VOLMAN_RDEV_REMOVE_IND, m);
}

// ---- names ----------------------------------------------------------------------------------------------------------
namespace {
constexpr t_NameRow a_vman_OperationNames[] = {
    {MOBI_VOLMAN_INIT_REQ, "MOBI_VOLMAN_INIT_REQ"},
    {MOBI_VOLMAN_REG_VOLCHANGE_REQ, "MOBI_VOLMAN_REG_VOLCHANGE_REQ"},
    {MOBI_VOLMAN_MOUNTVOL_REQ, "MOBI_VOLMAN_MOUNTVOL_REQ"},
    {MOBI_VOLMAN_MOUNTVOL_CNF, "MOBI_VOLMAN_MOUNTVOL_CNF"},
    {MOBI_VOLMAN_MOUNTVOL_ERR, "MOBI_VOLMAN_MOUNTVOL_ERR"},
    {MOBI_VOLMAN_UNMOUNTALL_REQ, "MOBI_VOLMAN_UNMOUNTALL_REQ"},
    {MOBI_VOLMAN_UNMOUNTALL_CNF, "MOBI_VOLMAN_UNMOUNTALL_CNF"},
    {MOBI_VOLMAN_FORMAT_VOLUME_REQ, "MOBI_VOLMAN_FORMAT_VOLUME_REQ"},
    {MOBI_VOLMAN_FORMAT_VOLUME_CNF, "MOBI_VOLMAN_FORMAT_VOLUME_CNF"},
    {MOBI_VOLMAN_FORMAT_VOLUME_ERR, "MOBI_VOLMAN_FORMAT_VOLUME_ERR"},
    {MOBI_VOLMAN_VOL_RM_IND, "MOBI_VOLMAN_VOL_RM_IND"},
    {MOBI_VOLMAN_VOL_RM_RSP, "MOBI_VOLMAN_VOL_RM_RSP"},
    {MOBI_VOLMAN_VOL_ADD_IND, "MOBI_VOLMAN_VOL_ADD_IND"},
    {MOBI_VOLMAN_GETUSEDFS_REQ, "MOBI_VOLMAN_GETUSEDFS_REQ"},
    {MOBI_VOLMAN_GETVOLINFO_REQ, "MOBI_VOLMAN_GETVOLINFO_REQ"},
    {MOBI_VOLMAN_GETVOLINFO_CNF, "MOBI_VOLMAN_GETVOLINFO_CNF"},
    {MOBI_VOLMAN_RDEV_INSERT_IND, "MOBI_VOLMAN_RDEV_INSERT_IND"},
    {MOBI_VOL_MS_ACTIVATE_IND, "MOBI_VOL_MS_ACTIVATE_IND"},
    {MOBI_VOL_MS_REG_VOL_REQ, "MOBI_VOL_MS_REG_VOL_REQ"},
    {MOBI_VOL_MS_REG_VOL_CNF, "MOBI_VOL_MS_REG_VOL_CNF"},
    {MOBI_VOL_MS_REG_VOL_RJT, "MOBI_VOL_MS_REG_VOL_RJT"},
    {MOBI_VOL_MS_UPDATE_VOL_REQ, "MOBI_VOL_MS_UPDATE_VOL_REQ"},
    {MOBI_VOL_MS_UPDATE_VOL_CNF, "MOBI_VOL_MS_UPDATE_VOL_CNF"},
    {MOBI_VOL_MS_UPDATE_VOL_RJT, "MOBI_VOL_MS_UPDATE_VOL_RJT"},
    {MOBI_VOL_MS_RELEASE_VOL_IND, "MOBI_VOL_MS_RELEASE_VOL_IND"},
    {MOBI_VOL_MS_DEACTIVATE_IND, "MOBI_VOL_MS_DEACTIVATE_IND"},
    {MOBI_VOLMAN_RDEV_REMOVE_IND, "MOBI_VOLMAN_RDEV_REMOVE_IND"},
    {MOBI_VOLMAN_DEVICE_AVAILABLE_IND, "MOBI_VOLMAN_DEVICE_AVAILABLE_IND"},
    {MOBI_VOLMAN_DEVICE_MOUNT_FAIL_IND, "MOBI_VOLMAN_DEVICE_MOUNT_FAIL_IND"},
    {MOBI_VOLMAN_DEVICE_UMOUNT_IND, "MOBI_VOLMAN_DEVICE_UMOUNT_IND"},
    {MOBI_VOLMAN_UMS_CONNECT_IND, "MOBI_VOLMAN_UMS_CONNECT_IND"},
    {MOBI_VOLMAN_UMS_DISCONNECT_IND, "MOBI_VOLMAN_UMS_DISCONNECT_IND"},
    {MOBI_VOLMAN_DEVICE_FORMAT_SUCCESS_IND, "MOBI_VOLMAN_DEVICE_FORMAT_SUCCESS_IND"},
    {MOBI_VOLMAN_DEVICE_FORMAT_FAIL_IND, "MOBI_VOLMAN_DEVICE_FORMAT_FAIL_IND"},
    {MOBI_TFFS_HMMC_MEMORYCARD_INSERT_IND, "MOBI_TFFS_HMMC_MEMORYCARD_INSERT_IND"},
    {MOBI_TFFS_HMMC_MEMORYCARD_REMOVE_IND, "MOBI_TFFS_HMMC_MEMORYCARD_REMOVE_IND"},
    {MOBI_TFFS_HMMC_MEMORYCARD_INIT_FAIL_IND, "MOBI_TFFS_HMMC_MEMORYCARD_INIT_FAIL_IND"},
    {MOBI_TFFS_HMMC_MEMORYCARD_LIMITED_CAPACITY_IND, "MOBI_TFFS_HMMC_MEMORYCARD_LIMITED_CAPACITY_IND"},
};
constexpr t_StateName a_vman_StateNames[] = {{s_volman_init, "s_volman_init"}, {s_volman_idle, "s_volman_idle"}};
}  // namespace

const t_ProcessNames s_NAMES_VOLMAN = {"VOLMAN", a_vman_StateNames, a_vman_OperationNames, {}};

const char* vman_OperationName(t_OperationType operation) { return NameOf(a_vman_OperationNames, operation); }
