// Blocks: the start of the DSP's block decoding, the block results, the reads of control,
// traffic, GPRS and EGPRS blocks with their quality figures, the uplink blocks handed to
// the DSP, and the packet timeslot allocation for every outcome of the USF decoding (see
// hwlayer/hwlsyn_ctrl.h).
//
// Uplink buffers are handed over with the FRU_sc1/FRU_sc2 flags: a buffer is rewritten
// only after the DSP cleared its flag. Reduced paging (started by the mode control) is
// watched here block by block.
#include <cstring>

#include "hwl_internal.h"
#include "hwlayer/hwlgpm.h"
#include "hwlayer/hwlsyn.h"
#include "hwlsyn_state.h"
#include "init/defense.h"
#include "kernel/rtk.h"

const u8 a_hwlsyn_PdchBlockSize[4] = {24, 34, 40, 54};
const u8 a_hwlsyn_EpdchBlockSize[9] = {22, 28, 38, 44, 56, 74, 56, 68, 74};
const u8 a_hwlsyn_AllocDoll[16] = {0, 0, 0, 1, 0, 2, 1, 3, 0, 4, 2, 5, 1, 6, 3, 7};


namespace {

constexpr u16 kRxPdchFruFlag[4] = {0x0040, 0x0080, 0x0100, 0x0200};
constexpr u32 kRxPdchBlockResultOffset[4] = {0xB9, 0x109, 0x159, 0x1A9};  // words
constexpr u32 kRxPdchInfoOffset[4] = {0xBA, 0x10A, 0x15A, 0x1AA};
constexpr u32 kTxPdchBlockModeOffset[4] = {0x203, 0x253, 0x2A2, 0x2BE};
constexpr u32 kTxPdchInfoOffset[4] = {0x204, 0x254, 0x2A3, 0x2BF};
constexpr u8 kRxPdtchBlockResultDelay[4] = {4, 4, 5, 5};
// Per outcome o (0..7) and USF j: 1 when USF j matched in that outcome (bit j of o).
constexpr u8 usf_matched(u32 outcome, u32 usf) { return static_cast<u8>((outcome >> usf) & 1u); }
constexpr u16 kUsfModeFlag[3] = {0x0010, 0x0100, 0x1000};
constexpr u8 kUsfValueShift[3] = {1, 5, 9};
constexpr u16 kLateQbc = 10001;

// Start traces 0x0Dnn end with 0x13nn, read traces 0x0Fnn with 0x11nn.
void begin(u16 code) { hwl_Trace({code}); }
void end(u16 code) {
  const u16 n = static_cast<u16>(code & 0xFF);
  if (code >= 0x0F00) {
    hwl_Log(0x100 + n, 1);
    hwl_Trace({static_cast<u16>(0x1100 + n)});
  } else {
    hwl_Trace({static_cast<u16>(0x1300 + n)});
  }
}

void fatal_value(u16 value, u32 code) {
  hwl_Trace({0x2958, value});
  hwl_Fatal(code);
}

u8 window_for(u8 burst_type, u8* counter) {
  u32 index = 2u + (burst_type & 0x3Fu);
  if (burst_type == 1) index = 3u + (*counter)++;
  return static_cast<u8>(p_hwlsyn_WindowNumberTable[index % 16] & 7u);
}

void set_bits(u32 offset, u16 mask, u16 value) {
  hwl_DpramWrite(offset, static_cast<u16>((hwl_DpramPeek(offset) & ~mask) | (value & mask)));
}

void block_start(u32 bits) {
  const u32 w = hwl_DpramPeek(0x2C) | static_cast<u32>(hwl_DpramPeek(0x2E)) << 16;
  hwl_DpramWrite32(0x2C, w | bits);
}

// Words of the DPRAM to octets, low octet first, and back.
void words_to_octets(u32 offset, u8* out, u32 octets) {
  for (u32 i = 0; i < octets; ++i) {
    const u16 w = hwl_DpramPeek(offset + 2 * (i / 2));
    out[i] = static_cast<u8>(i % 2 == 0 ? w : w >> 8);
  }
}
void octets_to_words(u32 offset, const u8* in, u32 octets, u32 words) {
  for (u32 i = 0; i < words; ++i) {
    const u8 lo = 2 * i < octets ? in[2 * i] : 0;
    const u8 hi = 2 * i + 1 < octets ? in[2 * i + 1] : 0;
    hwl_DpramPoke(offset + 2 * i, static_cast<u16>(lo | hi << 8));
  }
}

bool flag_set(u32 reg, u16 bit) { return (hw_read32(hwl_FruDsp(reg)) & bit) != 0; }
void clear_flag(u32 reg, u16 bit) {
  hw_write32(hwl_FruDsp(reg), static_cast<u16>(~bit));
  hwl_Trace({static_cast<u16>(0x1780 + reg), bit, hwl_Qbc()});
}
void raise_sc(u32 reg, u16 value) {
  hw_write32(hwl_FruSc(reg), value);
  hwl_Trace({static_cast<u16>(0x16C0 + reg), value, hwl_Qbc()});
}

void leave_reduced_paging() {
  hwlrf2_2SetReducePaging(0);
  set_bits(0x1A, 1, 0);
}

// The control block of window 0 or 1 with its quality.
void read_cch(t_hwlsyn_ReadRxCchBlock* p, u8 window) {
  const u16 bit = window == 0 ? 0x0002 : 0x0400;
  if (!flag_set(1, bit)) {
    fatal_value(window, 0xEA030301);
    return;
  }
  const u32 status = window == 0 ? 0x13E : 0x158;
  if (p->p_DataBlock != nullptr) words_to_octets(status + 2, p->p_DataBlock, 24);
  p->v_ErrorFlag = (hwl_DpramRead(status) & 1u) != 0;
  if (window == 0) {
    p->v_MeanBep = hwl_DpramRead(0x5B8);
    p->v_CvBep = hwl_DpramRead(0x5BA);
    p->v_RxQual = hwl_DpramRead(0x5C4);
  } else {
    p->v_MeanBep = 0xFFFF;
    p->v_CvBep = 0xFFFF;
    p->v_RxQual = 0xFFFF;
  }
  clear_flag(1, bit);
}

// The packet block index of a read, its flag checked and the late read reported.
bool packet_block(u16 id, u32 missing_code, u32 late_code, u32* b) {
  *b = (id >> 10) & 3u;
  if (!flag_set(1, kRxPdchFruFlag[*b])) {
    fatal_value(static_cast<u16>(*b), missing_code);
    return false;
  }
  if (hwl_Qbc() >= kLateQbc) hwl_Error(din3_9ErrorDebugType(), late_code);
  return true;
}

template <typename Out>
void packet_quality(Out* p, u32 b) {
  p->v_RxQual = hwl_DpramRead(0x5C8 + 2 * b);
  p->v_MeanBep = hwl_DpramRead(0x3F0 + 4 * b);
  p->v_CvBep = hwl_DpramRead(0x3F2 + 4 * b);
}

}  // namespace

