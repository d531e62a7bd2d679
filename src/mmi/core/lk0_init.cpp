// The user-interface process's first slice (see mmi_core/lk.h).
#include "mmi_core/lk.h"

#include "apps_settings/settings.h"
#include "clock/rtc.h"
#include "mmi_draw/lk_draw.h"
#include "serial/mis.h"
#include "storage/mea.h"
#include "trace/trace.h"

u8 v_lk_PhoneOpen = 255;
u8 v_lk_LastConnectedMedium = 255;
u32 v_lk_ClockEvents = 0;
t_gda_DateBitField v_lk_LastClockEvent{};
u32 v_lk_AlarmEvents = 0;
u8 gv_SOSMessage_wait_call_status = 0;

u8 v_lk_LookState = 1;

namespace {

constexpr t_OperationType kPhoneOpened = 0x4B3B;
constexpr t_OperationType kPhoneClosed = 0x4B43;

const t_OperationDescriptor* lk_DeviceConnected(t_FsmObject* obj) {
  const auto* m = reinterpret_cast<const t_mis_DeviceConnectedInd*>(obj->u_ReceivedObj.p_MessageAddress);
  v_lk_LastConnectedMedium = m->v_Medium;
  tra1_3trace(LK_PROCESS, "device connected, medium %u, service type %u", m->v_Medium, m->v_ServiceType);
  return nullptr;
}

const t_OperationDescriptor* lk_MisAnswer(t_FsmObject* obj) {
  tra1_3trace(LK_PROCESS, "MIS 0x%04X", RtkObjectOperation(obj));
  return nullptr;
}

const t_OperationDescriptor* lk_PhoneOpenClose(t_FsmObject* obj) {
  v_lk_PhoneOpen = RtkObjectOperation(obj) == kPhoneOpened ? 1 : 0;
  tra1_3trace(LK_PROCESS, "phone %s", v_lk_PhoneOpen != 0 ? "opened" : "closed");
  return nullptr;
}

const t_OperationDescriptor* lk_ClockEvent(t_FsmObject* obj) {
  const auto* m = reinterpret_cast<const t_clk_DateTimeInd*>(obj->u_ReceivedObj.p_MessageAddress);
  v_lk_LastClockEvent = m->s_DateTime;
  ++v_lk_ClockEvents;
  const t_gda_DateBitField& d = m->s_DateTime;
  tra1_3trace(LK_PROCESS, "clock %04u-%02u-%02u %02u:%02u", d.v_YearBitField, d.v_MonthBitField, d.v_DayBitField,
              d.v_HourBitField, d.v_MinutesBitField);
  return nullptr;
}

const t_OperationDescriptor* lk_AlarmEvent(t_FsmObject* obj) {
  const auto* m = reinterpret_cast<const t_clk_AlarmEventInd*>(obj->u_ReceivedObj.p_MessageAddress);
  ++v_lk_AlarmEvents;
  tra1_3trace(LK_PROCESS, "alarm mode %u index %u", m->Alarm.mode, m->Alarm.descIndex);
  return nullptr;
}

// MEA's word on the applications' directories: they are noted; when they go the user
// interface lets them go at once, and at a power-off it has nothing to close.
const t_OperationDescriptor* lk_MeaDirectories(t_FsmObject* obj) {
  auto* m = reinterpret_cast<t_mea_MapiAvailableDirInd*>(obj->u_ReceivedObj.p_MessageAddress);
  const t_OperationType op = m->s_Header.s_FsmHeader.v_OperationType;
  tra1_3trace(LK_PROCESS, "volume %u: %u application directories %s", unsigned(m->v_VolumeId),
              unsigned(m->s_ApplicationIdList.v_ApplicationIdListNb),
              op == MAPI_MEA_AVAILABLE_DIR_IND ? "available" : "gone");
  if (m->s_ApplicationIdList.p_ApplicationIdList != nullptr) RtkReleaseMemory(m->s_ApplicationIdList.p_ApplicationIdList);
  m->s_ApplicationIdList.p_ApplicationIdList = nullptr;
  if (op == MAPI_MEA_REMOVE_DIR_IND) {
    auto* rsp = static_cast<t_mea_MapiHeaderOnly*>(RtkGetMemory(sizeof(t_mea_MapiHeaderOnly)));
    Rtk05_2SendMsgToProcess(LK_PROCESS, MEA_PROCESS, MAPI_MEA_REMOVE_DIR_RSP, rsp);
  }
  return nullptr;
}

const t_OperationDescriptor* lk_MeaShutDown(t_FsmObject*) {
  auto* cnf = static_cast<t_mea_MapiHeaderOnly*>(RtkGetMemory(sizeof(t_mea_MapiHeaderOnly)));
  Rtk05_2SendMsgToProcess(LK_PROCESS, MEA_PROCESS, MAPI_MEA_SHUT_DOWN_APPLI_CNF, cnf);
  return nullptr;
}

}  // namespace

