// Channel modes: idle, SDCCH, traffic channels, GPRS and EGPRS packet transfer and their
// stops, with ciphering, DTX, the test loops and reduced paging (see hwlayer/hwlsyn_ctrl.h).
//
// A mode start writes the frame-number fields, the training sequence and the channel type
// into the DPRAM, records the mode class in bits 12..15 of the control identifier (0 idle,
// 1 idle with codec mode, 2 speech, 3 AMR, 4 data, 5 GPRS, 6 EGPRS) and opens, updates or
// closes the speech session of the audio device. FRU_sc1 tells the DSP to take the words.
#include <cstring>

#include "hwl_internal.h"
#include "hwlayer/hwlaud.h"
#include "hwlayer/hwlsyn.h"
#include "hwlsyn_state.h"
#include "storage/param.h"


namespace {

constexpr u16 kPagingStop = 256;
constexpr u16 kTestLoopDai = 0x8000;

// Audio device operations and the sync types of operation 10.
enum : u32 { AUD_START = 2, AUD_STOP = 3, AUD_UPDATE = 4, AUD_DAI_START = 6, AUD_DAI_STOP = 7, AUD_SYNC_TYPE = 10 };
enum : u8 { SYNC_SPEECH = 0, SYNC_GPRS = 1, SYNC_STOPPED = 2, SYNC_EGPRS = 3 };

struct ChannelRow {
  u8 type;
  u8 mode_class;
  s8 codec_kind;  // -1: data, no speech path
};
constexpr ChannelRow kChannels[] = {
    {2, 2, 0}, {3, 2, 1}, {130, 2, 2}, {6, 3, 3}, {7, 3, 3}, {8, 4, -1}, {10, 4, -1}, {12, 4, -1},
};

const ChannelRow* channel_row(u8 type) {
  for (const ChannelRow& r : kChannels) {
    if (r.type == type) return &r;
  }
  return nullptr;
}

bool is_speech(u8 type) {
  const ChannelRow* r = channel_row(type);
  return r != nullptr && r->codec_kind >= 0;
}

void set_class(u32 mode_class) { v_hwlsyn_CtrlId = static_cast<u16>((v_hwlsyn_CtrlId & 0x0FFFu) | mode_class << 12); }

void raise_sc1(u16 value) {
  hw_write32(hwl_FruSc(1), value);
  hwl_Trace({0x16C1, value, hwl_Qbc()});
}

u32 block_word() { return hwl_DpramPeek(0x2C) | static_cast<u32>(hwl_DpramPeek(0x2E)) << 16; }

void set_bits(u32 offset, u16 mask, u16 value) {
  hwl_DpramWrite(offset, static_cast<u16>((hwl_DpramPeek(offset) & ~mask) | (value & mask)));
}

void training_sequence(u8 tsc) {
  set_bits(0x14, 0x0070, static_cast<u16>((tsc & 7u) << 4));
  set_bits(0x18, 0x0700, static_cast<u16>((tsc & 7u) << 8));
}

void sync_type(u8 state) {
  t_hwlaud_IoctlAudioSyncTypeUpd r{state};
  hwlaud3_0Ioctl(0, 0, AUD_SYNC_TYPE, &r);
}

// The traffic start releases the speech bits 0x620, the stop 0x1620.
void close_speech(u16 speech_mask) {
  sync_type(SYNC_STOPPED);
  t_hwlaud_StopAudio r{0, 0, 0x600, speech_mask, nullptr};
  hwlaud3_0Ioctl(0, 0, AUD_STOP, &r);
  v_hwlsyn_AudioSessionStatus = 0;
}

void open_or_update_speech(u8 codec_kind) {
  if (v_hwlsyn_AudioSessionStatus != 0) {
    t_hwlaud_UpdateAudio r{0, 0, v_hwlsyn_Dtx, 0x1000, codec_kind, 63, 1, nullptr};
    hwlaud3_0Ioctl(0, 0, AUD_UPDATE, &r);
    return;
  }
  sync_type(SYNC_SPEECH);
  t_hwlaud_StartAudio r{0, 0, static_cast<u16>(v_hwlsyn_Dtx | 0x20u), 0x1620, codec_kind, 63, nullptr, 0, 1};
  hwlaud3_0Ioctl(0, 0, AUD_START, &r);
  v_hwlsyn_AudioSessionStatus = 1;
}

void stop_reduced_paging() {
  v_hwlsyn_PagingEnable = 0;
  v_hwlsyn_PagingCounter = 0;
  hwlrf2_2SetReducePaging(0);
  set_bits(0x1A, 1, 0);
}

u8 packet_start(const u8* usf_values, u8 tsc, u8 t2, u8 tmn, bool egprs) {
  v_hwlsyn_EdgeTransfer_OnGoing = egprs ? 1 : 0;
  set_class(egprs ? 6 : 5);
  v_hwlsyn_ChannelCodecMode = 1;
  const u32 w = block_word();
  const u32 high = (w >> 16 & 0x3FE0u) | (t2 & 0x1Fu) | static_cast<u32>(tmn & 3u) << 14;
  hwl_DpramWrite32(0x2C, (w & 0xFFFFu) | 0x11u | high << 16);
  training_sequence(tsc);
  v_hwlsyn_ChannelType = egprs ? 24 : 16;
  set_bits(0x30, 0xFF, egprs ? 0x18 : 0x10);
  raise_sc1(1);
  std::memcpy(a_hwlsyn_UsfValues, usf_values, sizeof a_hwlsyn_UsfValues);
  v_hwlsyn_NumberOfUsfs = 0;
  for (u8 u : a_hwlsyn_UsfValues) v_hwlsyn_NumberOfUsfs = static_cast<u8>(v_hwlsyn_NumberOfUsfs + (u != 0xFF ? 1 : 0));
  for (u32 o = 0x1C; o <= 0x2A; o += 2) hwl_DpramWrite(o, 0);
  if ((hwl_DpramPeek(0x1A) & 1u) == 0) {
    v_hwlsyn_FirstRx = 0;
    v_hwlsyn_LastRx = 0;
  }
  return egprs ? SYNC_EGPRS : SYNC_GPRS;
}

}  // namespace

