// The SIM-parameters supervisor process SPP (see supervisor/spp.h).
#include "supervisor/spp.h"

#include <cstddef>
#include <cstring>

#include "env/env.h"
#include "mm/guf.h"
#include "sim/sap.h"
#include "supervisor/appi_ops.h"
#include "supervisor/rap.h"
#include "supervisor/spe.h"
#include "supervisor/upv_appi.h"
#include "supervisor/upv_files.h"
#include "trace/trace.h"
#include "upv_internal.h"

namespace {

constexpr u8 kModule = 0x69;
constexpr t_OperationType kNewStatusInd = 0x9893;  // SPV_NEW_STATUS_IND, from ACC
constexpr t_ProcessName kMmi = 54;
constexpr t_OperationType kStartInitCnf = 0x9601;
constexpr u8 kCspIndex = 44;
constexpr u8 kPuctIndex = 33;
constexpr u8 kLanguageIndex = 52;
constexpr u8 kAccessRefused = 0x10;  // cause select of an access the file's status refuses
constexpr u32 SPP_ERR_BAD_SERVICE = 0x69017200;

// What the supervisor last heard of the handset's status.
struct t_spp_Status {
  u8 v_LowOff;
  u8 v_Level;
  u8 v_Charge;
  u8 v_FieldStrength;
  u8 v_Cipher;
  u8 v_FullCharge;
  u8 v_Plugged_PowerOn;
};
t_spp_Status s_spp_Status;
u32 v_spp_peripherals;
u8 v_spp_Als;
// The requester of the operation with the SIM, and of the start request.
t_upv_RcvObject s_spp_RcvObject;
t_upv_RcvObject s_spp_NetMesInfRcvObject;
t_upv_RcvObject s_spp_TimingAdvanceRcvObject;
u8 v_spp_StartInitId;
u8 v_spp_StartInitAnswer;  // 1: the start request wants an answer

void to_mmi(t_OperationType op, void* msg) { rap1_01SendAppiMessage(SPP_PROCESS, 0, kMmi, 0, op, msg); }

void to_requester(const t_upv_RcvObject& to, t_OperationType op, void* msg) {
  rap1_01SendAppiMessage(SPP_PROCESS, 0, to.v_ProcessName, to.v_ProcessInst, op, msg);
}

// ---- services ---------------------------------------------------------------------------------------------
u8 read_verdict(u8 index) {
  t_ProcessName rx = SAP_PROCESS;
  return upv1_9TestSimAccessFile(index, &rx);
}

u8 spp1_114GetServices(u8 service) {
  t_ProcessName rx = SAP_PROCESS;
  switch (service) {
    case 0: return read_verdict(kPuctIndex);
    case 1: return upv1_9TestSimAccessFile(kPuctIndex | UPV_UPDATE_ACCESS, &rx);
    case 2: return read_verdict(kLanguageIndex);
    case 3: return upv1_9TestSimAccessFile(kLanguageIndex | UPV_UPDATE_ACCESS, &rx);
    case 4: return read_verdict(kCspIndex);
    case 5: return 1;
    default:
      upv_ReportNonFatal(SPP_ERR_BAD_SERVICE);
      return 0xFF;
  }
}

t_upv_AppiServicesCnf* services() {
  auto* m = upv0_3NewMessage<t_upv_AppiServicesCnf>();
  m->v_ServiceBloc = 4;
  for (u8 i = 0; i < 6; ++i) m->a_AccConditions[i] = spp1_114GetServices(i);
  return m;
}

// ---- status relay -----------------------------------------------------------------------------------------
void send_status_ind() {
  auto* m = upv0_3NewMessage<t_spp_StatusInd>();
  m->v_BatLevel = s_spp_Status.v_Level;
  m->v_InCharge = s_spp_Status.v_Charge;
  m->v_LowBattery = s_spp_Status.v_LowOff;
  m->v_FieldStrength = s_spp_Status.v_FieldStrength;
  m->v_Cipher = s_spp_Status.v_Cipher;
  m->v_FullCharge = s_spp_Status.v_FullCharge;
  m->v_Plugged_PowerOn = s_spp_Status.v_Plugged_PowerOn;
  to_mmi(APPI_PAP_BAT_FIELD_STATUS_IND, m);
}

const t_OperationDescriptor* spp_BatStatus(t_FsmObject* obj) {
  const auto* ind = reinterpret_cast<const t_env_BatStatusInd*>(obj->u_ReceivedObj.p_MessageAddress);
  tra1_3trace(SPP_PROCESS, "battery level %u, in charge %u, low %u", unsigned(ind->v_BatLevel),
              unsigned(ind->v_InCharge), unsigned(ind->v_LowBattery));
  s_spp_Status.v_Level = ind->v_BatLevel;
  s_spp_Status.v_Charge = ind->v_InCharge & 0x03;
  s_spp_Status.v_LowOff = ind->v_LowBattery == 1 ? 1 : 0;
  s_spp_Status.v_FullCharge = ind->v_90_of_charge_reached & 0x01;
  s_spp_Status.v_Plugged_PowerOn = ind->v_Plugged_PowerOn & 0x01;
  send_status_ind();
  s_spp_Status.v_Plugged_PowerOn = 0;
  return nullptr;
}

const t_OperationDescriptor* spp_FieldStrength(t_FsmObject* obj) {
  const u8* p = reinterpret_cast<const u8*>(obj->u_ReceivedObj.p_MessageAddress) + sizeof(t_MsgHeader);
  s_spp_Status.v_FieldStrength = p[0];
  send_status_ind();
  s_spp_Status.v_Plugged_PowerOn = 0;
  return nullptr;
}

// The ciphering is reported once; later indications carry 0.
const t_OperationDescriptor* spp_Cipher(t_FsmObject* obj) {
  const u8* p = reinterpret_cast<const u8*>(obj->u_ReceivedObj.p_MessageAddress) + sizeof(t_MsgHeader);
  s_spp_Status.v_Cipher = p[0] & 0x03;
  send_status_ind();
  s_spp_Status.v_Cipher = 0;
  s_spp_Status.v_Plugged_PowerOn = 0;
  return nullptr;
}

const t_OperationDescriptor* spp_BatStatusReq(t_FsmObject* obj) {
  t_upv_RcvObject rcv{};
  upv0_30StoreRcvMsg(obj, &rcv);
  auto* m = upv0_3NewMessage<t_spp_StatusCnf>();
  m->v_BatLevel = s_spp_Status.v_Level;
  m->v_InCharge = s_spp_Status.v_Charge;
  m->v_LowBattery = s_spp_Status.v_LowOff;
  m->v_FieldStrength = s_spp_Status.v_FieldStrength;
  to_requester(rcv, APPI_PAP_BAT_FIELD_STATUS_CNF, m);
  s_spp_Status.v_Plugged_PowerOn = 0;
  return nullptr;
}

const t_OperationDescriptor* spp_Plug(t_FsmObject* obj) {
  const auto* ind = reinterpret_cast<const t_env_PlugInd*>(obj->u_ReceivedObj.p_MessageAddress);
  const bool in = ind->s_Header.v_OperationType == MOBI_ENV_PLUG_IN_IND;
  tra1_3trace(SPP_PROCESS, "accessory 0x%X %s", unsigned(ind->v_AccessoryType), in ? "plugged" : "removed");
  v_spp_peripherals = ind->v_AccessoryType;
  auto* m = upv0_3NewMessage<t_spp_ConnectionStatusInd>();
  m->v_ConnectionEvent = in ? 0 : 0xFF;
  m->v_Peripherals = v_spp_peripherals;
  to_mmi(APPI_PAP_CONNECTION_STATUS_IND, m);
  return nullptr;
}

const t_OperationDescriptor* spp_ConnectionStatusReq(t_FsmObject* obj) {
  t_upv_RcvObject rcv{};
  upv0_30StoreRcvMsg(obj, &rcv);
  auto* m = upv0_3NewMessage<t_spp_ConnectionStatusCnf>();
  m->v_Peripherals = v_spp_peripherals;
  to_requester(rcv, APPI_PAP_CONNECTION_STATUS_CNF, m);
  return nullptr;
}

// Nothing to close down yet: the switch-off is confirmed at once.
const t_OperationDescriptor* spp_SwitchOffInd(t_FsmObject* obj) {
  const auto* ind = reinterpret_cast<const t_env_SwitchOffInd*>(obj->u_ReceivedObj.p_MessageAddress);
  tra1_3trace(SPP_PROCESS, "switch-off indication (type %u): confirmed", unsigned(ind->v_SwitchOffType));
  spe1_ForgetChv1();  // a normal switch-off: no code is presented at the next start
  auto* cause = upv0_3NewMessage<t_spp_SwitchOffInd>();
  cause->v_SwitchOffCause = ind->v_SwitchOffType;
  to_mmi(APPI_PAP_SWITCH_OFF_IND, cause);
  auto* req = static_cast<t_env_SwitchOffReq*>(RtkGetMemory(sizeof(t_env_SwitchOffReq)));
  req->v_SwitchOffInfo = 1;
  Rtk05_2SendMsgToProcess(SPP_PROCESS, ENV_PROCESS, MOBI_ENV_SWITCHOFF_REQ, req);
  return nullptr;
}

const t_OperationDescriptor* spp_ServicesReq(t_FsmObject* obj) {
  t_upv_RcvObject rcv{};
  upv0_30StoreRcvMsg(obj, &rcv);
  to_requester(rcv, APPI_PAP_SERVICES_CNF, services());
  return nullptr;
}

const t_OperationDescriptor* spp_NewStatus(t_FsmObject*) {
  to_mmi(APPI_PAP_SERVICES_IND, services());
  return nullptr;
}

// ---- network measurement and timing advance ------------------------------------------------------
void ask_rr(t_OperationType op) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
  Rtk05_2SendMsgToProcess(SPP_PROCESS, SPP_RR_PROCESS, op, m);
}