const t_OperationDescriptor s_lk_Idle[] = {
    RTK_FSM_ROW(lk_DeviceConnected, nullptr, MIS_DEVICE_CONNECTED_IND),
    RTK_FSM_ROW(lk_MisAnswer, nullptr, 0x1343),
    RTK_FSM_ROW(lk_MisAnswer, nullptr, 0x1331),
    RTK_FSM_ROW(lk_MisAnswer, nullptr, 0x1332),
    RTK_FSM_ROW(lk_MisAnswer, nullptr, 0x1339),
    RTK_FSM_ROW(lk_MisAnswer, nullptr, 0x133B),
    RTK_FSM_ROW(lk_MisAnswer, nullptr, 0x1383),
    RTK_FSM_ROW(lk_PhoneOpenClose, nullptr, kPhoneOpened),
    RTK_FSM_ROW(lk_PhoneOpenClose, nullptr, kPhoneClosed),
    RTK_FSM_ROW(lk_ClockEvent, nullptr, MOBI_CLK_EVENT_IND),
    RTK_FSM_ROW(lk_AlarmEvent, nullptr, MOBI_CLK_ALARM_EVENT_IND),
    RTK_FSM_ROW(lk_MeaDirectories, nullptr, MAPI_MEA_AVAILABLE_DIR_IND),
    RTK_FSM_ROW(lk_MeaDirectories, nullptr, MAPI_MEA_REMOVE_DIR_IND),
    RTK_FSM_ROW(lk_MeaShutDown, nullptr, MAPI_MEA_SHUT_DOWN_APPLI_REQ),
    RTK_FSM_UNEXPECTED_ROW,
};

namespace {
constexpr t_NameRow a_lk_OperationNames[] = {
    {kPhoneOpened, "HECI_PHONE_OPENED_IND"},
    {kPhoneClosed, "HECI_PHONE_CLOSED_IND"},
    {MOBI_CLK_EVENT_IND, "MOBI_CLK_EVENT_IND"},
    {MOBI_CLK_ALARM_EVENT_IND, "MOBI_CLK_ALARM_EVENT_IND"},
    {MAPI_MEA_AVAILABLE_DIR_IND, "MAPI_MEA_AVAILABLE_DIR_IND"},
    {MAPI_MEA_REMOVE_DIR_IND, "MAPI_MEA_REMOVE_DIR_IND"},
    {MAPI_MEA_SHUT_DOWN_APPLI_REQ, "MAPI_MEA_SHUT_DOWN_APPLI_REQ"},
};
constexpr t_StateName a_lk_StateNames[] = {{s_lk_Idle, "s_lk_Idle"}};
}  // namespace
const t_ProcessNames s_NAMES_MMI = {"MMI", a_lk_StateNames, a_lk_OperationNames, a_mis_OperationNames};

void lk0_0InitLook() {
  v_lk_LookState = 1;
  lk_InitDrawData();
  v_lk_PhoneOpen = 255;
  v_lk_LastConnectedMedium = 255;
  v_lk_ClockEvents = 0;
  v_lk_LastClockEvent = t_gda_DateBitField{};
  v_lk_AlarmEvents = 0;
  gv_SOSMessage_wait_call_status = 0;
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(LK_PROCESS, &instance);
}

u8 GetLookState() { return v_lk_LookState; }
u8 lkoem11_SoundStop() { return 0; }

u8 lk_IsChargingPowerOn() {
  const u8 cause = CheckStartUpCause();
  return cause == 66 || cause == 194 ? 1 : 0;
}
