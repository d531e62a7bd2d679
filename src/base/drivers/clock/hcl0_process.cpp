// The clock handler CLK (see clock/hclk.h).
//
//   s_clk_INIT_CLK (first state): CLK_INIT_REQ -> hcl_01InitClock, then s_clk_IDLE; the
//     minute, reload, synchronisation, alarm-delete, alarm-interrupt, RTC_INIT_REQ and
//     RTC_CURCLK_REQ rows as in s_clk_IDLE (the alarm interrupt without action); every
//     other operation is saved until s_clk_IDLE.
//   s_clk_IDLE: 0x2400 hcl_02TimeDateSetup, 0x2420 hcl_36TimeDateRequest, 0x245B
//     hcl_10TreatTimeMin, 0x246B hcl_25RTCMinInterruptDelay, 0x2473 hcl_69RtcReloadHdlr,
//     0x247B hcl_70RtcSyncHdlr, 0x2428 hcl_20SetupAlarm (no action), 0x2430
//     hcl_21DeleteAlarm, 0x2463 hcl_22TreatAlarm (no action), 0x244B RTC_InitReq, 0x2453
//     hcl_65SendClkEventInd; anything else hcl_00Error (non-fatal 0x3E0000FF).
//
// Writing the counter (hcl_50DateTimeSetInRegisters) has a small state of its own in
// v_hcl_RtcLockState: free (1); settling (2) for one second after a write, until the
// second tick's reload; pending (4) when a write is asked while it settles. Bit 0x80 asks
// for a minute resynchronisation after the write: a countdown on the second tick to the
// next minute boundary, where the counter is written back so the chip's minute tick
// restarts aligned. A pending write keeps the second tick on, so the reload that writes it
// always comes.
//
// v_ClkInitState: 0 the clock was reset to 2009-01-01 at start and not set since (its
// time is not validated; the freeze of the interrupts around a write keeps that mark),
// 1 or 2 the alarm interrupt was on or off at the last freeze, 255 set by the user.
#include <cstring>

#include "apps_general/tmdt.h"
#include "clock/hclk.h"
#include "clock/rtc.h"
#include "init/defense.h"
#include "klib/ost.h"
#include "pmu/heci.h"
#include "storage/param.h"
#include "supervisor/rap.h"
#include "trace/trace.h"

t_hclk_Date_Time s_clk_DateTimeCurrent{0, 0, 0, 4, 1, 1, 2009};
u8 v_ClkInitState = 0;
u8 v_clk_InitTypeResquested = 0;
u8 v_hcl_RtcLockState = 1;
t_counter v_hcl_RtcPendingValue = 0;
u8 v_hcl_RtcUpdateDelayCnt = 0;
u8 v_hcl_NumSecLeft = 0;
RTC_Date_t s_RTC_Date{};
RTC_Time_t s_RTC_Time{};
// The first minute processed after start (diagnostics).
u8 initialisedTime = 0;
t_hclk_Date_Time initialDateTimeCurrent{};
u32 initialSecond = 0;
u32 initialTickCounter = 0;

namespace {

constexpr u8 kRegControl = 5;
constexpr u8 kRegCounter = 8;
constexpr u8 kRegAlarm = 12;
constexpr u8 kControlPowerOnAlarm = 0x10;
constexpr u32 kIntSecond = 2;
constexpr u32 kIntMinute = 4;
constexpr u32 kIntAlarm = 8;
constexpr u32 kIntAll = kIntSecond | kIntMinute | kIntAlarm;
constexpr u8 kLockFree = 1;
constexpr u8 kLockSettling = 2;
constexpr u8 kLockPending = 4;
constexpr u8 kLockResync = 0x80;
constexpr t_hee_BlockNameId kTimeZoneBlock = 3933;
constexpr u16 kFirstYear = 1971;
constexpr u16 kLastYear = 2098;
constexpr t_hclk_Date_Time kDefaultDate{0, 0, 0, 4, 1, 1, 2009};  // 2009-01-01 00:00:00, a Thursday

// ---- the register service ------------------------------------------------------------------------
struct Channel {
  t_SemaphoreId semaphore;
  t_ProcessName process;
};

// The register service's channel of the calling task: the clock's own, the MMS engine's,
// the e-mail engine's, or the user interface's for every other task.
Channel channel() {
  const u8 task = RtkCurrentTask();
  struct Row {
    t_ProcessName process;
    t_SemaphoreId semaphore;
  };
  constexpr Row kRows[] = {{CLK_PROCESS, 24}, {92, 39}, {96, 40}};
  for (const Row& r : kRows) {
    if (Rtk05_16RealProcess(r.process) != 0 && Rtk06_3DetermineTaskNumber(r.process) == task) {
      return {r.semaphore, r.process};
    }
  }
  return {38, CLK_MMI_PROCESS};
}

u32 word_of(const u8 b[4]) { return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<u32>(b[3]) << 24); }
void put_word(u8 b[4], u32 v) {
  for (u32 i = 0; i < 4; ++i) b[i] = static_cast<u8>(v >> (8 * i));
}

