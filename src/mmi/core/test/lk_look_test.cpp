// The look on the kernel: process 54 in task 15 with its initialiser, beside a double of the
// editor process in the same task (tests run look code there, as the look's task would);
// doubles of the call supervisor and of MIS in another task. Checks the dispatch order, the
// root state machine's tables, the request and key instructions and the interpreter's
// fatal reports.
#include <gtest/gtest.h>

#include <vector>

#include "mmi_core/lk.h"
#include "mmi_core/lk_apps.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_ops.h"
#include "lk_testkit.h"
#include "process_kit.h"
#include "serial/mis.h"

namespace {

constexpr t_ProcessName kEdp = 58;   // the editor process: a double beside the look
constexpr t_ProcessName kSpc = 49;   // the call supervisor
constexpr t_OperationType kMoSetupReq = 0x3160;
constexpr t_OperationType kMoSetupErr = 0x3162;

void boot() { lk_kit_Boot({kEdp}, {kSpc, MIS_PROCESS}, false); }

// Runs fn in the look's task.
void in_look(std::function<void()> fn) { ASSERT_TRUE(kit_Call(kEdp, std::move(fn))); }

void send(t_ProcessName from, t_OperationType op, u32 size = sizeof(t_MsgHeader) + 4) { lk_kit_Send(from, op, size); }

void key(u8 k, u8 digit = 0, u8 press = HKBD_SHORT_PRESS) { lk_kit_Key(k, digit, press); }

u8 script_state() { return gs_look.s_me.v_State; }

// ---- start-up --------------------------------------------------------------------------------------
TEST(Look, InitialisesInStateOneWithNoScriptAndTheSwitchOnFlag) {
  boot();
  EXPECT_EQ(GetLookState(), MMI_STATE_INIT);
  EXPECT_EQ(script_state(), MCC_ZERO_S);
  EXPECT_NE(gs_look.v_flag & FL_SWITCH_ON, 0u);
  EXPECT_TRUE(kit_Defenses().empty());
}

// ---- requests --------------------------------------------------------------------------------------
const t_mcc kAfterError[] = {{MCC_GETKEY, 0, 0, 0x0001, 0, nullptr, 0}};
const t_mcc kCallScript[] = {
    {MCC_BSRP, 0, 0, 0, 0, kAfterError, 0},   // slot 0 (call), selector 0: outgoing call set-up
    {MCC_GETKEY, 0, 0, 0x0001, 0, nullptr, 0},
};

struct AnswerCase {
  const char* what;
  t_OperationType answer;
  const t_mcc* continues_at;
};
const AnswerCase kAnswers[] = {
    {"the confirm continues after the request", APPI_CALL_MO_SETUP_CNF, &kCallScript[1]},
    {"the error jumps to the error script", kMoSetupErr, &kAfterError[0]},
};

TEST(Look, RequestIsSentAsTheLookWaitsAndFollowsItsAnswer) {
  for (const AnswerCase& c : kAnswers) {
    SCOPED_TRACE(c.what);
    boot();
    in_look([] { lk2_12start_menu_edit_fsm(kCallScript, nullptr); });
    kit_Run(5 * VTIME_NS_PER_MS);
    const std::vector<KitMessage> sent = kit_Received(kSpc, kMoSetupReq);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].from & 0xFF, LK_PROCESS);
    EXPECT_EQ(sent[0].bytes.size(), 364u);
    EXPECT_EQ(script_state(), MCC_BSRP_S);
    // Another answer of the same service is kept for later, not taken as this one's.
    send(kSpc, APPI_CALL_HOLD_CNF);
    EXPECT_EQ(script_state(), MCC_BSRP_S);
    EXPECT_EQ(lk5_StoredCount(), 1u);
    send(kSpc, c.answer);
    EXPECT_EQ(gs_look.s_me.p_mcc, c.continues_at);
    EXPECT_EQ(script_state(), MCC_GETKEY_S);
    EXPECT_EQ(kit_FatalCode(), 0u);
  }
}