// ---- downlink ---------------------------------------------------------------------------------------
void hwlsyn3_0CtrlRxStartCchBlock(t_hwlsyn_CtrlRxStartCchBlock* p) {
  begin(0x0D0F);
  const u8 w = window_for(p->v_NormalBurstType, &v_hwlsyn_CchBlockRequestNumber);
  if (w < 2) set_bits(0x14 + 2u * w, 0x70, static_cast<u16>(p->v_Tsc << 4));
  block_start(w == 0 ? 0x4u : 0x8u);
  end(0x0D0F);
}

void hwlsyn3_1CtrlRxStartPcchBlock(t_hwlsyn_CtrlRxStartPcchBlock* p) {
  begin(0x0D10);
  const u8 w = window_for(p->v_NormalBurstType, &v_hwlsyn_CchBlockRequestNumber);
  if (w < 2) set_bits(0x14 + 2u * w, 0x70, static_cast<u16>(p->v_Tsc << 4));
  const u32 word = hwl_DpramPeek(0x2C) | static_cast<u32>(hwl_DpramPeek(0x2E)) << 16;
  hwl_DpramWrite32(0x2C, (word & ~0x001F0000u) | 0x10u | static_cast<u32>(p->v_T2 & 0x1Fu) << 16);
  set_bits(0x30, 0xFF, 0x10);
  raise_sc(1, 1);
  end(0x0D10);
}

