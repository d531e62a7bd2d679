// The call supervisor SPC: call records, the shared operations (audio, communication start
// and end, call id list status), emergency numbers and redial advice, the outgoing and
// incoming call, the release, and the state tables (see supervisor/spc.h).
#include <cstring>

#include "audio/gaudio.h"
#include "audio/gaudio_session.h"
#include "env/env.h"
#include "hwlayer/mel.h"
#include "init/defense.h"
#include "mm/guf.h"
#include "mmi_core/lk_oem.h"
#include "sim/sap.h"
#include "sps/sps_grammar.h"
#include "spc_internal.h"
#include "supervisor/appi_ops.h"
#include "supervisor/acc.h"
#include "supervisor/rap.h"
#include "supervisor/spe.h"
#include "supervisor/spn.h"
#include "supervisor/upv.h"
#include "supervisor/upv_files.h"
#include "trace/trace.h"

// ---- data -----------------------------------------------------------------------------------------------
t_spc_Call* p_spc_Call[SPC_MAX_CALLS];
t_spc_Indicators s_spc_Indicators;
u8 v_spc_CallInstance;
u8 v_spc_CurrentCallAttempt;
u8 v_spc_MaxRepeatAttempts;
u8 v_spc_sim_out;
u8 a_spc_EmergencyNumber[8][3];
u8 v_spc_AudioStatus;
u32 v_spc_SessionId;
t_upv_RcvObject s_spc_TransmitProcessInfo;
u8 v_spc_CallDeflectionCauseSelect;
u8 v_spc_CallDeflectionCause;

namespace {

constexpr u8 kModule = 0x65;
constexpr u8 kIdxEcc = 42;
constexpr u32 kSetupParamsMax = 165;  // CALL SETUP REQ's parameter area

t_spc_AppiMoSetupReq* p_spc_MoCallSetupParamSave;
u8 v_spc_SimConfigMode;  // 0 none, 1 SIM present, 2 no SIM
u8 v_spc_BCResponseExpected;
u8 v_spc_BcAck;
u8 v_spc_BcRjtCauseSelect;
u8 v_spc_BcRjtCause;
t_upv_BcList* p_spc_BcListSetupInd;
t_upv_BcList* p_spc_BcListSetupRsp;
struct t_spc_CallDiscDesc {
  u8 v_Instance;
  u8 v_CauseSelect;
  u8 v_Cause;
};
t_spc_CallDiscDesc a_spc_DiscCause[2];
u8 v_spc_DisconnectReqFromMmi;
u8 v_spc_AccDisconnectCause;
u8 v_spc_TTY_running;
u8 v_spc_DelayOnOpenAudio;
u8 v_spc_DelayOnOpenAudio2;
u8 v_spc_Instance;
u8 v_spc_Instance2;
t_guf_DecodeTable s_spc_Decode;

// The automatic-redial rules: {call-control cause, repeats}, and the waits by attempt.
struct t_spc_RepeatRow {
  u8 v_Cause;
  u8 v_MaxRepeat;
};
constexpr t_spc_RepeatRow a_spc_RepeatCallAttempt[] = {
    {17, 10}, {18, 10}, {19, 10}, {27, 10}, {34, 10}, {41, 10}, {42, 10},
    {44, 10}, {47, 10}, {1, 1},   {3, 1},   {22, 1},  {28, 1},  {38, 1},
};
constexpr u8 a_spc_RepeatCallPattern[10] = {5, 60, 60, 60, 180, 180, 180, 180, 180, 180};

template <class T>
T* received(const t_FsmObject* obj) {
  return reinterpret_cast<T*>(obj->u_ReceivedObj.p_MessageAddress);
}

const t_MsgHeader* message(const t_FsmObject* obj) { return obj->u_ReceivedObj.p_MessageAddress; }

// A parameter of the decoded primitive: a byte, or 0 when absent.
u8 param_byte(u8 index) {
  const u8* p = guf3_3CapiGetParameter(index, &s_spc_Decode);
  return p != nullptr ? p[0] : 0;
}
bool decode(const t_FsmObject* obj) {
  return guf3_1CapiDecodeMsg(message(obj)->v_OperationType, message(obj), &s_spc_Decode);
}

// ---- the parameter area of a primitive, bounded ------------------------------------------------------------
struct t_spc_Params {
  u8 a_Bytes[kSetupParamsMax];
  u32 v_Length = 0;
  bool v_Overflow = false;
  void put(u8 b) {
    if (v_Length >= sizeof a_Bytes) {
      v_Overflow = true;
      return;
    }
    a_Bytes[v_Length++] = b;
  }
  void put(const u8* p, u32 n) {
    for (u32 i = 0; i < n; ++i) put(p[i]);
  }
  // A parameter {length, bytes} (length 0: absent).
  void element(const u8* p, u8 n) {
    put(n);
    put(p, n);
  }
};

bool bearer_empty(const t_upv_Bc& bc) { return bc.v_Length == 0 || bc.v_Length == 0xFF; }

// The list coding: L, then 1 and one element, or 2, the repeat indicator and two.
void put_list(t_spc_Params& out, u8 repeat, u8 len1, const u8* c1, u8 max1, u8 len2, const u8* c2, u8 max2) {
  if (len1 == 0xFF) len1 = 0;
  if (len2 == 0xFF) len2 = 0;
  if (len1 > max1) len1 = max1;
  if (len2 > max2) len2 = max2;
  if (len1 == 0) {
    out.put(0);
    return;
  }
  if (len2 == 0) {
    out.put(u8(len1 + 2));
    out.put(1);
    out.element(c1, len1);
    return;
  }
  out.put(u8(len1 + len2 + 4));
  out.put(2);
  out.put(repeat);
  out.element(c1, len1);
  out.element(c2, len2);
}

void put_bc_list(t_spc_Params& out, const t_upv_BcList& l) {
  put_list(out, l.v_RepeatIndicator, l.s_BcList1.v_Length, l.s_BcList1.a_Contents, 15, l.s_BcList2.v_Length,
           l.s_BcList2.a_Contents, 15);
}

// A list parameter back to a bearer list (the repeat indicator kept as received).
void get_bc_list(const u8* p, t_upv_BcList* l) {
  std::memset(l, 0, sizeof *l);
  l->s_BcList1.v_Length = 0;
  if (p == nullptr || p[0] < 2) return;
  const u8 total = p[0];
  const u8* q = p + 1;
  const u8 count = q[0];
  u32 at = 1;
  if (count == 2) l->v_RepeatIndicator = q[at++];
  t_upv_Bc* to[2] = {&l->s_BcList1, &l->s_BcList2};
  for (u8 e = 0; e < count && e < 2 && at < total; ++e) {
    const u8 n = q[at];
    const u8 take = n <= sizeof to[e]->a_Contents ? n : sizeof to[e]->a_Contents;
    if (at + 1u + n > total) break;
    to[e]->v_Length = take;
    std::memcpy(to[e]->a_Contents, q + at + 1, take);
    at += 1u + n;
  }
}

}  // namespace

// ---- records ------------------------------------------------------------------------------------------------
t_spc_Call* spc_Call(u8 instance) { return instance < SPC_MAX_CALLS ? p_spc_Call[instance] : nullptr; }

u8 spc_FindByTi(u8 ti) {
  for (u8 i = 0; i < SPC_MAX_CALLS; ++i) {
    if (p_spc_Call[i] != nullptr && p_spc_Call[i]->v_Ti == ti) return i;
  }
  return SPC_NO_INSTANCE;
}

u8 spc_FindByCallId(u8 call_id) {
  if (call_id == 0) return SPC_NO_INSTANCE;
  for (u8 i = 0; i < SPC_MAX_CALLS; ++i) {
    if (p_spc_Call[i] != nullptr && p_spc_Call[i]->v_CallId == call_id) return i;
  }
  return SPC_NO_INSTANCE;
}

u8 spc_RecordCount() {
  u8 n = 0;
  for (t_spc_Call* c : p_spc_Call) n = u8(n + (c != nullptr ? 1 : 0));
  return n;
}

void spc_ReportNonFatal(u32 code) { din3_0GeneralDefense(DIN_NON_FATAL, code, 0, 0); }

namespace {

u8 spc3_43CreateInstance() {
  for (u8 i = 0; i < SPC_MAX_CALLS; ++i) {
    if (p_spc_Call[i] != nullptr) continue;
    auto* c = static_cast<t_spc_Call*>(RtkGetMemory(sizeof(t_spc_Call)));
    std::memset(c, 0, sizeof *c);
    c->v_Ti = 255;
    c->v_SpeechCall = 1;
    c->s_BearerInfo.v_RepeatIndicator = 255;
    c->s_CallSetupProcessInfo.v_ProcessName = 255;
    p_spc_Call[i] = c;
    return i;
  }
  return SPC_NO_INSTANCE;
}

void spc3_49KillInstance(u8 instance) {
  t_spc_Call* c = spc_Call(instance);
  if (c == nullptr) return;
  spc3_30DeleteCdurTimer(instance);
  RtkReleaseMemory(c);
  p_spc_Call[instance] = nullptr;
  if (spc_RecordCount() == 0) {
    s_spc_Indicators.v_SwapIndicator = 0;
    s_spc_Indicators.v_SwapStatus = 0;
    s_spc_Indicators.v_EctIndicator = 0;
    s_spc_Indicators.v_MptyIndicator = 0xFF;
  }
}

// The lowest call id 1..7 that no record holds.
u8 free_call_id() {
  for (u8 id = 1; id <= SPC_MAX_CALLS; ++id) {
    if (spc_FindByCallId(id) == SPC_NO_INSTANCE) return id;
  }
  return 0;
}

bool setup_in_progress(u8 state) { return state >= 1 && state <= 10; }

bool spc3_45IsSetupProcessing() {
  for (t_spc_Call* c : p_spc_Call) {
    if (c != nullptr && setup_in_progress(c->v_CallState)) return true;
  }
  return false;
}

bool any_connected() {
  for (t_spc_Call* c : p_spc_Call) {
    if (c != nullptr && c->v_CallConnected != 0) return true;
  }
  return false;
}

bool mo_pending() { return v_spc_CallInstance != SPC_NO_INSTANCE; }

}  // namespace

// ---- sending -------------------------------------------------------------------------------------------------
void spc_ToSender(t_OperationType op, void* msg) {
  rap1_01SendAppiMessage(SPC_PROCESS, 0, s_spc_TransmitProcessInfo.v_ProcessName,
                         s_spc_TransmitProcessInfo.v_ProcessInst, op, msg);
}

void spc_ToRequester(u8 instance, t_OperationType op, void* msg) {
  t_spc_Call* c = spc_Call(instance);
  if (c != nullptr) s_spc_TransmitProcessInfo = c->s_TransmitProcessInfo;
  spc_ToSender(op, msg);
}

void spc3_01SendMsgAppiInd(t_OperationType op, void* msg, u8 instance) {
  t_spc_Call* c = spc_Call(instance);
  if (c != nullptr && c->s_CallSetupProcessInfo.v_ProcessName == SPC_DCM_PROCESS &&
      (op == APPI_CALL_ASYNC_DISCONNECT_IND || op == APPI_CALL_MO_CONNECT_IND)) {
    const u32 size = static_cast<const t_MsgHeader*>(msg)->v_Length;
    void* copy = RtkGetMemory(size);
    std::memcpy(copy, msg, size);
    rap1_01SendAppiMessage(SPC_PROCESS, 0, SPC_DCM_PROCESS, c->s_CallSetupProcessInfo.v_ProcessInst, op, copy);
  }
  rap1_01SendAppiMessage(SPC_PROCESS, 0, SPC_MMI_PROCESS, 0, op, msg);
}

void spc_SendPrimitive(t_OperationType op, const u8* params, u32 length) {
  auto* m = static_cast<u8*>(RtkGetMemory(u32(sizeof(t_MsgHeader)) + length));
  if (length != 0) std::memcpy(m + sizeof(t_MsgHeader), params, length);
  Rtk05_2SendMsgToProcess(SPC_PROCESS, SPC_CMR_PROCESS, op, reinterpret_cast<t_MsgHeader*>(m));
}