// Algorithm of the counter read: a low byte of 0xFF may have carried between the byte
// reads; a second read whose low byte is 0 then gives the counter.
t_counter read_counter(bool (*read)(u8, u8*, u8)) {
  u8 first[4] = {0, 0, 0, 0};
  read(kRegCounter, first, 4);
  if (first[0] != 0xFF) return word_of(first);
  u8 second[4] = {0, 0, 0, 0};
  read(kRegCounter, second, 4);
  if (second[0] == 0) return word_of(second);
  return word_of(first);
}

bool read_through_service(u8 reg, u8* buffer, u8 length) {
  hcl_34ReadRTCRegister(reg, length, buffer);
  return true;
}

bool in_range(u16 year) { return year >= kFirstYear && year <= kLastYear; }

// ---- sending ---------------------------------------------------------------------------------------
template <class T>
T* new_message() {
  auto* m = static_cast<T*>(RtkGetMemory(sizeof(T)));
  std::memset(reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader), 0, sizeof(T) - sizeof(t_MsgHeader));
  return m;
}

void send_to_self(t_OperationType op) {
  auto* m = new_message<t_MsgHeader>();
  if (Rtk05_2SendMsgToProcess(CLK_PROCESS, CLK_PROCESS, op, m) != RTK_OK) RtkReleaseMemory(m);
}

void send_event_ind(bool routed, const t_hclk_Date_Time& dt) {
  auto* m = new_message<t_clk_DateTimeInd>();
  hcl_54DateTimeToBitField(&dt, &m->s_DateTime);
  m->s_TimeZone = hcl_13GetCurrentTimeZone();
  m->v_Validation = 0;
  if (routed) {
    rap1_01SendAppiMessage(CLK_PROCESS, 0, CLK_MMI_PROCESS, 0, MOBI_CLK_EVENT_IND, m);
  } else if (Rtk05_2SendMsgToProcess(CLK_PROCESS, CLK_MMI_PROCESS, MOBI_CLK_EVENT_IND, m) != RTK_OK) {
    RtkReleaseMemory(m);
  }
}

void refresh_rtc_copies() {
  Rtc_GetDate(&s_RTC_Date);
  Rtc_GetTimeInRegister(&s_RTC_Time);
}

// ---- interrupts of the chip (called in HECI's task) -----------------------------------------------
void hcl_31SendRtccAlarmInterruptInd() {
  const t_counter c = read_counter(heci1_2ReadAccess);
  t_hclk_Date_Time d{};
  hclk2_1ConvertCounterToTime(c, &d);
  auto* m = new_message<t_clk_AlarmInterruptInd>();
  m->v_Year = d.v_Year;
  m->v_Month = d.v_Month;
  m->v_Date = d.v_Date;
  m->v_Hour = d.v_Hour;
  m->v_Minute = d.v_Minute;
  if (Rtk05_2SendMsgToProcess(CLK_PROCESS, CLK_PROCESS, CLK_RTCC_ALARM_INTERRUPT_IND, m) != RTK_OK) {
    RtkReleaseMemory(m);
  }
}

void hcl_32RTCMinuteInterrupt() {
  RtkStopTimer(CLK_TIMER_MIN_INT_DELAY);
  RtkStartTimer(CLK_TIMER_MIN_INT_DELAY, Rtk06_3DetermineTaskNumber(CLK_PROCESS), CLK_MIN_INT_DELAY_TICKS, 0, 10);
}

void hcl_33RTCSecondInterrupt() {
  if (v_hcl_NumSecLeft != 0 && --v_hcl_NumSecLeft == 0) send_to_self(MOBI_CLK_RTC_SYNC_IND);
  if ((v_hcl_RtcLockState & 0x7F) != kLockFree && v_hcl_RtcUpdateDelayCnt != 0 && --v_hcl_RtcUpdateDelayCnt == 0) {
    send_to_self(MOBI_CLK_RTC_RELOAD_IND);
  }
}