const t_OperationDescriptor* spp_NetMeasureReq(t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_spp_NetMesInfRcvObject);
  ask_rr(SPP_RR_NET_MEASURE_INF_REQ);
  return nullptr;
}

// A parameter without its length byte into a field of `room` bytes (cleared first; a
// longer parameter is cut to the field).
u8 copy_parameter(const t_guf_DecodeTable& t, u8 index, u8* out, u8 room) {
  std::memset(out, 0, room);
  const u16 n = guf3_4CapiGetParameterLen(index, &t);
  const u8* p = guf3_3CapiGetParameter(index, &t);
  if (n <= 1 || p == nullptr) return 0;
  const u16 head = p[0] == 255 ? 3 : 1;  // the long form's length takes three bytes
  const u8 length = u8(n - head < room ? n - head : room);
  std::memcpy(out, p + head, length);
  return length;
}

const t_OperationDescriptor* spp_NetMeasureCnf(t_FsmObject* obj) {
  t_guf_DecodeTable t{};
  if (!guf3_1CapiDecodeMsg(SPP_RR_NET_MEASURE_INF_CNF, obj->u_ReceivedObj.p_MessageAddress, &t)) return nullptr;
  auto* m = upv0_3NewMessage<t_spp_NetworkMeasurementInfosCnf>();
  m->s_NetworkMeasurementResult.v_Length = copy_parameter(t, 0, m->s_NetworkMeasurementResult.a_Contents,
                                                          sizeof m->s_NetworkMeasurementResult.a_Contents);
  m->s_BcchChannelList.v_Length =
      copy_parameter(t, 1, m->s_BcchChannelList.a_Contents, sizeof m->s_BcchChannelList.a_Contents);
  to_requester(s_spp_NetMesInfRcvObject, APPI_PAP_NET_MEASURE_INF_CNF, m);
  return nullptr;
}