void spc_SendDisconnectReq(u8 ti, u8 select, u8 cause) {
  const u8 p[] = {ti, select, cause};
  spc_SendPrimitive(CALL_DISCONNECT_REQ, p, sizeof p);
}

// ---- call id list status -------------------------------------------------------------------------------------
void spc2_93SetCallIdListStatus(u8* list) {
  std::memset(list, 0, SPC_MAX_CALLS);
  for (const t_spc_Call* c : p_spc_Call) {
    if (c == nullptr || c->v_CallId < 1 || c->v_CallId > SPC_MAX_CALLS) continue;
    u8 s = 0;
    if (c->v_CallState == 9 || c->v_CallState == 10) {
      s = 0x01;
    } else if (c->v_CallState == 11) {
      if (c->v_HoldState == 1 || c->v_HoldState == 3) {
        s = 0x10;
      } else {
        s = c->v_HoldState == 0 ? 0x02 : 0x04;
        if (c->v_MptyState > 1) s |= 0x08;
      }
    } else if (c->v_CallState > 11) {
      s = 0x10;
    }
    if (c->v_LineId != 0) s |= 0x80;
    list[c->v_CallId - 1] = s;
  }
}

void spc2_99SetCallIdListStatusExtended(u16* list) {
  u8 base[SPC_MAX_CALLS];
  spc2_93SetCallIdListStatus(base);
  for (u8 i = 0; i < SPC_MAX_CALLS; ++i) list[i] = base[i];
  for (const t_spc_Call* c : p_spc_Call) {
    if (c == nullptr || c->v_CallId < 1 || c->v_CallId > SPC_MAX_CALLS) continue;
    u16 s = list[c->v_CallId - 1];
    if (c->v_Ti != 255 && c->v_Ti > 6) s |= 0x20;
    if (c->v_CallState == 7 || c->v_CallState == 8) s = u16((s & ~0x10) | 0x200);
    if (c->v_CallState >= 1 && c->v_CallState <= 4) s = u16((s & ~0x10) | 0x100);
    if (c->v_CallState == 6) s = u16((s & ~0x10) | 0x40);
    if (c->v_EmergencyCall == 0) {
      const t_upv_BcList& b = c->s_BearerInfo;
      if (b.v_RepeatIndicator != 0 && b.v_RepeatIndicator != 255) {
        s |= 0x3C00;
      } else if (!bearer_empty(b.s_BcList1)) {
        switch (b.s_BcList1.a_Contents[0] & 0x07) {
          case 0:
          case 6: break;
          case 2: s |= 0x800; break;
          case 3: s |= 0xC00; break;
          default: s |= 0x3C00; break;
        }
      }
    }
    list[c->v_CallId - 1] = s;
  }
}

u32 spc3_100GetSpcSessionId() { return v_spc_SessionId; }

// ---- audio ---------------------------------------------------------------------------------------------------
namespace {
constexpr s32 kAllSessions = -1;
constexpr u16 kNvUiBlock = 29;

void set_volume() {
  u8 block[12] = {};
  lkoem21_ReadNvBlock(kNvUiBlock, block, 0);
  gaudio5_2VolumeControl(s32(v_spc_SessionId), 1, block[5], block[5]);
}
}  // namespace

void spc3_02SwitchAudioReq(u8 instance, u8 reason, u8 open) {
  t_spc_Call* c = spc_Call(instance);
  bool done = false;
  if (reason == 0x10 || reason == 0x12) {
    if (c == nullptr || c->v_SpeechCall == 0) return;
    if (v_spc_AudioStatus == 0) {
      if (v_spc_TTY_running == 0 && c->v_CtmIndication == 1) {
        gaudio5_1AudioAlgorithm(kAllSessions, 0, 1, 2);
        v_spc_TTY_running = 1;
      }
      // A full-duplex speech session: microphone and speaker on.
      t_gaudio_SessionDescriptor request = {};
      request.v_AudioType = GAUDIO_AUDIO_TYPE_CALL;
      request.v_AudioPath = GAUDIO_AUDIO_PATH_VOICE;
      request.v_MicroStatus = 1;
      request.v_SpeakerStatus = 1;
      const u8 rc = gaudio2_0OpenSession(&request, &v_spc_SessionId);
      if (rc != GAUDIO_OK) tra1_3trace(SPC_PROCESS, "audio session not opened: %u", unsigned(rc));
      if ((DeviceState & 0x2) != 0) {
        hmel6_32ExtSpeakerOn();
      } else {
        gaudio5_9DefaultOrganSetting();
      }
      set_volume();
      if (open == 1) {
        gaudio5_0ControlAudioPath(s32(v_spc_SessionId), nullptr, GAUDIO_SET_USER_MICRO, nullptr);
        v_spc_AudioStatus = 3;
      } else {
        v_spc_AudioStatus = 2;
      }
      done = true;
    } else if (v_spc_AudioStatus == 1) {
      gaudio5_0ControlAudioPath(s32(v_spc_SessionId), nullptr, GAUDIO_UNMUTE, nullptr);
      v_spc_AudioStatus = 3;
      done = true;
    } else if (v_spc_AudioStatus == 2 && open == 1) {
      gaudio5_0ControlAudioPath(s32(v_spc_SessionId), nullptr, GAUDIO_SET_USER_MICRO, nullptr);
      set_volume();
      v_spc_AudioStatus = 3;
      done = true;
    }
  } else if (reason == 0x13) {
    if (v_spc_AudioStatus != 0) {
      gaudio5_0ControlAudioPath(s32(v_spc_SessionId), nullptr, GAUDIO_MUTE, nullptr);
      v_spc_AudioStatus = 1;
      done = true;
    }
  } else if (v_spc_AudioStatus != 0) {
    const s32 rc = gaudio2_1CloseSession(v_spc_SessionId);
    if (rc != 0) tra1_3trace(SPC_PROCESS, "audio session %u not closed: %d", unsigned(v_spc_SessionId), int(rc));
    v_spc_AudioStatus = 0;
    done = true;
  }
  if (!done) return;
  auto* n = upv0_3NewMessage<t_spc_AppiNotification>();
  n->v_CallId = c != nullptr ? c->v_CallId : 0;
  n->v_NotificationId = reason;
  n->v_AudioSessionId = v_spc_SessionId;
  spc3_01SendMsgAppiInd(APPI_CALL_NOTIFICATION_IND, n, instance);
}

// ---- communication start and end ------------------------------------------------------------------------------
namespace {
void spc1_101CommunicationStarted() {
  const u8 n = spc_RecordCount();
  if (any_connected() || !(n == 1 || (n == 2 && mo_pending()))) return;
  Rtk05_2SendMsgToProcess(SPC_PROCESS, SPC_ENV_PROCESS, MOBI_ENV_COM_START_REQ,
                          static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader))));
  rap1_01SendAppiMessage(SPC_PROCESS, 0, SPC_MMI_PROCESS, 0, APPI_CALL_COM_START_IND,
                         upv0_3NewMessage<t_upv_AppiMsgHeader>());
}

void spc1_102CommunicationEnded(u8 select, u8 cause) {
  const u8 n = spc_RecordCount();
  if (!(n == 1 || (n == 2 && mo_pending()))) return;
  Rtk05_2SendMsgToProcess(SPC_PROCESS, SPC_ENV_PROCESS, MOBI_ENV_COM_END_REQ,
                          static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader))));
  auto* m = upv0_3NewMessage<t_spc_AppiComEndInd>();
  m->v_CauseSelect = select;
  m->v_Cause = cause;
  rap1_01SendAppiMessage(SPC_PROCESS, 0, SPC_MMI_PROCESS, 0, APPI_CALL_COM_END_IND, m);
  if (v_spc_TTY_running != 0) {
    gaudio5_1AudioAlgorithm(kAllSessions, 0, 0, 2);
    v_spc_TTY_running = 0;
  }
}
}  // namespace

// ---- emergency numbers ---------------------------------------------------------------------------------------
namespace {
constexpr u16 kMccUk = 0x32F4, kMccIreland = 0x72F4, kMccIreland2 = 0x72F2, kMccNetherlands = 0x02F4;

void entry_text(u8 e, char* out) { upv3_2BcdToStr(a_spc_EmergencyNumber[e], 3, out, 6); }

void set_entry(u8 e, const char* digits) {
  upv3_3StrToBcd(digits, a_spc_EmergencyNumber[e], 3);
}

bool passed_over(const char* entry) { return std::strcmp(entry, "118") == 0 && spn1_141GetVisitedMcc() == kMccNetherlands; }

bool uk_999(const char* number) {
  if (v_spc_sim_out != 0 || std::strcmp(number, "999") != 0) return false;
  const u16 mcc = spn1_141GetVisitedMcc();
  return mcc == kMccUk || mcc == kMccIreland || mcc == kMccIreland2;
}
}  // namespace

u8 spc3_09CheckEmergencyNumber(t_ProcessName process, const t_upv_PhoneNumber* number, u8 command) {
  char text[sizeof number->a_PhoneNumber + 1] = {};
  std::memcpy(text, number->a_PhoneNumber, sizeof number->a_PhoneNumber);
  if (process == SPC_STK_PROCESS || command == 4) return std::strcmp(text, "112") == 0 ? 1 : 0;
  if (uk_999(text)) return 1;
  if (text[0] == 0) return 0;
  for (u8 e = 0; e < 8; ++e) {
    if (a_spc_EmergencyNumber[e][0] == 0xFF) continue;
    char entry[8];
    entry_text(e, entry);
    if (passed_over(entry)) continue;
    if (std::strcmp(entry, text) == 0) return 1;
  }
  return 0;
}

u8 spc3_09CheckEmergencyNumber2(const char* number, u8 tail) {
  if (uk_999(number)) return 1;
  const size_t length = std::strlen(number);
  for (u8 e = 0; e < 8; ++e) {
    if (a_spc_EmergencyNumber[e][0] == 0xFF) continue;
    char entry[8];
    entry_text(e, entry);
    if (passed_over(entry)) continue;
    const size_t n = std::strlen(entry);
    if (tail != 0) {
      if (n != 0 && n <= length && std::strcmp(number + length - n, entry) == 0) return 1;
    } else if (std::strcmp(entry, number) == 0) {
      return 1;
    }
  }
  return 0;
}

// ---- redial advice ---------------------------------------------------------------------------------------------
u8 spc3_10GetMaxNumOfRepeatAttempts(u8 cause_select, u8 cause) {
  // An attempt beyond the waiting-time table (an application sends at most 10) gets no
  // repeat rather than a wait read past the table.
  if (v_spc_CurrentCallAttempt > sizeof a_spc_RepeatCallPattern) return 0;
  u8 table = 0;
  if (cause_select == SPC_CC_CAUSE_SELECT) {
    for (const t_spc_RepeatRow& r : a_spc_RepeatCallAttempt) {
      if (r.v_Cause == cause) {
        table = r.v_MaxRepeat;
        break;
      }
    }
  }
  if (v_spc_CurrentCallAttempt == 0) {
    v_spc_MaxRepeatAttempts = table;
    return table;
  }
  if (v_spc_MaxRepeatAttempts == 1 || (v_spc_MaxRepeatAttempts == 10 && v_spc_CurrentCallAttempt == 10)) return 0;
  if (table < v_spc_MaxRepeatAttempts) {
    v_spc_MaxRepeatAttempts = 1;
    return table;
  }
  return table;
}

u8 spc3_11GetRepeatAttemptWaitTime(u8 max_attempts) {
  if (max_attempts == 10) {
    return v_spc_CurrentCallAttempt < sizeof a_spc_RepeatCallPattern ? a_spc_RepeatCallPattern[v_spc_CurrentCallAttempt]
                                                                      : 0;
  }
  return max_attempts == 1 ? 5 : 0;
}

