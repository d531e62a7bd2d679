// The routing stage's own rules on the kernel: keys and the slide, the system events (the
// minute tick, switch-off, USB, the volumes and the memory card, the AT server's requests),
// the look's timers and the state services. The look runs in task 15 beside the real editor
// process; the keypad handler, the cyclic process, the melody and display handlers and the
// AT server are doubles in task 14 that only receive.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "clock/hclk.h"
#include "env/env.h"
#include "keypad/hkbd.h"
#include "media_library/mmgrctr.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_apps.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_events.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_ops.h"
#include "mmi_core/lk_rout.h"
#include "mmi_editor/edp.h"
#include "mmi_files/gfl.h"
#include "platform/machine.h"
#include "lk_testkit.h"
#include "process_kit.h"
#include "serial/mis.h"

u8 cal4_3IsCallInState(u8 state);
void cal4_SetCallState(u8 call, u8 state);
const t_mcc* lkdbg_GetLastMcc();

namespace {

constexpr t_ProcessName kAtServer = 0x44;  // the AT server's double
constexpr t_ProcessName kMel = 11, kHsc = 35;

std::vector<std::string> g_traces;
void trace_sink(const char*, const char* text) { g_traces.emplace_back(text); }
size_t traced(const std::string& part) {
  size_t n = 0;
  for (const std::string& t : g_traces) n += t.find(part) != std::string::npos ? 1 : 0;
  return n;
}

// The process whose task runs the test's look code: a double beside the look.
t_ProcessName g_runner = EDP_PROCESS;

void boot() {
  g_runner = EDP_PROCESS;
  lk_kit_Boot({EDP_PROCESS}, {HKBD_PROCESS, CYC_PROCESS, kMel, kHsc, kAtServer, MIS_PROCESS}, true);
  g_traces.clear();
  machine_set_trace_sink(trace_sink);
}

// The real editor process beside the look, as in the handset.
void boot_with_editor() {
  KitOptions o;
  static t_FsmCtx look, edp;
  look = edp = t_FsmCtx{};
  o.tasks = {
      {15, 100, [] { lk0_0InitLook(); edp0_0Init(); },
       {{{.p_FsmPointer = &look}, a_lk_StandbyLook, RTK_PROCESS_FSM, LK_PROCESS, &s_NAMES_MMI},
        {{.p_FsmPointer = &edp}, s_edp_Idle, RTK_PROCESS_FSM, EDP_PROCESS, &s_NAMES_EDP}},
       {}},
      {14, 150, nullptr, {}, {HKBD_PROCESS, CYC_PROCESS, kMel, kHsc, MIS_PROCESS}},
  };
  o.frames = true;
  o.before_tasks = [] { RtkInitSem(LKWDG_LOCK_SEMAPHORE, 1, 1); };
  g_runner = HKBD_PROCESS;
  kit_Boot(o);
  kit_Run(10 * VTIME_NS_PER_MS);
  kit_ClearLog();
  kit_ClearDefenses();
  g_traces.clear();
  machine_set_trace_sink(trace_sink);
}

void in_look(std::function<void()> fn) { ASSERT_TRUE(kit_Call(g_runner, std::move(fn))); }

// One pass of the routing stage over a message whose block the test fills (bytes after the
// kernel header), with the given screen parked; the stage's answer.
u8 route(t_OperationType op, u32 size, const std::vector<u8>& body = {}) {
  auto* block = static_cast<u8*>(RtkGetMemory(size));
  std::memset(block + sizeof(t_MsgHeader), 0, size - sizeof(t_MsgHeader));
  auto* header = reinterpret_cast<t_MsgHeader*>(block);
  header->v_OperationType = op;
  header->s_Transmitter = kAtServer;
  for (size_t i = 0; i < body.size() && sizeof(t_MsgHeader) + i < size; ++i) block[sizeof(t_MsgHeader) + i] = body[i];
  s_mes = t_mes{};
  s_mes.v_OperationType = op;
  s_mes.s_Transmitter = kAtServer;
  s_mes.v_MessageType = lk2_34GetMsgType(op);
  s_mes.v_Inparam = block;
  if (op == APPI_EDP_KEY_INFO_IND) {
    s_mes.v_KeyInfo = block[12];
    s_mes.v_TypeOfPress = block[13];
    s_mes.v_DigitValue = block[14];
  }
  const u8 result = lk1_1rout_fsm();
  RtkReleaseMemory(block);
  return result;
}
u8 route_key(u8 key, u8 press = HKBD_SHORT_PRESS) { return route(APPI_EDP_KEY_INFO_IND, 16, {0, 0, 0, 0, key, press, 0}); }
u8 route_timer(t_TimerID id) {
  s_mes = t_mes{};
  s_mes.v_IsTimer = true;
  s_mes.v_TimerID = id;
  return lk1_1rout_fsm();
}

// A screen waiting in `state`, as a script leaves it.
const t_mcc kWait[] = {{MCC_GETKEY, 0, 0, 0x0001, 0, nullptr, 0}, {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
void park(u8 state) {
  gs_look.s_me = t_me{};
  gs_look.s_me.p_mcc = kWait;
  gs_look.s_me.v_State = state;
}
void operational() {
  gs_look.v_State = MMI_STATE_OPERATIONAL;
  gs_look.v_flag = 0;
  GreetingEndId = 3;
}

// ---- keys and the slide -----------------------------------------------------------------------------------
struct KeyCase {
  const char* what;
  std::function<void()> setup;
  std::function<u8()> run;
  u8 result;
  std::function<void()> check;
};

TEST(LookKeyRules, KeysAndTheSlideAsTheRulesSay) {
  const KeyCase cases[] = {
      {"END during the emergency sequence with the slide open ends it",
       [] { park(MCC_ZERO_S); gv_SOSMessage_wait_call_status = 1; gv_SOSMessages_key_count = 3; gv_MainLcdLight = 0; },
       [] { return route_key(HKBD_KEY_END); }, 1,
       [] {
         EXPECT_EQ(gv_SOSMessage_wait_call_status, 0);
         EXPECT_EQ(gv_SOSMessages_key_count, 0);
         EXPECT_EQ(lkdbg_GetLastMcc(), mcc_sms_sos_send_stop);
         EXPECT_NE(gv_MainLcdLight, 0);
       }},
      {"END during the emergency sequence with the slide closed only lights",
       [] { park(MCC_ZERO_S); gv_SOSMessage_wait_call_status = 1; gv_PhoneClosedFlag = 1; gv_MainLcdLight = 0; },
       [] { return route_key(HKBD_KEY_END); }, 1,
       [] {
         EXPECT_EQ(gv_SOSMessage_wait_call_status, 1);
         EXPECT_NE(gv_MainLcdLight, 0);
       }},
      {"a volume key under key lock over the idle screen is kept from the scripts",
       [] { park(MCC_ZERO_S); gs_KeyLockInfo.v_KeyLockState = 1; gv_MainLcdLight = 1; },
       [] { return route_key(HKBD_KEY_VOLUP); }, 1,
       [] {
         EXPECT_EQ(lk6_3IsContextStored(2), 0);
         EXPECT_EQ(gs_look.s_me.v_State, MCC_ZERO_S);
       }},
      {"... and goes on while the emergency-message setting is on",
       [] { park(MCC_ZERO_S); gs_KeyLockInfo.v_KeyLockState = 1; gv_SOSMessage_Onoff = 1; gv_MainLcdLight = 1; },
       [] { return route_key(HKBD_KEY_VOLDOWN); }, 2, [] { EXPECT_EQ(lk6_3IsContextStored(2), 0); }},
      {"a key under key lock over a menu stores the menu and reaches the scripts in an empty screen",
       [] { park(MCC_DISPLAY_MENU_S); gs_KeyLockInfo.v_KeyLockState = 1; gv_MainLcdLight = 1; },
       [] { return route_key(HKBD_KEY_DIGIT); }, 2,
       [] {
         ASSERT_EQ(lk6_3IsContextStored(2), 1);
         EXPECT_EQ(gs_look.s_me.v_State, MCC_ZERO_S);
         // The menu comes back from its stored context.
         EXPECT_NE(lk6_1RestoreContext(2, 0), 0);
         EXPECT_EQ(gs_look.s_me.v_State, MCC_DISPLAY_MENU_S);
         EXPECT_EQ(gs_look.s_me.p_mcc, kWait);
       }},
      {"the ear key under key lock over a menu marks the lock's popup",
       [] { park(MCC_DISPLAY_MENU_S); gs_KeyLockInfo.v_KeyLockState = 1; gv_MainLcdLight = 1; },
       [] { return route_key(HKBD_KEY_EAR); }, 2,
       [] {
         EXPECT_EQ(gs_KeyLockInfo.v_EarKeyNotInIdle, 1);
         EXPECT_EQ(lk6_3IsContextStored(2), 1);
       }},
      {"a digit with the light off over a menu only lights the display",
       [] { park(MCC_DISPLAY_MENU_S); gv_MainLcdLight = 0; },
       [] { return route_key(HKBD_KEY_DIGIT); }, 1, [] { EXPECT_NE(gv_MainLcdLight, 0); }},
      {"a key with the light on reaches the editor's key script and goes on",
       [] { park(MCC_DISPLAY_MENU_S); gv_MainLcdLight = 1; },
       [] { return route_key(HKBD_KEY_DIGIT); }, 2,
       [] {
         EXPECT_EQ(lkdbg_GetLastMcc(), mcc_ed_key_info_ind);
         EXPECT_EQ(gs_look.s_me.v_State, MCC_DISPLAY_MENU_S);
       }},
      {"the key-pressed indication is consumed over the idle screen",
       [] { park(MCC_ZERO_S); gv_MainLcdLight = 1; },
       [] { return route(APPI_EDP_KEY_PRESSED_IND, 16, {0, 0, 0, 0, HKBD_KEY_DIGIT, 5}); }, 1,
       [] { EXPECT_EQ(lkdbg_GetLastMcc(), mcc_ed_key_pressed_ind); }},
      {"... under key lock", [] { park(MCC_DISPLAY_MENU_S); gs_KeyLockInfo.v_KeyLockState = 1; },
       [] { return route(APPI_EDP_KEY_PRESSED_IND, 16, {0, 0, 0, 0, HKBD_KEY_OK, 0}); }, 1, [] {}},
      {"... with the light off", [] { park(MCC_DISPLAY_MENU_S); gv_MainLcdLight = 0; },
       [] { return route(APPI_EDP_KEY_PRESSED_IND, 16, {0, 0, 0, 0, HKBD_KEY_END, 0}); }, 1, [] {}},
      {"... as the wake code, which lights the display",
       [] { park(MCC_ZERO_S); gv_MainLcdLight = 0; },
       [] { return route(APPI_EDP_KEY_PRESSED_IND, 16, {0, 0, 0, 0, LK_KEY_WAKE, 0}); }, 1,
       [] { EXPECT_NE(gv_MainLcdLight, 0); }},
      {"... in a call over the call's editor, starting DTMF",
       [] {
         park(MCC_EDIT_S);
         gs_look.s_me.v_backUpActSg = SG_CALL;
         gs_look.v_flag = FL_INCALL;
         gs_Editor = {};
         gs_Editor.v_Editor = ED_SCRATCHPAD_1;
         gs_Editor.v_Started = true;
         gs_Editor.v_MaxSize = 20;
         gv_MainLcdLight = 1;
       },
       [] { return route(APPI_EDP_KEY_PRESSED_IND, 16, {0, 0, 0, 0, HKBD_KEY_DIGIT, 7}); }, 1,
       [] {
         EXPECT_EQ(IsStartDTMF, 1);
         EXPECT_EQ(DigitType, 7);
         EXPECT_NE(RtkTimerExtractValue(lk_TimerId(75)), 0u) << "the long-DTMF timer runs";
       }},
      {"the slide opened after a close goes on and opens", [] { park(MCC_ZERO_S); gv_PhoneClosedFlag = 1; },
       [] { return route(MOBI_HECI_PHONE_OPEN_DETECTION_IND, 12); }, 2, [] { EXPECT_EQ(gv_PhoneClosedFlag, 0); }},
      {"the slide opened twice goes on the second time, after the group offers",
       [] { park(MCC_ZERO_S); gv_PhoneClosedFlag = 0; },
       [] { return route(MOBI_HECI_PHONE_OPEN_DETECTION_IND, 12); }, 2,
       [] {
         EXPECT_EQ(gv_PhoneClosedFlag, 0);
         EXPECT_EQ(traced("[LOOK] MOBI_HECI_PHONE_OPEN_DETECTION_IND"), 1u);
       }},
      {"the slide closed marks it closed and the cause", [] { park(MCC_ZERO_S); gv_PhoneClosedFlag = 0; },
       [] { return route(MOBI_HECI_PHONE_CLOSE_DETECTION_IND, 12); }, 2,
       [] {
         EXPECT_EQ(gv_PhoneClosedFlag, 1);
         EXPECT_EQ(gv_DestroyCause, DESTROY_CAUSE_PHONE_CLOSE);
       }},
      {"an editor echo while the editors are being ended is consumed",
       [] { park(MCC_EDIT_S); gs_look.v_flag = FL_END_EDITOR_PENDING; },
       [] { return route(APPI_EDP_EDITOR_ECHO_IND, 16); }, 1, [] {}},
      {"the end of the editors clears the pending mark", [] { park(MCC_ZERO_S); gs_look.v_flag = FL_END_EDITOR_PENDING; },
       [] { return route(APPI_EDP_END_EDITOR_CNF, 16); }, 1,
       [] { EXPECT_EQ(gs_look.v_flag & FL_END_EDITOR_PENDING, 0u); }},
  };
  boot();
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    in_look([&] {
      operational();
      gs_KeyLockInfo = {};
      gv_SOSMessage_wait_call_status = 0;
      gv_SOSMessage_Onoff = 0;
      gv_PhoneClosedFlag = 0;
      gv_DestroyCause = 0;
      lk6_2ClearContext(0);
      lk6_2ClearContext(1);
      lk6_2ClearContext(2);
      g_traces.clear();
      c.setup();
      EXPECT_EQ(c.run(), c.result);
      c.check();
      gs_look.v_flag = 0;
    });
  }
  EXPECT_EQ(kit_FatalCode(), 0u);
}

// A key on the keypad handler's side goes through the real editor process to the routing
// stage, which lights the display and hands it to the editor's key script.
TEST(LookKeyRules, AKeyFromTheKeypadHandlerReachesTheRoutingStageThroughTheEditor) {
  boot_with_editor();
  in_look([] {
    operational();
    park(MCC_DISPLAY_MENU_S);
    gv_MainLcdLight = 0;
  });
  for (t_OperationType op : {HKBD_KEY_PRESSED_IND, HKBD_KEY_INFO_IND}) {
    kit_Send(HKBD_PROCESS, EDP_PROCESS, op, sizeof(t_edp_KeyMsg), [](u8* m) {
      m[8] = HKBD_KEY_DIGIT;
      m[9] = 0;
      m[10] = 4;
    });
    kit_Run(5 * VTIME_NS_PER_MS);
  }
  EXPECT_EQ(traced("key 3 short (4)"), 1u);
  EXPECT_EQ(traced("[LOOK] key 3 press 0 over"), 1u);
  EXPECT_EQ(gv_KeyInfo, HKBD_KEY_DIGIT);
  EXPECT_NE(gv_MainLcdLight, 0) << "the digit lit the display";
  EXPECT_GT(kit_Count(CYC_PROCESS, MOBI_CYC_ACTIVE_MAINLIGHT_REQ), 0u);
}

// ---- system events ----------------------------------------------------------------------------------------
struct EventCase {
  const char* what;
  std::function<void()> setup;
  t_OperationType op;
  u32 size;
  std::vector<u8> body;  // after the kernel header
  u8 result;
  std::function<void()> check;
};

TEST(LookSystemEvents, CardUsbSwitchOffAndTheMinuteTick) {
  const EventCase cases[] = {
      {"a memory card inserted", [] { park(MCC_ZERO_S); }, MOBI_TFFS_HMMC_MEMORYCARD_INSERT_IND, 8, {}, 2,
       [] {
         EXPECT_EQ(gs_TflashStatus.v_CardIn, 1);
         EXPECT_EQ(gs_look.s_me.s_MpRestoreData.v_MemoryCardIn, 1) << "the mark came back with the parked screen";
         EXPECT_EQ(gv_db_status, 2);
         EXPECT_EQ(mmgrctr1_IsCardStorage(), 1);
       }},
      {"the memory card available", [] { park(MCC_ZERO_S); }, MOBI_VOLMAN_DEVICE_AVAILABLE_IND, 12, {2, 0, 0, 0}, 1,
       [] {
         EXPECT_EQ(gs_TflashStatus.v_CardState, TFLASH_MOUNT_SUCESS);
         EXPECT_EQ(lkdbg_GetLastMcc(), mcc_expl_init_mmc_db);
         EXPECT_EQ(gfs32_DB_GetDbgInfo() & 0x8, 0x8);
       }},
      {"the memory card removed", [] { park(MCC_ZERO_S); gs_TflashStatus.v_CardIn = 1; },
       MOBI_TFFS_HMMC_MEMORYCARD_REMOVE_IND, 8, {}, 2,
       [] {
         EXPECT_EQ(gs_TflashStatus.v_CardIn, 0);
         EXPECT_EQ(gs_TflashStatus.v_CardState, TFLASH_INIT_FAIL);
         EXPECT_EQ(gs_look.s_me.s_MpRestoreData.v_MemoryCardIn, 1) << "the card as it was before the removal";
         EXPECT_EQ(mmgrctr1_IsCardStorage(), 0);
       }},
      {"USB plugged in a call: consumed, the screen stays, the flags are set",
       [] { park(MCC_DISPLAY_MENU_S); gs_look.v_flag = FL_INCALL; },
       MOBI_ENV_SELECT_USB_PROFILE_IND, 12, {1, 1}, 1,
       [] {
         EXPECT_EQ(gv_PlugInOutState, 1);
         EXPECT_EQ(gv_db_status, 2);
         EXPECT_EQ(gs_look.s_me.v_State, MCC_DISPLAY_MENU_S);
         EXPECT_EQ(gs_look.s_me.p_mcc, kWait);
       }},
      {"USB plugged for media transfer over a menu tears the screens down",
       [] { park(MCC_DISPLAY_MENU_S); }, MOBI_ENV_SELECT_USB_PROFILE_IND, 12, {1, 2}, 2,
       [] {
         EXPECT_EQ(gv_BlockMtp, 1);
         EXPECT_EQ(gs_look.s_me.v_State, MCC_ZERO_S);
         EXPECT_NE(gs_look.v_flag & FL_END_EDITOR_PENDING, 0u) << "every editor is being ended";
       }},
      {"USB unplugged clears the media-transfer marks",
       [] { park(MCC_ZERO_S); gv_PlugInOutState = gv_BlockMtp = gv_mtp_connect_state = 1; },
       MOBI_ENV_SELECT_USB_PROFILE_IND, 12, {0, 2}, 2,
       [] {
         EXPECT_EQ(gv_PlugInOutState, 0);
         EXPECT_EQ(gv_BlockMtp, 0);
         EXPECT_EQ(gv_mtp_connect_state, 0);
       }},
      {"the switch-off request over the idle screen takes it over", [] { park(MCC_ZERO_S); }, 0x2D7B, 8, {}, 1,
       [] {
         EXPECT_EQ(lkdbg_GetLastMcc(), mcc_pap_switch_off_ind);
         EXPECT_EQ(RtkTimerExtractValue(lk_TimerId(52)), 0u);
       }},
      {"the switch-off request while music waits for an answer is delayed",
       [] { park(MCC_ZERO_S); gv_MpMessageWait = 1; }, 0x2D7B, 8, {}, 1,
       [] { EXPECT_NE(RtkTimerExtractValue(lk_TimerId(52)), 0u) << "the power-off key timer"; }},
      {"the first minute tick of a new day over the month view goes on", [] { park(MCC_MONTH_VIEW_S); },
       MOBI_CLK_EVENT_IND, sizeof(t_clk_DateTimeInd), {0xEA, 0x07, 12, 18, 0, 0}, 2,
       [] { EXPECT_EQ(gs_IdleClock, 1); }},
      {"the next tick of the same day is consumed", [] { park(MCC_MONTH_VIEW_S); gs_IdleClock = 0; },
       MOBI_CLK_EVENT_IND, sizeof(t_clk_DateTimeInd), {0xEA, 0x07, 12, 18, 0, 1}, 1,
       [] { EXPECT_EQ(gs_IdleClock, 1); }},
      {"the minute tick while the phone switches off is consumed",
       [] { park(MCC_MONTH_VIEW_S); gs_look.v_flag = FL_NO_REPLAY; gs_IdleClock = 0; }, MOBI_CLK_EVENT_IND,
       sizeof(t_clk_DateTimeInd), {0xEA, 0x07, 12, 19, 0, 0}, 1, [] { EXPECT_EQ(gs_IdleClock, 0); }},
  };
  boot();
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.what);
    in_look([&] {
      operational();
      gv_MpMessageWait = 0;
      gv_db_status = 0;
      c.setup();
      EXPECT_EQ(route(c.op, c.size, c.body), c.result);
      c.check();
      gs_look.v_flag = 0;
    });
  }
  EXPECT_EQ(kit_FatalCode(), 0u);
}

