// The checks of the RR messages received on a dedicated channel, the conversion of an
// accepted ASSIGNMENT COMMAND and CHANNEL MODE MODIFY into the assignment store, and the
// uplink RR messages of dedicated mode.
//
// A message is walked octet by octet, never past its length: the mandatory part first, then
// each optional IE, known ones by their table row (a fixed length, a length octet or a half
// octet), unknown ones by the rule of 44.018 8.5: an IEI below 16 is comprehension-required
// (the message is invalid), 0x80 and above is a one-octet IE, any other is skipped by its
// length octet. An IE whose length runs past the message makes it invalid.
#include <cstring>

#include "layer1/l1a.h"
#include "mm/as_exchange.h"
#include "mm/guf_common.h"
#include "mm/lint_cap.h"
#include "platform/bus.h"
#include "rr/l2m_sap.h"
#include "rr/rr.h"
#include "rr/rr_sap.h"
#include "rrm_access.h"
#include "rrm_dedicated.h"
#include "rrm_frame.h"
#include "rrm_lists.h"
#include "rrm_sysinfo.h"
#include "supervisor/spp.h"
#include "trace/trace.h"

u8 v_rrm_StatusToBeSend;
u8 a_rrm_Kc[8];
u8 v_rrm_L1OnNewChannel;
u8 v_rrm_Abort;
u8 v_rrm_LocalReleaseFromL2;
u8 v_rrm_GprsResumptionStatus = 1;
T_assign_data s_rrm_AssignBackup;
T_radio_freq_no v_rrm_HandoverArfcn = RRM_ARFCN_END;