void hwlsyn3_2CtrlRxBlockResults(t_hwlsyn_CtrlRxBlockResults* p) {
  begin(0x0D11);
  u16 id = hwlsyn_NextCtrlId();
  const u8 t = p->v_NormalBurstType;
  const u8 w = window_for(t, &v_hwlsyn_CchBlockResultsNumber);
  u8 delay = 2;
  switch (t) {
    case 0:
    case 1:
      delay = a_hwlsyn_CCHBurstStart[w] > 2000 ? 3 : 2;
      if (v_hwlsyn_CchDelay_to_initialize != 0 && v_hwlsyn_FramesCountSinceRedStart == 1) v_hwlsyn_CchDelay = delay;
      v_hwlsyn_CchDelay_to_initialize = 0;
      break;
    case 3:
    case 4:
    case 131:
      break;
    case 68:
      id = static_cast<u16>(id & ~0x0C00u);
      break;
    case 132: {
      const u32 n = v_hwlsyn_RxBlockCounter & 3u;
      delay = kRxPdtchBlockResultDelay[n];
      id = static_cast<u16>((id & ~0x0C00u) | (a_hwlsyn_RxBurstIndex[n] & 3u) << 10);
      ++v_hwlsyn_RxBlockCounter;
      if (v_hwlsyn_IrAllocToUpdate != 0) {
        v_hwlsyn_IrAllocToUpdate = 0;
        u16 mask = 0;
        for (u32 s = v_hwlsyn_FirstRx; s < 4; ++s) {
          if (a_hwlsyn_RxAllocSaved[s] == 1) mask = static_cast<u16>(mask | 1u << (s - v_hwlsyn_FirstRx));
        }
        set_bits(0x48, 0x3C00, static_cast<u16>(mask << 10));
        raise_sc(1, 0x200);
      }
      break;
    }
    default:
      fatal_value(t, 0xEA030201);
      return;
  }
  v_hwlsyn_CtrlId = id;
  p->s_Header = {id, -1, w, delay};
  hwl_Trace({0x1311, id});
}

void hwlsyn3_3ReadRxCchBlock(t_hwlsyn_ReadRxCchBlock* p) {
  begin(0x0F12);
  const u8 w = p->v_RxWinNumber != 0 ? 1 : 0;
  if (v_hwlsyn_PagingEnable != 0 && w != 1) {
    if (flag_set(2, 0x2000)) {
      // The DSP decoded the paging block before its fourth burst.
      const u8 count = v_hwlsyn_PagingEnable--;
      v_hwlsyn_PagingCounter = 0;
      v_hwlsyn_FramesCountSinceRedStart = 0;
      clear_flag(2, 0x2000);
      v_hwlsyn_FruDsp2Saved = static_cast<u16>(v_hwlsyn_FruDsp2Saved & ~0x2000u);
      if (count == 1) {
        if (v_hwlsyn_LatchDone != 0) {
          leave_reduced_paging();
        } else {
          v_hwlsyn_gprs_auto_dis_req = 1;
        }
      } else {
        raise_sc(1, v_hwlsyn_PagingRequestSaved);
      }
    } else {
      ++v_hwlsyn_PagingCounter;
      const u32 frames = v_hwlsyn_FramesCountSinceRedStart;
      if (frames == 3 || (frames == 4 && v_hwlsyn_CchDelay == 3)) {
        v_hwlsyn_FramesCountSinceRedStart = 0;
      } else if (frames == 4) {
        v_hwlsyn_FramesCountSinceRedStart = 0;
        ++v_hwlsyn_PagingCounter;
      } else if (frames > 4) {
        fatal_value(static_cast<u16>(frames), 0xEA030302);
        return;
      }
      p->v_ErrorFlag = true;
      if (v_hwlsyn_PagingCounter < 4) {
        end(0x0F12);
        return;  // before the fourth burst nothing is read
      }
      const u8 count = v_hwlsyn_PagingEnable--;
      v_hwlsyn_PagingCounter = 0;
      if (count == 1) {
        leave_reduced_paging();
      } else {
        raise_sc(1, v_hwlsyn_PagingRequestSaved);
      }
    }
  }
  read_cch(p, w);
  end(0x0F12);
}

void hwlsyn3_4ReadRxTchBlock(t_hwlsyn_ReadRxTchBlock* p) {
  begin(0x0F13);
  p->v_RatscchFlag = false;
  if (flag_set(1, 0x0020)) {
    p->v_FacchFlag = true;
    if (p->p_DataBlock != nullptr) words_to_octets(0x1DA, p->p_DataBlock, 24);
    p->v_ErrorFlag = static_cast<u8>(hwl_DpramRead(0x1D8) & 1u);
    p->v_MeanBep = hwl_DpramRead(0x3F0);
    p->v_CvBep = hwl_DpramRead(0x3F2);
    p->v_RxQual = hwl_DpramRead(0x5C6);
    p->v_RxType = 0xFF;
    p->v_RxRate = 0xFF;
    clear_flag(1, 0x0020);
    end(0x0F13);
    return;
  }
  p->v_FacchFlag = false;
  if (!flag_set(1, 0x0040)) {
    fatal_value(v_hwlsyn_ChannelType, 0xEA030401);
    return;
  }
  p->v_MeanBep = hwl_DpramRead(0x3F0);
  p->v_CvBep = hwl_DpramRead(0x3F2);
  p->v_RxQual = hwl_DpramRead(0x5C8);
  const u16 s = hwl_DpramRead(0x172);
  p->v_RxType = 0xFF;
  p->v_RxRate = 0xFF;
  switch (v_hwlsyn_ChannelType) {
    case 2:
    case 3:
    case 130:
      p->v_ErrorFlag = static_cast<u8>((s >> 5) & 1u);
      break;
    case 6:
    case 7:
      p->v_ErrorFlag = 0xFF;
      p->v_RxType = static_cast<u8>(s & 7u);
      p->v_RxRate = static_cast<u8>((s >> 4) & 0xFu);
      p->v_RatscchFlag = (hwl_DpramRead(0x222) & 7u) != 0;
      break;
    case 8:
    case 10:
    case 12:
      p->v_ErrorFlag = static_cast<u8>((s >> 1) & 1u);
      if (p->p_DataBlock != nullptr) words_to_octets(0x174, p->p_DataBlock, 28);
      break;
    default:
      fatal_value(v_hwlsyn_ChannelType, 0xEA030402);
      return;
  }
  clear_flag(1, 0x0040);
  end(0x0F13);
}

