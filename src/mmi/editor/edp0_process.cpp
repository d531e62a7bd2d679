// The first slice of the editor process EDP (see mmi_editor/edp.h).
#include "mmi_editor/edp.h"

#include <cstring>

#include "edp_internal.h"
#include "keypad/hkbd.h"
#include "supervisor/appi_ops.h"
#include "trace/trace.h"

u8 v_Ed_DbgScreen = 0;
u32 v_edp_KeyMessages = 0;

namespace {

constexpr t_ProcessName EDP_LOOK_PROCESS = 54;
constexpr u32 EDP_APPI_BODY = 12;  // after the application header
constexpr u32 EDP_KEY_IND_SIZE = 16;

// The key goes on to the user interface as its key indication: the key code, then for key
// information the press type, the digit and the edited-string impact (none yet), else the digit.
void edp1_ForwardKey(t_OperationType operation, u8 key, u8 second, u8 third) {
  auto* m = static_cast<u8*>(RtkGetMemory(EDP_KEY_IND_SIZE));
  std::memset(m + sizeof(t_MsgHeader), 0, EDP_KEY_IND_SIZE - sizeof(t_MsgHeader));
  m[EDP_APPI_BODY] = key;
  m[EDP_APPI_BODY + 1] = second;
  m[EDP_APPI_BODY + 2] = third;
  Rtk05_2SendMsgToProcess(EDP_PROCESS, EDP_LOOK_PROCESS, operation, m);
}

const t_OperationDescriptor* edp1_KeyMessage(t_FsmObject* obj) {
  const auto* m = reinterpret_cast<const t_edp_KeyMsg*>(obj->u_ReceivedObj.p_MessageAddress);
  ++v_edp_KeyMessages;
  switch (m->s_Header.v_OperationType) {
    case HKBD_KEY_PRESSED_IND:
      tra1_3trace(EDP_PROCESS, "key %u pressed (%u)", m->v_Key, m->v_Byte9);
      edp1_ForwardKey(APPI_EDP_KEY_PRESSED_IND, m->v_Key, m->v_Byte9, 0);
      break;
    case HKBD_KEY_INFO_IND:
      tra1_3trace(EDP_PROCESS, "key %u %s (%u)", m->v_Key,
                  m->v_Byte9 == EDP_KIND_SHORT ? "short" : m->v_Byte9 == EDP_KIND_LONG ? "long" : "repeat",
                  m->v_Byte10);
      edp1_ForwardKey(APPI_EDP_KEY_INFO_IND, m->v_Key, m->v_Byte9, m->v_Byte10);
      edp3_Key(m->v_Key, m->v_Byte9, m->v_Byte10);
      break;
    default:
      tra1_3trace(EDP_PROCESS, "key %u released (%u)", m->v_Key, m->v_Byte9);
      edp1_ForwardKey(APPI_EDP_KEY_RELEASED_IND, m->v_Key, m->v_Byte9, 0);
      break;
  }
  return nullptr;
}

// The key modes go on to the keypad handler unchanged, as its mode request.
const t_OperationDescriptor* edp1_ChangeKbdConfig(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  const u32 size = m->v_Length;
  if (size < sizeof(t_MsgHeader) + 2) {
    tra1_3trace(EDP_PROCESS, "key modes of %u bytes dropped", unsigned(size));
    return nullptr;
  }
  auto* req = static_cast<u8*>(RtkGetMemory(size));
  std::memcpy(req + sizeof(t_MsgHeader), reinterpret_cast<const u8*>(m) + sizeof(t_MsgHeader), size - sizeof(t_MsgHeader));
  Rtk05_2SendMsgToProcess(EDP_PROCESS, HKBD_PROCESS, HKBD_SET_MODE_REQ, req);
  return nullptr;
}

}  // namespace

const t_OperationDescriptor s_edp_Idle[] = {
    RTK_FSM_ROW(edp1_ChangeKbdConfig, nullptr, APPI_EDP_CHANGE_KBD_CONFIG_REQ),
    RTK_FSM_ROW(edp2_Activation, nullptr, APPI_EDP_ACTIVATION_EXT_IND),
    RTK_FSM_ROW(edp3_InitEditor, nullptr, EDP_OP_INIT_EDITOR_REQ),
    RTK_FSM_ROW(edp3_EndEditor, nullptr, EDP_OP_END_EDITOR_REQ),
    RTK_FSM_ROW(edp1_KeyMessage, nullptr, HKBD_KEY_PRESSED_IND),
    RTK_FSM_ROW(edp1_KeyMessage, nullptr, HKBD_KEY_INFO_IND),
    RTK_FSM_ROW(edp1_KeyMessage, nullptr, HKBD_KEY_RELEASED_IND),
    RTK_FSM_UNEXPECTED_ROW,
};

namespace {
constexpr t_NameRow a_edp_OperationNames[] = {
    {HKBD_KEY_PRESSED_IND, "HKBD_KEY_PRESSED_IND"},
    {HKBD_KEY_INFO_IND, "HKBD_KEY_INFO_IND"},
    {HKBD_KEY_RELEASED_IND, "HKBD_KEY_RELEASED_IND"},
    {APPI_EDP_CHANGE_KBD_CONFIG_REQ, "APPI_EDP_CHANGE_KBD_CONFIG_REQ"},
    {APPI_EDP_ACTIVATION_EXT_IND, "APPI_EDP_ACTIVATION_EXT_IND"},
    {EDP_OP_INIT_EDITOR_REQ, "APPI_EDP_INIT_EDITOR_REQ"},
    {EDP_OP_END_EDITOR_REQ, "APPI_EDP_END_EDITOR_REQ"},
};
constexpr t_StateName a_edp_StateNames[] = {{s_edp_Idle, "s_edp_Idle"}};
}  // namespace

const t_ProcessNames s_NAMES_EDP = {"EDP", a_edp_StateNames, a_edp_OperationNames, {}};

void edp0_0Init() {
  v_Ed_DbgScreen = 0;
  v_edp_KeyMessages = 0;
  edp2_InitCodes();
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(EDP_PROCESS, &instance);
}

namespace {
u16 v_edp_CursorByte = 0;
}  // namespace

u16 edp0_GetCursorPos() { return v_edp_CursorByte; }

void edp0_SetCursorPos(u16 v_BytePos, u16 v_CharPos) {
  v_edp_CursorByte = v_BytePos;
  gs_edp_Engine.v_Cursor = v_CharPos <= gs_edp_Engine.v_TextLength ? v_CharPos : gs_edp_Engine.v_TextLength;
}