void hwlsyn4_0CtrlStartIdle(t_hwlsyn_CtrlStartIdle* p) {
  hwl_Trace({0x0D1F});
  const t_hwlsyn_CtrlStartIdleInput& in = p->s_Input;
  set_class(in.v_IdleMode != 0 ? 1 : 0);
  if (v_hwlsyn_PagingCounter != 0) {
    v_hwlsyn_PagingRequestSaved = kPagingStop;
    raise_sc1(kPagingStop);
    stop_reduced_paging();
  }
  set_bits(0x2C, 1, in.v_IdleMode != 0 ? 1 : 0);
  v_hwlsyn_ChannelCodecMode = in.v_IdleMode != 0 ? 1 : 0;
  if (in.p_WindowNumberTable != nullptr) p_hwlsyn_WindowNumberTable = in.p_WindowNumberTable;
}

void hwlsyn4_1CtrlInitCiphering(t_hwlsyn_CtrlInitCiphering* p) {
  hwl_Trace({0x0D20});
  const t_hwlsyn_CtrlInitCipheringInput& in = p->s_Input;
  if (in.v_CipheringMode != 0) {
    hwl_DpramWrite(0x3E, static_cast<u16>((hwl_DpramPeek(0x3E) & 0xFFF1u) | (in.v_CipheringAlgo & 7u) << 1 | 1u));
    const u8* k = in.a_CipherKey;
    hwl_DpramPoke(0x40, static_cast<u16>(k[6] << 8 | k[7]));
    hwl_DpramPoke(0x42, static_cast<u16>(k[4] << 8 | k[5]));
    hwl_DpramPoke(0x44, static_cast<u16>(k[2] << 8 | k[3]));
    hwl_DpramPoke(0x46, static_cast<u16>(k[0] << 8 | k[1]));
  } else {
    hwl_DpramWrite(0x3E, static_cast<u16>(hwl_DpramPeek(0x3E) & ~1u));
  }
  raise_sc1(2);
}

void hwlsyn4_2CtrlStartSdcch(t_hwlsyn_CtrlStartSdcch* p) {
  hwl_Trace({0x0D21});
  const t_hwlsyn_CtrlStartSdcchInput& in = p->s_Input;
  v_hwlsyn_ChannelCodecMode = 0;
  const u32 w = (block_word() & 0xC0E0001Eu) | static_cast<u32>(in.v_T1 & 0x7FFu) << 5 |
                static_cast<u32>(in.v_T2 & 0x1Fu) << 16 | static_cast<u32>(in.v_T3 & 0x3Fu) << 24 | 0x10u;
  hwl_DpramWrite32(0x2C, w);
  if (in.p_WindowNumberTable != nullptr) p_hwlsyn_WindowNumberTable = in.p_WindowNumberTable;
}