// A card that becomes available while a call rings is kept, and handled from the stored
// message once the call is over.
TEST(LookSystemEvents, ACardArrivingDuringAnIncomingCallIsHandledAfterTheCall) {
  boot();
  in_look([] {
    operational();
    park(MCC_ZERO_S);
    gs_look.s_me = t_me{};
    cal4_SetCallState(0, 4);
  });
  kit_Send(kAtServer, LK_PROCESS, MOBI_VOLMAN_DEVICE_AVAILABLE_IND, 12, [](u8* m) { m[8] = 2; });
  kit_Run(5 * VTIME_NS_PER_MS);
  EXPECT_EQ(lk5_6IsStoredMsg(MOBI_VOLMAN_DEVICE_AVAILABLE_IND), 1);
  EXPECT_NE(gs_TflashStatus.v_CardState, TFLASH_MOUNT_SUCESS);
  in_look([] { cal4_SetCallState(0, 0); });
  lk_kit_Send(kAtServer, APPI_SMS_SERVICES_IND);  // the next message lets the stored one come back
  EXPECT_EQ(lk5_6IsStoredMsg(MOBI_VOLMAN_DEVICE_AVAILABLE_IND), 0);
  EXPECT_EQ(gs_TflashStatus.v_CardState, TFLASH_MOUNT_SUCESS);
}