void hwlsyn3_5ReadRxPdchBlock(t_hwlsyn_ReadRxPdchBlock* p) {
  begin(0x0F14);
  u32 b = 0;
  if (!packet_block(p->v_CtrlId, 0xEA030501, 0xEA030502, &b)) return;
  packet_quality(p, b);
  const u16 s = hwl_DpramRead(2 * kRxPdchBlockResultOffset[b]);
  p->v_ErrorFlag = (s & 0x10u) != 0;
  p->v_PdchBlockType = static_cast<u8>(s & 7u);
  // Coding schemes 4..7 do not exist: nothing is copied for them.
  if (p->p_PdchBlock1 != nullptr && p->v_PdchBlockType < 4) {
    words_to_octets(2 * kRxPdchInfoOffset[b], p->p_PdchBlock1, a_hwlsyn_PdchBlockSize[p->v_PdchBlockType]);
  }
  clear_flag(1, kRxPdchFruFlag[b]);
  end(0x0F14);
}

void hwlsyn3_6ReadRxEpdchBlock(t_hwlsyn_ReadRxEpdchBlock* p) {
  begin(0x0F15);
  u32 b = 0;
  if (!packet_block(p->v_CtrlId, 0xEA030601, 0xEA030602, &b)) return;
  packet_quality(p, b);
  if ((hwl_DpramPeek(0x48) & 1u) != 0) {
    p->v_Vq = hwl_DpramRead(0x52);
    p->v_Vr = hwl_DpramRead(0x54);
    p->v_IrMemoryUsed = static_cast<u8>(hwl_DpramRead(0x50));
    v_hwlsyn_IrMemUsed = p->v_IrMemoryUsed;
    if (p->v_Vq == p->v_Vr && p->v_IrMemoryUsed != 0) hwl_Error(din3_9ErrorDebugType(), 0xEA030604);
  } else {
    p->v_Vq = 0xFFFF;
    p->v_Vr = 0xFFFF;
    p->v_IrMemoryUsed = 0xFF;
  }
  const u16 s = hwl_DpramRead(2 * kRxPdchBlockResultOffset[b]);
  const u32 area = 2 * kRxPdchInfoOffset[b];
  const u8 k = static_cast<u8>(s & 7u);
  u8* b1 = p->p_PdchBlock1;
  switch (k) {
    case 0:
    case 1:
    case 2:
    case 3:
      p->v_ErrorFlagEpdtch = static_cast<u8>((s >> 4) & 1u);
      p->v_EpdchBlockType = k;
      if (b1 != nullptr) words_to_octets(area, b1, a_hwlsyn_PdchBlockSize[k]);
      p->p_PdchBlock2 = nullptr;
      break;
    case 4:
      fatal_value(s, 0xEA030603);
      return;
    case 5: {
      // Header type 1 (MCS-7..9): three header words, two data blocks.
      u8 header[6];
      words_to_octets(area, header, 6);
      u8 error = static_cast<u8>((s >> 4) & 7u);
      u8 mcs = 8;
      if ((s & 0x10u) == 0) {
        const u8 octet = header[4];
        const u8 c = static_cast<u8>(octet >> 3);
        if (octet >= 88) mcs = 7;
        if (c >= 20) mcs = 6;
        if (c >= 29) error = static_cast<u8>(error | 1u);
      }
      p->v_ErrorFlagEpdtch = error;
      p->v_EpdchBlockType = static_cast<u8>(k | mcs << 3);
      const u32 size = a_hwlsyn_EpdchBlockSize[mcs];
      const u32 after = area + 6 + 2 * ((size + 1) / 2);
      if (b1 != nullptr) {
        std::memcpy(b1, header, 6);
        words_to_octets(area + 6, b1 + 6, size);
      }
      if (p->p_PdchBlock2 != nullptr) {
        p->p_PdchBlock2[0] = static_cast<u8>(hwl_DpramPeek(after) >> 8);
        words_to_octets(after + 2, p->p_PdchBlock2 + 1, size);
      }
      break;
    }
    default: {
      // Header types 2 (MCS-5/6) and 3 (MCS-1..4): two header words, one data block whose
      // first octet shares the second header word.
      u8 header[4];
      words_to_octets(area, header, 4);
      u8 error = static_cast<u8>((s >> 4) & 3u);
      u8 mcs = k == 6 ? 5 : 3;
      if ((s & 0x10u) == 0) {
        const u8 octet = header[3];
        if (k == 6) {
          mcs = (octet & 0x08u) != 0 ? 4 : 5;
          if (((octet >> 1) & 7u) >= 6) error = static_cast<u8>(error | 1u);
        } else {
          const u8 c = static_cast<u8>((octet >> 1) & 0xFu);
          if (c >= 3) mcs = 2;
          if (c >= 9) mcs = 1;
          if (c >= 11) mcs = 0;
          if (c >= 13) error = static_cast<u8>(error | 1u);
        }
      }
      p->v_ErrorFlagEpdtch = error;
      p->v_EpdchBlockType = static_cast<u8>(k | mcs << 3);
      if (b1 != nullptr) {
        std::memcpy(b1, header, 4);
        b1[4] = static_cast<u8>(hwl_DpramPeek(area + 2) >> 8);
        words_to_octets(area + 6, b1 + 5, a_hwlsyn_EpdchBlockSize[mcs]);
      }
      p->p_PdchBlock2 = nullptr;
      break;
    }
  }
  clear_flag(1, kRxPdchFruFlag[b]);
  end(0x0F15);
}