// ---- writing the counter ---------------------------------------------------------------------------
void hcl_50DateTimeSetInRegisters(const t_hclk_Date_Time& dt, u8 flag) {
  hcl_44FreezeRTC();
  t_hclk_Date_Time d = dt;
  t_counter counter = 0;
  hclk2_0ConvertTimeToCounter(&d, &counter);
  if ((v_hcl_RtcLockState & 0x7F) == kLockFree) {
    v_hcl_RtcLockState = static_cast<u8>(flag + kLockSettling);
    v_hcl_RtcUpdateDelayCnt = 1;
    hcl_67EnableSecondInt();
    u8 bytes[4];
    put_word(bytes, counter);
    hcl_35WriteRTCRegister(kRegCounter, 4, bytes);
    ost1_1StartTaskTimer(1000, 0, 0);
    hcl_45UnfreezeRTC();
    s_clk_DateTimeCurrent = d;
  } else {
    // The write waits for the reload; the second tick stays on to bring it.
    v_hcl_RtcLockState = static_cast<u8>(flag + kLockPending);
    v_hcl_RtcPendingValue = counter + 1;
    v_hcl_RtcUpdateDelayCnt = 1;
    heci0_1EnableInterrupt(channel().semaphore, channel().process, kIntSecond);
  }
}

void hcl_66StartOneMinuteSync() {
  const t_counter now = hcl_39GetRTCCounter();
  v_hcl_NumSecLeft = static_cast<u8>(60 - now % 60);
  hcl_04PeriodicalInterrupt(0);
  hcl_67EnableSecondInt();
}

// ---- handlers ---------------------------------------------------------------------------------------
const t_OperationDescriptor* hcl_01InitClock(t_FsmObject* obj) {
  const auto* m = reinterpret_cast<const t_clk_InitReq*>(obj->u_ReceivedObj.p_MessageAddress);
  v_clk_InitTypeResquested = m->v_clk_InitType;
  v_hcl_RtcLockState = kLockFree;
  v_hcl_NumSecLeft = 0;
  const Channel c = channel();
  heci0_30SetInterruptFunction(c.semaphore, c.process, kIntAlarm, hcl_31SendRtccAlarmInterruptInd);
  heci0_30SetInterruptFunction(c.semaphore, c.process, kIntMinute, hcl_32RTCMinuteInterrupt);
  heci0_30SetInterruptFunction(c.semaphore, c.process, kIntSecond, hcl_33RTCSecondInterrupt);
  hcl_04PeriodicalInterrupt(0);
  t_hclk_Date_Time d{};
  hcl_06GetCurrentTimeAndDate(&d);
  bool reset = false;
  if (in_range(d.v_Year)) {
    s_clk_DateTimeCurrent = d;
    tra1_3trace(CLK_PROCESS, "start type %u: %04u-%02u-%02u %02u:%02u:%02u", m->v_clk_InitType, d.v_Year, d.v_Month,
                d.v_Date, d.v_Hour, d.v_Minute, d.v_Second);
  } else if (m->v_clk_InitType == 1) {
    tra1_3trace(CLK_PROCESS, "start type 1: implausible year %u, the clock starts at 2009-01-01", d.v_Year);
    v_ClkInitState = 0;
    reset = true;
    hcl_07AlarmControlSetting(0);
    hcl_50DateTimeSetInRegisters(kDefaultDate, kLockResync);
  } else {
    tra1_3trace(CLK_PROCESS, "start type %u: implausible year %u, the clock keeps its RAM copy", m->v_clk_InitType,
                d.v_Year);
    hcl_50DateTimeSetInRegisters(s_clk_DateTimeCurrent, kLockResync);
  }
  hclk2_0ConvertTimeToCounter(&s_clk_DateTimeCurrent, &v_clk_RTCCount);
  hcl_04PeriodicalInterrupt(1);
  if (!reset) v_ClkInitState = hcl_15CheckAlarmEnabled() != 0 ? 1 : 2;
  v_clk_OSSystemCount = ost0_1GetSysTime();
  return nullptr;
}