// The AT server's request: its record gets the request's bytes up to the record's size and
// never more than the message holds; the rest of the record is cleared.
TEST(LookSystemEvents, AnAtRequestRunsItsScriptWithItsRecordCopied) {
  boot();
  in_look([] {
    operational();
    park(MCC_DISPLAY_MENU_S);
    std::vector<u8> body(400);
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<u8>(i + 1);
    // Longer than its record: the record's 276 bytes.
    EXPECT_EQ(route(APPI_SMS_MESAVE_MSG_REQ, 300, body), 1);
    EXPECT_EQ(lkdbg_GetLastMcc(), mcc_sms_exec_cmgw_req);
    EXPECT_EQ(DspExecCmgwReq[8], 1);
    EXPECT_EQ(DspExecCmgwReq[275], static_cast<u8>(268));
    // Shorter than its record: what it holds, the rest cleared.
    std::memset(DspExecFsfwReq, 0xAA, sizeof DspExecFsfwReq);
    EXPECT_EQ(route(APPI_IMGMEL_EXEC_FSFW_REQ, 20, body), 1);
    EXPECT_EQ(lkdbg_GetLastMcc(), mcc_sms_exec_fsfw_req);
    EXPECT_EQ(DspExecFsfwReq[19], 12);
    EXPECT_EQ(DspExecFsfwReq[20], 0);
    EXPECT_EQ(DspExecFsfwReq[99], 0);
    // A request without a script is consumed; the screen is not disturbed by any of them.
    EXPECT_EQ(route(APPI_ORG_EXEC_OMMW_REQ, 40, body), 1);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_DISPLAY_MENU_S);
    EXPECT_EQ(gs_look.s_me.p_mcc, kWait);
  });
}