// ---- uplink -----------------------------------------------------------------------------------------
void hwlsyn3_7CtrlTxStartCchBlock(t_hwlsyn_CtrlTxStartCchBlock* p) {
  begin(0x0D16);
  set_bits(0x18, 0x0700, static_cast<u16>((p->v_Tsc & 7u) << 8));
  block_start(0x2);
  end(0x0D16);
}

void hwlsyn3_8CtrlTxSendBlock(t_hwlsyn_CtrlTxSendBlock* p) {
  begin(0x0D17);
  struct Buffer {
    u32 reg;
    u16 flag;
    u32 offset;
    u32 octets;
    u32 words;
    u32 busy_code;
  };
  static constexpr Buffer kBuffers[3] = {
      {1, 0x0008, 0x474, 23, 12, 0xEA030801},  // control block
      {2, 0x0002, 0x48C, 23, 12, 0xEA030802},  // FACCH
      {2, 0x0010, 0x408, 28, 14, 0xEA030803},  // circuit data
  };
  if (p->v_TxBlockType >= 3) {
    fatal_value(p->v_TxBlockType, 0xEA030804);
    return;
  }
  const Buffer& b = kBuffers[p->v_TxBlockType];
  if ((hw_read32(hwl_FruSc(b.reg)) & b.flag) != 0) {
    // The DSP has not taken the previous block: its buffer is left as it is.
    fatal_value(p->v_TxBlockType, b.busy_code);
    return;
  }
  octets_to_words(b.offset, p->p_DataBlock, b.octets, b.words);
  raise_sc(b.reg, b.flag);
  end(0x0D17);
}

void hwlsyn3_9CtrlTxTchBlock(t_hwlsyn_CtrlTxTchBlock* p) {
  begin(0x0F18);
  p->s_Header = {hwlsyn_NextCtrlId(), -1, 0xFF, 1};
  end(0x0F18);
}

void hwlsyn3_10ReadTxTchBlock(t_hwlsyn_ReadTxTchBlock* p) {
  begin(0x0F19);
  if (v_hwlsyn_ChannelType == 6 || v_hwlsyn_ChannelType == 7) {
    const u16 w = hwl_DpramRead(0x406);
    p->v_TxType = static_cast<u8>(w & 3u);
    p->v_TxRate = static_cast<u8>((w >> 4) & 0xFu);
  } else {
    p->v_TxType = 0xFF;
    p->v_TxRate = 0xFF;
  }
  if ((hw_read32(hwl_FruDsp(0)) & 0x0002u) != 0) {
    clear_flag(0, 0x0002);
    p->v_DtxUsed = (hwl_DpramRead(0x56) & 1u) != 0;
  } else {
    hwl_Error(2, 0xEA030A01);
    p->v_DtxUsed = false;
  }
  end(0x0F19);
}