const t_OperationDescriptor* hcl_02TimeDateSetup(t_FsmObject* obj) {
  const auto* m = reinterpret_cast<const t_clk_SetupReq*>(obj->u_ReceivedObj.p_MessageAddress);
  const u8 requester = static_cast<u8>(m->s_Header.s_Transmitter);
  const u8 requester_instance = static_cast<u8>((m->s_Header.s_Transmitter >> 8) & 0x0F);
  t_gda_DateBitField wanted = m->s_DateTime;
  if (wanted.v_SecondsBitField > 59) wanted.v_SecondsBitField = 0;
  const t_gda_TimeZone zone = m->s_TimeZone;
  const t_gda_TimeZone stored = hcl_13GetCurrentTimeZone();
  if (gda3_08DateBitFieldValidity(&wanted) == 0 || !in_range(wanted.v_YearBitField) ||
      gda3_40TimeZoneValidity(zone) == 0) {
    tra1_3trace(CLK_PROCESS, "set request refused: %04u-%02u-%02u %02u:%02u, zone %c%u", wanted.v_YearBitField,
                wanted.v_MonthBitField, wanted.v_DayBitField, wanted.v_HourBitField, wanted.v_MinutesBitField,
                zone.v_Sign != 0 ? '-' : '+', zone.v_Value);
    auto* err = new_message<t_clk_SetupErr>();
    hcl_54DateTimeToBitField(&s_clk_DateTimeCurrent, &err->s_DateTime);
    err->s_TimeZone = stored;
    rap1_01SendAppiMessage(CLK_PROCESS, 0, requester, requester_instance, MOBI_CLK_TIME_DATE_SETUP_ERR, err);
    return nullptr;
  }
  t_gda_DateBitField before{};
  hcl_54DateTimeToBitField(&s_clk_DateTimeCurrent, &before);
  u8 modified = gda3_01DateTimeComparison(&wanted, &before) != GDA_EQUAL ||
                        wanted.v_SecondsBitField != before.v_SecondsBitField
                    ? 1
                    : 0;
  t_hclk_Date_Time dt = s_clk_DateTimeCurrent;
  hcl_53BitFieldToDateTime(&wanted, &dt);
  hcl_50DateTimeSetInRegisters(dt, kLockResync);
  if (zone.v_Sign != stored.v_Sign || zone.v_Value != stored.v_Value) {
    hcl_14WriteCurrentTimeZone(zone);
    modified = 1;
  }
  v_ClkInitState = 255;
  tra1_3trace(CLK_PROCESS, "set to %04u-%02u-%02u %02u:%02u:%02u, zone %c%u", wanted.v_YearBitField,
              wanted.v_MonthBitField, wanted.v_DayBitField, wanted.v_HourBitField, wanted.v_MinutesBitField,
              wanted.v_SecondsBitField, zone.v_Sign != 0 ? '-' : '+', zone.v_Value);
  auto* cnf = new_message<t_clk_SetupCnf>();
  hcl_54DateTimeToBitField(&s_clk_DateTimeCurrent, &cnf->s_DateTime);
  cnf->s_TimeZone = hcl_13GetCurrentTimeZone();
  cnf->s_TimeZoneDelta = gda3_29DeltaTimeZone(stored, cnf->s_TimeZone);
  cnf->v_DateTimeModify = modified;
  rap1_01SendAppiMessage(CLK_PROCESS, 0, requester, requester_instance, MOBI_CLK_TIME_DATE_SETUP_CNF, cnf);
  refresh_rtc_copies();
  alarm4_31ReloadAlarm();
  RTC_AlarmInit();
  RTC_ClearAlarm();
  RTC_DeleteAlarm(7, 0);
  RTC_AlarmChecker(2, &s_RTC_Date, &s_RTC_Time);
  return nullptr;
}

const t_OperationDescriptor* hcl_36TimeDateRequest(t_FsmObject* obj) {
  t_hclk_Date_Time d{};
  hcl_06GetCurrentTimeAndDate(&d);
  auto* cnf = new_message<t_clk_DateTimeInd>();
  hcl_54DateTimeToBitField(&d, &cnf->s_DateTime);
  cnf->s_TimeZone = hcl_13GetCurrentTimeZone();
  cnf->v_Validation = v_ClkInitState != 0 ? 1 : 0;
  const t_ProcessIdentity to = obj->u_ReceivedObj.p_MessageAddress->s_Transmitter;
  if (Rtk05_2SendMsgToProcess(CLK_PROCESS, to, MOBI_CLK_TIME_DATE_CNF, cnf) != RTK_OK) RtkReleaseMemory(cnf);
  return nullptr;
}