TEST(Look, RequestErrorWithoutErrorScriptEndsTheScriptAndReachesTheRoot) {
  static const t_mcc script[] = {{MCC_BSRP, 0, 0, 0, 0, nullptr, 0}};
  boot();
  in_look([] {
    gs_look.v_State = MMI_STATE_OPERATIONAL;
    lk2_12start_menu_edit_fsm(script, nullptr);
  });
  kit_Run(5 * VTIME_NS_PER_MS);
  ASSERT_EQ(script_state(), MCC_BSRP_S);
  send(kSpc, kMoSetupErr);
  // The root state machine starts the error table's script for it.
  EXPECT_EQ(script_state(), MCC_ZERO_S);
  EXPECT_EQ(lkdbg_GetLastMcc(), mcc_call_mo_setup_rsp);
}

struct WaitCase {
  const char* what;
  u8 opcode;            // the request instruction
  u8 low_battery;
  t_OperationType op;   // what arrives during the wait (a key when APPI_EDP_KEY_INFO_IND)
  u8 key;
  u8 state_after;       // the script's state afterwards
  u8 stored;            // messages in the deferred store afterwards
};
const WaitCase kWaits[] = {
    {"IBSRP keeps a low-battery indication", MCC_IBSRP, 0, APPI_MMI_LOW_BATTERY_IND, 0, MCC_BSRP_S, 1},
    // The wait that ends is kept as a context and comes back once the root's screen ended.
    {"ICFBSRP with the battery low ends the wait", MCC_ICFBSRP, 1, APPI_MMI_LOW_BATTERY_IND, 0, MCC_BSRP_S, 0},
    {"ICFBSRP swallows it otherwise", MCC_ICFBSRP, 0, APPI_MMI_LOW_BATTERY_IND, 0, MCC_BSRP_S, 0},
    {"IBSRP ends on another indication", MCC_IBSRP, 0, APPI_SMS_SERVICES_IND, 0, MCC_BSRP_S, 0},
    {"BSRP keeps an indication for later", MCC_BSRP, 0, APPI_SMS_SERVICES_IND, 0, MCC_BSRP_S, 1},
    {"CBSRP: a cancel key goes on", MCC_CBSRP, 0, APPI_EDP_KEY_INFO_IND, HKBD_KEY_SEND, MCC_GETKEY_S, 0},
    {"CBSRP: another key is refused", MCC_CBSRP, 0, APPI_EDP_KEY_INFO_IND, HKBD_KEY_END, MCC_BSRP_S, 0},
    {"BSRP: keys are swallowed", MCC_BSRP, 0, APPI_EDP_KEY_INFO_IND, HKBD_KEY_SEND, MCC_BSRP_S, 0},
};

TEST(Look, WaitingRequestTakesWhatItsVariantAllows) {
  static t_mcc script[2];
  for (const WaitCase& c : kWaits) {
    SCOPED_TRACE(c.what);
    // Cancel keys of the C variants: send (v_attrib4 high half 0, v_attrib5 low half 1).
    script[0] = {c.opcode, 0, 0, 0, 0, kAfterError, 0x0001};
    script[1] = {MCC_GETKEY, 0, 0, 0x0001, 0, nullptr, 0};
    boot();
    const u8 low = c.low_battery;
    in_look([low] {
      gv_LowBattery = low;
      lk2_12start_menu_edit_fsm(script, nullptr);
    });
    ASSERT_EQ(script_state(), MCC_BSRP_S);
    if (c.op == APPI_EDP_KEY_INFO_IND) {
      key(c.key);
    } else {
      send(kSpc, c.op);
    }
    EXPECT_EQ(script_state(), c.state_after);
    EXPECT_EQ(lk5_StoredCount(), c.stored);
    EXPECT_EQ(kit_FatalCode(), 0u);
  }
}