const t_OperationDescriptor* spp_TimingAdvanceReq(t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_spp_TimingAdvanceRcvObject);
  ask_rr(SPP_RR_TIMING_ADVANCE_REQ);
  return nullptr;
}

const t_OperationDescriptor* spp_TimingAdvanceCnf(t_FsmObject* obj) {
  t_guf_DecodeTable t{};
  if (!guf3_1CapiDecodeMsg(SPP_RR_TIMING_ADVANCE_CNF, obj->u_ReceivedObj.p_MessageAddress, &t)) return nullptr;
  auto* m = upv0_3NewMessage<t_spp_TimingAdvanceCnf>();
  m->v_MeStatus = *guf3_3CapiGetParameter(0, &t);
  m->v_TimingAdvance = *guf3_3CapiGetParameter(1, &t);
  to_requester(s_spp_TimingAdvanceRcvObject, APPI_PAP_TIMING_ADVANCE_CNF, m);
  return nullptr;
}

// ---- start requests -------------------------------------------------------------------------------------
void keep_start(t_FsmObject* obj) {
  const u8* p = reinterpret_cast<const u8*>(obj->u_ReceivedObj.p_MessageAddress) + sizeof(t_upv_SpvMsgHeader);
  upv0_30StoreRcvMsg(obj, &s_spp_RcvObject);
  v_spp_StartInitId = p[0];
  v_spp_StartInitAnswer = p[1] == 0xFF ? 1 : 0;
}

