// The volume manager's driver classes 3 and 4 and file-system class 3 (see fat/dod4.h).
//
// The card driver keeps one name slot per registered card volume; its sector access goes
// to the card handler (storage/hdlfc.h) on the session that reading the partition table
// opened.
#include <cstring>

#include "fat/dod4.h"
#include "storage/hdlfc.h"
#include "storage/volman.h"
#include "trace/trace.h"

namespace {

struct t_dod4_VolName {
  u8 used;
  char name[VOLMAN_NAME_LEN];
};
t_dod4_VolName a_dod4_VolNames[DOD4_NB_VOLNAMES];
s32 v_dod4_CardSession = -1;  // the session reading the partition table opened

constexpr u32 kMbrSignatureAt = 510;
constexpr u32 kFirstPartitionAt = 446;

u32 le32(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }

}  // namespace

// ---- class 3: the NAND share -------------------------------------------------------------------------------
s32 dod4nand_registervolume(const char* name, const t_DeviceDefinition*, const t_PartitionEntry*, void**) {
  tra1_3trace(VOLMAN_PROCESS, "%s: no NAND translation in the image, no volume", name);
  return -1;
}
s32 dod4nand_unregistervolume(const char*) { return 0; }
s32 dod4nand_readpartitiontable(t_PartitionEntry*) { return 0; }
s32 dod4nand_writepartitiontable(const t_PartitionEntry*) { return 0; }
s32 dod4nand_getdevicecharacteristics(t_VMDeviceCharacteristics*, const t_DeviceDefinition*) { return 0; }

// ---- class 4: the memory card ------------------------------------------------------------------------------
void dod4drvr_init_volname() {
  for (t_dod4_VolName& v : a_dod4_VolNames) v = t_dod4_VolName{};
  v_dod4_CardSession = -1;
}

s32 dod4_registervolume(const char* name, const t_DeviceDefinition*, const t_PartitionEntry*, void**) {
  for (t_dod4_VolName& v : a_dod4_VolNames) {
    if (v.used != 0) continue;
    v.used = 1;
    std::strncpy(v.name, name, sizeof v.name - 1);
    v.name[sizeof v.name - 1] = '\0';
    return 0;
  }
  return -1;
}

s32 dod4_unregistervolume(const char* name) {
  if (v_dod4_CardSession >= 0) {
    hdlfc_close(v_dod4_CardSession);
    v_dod4_CardSession = -1;
  }
  for (t_dod4_VolName& v : a_dod4_VolNames) {
    if (v.used != 0 && std::strncmp(v.name, name, sizeof v.name) == 0) v = t_dod4_VolName{};
  }
  return 0;
}

s32 dod4_readpartitiontable(t_PartitionEntry* table) {
  const s32 session = hdlfc_open(0);
  if (session < 0) return -1;
  v_dod4_CardSession = session;
  u32 blocks = 0;
  if (hdlfc_ioctl(session, HDLFC_IOCTL_GET_NUMSECTORS, &blocks) != hdlfcECOK) return -1;
  table[0] = t_PartitionEntry{0, blocks, 0};
  alignas(4) static u8 sector0[HDLFC_SECTOR_SIZE];
  if (hdlfc_read(session, sector0, 0, 1) != hdlfcECOK) return -1;
  const bool signed_mbr = sector0[kMbrSignatureAt] == 0x55 && sector0[kMbrSignatureAt + 1] == 0xAA;
  const bool boot_sector = sector0[0] == 0xEB || sector0[0] == 0xE9;
  if (!signed_mbr || boot_sector) {
    table[1] = t_PartitionEntry{0, blocks, 0};
  } else {
    const u8* e = sector0 + kFirstPartitionAt;
    table[1] = t_PartitionEntry{le32(e + 8), le32(e + 12), e[4]};
  }
  return session;
}

s32 read_sectors_as(s32 session, u8* buffer, u32 start, u32 count, t_VMSectorDone done, void*, void* fs_context) {
  return hdlfc_readas(session, buffer, start, count, done, fs_context);
}

s32 write_sectors_as(s32 session, const u8* buffer, u32 start, u32 count, t_VMSectorDone done, void*,
                     void* fs_context) {
  return hdlfc_writeas(session, buffer, start, count, done, fs_context);
}

s32 dod4_getdevicecharacteristics(t_VMDeviceCharacteristics* record, const t_DeviceDefinition* device) {
  u32 blocks = 0;
  if (hdlfc_ioctl(s32(device->sessionId), HDLFC_IOCTL_GET_NUMSECTORS, &blocks) != hdlfcECOK) blocks = 0;
  record->v_NumberOfSectors = blocks;
  record->fp_ReadSector = read_sectors_as;
  record->fp_WriteSector = write_sectors_as;
  return 0;
}

// ---- file-system class 3 ---------------------------------------------------------------------------------------
s32 dod4fs_init() { return 0; }

s32 dod4fs_mount(const char* name) {
  tra1_3trace(VOLMAN_PROCESS, "%s: no FAT file system in the image, not mounted", name);
  return DOD4_ENODEV;
}

s32 dod4fs_unmount(const char*) { return 0; }
s32 dod4fs_format(const char*) { return 0; }