// ---- the root state machine --------------------------------------------------------------------------
struct RootCase {
  const char* what;
  u8 state;
  t_OperationType op;
  const t_mcc* started;  // null: nothing starts
};
const RootCase kRoot[] = {
    // The card lets the greeting start: the idle-screen handler then starts the SIM
    // application's status check.
    {"state 1: SIM card in", MMI_STATE_INIT, APPI_ACC_SIM_CARD_IN_IND, mcc_acc_pin_status_check},
    {"state 2: PIN status", MMI_STATE_WAIT, APPI_ACC_PIN_STATUS_IND, mcc_acc_pin_status_ind},
    {"state 2: no SIM-card-in row", MMI_STATE_WAIT, APPI_ACC_SIM_CARD_IN_IND, nullptr},
    {"state 3: SMS received", MMI_STATE_OPERATIONAL, APPI_SMS_RECEIVE_MSG_IND, mcc_sms_receive_msg_ind},
    {"state 3: second table", MMI_STATE_OPERATIONAL, APPI_GCALL_PDP_DEACTIVATE_COMPLETE_IND,
     mcc_int_pdp_deactivate_complete_ind},
    {"state 3: a row without script claims silently", MMI_STATE_OPERATIONAL, APPI_SMS_STATUS_MSG_LIST_IND, nullptr},
    {"state 3: unknown confirm", MMI_STATE_OPERATIONAL, 0x7771, mcc_lk_exit},
    {"state 3: an indication no table names is dropped before the root", MMI_STATE_OPERATIONAL, 0x7773, nullptr},
    {"state 3: a known confirm", MMI_STATE_OPERATIONAL, APPI_CALL_HOLD_CNF, mcc_call_hold_rsp},
    {"state 1: unknown confirm is ignored", MMI_STATE_INIT, 0x7771, nullptr},
    {"state 4: charge full", MMI_STATE_FAILURE, MOBI_HBAT_CHARGE_FULLED, mcc_pap_bat_full_charge_report},
    {"state 5: a row without script claims silently", MMI_STATE_WAP, APPI_CALL_MO_PROCEED_IND, nullptr},
    {"state 6: everything ignored", 6, APPI_SMS_RECEIVE_MSG_IND, nullptr},
};

TEST(Look, RootStateMachineStartsTheScriptTheStateTableNames) {
  static const t_mcc sentinel[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
  for (const RootCase& c : kRoot) {
    SCOPED_TRACE(c.what);
    boot();
    const u8 state = c.state;
    in_look([state] {
      gs_look.v_State = state;
      lk2_12start_menu_edit_fsm(sentinel, nullptr);  // marks the history; ends at once
    });
    ASSERT_EQ(lkdbg_GetLastMcc(), sentinel);
    send(kSpc, c.op);
    EXPECT_EQ(lkdbg_GetLastMcc(), c.started != nullptr ? c.started : sentinel);
    EXPECT_EQ(script_state(), MCC_ZERO_S);
    EXPECT_EQ(kit_FatalCode(), 0u);
  }
}

TEST(Look, TheFirstRowOfAnOperationWins) {
  const t_lk_RootRow* row = lk_FindRootRow(ga_ind_operational, MOBI_HPLY_AUTOSTOP_IND);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->p_Script, mcc_mp_auto_stop_set);
  EXPECT_EQ(lk_FindRootRow(ga_ind_init, 0x7773), nullptr);
}

TEST(Look, DeviceConnectedIndicationIsIgnoredInStateOne) {
  boot();
  kit_Send(MIS_PROCESS, LK_PROCESS, MIS_DEVICE_CONNECTED_IND, sizeof(t_mis_DeviceConnectedInd));
  kit_Run(5 * VTIME_NS_PER_MS);
  EXPECT_EQ(GetLookState(), MMI_STATE_INIT);
  EXPECT_EQ(script_state(), MCC_ZERO_S);
  EXPECT_TRUE(kit_Defenses().empty());
  EXPECT_EQ(kit_FatalCode(), 0u);
}