namespace {

constexpr u8 kHalfRate = GUF_CODEC_HR1 | GUF_CODEC_AMR_HR;

// ---- the IE walk -----------------------------------------------------------------------------
enum : u8 { IE_TV, IE_TLV, IE_T1 };
struct IeRow {
  u8 iei;     // for IE_T1 the high nibble
  u8 kind;
  u8 length;  // IE_TV: the whole IE, IEI included
};
constexpr u8 kMaxIes = 24;
struct Found {
  const u8* value[kMaxIes];  // past the IEI (and past the length octet of a TLV)
  u8 length[kMaxIes];
};

constexpr IeRow kAssignmentIes[] = {
    {0x05, IE_TLV, 0}, {0x62, IE_TV, 17}, {0x63, IE_TV, 2},  {0x64, IE_TV, 4}, {0x66, IE_TV, 2},
    {0x72, IE_TLV, 0}, {0x7C, IE_TV, 3},  {0x19, IE_TLV, 0}, {0x1C, IE_TV, 4}, {0x1D, IE_TV, 4},
    {0x1E, IE_TV, 10}, {0x21, IE_TLV, 0}, {0x90, IE_T1, 1},  {0x03, IE_TLV, 0},
};
enum : u8 { A_FREQ_LIST, A_CELL_CHAN, A_MODE, A_SECOND, A_MODE2, A_MA, A_START, A_FREQ_BEFORE, A_DESC_BEFORE,
            A_SECOND_BEFORE, A_SEQ_BEFORE, A_MA_BEFORE, A_CIPHER, A_MULTIRATE };
constexpr IeRow kHandoverIes[] = {
    {0xD0, IE_T1, 1},  {0x02, IE_TV, 10}, {0x05, IE_TLV, 0}, {0x62, IE_TV, 17}, {0x63, IE_TV, 2},
    {0x64, IE_TV, 4},  {0x66, IE_TV, 2},  {0x69, IE_TV, 10}, {0x72, IE_TLV, 0}, {0x7C, IE_TV, 3},
    {0x7B, IE_TLV, 0}, {0x7D, IE_TV, 2},  {0x12, IE_TV, 10}, {0x19, IE_TLV, 0}, {0x1C, IE_TV, 4},
    {0x1D, IE_TV, 4},  {0x1E, IE_TV, 10}, {0x21, IE_TLV, 0}, {0x90, IE_T1, 1},  {0x03, IE_TLV, 0},
};
enum : u8 { H_SYNC, H_SHORT_LIST, H_FREQ_LIST, H_CELL_CHAN, H_MODE, H_SECOND, H_MODE2, H_SEQ, H_MA, H_START, H_RTD,
            H_TA, H_SHORT_BEFORE, H_FREQ_BEFORE, H_DESC_BEFORE, H_SECOND_BEFORE, H_SEQ_BEFORE, H_MA_BEFORE, H_CIPHER,
            H_MULTIRATE };
constexpr IeRow kModeModifyIes[] = {{0x03, IE_TLV, 0}};
constexpr IeRow kFreqRedefIes[] = {{0x62, IE_TV, 17}};
constexpr IeRow kClassmarkEnquiryIes[] = {{0x10, IE_TLV, 0}};
constexpr IeRow kReleaseIes[] = {{0xC0, IE_T1, 1}};

// The optional part from `at`; 0 when it is well formed, else the cause.
u8 walk(const u8* msg, u16 length, u16 at, const IeRow* rows, u8 count, Found* found) {
  std::memset(found, 0, sizeof *found);
  while (at < length) {
    const u8 iei = msg[at];
    const IeRow* row = nullptr;
    u8 index = 0;
    for (u8 i = 0; i < count; ++i) {
      const bool hit = rows[i].kind == IE_T1 ? (iei & 0xF0) == rows[i].iei : iei == rows[i].iei;
      if (hit) {
        row = &rows[i];
        index = i;
        break;
      }
    }
    if (row == nullptr) {
      if (iei < 0x10) return RRM_CAUSE_INVALID_MANDATORY;
      if (iei >= 0x80) {
        ++at;
        continue;
      }
      if (at + 1u >= length || at + 2u + msg[at + 1] > length) return RRM_CAUSE_INVALID_MANDATORY;
      at = u16(at + 2 + msg[at + 1]);
      continue;
    }
    switch (row->kind) {
      case IE_T1:
        found->value[index] = msg + at;
        found->length[index] = 1;
        ++at;
        break;
      case IE_TV:
        if (at + u32(row->length) > length) return RRM_CAUSE_INVALID_MANDATORY;
        found->value[index] = msg + at + 1;
        found->length[index] = u8(row->length - 1);
        at = u16(at + row->length);
        break;
      default:
        if (at + 1u >= length || at + 2u + msg[at + 1] > length) return RRM_CAUSE_INVALID_MANDATORY;
        found->value[index] = msg + at + 2;
        found->length[index] = msg[at + 1];
        at = u16(at + 2 + msg[at + 1]);
        break;
    }
  }
  return 0;
}

u8 fail(u8 cause, u8 status) {
  v_rrm_RrCause = cause;
  if (status != 0) v_rrm_StatusToBeSend = 1;
  return 0;
}

// ---- the IE checks -------------------------------------------------------------------------------
// A channel description (3 octets): 0 when acceptable, else the cause.
u8 rrm56_03ExamineChannelDesc(const u8* d) {
  const u8 type = u8(d[0] >> 3);
  if ((type & 0x10) != 0 || type == 0) return RRM_CAUSE_INVALID_MANDATORY;
  T_channel_desc c{};
  if (!rrm56_15ConvChannelDesc(d, &c)) return RRM_CAUSE_INVALID_MANDATORY;
  if (c.channel_type == RRM_CH_TCHH && !guf5_17IsCodecSupported(kHalfRate)) return RRM_CAUSE_MODE_UNACCEPTABLE;
  if (c.hopping_chan == 0 && rrm56_61ArfcnIsAllowed(c.arfcn) == 0) return RRM_CAUSE_FREQ_NOT_IMPLEMENTED;
  s_rrm_Flags.tch_fr = c.channel_type == RRM_CH_TCHF ? 1 : 0;
  s_rrm_Flags.tch_hr = c.channel_type == RRM_CH_TCHH ? 1 : 0;
  return 0;
}

// A channel mode on the channel type given: 0 when acceptable, else 9.
u8 rrm56_04ExamineChannelMode(u8 mode, u8 channelType) {
  const bool half = channelType == RRM_CH_TCHH, full = channelType == RRM_CH_TCHF;
  bool ok = false;
  switch (mode) {
    case 0x00: case 0x03: case 0x0B: case 0x13: ok = true; break;
    case 0x01: ok = !half || guf5_17IsCodecSupported(GUF_CODEC_HR1); break;
    case 0x21: ok = full && guf5_17IsCodecSupported(GUF_CODEC_EFR); break;
    case 0x41:
      ok = (full && guf5_17IsCodecSupported(GUF_CODEC_AMR_FR)) || (half && guf5_17IsCodecSupported(GUF_CODEC_AMR_HR));
      break;
    default: break;
  }
  if (!ok) return RRM_CAUSE_MODE_UNACCEPTABLE;
  s_rrm_Flags.mode_first_chan_indicates_amr = mode == 0x41 ? 1 : 0;
  return 0;
}

// The cipher mode setting of a command (the low nibble of `octet`): 0, 111 or 254.
u8 examine_cipher_setting(u8 octet, bool command) {
  if ((octet & 1) == 0) return 0;
  if (command && s_rrm_Flags.ciphering_mode) return RRM_CAUSE_PROTOCOL_ERROR;
  if (!command && !s_rrm_Flags.ciph_cmd_received) return RRM_CAUSE_PROTOCOL_ERROR;
  if ((v_rrm_EncryptKeySequence & 7) == 7) return RRM_CAUSE_PROTOCOL_ERROR;
  const u8 algo = u8((octet >> 1) & 7);
  if (algo == 7 || lint02_17GetA5AlgoSupport(u8(algo + 1)) == 0) {
    rrm_Defense(0x0C381BFE);
    return RRM_CAUSE_ALGORITHM_NOT_RUN;
  }
  return 0;
}

// A mobile allocation against the cell channel description given (or SI1's): 0 or 10.
u8 rrm56_06ExamineMobileAllocation(const u8* value, u8 length, const u8* cellChannel) {
  if (length >= 9) return RRM_CAUSE_FREQ_NOT_IMPLEMENTED;
  T_mobile_alloc ma{};
  rrm56_17ConvMobileAllocation(value, length, cellChannel, &ma);
  if (ma.rf_chan_cnt == 0) return RRM_CAUSE_FREQ_NOT_IMPLEMENTED;
  const u8 band = rrm64_06ArfcnInWhichBand(ma.rf_chan_no[0]);
  for (u8 i = 0; i < ma.rf_chan_cnt; ++i) {
    if (band == RRM_BAND_NONE || rrm64_06ArfcnInWhichBand(ma.rf_chan_no[i]) != band) return RRM_CAUSE_FREQ_NOT_IMPLEMENTED;
  }
  return 0;
}

// A cell channel description (16 octets): bit map 0 alone in a GSM 900 configuration.
u8 examine_cell_channel(const u8* value) {
  const bool multi = (v_rrm_ConfigFreqBand & RRM_CFG_MULTI) != 0;
  if (!multi && value[0] >= 64) return RRM_CAUSE_FREQ_NOT_IMPLEMENTED;
  if (multi && (value[0] & 0x80) != 0 && (value[0] & 0x40) == 0 && (value[0] & 0x0E) == 0x0E) {
    return RRM_CAUSE_INVALID_MANDATORY;
  }
  return 0;
}

// A frequency list (length octet excluded): every carrier in one band of the handset.
u8 examine_freq_list(const u8* value, u8 length) {
  if (length == 0 || length >= 132) return RRM_CAUSE_FREQ_NOT_IMPLEMENTED;
  T_radio_freq_no list[65];
  rrm57_22DecodeFreqList(value, length, list, 64, 0, v_rrm_FreqBandInCell, v_lint_BandIndicator);
  if (list[0] == RRM_ARFCN_END) return RRM_CAUSE_FREQ_NOT_IMPLEMENTED;
  const u8 band = rrm64_06ArfcnInWhichBand(list[0]);
  for (u8 i = 0; i < 64 && list[i] != RRM_ARFCN_END; ++i) {
    if (band == RRM_BAND_NONE || rrm64_06ArfcnInWhichBand(list[i]) != band) return RRM_CAUSE_FREQ_NOT_IMPLEMENTED;
  }
  return 0;
}

// The checks shared by ASSIGNMENT COMMAND and HANDOVER COMMAND on their found IEs.
u8 check_channel_change(const u8* desc, const Found& f, u8 freqList, u8 cellChan, u8 mode, u8 mode2, u8 ma, u8 start,
                        u8 cipher, u8 multirate) {
  u8 cause = rrm56_03ExamineChannelDesc(desc);
  if (cause != 0) return cause;
  T_channel_desc c{};
  rrm56_15ConvChannelDesc(desc, &c);
  if (f.value[mode2] != nullptr) return RRM_CAUSE_CONDITIONAL_IE;
  if (f.value[freqList] != nullptr && f.value[ma] != nullptr) return RRM_CAUSE_CONDITIONAL_IE;
  if (f.value[cellChan] != nullptr && (cause = examine_cell_channel(f.value[cellChan])) != 0) return cause;
  if (f.value[freqList] != nullptr && (cause = examine_freq_list(f.value[freqList], f.length[freqList])) != 0) return cause;
  if (f.value[ma] != nullptr && (cause = rrm56_06ExamineMobileAllocation(f.value[ma], f.length[ma], f.value[cellChan])) != 0) {
    return cause;
  }
  s_rrm_Flags.mode_first_chan_present = f.value[mode] != nullptr ? 1 : 0;
  const u8 newMode = f.value[mode] != nullptr ? f.value[mode][0] : s_rrm_Assign.channel_mode;
  if ((cause = rrm56_04ExamineChannelMode(newMode, c.channel_type)) != 0) return cause;
  if (f.value[multirate] != nullptr && newMode != 0x41) {
    rrm_Defense(0x0C381B20);
    return RRM_CAUSE_MODE_UNACCEPTABLE;
  }
  if (newMode == 0x41 && f.value[multirate] == nullptr && !s_rrm_Flags.valid_amr_config) return RRM_CAUSE_MODE_UNACCEPTABLE;
  if (f.value[cipher] != nullptr && (cause = examine_cipher_setting(f.value[cipher][0], false)) != 0) return cause;
  (void)start;
  // A hopping channel needs its carriers: a frequency list, or a mobile allocation over a
  // cell allocation.
  if (c.hopping_chan != 0 && f.value[freqList] == nullptr && f.value[ma] == nullptr) return RRM_CAUSE_NO_CELL_ALLOCATION;
  return 0;
}

}  // namespace

