// RR connection establishment, the routines (see rrm_access.h): the establishment cause of
// MM's first request, the RACH control of the serving cell, the request references of the
// channel requests, the matching and decoding of IMMEDIATE ASSIGNMENT (EXTENDED, REJECT)
// and the PAGING RESPONSE. Runs in RR's task.
//
// Every CCCH block is network input: each field is read inside the 23-octet block, and a
// block too short for what it announces is not for the handset.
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
#include "rrm_cells.h"
#include "rrm_frame.h"
#include "rrm_l1req.h"
#include "rrm_lists.h"
#include "rrm_states.h"
#include "rrm_sysinfo.h"
#include "trace/trace.h"

T_access_data s_rrm_Access;
T_assign_data s_rrm_Assign;
u8 v_rrm_CmServiceType = 255;
u8 v_rrm_MaxRetrans;
u8 v_rrm_TxInteger;
u8 v_rrm_MaxRetransLevel;
u8 v_rrm_SendStateModulo = 1;
u8 v_rrm_LastEstabChannelType;
u8 v_rrm_EncryptKeySequence = 7;
u8 v_rrm_CellChInProgress;
const u8 a_rrm_ConvMaxRetrans[4] = {1, 2, 4, 7};

namespace {

constexpr u8 kBlock = RRM_SI_BLOCK;
constexpr u8 kHalfRate = GUF_CODEC_HR1 | GUF_CODEC_AMR_HR;
constexpr u8 kImmAss = 0x3F, kImmAssExt = 0x39, kImmAssRej = 0x3A;

void send_to_mm(t_OperationType op) {
  t_MsgHeader* m = p_rrm_OutFsmMsgPtr;
  p_rrm_OutFsmMsgPtr = nullptr;
  m->s_Transmitter = RR_PROCESS;
  as01_03sendMsgASToNAS(op, m);
}

void set_cause(u16 reason, u8 randomSize, u8 cmType) {
  s_rrm_Access.establish_reason = reason;
  s_rrm_Access.random_size = randomSize;
  v_rrm_CmServiceType = cmType;
}


}  // namespace

// ---- establishment cause ------------------------------------------------------------------------
void rrm56_56SaveEstablishReasonFromMM(const u8* m, u16 length) {
  if (length < 24 || m[15] != 5) return;  // only MM's messages give a cause
  const u8 service = m[16];
  const u8 call = m[17];
  const bool neci = v_rrm_Neci != 0;
  const bool hr = guf5_17IsCodecSupported(kHalfRate);
  switch (service) {
    case 17: neci ? set_cause(0x10, 4, 255) : set_cause(0xE0, 5, 255); break;
    case 18: set_cause(0x00, neci ? 4 : 5, 255); break;
    case 19:
      if (neci && hr && v_rrm_LastEstabChannelType == RRM_CH_TCHH) {
        set_cause(0x68, 2, 255);
      } else {
        set_cause(0xC0, 5, 255);
      }
      break;
    case 20: set_cause(RRM_EST_EMERGENCY, 5, 20); break;
    case 21:
      if (neci && hr) {
        if (call == 0) {
          set_cause(0x40, 4, 21);
        } else if (call == 3) {
          set_cause(0x50, 4, 21);
        } else if (call == 1) {
          set_cause(0xE0, 5, 21);
        } else {
          rrm_Defense(0x0C383801);
        }
      } else if (call == 2 || (!neci && call >= 4)) {
        rrm_Defense(neci ? 0x0C383803 : 0x0C383802);
      } else {
        set_cause(0xE0, 5, 21);
      }
      break;
    case 22: neci ? set_cause(0x10, 4, 22) : set_cause(0xE0, 5, 22); break;
    default: rrm_Defense(0x0C383800u + service); break;
  }
}