void end_of_init() {
  if (v_spp_StartInitAnswer != 0) {
    Rtk05_2SendMsgToProcess(SPP_PROCESS, s_spp_RcvObject.v_ProcessName, kStartInitCnf,
                            upv0_2BuildSpvMessage(2, v_spp_StartInitId, 0xFF));
  }
  v_spp_StartInitAnswer = 0;
}

const t_OperationDescriptor* spp_FieldLevelStart(t_FsmObject* obj) {
  keep_start(obj);
  end_of_init();
  return a_spp_Idle;
}

// The price per unit needs nothing from the card at start: answered at once, then the
// services the user interface may use.
const t_OperationDescriptor* spp_PuctStart(t_FsmObject* obj) {
  keep_start(obj);
  end_of_init();
  to_mmi(APPI_PAP_SERVICES_IND, services());
  return a_spp_Idle;
}

const t_OperationDescriptor* spp3_3CspStartInitReq(t_FsmObject* obj) {
  keep_start(obj);
  if (upv1_15SimAllowedBinaryReadReq(SPP_PROCESS, kCspIndex, 0) != 0) return a_spp_CSPInitSIMWait;
  v_spp_Als = 0;
  end_of_init();
  to_mmi(APPI_PAP_SERVICES_IND, services());
  return a_spp_Idle;
}

// The alternate line: the most significant bit of the CPHS teleservices group.
const t_OperationDescriptor* spp3_4CspInitSimBinaryReadCnf(t_FsmObject* obj) {
  const auto* cnf = reinterpret_cast<const t_sap_BinaryReadCnf*>(obj->u_ReceivedObj.p_MessageAddress);
  t_spp_ReadCustomerServiceProfileCnf csp{};
  spp3_100DecodeCsp(cnf->a_BinaryData, cnf->v_LengthData, &csp);
  v_spp_Als = csp.v_CPHSTeleservices.v_ALS;
  tra1_3trace(SPP_PROCESS, "alternate line %s", v_spp_Als != 0 ? "offered" : "not offered");
  end_of_init();
  to_mmi(APPI_PAP_SERVICES_IND, services());
  return a_spp_Idle;
}

const t_OperationDescriptor* spp_CspInitSimErr(t_FsmObject*) {
  v_spp_Als = 0;
  end_of_init();
  to_mmi(APPI_PAP_SERVICES_IND, services());
  return a_spp_Idle;
}

// ---- CSP read -----------------------------------------------------------------------------------------------
void csp_error(u8 select, u8 cause) {
  auto* e = upv0_3NewMessage<t_spp_ReadCspErr>();
  e->v_CauseSelect = select;
  e->v_Cause = cause;
  to_requester(s_spp_RcvObject, APPI_PAP_READ_CSP_ERR, e);
}

const t_OperationDescriptor* spp3_0ReadCspReq(t_FsmObject* obj) {
  upv0_30StoreRcvMsg(obj, &s_spp_RcvObject);
  if (upv1_15SimAllowedBinaryReadReq(SPP_PROCESS, kCspIndex, 0) != 0) return a_spp_CSPSIMWait;
  csp_error(kAccessRefused, read_verdict(kCspIndex));
  return a_spp_Idle;
}