namespace {

// ---- SIM configuration and the emergency-number initialisation ------------------------------------------------
const t_OperationDescriptor* spc1_106SimConfigInd(t_FsmObject* obj) {
  const u8 config = received<u8>(obj)[12];
  if (config == 0xFC || config == 0x11) {
    if (v_spc_SimConfigMode == 2) return nullptr;
    v_spc_SimConfigMode = 2;
    v_spc_sim_out = 1;
    const char* const no_sim[] = {"000", "08", "110", "118", "119", "999"};
    for (u8 e = 0; e < 6; ++e) set_entry(u8(e + 2), no_sim[e]);
  } else {
    if (v_spc_SimConfigMode == 1) return nullptr;
    v_spc_SimConfigMode = 1;
    v_spc_sim_out = 0;
    for (u8 e = 2; e < 8; ++e) std::memset(a_spc_EmergencyNumber[e], 0xFF, 3);
    if (lkoem26_CommonBinaryCheckOption(1) != 0) {
      set_entry(1, "999");
      set_entry(2, "999");
    }
  }
  return nullptr;
}

const t_OperationDescriptor* spc1_70StartInitEccReq(t_FsmObject* obj) {
  spc_KeepInitRequest(obj);
  if (upv1_15SimAllowedBinaryReadReq(SPC_PROCESS, kIdxEcc, 0) != 0) return a_spc_WaitEndOfEccInit;
  spc1_98EndOfInitResponse(true, 0, v_spc_InitId);
  return a_spc_Idle;
}

const t_OperationDescriptor* spc1_86SimReadCnfForEcc(t_FsmObject* obj) {
  const auto* cnf = received<t_sap_BinaryReadCnf>(obj);
  const u16 length = cnf->v_LengthData <= sizeof cnf->a_BinaryData ? cnf->v_LengthData : 0;
  u8 to = 2;
  for (u16 e = 0; e < length / 3 && e < 6 && to < 8; ++e) {
    const u8* d = cnf->a_BinaryData + 3 * e;
    if (d[0] == 0xFF || (d[0] == 0x11 && d[1] == 0xF2) || (d[0] == 0x19 && d[1] == 0xF1)) continue;
    std::memcpy(a_spc_EmergencyNumber[to++], d, 3);
  }
  spc1_98EndOfInitResponse(true, 0, v_spc_InitId);
  return a_spc_Idle;
}

const t_OperationDescriptor* spc1_87SimReadError(t_FsmObject* obj) {
  const auto* err = received<t_sap_MobiErr>(obj);
  if (err->v_IndexId != kIdxEcc) return spc1_87AocReadError(obj);
  const u8 cause = acc2_101ForwSimError(SPC_PROCESS, &err->s_Header, 0xFF);
  spc1_98EndOfInitResponse(false, cause, v_spc_InitId);
  return a_spc_Idle;
}

const t_OperationDescriptor* spc2_25AppiCallCheckEmergencyReq(t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_spc_TransmitProcessInfo);
  const auto* req = received<t_spc_AppiCheckEmergencyReq>(obj);
  auto* m = upv0_3NewMessage<t_spc_AppiCheckEmergencyCnf>();
  m->s_CalledNumber = req->s_CalledNumber;
  m->v_EmergencyStatus = spc3_09CheckEmergencyNumber(s_spc_TransmitProcessInfo.v_ProcessName, &req->s_CalledNumber,
                                                     req->v_RestrictionCmd);
  spc_ToSender(APPI_CALL_CHECK_EMERGENCY_CNF, m);
  return nullptr;
}

const t_OperationDescriptor* spc2_26AppiCallEmergencyNumbersReq(t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_spc_TransmitProcessInfo);
  auto* m = upv0_3NewMessage<t_spc_AppiEmergencyNumbersCnf>();
  u8 to = 0;
  for (u8 e = 0; e < 8; ++e) {
    if (a_spc_EmergencyNumber[e][0] == 0xFF) continue;
    upv3_2BcdToStr(a_spc_EmergencyNumber[e], 3, m->a_EmergencyNumbersList[to++].a_EmergencyNumber, 7);
  }
  spc_ToSender(APPI_CALL_EMERGENCY_NUMBERS_CNF, m);
  return nullptr;
}

const t_OperationDescriptor* spc_StatusReq(t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_spc_TransmitProcessInfo);
  auto* m = upv0_3NewMessage<t_spc_AppiStatusCnf>();
  spc2_93SetCallIdListStatus(m->a_CallIdListStatus);
  spc_ToSender(APPI_CALL_STATUS_CNF, m);
  return nullptr;
}

// ---- outgoing call --------------------------------------------------------------------------------------------
void release_setup_request() {
  if (p_spc_MoCallSetupParamSave != nullptr) RtkReleaseMemory(p_spc_MoCallSetupParamSave);
  p_spc_MoCallSetupParamSave = nullptr;
}

void copy_call_data(t_upv_AppiCallRestriction* to, const t_spc_AppiMoSetupReq* r) {
  to->s_CalledNumber = r->s_CalledNumber;
  to->v_ClirSelect = r->v_ClirSelect;
  std::memcpy(to->a_DtmfBuffer, r->a_DtmfBuffer, sizeof to->a_DtmfBuffer);
  to->s_CalledSubAdr = r->s_CalledSubAdr;
  to->s_BcList = r->s_BcList;
}

void mo_setup_err(u8 select, u8 cause, u8 call_id, const t_spc_AppiMoSetupReq* r) {
  auto* m = upv0_3NewMessage<t_spc_AppiMoSetupErr>();
  m->v_CauseSelect = select;
  m->v_Cause = cause;
  m->v_CallId = call_id;
  m->v_CallType = r->v_CallType;
  m->v_RestrictionType = 0;
  copy_call_data(&m->u_RestrictionData.s_Call, r);
  m->s_AlphaId.v_Alphabet = 4;
  spc_ToSender(APPI_CALL_MO_SETUP_ERR, m);
}

void disconnect_cnf_to_requester(u8 instance) {
  auto* m = upv0_3NewMessage<t_spc_AppiCallDisconnectCnf>();
  spc2_93SetCallIdListStatus(m->a_CallIdListStatus);
  m->v_CallId = spc_Call(instance)->v_CallId;
  m->v_CallDeflectionCauseSelect = v_spc_CallDeflectionCauseSelect;
  m->v_CallDeflectionCause = v_spc_CallDeflectionCause;
  spc_ToRequester(instance, APPI_CALL_DISCONNECT_CNF, m);
}

// The end of a set-up that no call came from: the record freed, the request released.
void end_setup(u8 instance) {
  spc3_49KillInstance(instance);
  v_spc_CallInstance = SPC_NO_INSTANCE;
  release_setup_request();
}

constexpr u8 kElementMax = 22;  // a number or subaddress parameter, its length byte included

bool subaddress_fits(const t_upv_SubAddress& s) {
  return strnlen(s.a_Data, sizeof s.a_Data) <= kElementMax - 3u;  // length, type, AFI
}

bool number_fits(const t_upv_PhoneNumber& n) {
  u32 digits = 0;
  for (u32 i = 0; i < sizeof n.a_PhoneNumber && n.a_PhoneNumber[i] != 0; ++i) {
    if (upv3_1AsciiToBcdArray(n.a_PhoneNumber[i]) != 0xFF) ++digits;
  }
  return digits <= 2u * (kElementMax - 2u);  // length, type, two digits a byte
}

// Builds CALL SETUP REQ from the request; false when its parameters do not fit.
bool spc1_01SendCallSetupReq(u8 instance) {
  t_spc_Call* c = spc_Call(instance);
  t_spc_AppiMoSetupReq* r = p_spc_MoCallSetupParamSave;
  u8 type = 0;
  const t_upv_Bc& bc = r->s_BcList.s_BcList1;
  if (r->s_BcList.v_RepeatIndicator != 0 && r->s_BcList.v_RepeatIndicator != 255 && !bearer_empty(r->s_BcList.s_BcList2)) {
    type = 1;
  } else if (bearer_empty(bc) || (bc.a_Contents[0] & 0x07) == 0) {
    type = 0;
  } else if ((bc.a_Contents[0] & 0x07) == 6) {
    type = 2;
  } else {
    type = 1;
  }
  if (r->v_ALSLineId == 1) type = 2;
  if (type == 1) c->v_SpeechCall = 0;
  if (type == 2) c->v_LineId = 1;

  t_spc_Params p;
  put_bc_list(p, r->s_BcList);
  // Closed user group: {1 + index length, suppression, index}.
  if (r->v_CugIndex == 0xFFFF && r->v_CugSuppressIndication == 0) {
    p.put(0);
  } else if (r->v_CugIndex == 0xFFFF) {
    p.put(1);
    p.put(r->v_CugSuppressIndication);
  } else if (r->v_CugIndex < 128) {
    p.put(2);
    p.put(r->v_CugSuppressIndication);
    p.put(u8(r->v_CugIndex));
  } else if (r->v_CugIndex <= 32767) {
    p.put(3);
    p.put(r->v_CugSuppressIndication);
    p.put(u8(r->v_CugIndex >> 8));
    p.put(u8(r->v_CugIndex));
  } else {
    spc_ReportNonFatal(0x65010102);
    p.put(1);
    p.put(r->v_CugSuppressIndication);
  }
  // Numbers and subaddresses are bounded to 22 bytes: one that would be cut is refused.
  if (!subaddress_fits(r->s_CallingSubAdr) || !subaddress_fits(r->s_CalledSubAdr) || !number_fits(r->s_CalledNumber)) {
    return false;
  }
  u8 buf[24];
  const u8 calling_sub = upv3_27StrToSubAdr(&r->s_CallingSubAdr, buf, 22);
  p.put(buf, calling_sub != 0 ? u32(calling_sub) + 1 : 1);
  if (calling_sub == 0) p.a_Bytes[p.v_Length - 1] = 0;
  t_upv_PhoneNumber number = r->s_CalledNumber;
  const u8 called = upv3_21PhoneNumToBcd(&number, buf, 22);
  p.put(buf, called != 0 ? u32(called) + 1 : 1);
  if (called == 0) p.a_Bytes[p.v_Length - 1] = 0;
  const u8 called_sub = upv3_27StrToSubAdr(&r->s_CalledSubAdr, buf, 22);
  p.put(buf, called_sub != 0 ? u32(called_sub) + 1 : 1);
  if (called_sub == 0) p.a_Bytes[p.v_Length - 1] = 0;
  put_list(p, r->s_LlcList.v_RepeatIndicator, r->s_LlcList.v_Llc1Length, r->s_LlcList.a_Llc1Contents, 18,
           r->s_LlcList.v_Llc2Length, r->s_LlcList.a_Llc2Contents, 18);
  put_list(p, r->s_HlcList.v_RepeatIndicator, r->s_HlcList.v_Hlc1Length, r->s_HlcList.a_Hlc1Contents, 3,
           r->s_HlcList.v_Hlc2Length, r->s_HlcList.a_Hlc2Contents, 3);
  p.put(0);
  p.put(0);
  if (r->v_ClirSelect != 0) {
    p.put(1);
    p.put(r->v_ClirSelect);
  } else {
    p.put(0);
  }
  p.put(0);
  p.put(r->v_CtmIndication == 1 ? 1 : 0);
  c->v_CtmIndication = r->v_CtmIndication;
  if (c->v_SpeechCall != 0) {
    p.put(1);
    p.put(c->v_LineId);
  } else {
    p.put(0);
  }
  if (p.v_Overflow) return false;
  spc_SendPrimitive(CALL_SETUP_REQ, p.a_Bytes, p.v_Length);
  return true;
}

void send_setup_or_refuse(u8 instance) {
  if (spc1_01SendCallSetupReq(instance)) {
    spc_Call(instance)->v_CallState = 2;
    return;
  }
  // Lists and numbers at their maxima do not fit the parameter area: refused, not cut.
  s_spc_TransmitProcessInfo = spc_Call(instance)->s_TransmitProcessInfo;
  mo_setup_err(SPC_CAUSE_SELECT, SPC_CAUSE_NOT_ALLOWED, 0, p_spc_MoCallSetupParamSave);
  end_setup(instance);
}