const t_OperationDescriptor* hcl_25RTCMinInterruptDelay(t_FsmObject*) {
  t_hclk_Date_Time d{};
  const t_counter c = hcl_39GetRTCCounter();
  hclk2_1ConvertCounterToTime(c, &d);
  v_clk_RTCCount = c;
  v_clk_OSSystemCount = ost0_1GetSysTime();
  send_to_self(CLK_RTCC_CLOCK_INTERRUPT_IND);
  return nullptr;
}

const t_OperationDescriptor* hcl_10TreatTimeMin(t_FsmObject*) {
  t_hclk_Date_Time d{};
  bool plausible = false;
  for (u32 attempt = 0; attempt < 5 && !plausible; ++attempt) {
    hcl_06GetCurrentTimeAndDate(&d);
    plausible = in_range(d.v_Year);
  }
  if (!plausible) {
    hcl_50DateTimeSetInRegisters(kDefaultDate, 0);
    din3_0GeneralDefense(DIN_NON_FATAL, CLK_ERR_IMPLAUSIBLE, 0, 0);
    d = kDefaultDate;
  }
  s_clk_DateTimeCurrent.v_Year = d.v_Year;
  s_clk_DateTimeCurrent.v_Month = d.v_Month;
  s_clk_DateTimeCurrent.v_Date = d.v_Date;
  s_clk_DateTimeCurrent.v_Hour = d.v_Hour;
  s_clk_DateTimeCurrent.v_Minute = d.v_Minute;
  s_clk_DateTimeCurrent.v_Weekday = d.v_Weekday;
  if (initialisedTime == 0) {
    initialisedTime = 1;
    initialDateTimeCurrent = s_clk_DateTimeCurrent;
    initialSecond = static_cast<u32>(ost0_1GetSysTime() / 1000);
    initialTickCounter = Rtk80_14GetTickCounterValue();
  }
  send_event_ind(true, s_clk_DateTimeCurrent);
  refresh_rtc_copies();
  RTC_Alarm_t hw{};
  RTC_ReadAlarm(&hw);
  RTC_Alarm_t now{};
  now.date = s_RTC_Date;
  now.time = s_RTC_Time;
  if (RTC_AlarmComp(&hw, &now) != 1) RTC_ClearAlarm();
  RTC_AlarmInit();
  RTC_AlarmChecker(1, &s_RTC_Date, &s_RTC_Time);
  return nullptr;
}

const t_OperationDescriptor* hcl_69RtcReloadHdlr(t_FsmObject*) {
  const u8 state = v_hcl_RtcLockState;
  v_hcl_RtcLockState = kLockFree;
  if ((state & 0x7F) == kLockPending) {
    t_hclk_Date_Time d{};
    hclk2_1ConvertCounterToTime(v_hcl_RtcPendingValue, &d);
    hcl_50DateTimeSetInRegisters(d, kLockResync);
    return nullptr;
  }
  hcl_68DisableSecondInt();
  if ((state & kLockResync) != 0) hcl_66StartOneMinuteSync();
  return nullptr;
}

const t_OperationDescriptor* hcl_70RtcSyncHdlr(t_FsmObject* obj) {
  hcl_04PeriodicalInterrupt(1);
  t_hclk_Date_Time d{};
  hclk2_1ConvertCounterToTime(hcl_39GetRTCCounter(), &d);
  hcl_50DateTimeSetInRegisters(d, 0);
  return hcl_25RTCMinInterruptDelay(obj);
}

const t_OperationDescriptor* hcl_20SetupAlarm(t_FsmObject*) { return nullptr; }
const t_OperationDescriptor* hcl_22TreatAlarm(t_FsmObject*) { return nullptr; }
const t_OperationDescriptor* hcl_23TreatAlarmInit(t_FsmObject*) { return nullptr; }

const t_OperationDescriptor* hcl_21DeleteAlarm(t_FsmObject*) {
  hcl_07AlarmControlSetting(0);
  RTC_SetAlarmAutoPowerOn(0);
  u8 none[4];
  put_word(none, RTC_NO_ALARM);
  hcl_35WriteRTCRegister(kRegAlarm, 4, none);
  return nullptr;
}

const t_OperationDescriptor* hcl_RtcInitReq(t_FsmObject*) {
  RTC_InitReq();
  return nullptr;
}