// ---- channel data -----------------------------------------------------------------------------------
// The channel description of 44.018 10.5.2.5 into `d`; false for a channel type RR does
// not know.
bool rrm56_15ConvChannelDesc(const u8* p, T_channel_desc* d) {
  const u8 c = u8(p[0] >> 3);
  *d = T_channel_desc{};
  d->timeslot_no = u8(p[0] & 7);
  if (c == 0x01) {
    d->channel_type = RRM_CH_TCHF;
  } else if ((c & 0x1E) == 0x02) {
    d->channel_type = RRM_CH_TCHH;
    d->subchannel = u8(c & 1);
  } else if ((c & 0x1C) == 0x04) {
    d->channel_type = RRM_CH_SDCCH4;
    d->subchannel = u8(c & 3);
  } else if ((c & 0x18) == 0x08) {
    d->channel_type = RRM_CH_SDCCH8;
    d->subchannel = u8(c & 7);
  } else {
    return false;
  }
  d->tsc = u8(p[1] >> 5);
  d->hopping_chan = u8((p[1] >> 4) & 1);
  if (d->hopping_chan != 0) {
    d->maio = u8((p[1] & 0x0F) << 2 | p[2] >> 6);
    d->hsn = u8(p[2] & 0x3F);
    d->arfcn = RRM_ARFCN_END;
  } else {
    d->arfcn = T_radio_freq_no((p[1] & 3) << 8 | p[2]);
  }
  return true;
}