// ---- packet allocation ------------------------------------------------------------------------------
namespace {
struct TxMod {
  u8 a_BlockIndex[4];
  u8 v_Txen;
  u8 v_Txproc;
  u8 v_Txalloc;
};
}  // namespace

void hwlsyn3_11CtrlTsAllocation(t_hwlsyn_CtrlTsAllocation* p) {
  begin(0x0F1A);
  const u16 id = hwlsyn_NextCtrlId();
  const u8* rx = p->a_RxAlloc;
  const u8* tx = p->a_TxAlloc;
  hwl_Trace({0x2852, rx[0], rx[1], rx[2], rx[3]});
  hwl_Trace({0x2854, tx[0], tx[1], tx[2], tx[3]});
  for (u32 a = 0; a < 4; ++a) {
    if (rx[a] >= 4) {
      fatal_value(rx[a], 0xEA030B01);
      return;
    }
  }
  // The first USF-dependent slot, the USF base and the first transmit slot.
  u32 flag2 = 4;
  u32 first_tx = 4;
  for (u32 a = 4; a-- > 0;) {
    if ((tx[a] & 2u) != 0) flag2 = a;
    if (tx[a] != 0) first_tx = a;
  }
  const bool extended = flag2 < 4 && (tx[flag2] & 4u) != 0;
  u32 base = flag2;
  if (extended) {
    base = 3;
    for (u32 i = v_hwlsyn_FirstRx; i <= 2; ++i) {
      if (a_hwlsyn_UsfValues[i] != 0xFF) {
        base = i;
        break;
      }
    }
  }
  const u32 offset = base >= v_hwlsyn_FirstRx && base < 4 ? base - v_hwlsyn_FirstRx : 0;

  hwlsyn_ClearAllocation();

  // Whether USF j (the slot base + j) matched in outcome o.
  auto matched = [&](u32 o, u32 slot) { return slot >= base && slot - base < 3 && usf_matched(o, slot - base) == 1; };
  const u32 outcomes = 1u << (v_hwlsyn_NumberOfUsfs > 3 ? 3 : v_hwlsyn_NumberOfUsfs);
  u8 rx_slots = 0;
  for (u32 o = 0; o < 8; ++o) {
    TxMod mod{};
    if (o < outcomes) {
      const u8 v = static_cast<u8>(1u << o);
      u32 q = 3;
      if (extended) {
        for (u32 s = base; s <= 2; ++s) {
          if (matched(o, s) && s <= v_hwlsyn_LastRx) {
            q = s;
            break;
          }
        }
      }
      s32 first = -1;
      u32 gaps = 0;
      u32 cursor = first_tx;
      for (u32 a = 0; a < 4; ++a) {
        const u8 t = tx[a];
        const bool sends = (t & 1u) != 0 || ((t & 2u) != 0 && (t & 4u) == 0 && matched(o, a)) || ((t & 4u) != 0 && a >= q);
        if (sends) {
          if (first < 0) first = static_cast<s32>(a);
          u32 slot = a;
          if ((t & 8u) != 0) {
            while (cursor < 4 && (tx[cursor] & 8u) == 0) ++cursor;
            slot = cursor < 4 ? cursor : a;
            ++cursor;
          }
          const s32 index = static_cast<s32>(slot) - static_cast<s32>(first_tx) - static_cast<s32>(gaps);
          const u8 i = static_cast<u8>(index < 0 ? 0 : index & 3);
          mod.v_Txen = 1;
          mod.v_Txalloc = static_cast<u8>(mod.v_Txalloc | 1u << a);
          mod.a_BlockIndex[a - static_cast<u32>(first)] = i;
          if (a_hwlsyn_TxType[i] == 2) {
            a_hwlsyn_TxAllocTable8Psk[o][a] = 1;
          } else if ((t & 0x10u) != 0) {
            a_hwlsyn_TxAllocTableAb[o][a] = 1;
            if ((t & 2u) != 0) {
              mod.v_Txalloc = 0;
              mod.v_Txproc = 15;
              const u16 w0 = hwl_DpramPeek(0x408);
              const u16 w1 = hwl_DpramPeek(0x40A);
              hwl_DpramPoke(0x402, w0);
              hwl_DpramPoke(0x404, w1);
              hwl_Trace({0xD201, w0, w1});
            } else {
              mod.v_Txproc = static_cast<u8>(mod.v_Txproc | 1u << (a - static_cast<u32>(first)));
            }
          } else {
            a_hwlsyn_TxAllocTableGmsk[o][a] = 1;
          }
        } else if (first >= 0) {
          ++gaps;
        }
        const bool receives = rx[a] == 1 || rx[a] == 3 || (rx[a] == 2 && !(extended && q < a));
        if (receives) {
          a_hwlsyn_RxAllocTable[o][a] = 1;
          rx_slots = static_cast<u8>(rx_slots | 1u << a);
        }
        if (a_hwlsyn_RxAllocTable[o][a] != 0) a_hwlsyn_TsMaskRx[a] = static_cast<u8>(a_hwlsyn_TsMaskRx[a] | v);
        if (a_hwlsyn_TxAllocTableGmsk[o][a] != 0) a_hwlsyn_TsMaskTxGmsk[a] = static_cast<u8>(a_hwlsyn_TsMaskTxGmsk[a] | v);
        if (a_hwlsyn_TxAllocTableAb[o][a] != 0) a_hwlsyn_TsMaskTxAb[a] = static_cast<u8>(a_hwlsyn_TsMaskTxAb[a] | v);
        if (a_hwlsyn_TxAllocTable8Psk[o][a] != 0) a_hwlsyn_TsMaskTx8Psk[a] = static_cast<u8>(a_hwlsyn_TsMaskTx8Psk[a] | v);
      }
    }
    a_hwlsyn_GprsTxMod[o] =
        mod.v_Txen == 0
            ? 0
            : static_cast<u16>(1u | (mod.v_Txproc & 0xFu) << 1 | a_hwlsyn_AllocDoll[mod.v_Txalloc & 0xFu] << 5 |
                               (mod.a_BlockIndex[0] & 3u) << 8 | (mod.a_BlockIndex[1] & 3u) << 10 |
                               (mod.a_BlockIndex[2] & 3u) << 12 | (mod.a_BlockIndex[3] & 3u) << 14);
  }

  // The DSP's USF word.
  u16 usf = static_cast<u16>(offset * 0x2000 + 0x1111);
  for (u32 s = base; s <= 2; ++s) {
    const bool used = (tx[s] & 2u) != 0 || (extended && a_hwlsyn_UsfValues[s] != 0xFF);
    if (!used || s > v_hwlsyn_LastRx) continue;
    usf = static_cast<u16>((usf & ~kUsfModeFlag[s - base]) | (a_hwlsyn_UsfValues[s] & 7u) << kUsfValueShift[s - base]);
  }
  hwl_DpramWrite(0x1A, usf);
  set_bits(0x14, 0x0700, static_cast<u16>(a_hwlsyn_AllocDoll[rx_slots & 0xFu] << 8));
  v_hwlsyn_TxAllocWaitUsfResults = 1;
  p->s_Header = {id, -1, 0xFF, 1};
  if ((hwl_DpramPeek(0x48) & 1u) != 0) {
    v_hwlsyn_IrAllocToUpdate = 1;
    std::memcpy(a_hwlsyn_RxAllocSaved, rx, sizeof a_hwlsyn_RxAllocSaved);
  }
  end(0x0F1A);
}