// ---- keys ------------------------------------------------------------------------------------------
struct FilterCase {
  const char* what;
  u32 filter, long_filter;
  u8 key, digit, long_press;
  u8 passes;
};
const FilterCase kFilter[] = {
    {"send in its bit", 0x00001, 0, HKBD_KEY_SEND, 0, 0, 1},
    {"send not in the filter", 0x00002, 0, HKBD_KEY_SEND, 0, 0, 0},
    {"OK", 0x10000, 0, HKBD_KEY_OK, 0, 0, 1},
    {"a key without a bit never passes", 0xFFFFFFFF, 0xFFFFFFFF, HKBD_KEY_MENU, 0, 0, 0},
    {"long press tests the long filter", 0x00100, 0, HKBD_KEY_SOFTKEY1, 0, 1, 0},
    {"long press in the long filter", 0, 0x00100, HKBD_KEY_SOFTKEY1, 0, 1, 1},
    {"star by its own bit", 0x01000, 0, HKBD_KEY_DIGIT, EDP_DIGIT_STAR, 0, 1},
    {"star by the digits bit", 0x04000, 0, HKBD_KEY_DIGIT, EDP_DIGIT_STAR, 0, 1},
    {"star long with the digits bit only", 0x04000, 0, HKBD_KEY_DIGIT, EDP_DIGIT_STAR, 1, 0},
    {"star long with its long bit", 0x01000, 0x01000, HKBD_KEY_DIGIT, EDP_DIGIT_STAR, 1, 1},
    {"hash by its own bit", 0x02000, 0, HKBD_KEY_DIGIT, EDP_DIGIT_HASH, 0, 1},
    {"hash not by the star bit", 0x01000, 0, HKBD_KEY_DIGIT, EDP_DIGIT_HASH, 0, 0},
    {"a digit by the digits bit", 0x04000, 0, HKBD_KEY_DIGIT, 5, 0, 1},
    {"a digit not by the star bit", 0x01000, 0, HKBD_KEY_DIGIT, 5, 0, 0},
    {"a digit long needs the long digits bit", 0x04000, 0x04000, HKBD_KEY_DIGIT, 10, 1, 1},
    {"a digit long without it", 0x04000, 0x01000, HKBD_KEY_DIGIT, 10, 1, 0},
};

TEST(Look, KeyFilterTakesOnlyItsKeys) {
  for (const FilterCase& c : kFilter) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(lkoem61_IsKeyInFilter(c.key, c.digit, c.filter, c.long_filter, c.long_press), c.passes);
  }
}