void rrm56_17ConvMobileAllocation(const u8* value, u8 length, const u8* cellChannelDesc, T_mobile_alloc* ma) {
  *ma = T_mobile_alloc{};
  const u8* si1 = a_rrm_CampedSysinfo[RRM_ROW_SI1];
  if (cellChannelDesc == nullptr && !v_rrm_ReceivedSysinfoFlags.SI1Received) return;
  if (length == 0) return;
  T_radio_freq_no ca[65];
  rrm57_22DecodeFreqList(cellChannelDesc != nullptr ? cellChannelDesc : si1 + 3, 16, ca, 64, 0, v_rrm_FreqBandInCell,
                         v_lint_BandIndicator);
  u8 n = 0;
  while (n < 64 && ca[n] != RRM_ARFCN_END) ++n;
  for (u8 i = 0; i < n && i < u32(length) * 8; ++i) {
    const u8 octet = value[length - 1 - i / 8];
    if (((octet >> (i % 8)) & 1) != 0) ma->rf_chan_no[ma->rf_chan_cnt++] = ca[i];
  }
  ma->frequency_band = v_rrm_FreqBandInCell;
}

u8 rrm56_61ArfcnIsAllowed(T_radio_freq_no arfcn) { return rrm64_06ArfcnInWhichBand(arfcn) != RRM_BAND_NONE ? 1 : 0; }

// ---- the message being handled ---------------------------------------------------------------------
u8 rrm56_29MessageType() {
  const t_MsgHeader* m = p_rrm_InFsmMsgPtr;
  if (m == nullptr) return 255;
  const u8* b = reinterpret_cast<const u8*>(m);
  switch (m->v_OperationType) {
    case PH_CCCH_IND: return m->v_Length > 12 ? b[12] : 255;
    case DL_DATA_IND:
    case DL_UNIT_DATA_IND: return m->v_Length > 11 && b[9] >= 2 ? b[11] : 255;
    default: rrm_Defense(0x0C381D00); return 255;
  }
}

u8 rrm56_31RrMessage() {
  const t_MsgHeader* m = p_rrm_InFsmMsgPtr;
  if (m == nullptr || (m->v_OperationType != DL_DATA_IND && m->v_OperationType != DL_UNIT_DATA_IND)) return 0;
  const u8* b = reinterpret_cast<const u8*>(m);
  return m->v_Length > 10 && b[9] >= 1 && (b[10] & 0x0F) == 6 ? 1 : 0;
}

u8 rrm56_27DcchMsgCorrect() {
  const t_MsgHeader* m = p_rrm_InFsmMsgPtr;
  if (m == nullptr || m->v_Length < 10) return fail(RRM_CAUSE_INVALID_MANDATORY, 1);
  const u8* b = reinterpret_cast<const u8*>(m);
  const u16 room = u16(m->v_Length - 10);
  return rrm56_27DcchCheck(b + 10, b[9] < room ? b[9] : room);
}

u8 rrm56_27DcchCheck(const u8* msg, u16 length) {
  v_rrm_RrCause = RRM_CAUSE_CONDITIONAL_IE;
  v_rrm_StatusToBeSend = 0;
  if (length < 2) return fail(RRM_CAUSE_INVALID_MANDATORY, 1);
  Found f;
  u8 cause = 0;
  switch (msg[1]) {
    case RRM_MT_ASSIGNMENT_COMMAND:
      if (length < 6) return fail(RRM_CAUSE_INVALID_MANDATORY, 1);
      if ((cause = walk(msg, length, 6, kAssignmentIes, u8(sizeof kAssignmentIes / sizeof kAssignmentIes[0]), &f)) != 0) {
        return fail(cause, 1);
      }
      cause = check_channel_change(msg + 2, f, A_FREQ_LIST, A_CELL_CHAN, A_MODE, A_MODE2, A_MA, A_START, A_CIPHER,
                                   A_MULTIRATE);
      break;
    case RRM_MT_HANDOVER_COMMAND:
      if (length < 9) return fail(RRM_CAUSE_INVALID_MANDATORY, 1);
      if ((cause = walk(msg, length, 9, kHandoverIes, u8(sizeof kHandoverIes / sizeof kHandoverIes[0]), &f)) != 0) {
        return fail(cause, 1);
      }
      if (rrm56_61ArfcnIsAllowed(T_radio_freq_no((msg[2] & 3) << 8 | msg[3])) == 0) {
        cause = RRM_CAUSE_FREQ_NOT_IMPLEMENTED;
        break;
      }
      cause = check_channel_change(msg + 4, f, f.value[H_FREQ_LIST] != nullptr ? H_FREQ_LIST : H_SHORT_LIST, H_CELL_CHAN,
                                   H_MODE, H_MODE2, H_MA, H_START, H_CIPHER, H_MULTIRATE);
      if (cause == 0 && f.value[H_TA] != nullptr && f.value[H_TA][0] >= 64) cause = RRM_CAUSE_SEMANTIC;
      break;
    case RRM_MT_FREQUENCY_REDEFINITION: {
      if (length < 8) return fail(RRM_CAUSE_INVALID_MANDATORY, 1);
      const u8 maLength = msg[5];
      if (6u + maLength + 3u > length) return fail(RRM_CAUSE_INVALID_MANDATORY, 1);
      if ((cause = walk(msg, length, u16(9 + maLength), kFreqRedefIes, 1, &f)) != 0) return fail(cause, 1);
      if ((cause = rrm56_03ExamineChannelDesc(msg + 2)) == 0) {
        cause = rrm56_06ExamineMobileAllocation(msg + 6, maLength, f.value[0]);
      }
      break;
    }
    case RRM_MT_CHANNEL_MODE_MODIFY: {
      if (length < 6) return fail(RRM_CAUSE_INVALID_MANDATORY, 1);
      if ((cause = walk(msg, length, 6, kModeModifyIes, 1, &f)) != 0) return fail(cause, 1);
      if ((cause = rrm56_03ExamineChannelDesc(msg + 2)) != 0) break;
      T_channel_desc c{};
      rrm56_15ConvChannelDesc(msg + 2, &c);
      if ((cause = rrm56_04ExamineChannelMode(msg[5], c.channel_type)) != 0) break;
      if (f.value[0] != nullptr && msg[5] != 0x41) cause = RRM_CAUSE_MODE_UNACCEPTABLE;
      if (msg[5] == 0x41 && f.value[0] == nullptr && !s_rrm_Flags.valid_amr_config) cause = RRM_CAUSE_MODE_UNACCEPTABLE;
      break;
    }
    case RRM_MT_CIPHERING_MODE_COMMAND:
      if (length < 3) return fail(RRM_CAUSE_INVALID_MANDATORY, 1);
      cause = examine_cipher_setting(u8(msg[2] & 0x0F), true);
      if (cause == RRM_CAUSE_PROTOCOL_ERROR) return fail(cause, 1);
      break;
    case RRM_MT_CHANNEL_RELEASE:
      if (length < 3 || msg[2] == 6 || msg[2] == 12) return fail(RRM_CAUSE_INVALID_MANDATORY, 1);
      if ((cause = walk(msg, length, 3, kReleaseIes, 1, &f)) != 0) return fail(cause, 1);
      break;
    case RRM_MT_RR_STATUS:
      if (length < 3 || msg[2] == 6 || msg[2] == 12) return fail(RRM_CAUSE_INVALID_MANDATORY, 1);
      break;
    case RRM_MT_CLASSMARK_ENQUIRY:
      if (length > 2) {
        if ((cause = walk(msg, length, 2, kClassmarkEnquiryIes, 1, &f)) != 0) return fail(cause, 1);
        if (f.value[0] != nullptr && f.length[0] > 1) return fail(RRM_CAUSE_SEMANTIC, 1);
      }
      break;
    case RRM_MT_PHYSICAL_INFORMATION:
      if (length < 3) return fail(RRM_CAUSE_INVALID_MANDATORY, 1);
      break;
    default: break;
  }
  if (cause != 0) return fail(cause, 0);
  v_rrm_RrCause = RRM_CAUSE_NORMAL;
  return 1;
}