void hwlsyn3_12ReadTsAllocation(t_hwlsyn_ReadTsAllocation* p) {
  begin(0x0F1B);
  const u32 r = (hwl_DpramRead(0x56) >> 1) & 7u;
  u32 first_rx = 4;
  u32 last_rx = 0;
  u32 first_tx = 4;
  for (u32 s = 0; s < 4; ++s) {
    p->a_RetRxAlloc[s] = a_hwlsyn_RxAllocTable[r][s] != 0 ? 1 : 0;
    p->a_RetTxAlloc[s] = a_hwlsyn_TxAllocGprs[s] != 0 ? 1 : 0;
    if (p->a_RetRxAlloc[s] != 0) {
      if (first_rx == 4) first_rx = s;
      last_rx = s;
    }
    if (p->a_RetTxAlloc[s] != 0 && first_tx == 4) first_tx = s;
  }
  v_hwlsyn_FirstRx = static_cast<u8>(first_rx == 4 ? 0 : first_rx);
  std::memset(a_hwlsyn_RxBurstNewIndex, 0, sizeof a_hwlsyn_RxBurstNewIndex);
  u32 j = 0;
  for (u32 s = 0; s < 4; ++s) {
    if (p->a_RetRxAlloc[s] != 0) a_hwlsyn_RxBurstNewIndex[j++] = static_cast<u8>(s - v_hwlsyn_FirstRx);
  }
  v_hwlsyn_LastRx = static_cast<u8>(last_rx);
  if (!(last_rx + 1 < first_tx + 3)) {
    // The receiver would still be on when the transmitter starts.
    hwl_Trace({0x295A, static_cast<u16>(last_rx), static_cast<u16>(first_tx)});
    fatal_value(static_cast<u16>(first_tx), 0xEA030C01);
    return;
  }
  v_hwlsyn_RxBurstNewIndexFlag = 1;
  v_hwlsyn_RxBlockCounter = 0;
  end(0x0F1B);
}