const t_OperationDescriptor* spp3_100SendCspCnf(t_FsmObject* obj) {
  const auto* cnf = reinterpret_cast<const t_sap_BinaryReadCnf*>(obj->u_ReceivedObj.p_MessageAddress);
  auto* m = upv0_3NewMessage<t_spp_ReadCustomerServiceProfileCnf>();
  spp3_100DecodeCsp(cnf->a_BinaryData, cnf->v_LengthData, m);
  to_requester(s_spp_RcvObject, APPI_PAP_READ_CSP_CNF, m);
  return a_spp_Idle;
}

const t_OperationDescriptor* spp_CspSimErr(t_FsmObject* obj) {
  const auto* err = reinterpret_cast<const t_sap_MobiErr*>(obj->u_ReceivedObj.p_MessageAddress);
  csp_error(err->v_CauseSelect, upv0_90DecodeSimErrorCause(err));
  return a_spp_Idle;
}

// ---- states -------------------------------------------------------------------------------------------------
constexpr t_upv_FsmTable a_spp_States[] = {{a_spp_Init}, {a_spp_Idle}, {a_spp_CSPInitSIMWait}, {a_spp_CSPSIMWait},
                                           {nullptr}};

const t_OperationDescriptor* spp1_0SemEvtDefault(t_FsmObject* obj) {
  upv0_70UnexpectedEvent(kModule, SPP_PROCESS, a_spp_States, obj);
  return nullptr;
}

// What waits while the supervisor cannot serve it.
constexpr t_OperationType a_spp_IdleMemorized[] = {
    SPV_PAP_START_INIT_FIELDLEV_REQ, SPV_PAP_START_INIT_CSP_REQ, APPI_PAP_READ_CSP_REQ,  APPI_PAP_NET_MEASURE_INF_REQ,
    SPP_RR_NET_MEASURE_INF_CNF,      APPI_PAP_TIMING_ADVANCE_REQ, SPP_RR_TIMING_ADVANCE_CNF,
    SPV_PAP_START_INIT_LP_REQ,       SPV_PAP_START_INIT_PUCT_REQ, 0xFFFF};
constexpr t_OperationType a_spp_InitMemorized[] = {
    SPV_PAP_START_INIT_CSP_REQ, APPI_PAP_READ_CSP_REQ,  APPI_PAP_NET_MEASURE_INF_REQ, SPP_RR_NET_MEASURE_INF_CNF,
    APPI_PAP_TIMING_ADVANCE_REQ, SPP_RR_TIMING_ADVANCE_CNF, SPV_PAP_START_INIT_LP_REQ, SPV_PAP_START_INIT_PUCT_REQ, 0xFFFF};

constexpr t_NameRow a_spp_OperationNames[] = {
    {MOBI_ENV_PLUG_IN_IND, "MOBI_ENV_PLUG_IN_IND"},
    {MOBI_ENV_PLUG_OUT_IND, "MOBI_ENV_PLUG_OUT_IND"},
    {MOBI_ENV_SWITCHOFF_IND, "MOBI_ENV_SWITCHOFF_IND"},
    {MOBI_ENV_BAT_STATUS_IND, "MOBI_ENV_BAT_STATUS_IND"},
    {SPP_RR_FIELD_STRENGTH_IND, "RR_FIELD_STRENGTH_IND"},
    {SPP_RR_CIPHER_IND, "RR_CIPHER_IND"},
    {APPI_PAP_BAT_FIELD_STATUS_REQ, "APPI_PAP_BAT_FIELD_STATUS_REQ"},
    {APPI_PAP_CONNECTION_STATUS_REQ, "APPI_PAP_CONNECTION_STATUS_REQ"},
    {APPI_PAP_READ_CSP_REQ, "APPI_PAP_READ_CSP_REQ"},
    {APPI_PAP_SERVICES_REQ, "APPI_PAP_SERVICES_REQ"},
    {SPV_PAP_START_INIT_FIELDLEV_REQ, "SPV_PAP_START_INIT_FIELDLEV_REQ"},
    {SPV_PAP_START_INIT_CSP_REQ, "SPV_PAP_START_INIT_CSP_REQ"},
    {APPI_PAP_NET_MEASURE_INF_REQ, "APPI_PAP_NET_MEASURE_INF_REQ"},
    {APPI_PAP_TIMING_ADVANCE_REQ, "APPI_PAP_TIMING_ADVANCE_REQ"},
    {SPP_RR_NET_MEASURE_INF_CNF, "RR_NET_MEASURE_INF_CNF"},
    {SPP_RR_TIMING_ADVANCE_CNF, "RR_TIMING_ADVANCE_CNF"},
};