// ---- the look's timers ----------------------------------------------------------------------------------
TEST(LookOwnTimers, UnlistedCountDownsAndTheIncreasingRing) {
  boot();
  in_look([] {
    operational();
    park(MCC_DISPLAY_MENU_S);
    // No row and no rule: consumed, the waiting screen never sees it.
    EXPECT_EQ(route_timer(lk_TimerId(3)), 1);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_DISPLAY_MENU_S);
    EXPECT_EQ(route_timer(lk_TimerId(21)), 2) << "the user delay goes on to the screen";
    // The organiser's count-down at 99 ends once and is not re-armed.
    gs_OrgTimer = {99, 0, 0};
    fTimerOn = 1;
    fDspTimer = 1;
    EXPECT_EQ(route_timer(lk_TimerId(8)), 1);
    EXPECT_EQ(fTimeout, 1);
    EXPECT_EQ(fTimerOn, 0);
    EXPECT_EQ(RtkTimerExtractValue(lk_TimerId(8)), 0u);
    // Above 99 it counts on in steps of 11 ticks while shown.
    gs_OrgTimer = {5000, 0, 0};
    fTimeout = 0;
    fTimerOn = 1;
    fDspTimer = 1;
    EXPECT_EQ(route_timer(lk_TimerId(8)), 1);
    EXPECT_EQ(RtkTimerExtractValue(lk_TimerId(8)), 11u + 1);
    RtkStopTimer(lk_TimerId(8));
    fTimerOn = 0;
    fDspTimer = 0;
    // The increasing ring climbs from 3 to its level 5.
    gv_RingVolSlideup = 3;
    gv_RingVolTarget = 5;
    RtkStartTimer(lk_TimerId(57), 15, 109, 0, 2);
  });
  kit_Run(u64{3500} * VTIME_NS_PER_MS);  // three steps of 109 ticks
  EXPECT_EQ(traced("not accepted"), 1u) << "one organiser time-out indication";
  EXPECT_EQ(gv_RingVolSlideup, 5);
  EXPECT_EQ(traced("[LOOK] ring level"), 2u);
  in_look([] { EXPECT_EQ(RtkTimerExtractValue(lk_TimerId(57)), 0u) << "the ring stopped at its level"; });
}

