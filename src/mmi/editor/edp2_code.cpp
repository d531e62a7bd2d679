// Code entry in the editor process: the actions of the editor application's request
// selector 0 on the code just typed, and the answer to the network's password request
// (see mmi_editor/edp.h).
//
// Secrets: the typed text, the three kept codes and the messages built from them. Each is
// overwritten as soon as it has been used (sent or kept elsewhere); no trace names a code;
// the messages that carry one are registered so that the trace and the dump show their
// headers alone.
#include <cstring>

#include "mmi_editor/edp.h"
#include "sps/sps.h"
#include "supervisor/spe.h"
#include "trace/trace.h"

t_edp_Engine gs_edp_Engine;
u8 gv_PinMismatch = 0;

namespace {

constexpr t_ProcessName kLook = 54;  // the user interface, in whose name the requests go
constexpr u32 kCodeMax = SPE_CODE_SIZE - 1;

// The old, new and confirmation codes kept between the screens of a change or unblock.
struct t_edp_Codes {
  char a_Old[SPE_CODE_SIZE];
  char a_New[SPE_CODE_SIZE];
  char a_Confirm[SPE_CODE_SIZE];
};
t_edp_Codes s_edp_Codes;

void wipe(void* p, u32 n) {
  // Through a volatile pointer, so that the clearing of a buffer about to die stays.
  volatile u8* v = static_cast<volatile u8*>(p);
  for (u32 i = 0; i < n; ++i) v[i] = 0;
}

// The typed code as characters: at most eight, each a character below 0x80. A longer or
// other text gives an empty code, which SPE's length check refuses before the card is
// asked (a cut code would spend one of the card's attempts).
void typed_code(char* out) {
  wipe(out, SPE_CODE_SIZE);
  const t_edp_Engine& e = gs_edp_Engine;
  const u16 n = e.v_TextLength < EDP_EDIT_MAX ? e.v_TextLength : u16(EDP_EDIT_MAX);
  if (n > kCodeMax) {
    tra1_3trace(EDP_PROCESS, "typed code of %u characters refused", unsigned(n));
    return;
  }
  for (u16 i = 0; i < n; ++i) {
    if (e.a_Buffer[i] == 0 || e.a_Buffer[i] >= 0x80) {
      tra1_3trace(EDP_PROCESS, "typed code with a character outside the code set refused");
      wipe(out, SPE_CODE_SIZE);
      return;
    }
    out[i] = char(e.a_Buffer[i]);
  }
}

// The requests that carry a code, and the password answer: header alone in traces and dumps.
constexpr t_tra_HiddenBody a_edp_HiddenBodies[] = {
    {APPI_SEC_PIN_VERIFY_REQ, 0, 0, nullptr}, {APPI_SEC_PIN_UNBLOCK_REQ, 0, 0, nullptr},
    {APPI_SEC_PIN_CHANGE_REQ, 0, 0, nullptr}, {APPI_SEC_PIN_ENABLE_REQ, 0, 0, nullptr},
    {APPI_SEC_PIN_DISABLE_REQ, 0, 0, nullptr}, {APPI_SS_GET_PASSWORD_RSP, 0, 0, nullptr},
};

template <typename T>
T* new_message() {
  auto* m = static_cast<T*>(RtkGetMemory(sizeof(T)));
  std::memset(reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader), 0, sizeof(T) - sizeof(t_MsgHeader));
  return m;
}

void send_single(t_OperationType op, u8 id, const char* code) {
  auto* req = new_message<t_spe_AppiPinVerifyReq>();
  req->v_PinId = id;
  std::memcpy(req->a_PinCode, code, SPE_CODE_SIZE);
  Rtk05_2SendMsgToProcess(kLook, SPE_PROCESS, op, req);
}

void send_triple(t_OperationType op, u8 id) {
  // The change and unblock requests share one layout.
  static_assert(sizeof(t_spe_AppiPinChangeReq) == sizeof(t_spe_AppiPinUnblockReq), "one layout");
  auto* req = new_message<t_spe_AppiPinChangeReq>();
  req->v_PinId = id;
  std::memcpy(req->a_OldPinCode, s_edp_Codes.a_Old, SPE_CODE_SIZE);
  std::memcpy(req->a_NewPinCode, s_edp_Codes.a_New, SPE_CODE_SIZE);
  std::memcpy(req->a_New2PinCode, s_edp_Codes.a_Confirm, SPE_CODE_SIZE);
  Rtk05_2SendMsgToProcess(kLook, SPE_PROCESS, op, req);
  wipe(&s_edp_Codes, sizeof s_edp_Codes);
}