const t_OperationDescriptor* hcl_65SendClkEventInd(t_FsmObject*) {
  send_event_ind(false, s_clk_DateTimeCurrent);
  return nullptr;
}

const t_OperationDescriptor* hcl_00Error(t_FsmObject* obj) {
  tra1_3trace(CLK_PROCESS, "unexpected operation 0x%04X", RtkObjectOperation(obj));
  din3_0GeneralDefense(DIN_NON_FATAL, CLK_ERR_UNEXPECTED, 0, 0);
  return nullptr;
}

}  // namespace

const t_OperationDescriptor s_clk_INIT_CLK[] = {
    RTK_FSM_ROW(hcl_01InitClock, s_clk_IDLE, CLK_INIT_REQ),
    RTK_FSM_ROW(hcl_10TreatTimeMin, nullptr, CLK_RTCC_CLOCK_INTERRUPT_IND),
    RTK_FSM_ROW(hcl_25RTCMinInterruptDelay, nullptr, OP_CLK_TIMER_MIN_INT_DELAY_IND),
    RTK_FSM_ROW(hcl_69RtcReloadHdlr, nullptr, MOBI_CLK_RTC_RELOAD_IND),
    RTK_FSM_ROW(hcl_70RtcSyncHdlr, nullptr, MOBI_CLK_RTC_SYNC_IND),
    RTK_FSM_ROW(hcl_21DeleteAlarm, nullptr, MOBI_CLK_ALARM_DEL_REQ),
    RTK_FSM_ROW(hcl_23TreatAlarmInit, nullptr, CLK_RTCC_ALARM_INTERRUPT_IND),
    RTK_FSM_ROW(hcl_RtcInitReq, nullptr, RTC_INIT_REQ),
    RTK_FSM_ROW(hcl_65SendClkEventInd, nullptr, RTC_CURCLK_REQ),
    {{.p_OpTypeToMemorize = nullptr}, nullptr, RTK_OP_SAVE},  // everything else waits for s_clk_IDLE
};

const t_OperationDescriptor s_clk_IDLE[] = {
    RTK_FSM_ROW(hcl_02TimeDateSetup, nullptr, MOBI_CLK_TIME_DATE_SETUP_REQ),
    RTK_FSM_ROW(hcl_36TimeDateRequest, nullptr, MOBI_CLK_TIME_DATE_REQ),
    RTK_FSM_ROW(hcl_10TreatTimeMin, nullptr, CLK_RTCC_CLOCK_INTERRUPT_IND),
    RTK_FSM_ROW(hcl_25RTCMinInterruptDelay, nullptr, OP_CLK_TIMER_MIN_INT_DELAY_IND),
    RTK_FSM_ROW(hcl_69RtcReloadHdlr, nullptr, MOBI_CLK_RTC_RELOAD_IND),
    RTK_FSM_ROW(hcl_70RtcSyncHdlr, nullptr, MOBI_CLK_RTC_SYNC_IND),
    RTK_FSM_ROW(hcl_20SetupAlarm, nullptr, MOBI_CLK_ALARM_SETUP_REQ),
    RTK_FSM_ROW(hcl_21DeleteAlarm, nullptr, MOBI_CLK_ALARM_DEL_REQ),
    RTK_FSM_ROW(hcl_22TreatAlarm, nullptr, CLK_RTCC_ALARM_INTERRUPT_IND),
    RTK_FSM_ROW(hcl_RtcInitReq, nullptr, RTC_INIT_REQ),
    RTK_FSM_ROW(hcl_65SendClkEventInd, nullptr, RTC_CURCLK_REQ),
    RTK_FSM_ROW(hcl_00Error, nullptr, RTK_OP_DEFAULT),
};