// ---- storing accepted commands -----------------------------------------------------------------------
void rrm56_32SaveAssCmdMessage(const u8* msg, u16 length) {
  Found f;
  walk(msg, length, 6, kAssignmentIes, u8(sizeof kAssignmentIes / sizeof kAssignmentIes[0]), &f);
  s_rrm_AssignBackup = s_rrm_Assign;
  T_assign_data& a = s_rrm_Assign;
  rrm56_15ConvChannelDesc(msg + 2, &a.channel_description);
  a.txpwr = u8(msg[5] & 0x1F);
  a.ciph_mode = 2;
  a.sync_ind = 4;
  if (f.value[A_MODE] != nullptr) a.channel_mode = f.value[A_MODE][0];
  if (f.value[A_CIPHER] != nullptr) {
    a.ciph_mode = u8(f.value[A_CIPHER][0] & 1);
    a.ciph_algo = u8((f.value[A_CIPHER][0] >> 1) & 7);
    s_rrm_Flags.new_ciphering_mode = a.ciph_mode;
  }
  a.starting_time = T_starting_time{};
  if (f.value[A_START] != nullptr) {
    const u8* s = f.value[A_START];
    a.starting_time.start_time_present = 1;
    a.starting_time.n32 = u8(s[0] >> 3);
    a.starting_time.n51 = u8((s[0] & 7) << 3 | s[1] >> 5);
    a.starting_time.n26 = u8(s[1] & 0x1F);
  }
  a.before_channel_present = 0;
  a.ma = T_mobile_alloc{};
  if (a.channel_description.hopping_chan == 0) {
    a.ma.rf_chan_cnt = 1;
    a.ma.rf_chan_no[0] = a.channel_description.arfcn;
    a.ma.frequency_band = rrm64_06ArfcnInWhichBand(a.channel_description.arfcn);
  } else if (f.value[A_FREQ_LIST] != nullptr) {
    T_radio_freq_no list[65];
    rrm57_22DecodeFreqList(f.value[A_FREQ_LIST], f.length[A_FREQ_LIST], list, 64, 0, v_rrm_FreqBandInCell,
                           v_lint_BandIndicator);
    for (u8 i = 0; i < 64 && list[i] != RRM_ARFCN_END; ++i) a.ma.rf_chan_no[a.ma.rf_chan_cnt++] = list[i];
    a.ma.frequency_band = v_rrm_FreqBandInCell;
  } else if (f.value[A_MA] != nullptr) {
    rrm56_17ConvMobileAllocation(f.value[A_MA], f.length[A_MA], f.value[A_CELL_CHAN], &a.ma);
  }
  if (f.value[A_MULTIRATE] != nullptr) {
    const u8 n = f.length[A_MULTIRATE] < sizeof a.amr_configuration ? f.length[A_MULTIRATE] : u8(sizeof a.amr_configuration);
    std::memcpy(a.amr_configuration, f.value[A_MULTIRATE], n);
    s_rrm_Flags.valid_amr_config = 1;
  }
  tra1_3trace(RR_PROCESS, "ASSIGNMENT COMMAND: channel type %u, timeslot %u, mode 0x%02X, %u carrier(s)",
              a.channel_description.channel_type, a.channel_description.timeslot_no, a.channel_mode, a.ma.rf_chan_cnt);
}