const t_OperationDescriptor* spc2_20AppiCallMoSetupReq(t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_spc_TransmitProcessInfo);
  auto* req = received<t_spc_AppiMoSetupReq>(obj);
  const u8 instance = spc3_43CreateInstance();
  const u8 emergency =
      spc3_09CheckEmergencyNumber(s_spc_TransmitProcessInfo.v_ProcessName, &req->s_CalledNumber, req->v_RestrictionCmd);
  const size_t digits = strnlen(req->s_CalledNumber.a_PhoneNumber, sizeof req->s_CalledNumber.a_PhoneNumber);
  u8 cause = 0;
  if (instance == SPC_NO_INSTANCE) {
    cause = SPC_CAUSE_NO_RECORD;
    spc_ReportNonFatal(0x65021400);
  } else if (digits < 2) {
    cause = SPC_CAUSE_NOT_ALLOWED;
  } else if (!subaddress_fits(req->s_CallingSubAdr) || !subaddress_fits(req->s_CalledSubAdr) ||
             !number_fits(req->s_CalledNumber)) {
    cause = SPC_CAUSE_NOT_ALLOWED;  // it would be cut to fit CALL SETUP REQ
  } else if (spc3_45IsSetupProcessing() || mo_pending()) {
    cause = SPC_CAUSE_BUSY;
  } else if (emergency == 0 && s_spc_Indicators.v_CallServicesInit == 0) {
    cause = SPC_CAUSE_BUSY;
  } else if (emergency == 0 && s_spc_Indicators.v_AocAvailableInSim != 0 &&
             (v_spc_SimAcm == SPC_UNKNOWN_METER || v_spc_SimAcmMax == SPC_UNKNOWN_METER)) {
    cause = SPC_CAUSE_ACM_UNKNOWN;
  } else if (emergency == 0 && s_spc_Indicators.v_AocAvailableInSim != 0 && v_spc_SimAcmMax != 0 &&
             v_spc_SimAcm >= v_spc_SimAcmMax) {
    cause = SPC_CAUSE_ACM_MAX;
  }
  if (cause != 0) {
    mo_setup_err(SPC_CAUSE_SELECT, cause, instance == SPC_NO_INSTANCE ? 255 : 0, req);
    if (instance != SPC_NO_INSTANCE) spc3_49KillInstance(instance);
    return nullptr;
  }
  RtkLinkMemory(req);
  p_spc_MoCallSetupParamSave = req;
  v_spc_CallInstance = instance;
  v_spc_CurrentCallAttempt = req->v_RepeatCallAttemptNumber;
  t_spc_Call* c = spc_Call(instance);
  c->s_TransmitProcessInfo = s_spc_TransmitProcessInfo;
  if (emergency != 0) {
    c->v_EmergencyCall = 1;
    const u8 p[] = {0, u8(req->v_CtmIndication == 1 ? 1 : 0)};
    spc_SendPrimitive(CALL_SETUP_EMERGENCY_REQ, p, sizeof p);
    c->v_CtmIndication = req->v_CtmIndication;
    c->v_CallState = 2;
    return nullptr;
  }
  c->v_EmergencyCall = 0;
  auto* m = upv0_3NewMessage<t_upv_CheckRestrictionReq>();
  m->v_RestrictionType = 0;
  m->v_RestrictionCmd = req->v_RestrictionCmd;
  t_upv_CallRestriction& d = m->u_RestrictionData.s_CallRestriction;
  d.s_PhoneNumAndDtmf.v_TonNpi = req->s_CalledNumber.v_TonNpi;
  d.s_PhoneNumAndDtmf.v_Config = req->s_CalledNumber.v_Config;
  char* out = d.s_PhoneNumAndDtmf.a_PhoneNumAndDtmf;
  const size_t room = sizeof d.s_PhoneNumAndDtmf.a_PhoneNumAndDtmf - 1;
  std::memcpy(out, req->s_CalledNumber.a_PhoneNumber, digits);
  size_t at = digits;
  const size_t dtmf = strnlen(req->a_DtmfBuffer, sizeof req->a_DtmfBuffer);
  if (dtmf != 0 && at < room) {
    out[at++] = 'P';
    const size_t n = dtmf < room - at ? dtmf : room - at;
    std::memcpy(out + at, req->a_DtmfBuffer, n);
  }
  d.s_SubAddress = req->s_CalledSubAdr;
  d.s_BcList = req->s_BcList;
  Rtk05_2SendMsgToProcess(SPC_PROCESS, SPC_ACC_PROCESS, SPV_CHECK_RESTRICTION_REQ, m);
  c->v_CallState = 1;
  return nullptr;
}

const t_OperationDescriptor* spc1_20CheckRestrictionCnf(t_FsmObject* obj) {
  const u8 instance = v_spc_CallInstance;
  t_spc_Call* c = spc_Call(instance);
  if (c == nullptr || p_spc_MoCallSetupParamSave == nullptr) return nullptr;
  if (c->v_CallState == 3) {
    disconnect_cnf_to_requester(instance);
    end_setup(instance);
    return nullptr;
  }
  if (c->v_CallState != 1) return nullptr;
  const auto* cnf = received<t_upv_CheckRestrictionCnf>(obj);
  const t_upv_CallRestriction& d = cnf->u_RestrictionData.s_CallRestriction;
  t_spc_AppiMoSetupReq* r = p_spc_MoCallSetupParamSave;
  u8 clir = 0;
  char dtmf[160] = {};
  upv0_63PhoneNumAndDtmfStringToDecodedFormat(&d.s_PhoneNumAndDtmf, &clir, &r->s_CalledNumber, dtmf);
  // The DTMF string comes with its 'P'.
  const char* digits = dtmf[0] == 'P' ? dtmf + 1 : dtmf;
  std::memset(r->a_DtmfBuffer, 0, sizeof r->a_DtmfBuffer);
  std::memcpy(r->a_DtmfBuffer, digits, strnlen(digits, sizeof r->a_DtmfBuffer - 1));
  r->s_CalledSubAdr = d.s_SubAddress;
  r->s_BcList = d.s_BcList;
  send_setup_or_refuse(instance);
  return nullptr;
}

const t_OperationDescriptor* spc1_21CheckRestrictionErr(t_FsmObject* obj) {
  const u8 instance = v_spc_CallInstance;
  t_spc_Call* c = spc_Call(instance);
  if (c == nullptr || p_spc_MoCallSetupParamSave == nullptr) return nullptr;
  if (c->v_CallState != 1 && c->v_CallState != 3) return nullptr;
  const auto* err = received<t_upv_CheckRestrictionErr>(obj);
  const t_spc_AppiMoSetupReq* r = p_spc_MoCallSetupParamSave;
  auto* m = upv0_3NewMessage<t_spc_AppiMoSetupErr>();
  m->v_CauseSelect = err->v_CauseSelect;
  m->v_Cause = err->v_Cause;
  m->v_CallId = c->v_CallId;
  m->v_CallType = r->v_CallType;
  m->s_AlphaId = err->s_AlphaId;
  switch (err->v_RestrictionType) {
    case 0: {
      const t_upv_CallRestriction& d = err->u_RestrictionData.s_CallRestriction;
      t_upv_AppiCallRestriction& to = m->u_RestrictionData.s_Call;
      u8 clir = 0;
      char dtmf[160] = {};
      upv0_63PhoneNumAndDtmfStringToDecodedFormat(&d.s_PhoneNumAndDtmf, &clir, &to.s_CalledNumber, dtmf);
      const char* digits = dtmf[0] == 'P' ? dtmf + 1 : dtmf;
      std::memcpy(to.a_DtmfBuffer, digits, strnlen(digits, sizeof to.a_DtmfBuffer - 1));
      to.v_ClirSelect = r->v_ClirSelect;
      to.s_CalledSubAdr = d.s_SubAddress;
      to.s_BcList = d.s_BcList;
      m->v_RestrictionType = 0;
      break;
    }
    case 1: {
      char text[sizeof err->u_RestrictionData.s_SsRestriction.s_SsString.a_SsString + 1] = {};
      std::memcpy(text, err->u_RestrictionData.s_SsRestriction.s_SsString.a_SsString, sizeof text - 1);
      const u8 parsed = sps3_1CheckGsmString(text, &m->u_RestrictionData.s_Ss);
      m->v_RestrictionType = parsed == SPS_GSM_STRING_OK ? 1 : 2;
      break;
    }
    case 2: {
      t_upv_AppiUnstructuredSendReq& u = m->u_RestrictionData.s_Ss.u_AppiCommands.s_Ussd;
      u.v_UssdType = 1;
      u.s_UssdString = err->u_RestrictionData.s_UssdRestriction.s_UssdString;
      m->u_RestrictionData.s_Ss.v_OperationType = 0x3C;
      m->v_RestrictionType = 2;
      break;
    }
    default: din3_0GeneralDefense(DIN_FATAL, 0x65020F00, 0, 0); break;
  }
  spc_ToRequester(instance, APPI_CALL_MO_SETUP_ERR, m);
  if (c->v_CallState == 3) disconnect_cnf_to_requester(instance);
  end_setup(instance);
  return nullptr;
}

const t_OperationDescriptor* spc1_25CallSetupCnf(t_FsmObject* obj) {
  const u8 instance = v_spc_CallInstance;
  t_spc_Call* c = spc_Call(instance);
  if (c == nullptr || (c->v_CallState != 2 && c->v_CallState != 3) || !decode(obj)) return nullptr;
  const u8 ti = param_byte(0), select = param_byte(1), cause = param_byte(2);
  t_spc_AppiMoSetupReq* r = p_spc_MoCallSetupParamSave;
  if (ti == 255 || select != 0) {
    s_spc_TransmitProcessInfo = c->s_TransmitProcessInfo;
    mo_setup_err(select, cause, c->v_CallId, r);
    if (c->v_CallState == 3) disconnect_cnf_to_requester(instance);
    end_setup(instance);
    return nullptr;
  }
  c->v_Ti = ti;
  c->v_CallId = free_call_id();
  c->s_CallSetupProcessInfo = c->s_TransmitProcessInfo;
  c->s_BearerInfo = r->s_BcList;
  auto* m = upv0_3NewMessage<t_spc_AppiMoSetupCnf>();
  m->v_CallId = c->v_CallId;
  m->v_CallType = r->v_CallType;
  m->v_EmergencyStatus = c->v_EmergencyCall;
  std::memcpy(m->a_DtmfBuffer, r->a_DtmfBuffer, sizeof m->a_DtmfBuffer);
  m->s_CalledNumber = r->s_CalledNumber;
  m->s_CalledSubAdr = r->s_CalledSubAdr;
  m->s_BcList = r->s_BcList;
  m->v_CtmIndication = r->v_CtmIndication;
  m->v_ALSLineId = c->v_LineId;
  m->v_CallInitiatedBy = c->s_TransmitProcessInfo.v_ProcessName;
  spc_ToRequester(instance, APPI_CALL_MO_SETUP_CNF, m);
  spc1_101CommunicationStarted();
  if (c->v_CallState == 3) {
    spc_SendDisconnectReq(ti, SPC_CC_CAUSE_SELECT, 16);
    c->v_CallState = 12;
  } else {
    c->v_CallState = 4;
  }
  v_spc_CallInstance = SPC_NO_INSTANCE;
  release_setup_request();
  return nullptr;
}

// ---- call information -------------------------------------------------------------------------------------------
void alert_user(u8 instance) {
  t_spc_Call* c = spc_Call(instance);
  const u8 p[] = {c->v_Ti};
  spc_SendPrimitive(CALL_ALERT_REQ, p, sizeof p);
  auto* m = upv0_3NewMessage<t_spc_AppiUserAlertInd>();
  m->v_CallId = c->v_CallId;
  m->v_CallType = 1;
  spc3_01SendMsgAppiInd(APPI_CALL_USER_ALERT_IND, m, instance);
  c->v_CallState = 9;
}

void notify(u8 instance, u8 id) {
  auto* n = upv0_3NewMessage<t_spc_AppiNotification>();
  n->v_CallId = spc_Call(instance)->v_CallId;
  n->v_NotificationId = id;
  spc3_01SendMsgAppiInd(APPI_CALL_NOTIFICATION_IND, n, instance);
}

void delay_audio(u8* flag, u8* slot, u8 instance, u32 ticks) {
  *flag = 1;
  *slot = instance;
  RtkStartTimer(spc_TimerId(SPC_TIMER_GUARD_OP), Rtk06_3DetermineTaskNumber(SPC_PROCESS), ticks, 0, 1);
}