void hwlsyn4_3CtrlStartTch(t_hwlsyn_CtrlStartTch* p) {
  hwl_Trace({0x0D22});
  const t_hwlsyn_CtrlStartTchInput& in = p->s_Input;
  const ChannelRow* row = channel_row(in.v_ChannelType);
  if (row == nullptr) {
    hwl_Trace({0x2958, in.v_ChannelType});
    hwl_Fatal(0xEA040301);
    return;
  }
  set_class(row->mode_class);
  v_hwlsyn_ChannelCodecMode = 1;
  const u32 w = (block_word() & 0x00E0001Fu) | static_cast<u32>(in.v_T1 & 0x7FFu) << 5 |
                static_cast<u32>(in.v_T2 & 0x1Fu) << 16 | static_cast<u32>(in.v_T3 & 0x3Fu) << 24 |
                static_cast<u32>(in.v_Tmn & 3u) << 30 | 0x11u;
  hwl_DpramWrite32(0x2C, w);
  if (in.p_WindowNumberTable != nullptr) p_hwlsyn_WindowNumberTable = in.p_WindowNumberTable;
  training_sequence(in.v_Tsc);
  v_hwlsyn_ChannelType = in.v_ChannelType;
  v_hwlsyn_HrSubChannel = in.v_HrSubChannel;

  // Word 0x30: the channel type, the signalling-only handling and the SACCH starting frame.
  const u16 old = hwl_DpramPeek(0x30);
  u16 value = static_cast<u16>((old & 0xBF00u) | in.v_ChannelType);
  if ((v_hwlsyn_SetupParameters & 0x0200u) != 0 && in.v_SigOnly == 0) value = static_cast<u16>(value | 0x4000u);
  u32 start = in.v_SacchStartingFrame;
  if (in.v_ChannelType == 3 || in.v_ChannelType == 7) {
    if (in.v_HrSubChannel == 0) {
      value = static_cast<u16>(value & ~0x0100u);
      if ((start & 1u) != 0) start -= 1;
    } else {
      value = static_cast<u16>(value | 0x0100u);
      if ((start & 1u) == 0) start += 1;
    }
  }
  value = static_cast<u16>((value & 0xE3FFu) | (start & 0x3Fu) << 10);

  s32 codec_kind = row->codec_kind;
  if (in.v_ChannelType == 6 || in.v_ChannelType == 7) {
    u16 flags = static_cast<u16>((hwl_DpramPeek(0x3A) & 0xFFF9u) | 0x30u);
    const u8* c = in.a_AmrConfigParam;
    const bool words = in.v_AmrConfigType == 0 || in.v_AmrConfigType == 4;
    if (in.v_AmrConfigType >= 5) {
      hwl_Trace({0x2958, in.v_AmrConfigType});
      hwl_Fatal(0xEA040302);
      return;
    }
    if (words) {
      hwl_DpramWrite(0x34, static_cast<u16>(c[0] << 8 | c[1]));
      hwl_DpramWrite(0x36, static_cast<u16>(c[2] << 8 | c[3]));
      hwl_DpramWrite(0x38, static_cast<u16>(c[4] << 8 | c[5]));
    }
    const u16 code = in.v_AmrConfigType == 4 ? 1 : (in.v_AmrConfigType == 0 ? 0 : in.v_AmrConfigType);
    flags = static_cast<u16>(flags | code << 1);
    hwl_DpramWrite(0x3A, flags);
  } else if (codec_kind < 0) {
    value = static_cast<u16>((value & 0xDDFFu) + (in.v_DataFormat != 0 ? 0x2000u : 0x200u));
  }
  hwl_DpramWrite(0x30, value);

  if (codec_kind >= 0) {
    open_or_update_speech(static_cast<u8>(codec_kind));
  } else if (v_hwlsyn_AudioSessionStatus != 0) {
    close_speech(0x620);
  }
  raise_sc1(1);
}

