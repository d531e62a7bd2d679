// The NOR flash file system's driver adapters and the registration of NOR volumes (see
// storage/qwrite.h).
//
// Load: one request (a kernel message and two semaphore passes) per page operation of a
// direct volume; one queued event per write or erase of a queued volume.
//
// Beyond the registration as the adapters' design gives it: a registration whose volume
// cannot be added removes the named volume record it made, and the removal of a volume
// removes its named volume record after the volume (and, for a queued volume, after the
// queue has executed the volume's last writes), so a name can be registered again and no
// queued event outlives the record it names.
#include <cstring>

#include "flash_request.h"
#include "platform/bus.h"
#include "qwrite_internal.h"
#include "storage/nor.h"

namespace {

using tffs::t_VolumeDefinition;

const t_VolumeDefinition* named(void* vol) { return static_cast<const t_VolumeDefinition*>(vol); }

// ---- direct driver functions: each a request to FMM ------------------------------------------------------
int read_byte_mbc(u32 address, void*) { return flash_read_byte(address); }
int direct_write_byte(u32 address, u32 byte, void* vol) {
  return flash_request(FMM_PROCESS, MOBI_FMM_WRITE_BYTE_REQ, nullptr, named(vol), address, u8(byte));
}
int direct_write_page(const void* buffer, u32 address, void* vol) {
  return flash_request(FMM_PROCESS, MOBI_FMM_WRITE_PAGE_REQ, static_cast<u8*>(const_cast<void*>(buffer)), named(vol),
                       address, 0);
}
int direct_read_page(void* buffer, u32 address, void* vol) {
  return flash_request(FMM_PROCESS, MOBI_FMM_READ_PAGE_REQ, static_cast<u8*>(buffer), named(vol), address, 0);
}
int direct_erase_block(u32 address, void* vol) {
  return flash_request(FMM_PROCESS, MOBI_FMM_ERASE_BLOCK_REQ, nullptr, named(vol), address, 0);
}
int direct_page_erased(u32 address, void* vol) {
  return flash_request(FMM_PROCESS, MOBI_FMM_PAGE_ERASED_REQ, nullptr, named(vol), address, 0);
}

// ---- queued driver functions ----------------------------------------------------------------------------
int fsnor_read_byte(u32 address, void* vol) {
  u8 b;
  return qwrite_03read(&b, address, named(vol), 1) == 0 ? b : -1;
}
int queued_write_byte(u32 address, u32 byte, void* vol) {
  const u8 b = u8(byte);
  qwrite_04write(&b, address, named(vol), 1);
  return 0;
}
int queued_write_page(const void* buffer, u32 address, void* vol) {
  qwrite_04write(buffer, address, named(vol), named(vol)->page_size_wr);
  return 0;
}
int queued_read_page(void* buffer, u32 address, void* vol) {
  return qwrite_03read(buffer, address, named(vol), named(vol)->page_size_rd) == 0 ? 0 : -1;
}
int queued_page_erased(u32 address, void* vol) {
  return qwrite_02page_erased(address, named(vol), named(vol)->page_size_rd) == 1 ? 1 : 0;
}
int queued_erase_block(u32 address, void* vol) {
  qwrite_01erase(address, named(vol), named(vol)->block_size);
  return 0;
}
int queued_sync(void*) {
  qwrite_05sync();
  return 0;
}

constexpr tffs::FfsDriver kDirect = {read_byte_mbc,      direct_write_byte,  direct_write_page, direct_page_erased,
                                     direct_read_page,   direct_erase_block, nullptr,           nullptr};
constexpr tffs::FfsDriver kQueued = {fsnor_read_byte,  queued_write_byte,  queued_write_page, queued_page_erased,
                                     queued_read_page, queued_erase_block, nullptr,           queued_sync};

constexpr int kFtlDirect = 0;  // the driver classes' numbers, kept in the named volume record
constexpr int kFtlQueued = 5;

int register_volume(const char* name, const t_DeviceDefinition* device, const t_PartitionEntry* partition,
                    const tffs::FfsDriver& driver, int ftl) {
  const u32 base = tffs::get_mem_base(device, partition);
  tffs::t_volume_list* record = tffs::tffsal_register_volume(ftl, name, device->block_size, device->page_size, base,
                                                             tffs::get_vol_size(device, partition));
  if (record == nullptr) return -1;
  tffs::FfsVol d{};
  d.name = name;
  d.type = tffs::FFS_NOR_FLASH;
  d.block_size = device->block_size;
  d.page_size = device->page_size;
  d.num_blocks = partition->num_sectors;
  d.mem_base = base;
  d.extra_free = 0;
  d.fopen_max = 10;
  d.vol = &record->def;
  d.flags = tffs::FFS_REG_SYNC;
  d.driver = driver;
  if (tffs::FfsAddVol(&d) != 0) {
    tffs::tffsal_unregister_volume(name);
    return -1;
  }
  return 0;
}

}  // namespace

// ---- requests to FMM -----------------------------------------------------------------------------------------
int flash_request(t_ProcessName transmitter, t_OperationType operation, u8* buffer, const t_VolumeDefinition* volume,
                  u32 address, u8 data) {
  int result = -1;
  auto* req = static_cast<t_fmm_PageReq*>(RtkGetMemory(sizeof(t_fmm_PageReq)));
  req->p_Buffer = buffer;
  req->p_Volume = volume;
  req->v_FlashAddress = address;
  req->p_Result = &result;
  req->v_Data = data;
  RtkSemConsume(FMM_FLASH_SEMAPHORE);
  Rtk05_2SendMsgToProcess(transmitter, FMM_PROCESS, operation, req);
  RtkSemConsume(FMM_FLASH_SEMAPHORE);  // until FMM has completed the request
  RtkSemProduce(FMM_FLASH_SEMAPHORE);
  return result;
}

u8 flash_read_byte(u32 address) { return hw_read8(address); }

// ---- registration -----------------------------------------------------------------------------------------------
int nor_registervolume(const char* name, const t_DeviceDefinition* device, const t_PartitionEntry* partition) {
  return register_volume(name, device, partition, kDirect, kFtlDirect);
}

int nor_unregistervolume(const char* name) {
  tffs::FfsDelVol(name);
  if (tffs::find_named_volume(name) != nullptr) tffs::tffsal_unregister_volume(name);
  return 0;
}

int qwrite_registervolume(const char* name, const t_DeviceDefinition* device, const t_PartitionEntry* partition) {
  return register_volume(name, device, partition, kQueued, kFtlQueued);
}

int qwrite_unregistervolume(const char* name) {
  tffs::FfsDelVol(name);
  qwrite_05sync();
  if (tffs::find_named_volume(name) != nullptr) tffs::tffsal_unregister_volume(name);
  return 0;
}

int qwrite_registervolume_ftl(const char*, const t_DeviceDefinition*, const t_PartitionEntry*) { return -1; }

int qwrite_unregistervolume_ftl(const char* name) {
  qwrite_05sync();
  tffs::tffsal_unregister_volume(name);
  return 0;
}