void rrm56_35SaveHandoverCmdMessage(const u8* msg, u16 length) {
  Found f;
  walk(msg, length, 9, kHandoverIes, u8(sizeof kHandoverIes / sizeof kHandoverIes[0]), &f);
  s_rrm_AssignBackup = s_rrm_Assign;
  T_assign_data& a = s_rrm_Assign;
  v_rrm_HandoverArfcn = T_radio_freq_no((msg[2] & 3) << 8 | msg[3]);
  rrm56_15ConvChannelDesc(msg + 4, &a.channel_description);
  a.ho_access = msg[7];
  a.txpwr = u8(msg[8] & 0x1F);
  a.atc = u8((msg[8] >> 7) & 1);
  a.sync_ind = 0;
  a.rot = 0;
  a.nci = 0;
  a.ciph_mode = 2;
  a.timing_advance = 255;
  if (f.value[H_SYNC] != nullptr) {
    const u8 si = f.value[H_SYNC][0];
    a.sync_ind = u8(si & 3);
    a.rot = u8((si >> 2) & 1);
    a.nci = u8((si >> 3) & 1);
  }
  if (f.value[H_MODE] != nullptr) a.channel_mode = f.value[H_MODE][0];
  if (f.value[H_TA] != nullptr) a.timing_advance = u8(f.value[H_TA][0] & 0x3F);
  if (f.value[H_CIPHER] != nullptr) {
    a.ciph_mode = u8(f.value[H_CIPHER][0] & 1);
    a.ciph_algo = u8((f.value[H_CIPHER][0] >> 1) & 7);
    s_rrm_Flags.new_ciphering_mode = a.ciph_mode;
  }
  a.starting_time = T_starting_time{};
  if (f.value[H_START] != nullptr) {
    const u8* s = f.value[H_START];
    a.starting_time.start_time_present = 1;
    a.starting_time.n32 = u8(s[0] >> 3);
    a.starting_time.n51 = u8((s[0] & 7) << 3 | s[1] >> 5);
    a.starting_time.n26 = u8(s[1] & 0x1F);
  }
  a.before_channel_present = 0;
  a.ma = T_mobile_alloc{};
  const u8 list = f.value[H_FREQ_LIST] != nullptr ? H_FREQ_LIST : H_SHORT_LIST;
  if (a.channel_description.hopping_chan == 0) {
    a.ma.rf_chan_cnt = 1;
    a.ma.rf_chan_no[0] = a.channel_description.arfcn;
    a.ma.frequency_band = rrm64_06ArfcnInWhichBand(a.channel_description.arfcn);
  } else if (f.value[list] != nullptr) {
    T_radio_freq_no l[65];
    rrm57_22DecodeFreqList(f.value[list], f.length[list], l, 64, 0, v_rrm_FreqBandInCell, v_lint_BandIndicator);
    for (u8 i = 0; i < 64 && l[i] != RRM_ARFCN_END; ++i) a.ma.rf_chan_no[a.ma.rf_chan_cnt++] = l[i];
    a.ma.frequency_band = v_rrm_FreqBandInCell;
  } else if (f.value[H_MA] != nullptr) {
    rrm56_17ConvMobileAllocation(f.value[H_MA], f.length[H_MA], f.value[H_CELL_CHAN], &a.ma);
  }
  if (f.value[H_MULTIRATE] != nullptr) {
    const u8 n = f.length[H_MULTIRATE] < sizeof a.amr_configuration ? f.length[H_MULTIRATE] : u8(sizeof a.amr_configuration);
    std::memcpy(a.amr_configuration, f.value[H_MULTIRATE], n);
    s_rrm_Flags.valid_amr_config = 1;
  }
  tra1_3trace(RR_PROCESS, "HANDOVER COMMAND: cell on %u, channel type %u, %ssynchronised", v_rrm_HandoverArfcn,
              a.channel_description.channel_type, a.sync_ind == 0 ? "non-" : "");
}

void rrm56_33SaveChnModeModifyMessage(const u8* msg, u16 length) {
  Found f;
  walk(msg, length, 6, kModeModifyIes, 1, &f);
  s_rrm_Assign.channel_mode = msg[5];
  if (f.value[0] != nullptr) {
    const u8 n = f.length[0] < sizeof s_rrm_Assign.amr_configuration ? f.length[0] : u8(sizeof s_rrm_Assign.amr_configuration);
    std::memcpy(s_rrm_Assign.amr_configuration, f.value[0], n);
    s_rrm_Flags.valid_amr_config = 1;
  }
}

// ---- uplink RR messages ---------------------------------------------------------------------------
namespace {
void send_rr(const u8* msg, u8 length) {
  rrm50_01AllocMsgBuffer(u16(2 + length));
  u8* body = rrm_Body(p_rrm_OutFsmMsgPtr);
  body[0] = 0;
  body[1] = length;
  std::memcpy(body + 2, msg, length);
  rrm51_04PutMessageBuffer(L2M_PROCESS, DL_DATA_REQ);
}
void send_cause(u8 type, u8 cause) {
  const u8 msg[3] = {0x06, type, cause};
  send_rr(msg, 3);
}
}  // namespace

void rrm56_19CreAssignFailure(u8 cause) { send_cause(RRM_MT_ASSIGNMENT_FAILURE, cause); }
void rrm56_22CreHandoverFailure(u8 cause) { send_cause(RRM_MT_HANDOVER_FAILURE, cause); }

