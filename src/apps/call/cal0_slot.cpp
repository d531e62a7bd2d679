// Application slot 0 (SG_CALL): its least form, the initialiser and the callbacks
// the look's slot tables name. Requests, answers, indications, conditions, actions and
// menus join with the application; until then a condition is false and the routing
// callback claims nothing (2).
#include "cal_dtmf.h"
#include "mmi_core/lk.h"
#include "supervisor/appi_ops.h"
#include "mmi_core/lk_apps.h"
#include "trace/trace.h"

#include <cstring>

namespace {
constexpr t_ProcessName SPC_PROCESS = 49;           // the call supervisor
constexpr t_OperationType APPI_CALL_MO_SETUP_REQ = 0x3160;
constexpr u32 CAL_MO_SETUP_REQ_SIZE = 364;
constexpr u8 CAL_TON_UNKNOWN = 129;                  // type of number of a number without '+'
constexpr u16 CAL_SEL_MO_SETUP = 0;

// The answers of the call application's requests, by selector.
constexpr t_ce ga_cal_cnf_err_rows[] = {
    {APPI_CALL_MO_SETUP_CNF, 0x3162},  // 0: outgoing call set-up
};
}  // namespace

const t_ce_table ga_cal_cnf_err_tab{ga_cal_cnf_err_rows, sizeof ga_cal_cnf_err_rows / sizeof ga_cal_cnf_err_rows[0]};

// Builds the request of the selector and sends it to the call supervisor as the look.
void cal0_1bs(const t_mcc* instruction) {
  if (instruction->v_attrib2 != CAL_SEL_MO_SETUP) {
    tra1_3trace(LK_PROCESS, "SG_CALL: request %u not built", instruction->v_attrib2);
    return;
  }
  auto* req = static_cast<u8*>(RtkGetMemory(CAL_MO_SETUP_REQ_SIZE));
  if (req == nullptr) return;
  std::memset(req + sizeof(t_MsgHeader), 0, CAL_MO_SETUP_REQ_SIZE - sizeof(t_MsgHeader));
  req[sizeof(t_MsgHeader)] = CAL_TON_UNKNOWN;
  if (Rtk05_2SendMsgToProcess(LK_PROCESS, SPC_PROCESS, APPI_CALL_MO_SETUP_REQ, req) != RTK_OK) RtkReleaseMemory(req);
}

void cal0_0init() {
  tra1_3trace(LK_PROCESS, "cal0_0init");
  cal4_InitTable();
}
void cal0_2rp(void*, u8) {}
void cal0_3ip(void*, const t_mcc*) {}
u8 cal0_4if(void*, const t_mcc*) { return 0; }
void cal0_5task(const t_mcc*) {}
void cal0_6menu(const t_mcc*) {}
u8 cal0_7rout(t_mes*, u8*) { return 2; }

// ---- DTMF ---------------------------------------------------------------------------------------
namespace {
constexpr t_OperationType APPI_CALL_DTMF_REQ = 0xC118;
constexpr u32 CAL_DTMF_REQ_SIZE = 16;  // header, transmit type, digit, two spare bytes
constexpr u32 CAL_APPI_BODY = 12;      // after the application header
constexpr u8 CAL_DTMF_START = 1;
}  // namespace

u8 cal1_22DtmfReq(u8 v_Code) {
  char digit = 0;
  if (v_Code == CAL_DTMF_0) digit = '0';
  else if (v_Code >= CAL_DTMF_1 && v_Code < CAL_DTMF_1 + 9) digit = char('1' + (v_Code - CAL_DTMF_1));
  else if (v_Code == CAL_DTMF_STAR) digit = '*';
  else if (v_Code == CAL_DTMF_HASH) digit = '#';
  if (digit == 0) return 0;
  auto* req = static_cast<u8*>(RtkGetMemory(CAL_DTMF_REQ_SIZE));
  std::memset(req + sizeof(t_MsgHeader), 0, CAL_DTMF_REQ_SIZE - sizeof(t_MsgHeader));
  req[CAL_APPI_BODY] = CAL_DTMF_START;
  req[CAL_APPI_BODY + 1] = u8(digit);
  tra1_3trace(LK_PROCESS, "SG_CALL: DTMF %c started", digit);
  if (Rtk05_2SendMsgToProcess(LK_PROCESS, SPC_PROCESS, APPI_CALL_DTMF_REQ, req) != RTK_OK) RtkReleaseMemory(req);
  return 1;
}
