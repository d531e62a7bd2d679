// How NOR volumes reach the flash: the two flash-driver adapters of the NOR flash file
// system, the registration of NOR volumes for the volume manager, and the queued writer
// QWRT (process 114, its own task RtkTaskQWrite).
//
// Direct adapter (driver class 0): every driver function sends the flash manager FMM
// (storage/fmm.h) a page request and waits for its completion on semaphore 318.
// Queued adapter (driver class 5): page writes, byte writes and block erases are copied
// into a 102,400-byte ring in RAM and executed later, strictly in order, by QWRT; reads
// and erased-page checks see the flash as it will be once the queue is executed, so the
// file system always sees its own writes; qwrite_05sync waits until everything queued
// before it has reached the flash. The file system drains the queue through the
// driver's sync function in its sync, flush and close, so data a caller synced survives a
// power cut.
//
// Semaphores: 448 guards the queue, 449 wakes producers waiting for room, 450 serialises
// producers, 451 signals an executed sync event, 452 serialises syncs, 318 one flash
// request at a time. Lock order 452, 450, 448; QWRT takes only 448, never while it
// executes an event, and 318 only inside a flash request.
#pragma once

#include <cstdint>

#include "base/types.h"
#include "kernel/rtk.h"
#include "storage/tffsal.h"
#include "storage/volman.h"

constexpr t_ProcessName QWRT_PROCESS = 114;
constexpr t_OperationType MOBI_QWRITE_START_IND = 0x7203;  // header only, QWRT to itself
constexpr u32 QWRITE_AREA_BYTES = 102400;
constexpr u32 QWRITE_MAX_CHECK = 2048;  // longest erased-page check

constexpr t_SemaphoreId QWRITE_SEM_QUEUE = 448;
constexpr t_SemaphoreId QWRITE_SEM_ROOM = 449;
constexpr t_SemaphoreId QWRITE_SEM_PRODUCERS = 450;
constexpr t_SemaphoreId QWRITE_SEM_SYNC_DONE = 451;
constexpr t_SemaphoreId QWRITE_SEM_SYNCS = 452;

// Codes reported to the error handler: fatal, but for QWRITE_ERR_UNEXPECTED (non-fatal).
enum t_qwrite_Error : u32 {
  QWRITE_ERR_ERASE_FAILED = 0,
  QWRITE_ERR_CHECK_READ = 1,       // reading for an erased-page check failed
  QWRITE_ERR_WRITE_FAILED = 2,
  QWRITE_ERR_ERASE_RANGE = 3,      // erase outside the volume
  QWRITE_ERR_UNKNOWN_EVENT = 4,
  QWRITE_ERR_ELEMENT_SIZE = 5,     // an element larger than the area
  QWRITE_ERR_UNEXPECTED = 6,       // QWRT received an unexpected message
  QWRITE_ERR_CHECK_LENGTH = 7,     // an erased-page check longer than 2048 bytes
  QWRITE_ERR_READ_RANGE = 8,
  QWRITE_ERR_READ_LENGTH = 9,      // neither 1 nor the volume's read page size
  QWRITE_ERR_WRITE_RANGE = 10,
  QWRITE_ERR_WRITE_LENGTH = 11,    // neither 1 nor the volume's write page size
  QWRITE_ERR_ERASE_ALIGN = 12,     // not on a block boundary of the volume
};

// ---- registration (driver classes of the volume manager) -------------------------------------------------
// Class 0: a volume of the partition's blocks at device base + first block x block size,
// sync mode, 10 open files, reaching the flash through FMM. 0, or -1 when adding failed.
int nor_registervolume(const char* name, const t_DeviceDefinition* device, const t_PartitionEntry* partition);
// Removes the volume and its named volume record; 0.
int nor_unregistervolume(const char* name);
// Class 5: the same volume with the queued driver functions.
int qwrite_registervolume(const char* name, const t_DeviceDefinition* device, const t_PartitionEntry* partition);
// Removes the volume (its last writes are executed before anything of it is freed); 0.
int qwrite_unregistervolume(const char* name);
// Class 6 cannot be registered: -1. Its unregistration drains the queue and removes the
// named volume record; 0.
int qwrite_registervolume_ftl(const char* name, const t_DeviceDefinition* device, const t_PartitionEntry* partition);
int qwrite_unregistervolume_ftl(const char* name);

// ---- the queued writer's producer side (in the caller's task) -----------------------------------------------
// Each waits while the area is full. Lengths in bytes.
void qwrite_04write(const void* data, u32 address, const tffs::t_VolumeDefinition* volume, u32 length);
void qwrite_01erase(u32 address, const tffs::t_VolumeDefinition* volume, u32 length);
void qwrite_05sync();
// Reads as the flash will be once the queue is executed: 0, or the flash read's error.
int qwrite_03read(void* destination, u32 address, const tffs::t_VolumeDefinition* volume, u32 length);
// 1 when the area, as it will be, holds only 0xFF bytes, else 0 (length at most 2048).
int qwrite_02page_erased(u32 address, const tffs::t_VolumeDefinition* volume, u32 length);

// The queued writer's entry in the file layer's module list: kInitMod empties the queue;
// 0 for every command.
intptr_t QwriteDriverModule(int command, ...);

// ---- the process ----------------------------------------------------------------------------------------------
extern const t_OperationDescriptor s_qwrite_init[];
extern const t_ProcessNames s_NAMES_QWRT;