constexpr t_StateName a_spp_StateNames[] = {{a_spp_Init, "a_spp_Init"},
                                            {a_spp_Idle, "a_spp_Idle"},
                                            {a_spp_CSPInitSIMWait, "a_spp_CSPInitSIMWait"},
                                            {a_spp_CSPSIMWait, "a_spp_CSPSIMWait"}};

}  // namespace

// The status relays, served in every state.
const t_OperationDescriptor a_spp_Common[] = {
    RTK_FSM_ROW(spp_Plug, nullptr, MOBI_ENV_PLUG_IN_IND),
    RTK_FSM_ROW(spp_Plug, nullptr, MOBI_ENV_PLUG_OUT_IND),
    RTK_FSM_ROW(spp_ConnectionStatusReq, nullptr, APPI_PAP_CONNECTION_STATUS_REQ),
    RTK_FSM_ROW(spp_ServicesReq, nullptr, APPI_PAP_SERVICES_REQ),
    RTK_FSM_ROW(spp_NewStatus, nullptr, kNewStatusInd),
    RTK_FSM_ROW(spp_BatStatus, nullptr, MOBI_ENV_BAT_STATUS_IND),
    RTK_FSM_ROW(spp_FieldStrength, nullptr, SPP_RR_FIELD_STRENGTH_IND),
    RTK_FSM_ROW(spp_BatStatusReq, nullptr, APPI_PAP_BAT_FIELD_STATUS_REQ),
    RTK_FSM_ROW(spp_SwitchOffInd, nullptr, MOBI_ENV_SWITCHOFF_IND),
    RTK_FSM_ROW(spp_Cipher, nullptr, SPP_RR_CIPHER_IND),
    RTK_FSM_ROW(spp1_0SemEvtDefault, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor a_spp_Init[] = {
    RTK_FSM_ROW(spp_FieldLevelStart, RTK_NEXT_STATE_FROM_HANDLER, SPV_PAP_START_INIT_FIELDLEV_REQ),
    {{.p_OpTypeToMemorize = a_spp_InitMemorized}, nullptr, RTK_OP_SAVE},
    {{.p_Function = nullptr}, a_spp_Common, RTK_OP_CONTINUE},
};

const t_OperationDescriptor a_spp_Idle[] = {
    RTK_FSM_ROW(spp_FieldLevelStart, RTK_NEXT_STATE_FROM_HANDLER, SPV_PAP_START_INIT_FIELDLEV_REQ),
    RTK_FSM_ROW(spp3_3CspStartInitReq, RTK_NEXT_STATE_FROM_HANDLER, SPV_PAP_START_INIT_CSP_REQ),
    RTK_FSM_ROW(spp_FieldLevelStart, RTK_NEXT_STATE_FROM_HANDLER, SPV_PAP_START_INIT_LP_REQ),
    RTK_FSM_ROW(spp_PuctStart, RTK_NEXT_STATE_FROM_HANDLER, SPV_PAP_START_INIT_PUCT_REQ),
    RTK_FSM_ROW(spp3_0ReadCspReq, RTK_NEXT_STATE_FROM_HANDLER, APPI_PAP_READ_CSP_REQ),
    RTK_FSM_ROW(spp_NetMeasureReq, nullptr, APPI_PAP_NET_MEASURE_INF_REQ),
    RTK_FSM_ROW(spp_NetMeasureCnf, nullptr, SPP_RR_NET_MEASURE_INF_CNF),
    RTK_FSM_ROW(spp_TimingAdvanceReq, nullptr, APPI_PAP_TIMING_ADVANCE_REQ),
    RTK_FSM_ROW(spp_TimingAdvanceCnf, nullptr, SPP_RR_TIMING_ADVANCE_CNF),
    {{.p_Function = nullptr}, a_spp_Common, RTK_OP_CONTINUE},
};

const t_OperationDescriptor a_spp_CSPInitSIMWait[] = {
    RTK_FSM_ROW(spp3_4CspInitSimBinaryReadCnf, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_CNF),
    RTK_FSM_ROW(spp_CspInitSimErr, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_ERR),
    {{.p_OpTypeToMemorize = a_spp_IdleMemorized}, nullptr, RTK_OP_SAVE},
    {{.p_Function = nullptr}, a_spp_Common, RTK_OP_CONTINUE},
};

const t_OperationDescriptor a_spp_CSPSIMWait[] = {
    RTK_FSM_ROW(spp3_100SendCspCnf, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_CNF),
    RTK_FSM_ROW(spp_CspSimErr, RTK_NEXT_STATE_FROM_HANDLER, MOBI_SAP_BINARY_READ_ERR),
    {{.p_OpTypeToMemorize = a_spp_IdleMemorized}, nullptr, RTK_OP_SAVE},
    {{.p_Function = nullptr}, a_spp_Common, RTK_OP_CONTINUE},
};

const t_ProcessNames s_NAMES_SPP = {"SPP", a_spp_StateNames, a_spp_OperationNames, {}};

// The service groups of the CSP: the group code, where its flags start among the
// confirm's bytes after the header, and how many flags it has (from the services byte's
// most significant bit down).
namespace {
struct t_spp_CspGroup {
  u8 v_Code;
  u8 v_Offset;
  u8 v_Flags;
};
using Cnf = t_spp_ReadCustomerServiceProfileCnf;
constexpr u8 field(u32 offset) { return u8(offset - offsetof(Cnf, v_CallOffering)); }
constexpr t_spp_CspGroup ar_spp_CspGroups[] = {
    {0x01, field(offsetof(Cnf, v_CallOffering)), 5},      {0x02, field(offsetof(Cnf, v_CallRestriction)), 5},
    {0x03, field(offsetof(Cnf, v_OtherSuppServices)), 5}, {0x04, field(offsetof(Cnf, v_CallCompletion)), 4},
    {0x05, field(offsetof(Cnf, v_Teleservices)), 7},      {0x06, field(offsetof(Cnf, v_CPHSTeleservices)), 1},
    {0x07, field(offsetof(Cnf, v_CPHSFeatures)), 1},      {0x08, field(offsetof(Cnf, v_NumberIdentif)), 8},
    {0x09, field(offsetof(Cnf, v_Phase2PlusServices)), 6}, {0xC0, field(offsetof(Cnf, v_ValueAddedServices)), 8},
};
constexpr u8 kInformationNumbers = 0xD5;
}  // namespace

void spp3_100DecodeCsp(const u8* data, u16 length, t_spp_ReadCustomerServiceProfileCnf* cnf) {
  u8* flags = reinterpret_cast<u8*>(&cnf->v_CallOffering);
  std::memset(flags, 0, sizeof(Cnf) - offsetof(Cnf, v_CallOffering));
  cnf->v_NumberOfServiceGroupeCode = u8(length / 2);
  for (u16 at = 0; at + 1 < length && data[at] != 0xFF; at = u16(at + 2)) {
    const u8 code = data[at];
    const u8 services = data[at + 1];
    if (code == kInformationNumbers) {
      cnf->v_InformationNumbers = services;
      continue;
    }
    for (const t_spp_CspGroup& g : ar_spp_CspGroups) {
      if (g.v_Code != code) continue;
      for (u8 i = 0; i < g.v_Flags; ++i) flags[g.v_Offset + i] = u8((services >> (7 - i)) & 1);
    }
  }
}

u8 spp_Als() { return v_spp_Als; }

void spp0_0InitProcess() {
  s_spp_Status = t_spp_Status{0, 255, 0, 255, 0, 0, 0};
  v_spp_peripherals = 0;
  v_spp_Als = 0;
  s_spp_RcvObject = s_spp_NetMesInfRcvObject = s_spp_TimingAdvanceRcvObject = t_upv_RcvObject{};
  v_spp_StartInitId = 0;
  v_spp_StartInitAnswer = 0;
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(SPP_PROCESS, &instance);
}
