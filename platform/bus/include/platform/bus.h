// The chip's register bus and the memory the image shares with hardware.
//
// Register face: drivers reach hardware only through hw_read8/16/32 and
// hw_write8/16/32 at the register addresses of the handset. Device models register the
// address range they own; an access that no model owns is a fatal report naming the
// address, the width and the running context.
//
// Memory face: the handset is 32-bit, so everything the image hands to hardware or
// keeps in a u32 lives in low arenas mapped at fixed addresses below 2 GiB (at the
// handset's own addresses where it has them). bus_addr() and bus_ptr() convert between
// host pointers and those addresses, and fail loudly outside the arenas. Arena contents
// survive machine_power_on() (a watchdog restart keeps RAM); arena_clear() is a cold
// start.
#pragma once

#include "base/types.h"

// ---- register bus ------------------------------------------------------------------
struct BusDeviceOps {
  // offset is from the model's base; width is 1, 2 or 4 bytes.
  u32 (*read)(void* model, u32 offset, u32 width);
  void (*write)(void* model, u32 offset, u32 value, u32 width);
};

// Ranges must not overlap another model's range or an arena.
void bus_map(u32 base, u32 size, const BusDeviceOps* ops, void* model, const char* name);
void bus_unmap(u32 base);
void bus_unmap_all();
// True when a device model owns addr (a DMA engine moves to registers or to memory).
bool bus_is_register(u32 addr);

u8 hw_read8(u32 addr);
u16 hw_read16(u32 addr);
u32 hw_read32(u32 addr);
void hw_write8(u32 addr, u8 value);
void hw_write16(u32 addr, u16 value);
void hw_write32(u32 addr, u32 value);

// ---- memory arenas -----------------------------------------------------------------
enum ArenaId : u32 {
  ARENA_EXT_RAM = 0,  // external RAM, 0x30000000, 32 MiB, as on the handset
  ARENA_SRAM = 1,     // internal SRAM, 0x1C000000, 64 KiB
  ARENA_DTCM = 2,     // data tightly coupled memory, 0x50700000, 16 KiB
  ARENA_HOST = 3,     // 0x40000000, 256 MiB: kernel pools, task stacks and other
                      // hardware-visible memory that is larger on the host
  ARENA_DPRAM = 4,    // the RAM shared with the DSP, 0x60000000, 2,048 16-bit words
  ARENA_COUNT = 5,
};

struct ArenaInfo {
  u32 base;
  u32 size;
  const char* name;
};
const ArenaInfo* arena_info(ArenaId id);

// Maps the arenas once per process (idempotent).
void arena_init();
// Zero-fills an arena and forgets its allocations (cold start).
void arena_clear(ArenaId id);
// Bump allocation inside an arena; fatal when it is full. Never freed one by one:
// start-up releases the whole arena before it lays the image's memory out again.
void* arena_alloc(ArenaId id, u32 size, u32 align);
// Forgets every allocation of an arena without touching its contents (a restart keeps
// RAM, and the image lays it out again at the same addresses).
void arena_release_all(ArenaId id);
// The arena's start as a host pointer (for fixed handset addresses).
void* arena_ptr(ArenaId id);
// Zero-fills [p, p + size), which must lie inside one arena. The whole pages of the range
// are given back to the host rather than written, so zeroing large areas (task stacks at
// every start) costs no more than the pages later used.
void arena_zero(void* p, u32 size);

u32 bus_addr(const void* ptr);   // fatal outside the arenas; null maps to 0
void* bus_ptr(u32 addr);         // fatal outside the arenas; 0 maps to null
bool bus_is_memory(u32 addr);