void hwlsyn3_13CtrlTxSendPdchBlock(t_hwlsyn_CtrlTxSendPdchBlock* p) {
  begin(0x0D1C);
  const u32 n = v_hwlsyn_TxBlockCounter;
  if (n >= 4 || p->v_PdchBlockType >= 4) {
    fatal_value(static_cast<u16>(n << 8 | (p->v_PdchBlockType & 0xFFu)), 0xEA030D01);
    return;
  }
  hwl_DpramWrite(2 * kTxPdchBlockModeOffset[n], p->v_PdchBlockType);
  const u32 size = a_hwlsyn_PdchBlockSize[p->v_PdchBlockType];
  octets_to_words(2 * kTxPdchInfoOffset[n], p->p_PdchBlock1, size, (size + 1) / 2);
  a_hwlsyn_TxType[n] = 1;
  ++v_hwlsyn_TxBlockCounter;
  end(0x0D1C);
}

void hwlsyn3_14CtrlTxSendEpdchBlock(t_hwlsyn_CtrlTxSendEpdchBlock* p) {
  begin(0x0D1D);
  const u32 n = v_hwlsyn_TxBlockCounter;
  const u32 t = p->v_EpdchBlockType;
  const bool egprs = (t & 4u) != 0;
  if (n >= 4 || (egprs && (t >> 3) >= 9) || (!egprs && (t & 7u) >= 4)) {
    fatal_value(static_cast<u16>(t), 0xEA030E01);
    return;
  }
  hwl_DpramWrite(2 * kTxPdchBlockModeOffset[n], static_cast<u16>(t & 7u));
  const u32 area = 2 * kTxPdchInfoOffset[n];
  if (egprs) {
    octets_to_words(area, p->p_PdchBlock1, 6, 3);
    hwl_DpramPoke(area + 4, static_cast<u16>(hwl_DpramPeek(area + 4) | p->p_PdchBlock2[0] << 8));
    const u32 size = a_hwlsyn_EpdchBlockSize[t >> 3];
    octets_to_words(area + 6, p->p_PdchBlock2 + 1, size, (size + 1) / 2);
    if (t > 47) {
      const u32 after = area + 6 + 2 * ((size + 1) / 2);
      hwl_DpramPoke(after, static_cast<u16>(p->p_PdchBlock3[0] << 8));
      octets_to_words(after + 2, p->p_PdchBlock3 + 1, size, (size + 1) / 2);
    }
    a_hwlsyn_TxType[n] = t < 32 ? 1 : 2;
  } else {
    const u32 size = a_hwlsyn_PdchBlockSize[t & 7u];
    octets_to_words(area, p->p_PdchBlock1, size, (size + 1) / 2);
    a_hwlsyn_TxType[n] = 1;
  }
  ++v_hwlsyn_TxBlockCounter;
  end(0x0D1D);
}

void hwlsyn3_15CtrlTxSendAbPacchBlock(t_hwlsyn_CtrlTxSendAbPacchBlock* p) {
  const u32 n = v_hwlsyn_TxBlockCounter;
  if (n >= 4) {
    fatal_value(static_cast<u16>(n), 0xEA030F01);
    return;
  }
  const u32 area = 2 * kTxPdchInfoOffset[n];
  hwl_DpramWrite(area, static_cast<u16>((p->v_Bsic & 0x3Fu) | p->v_AccessType | static_cast<u32>(p->v_Tsc) << 7));
  hwl_DpramWrite(area + 2, p->v_RachData);
  a_hwlsyn_TxType[n] = 3;
  ++v_hwlsyn_TxBlockCounter;
}

bool hwlsyn6_1AMRInformation(u8 phase, u8 downlink) {
  const u8 t2 = v_hwlsyn_T2;
  if (downlink != 0) return (t2 & 4u) != 0 ? phase != 1 : phase == 1;
  if (v_hwlsyn_ChannelType == 7 && v_hwlsyn_HrSubChannel == 1) return t2 == 7 || t2 == 16 || t2 == 24;
  return t2 == 6 || t2 == 15 || t2 == 23;
}