TEST(LookOwnTimers, TheLightTimers) {
  boot();
  in_look([] {
    operational();
    park(MCC_ZERO_S);
    gv_MainLcdLight = 1;
    gv_PhoneClosedFlag = 1;
    EXPECT_EQ(route_timer((static_cast<t_TimerID>(LK_PROCESS) << 16) | 0x1F86), 1);
    EXPECT_EQ(gv_MainLcdLight, 2);
    EXPECT_EQ(route_timer((static_cast<t_TimerID>(LK_PROCESS) << 16) | 0x1F7E), 1);
    EXPECT_EQ(gv_MainLcdLight, 0);
    EXPECT_EQ(gs_KeyLockInfo.v_KeyLockState, 1) << "the closed phone locks its keys";
  });
  EXPECT_EQ(traced("Main light dimming"), 1u);
}

// ---- state services ----------------------------------------------------------------------------------------
TEST(LookStateServices, TheParkedScreenTheFlagsAndTheInvalidationRing) {
  boot();
  in_look([] {
    // Inside the stage the parked screen answers; outside, the running one.
    gs_look.s_me.v_State = MCC_ZERO_S;
    s_me_save.v_State = MCC_DISPLAY_MENU_S;
    gs_look.v_InRout = 1;
    EXPECT_EQ(get_current_me_state(), MCC_DISPLAY_MENU_S);
    lk_SetMemoryCard(1);
    EXPECT_EQ(s_me_save.s_MpRestoreData.v_MemoryCardIn, 1);
    EXPECT_EQ(gs_look.s_me.s_MpRestoreData.v_MemoryCardIn, 0);
    gs_look.v_InRout = 0;
    EXPECT_EQ(get_current_me_state(), MCC_ZERO_S);
    EXPECT_STREQ(lk2_100TraceState(MCC_DISPLAY_MENU_S), mcc_proc[MCC_DISPLAY_MENU_S].p_name);

    gs_look.v_flag = 0x30;
    gs_look.v_flag2 = 0x30;
    ResetLookFlag(MCC_FLAG, 0x10);
    EXPECT_EQ(gs_look.v_flag, 0x20u);
    EXPECT_EQ(gs_look.v_flag2, 0x30u);
    ResetLookFlag(MCC_2ND_FLAG, 0x20);
    EXPECT_EQ(gs_look.v_flag, 0x20u);
    EXPECT_EQ(GetLook2Flag(), 0x10u);
    gs_look.v_flag = 0;

    // The 129th invalidation overwrites entry 0.
    gv_LCDInvalidateCurIdx = 0;
    for (s16 i = 1; i <= 129; ++i) lkdbg_SetLcdInvalidateHistory(i, 320, 0, LK_OEM_LCD_INVALIDATE_PARTIAL_SCREEN);
    EXPECT_EQ(gs_LCDInvalidHIstory[0].v_Width, 129);
    EXPECT_EQ(gs_LCDInvalidHIstory[1].v_Width, 2);
    EXPECT_EQ(gs_LCDInvalidHIstory[127].v_Width, 128);
    EXPECT_EQ(gv_LCDInvalidateCurIdx, 1u);
  });
}

