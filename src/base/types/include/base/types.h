// Scalar types shared by every layer of the handset software.
//
// The handset is a 32-bit machine: u32 holds any RAM address the image hands to
// hardware or stores in a record. Host-side code that needs a real pointer converts
// with bus_ptr()/bus_addr() (platform/bus.h); nothing casts between the two directly.
#pragma once

#include <cstddef>
#include <cstdint>

typedef std::uint8_t u8;
typedef std::uint16_t u16;
typedef std::uint32_t u32;
typedef std::uint64_t u64;
typedef std::int8_t s8;
typedef std::int16_t s16;
typedef std::int32_t s32;
typedef std::int64_t s64;
typedef u8 bool_t;   // a one-byte boolean as stored in records and messages

typedef u16 ucs;     // one UCS-2 character

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