void rrm56_25CreRrStatus(u8 cause) {
  send_cause(RRM_MT_RR_STATUS, cause != 255 ? cause : v_rrm_RrCause);
  v_rrm_StatusToBeSend = 0;
}

void rrm56_20CreChannelModeModifyAck(const u8* desc3, u8 mode) {
  const u8 msg[6] = {0x06, RRM_MT_CHANNEL_MODE_MODIFY_ACK, desc3[0], desc3[1], desc3[2], mode};
  send_rr(msg, 6);
}

void rrm56_21CreCipherModeComplete(u8 withImeisv) {
  u8 msg[16] = {0x06, RRM_MT_CIPHERING_MODE_COMPLETE};
  u8 n = 2;
  if (withImeisv != 0) {
    u8 id[12] = {};
    guf5_1ReadImei(id, GUF_IDENTITY_IMEISV);
    if (id[0] != 0 && id[0] <= 9) {
      msg[n++] = 0x17;
      std::memcpy(msg + n, id, id[0] + 1u);
      n = u8(n + id[0] + 1);
    }
  }
  send_rr(msg, n);
}

void rrm56_52CreClassmarkChangeMessage() {
  u8 msg[2 + 4 + 2 + 32] = {0x06, RRM_MT_CLASSMARK_CHANGE, 3};
  lint01_21MsClassmark2(msg + 3);
  u8 n = 6;
  const u8 cm3 = lint01_22MsClassmark3(msg + n + 2, 32);
  if (cm3 != 0) {
    msg[n] = 0x20;
    msg[n + 1] = cm3;
    n = u8(n + 2 + cm3);
  }
  send_rr(msg, n);
}

// ---- MEASUREMENT REPORT --------------------------------------------------------------------------
namespace {
struct BitWriter {
  u8* out;
  u16 at;  // bits written
  void put(u32 value, u8 bits) {
    for (u8 i = bits; i > 0; --i) {
      if (((value >> (i - 1)) & 1) != 0) out[at / 8] = u8(out[at / 8] | 0x80 >> (at % 8));
      ++at;
    }
  }
};
}  // namespace

void rrm56_44InsertInMeasReport(u8* results16, u8 index, u8 rxlev, u8 freqIndex, u8 bsic) {
  BitWriter w{results16, u16(26 + 17 * index)};
  w.put(rxlev & 0x3F, 6);
  w.put(freqIndex & 0x1F, 5);
  w.put(bsic & 0x3F, 6);
}

u8 rrm56_23BuildMeasResults(const Ph_DediMeasInd_t& ind, u8 multibandReporting, u8* results16) {
  std::memset(results16, 0, 16);
  const T_radio_freq_no* ba = s_rrm_UnfilteredIdleBaCells;
  const u8 baUsed = s_rrm_IdleBaState.ba_ind;
  results16[0] = u8(baUsed << 7 | (ind.DtxUsed == 1 ? 0x40 : 0) | (ind.RxLevFull & 0x3F));
  if (ind.RxLevFull == 255 || ind.RxLevSub == 255 || ind.RxQualFull == 255 || ind.RxQualSub == 255) {
    results16[0] = u8(baUsed << 7 | (ind.DtxUsed == 1 ? 0x40 : 0));
    results16[1] = 0x40;  // MEAS-VALID: not valid
    results16[2] = 0x01;  // NO-NCELL-M 7: no neighbour information
    results16[3] = 0xC0;
    return 0;
  }
  results16[1] = u8(ind.RxLevSub & 0x3F);
  // The neighbours layer 1 measured with a BSIC, strongest first; with a multiband
  // configuration and MULTIBAND_REPORTING, the other bands' cells first.
  const bool multi = (v_rrm_ConfigFreqBand & RRM_CFG_MULTI) != 0 && multibandReporting != 0;
  const u8 servingBand = rrm64_06ArfcnInWhichBand(ind.Arfcn);
  const u8 count = ind.NbMeasNear < L1_NEAR_MAX ? ind.NbMeasNear : u8(L1_NEAR_MAX);
  u8 order[L1_NEAR_MAX];
  for (u8 i = 0; i < count; ++i) order[i] = i;
  auto other = [&](u8 i) { return rrm64_06ArfcnInWhichBand(ind.MeasNear[i].Arfcn) != servingBand; };
  auto before = [&](u8 a, u8 b) {
    if (multi && other(a) != other(b)) return other(a);
    return ind.MeasNear[a].RxLev > ind.MeasNear[b].RxLev;
  };
  for (u8 i = 1; i < count; ++i) {
    for (u8 j = i; j > 0 && before(order[j], order[j - 1]); --j) {
      const u8 x = order[j];
      order[j] = order[j - 1];
      order[j - 1] = x;
    }
  }
  u8 taken[L1_NEAR_MAX] = {};
  u8 reported = 0, otherBand = 0;
  for (u8 pass = 0; pass < 2; ++pass) {
    for (u8 k = 0; k < count && reported < 6; ++k) {
      const u8 i = order[k];
      if (taken[i] != 0) continue;
      const Measure_t& m = ind.MeasNear[i];
      u8 index = 0xFF;
      for (u8 b = 0; b < 32 && ba[b] != RRM_ARFCN_END; ++b) {
        if ((ba[b] & ~RRM_PCS_BIT) == m.Arfcn) index = b;
      }
      if (index == 0xFF || m.Spare >= 64) continue;
      if ((v_rrm_PlmnsPermitted >> (m.Spare >> 3) & 1) == 0) continue;
      if (other(i) && pass == 0 && multi && otherBand >= multibandReporting) continue;
      if (other(i) && (v_rrm_ConfigFreqBand & RRM_CFG_MULTI) == 0) continue;
      taken[i] = 1;
      if (other(i)) ++otherBand;
      rrm56_44InsertInMeasReport(results16, reported, m.RxLev, index, m.Spare);
      ++reported;
    }
  }
  results16[2] = u8((ind.RxQualFull & 7) << 4 | (ind.RxQualSub & 7) << 1 | (reported >> 2 & 1));
  results16[3] = u8(results16[3] | (reported & 3) << 6);
  return reported;
}