void rrm59_11RachData(const u8* rach) {
  v_rrm_MaxRetrans = u8(rach[0] >> 6);
  v_rrm_TxInteger = u8((rach[0] >> 2) & 0x0F);
  T_cell_info* cell = p_rrm_CampedCellPtr;
  if (cell == nullptr) return;
  const u8 barred = (rach[0] & 0x02) != 0 ? 1 : 0;
  if (barred != 0 && cell->v_CellBarred == 0) rrm_Defense(0x0C3B0B00);
  cell->v_CellBarred = barred;
  cell->v_EcPermitted = (rach[1] & 0x04) != 0 ? 1 : 0;
  cell->acc15_barred = (rach[1] & 0x80) != 0 ? 1 : 0;
  v_rrm_AccessControlClass = u16(rach[1] << 8 | rach[2]);
}

// ---- request references ---------------------------------------------------------------------------
void rrm59_StoreRequest(u8 ra, u32 fn) {
  u8* r = s_rrm_Access.request_reference[s_rrm_Access.ra_retrans_counter % 3];
  const u8 t1 = u8((fn / 1326) % 32);
  const u8 t3 = u8(fn % 51);
  const u8 t2 = u8(fn % 26);
  r[0] = ra;
  r[1] = u8(t1 << 3 | t3 >> 3);
  r[2] = u8((t3 & 7) << 5 | t2);
  if (s_rrm_Access.ra_retrans_counter < 255) ++s_rrm_Access.ra_retrans_counter;
}

u8 rrm59_02CompareReqReference(const u8* reference) {
  const u8 n = s_rrm_Access.ra_retrans_counter < 3 ? s_rrm_Access.ra_retrans_counter : 3;
  for (u8 i = 0; i < n; ++i) {
    if (std::memcmp(s_rrm_Access.request_reference[i], reference, 3) == 0) return 1;
  }
  return 0;
}

// ---- assignments ----------------------------------------------------------------------------------

u8 rrm56_55SaveImmAssCmdMessage(const u8* block, const u8* desc, u8 ta, u8 maAt, u8 blockLength) {
  T_assign_data& a = s_rrm_Assign;
  if (!rrm56_15ConvChannelDesc(desc, &a.channel_description)) return 0;
  if (maAt >= blockLength || maAt + 1u + block[maAt] > blockLength) return 0;
  const u8 maLength = block[maAt];
  a.timing_advance = u8(ta & 0x3F);
  a.txpwr = p_rrm_CampedCellPtr != nullptr ? u8(p_rrm_CampedCellPtr->ms_txpwr_max_cch & 0x1F) : 0;
  a.channel_mode = 0;
  a.ho_access = 0;
  a.sync_ind = 4;
  a.ciph_mode = 2;
  a.before_channel_present = 0;
  if (a.channel_description.hopping_chan != 0) {
    rrm56_17ConvMobileAllocation(block + maAt + 1, maLength, nullptr, &a.ma);
  } else {
    a.ma = T_mobile_alloc{};
    a.ma.rf_chan_cnt = 1;
    a.ma.rf_chan_no[0] = a.channel_description.arfcn;
    a.ma.frequency_band = rrm64_06ArfcnInWhichBand(a.channel_description.arfcn);
  }
  const u8 at = u8(maAt + 1 + maLength);
  a.starting_time = T_starting_time{};
  if (at + 3u <= blockLength && block[at] == 0x7C) {
    a.starting_time.start_time_present = 1;
    a.starting_time.n32 = u8(block[at + 1] >> 3);
    a.starting_time.n51 = u8((block[at + 1] & 7) << 3 | block[at + 2] >> 5);
    a.starting_time.n26 = u8(block[at + 2] & 0x1F);
  }
  a.before_channel_desc = a.channel_description;
  a.before_channel_desc.maio = 255;
  return 1;
}

u8 rrm59_01CheckComplete() {
  const T_assign_data& a = s_rrm_Assign;
  if (a.channel_description.hopping_chan != 0) {
    if (a.ma.rf_chan_cnt == 0) return 0;
    const u8 band = rrm64_06ArfcnInWhichBand(a.ma.rf_chan_no[0]);
    for (u8 i = 0; i < a.ma.rf_chan_cnt; ++i) {
      if (rrm64_06ArfcnInWhichBand(a.ma.rf_chan_no[i]) != band || band == RRM_BAND_NONE) return 0;
    }
    return 1;
  }
  return rrm56_61ArfcnIsAllowed(a.channel_description.arfcn);
}

