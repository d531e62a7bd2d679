// The look's initialisers and its one state: every message and expired timer goes to the
// dispatcher.
#include <cstring>

#include "apps_settings/settings.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_apps.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_res.h"
#include "mmi_core/lk_text.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_indicator.h"
#include "mmi_menus/lk_menu.h"
#include "serial/mis.h"
#include "trace/trace.h"

u8 gv_SOSMessage_wait_call_status = 0;
u8 gv_IgnoreLongPressAftershort = 0;

void lkmcc0_0init();
void lkmcc1_InitInterpreter();
void lk1_InitDispatch();
void lk5_InitStores();
void lk2_InitLookServices();
void lk2_InitStateServices();
void lk1_InitRoutKeys();
void lk1_InitRoutSystem();
void lk1_InitRoutTimers();
void lk4_InitGlobalTimer();
void lkmcc2_InitSystem();

const t_OperationDescriptor a_lk_StandbyLook[] = {
    RTK_FSM_ROW(lk1_0dispatch, nullptr, RTK_OP_DEFAULT),
};

namespace {
constexpr t_NameRow a_lk_OperationNames[] = {
    {0x4B3B, "MOBI_HECI_PHONE_OPEN_DETECTION_IND"},
    {0x4B43, "MOBI_HECI_PHONE_CLOSE_DETECTION_IND"},
    {0x3A53, "APPI_EDP_KEY_INFO_IND"},
};
constexpr t_StateName a_lk_StateNames[] = {{a_lk_StandbyLook, "a_lk_StandbyLook"}};

constexpr u16 OPT_SYNCML_WEBSYNC_DM = 143;

// The applications' initialisers in the order the look runs them (the organiser's runs a
// second time after the phonebook's).
typedef void (*t_lk_AppInit)();
constexpr t_lk_AppInit ga_lk_AppInitsBeforeDm[] = {
    acc0_0init,    aoc0_0init,    cal0_0init,   cb0_0init,       ed0_0init,        net0_0init,      pap0_0init,
    sec0_0init,    set0_0init,    pim0_0init,   app0_0init,      tst0_0init,       alarm0_0init,    tmdt0_0init,
    calc0_0init,   watch0_0init,  sms0_0init,   ss0_0init,       st0_0init,        pb0_0init,       pim0_0init,
    srg0_0init,    wap0_0init,    at0_0init,    int0_0init,      camera0_0init,    imgeditor0_0init, camcorder0_0init,
    mp0_0init,     mpa0_0init,    mpv0_0init,   mps0_0init,      mplib0_0init,     mms0_0init,      fbox0_0init,
    mx0_0init,     email0_0init,  bt0_0init,    fm0_0init,       prt0_0init,       mmids0_0init,
};
constexpr t_lk_AppInit ga_lk_AppInitsAfterDm[] = {vnt0_0init, messages0_0init, mmid0_0init, ucs0_0init, nset0_0init};
}  // namespace
const t_ProcessNames s_NAMES_MMI = {"MMI", a_lk_StateNames, a_lk_OperationNames, a_mis_OperationNames};

void lk2_10init_mmi_root_fsm() {
  std::memset(&gs_look, 0, sizeof gs_look);
  gs_look.v_State = MMI_STATE_INIT;
  gs_look.v_flag = 0;
}

void lk0_0InitLook() {
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(LK_PROCESS, &instance);
  lkmcc1_InitInterpreter();
  lk1_InitDispatch();
  lkoem_Init();
  lk5_InitStores();
  lk2_InitLookServices();
  lk2_InitStateServices();
  lk1_InitRoutKeys();
  lk1_InitRoutSystem();
  lk1_InitRoutTimers();
  lk4_InitGlobalTimer();
  lkmcc2_InitSystem();
  lk2_10init_mmi_root_fsm();
  lk6_InitContexts();
  lk2_11init_menu_edit_fsm();
  lkmcc0_0init();
  for (t_lk_AppInit init : ga_lk_AppInitsBeforeDm) init();
  if (lkoem26_CommonBinaryCheckOption(OPT_SYNCML_WEBSYNC_DM) != 0) mmidm0_0init();
  for (t_lk_AppInit init : ga_lk_AppInitsAfterDm) init();

  gv_IgnoreLongPressAftershort = 0;
  lk6_ClearOneContext(3, 0);
  gs_look.s_me.v_IndicatorSubDisplay = 0;
  gs_look.s_me.s_MpRestoreData = {};
  gs_look.v_flag |= FL_SWITCH_ON;
  gv_PhoneClosedFlag = 0;
  gv_SOSMessage_wait_call_status = 0;
  lktext_Init();
  lkres_Init();
  lk_InitDrawData();
  lk_InitIndicator();
  lkwdg20_InitMenu();
  tra1_3trace(LK_PROCESS, "look initialised, state %u", gs_look.v_State);
}

void lk0_1PowerOnLook() {
  gv_StartupCause = 0;
  lk6_ClearOneContext(3, 0);
  gs_look.v_flag |= FL_SWITCH_ON;
}

u8 GetLookState() { return gs_look.v_State; }

u8 lk_IsChargingPowerOn() {
  const u8 cause = CheckStartUpCause();
  return cause == 66 || cause == 194 ? 1 : 0;
}