const t_OperationDescriptor* spc1_10CallInfoInd(t_FsmObject* obj) {
  u8 path = 0;
  const s32 rc = gaudio5_0ControlAudioPath(kAllSessions, nullptr, GAUDIO_GET_USER_MICRO_STATUS, &path);
  if (rc != 0) spc_ReportNonFatal(0x65010A00 | u32(rc & 0xFF));
  if (!decode(obj)) return nullptr;
  const u8 instance = spc_FindByTi(param_byte(0));
  t_spc_Call* c = spc_Call(instance);
  if (c == nullptr) return nullptr;
  const u8 kind = param_byte(1), event = param_byte(2);
  const u8* data = guf3_3CapiGetParameter(3, &s_spc_Decode);
  const u8 data_length = data != nullptr ? data[0] : 0;
  if (kind == 16 && data_length >= 2) {
    const u8 description = data[2] & 0x7F;
    bool wanted = setup_in_progress(c->v_CallState);
    if (data[2] != 0x88) {
      wanted = wanted && ((description >= 1 && description <= 3) || (description >= 6 && description <= 20));
    }
    if (wanted) {
      if (!any_connected()) {
        if (c->v_CallState == 7 || c->v_CallState == 8) {
          delay_audio(&v_spc_DelayOnOpenAudio2, &v_spc_Instance2, instance, 185);
        } else {
          spc3_02SwitchAudioReq(instance, 0x12, 1);
        }
      } else {
        spc3_02SwitchAudioReq(instance, 0x12, path);
      }
    }
    if (c->v_CallState >= 1 && c->v_CallState <= 6) {
      rap1_01SendAppiMessage(SPC_PROCESS, 0, SPC_MMI_PROCESS, 0, APPI_CALL_MO_PROGRESS_IND,
                             upv0_3NewMessage<t_upv_AppiMsgHeader>());
    }
  } else if (kind == 32 && data_length != 0) {
    spc1_17DecodeFacility(instance, data + 1, data_length);
  }
  if (event == 1 && data_length >= 1 && data[1] < 3) notify(instance, u8(0x30 + data[1]));
  if (event == 0x20 && c->v_CallState == 5) {
    c->v_CallState = 6;
    auto* m = upv0_3NewMessage<t_spc_AppiMoAlertInd>();
    m->v_CallId = c->v_CallId;
    spc3_01SendMsgAppiInd(APPI_CALL_MO_ALERT_IND, m, instance);
  }
  if (event == 0x40 && c->v_CallState == 4) {
    c->v_CallState = 5;
    auto* m = upv0_3NewMessage<t_spc_AppiMoProceedInd>();
    get_bc_list(data, &m->s_BcList);
    m->v_CallId = c->v_CallId;
    spc3_01SendMsgAppiInd(APPI_CALL_MO_PROCEED_IND, m, instance);
  }
  if (event == 0x80) {
    c->v_ChannelAssigned = 1;
    if (c->v_CallState == 8) {
      alert_user(instance);
    } else if (c->v_CallState == 10 && c->v_SpeechCall != 0) {
      delay_audio(&v_spc_DelayOnOpenAudio, &v_spc_Instance, instance, 55);
    }
  }
  return nullptr;
}

const t_OperationDescriptor* spc1_55SimIncreaseTimerExpiry(t_FsmObject*) {
  if (v_spc_DelayOnOpenAudio != 0) {
    v_spc_DelayOnOpenAudio = 0;
    spc3_02SwitchAudioReq(v_spc_Instance, 0x10, 1);
  } else if (v_spc_DelayOnOpenAudio2 != 0) {
    v_spc_DelayOnOpenAudio2 = 0;
    spc3_02SwitchAudioReq(v_spc_Instance2, 0x12, 0);
  } else {
    return spc1_55AcmGuardExpiry();
  }
  return nullptr;
}

// ---- incoming call -----------------------------------------------------------------------------------------------
// A number element {length, octet 3, [octet 3a], digits}: its presentation and its text.
void calling_number(const u8* p, t_spc_PresentationPhoneNumber* out) {
  out->v_PresentationIndicator = 0xFF;
  upv3_70ResetPhoneNumber(&out->s_PhoneNumber);
  if (p == nullptr || p[0] == 0) return;
  u8 buf[24] = {};
  u8 length = p[0] < 22 ? p[0] : 22;
  if ((p[1] & 0x80) == 0) {
    if (length < 2) return;
    out->v_PresentationIndicator = p[2] & 0x60;
    if (length == 2) return;
    buf[0] = u8(length - 1);
    buf[1] = u8(p[1] | 0x80);
    std::memcpy(buf + 2, p + 3, length - 2u);
  } else {
    buf[0] = length;
    std::memcpy(buf + 1, p + 1, length);
  }
  upv3_20BcdToPhoneNum(buf, &out->s_PhoneNumber, 41);
}

void number_param(u8 index, t_upv_PhoneNumber* out, u8 max) {
  upv3_70ResetPhoneNumber(out);
  const u8* p = guf3_3CapiGetParameter(index, &s_spc_Decode);
  if (p == nullptr || p[0] == 0) return;
  u8 buf[24] = {};
  const u8 length = p[0] < 22 ? p[0] : 22;
  buf[0] = length;
  std::memcpy(buf + 1, p + 1, length);
  upv3_20BcdToPhoneNum(buf, out, max);
}

void subaddress_param(u8 index, t_upv_SubAddress* out) {
  const u8* p = guf3_3CapiGetParameter(index, &s_spc_Decode);
  if (p == nullptr || p[0] == 0 || p[0] > 21) {
    upv3_71ResetSubAddress(out);
    return;
  }
  upv3_26SubAdrToStr(p, out);
}

void compat_list(u8 index, u8* repeat, u8* l1, u8* c1, u8* l2, u8* c2, u8 max) {
  t_upv_BcList tmp;
  get_bc_list(guf3_3CapiGetParameter(index, &s_spc_Decode), &tmp);
  *repeat = tmp.v_RepeatIndicator;
  *l1 = tmp.s_BcList1.v_Length <= max ? tmp.s_BcList1.v_Length : max;
  std::memcpy(c1, tmp.s_BcList1.a_Contents, *l1);
  *l2 = tmp.s_BcList2.v_Length <= max ? tmp.s_BcList2.v_Length : max;
  std::memcpy(c2, tmp.s_BcList2.a_Contents, *l2);
}

const t_OperationDescriptor* spc1_30CallSetupInd(t_FsmObject* obj) {
  if (!decode(obj)) return nullptr;
  const u8 instance = spc3_43CreateInstance();
  if (instance == SPC_NO_INSTANCE) {
    spc_ReportNonFatal(0x65011E00);
    return nullptr;
  }
  t_spc_Call* c = spc_Call(instance);
  c->v_AssignmentType = guf3_3CapiGetParameter(2, &s_spc_Decode) == nullptr ? 1 : 0;
  c->v_Ti = param_byte(0);
  c->v_CallId = free_call_id();
  // The bearer: one speech capability gives an empty list; one auxiliary-speech capability
  // the second line; anything else a data call with its list.
  t_upv_BcList bc;
  const u8* bc_param = guf3_3CapiGetParameter(1, &s_spc_Decode);
  get_bc_list(bc_param, &bc);
  const bool single = bc_param != nullptr && bc_param[1] == 1 && !bearer_empty(bc.s_BcList1);
  const u8 itc = single ? u8(bc.s_BcList1.a_Contents[0] & 0x07) : 0xFF;
  t_upv_BcList list;
  std::memset(&list, 0, sizeof list);
  if (single && itc == 0) {
    // speech, first line: the empty list
  } else if (single && itc == 6) {
    list = bc;
    c->v_LineId = 1;
  } else {
    list = bc;
    c->v_SpeechCall = 0;
  }
  c->s_BearerInfo = list;
  p_spc_BcListSetupInd = static_cast<t_upv_BcList*>(RtkGetMemory(sizeof(t_upv_BcList)));
  *p_spc_BcListSetupInd = list;
  c->v_CtmIndication = 0;
  if (single && bc.s_BcList1.v_Length >= 2 && (bc.s_BcList1.a_Contents[0] & 0x80) == 0) {
    c->v_CtmIndication = (bc.s_BcList1.a_Contents[1] >> 5) & 1;
  }
  auto* m = upv0_3NewMessage<t_spc_AppiSetupInd>();
  m->v_CallId = c->v_CallId;
  m->v_CallType = 1;
  m->v_LineId = c->v_LineId != 0 ? 2 : (c->v_SpeechCall != 0 ? 0 : 1);
  m->s_BcList = list;
  calling_number(guf3_3CapiGetParameter(3, &s_spc_Decode), &m->s_CallingNumber);
  subaddress_param(4, &m->s_CallingSubAdr);
  number_param(5, &m->s_CalledNumber, 41);
  subaddress_param(6, &m->s_CalledSubAdr);
  number_param(7, &m->s_RedirectingNumber, 41);
  subaddress_param(8, &m->s_RedirectingSubAdr);
  compat_list(9, &m->s_LlcList.v_RepeatIndicator, &m->s_LlcList.v_Llc1Length, m->s_LlcList.a_Llc1Contents,
              &m->s_LlcList.v_Llc2Length, m->s_LlcList.a_Llc2Contents, 18);
  compat_list(10, &m->s_HlcList.v_RepeatIndicator, &m->s_HlcList.v_Hlc1Length, m->s_HlcList.a_Hlc1Contents,
              &m->s_HlcList.v_Hlc2Length, m->s_HlcList.a_Hlc2Contents, 3);
  const u8* no_cli = guf3_3CapiGetParameter(12, &s_spc_Decode);
  m->v_CauseOfNoCLI = no_cli != nullptr && no_cli[0] >= 1 ? no_cli[1] : 0;
  m->v_CtmIndication = c->v_CtmIndication;
  m->v_ALSLineId = c->v_LineId;
  auto* stk = upv0_3NewMessage<t_spc_AppiMtSetupNotificationInd>();
  stk->v_TransactionId = c->v_Ti;
  stk->s_CallingNumber = m->s_CallingNumber;
  stk->s_CallingSubAdr = m->s_CallingSubAdr;
  v_spc_BCResponseExpected = rap1_01SendAppiMessage(SPC_PROCESS, 0, SPC_MMI_PROCESS, 0, APPI_CALL_SETUP_IND, m);
  v_spc_BcAck = 0;
  v_spc_BcRjtCauseSelect = 0;
  v_spc_BcRjtCause = 0;
  rap1_01SendAppiMessage(SPC_PROCESS, 0, SPC_STK_PROCESS, 0, APPI_CALL_MT_SETUP_NOTIFICATION_IND, stk);
  spc1_101CommunicationStarted();
  c->v_CallState = 7;
  return nullptr;
}

void release_bc_lists() {
  upv0_22FreeBuffer(&p_spc_BcListSetupInd);
  upv0_22FreeBuffer(&p_spc_BcListSetupRsp);
}

void put_line(t_spc_Params& p, const t_spc_Call* c) {
  if (c->v_SpeechCall != 0) {
    p.put(1);
    p.put(c->v_LineId);
  } else {
    p.put(0);
  }
}

void spc1_02BcAcknowledged(u8 instance) {
  t_spc_Call* c = spc_Call(instance);
  t_upv_BcList kept{};
  if (p_spc_BcListSetupRsp != nullptr) {
    kept = *p_spc_BcListSetupRsp;
  } else if (p_spc_BcListSetupInd != nullptr) {
    kept = *p_spc_BcListSetupInd;
  }
  auto* m = upv0_3NewMessage<t_spc_AppiBcAcceptInd>();
  m->v_CallId = c->v_CallId;
  m->v_CallType = 1;
  m->s_BcList.v_RepeatIndicator = kept.v_RepeatIndicator;
  upv3_42BearerCapability(&m->s_BcList.s_BcList1, &kept.s_BcList1);
  upv3_42BearerCapability(&m->s_BcList.s_BcList2, &kept.s_BcList2);
  spc3_01SendMsgAppiInd(APPI_CALL_BC_ACCEPT_IND, m, instance);
  t_spc_Params p;
  p.put(c->v_Ti);
  p.put(0);
  p.put(0);
  put_bc_list(p, kept);
  p.put(0);
  p.put(c->v_CtmIndication == 1 ? 1 : 0);
  put_line(p, c);
  spc_SendPrimitive(CALL_SETUP_RSP, p.a_Bytes, p.v_Length);
  if (c->v_AssignmentType == 1 && c->v_ChannelAssigned == 0 && !any_connected()) {
    c->v_CallState = 8;
  } else {
    alert_user(instance);
  }
  release_bc_lists();
}