u8 rrm56_28ImmediateAssignForUs(const u8* b) {
  if (b[1] != 0x06) return 0;
  const u8 length = kBlock;
  u8 found = 0;
  switch (b[2]) {
    case kImmAss:
      if ((b[3] & 0x10) != 0) return 0;  // a packet uplink assignment
      if (rrm59_02CompareReqReference(b + 7) == 0) return 0;
      found = rrm56_55SaveImmAssCmdMessage(b, b + 4, b[10], 11, length) != 0 && rrm59_01CheckComplete() != 0;
      if (found != 0) v_rrm_CellChInProgress = 0;
      break;
    case kImmAssExt:
      if (rrm59_02CompareReqReference(b + 7) != 0) {
        found = rrm56_55SaveImmAssCmdMessage(b, b + 4, b[10], 18, length);
      } else if (rrm59_02CompareReqReference(b + 14) != 0) {
        found = rrm56_55SaveImmAssCmdMessage(b, b + 11, b[17], 18, length);
      }
      if (found != 0) found = rrm59_01CheckComplete();
      s_rrm_Assign.before_channel_desc.maio = 255;
      break;
    case kImmAssRej:
      if (s_rrm_Flags.assign_rej_received) return 0;
      for (u8 k = 4; k > 0; --k) {
        const u8* ref = b + 4 + 4 * (k - 1);
        if (rrm59_02CompareReqReference(ref) != 0) {
          v_rrm_WaitIndicationTime = ref[3];
          s_rrm_Flags.assign_rej_received = 1;
          found = 1;
          break;
        }
      }
      break;
    default: return 0;
  }
  if (found != 0) v_rrm_MaxRetransLevel = 255;
  return found;
}

u8 rrm59_07PagingPerformed() {
  const u16 r = s_rrm_Access.establish_reason;
  return r == 17 || r == 32 || r == 48 || r == 128 ? 1 : 0;
}

// ---- PAGING RESPONSE -------------------------------------------------------------------------------
void rrm56_24CrePagingResponseMsg() {
  v_rrm_SendStateModulo = rrm53_MscRelease();
  // The classmark describes the band of the assigned channel.
  v_lint_FreqBandInUse = s_rrm_Assign.ma.rf_chan_cnt != 0 ? rrm64_06ArfcnInWhichBand(s_rrm_Assign.ma.rf_chan_no[0])
                                                          : v_rrm_FreqBandInCell;
  u8 msg[3 + 4 + 10];
  u8 n = 0;
  msg[n++] = 0x06;
  msg[n++] = 0x27;
  msg[n++] = u8(v_rrm_EncryptKeySequence & 7);
  lint01_21MsClassmark2(msg + n);
  n = u8(n + 4);
  const T_ms_identity& id = v_rrm_MsIdentity;
  if (id.tmsi != 0xFFFFFFFFu && s_rrm_Flags.tmsi_used) {
    msg[n++] = 5;
    msg[n++] = 0xF4;
    for (u8 i = 0; i < 4; ++i) msg[n++] = u8(id.tmsi >> (24 - 8 * i));
  } else {
    const u8 len = id.imsi_length <= 8 ? id.imsi_length : 8;
    msg[n++] = len;
    std::memcpy(msg + n, id.imsi, len);
    n = u8(n + len);
  }
  rrm53_EstablishWith(msg, n);
  tra1_3trace(RR_PROCESS, "PAGING RESPONSE (%u octets) on channel type %u", n, s_rrm_Assign.channel_description.channel_type);
}

// ---- messages to MM ---------------------------------------------------------------------------------
void rrm54_10CreRrRelInd(u8 reason, u8 cnDomain, u8 waitActInd) {
  rrm50_02AllocMsgBufferNoExtraHeader(12);
  u8* m = reinterpret_cast<u8*>(p_rrm_OutFsmMsgPtr);
  m[8] = reason;
  m[9] = 1;  // GPRS resumption
  m[10] = cnDomain;
  m[11] = waitActInd;
  send_to_mm(RR_RELEASE_IND);
  tra1_3trace(RR_PROCESS, "RR_RELEASE_IND reason %u", reason);
}