void rrm56_23CreMeasReport(const Ph_DediMeasInd_t& ind) {
  u8 msg[18] = {0x06, 0x15};
  rrm56_23BuildMeasResults(ind, 0, msg + 2);
  s_rrm_NMR[0] = 16;
  std::memcpy(s_rrm_NMR + 1, msg + 2, 16);
  rrm50_01AllocMsgBuffer(2 + sizeof msg);
  u8* body = rrm_Body(p_rrm_OutFsmMsgPtr);
  body[0] = 0;
  body[1] = sizeof msg;
  std::memcpy(body + 2, msg, sizeof msg);
  rrm51_04PutMessageBuffer(L2M_PROCESS, DL_UNIT_DATA_REQ);
}

// ---- towards MM and the user interface -----------------------------------------------------------
namespace {
void to_mm(t_OperationType op) {
  t_MsgHeader* m = p_rrm_OutFsmMsgPtr;
  p_rrm_OutFsmMsgPtr = nullptr;
  m->s_Transmitter = RR_PROCESS;
  as01_03sendMsgASToNAS(op, m);
}
}  // namespace

void rrm54_02CreRrAbortInd(u8 cause) {
  rrm50_02AllocMsgBufferNoExtraHeader(12);
  reinterpret_cast<u8*>(p_rrm_OutFsmMsgPtr)[8] = cause;
  rrm51_09StartTimer(RRM_T_ESCAPE_LRO);
  to_mm(RR_ABORT_IND);
  tra1_3trace(RR_PROCESS, "RR_ABORT_IND cause %u", cause);
}

void rrm54_29CreRrAbortCnf() {
  rrm50_02AllocMsgBufferNoExtraHeader(12);
  u8* m = reinterpret_cast<u8*>(p_rrm_OutFsmMsgPtr);
  m[8] = v_rrm_PSI_1_13_RECEIPT == 0 && s_rrm_Flags.decode_full_bcch ? 0 : 1;
  m[9] = v_rrm_GprsResumptionStatus;
  v_rrm_GprsResumptionStatus = 1;
  to_mm(RR_ABORT_CNF);
}

void rrm54_11CreRrSyncInd(u8 syncId) {
  rrm50_02AllocMsgBufferNoExtraHeader(12);
  u8* m = reinterpret_cast<u8*>(p_rrm_OutFsmMsgPtr);
  m[8] = syncId;
  m[9] = s_rrm_Assign.channel_description.channel_type;
  m[10] = s_rrm_Assign.channel_mode;
  to_mm(RR_SYNC_IND);
}

void rrm54_20SendRrDataInd(const u8* msg, u8 length) {
  auto* pdu = static_cast<u8*>(RtkGetMemory(length != 0 ? length : 1));
  std::memcpy(pdu, msg, length);
  rrm50_02AllocMsgBufferNoExtraHeader(u16(20 + as03_01GetTraceLength(RR_DATA_IND, length)));
  u8* m = reinterpret_cast<u8*>(p_rrm_OutFsmMsgPtr);
  const u32 addr = bus_addr(pdu);
  for (u8 i = 0; i < 4; ++i) m[8 + i] = u8(addr >> (8 * i));
  m[12] = length;
  m[13] = 0;
  m[14] = 0;
  m[15] = 0;
  m[16] = s_rrm_Flags.ciphering_mode;
  to_mm(RR_DATA_IND);
}

void rrm55_04SendCiphIndToMMI(u8 value) {
  rrm50_01AllocMsgBuffer(4);
  u8* b = rrm_Body(p_rrm_OutFsmMsgPtr);
  b[0] = value;
  b[1] = b[2] = b[3] = 0;
  rrm51_04PutMessageBuffer(SPP_PROCESS, SPP_RR_CIPHER_IND);
}

// ---- the ciphering key ---------------------------------------------------------------------------
namespace {
// The key travels in MM's parameters (both domains), in the ciphering request to layer 1 and
// in a dedicated request that starts ciphering.
constexpr u8 kStartCiphering[] = {1};
constexpr t_tra_HiddenBody a_rrm_HiddenBodies[] = {
    {RR_NEW_CS_PARAM_REQ, 0, 0, nullptr},
    {RR_NEW_PS_PARAM_REQ, 0, 0, nullptr},
    {PH_CIPHERING_REQ, 0, 0, nullptr},
    {PH_DEDICATED_REQ, u8(sizeof(t_MsgHeader) + offsetof(Ph_DedicatedReq_t, CiphMode)), 1, kStartCiphering},
};
}  // namespace

void rrm_RegisterHiddenBodies() {
  tra_RegisterHiddenBodies(a_rrm_HiddenBodies, sizeof a_rrm_HiddenBodies / sizeof a_rrm_HiddenBodies[0]);
}

void rrm54_KeepCsParams(const u8* m, u16 length) {
  if (length < 26) return;
  std::memcpy(a_rrm_Kc, m + 8, sizeof a_rrm_Kc);
  v_rrm_EncryptKeySequence = u8(m[25] & 7);
}