void spc1_03BcRejected(u8 instance) {
  t_spc_Call* c = spc_Call(instance);
  auto* m = upv0_3NewMessage<t_spc_AppiBcRejectInd>();
  m->v_CauseSelect = v_spc_BcRjtCauseSelect;
  m->v_Cause = v_spc_BcRjtCause;
  m->v_CallId = c->v_CallId;
  m->v_CallType = 1;
  spc3_01SendMsgAppiInd(APPI_CALL_BC_REJECT_IND, m, instance);
  const u8 cause = v_spc_BcRjtCause == 26 && acc3_20GetSimConfig() == 0x80 ? 88 : 17;
  const u8 p[] = {c->v_Ti, SPC_CC_CAUSE_SELECT, cause, 0, 0, 0, 0};
  spc_SendPrimitive(CALL_SETUP_RSP, p, sizeof p);
  if (spc_RecordCount() == 1) spc3_02SwitchAudioReq(instance, 0x11, 0);
  spc1_102CommunicationEnded(v_spc_BcRjtCauseSelect, v_spc_BcRjtCause);
  release_bc_lists();
  spc3_49KillInstance(instance);
}

u8 offered_call(t_FsmObject* obj, u8 call_id, u8 call_type, u32 error) {
  const u8 instance = spc_FindByCallId(call_id);
  const t_spc_Call* c = spc_Call(instance);
  if (c == nullptr || c->v_CallState != 7 || call_type != 1) {
    spc_ReportNonFatal(error | call_id);
    return SPC_NO_INSTANCE;
  }
  upv0_30StoreRcvMsg(obj, &s_spc_TransmitProcessInfo);
  return instance;
}

const t_OperationDescriptor* spc2_30AppiCallSetupRsp(t_FsmObject* obj) {
  const auto* rsp = received<t_spc_AppiSetupRsp>(obj);
  const u8 instance = offered_call(obj, rsp->v_CallId, rsp->v_CallType, 0x65021E00);
  if (instance == SPC_NO_INSTANCE) return nullptr;
  t_spc_Call* c = spc_Call(instance);
  if (v_spc_BCResponseExpected != 0) --v_spc_BCResponseExpected;
  const bool at_server = s_spc_TransmitProcessInfo.v_ProcessName == SPC_ATPCTM_PROCESS;
  if (p_spc_BcListSetupRsp == nullptr) {
    p_spc_BcListSetupRsp = static_cast<t_upv_BcList*>(RtkGetMemory(sizeof(t_upv_BcList)));
    *p_spc_BcListSetupRsp = rsp->s_BcList;
    c->v_CtmIndication = rsp->v_CtmIndication;
  } else {
    c->v_CtmIndication |= rsp->v_CtmIndication;
  }
  if (at_server) c->v_SpeechCall = 0;
  if (v_spc_BCResponseExpected != 0) {
    v_spc_BcAck = 1;
    return nullptr;
  }
  if (at_server) {
    *p_spc_BcListSetupRsp = rsp->s_BcList;
    c->s_BearerInfo = rsp->s_BcList;
  }
  spc1_02BcAcknowledged(instance);
  return nullptr;
}

const t_OperationDescriptor* spc2_31AppiCallSetupReject(t_FsmObject* obj) {
  const auto* rjt = received<t_spc_AppiSetupRjt>(obj);
  const u8 instance = offered_call(obj, rjt->v_CallId, rjt->v_CallType, 0x65021F00);
  if (instance == SPC_NO_INSTANCE) return nullptr;
  if ((v_spc_BcRjtCauseSelect == 0 && v_spc_BcRjtCause == 0) ||
      s_spc_TransmitProcessInfo.v_ProcessName == SPC_ATPCTM_PROCESS) {
    v_spc_BcRjtCauseSelect = rjt->v_CauseSelect;
    v_spc_BcRjtCause = rjt->v_Cause;
  }
  if (v_spc_BCResponseExpected != 0) --v_spc_BCResponseExpected;
  if (v_spc_BCResponseExpected != 0) return nullptr;
  if (v_spc_BcAck == 1) {
    spc1_02BcAcknowledged(instance);
  } else {
    spc1_03BcRejected(instance);
  }
  return nullptr;
}

void call_err(t_OperationType op, u8 select, u8 cause, u8 call_id) {
  auto* m = upv0_3NewMessage<t_spc_AppiCallErr>();
  m->v_CauseSelect = select;
  m->v_Cause = cause;
  spc2_93SetCallIdListStatus(m->a_CallIdListStatus);
  m->v_CallId = call_id;
  spc_ToSender(op, m);
}

const t_OperationDescriptor* spc2_32AppiCallAnswerReq(t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_spc_TransmitProcessInfo);
  const auto* req = received<t_spc_AppiAnswerReq>(obj);
  const u8 instance = spc_FindByCallId(req->v_CallId);
  t_spc_Call* c = spc_Call(instance);
  if (c == nullptr) {
    call_err(APPI_CALL_ANSWER_ERR, SPC_CAUSE_SELECT, SPC_CAUSE_UNKNOWN_CALL, req->v_CallId);
    return nullptr;
  }
  if (c->v_CallState != 9) {
    call_err(APPI_CALL_ANSWER_ERR, SPC_CAUSE_SELECT, SPC_CAUSE_NOT_ALLOWED, req->v_CallId);
    return nullptr;
  }
  c->s_TransmitProcessInfo = s_spc_TransmitProcessInfo;
  c->s_CallSetupProcessInfo = s_spc_TransmitProcessInfo;
  if (c->v_SpeechCall != 0 && c->v_ChannelAssigned != 0) spc3_02SwitchAudioReq(instance, 0x10, 1);
  t_spc_Params p;
  p.put(c->v_Ti);
  u8 buf[24];
  const u8 n = upv3_27StrToSubAdr(&req->s_ConnectedSubAdr, buf, 22);
  if (n != 0) {
    p.put(buf, u32(n) + 1);
  } else {
    p.put(0);
  }
  p.put(0);
  spc_SendPrimitive(CALL_CONNECT_RSP, p.a_Bytes, p.v_Length);
  c->v_CallState = 10;
  return nullptr;
}

const t_OperationDescriptor* spc1_35CallConnectActiveInd(t_FsmObject* obj) {
  if (!decode(obj)) return nullptr;
  const u8 instance = spc_FindByTi(param_byte(0));
  t_spc_Call* c = spc_Call(instance);
  if (c == nullptr) return nullptr;
  const u8 from = c->v_CallState;
  if (from != 4 && from != 5 && from != 6 && from != 10) return nullptr;
  c->v_CallConnected = 1;
  c->v_CallState = 11;
  if (c->v_SpeechCall != 0 && !(from == 10 && c->v_ChannelAssigned != 0)) spc3_02SwitchAudioReq(instance, 0x10, 1);
  if (from == 10) {
    auto* m = upv0_3NewMessage<t_spc_AppiCallCnf>();
    spc2_93SetCallIdListStatus(m->a_CallIdListStatus);
    m->v_CallId = c->v_CallId;
    spc_ToRequester(instance, APPI_CALL_ANSWER_CNF, m);
  } else {
    auto* m = upv0_3NewMessage<t_spc_AppiMoConnectInd>();
    m->v_CallId = c->v_CallId;
    spc2_93SetCallIdListStatus(m->a_CallIdListStatus);
    calling_number(guf3_3CapiGetParameter(1, &s_spc_Decode), &m->s_ConnectedNumber);
    subaddress_param(2, &m->s_ConnectedSubAdr);
    spc3_01SendMsgAppiInd(APPI_CALL_MO_CONNECT_IND, m, instance);
  }
  auto* stk = upv0_3NewMessage<t_spc_AppiConnectNotificationInd>();
  stk->v_TransactionId = c->v_Ti;
  rap1_01SendAppiMessage(SPC_PROCESS, 0, SPC_STK_PROCESS, 0, APPI_CALL_CONNECT_NOTIFICATION_IND, stk);
  if (c->v_Cost != 0) spc2_07SendAppiCallCostInd(instance);
  return nullptr;
}

// ---- release asked by an application ---------------------------------------------------------------------------
const t_OperationDescriptor* spc2_60AppiCallDisconnectReq(t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_spc_TransmitProcessInfo);
  const auto* req = received<t_spc_AppiDisconnectReq>(obj);
  if (req->v_CallId == 0) {
    t_spc_Call* c = spc_Call(v_spc_CallInstance);
    if (c != nullptr && (c->v_CallState == 1 || c->v_CallState == 2)) {
      c->s_TransmitProcessInfo = s_spc_TransmitProcessInfo;
      c->s_CallSetupProcessInfo = s_spc_TransmitProcessInfo;
      c->v_CallState = 3;
    } else {
      call_err(APPI_CALL_DISCONNECT_ERR, SPC_CAUSE_SELECT, SPC_CAUSE_NOT_ALLOWED, 0);
    }
    return nullptr;
  }
  const u8 instance = spc_FindByCallId(req->v_CallId);
  t_spc_Call* c = spc_Call(instance);
  if (c == nullptr) {
    call_err(APPI_CALL_DISCONNECT_ERR, SPC_CAUSE_SELECT, SPC_CAUSE_UNKNOWN_CALL, req->v_CallId);
    return nullptr;
  }
  const u8 state = c->v_CallState;
  if (state <= 3 || state == 7 || state == 8 || state == 12 || state == 13) {
    call_err(APPI_CALL_DISCONNECT_ERR, SPC_CAUSE_SELECT, SPC_CAUSE_NOT_ALLOWED, req->v_CallId);
    return nullptr;
  }
  c->s_TransmitProcessInfo = s_spc_TransmitProcessInfo;
  u8 cause = 16;
  if (state == 9) {
    c->s_CallSetupProcessInfo = s_spc_TransmitProcessInfo;
    cause = 17;
  }
  spc3_30DeleteCdurTimer(instance);
  if (spc_RecordCount() == 1) spc3_02SwitchAudioReq(instance, 0x11, 0);
  if (state >= 14) {
    c->v_CallState = 12;
    return nullptr;
  }
  v_spc_DisconnectReqFromMmi = 1;
  t_spc_CallDiscDesc& d = a_spc_DiscCause[0].v_Instance == SPC_NO_INSTANCE ? a_spc_DiscCause[0] : a_spc_DiscCause[1];
  d = {instance, 0x12, cause};
  const bool deflect = req->s_DeflectedToNumber.a_PhoneNumber[0] != 0;
  if (deflect && (state == 4 || state == 5 || state == 6 || state == 9)) {
    v_spc_CallDeflectionCauseSelect = 0xA1;
    v_spc_CallDeflectionCause = 117;
    u8 number[24] = {}, sub[24] = {};
    t_upv_PhoneNumber to = req->s_DeflectedToNumber;
    const u8 n = upv3_21PhoneNumToBcd(&to, number, 22);
    const u8 s = upv3_27StrToSubAdr(&req->s_DeflectedToSubAdr, sub, 22);
    t_spc_Params p;
    p.put(c->v_Ti);
    p.put(0xA1);
    p.put(117);
    p.put(u8((n != 0 ? n + 1 : 1) + (s != 0 ? s + 1 : 1) + 2));
    if (n != 0) {
      p.put(number, u32(n) + 1);
    } else {
      p.put(0);
    }
    if (s != 0) {
      p.put(sub, u32(s) + 1);
    } else {
      p.put(0);
    }
    spc_SendPrimitive(CALL_DISCONNECT_REQ, p.a_Bytes, p.v_Length);
    c->v_CallState = 13;
    return nullptr;
  }
  if (deflect) {
    v_spc_CallDeflectionCauseSelect = SPC_CC_CAUSE_SELECT;
    v_spc_CallDeflectionCause = 16;
  } else {
    v_spc_CallDeflectionCauseSelect = 0;
    v_spc_CallDeflectionCause = 0;
  }
  spc_SendDisconnectReq(c->v_Ti, SPC_CC_CAUSE_SELECT, cause);
  c->v_CallState = 12;
  return nullptr;
}