namespace {
constexpr t_NameRow a_clk_OperationNames[] = {
    {MOBI_CLK_TIME_DATE_SETUP_REQ, "MOBI_CLK_TIME_DATE_SETUP_REQ"},
    {MOBI_CLK_TIME_DATE_SETUP_CNF, "MOBI_CLK_TIME_DATE_SETUP_CNF"},
    {MOBI_CLK_TIME_DATE_SETUP_ERR, "MOBI_CLK_TIME_DATE_SETUP_ERR"},
    {MOBI_CLK_EVENT_IND, "MOBI_CLK_EVENT_IND"},
    {MOBI_CLK_TIME_DATE_REQ, "MOBI_CLK_TIME_DATE_REQ"},
    {MOBI_CLK_TIME_DATE_CNF, "MOBI_CLK_TIME_DATE_CNF"},
    {MOBI_CLK_ALARM_SETUP_REQ, "MOBI_CLK_ALARM_SETUP_REQ"},
    {MOBI_CLK_ALARM_DEL_REQ, "MOBI_CLK_ALARM_DEL_REQ"},
    {MOBI_CLK_ALARM_EVENT_IND, "MOBI_CLK_ALARM_EVENT_IND"},
    {CLK_INIT_REQ, "CLK_INIT_REQ"},
    {RTC_INIT_REQ, "RTC_INIT_REQ"},
    {RTC_CURCLK_REQ, "RTC_CURCLK_REQ"},
    {CLK_RTCC_CLOCK_INTERRUPT_IND, "CLK_RTCC_CLOCK_INTERRUPT_IND"},
    {CLK_RTCC_ALARM_INTERRUPT_IND, "CLK_RTCC_ALARM_INTERRUPT_IND"},
    {OP_CLK_TIMER_MIN_INT_DELAY_IND, "OP_CLK_TIMER_MIN_INT_DELAY_IND"},
    {MOBI_CLK_RTC_RELOAD_IND, "MOBI_CLK_RTC_RELOAD_IND"},
    {MOBI_CLK_RTC_SYNC_IND, "MOBI_CLK_RTC_SYNC_IND"},
};
constexpr t_StateName a_clk_StateNames[] = {{s_clk_INIT_CLK, "s_clk_INIT_CLK"}, {s_clk_IDLE, "s_clk_IDLE"}};
}  // namespace

const t_ProcessNames s_NAMES_CLK = {"CLK", a_clk_StateNames, a_clk_OperationNames, {}};

void hcl_InitData() {
  s_clk_DateTimeCurrent = kDefaultDate;
  v_clk_RTCCount = 0;
  v_clk_OSSystemCount = 0;
  v_ClkInitState = 0;
  v_clk_InitTypeResquested = 0;
  v_hcl_RtcLockState = kLockFree;
  v_hcl_RtcPendingValue = 0;
  v_hcl_RtcUpdateDelayCnt = 0;
  v_hcl_NumSecLeft = 0;
  s_RTC_Date = RTC_Date_t{};
  s_RTC_Time = RTC_Time_t{};
  initialisedTime = 0;
  initialDateTimeCurrent = t_hclk_Date_Time{};
  initialSecond = 0;
  initialTickCounter = 0;
  hclk2_InitData();
  RTC_InitData();
}

// ---- direct calls ------------------------------------------------------------------------------------
void RtcGetTimeAndDate(t_hclk_Date_Time* out) { *out = s_clk_DateTimeCurrent; }

void Rtc_GetDate(RTC_Date_t* out) {
  const t_hclk_Date_Time d = s_clk_DateTimeCurrent;
  out->year = d.v_Year;
  out->month = d.v_Month;
  out->day = d.v_Date;
  out->weekday = tmdt2_GetWhatDay(d.v_Year, d.v_Month, d.v_Date);
}
void Rtc_GetDateInRegister(RTC_Date_t* out) { Rtc_GetDate(out); }

void Rtc_GetTime(RTC_Time_t* out) {
  const t_hclk_Date_Time d = s_clk_DateTimeCurrent;
  out->hrs = d.v_Hour;
  out->mins = d.v_Minute;
  out->seconds = d.v_Second;
}
void Rtc_GetTimeInRegister(RTC_Time_t* out) {
  Rtc_GetTime(out);
  out->hrs_12_24 = 0;
  out->hrs_AM_PM = 0;
}

t_counter hcl_39GetRTCCounter() { return read_counter(read_through_service); }
t_counter hcl_GetCurrentCounterTimeAndDate() { return hcl_39GetRTCCounter(); }

void hcl_06GetCurrentTimeAndDate(t_hclk_Date_Time* out) { hclk2_1ConvertCounterToTime(hcl_39GetRTCCounter(), out); }

t_gda_TimeZone hcl_13GetCurrentTimeZone() {
  const u8* b = hfd2_30ReadBlockNameInRamImage(kTimeZoneBlock);
  const u8 stored = b != nullptr ? b[0] : 0;
  t_gda_TimeZone z{};
  z.v_Sign = static_cast<u8>(stored >> 7);
  z.v_Value = static_cast<u8>(stored & 0x7F);
  return z;
}