struct DtmfCase {
  const char* what;
  u8 state;
  u16 editor;
  u16 input, max;
  u8 started_before;
  u8 type;
  bool_t answer;
  u8 started_after;
};
const DtmfCase kDtmf[] = {
    {"a digit over the in-call key wait", MCC_GETKEY_INCALL_S, 0, 0, 0, 1, 1, 1, 0},
    {"a digit going down over a call editor with room", MCC_EDIT_S, ED_SS_INCALL, 3, 10, 0, 1, 1, 1},
    {"a digit going down over a full call editor", MCC_EDIT_S, ED_SS_INCALL, 10, 10, 1, 1, 0, 0},
    {"an echo releases a started tone", MCC_EDIT_S, ED_SCRATCHPAD_1, 3, 10, 1, 0, 1, 0},
    {"an echo without a started tone", MCC_EDIT_S, ED_SCRATCHPAD_1, 3, 10, 0, 0, 0, 0},
    {"another editor", MCC_EDIT_S, ED_ORG_MEMO, 3, 10, 0, 1, 0, 0},
};

TEST(LookStateServices, TheDtmfStartTestOverTheCallEditors) {
  boot();
  for (const DtmfCase& c : kDtmf) {
    SCOPED_TRACE(c.what);
    in_look([&] {
      gv_KeyInfo = HKBD_KEY_DIGIT;
      gv_DigitValue = 9;
      DigitType = 4;
      gs_Editor = {};
      gs_Editor.v_Editor = c.editor;
      gs_Editor.v_Started = true;
      gs_Editor.v_InputLength = c.input;
      gs_Editor.v_MaxSize = c.max;
      IsStartDTMF = c.started_before;
      t_me me{};
      me.v_State = c.state;
      EXPECT_EQ(lk2_102IsCurrentState_EDIT_X_S(&me, c.type), c.answer);
      EXPECT_EQ(IsStartDTMF, c.started_after);
    });
  }
}

TEST(LookStateServices, AScriptFromOutsideTheRoutingStageIsAFatalMisuse) {
  boot();
  kit_Call(g_runner, [] {
    gs_look.v_InRout = 0;
    lk2_rout_menu_edit_fsm(mcc_expl_init_phone_db, nullptr);
  });
  EXPECT_EQ(kit_FatalCode(), LK_FATAL_ROUT_SCRIPT_OUTSIDE);
}

}  // namespace