// ---- release by the call manager ---------------------------------------------------------------------------------
struct t_spc_CauseMap {
  u8 v_From;
  u8 v_To;
};
constexpr t_spc_CauseMap a_spc_CapiSimCause[] = {{22, 16}, {21, 68}, {23, 16}, {24, 16},
                                                {15, 16}, {26, 119}, {17, 16}, {27, 16}};

u8 spc2_97GetCapiSimCause(u8 cause) {
  for (const t_spc_CauseMap& m : a_spc_CapiSimCause) {
    if (m.v_From == cause) return m.v_To;
  }
  return 2;
}

void spc3_60SetFlagAccDisconnectCause() {
  if (v_spc_AccDisconnectCause == 0) return;
  bool keep = false;
  for (const t_spc_Call* c : p_spc_Call) {
    if (c == nullptr) continue;
    if (v_spc_AccDisconnectCause != 0x13 || c->v_EmergencyCall == 0) keep = true;
  }
  if (!keep) v_spc_AccDisconnectCause = 0;
}

void acc_disconnect_rsp() {
  Rtk05_2SendMsgToProcess(SPC_PROCESS, SPC_ACC_PROCESS, SPV_CALL_DISCONNECT_RSP, upv0_2BuildSpvMessage(0));
}

const t_OperationDescriptor* spc1_60CallDisconnect(t_FsmObject* obj) {
  if (!decode(obj)) return nullptr;
  const bool cnf = message(obj)->v_OperationType == CALL_DISCONNECT_CNF;
  const u8 instance = spc_FindByTi(param_byte(0));
  t_spc_Call* c = spc_Call(instance);
  if (c != nullptr) {
    const u8 prim_select = param_byte(1), prim_cause = param_byte(2);
    const u8* diag = guf3_3CapiGetParameter(3, &s_spc_Decode);
    spc3_30DeleteCdurTimer(instance);
    u8 select = 0, cause = 0;
    switch (c->v_CallState) {
      case 14: select = SPC_CAUSE_SELECT, cause = SPC_CAUSE_ACM_UNKNOWN; break;
      case 15: select = SPC_CAUSE_SELECT, cause = SPC_CAUSE_ACM_MAX; break;
      case 16: select = SPC_CAUSE_SELECT, cause = SPC_CAUSE_ACM_NO_INCREASE; break;
      case 17: select = UPV_SIM_CAUSE_SELECT, cause = v_spc_SimErrorCause; break;
      case 18: select = SPC_CAUSE_SELECT, cause = SPC_CAUSE_POWER_OFF; break;
      case 19: select = UPV_SIM_CAUSE_SELECT, cause = 15; break;
      case 12:
      case 13:
        if (!cnf && c->v_CallState == 13) {
          v_spc_CallDeflectionCauseSelect = SPC_CC_CAUSE_SELECT;
          v_spc_CallDeflectionCause = 16;
        }
        break;
      default:
        if (c->v_DisconnectCause != 0) {
          select = SPC_CAUSE_SELECT;
          cause = c->v_DisconnectCause;
        } else {
          select = prim_select;
          cause = prim_select == 0x41 && prim_cause == 62 ? 43 : prim_cause;
        }
        break;
    }
    const u8 state = c->v_CallState;
    u8 repeats = 0, wait = 0;
    if (state >= 4 && state <= 6) {
      repeats = spc3_10GetMaxNumOfRepeatAttempts(select, cause);
      wait = spc3_11GetRepeatAttemptWaitTime(repeats);
    }
    c->v_CallState = 0;
    if (spc_RecordCount() == 1) spc3_02SwitchAudioReq(instance, 0x11, 0);
    if (s_spc_Indicators.v_SwapIndicator != 0) spc_SwapRelease(instance, select, cause);
    if (state == 12 || state == 13) {
      disconnect_cnf_to_requester(instance);
    } else {
      if (state == 7) release_bc_lists();
      auto* m = upv0_3NewMessage<t_spc_AppiAsyncDisconnectInd>();
      m->v_CauseSelect = select;
      m->v_Cause = cause;
      m->v_CallId = c->v_CallId;
      // The record no longer counts as a call in the list.
      c->v_CallId = 0;
      spc2_93SetCallIdListStatus(m->a_CallIdListStatus);
      c->v_CallId = m->v_CallId;
      m->v_MaxNumberOfCallRepeatAttempts = repeats;
      m->v_RepeatCallAttemptWaitingTime = wait;
      spc3_01SendMsgAppiInd(APPI_CALL_ASYNC_DISCONNECT_IND, m, instance);
    }
    auto* stk = upv0_3NewMessage<t_spc_AppiDisconnectNotificationInd>();
    stk->v_TransactionId = c->v_Ti;
    stk->v_DisconnectionSource = cnf ? 0 : 1;
    auto put_diag = [&] {
      if (diag != nullptr && diag[0] >= 1) {
        const u8 n = diag[0] <= 30 ? diag[0] : 30;
        stk->v_CauseAdditionalInfoLength = n;
        std::memcpy(stk->a_CauseAdditionalInfo, diag + 1, n);
      }
    };
    if (cnf && v_spc_DisconnectReqFromMmi != 0) {
      t_spc_CallDiscDesc& d = a_spc_DiscCause[0].v_Instance == instance ? a_spc_DiscCause[0] : a_spc_DiscCause[1];
      stk->v_CauseSelect = d.v_CauseSelect;
      stk->v_Cause = d.v_Cause;
      d = {SPC_NO_INSTANCE, 0, 0};
      v_spc_DisconnectReqFromMmi = 0;
    } else if (prim_select == SPC_CC_CAUSE_SELECT) {
      stk->v_CauseSelect = prim_select;
      stk->v_Cause = prim_cause;
      put_diag();
    } else if (prim_select == 0x41) {
      stk->v_CauseSelect = prim_select;
      stk->v_Cause = prim_cause;
    } else {
      const u8 mapped = spc2_97GetCapiSimCause(prim_cause);
      stk->v_Cause = mapped;
      stk->v_CauseSelect = mapped != 2 ? prim_select : 0;
      put_diag();
    }
    rap1_01SendAppiMessage(SPC_PROCESS, 0, SPC_STK_PROCESS, 0, APPI_CALL_DISCONNECT_NOTIFICATION_IND, stk);
    spc1_102CommunicationEnded(select, cause);
    spc3_49KillInstance(instance);
  }
  if (v_spc_AccDisconnectCause != 0) {
    spc3_60SetFlagAccDisconnectCause();
    if (v_spc_AccDisconnectCause == 0) acc_disconnect_rsp();
  }
  return nullptr;
}

// ---- SIM lost or switch-off ------------------------------------------------------------------------------------
const t_OperationDescriptor* spc1_50CallSwitchOffInd(t_FsmObject* obj) {
  const u8 parameter = received<u8>(obj)[12];
  spc_SendWaitingAcmIncrement(1);
  if (parameter == 0xFF) {
    v_spc_AccDisconnectCause = 0x13;
    spc3_35DisconnectCalls(19);
  } else {
    v_spc_AccDisconnectCause = 0x12;
    spc3_35DisconnectCalls(18);
  }
  spc3_60SetFlagAccDisconnectCause();
  if (v_spc_AccDisconnectCause == 0) acc_disconnect_rsp();
  return nullptr;
}

const t_OperationDescriptor* spc1_00UnexpectedEvent(t_FsmObject* obj) {
  upv0_70UnexpectedEvent(kModule, SPC_PROCESS, ar_spc_FsmTable, obj);
  return nullptr;
}

}  // namespace

void spc3_35DisconnectCalls(u8 reason) {
  for (u8 i = 0; i < SPC_MAX_CALLS; ++i) {
    t_spc_Call* c = p_spc_Call[i];
    if (c == nullptr || c->v_CallState < 1 || c->v_CallState > 11) continue;
    const bool take = reason == 18 || (reason == 19 && c->v_EmergencyCall == 0) ||
                      (reason == 16 && c->v_AocState == 3) ||
                      (reason == 17 && (c->v_AocState == 2 || c->v_AocState == 3));
    if (!take) continue;
    spc3_30DeleteCdurTimer(i);
    spc_SendDisconnectReq(c->v_Ti, SPC_CC_CAUSE_SELECT, 16);
    c->v_CallState = reason;
  }
}

// ---- state tables ---------------------------------------------------------------------------------------------
namespace {
constexpr t_OperationType kSmmBinaryReadCnf = 0x32C9;
}  // namespace