void hwlsyn4_4CtrlStopTch() {
  if (is_speech(v_hwlsyn_ChannelType) && v_hwlsyn_AudioSessionStatus != 0) close_speech(0x1620);
  if (v_hwlsyn_Dtx != 0) {
    v_hwlsyn_Dtx = 0;
    hwlrf2_1SetDtx(0);
  }
}

void hwlsyn4_5CtrlStartPdtch(t_hwlsyn_CtrlStartPdtch* p) {
  const t_hwlsyn_CtrlStartPdtchInput& in = p->s_Input;
  if (in.p_WindowNumberTable != nullptr) p_hwlsyn_WindowNumberTable = in.p_WindowNumberTable;
  sync_type(packet_start(in.a_UsfValues, in.v_Tsc, in.v_T2, in.v_Tmn, false));
}

void hwlsyn4_6CtrlStopPdtch() {
  hwl_Trace({0x0D25});
  set_bits(0x1A, 1, 0);
  sync_type(SYNC_STOPPED);
}

void hwlsyn4_7CtrlStartEpdtch(t_hwlsyn_CtrlStartEpdtch* p) {
  const t_hwlsyn_CtrlStartEpdtchInput& in = p->s_Input;
  if (in.p_WindowNumberTable != nullptr) p_hwlsyn_WindowNumberTable = in.p_WindowNumberTable;
  const u8 state = packet_start(in.a_UsfValues, in.v_Tsc, in.v_T2, in.v_Tmn, true);
  if ((in.v_IrControl & 1u) != 0) raise_sc1(16);
  hwl_DpramWrite(0x48, (in.v_IrControl & 2u) != 0
                           ? static_cast<u16>(0x3C01u | (in.v_Tfi & 0x1Fu) << 1 | static_cast<u32>(in.v_WindowSize) << 6)
                           : 0);
  raise_sc1(0x200);
  sync_type(state);
}

void hwlsyn4_8CtrlStopEpdtch() {
  hwl_Trace({0x0D27});
  set_bits(0x1A, 1, 0);
  sync_type(SYNC_STOPPED);
  v_hwlsyn_EdgeTransfer_OnGoing = 0;
  hwl_DpramWrite(0x48, 0);
  raise_sc1(0x200);
}

void hwlsyn4_9CtrlTestLoop(t_hwlsyn_CtrlTestLoop* p) {
  hwl_Trace({0x0D28});
  const u16 mode = p->s_Input.v_TestMode;
  if (mode == kTestLoopDai) {
    t_hwlaud_IoctlStartDaiLoop r{0, 0x800};
    hwlaud3_0Ioctl(0, 0, AUD_DAI_START, &r);
  } else if (mode == 0 && v_hwlsyn_TestMode == kTestLoopDai) {
    hwlaud3_0Ioctl(0, 0, AUD_DAI_STOP, nullptr);
  } else {
    hwl_DpramWrite(0x3C, mode);
    raise_sc1(4);
  }
  v_hwlsyn_TestMode = mode;
}

void hwlsyn4_10CtrlUseDtx(t_hwlsyn_CtrlUseDtx* p) {
  hwl_Trace({0x0D29});
  const u8 on = p->s_Input.v_UseDtx;
  hwl_Trace({0x28D8, on});
  hwlrf2_1SetDtx(on);
  v_hwlsyn_Dtx = on != 0 ? 0x1000 : 0;
  if (v_hwlsyn_AudioSessionStatus != 0) {
    t_hwlaud_UpdateAudio r{0, 0, v_hwlsyn_Dtx, 0x1000, 0, 0, 0, nullptr};
    hwlaud3_0Ioctl(0, 0, AUD_UPDATE, &r);
  }
}

void hwlsyn4_11CtrlHandleReducePaging(t_hwlsyn_CtrlHandleReducePaging* p) {
  hwl_Trace({0x0D2A});
  const u16 cmd = p->s_Input.v_PagingCmd;
  raise_sc1(cmd);
  v_hwlsyn_PagingRequestSaved = cmd;
  if (cmd == kPagingStop) {
    stop_reduced_paging();
    return;
  }
  ++v_hwlsyn_PagingEnable;
  hwlrf2_2SetReducePaging(1);
  set_bits(0x1A, 1, 1);
  v_hwlsyn_CchDelay = 2;
  v_hwlsyn_CchDelay_to_initialize = 1;
}
