// The ciphering coprocessors' drivers: the GEA coprocessor (device type GEAC) that gives
// the keystream of the GPRS algorithms GEA1 and GEA2 for LLC frames, and the universal
// ciphering coprocessor (device type UCC) for the 3GPP confidentiality function f8, GEA3,
// the GSM and EDGE burst ciphering (A5/3) and the integrity function f9.
//
// Both work synchronously in the caller's context: they load the key and input words,
// busy-wait on the unit's status and combine its keystream with the caller's data. One
// caller at a time uses a unit.
//
// Keys: the four words of t_UCCKeyInitData.ulKey are the 128-bit key in order, each word
// big-endian (ulKey[0] holds key bytes 0..3, byte 0 in bits 24..31); GEA3 and A5/3 take
// the 64-bit Kc twice. Frames are byte arrays whose first bit is the most significant bit
// of their first byte.
#pragma once

#include "base/types.h"
#include "drivers/kid.h"

// ---- GEA coprocessor ----------------------------------------------------------------------
constexpr u32 GEAC_BASE = 0x50309000;
constexpr u8 GEAC_CLOCK_BIT = 14;

struct t_GEACCodecInfo {
  u32* pulKeyInitData;   // five words; bit 0 of the fifth selects GEA2
  u8* pucLlcFrame;       // the frame, ciphered in place
  u32 ulLlcFrameLength;  // bytes
};

struct t_ThisGEAC {
  u32 ptThisInstance;
  u8 ucCGUEnableBit;
};
extern const t_ThisGEAC katGEAC_TableOfInstances[1];
extern t_kidIOServTblElm atIOServTbl_GEAC;

constexpr t_kidFuncCode GEAC_CTRL_CODEC = 1;  // t_GEACCodecInfo*
constexpr t_kidFuncCode GEAC_CTRL_ABORT = 2;

t_kidError GEAC2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);  // u8 control or null
t_kidIoctlResult GEAC2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);
void GEAC1_10CodecLlcFrame(const t_GEACCodecInfo* info);

// ---- universal ciphering coprocessor ------------------------------------------------------------
constexpr u32 UCC_BASE = 0x50306000;
constexpr u8 UCC_CLOCK_BIT = 25;

struct t_UCCKeyInitData {
  u32 ulCount;      // COUNT (f8, f9), INPUT (GEA3), the frame count (A5/3)
  u32 ulDirection;  // 0 or 1
  u32 ulKey[4];
  u32 ulParam1;     // f9: FRESH
};

struct t_UCCCodecInfo {
  t_UCCKeyInitData* ptKeyInitData;
  u8* pucFrame;        // the frame (types 0, 3, integrity); the first burst block (types 1, 2)
  u32 ulFrameLength;   // bits (type 0, integrity), bytes (type 3); unused for bursts
  u32 ulParam1;        // f8: BEARER; bursts: bus address of the second block's buffer; f9: the MAC out
};

struct t_ThisUCC {
  u32 ptThisInstance;
  u8 ucCGUEnableBit;
  u8 ucGEA3BitReverseFlag;  // each keystream byte's bits reversed (GEA3)
  u8 ucF8BitReverseFlag;    // the same for f8
};
// The flags are set by control codes 7 and 8 and cleared at init.
extern t_ThisUCC katUCC_TableOfInstances[1];
extern t_kidIOServTblElm atIOServTbl_UCC;

// Cipher types (the block's ucParam1, control codes 2..5).
constexpr u8 UCC_TYPE_F8 = 0;
constexpr u8 UCC_TYPE_GSM_BURST = 1;   // two blocks of 114 keystream bits (A5/3)
constexpr u8 UCC_TYPE_EDGE_BURST = 2;  // two blocks of 348 bits
constexpr u8 UCC_TYPE_GEA3 = 3;
constexpr u8 UCC_DIR_CIPHER = 1;     // a block's ucDirection
constexpr u8 UCC_DIR_INTEGRITY = 2;
constexpr u32 UCC_GSM_BLOCK_BITS = 114;
constexpr u32 UCC_EDGE_BLOCK_BITS = 348;

constexpr t_kidFuncCode UCC_CTRL_ABORT = 1;
constexpr t_kidFuncCode UCC_CTRL_CIPHER_F8 = 2;      // 2..5: cipher types 0..3
constexpr t_kidFuncCode UCC_CTRL_INTEGRITY = 6;      // the MAC is the result
constexpr t_kidFuncCode UCC_CTRL_SET_BITREVERSE = 7; // argument 3: the GEA3 flag, 0: the f8 flag
constexpr t_kidFuncCode UCC_CTRL_CLEAR_BITREVERSE = 8;

t_kidError UCC2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError UCC2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
// A chain of blocks whose pucDataStart points at a t_UCCCodecInfo, processed in the
// caller's context: 0 when done, 52 when queued behind another chain, else the refusal.
t_kidError UCC2_02Read(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first);
t_kidError UCC2_03Write(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first);
t_kidIoctlResult UCC2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);
void UCC1_10CryptFrame(t_kidDevInst instance, t_UCCCodecInfo* info, u8 type);
u32 UCC1_11AuthFrame(t_kidDevInst instance, t_UCCCodecInfo* info);