const t_OperationDescriptor a_spc_Common[] = {
    RTK_FSM_ROW(spc2_25AppiCallCheckEmergencyReq, nullptr, APPI_CALL_CHECK_EMERGENCY_REQ),
    RTK_FSM_ROW(spc2_26AppiCallEmergencyNumbersReq, nullptr, APPI_CALL_EMERGENCY_NUMBERS_REQ),
    RTK_FSM_ROW(spc_StatusReq, nullptr, APPI_CALL_STATUS_REQ),
    RTK_FSM_ROW(spc_ServicesReq, nullptr, APPI_CALL_SERVICES_REQ),
    RTK_FSM_ROW(spc2_80AppiCallReadReq, nullptr, APPI_CALL_READ_REQ),
    RTK_FSM_ROW(spc2_81AppiCallSaveReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_CALL_SAVE_REQ),
    RTK_FSM_ROW(spc1_50CallSwitchOffInd, nullptr, SPV_CALL_DISCONNECT_IND),
    RTK_FSM_ROW(spc1_70StartInitEccReq, RTK_NEXT_STATE_FROM_HANDLER, SPV_CALL_START_INIT_ECC_REQ),
    RTK_FSM_ROW(spc1_71StartInitAocReq, RTK_NEXT_STATE_FROM_HANDLER, SPV_CALL_START_INIT_AOC_REQ),
    RTK_FSM_ROW(spc_NewStatusInd, nullptr, SPV_NEW_STATUS_IND),
    RTK_FSM_ROW(spc1_106SimConfigInd, nullptr, SPV_SEC_SIM_CONFIG_IND),
    RTK_FSM_ROW(spc1_85SimIncreaseCnfForAcm, nullptr, MOBI_SAP_RECORD_INCREASE_CNF),
    RTK_FSM_ROW(spc1_89SimIncreaseError, nullptr, MOBI_SAP_RECORD_INCREASE_ERR),
    RTK_FSM_ROW(spc1_00UnexpectedEvent, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor a_spc_Init[] = {
    {{.p_Function = nullptr}, a_spc_Common, RTK_OP_CONTINUE},
};

#define SPC_ROW(handler, op) RTK_FSM_ROW(handler, nullptr, op)
const t_OperationDescriptor a_spc_Idle[] = {
    SPC_ROW(spc2_20AppiCallMoSetupReq, APPI_CALL_MO_SETUP_REQ),
    SPC_ROW(spc2_30AppiCallSetupRsp, APPI_CALL_SETUP_RSP),
    SPC_ROW(spc2_31AppiCallSetupReject, APPI_CALL_SETUP_RJT),
    SPC_ROW(spc2_32AppiCallAnswerReq, APPI_CALL_ANSWER_REQ),
    SPC_ROW(spc2_40AppiCallHoldReq, APPI_CALL_HOLD_REQ),
    SPC_ROW(spc2_41AppiCallRetrieveReq, APPI_CALL_RETRIEVE_REQ),
    SPC_ROW(spc2_42AppiCallSwapReq, APPI_CALL_SWAP_REQ),
    SPC_ROW(spc2_43AppiCallMptyReq, APPI_CALL_MPTY_REQ),
    SPC_ROW(spc2_44AppiCallEctReq, APPI_CALL_ECT_REQ),
    SPC_ROW(spc2_50AppiCallDtmfReq, APPI_CALL_DTMF_REQ),
    SPC_ROW(spc2_51AppiCallDtmfSendReq, APPI_CALL_DTMF_SEND_REQ),
    SPC_ROW(spc2_60AppiCallDisconnectReq, APPI_CALL_DISCONNECT_REQ),
    SPC_ROW(spc1_10CallInfoInd, CALL_INFO_IND),
    SPC_ROW(spc1_25CallSetupCnf, CALL_SETUP_CNF),
    SPC_ROW(spc1_30CallSetupInd, CALL_SETUP_IND),
    SPC_ROW(spc1_35CallConnectActiveInd, CALL_CONNECT_ACTIVE_IND),
    SPC_ROW(spc1_40CallHoldCnf, CALL_HOLD_CNF),
    SPC_ROW(spc1_41CallRetrieveCnf, CALL_RETRIEVE_CNF),
    SPC_ROW(spc1_103DtmfSendFinishInd, CALL_DTMF_SEND_FINISH_IND),
    SPC_ROW(spc1_57CallCdurSuspendInd, CALL_CDUR_SUSPEND_IND),
    SPC_ROW(spc1_58CallCdurResumeInd, CALL_CDUR_RESUME_IND),
    SPC_ROW(spc1_60CallDisconnect, CALL_DISCONNECT_IND),
    SPC_ROW(spc1_60CallDisconnect, CALL_DISCONNECT_CNF),
    SPC_ROW(spc1_20CheckRestrictionCnf, SPV_CHECK_RESTRICTION_CNF),
    SPC_ROW(spc1_21CheckRestrictionErr, SPV_CHECK_RESTRICTION_ERR),
    SPC_ROW(spc1_55SimIncreaseTimerExpiry, SPC_TIMER_GUARD_OP),
    SPC_ROW(spc1_56CdurTimerExpiry, 0x310E), SPC_ROW(spc1_56CdurTimerExpiry, 0x3116),
    SPC_ROW(spc1_56CdurTimerExpiry, 0x311E), SPC_ROW(spc1_56CdurTimerExpiry, 0x3126),
    SPC_ROW(spc1_56CdurTimerExpiry, 0x312E), SPC_ROW(spc1_56CdurTimerExpiry, 0x3136),
    SPC_ROW(spc1_56CdurTimerExpiry, 0x313E),
    SPC_ROW(spc3_24CallCostTimerExpiry, 0x3146), SPC_ROW(spc3_24CallCostTimerExpiry, 0x314E),
    SPC_ROW(spc3_24CallCostTimerExpiry, 0x3156), SPC_ROW(spc3_24CallCostTimerExpiry, 0x315E),
    SPC_ROW(spc3_24CallCostTimerExpiry, 0x3166), SPC_ROW(spc3_24CallCostTimerExpiry, 0x316E),
    SPC_ROW(spc3_24CallCostTimerExpiry, 0x3176),
    {{.p_Function = nullptr}, a_spc_Common, RTK_OP_CONTINUE},
};

const t_OperationDescriptor a_spc_WaitEndOfEccInit[] = {
    RTK_FSM_ROW(spc1_86SimReadCnfForEcc, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_CNF),
    RTK_FSM_ROW(spc1_86SimReadCnfForEcc, RTK_NEXT_STATE_FROM_HANDLER, kSmmBinaryReadCnf),
    RTK_FSM_ROW(spc1_87SimReadError, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_ERR),
    SPC_ROW(spc1_50CallSwitchOffInd, SPV_CALL_DISCONNECT_IND),
    {{.p_OpTypeToMemorize = nullptr}, nullptr, RTK_OP_SAVE},  // every other operation waits
    RTK_FSM_ROW(spc1_00UnexpectedEvent, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor a_spc_WaitEndOfAocInit[] = {
    RTK_FSM_ROW(spc1_81SimReadCnfForAcm, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_READ_CNF),
    RTK_FSM_ROW(spc1_82SimReadCnfForAcmMax, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_CNF),
    RTK_FSM_ROW(spc1_87AocReadError, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_READ_ERR),
    RTK_FSM_ROW(spc1_87AocReadError, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_ERR),
    SPC_ROW(spc1_50CallSwitchOffInd, SPV_CALL_DISCONNECT_IND),
    {{.p_OpTypeToMemorize = nullptr}, nullptr, RTK_OP_SAVE},  // every other operation waits
    RTK_FSM_ROW(spc1_00UnexpectedEvent, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor a_spc_WaitEndOfSimUpdate[] = {
    RTK_FSM_ROW(spc1_83SimUpdateCnf, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_UPDATE_CNF),
    RTK_FSM_ROW(spc1_83SimUpdateCnf, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_UPDATE_CNF),
    RTK_FSM_ROW(spc1_88SimUpdateError, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_UPDATE_ERR),
    RTK_FSM_ROW(spc1_88SimUpdateError, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_UPDATE_ERR),
    RTK_FSM_ROW(spc1_89SimIncreaseErrorInUpdate, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_RECORD_INCREASE_ERR),
    SPC_ROW(spc1_85SimIncreaseCnfForAcm, MOBI_SAP_RECORD_INCREASE_CNF),
    SPC_ROW(spc1_50CallSwitchOffInd, SPV_CALL_DISCONNECT_IND),
    {{.p_OpTypeToMemorize = nullptr}, nullptr, RTK_OP_SAVE},  // every other operation waits
    RTK_FSM_ROW(spc1_00UnexpectedEvent, nullptr, RTK_OP_DEFAULT),
};

const t_upv_FsmTable ar_spc_FsmTable[] = {{a_spc_Init},
                                          {a_spc_WaitEndOfAocInit},
                                          {a_spc_WaitEndOfEccInit},
                                          {a_spc_WaitEndOfSimUpdate},
                                          {a_spc_Idle},
                                          {nullptr}};

namespace {
constexpr t_StateName a_spc_StateNames[] = {
    {a_spc_Init, "a_spc_Init"},
    {a_spc_WaitEndOfAocInit, "a_spc_WaitEndOfAocInit"},
    {a_spc_WaitEndOfEccInit, "a_spc_WaitEndOfEccInit"},
    {a_spc_WaitEndOfSimUpdate, "a_spc_WaitEndOfSimUpdate"},
    {a_spc_Idle, "a_spc_Idle"},
};
constexpr t_NameRow a_spc_OperationNames[] = {
    {APPI_CALL_MO_SETUP_REQ, "APPI_CALL_MO_SETUP_REQ"},
    {APPI_CALL_SETUP_RSP, "APPI_CALL_SETUP_RSP"},
    {APPI_CALL_SETUP_RJT, "APPI_CALL_SETUP_RJT"},
    {APPI_CALL_ANSWER_REQ, "APPI_CALL_ANSWER_REQ"},
    {APPI_CALL_DISCONNECT_REQ, "APPI_CALL_DISCONNECT_REQ"},
    {APPI_CALL_HOLD_REQ, "APPI_CALL_HOLD_REQ"},
    {APPI_CALL_RETRIEVE_REQ, "APPI_CALL_RETRIEVE_REQ"},
    {APPI_CALL_SWAP_REQ, "APPI_CALL_SWAP_REQ"},
    {APPI_CALL_MPTY_REQ, "APPI_CALL_MPTY_REQ"},
    {APPI_CALL_ECT_REQ, "APPI_CALL_ECT_REQ"},
    {APPI_CALL_DTMF_REQ, "APPI_CALL_DTMF_REQ"},
    {APPI_CALL_DTMF_SEND_REQ, "APPI_CALL_DTMF_SEND_REQ"},
    {APPI_CALL_STATUS_REQ, "APPI_CALL_STATUS_REQ"},
    {APPI_CALL_CHECK_EMERGENCY_REQ, "APPI_CALL_CHECK_EMERGENCY_REQ"},
    {APPI_CALL_EMERGENCY_NUMBERS_REQ, "APPI_CALL_EMERGENCY_NUMBERS_REQ"},
    {APPI_CALL_SERVICES_REQ, "APPI_CALL_SERVICES_REQ"},
    {APPI_CALL_READ_REQ, "APPI_CALL_READ_REQ"},
    {APPI_CALL_SAVE_REQ, "APPI_CALL_SAVE_REQ"},
    {CALL_CDUR_SUSPEND_IND, "CALL_CDUR_SUSPEND_IND"},
    {CALL_CDUR_RESUME_IND, "CALL_CDUR_RESUME_IND"},
    {MOBI_SAP_RECORD_UPDATE_CNF, "MOBI_SAP_RECORD_UPDATE_CNF"},
    {MOBI_SAP_BINARY_UPDATE_CNF, "MOBI_SAP_BINARY_UPDATE_CNF"},
    {CALL_SETUP_CNF, "CALL_SETUP_CNF"},
    {CALL_SETUP_IND, "CALL_SETUP_IND"},
    {CALL_CONNECT_ACTIVE_IND, "CALL_CONNECT_ACTIVE_IND"},
    {CALL_DISCONNECT_CNF, "CALL_DISCONNECT_CNF"},
    {CALL_DISCONNECT_IND, "CALL_DISCONNECT_IND"},
    {CALL_INFO_IND, "CALL_INFO_IND"},
    {CALL_HOLD_CNF, "CALL_HOLD_CNF"},
    {CALL_RETRIEVE_CNF, "CALL_RETRIEVE_CNF"},
    {CALL_DTMF_SEND_FINISH_IND, "CALL_DTMF_SEND_FINISH_IND"},
    {SPV_CHECK_RESTRICTION_CNF, "SPV_CHECK_RESTRICTION_CNF"},
    {SPV_CHECK_RESTRICTION_ERR, "SPV_CHECK_RESTRICTION_ERR"},
    {SPV_CALL_START_INIT_ECC_REQ, "SPV_CALL_START_INIT_ECC_REQ"},
    {SPV_CALL_START_INIT_AOC_REQ, "SPV_CALL_START_INIT_AOC_REQ"},
    {SPV_CALL_DISCONNECT_IND, "SPV_CALL_DISCONNECT_IND"},
    {SPV_SEC_SIM_CONFIG_IND, "SPV_SEC_SIM_CONFIG_IND"},
    {SPV_NEW_STATUS_IND, "SPV_NEW_STATUS_IND"},
    {MOBI_SAP_BINARY_READ_CNF, "MOBI_SAP_BINARY_READ_CNF"},
    {MOBI_SAP_RECORD_READ_CNF, "MOBI_SAP_RECORD_READ_CNF"},
    {MOBI_SAP_RECORD_INCREASE_CNF, "MOBI_SAP_RECORD_INCREASE_CNF"},
    {MOBI_SAP_RECORD_INCREASE_ERR, "MOBI_SAP_RECORD_INCREASE_ERR"},
    {SPC_TIMER_GUARD_OP, "SPC_TIMER_GUARD"},
};
}  // namespace

const t_ProcessNames s_NAMES_SPC = {"SPC", a_spc_StateNames, a_spc_OperationNames, {}};

void spc0_0Init() {
  for (t_spc_Call*& c : p_spc_Call) c = nullptr;
  s_spc_Indicators = t_spc_Indicators{};
  s_spc_Indicators.v_SimIncreaseAllowed = 1;
  s_spc_Indicators.v_MptyIndicator = 0xFF;
  v_spc_CallInstance = SPC_NO_INSTANCE;
  v_spc_CurrentCallAttempt = 0;
  v_spc_MaxRepeatAttempts = 0;
  v_spc_sim_out = 0xFF;
  v_spc_SimConfigMode = 0;
  std::memset(a_spc_EmergencyNumber, 0xFF, sizeof a_spc_EmergencyNumber);
  set_entry(0, "112");
  set_entry(1, "911");
  v_spc_AudioStatus = 0;
  v_spc_SessionId = 0;
  s_spc_TransmitProcessInfo = t_upv_RcvObject{};
  p_spc_MoCallSetupParamSave = nullptr;
  v_spc_BCResponseExpected = 0;
  v_spc_BcAck = 0;
  v_spc_BcRjtCauseSelect = 0;
  v_spc_BcRjtCause = 0;
  p_spc_BcListSetupInd = nullptr;
  p_spc_BcListSetupRsp = nullptr;
  a_spc_DiscCause[0] = a_spc_DiscCause[1] = {SPC_NO_INSTANCE, 0, 0};
  v_spc_DisconnectReqFromMmi = 0;
  v_spc_CallDeflectionCauseSelect = 0;
  v_spc_CallDeflectionCause = 0;
  v_spc_AccDisconnectCause = 0;
  v_spc_TTY_running = 0;
  v_spc_DelayOnOpenAudio = v_spc_DelayOnOpenAudio2 = 0;
  v_spc_Instance = v_spc_Instance2 = SPC_NO_INSTANCE;
  spc_InitCharging();
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(SPC_PROCESS, &instance);
}
