// The volume manager VOLMAN (process 107): its messages and the records they carry, as the
// processes that talk to it see them. The process itself (its tables of devices, volumes,
// driver and file-system classes) joins the image with its own slice here.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr t_ProcessName VOLMAN_PROCESS = 107;
constexpr u32 VOLMAN_MAX_VOLUMES = 16;

enum t_volman_Operation : t_OperationType {
  MOBI_VOLMAN_GETVOLINFO_REQ = 0x6B53,  // t_VM_GetVolInfoReq, from any process
  MOBI_VOLMAN_GETVOLINFO_CNF = 0x3F51,  // t_VM_GetVolInfoReq, to the background clean process
};

enum t_VolumeState : u8 {
  VOLMAN_UNAVAILABLE = 0,
  VOLMAN_UNMOUNTED = 1,
  VOLMAN_MOUNTED = 2,
  VOLMAN_USBACCESS = 3,
};

// A volume as the volume manager describes it.
struct t_VolumeInfo {
  char s_VolName[16];
  u32 u_VolumeOption;  // partition options (bit 5: cleaned in the background)
  u32 u_DeviceOption;
  t_VolumeState state;
};

typedef void (*t_VolmanCallback)(s32 result);

struct t_VM_GetVolInfoReq {
  t_MsgHeader header;
  t_VolmanCallback fp_callback;
  t_VolumeInfo* p_data;  // VOLMAN_MAX_VOLUMES records, filled in list order
  s32* p_result;
};

// ---- devices and partitions, as the driver classes receive them ------------------------------------------
struct t_DeviceDefinition {
  const char* name;
  u32 block_size;   // erase block, bytes
  u32 page_size;    // program page, bytes
  u32 num_blocks;
  u32 mem_base;     // address of the device's first byte
  u32 max_bad_blocks;
  u32 sessionId;
};

struct t_PartitionEntry {
  u32 start_sector;  // first block of the partition on its device
  u32 num_sectors;   // blocks
  u32 system_id;
};