void hcl_14WriteCurrentTimeZone(t_gda_TimeZone zone) {
  // The zone is the block's first byte; the rest of the block stays as it is.
  u8 block[64] = {};
  const t_hee_SectionTable& t = a_hee_BlockNameSectionsTables[HEE_SECTION(kTimeZoneBlock)];
  const u32 length = t.p_Blocks[HEE_BLOCK(kTimeZoneBlock)].v_BlockLength;
  if (length == 0 || length > sizeof block) return;
  if (const u8* now = hfd2_30ReadBlockNameInRamImage(kTimeZoneBlock); now != nullptr) std::memcpy(block, now, length);
  block[0] = static_cast<u8>((zone.v_Sign << 7) | zone.v_Value);
  hfd2_31SaveBlockNameInRamImage(kTimeZoneBlock, block);
}

void hcl_54DateTimeToBitField(const t_hclk_Date_Time* in, t_gda_DateBitField* out) {
  out->v_YearBitField = in->v_Year;
  out->v_MonthBitField = in->v_Month;
  out->v_DayBitField = in->v_Date;
  out->v_HourBitField = in->v_Hour;
  out->v_MinutesBitField = in->v_Minute;
  out->v_SecondsBitField = in->v_Second;
  out->v_Spare = 0;
}

void hcl_53BitFieldToDateTime(const t_gda_DateBitField* in, t_hclk_Date_Time* out) {
  out->v_Year = in->v_YearBitField;
  out->v_Month = in->v_MonthBitField;
  out->v_Date = in->v_DayBitField;
  out->v_Hour = in->v_HourBitField;
  out->v_Minute = in->v_MinutesBitField;
  out->v_Second = in->v_SecondsBitField;
}

void hcl_57copyData(const t_gda_DateBitField* from, t_gda_DateBitField* to) { std::memcpy(to, from, sizeof *to); }

u8 hcl_51VerificationClock() { return 1; }

void RTC_SetAlarmAutoPowerOn(u8 flag) {
  const Channel c = channel();
  heci1_9ModifyBitRegister(c.semaphore, c.process, kRegControl, kControlPowerOnAlarm, flag != 0 ? 1 : 0);
}

u32 hcl_34ReadRTCRegister(u8 reg, u8 length, u8* buffer) {
  const Channel c = channel();
  heci1_5ReadRegister(c.semaphore, c.process, reg, buffer, length);
  return 1;
}

u32 hcl_35WriteRTCRegister(u8 reg, u8 length, const u8* buffer) {
  const Channel c = channel();
  heci1_6WriteRegister(c.semaphore, c.process, reg, buffer, length);
  return 1;
}

namespace {
void switch_interrupt(u8 on, u32 mask) {
  const Channel c = channel();
  if (on == 1) {
    heci0_1EnableInterrupt(c.semaphore, c.process, mask);
  } else if (on == 0) {
    heci0_2DisableInterrupt(c.semaphore, c.process, mask);
  } else {
    din3_0GeneralDefense(DIN_NON_FATAL, CLK_ERR_BAD_SWITCH, 0, 0);
  }
}
}  // namespace

void hcl_04PeriodicalInterrupt(u8 on) { switch_interrupt(on, kIntMinute); }
void hcl_07AlarmControlSetting(u8 on) { switch_interrupt(on, kIntAlarm); }
void hcl_67EnableSecondInt() { switch_interrupt(1, kIntSecond); }

void hcl_68DisableSecondInt() {
  if (v_hcl_NumSecLeft == 0 && (v_hcl_RtcLockState & 0x7F) == kLockFree) switch_interrupt(0, kIntSecond);
}

u8 hcl_15CheckAlarmEnabled() { return heci0_3GetInterruptStatus(kIntAlarm) != 0 ? 1 : 0; }

void hcl_44FreezeRTC() {
  // The mark of a clock reset at start (0) outlives the freeze; otherwise the alarm
  // interrupt's state is recorded for the unfreeze.
  if (v_ClkInitState != 0) v_ClkInitState = hcl_15CheckAlarmEnabled() != 0 ? 1 : 2;
  switch_interrupt(0, kIntAll);
}

void hcl_45UnfreezeRTC() { switch_interrupt(1, v_ClkInitState == 1 ? (kIntMinute | kIntAlarm) : kIntMinute); }
