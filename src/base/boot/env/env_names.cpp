// ENV's names for the trace: its states and the operations it receives.
#include "accessory/hacd.h"
#include "battery/hbat.h"
#include "env/env.h"
#include "serial/mis.h"
#include "storage/fmm.h"
#include "storage/pmg.h"
#include "storage/volman.h"
#include "trace/trace_process.h"

namespace {
constexpr t_NameRow a_env_OperationNames[] = {
    {HARI_ENV_INIT_ON_REQ, "HARI_ENV_INIT_ON_REQ"},
    {HARI_ENV_INIT_ERROR_REQ, "HARI_ENV_INIT_ERROR_REQ"},
    {HARI_ENV_INIT_RESTART_REQ, "HARI_ENV_INIT_RESTART_REQ"},
    {HARI_ENV_INIT_TAT_REQ, "HARI_ENV_INIT_TAT_REQ"},
    {HARI_ENV_INIT_SSITT_REQ, "HARI_ENV_INIT_SSITT_REQ"},
    {HARI_ENV_ONKEY_IND, "HARI_ENV_ONKEY_IND"},
    {HARI_ENV_LOWVOLT_IND, "HARI_ENV_LOWVOLT_IND"},
    {HARI_ENV_ONKEY_DETECT_IND, "HARI_ENV_ONKEY_DETECT_IND"},
    {MOBI_ENV_SWITCHOFF_REQ, "MOBI_ENV_SWITCHOFF_REQ"},
    {MOBI_ENV_COM_START_REQ, "MOBI_ENV_COM_START_REQ"},
    {MOBI_ENV_COM_END_REQ, "MOBI_ENV_COM_END_REQ"},
    {MOBI_ENV_RADIO_ON_REQ, "MOBI_ENV_RADIO_ON_REQ"},
    {MOBI_ENV_RADIO_OFF_REQ, "MOBI_ENV_RADIO_OFF_REQ"},
    {ENV_USB_INIT_CNF, "MOBI_USB_INIT_CNF"},
    {TRA_INIT_CNF, "TRA_INIT_CNF"},
    {MOBI_PMG_INIT_PARAM_CNF, "MOBI_PMG_INIT_PARAM_CNF"},
    {MOBI_PMG_READ_BLOCKNAME_CNF, "MOBI_PMG_READ_BLOCKNAME_CNF"},
    {MOBI_VOLMAN_MOUNTVOL_CNF, "MOBI_VOLMAN_MOUNTVOL_CNF"},
    {MOBI_VOLMAN_MOUNTVOL_ERR, "MOBI_VOLMAN_MOUNTVOL_ERR"},
    {MOBI_VOLMAN_UNMOUNTALL_CNF, "MOBI_VOLMAN_UNMOUNTALL_CNF"},
    {MOBI_FMM_SWITCH_OFF_CNF, "MOBI_FMM_SWITCH_OFF_CNF"},
    {CYC_READ_PA_IDENT_CNF, "CYC_READ_PA_IDENT_CNF"},
    {MOBI_HBAT_INIT_CNF, "MOBI_HBAT_INIT_CNF"},
    {MOBI_HBAT_CHARGE_LEVEL_IND, "MOBI_HBAT_CHARGE_LEVEL_IND"},
    {MOBI_HBAT_SWITCH_OFF_REQ, "MOBI_HBAT_SWITCH_OFF_REQ"},
    {HACD_INIT_CNF, "HACD_INIT_CNF"},
    {HACD_PLUG_IN_IND, "HACD_PLUG_IN_IND"},
    {HACD_PLUG_OUT_IND, "HACD_PLUG_OUT_IND"},
    {HACD_REMOTE_HEADSET_IND, "HACD_REMOTE_HEADSET_IND"},
    {ENV_ONKEY_TIMER_OP, "ENV_ONKEY_TIMER"},
    {ENV_RECONF_TIMER_OP, "ENV_RECONF_TIMER"},
    {ENV_SWOFF_TIMER_OP, "ENV_SWOFF_TIMER"},
    {ENV_RADIO_OFF_TIMER_OP, "ENV_RADIO_OFF_TIMER"},
    {ENV_DEBOUNCE_TIMER_OP, "ENV_DEBOUNCE_TIMER"},
    {ENV_UNMOUNT_TIMER_OP, "ENV_UNMOUNT_TIMER"},
    {ENV_SWOFF_GUARD_TIMER_OP, "ENV_SWOFF_GUARD_TIMER"},
};
constexpr t_StateName a_env_StateNames[] = {
    {s_env_Init, "s_env_Init"},          {s_env_OnUnplugged, "s_env_OnUnplugged"}, {s_env_OnPlugged, "s_env_OnPlugged"},
    {s_env_OffPlugged, "s_env_OffPlugged"}, {s_env_Wake_Up, "s_env_Wake_Up"},       {s_env_Switch_Off, "s_env_Switch_Off"},
};
}  // namespace

const t_ProcessNames s_NAMES_ENV = {"ENV", a_env_StateNames, a_env_OperationNames, a_mis_OperationNames};

const char* env_OperationName(t_OperationType operation) { return NameOf(a_env_OperationNames, operation); }