struct t_edp_ActionRow {
  u8 v_Action;
  t_OperationType v_Operation;  // 0: the code is kept
  u8 v_Id;                      // the code's identity at SPE
  bool v_Triple;                // old, new and confirmation from the kept codes
};
constexpr t_edp_ActionRow a_edp_Actions[] = {
    {EDP_VERIFY_PHONE_PASSWORD, APPI_SEC_PIN_VERIFY_REQ, 3, false},
    {EDP_VERIFY_PIN, APPI_SEC_PIN_VERIFY_REQ, SPE_CHV1, false},
    {EDP_VERIFY_PIN2, APPI_SEC_PIN_VERIFY_REQ, SPE_CHV2, false},
    {EDP_ENABLE_PIN, APPI_SEC_PIN_ENABLE_REQ, SPE_CHV1, false},
    {EDP_DISABLE_PIN, APPI_SEC_PIN_DISABLE_REQ, SPE_CHV1, false},
    {EDP_UNBLOCK_PIN, APPI_SEC_PIN_UNBLOCK_REQ, SPE_UNBLOCK_CHV1, true},
    {EDP_UNBLOCK_PIN2, APPI_SEC_PIN_UNBLOCK_REQ, SPE_UNBLOCK_CHV2, true},
    {EDP_CHANGE_PIN, APPI_SEC_PIN_CHANGE_REQ, SPE_CHV1, true},
    {EDP_CHANGE_PIN2, APPI_SEC_PIN_CHANGE_REQ, SPE_CHV2, true},
    {EDP_KEEP_OLD_CODE, 0, 0, false},
    {EDP_KEEP_NEW_CODE, 0, 0, false},
    {EDP_KEEP_CONFIRMATION, 0, 0, false},
};

void keep(u8 action) {
  char* slot = action == EDP_KEEP_OLD_CODE ? s_edp_Codes.a_Old
               : action == EDP_KEEP_NEW_CODE ? s_edp_Codes.a_New
                                             : s_edp_Codes.a_Confirm;
  typed_code(slot);
  if (action != EDP_KEEP_CONFIRMATION) return;
  gv_PinMismatch = std::memcmp(s_edp_Codes.a_New, s_edp_Codes.a_Confirm, SPE_CODE_SIZE) != 0 ? 1 : 0;
  auto* cnf = new_message<t_edp_AppiActivationExt>();
  cnf->v_Action = action;
  Rtk05_2SendMsgToProcess(EDP_PROCESS, kLook, APPI_EDP_ACTIVATION_EXT_CNF, cnf);
}

}  // namespace

void edp2_ClearText() {
  wipe(gs_edp_Engine.a_Buffer, sizeof gs_edp_Engine.a_Buffer);
  gs_edp_Engine.v_TextLength = gs_edp_Engine.v_Cursor = gs_edp_Engine.v_OpenWordLength = 0;
}

u8 edp2_CodesHeld() {
  const u8* p = reinterpret_cast<const u8*>(&s_edp_Codes);
  for (u32 i = 0; i < sizeof s_edp_Codes; ++i)
    if (p[i] != 0) return 1;
  for (u32 i = 0; i < EDP_EDIT_MAX; ++i)
    if (gs_edp_Engine.a_Buffer[i] != 0) return 1;
  return 0;
}

void edp2_RegisterHiddenBodies() {
  tra_RegisterHiddenBodies(a_edp_HiddenBodies, sizeof a_edp_HiddenBodies / sizeof a_edp_HiddenBodies[0]);
}

void edp2_InitCodes() {
  wipe(&s_edp_Codes, sizeof s_edp_Codes);
  std::memset(&gs_edp_Engine, 0, sizeof gs_edp_Engine);
  gs_edp_Engine.v_InsertMode = 1;
  gv_PinMismatch = 0;
  edp2_RegisterHiddenBodies();
}

const t_OperationDescriptor* edp2_Activation(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  if (m->v_Length < sizeof(t_edp_AppiActivationExt)) {
    tra1_3trace(EDP_PROCESS, "activation of %u bytes dropped", unsigned(m->v_Length));
    return nullptr;
  }
  const u8 action = reinterpret_cast<const t_edp_AppiActivationExt*>(m)->v_Action;
  const t_edp_ActionRow* row = nullptr;
  for (const t_edp_ActionRow& r : a_edp_Actions)
    if (r.v_Action == action) row = &r;
  tra1_3trace(EDP_PROCESS, "activation %u", unsigned(action));
  if (row == nullptr) {
    tra1_3trace(EDP_PROCESS, "activation %u not handled", unsigned(action));
  } else if (row->v_Operation == 0) {
    keep(action);
  } else if (row->v_Triple) {
    send_triple(row->v_Operation, row->v_Id);
  } else {
    char code[SPE_CODE_SIZE];
    typed_code(code);
    send_single(row->v_Operation, row->v_Id, code);
    wipe(code, sizeof code);
  }
  edp2_ClearText();
  return nullptr;
}

void edp2_AnswerPassword() {
  auto* rsp = new_message<t_sps_AppiGetPasswordRsp>();
  const t_edp_Engine& e = gs_edp_Engine;
  for (u16 i = 0; i < 4 && i < e.v_TextLength && i < EDP_EDIT_MAX && e.a_Buffer[i] != 0 && e.a_Buffer[i] < 0x80; ++i)
    rsp->a_Password[i] = char(e.a_Buffer[i]);
  Rtk05_2SendMsgToProcess(kLook, SPS_PROCESS, APPI_SS_GET_PASSWORD_RSP, rsp);
  edp2_ClearText();
}