TEST(Look, KeyWaitRefusesOtherKeysAndGoesOnWithAFilteredOne) {
  // Waits for hash or OK: high half 0x0001 (OK), low half 0x2000 (hash).
  static const t_mcc script[] = {{MCC_GETKEY, 0, 0x0001, 0x2000, 0, nullptr, 0},
                                 {MCC_GETKEY, 0, 0x0000, 0x0001, 0, nullptr, 0},
                                 {MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
  boot();
  in_look([] {
    lk2_12start_menu_edit_fsm(script, nullptr);
    gv_MainLcdLight = 1;  // lit: a key does not only wake the display
  });
  ASSERT_EQ(script_state(), MCC_GETKEY_S);
  const u32 tones = gv_lk_KeyTonesPlayed;
  key(HKBD_KEY_DIGIT, 5);
  key(HKBD_KEY_DIGIT, EDP_DIGIT_STAR);
  key(HKBD_KEY_SEND);
  EXPECT_EQ(gs_look.s_me.p_mcc, &script[0]);
  EXPECT_EQ(gv_lk_KeyTonesPlayed, tones + 3);
  EXPECT_EQ(gv_lk_LastKeyTone, 0x6C);
  key(HKBD_KEY_DIGIT, EDP_DIGIT_HASH);
  EXPECT_EQ(gs_look.s_me.p_mcc, &script[1]);
  EXPECT_EQ(gv_lk_LastKeyTone, 0x4C);
  key(HKBD_KEY_SEND);
  EXPECT_EQ(gs_look.s_me.p_mcc, &script[2]);
  EXPECT_EQ(script_state(), MCC_ZERO_S);
}

// ---- bad input -------------------------------------------------------------------------------------
TEST(Look, ASlotOf57IsFatal) {
  static const t_mcc script[] = {{MCC_BS, 57, 0, 0, 0, nullptr, 0}, {MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
  boot();
  kit_Call(kEdp, [] { lk2_12start_menu_edit_fsm(script, nullptr); });
  kit_Run(5 * VTIME_NS_PER_MS);
  EXPECT_EQ(kit_FatalCode(), LK_FATAL_BAD_SLOT);
  EXPECT_TRUE(kit_Received(kSpc, kMoSetupReq).empty());
}

TEST(Look, ACallTwentyDeepIsFatal) {
  // 21 different calling instructions, each calling the next script.
  static t_mcc chain[22][2];
  for (int i = 0; i < 22; ++i) {
    chain[i][0] = {MCC_CALL, 0, 0, 0, 0, i < 21 ? chain[i + 1] : nullptr, 0};
    chain[i][1] = {MCC_RETURN, 0, 0, 0, 0, nullptr, 0};
  }
  chain[21][0] = {MCC_RETURN, 0, 0, 0, 0, nullptr, 0};
  boot();
  kit_Call(kEdp, [] { lk2_12start_menu_edit_fsm(chain[0], nullptr); });
  kit_Run(5 * VTIME_NS_PER_MS);
  EXPECT_EQ(kit_FatalCode(), LK_FATAL_CALL_STACK);
}

TEST(Look, CallsTwentyDeepReturnOneByOne) {
  static t_mcc chain[21][2];
  for (int i = 0; i < 21; ++i) {
    chain[i][0] = {MCC_CALL, 0, 0, 0, 0, i < 20 ? chain[i + 1] : nullptr, 0};
    chain[i][1] = {MCC_RETURN, 0, 0, 0, 0, nullptr, 0};
  }
  chain[20][0] = {MCC_GETKEY, 0, 0, 0x0001, 0, nullptr, 0};
  boot();
  in_look([] { lk2_12start_menu_edit_fsm(chain[0], nullptr); });
  EXPECT_EQ(gs_look.s_me.v_CallStackIndex, 20u);
  key(HKBD_KEY_SEND);
  EXPECT_EQ(script_state(), MCC_ZERO_S);
  EXPECT_EQ(gs_look.s_me.v_MsgToBeRestored, 0x3Fu);
  EXPECT_EQ(kit_FatalCode(), 0u);
}

TEST(Look, AnOpcodeOutsideTheTableStopsTheInterpreterWithOne) {
  boot();
  u8 loop = 0, run = 0, run_null = 0;
  in_look([&] {
    gs_look.s_me.v_State = NB_MCC_CMD;
    loop = lk1_2menu_edit_fsm();
    run = lkmcc1_RunMccProc(200, &gs_look.s_me);
    run_null = lkmcc1_RunMccProc(MCC_START, nullptr);
    gs_look.s_me.v_State = MCC_ZERO_S;
  });
  EXPECT_EQ(loop, 1u);
  EXPECT_EQ(run, 1u);
  EXPECT_EQ(run_null, 1u);
  EXPECT_EQ(kit_FatalCode(), 0u);
}

TEST(Look, AnInstructionNotBuiltEndsTheScriptInsteadOfTrappingTheLook) {
  static const t_mcc script[] = {{MCC_DISPLAY_FOCUS_SPINBOX, 0, 0, 0, 0, nullptr, 0}};
  boot();
  u8 result = 0;
  in_look([&] { result = lk2_12start_menu_edit_fsm(script, nullptr); });
  EXPECT_EQ(result, 1u);
  EXPECT_EQ(script_state(), MCC_ZERO_S);
}

TEST(Look, TheOpcodeTableNamesEveryRowByItsOpcode) {
  EXPECT_STREQ(mcc_proc[MCC_ZERO_S].p_name, "MCC_ZERO_S");
  EXPECT_STREQ(mcc_proc[MCC_BSRP_S].p_name, "MCC_BSRP_S");
  EXPECT_STREQ(mcc_proc[MCC_DISP_JAVA_BACKGROUND_S].p_name, "MCC_DISP_JAVA_BACKGROUND_S");
  for (u8 i = 0; i < NB_MCC_CMD; ++i) EXPECT_NE(mcc_proc[i].p_func, nullptr) << int(i);
}

}  // namespace
