// The flash manager process FMM: its states, the page operations of the NOR flash file
// system, the polled erase, the start mode and the switch-off (see storage/fmm.h; the
// legacy store is in hfd2_store.cpp).
//
// Load: one message per page operation of every NOR volume (a 512-byte page read is 128
// bus reads); an erase costs one timer expiry every 11 ticks while the chip erases.
//
//   s_FMM_Init --2643 (mode 0)--> s_FMM_Idle --9C8B--> s_EraseTimer --end--> s_FMM_Idle
//              --2643 (mode 1)--> s_FMM_Tat  --9C8B--> s_EraseTimer --end--> s_FMM_Tat
//   s_FMM_Idle --2680--> s_FMM_SwitchOff --2643--> s_FMM_Idle
//
// Invariants: in s_EraseTimer exactly one erase runs, its request is kept in eraseTimer
// and its requester still waits on semaphore 318; every page operation but the erase
// produces 318 once, in the handler that served it.
#include <cstring>

#include "fmm_internal.h"
#include "init/defense.h"
#include "platform/bus.h"
#include "storage/dfd.h"
#include "trace/trace.h"

t_fmm_EraseTimer eraseTimer;
const t_OperationDescriptor* v_FmmStateNormal = s_FMM_Idle;

namespace {

const t_fmm_PageReq* page_req(t_FsmObject* obj) {
  return reinterpret_cast<const t_fmm_PageReq*>(obj->u_ReceivedObj.p_MessageAddress);
}

void complete(int* result, int value) {
  *result = value;
  RtkSemProduce(FMM_FLASH_SEMAPHORE);
}

void read_flash(u32 address, u8* out, u32 length) {
  u32 i = 0;
  if ((address & 3) == 0) {
    for (; i + 4 <= length; i += 4) {
      const u32 w = hw_read32(address + i);
      out[i] = u8(w);
      out[i + 1] = u8(w >> 8);
      out[i + 2] = u8(w >> 16);
      out[i + 3] = u8(w >> 24);
    }
  }
  for (; i < length; i++) out[i] = hw_read8(address + i);
}

// ---- page operations --------------------------------------------------------------------------------------
const t_OperationDescriptor* hfd1_30ReadPage(t_FsmObject* obj) {
  const t_fmm_PageReq* r = page_req(obj);
  read_flash(r->v_FlashAddress, r->p_Buffer, r->p_Volume->page_size_rd);
  complete(r->p_Result, 0);
  return nullptr;
}

// The new value is ANDed with the byte as it reads and merged into the half-word that holds
// it (an odd address is the high half of the word below).
const t_OperationDescriptor* hfd1_31WriteByte(t_FsmObject* obj) {
  const t_fmm_PageReq* r = page_req(obj);
  const u32 word_address = r->v_FlashAddress & ~1u;
  const bool high = (r->v_FlashAddress & 1) != 0;
  const u16 current = hw_read16(word_address);
  const u8 value = u8(r->v_Data & (high ? current >> 8 : current));
  const u16 word = high ? u16((current & 0x00FF) | (value << 8)) : u16((current & 0xFF00) | value);
  if (dfd0_0WriteWordFlash(word_address, word) == DFD_DONE) {
    complete(r->p_Result, 0);
  } else if (value != 0) {
    *r->p_Result = -1;
    din3_0GeneralDefense(DIN_FATAL, FMM_FATAL_WRITE_BYTE, 0, 0);
    RtkSemProduce(FMM_FLASH_SEMAPHORE);
  } else {
    // A byte cleared to 0 only marks superseded data: its failure is reported and passed.
    din3_0GeneralDefense(DIN_NON_FATAL, FMM_FATAL_WRITE_BYTE, 0, 0);
    complete(r->p_Result, 0);
  }
  return nullptr;
}

const t_OperationDescriptor* hfd1_32WritePage(t_FsmObject* obj) {
  const t_fmm_PageReq* r = page_req(obj);
  if (dfd0_1WriteDataFlash(r->v_FlashAddress, r->p_Buffer, r->p_Volume->page_size_wr / 2) == DFD_DONE) {
    complete(r->p_Result, 0);
  } else {
    *r->p_Result = -1;
    din3_0GeneralDefense(DIN_FATAL, FMM_FATAL_WRITE_PAGE, 0, 0);
    RtkSemProduce(FMM_FLASH_SEMAPHORE);
  }
  return nullptr;
}

const t_OperationDescriptor* hfd1_33PageErased(t_FsmObject* obj) {
  const t_fmm_PageReq* r = page_req(obj);
  int erased = 1;
  for (u32 i = 0; i < r->p_Volume->page_size_rd / 4; i++) {
    if (hw_read32(r->v_FlashAddress + 4 * i) != 0xFFFFFFFF) {
      erased = 0;
      break;
    }
  }
  complete(r->p_Result, erased);
  return nullptr;
}

void start_erase_timer() { RtkStartTimer(FMM_ERASE_TIMER_ID, RtkCurrentTask(), FMM_ERASE_POLL_TICKS, 0, 0); }

// The erase starts in the chip; the timer polls it and the requester waits meanwhile.
const t_OperationDescriptor* hfd1_34EraseBlock(t_FsmObject* obj) {
  const t_fmm_PageReq* r = page_req(obj);
  const t_OperationDescriptor* current = nullptr;
  Rtk05_9GetActiveProcessState(FMM_PROCESS, &current);
  eraseTimer = t_fmm_EraseTimer{current, r->v_FlashAddress, r->p_Buffer, r->p_Volume, r->p_Result, 0};
  dfd0_2StartEraseSector(r->v_FlashAddress);
  start_erase_timer();
  return s_EraseTimer;
}

const t_OperationDescriptor* hfd1_35EraseTimer(t_FsmObject*) {
  const u8 check = dfd0_3CheckEraseSector(eraseTimer.v_BlockAddress);
  if (check == DFD_FAILED) {  // still busy
    if (++eraseTimer.v_Retry <= FMM_ERASE_MAX_RETRIES) {
      start_erase_timer();
      return nullptr;
    }
    tra1_3trace(FMM_PROCESS, "erase of 0x%08X still busy after %u polls", eraseTimer.v_BlockAddress,
                unsigned(eraseTimer.v_Retry));
    eraseTimer.v_Retry = 0;
    complete(eraseTimer.p_Result, -1);
    return eraseTimer.p_ReturnState;
  }
  eraseTimer.v_Retry = 0;
  complete(eraseTimer.p_Result, check == DFD_DONE ? 0 : -1);
  return eraseTimer.p_ReturnState;
}

// ---- start, switch-off, errors ----------------------------------------------------------------------------
const t_OperationDescriptor* hfd1_10StartModeInd(t_FsmObject* obj) {
  const u8 mode = reinterpret_cast<const t_fmm_StartModeInd*>(obj->u_ReceivedObj.p_MessageAddress)->v_StartMode;
  tra1_3trace(FMM_PROCESS, "start mode %u", unsigned(mode));
  v_FmmStateNormal = mode == 1 ? s_FMM_Tat : s_FMM_Idle;
  hfd3_0ScanStore();
  if (mode > 1) din3_0GeneralDefense(DIN_FATAL, FMM_FATAL_START_MODE + mode, 0, 0);
  eraseTimer = t_fmm_EraseTimer{};
  return v_FmmStateNormal;
}

const t_OperationDescriptor* hfd1_11SwitchOffReq(t_FsmObject*) {
  Rtk05_2SendMsgToProcess(FMM_PROCESS, FMM_ENV_PROCESS, MOBI_FMM_SWITCH_OFF_CNF, RtkGetMemory(sizeof(t_MsgHeader)));
  return nullptr;
}

// Anything unexpected in s_FMM_Idle: traced, then two non-fatal reports.
const t_OperationDescriptor* hfd1_0Error(t_FsmObject* obj) {
  Rtk05_UnexpectedOperation(obj);
  din3_0GeneralDefense(DIN_NON_FATAL, FMM_ERR_UNEXPECTED, 0, 0);
  u32 code = FMM_ERR_UNEXPECTED_OTHER;
  if (obj->v_TypeOfObj == RTK_OBJ_MESSAGE) {
    code = FMM_ERR_UNEXPECTED_MESSAGE | (obj->u_ReceivedObj.p_MessageAddress->v_OperationType >> 8);
  } else if (obj->v_TypeOfObj == RTK_OBJ_TIMER) {
    code = FMM_ERR_UNEXPECTED_TIMER | (obj->u_ReceivedObj.v_TimerID >> 8);
  }
  din3_0GeneralDefense(DIN_NON_FATAL, code, 0, 0);
  return nullptr;
}

#define FMM_SAVE_EVERYTHING_ELSE {{.p_OpTypeToMemorize = nullptr}, nullptr, RTK_OP_SAVE}
#define FMM_END RTK_FSM_ROW(nullptr, nullptr, RTK_OP_DEFAULT)

}  // namespace

// ---- the state tables -------------------------------------------------------------------------------------
const t_OperationDescriptor s_FMM_Init[] = {
    RTK_FSM_ROW(hfd1_10StartModeInd, RTK_NEXT_STATE_FROM_HANDLER, MOBI_FMM_INIT_START_MODE_IND),
    FMM_SAVE_EVERYTHING_ELSE,
    FMM_END,
};

const t_OperationDescriptor s_FMM_Idle[] = {
    RTK_FSM_ROW(hfd1_1InitParamReq, nullptr, MOBI_FMM_INIT_PARAM_REQ),
    RTK_FSM_ROW(hfd1_2CleanSectorReq, nullptr, MOBI_FMM_CLEAN_SECTOR_REQ),
    RTK_FSM_ROW(hfd1_3FreeSpaceReq, nullptr, MOBI_FMM_FREE_SPACE_REQ),
    RTK_FSM_ROW(hfd1_4UpdateSectionReq, nullptr, MOBI_FMM_UPDATE_SECTION_REQ),
    RTK_FSM_ROW(hfd1_5ResetReq, nullptr, MOBI_FMM_E2P_RESET_REQ),
    RTK_FSM_ROW(hfd1_11SwitchOffReq, s_FMM_SwitchOff, MOBI_FMM_SWITCH_OFF_REQ),
    RTK_FSM_ROW(hfd1_30ReadPage, nullptr, MOBI_FMM_READ_PAGE_REQ),
    RTK_FSM_ROW(hfd1_31WriteByte, nullptr, MOBI_FMM_WRITE_BYTE_REQ),
    RTK_FSM_ROW(hfd1_32WritePage, nullptr, MOBI_FMM_WRITE_PAGE_REQ),
    RTK_FSM_ROW(hfd1_34EraseBlock, RTK_NEXT_STATE_FROM_HANDLER, MOBI_FMM_ERASE_BLOCK_REQ),
    RTK_FSM_ROW(hfd1_33PageErased, nullptr, MOBI_FMM_PAGE_ERASED_REQ),
    RTK_FSM_ROW(hfd1_0Error, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor s_FMM_Tat[] = {
    RTK_FSM_ROW(hfd1_30ReadPage, nullptr, MOBI_FMM_READ_PAGE_REQ),
    RTK_FSM_ROW(hfd1_31WriteByte, nullptr, MOBI_FMM_WRITE_BYTE_REQ),
    RTK_FSM_ROW(hfd1_32WritePage, nullptr, MOBI_FMM_WRITE_PAGE_REQ),
    RTK_FSM_ROW(hfd1_34EraseBlock, RTK_NEXT_STATE_FROM_HANDLER, MOBI_FMM_ERASE_BLOCK_REQ),
    RTK_FSM_ROW(hfd1_33PageErased, nullptr, MOBI_FMM_PAGE_ERASED_REQ),
    RTK_FSM_ROW(hfd1_5ResetReq, nullptr, MOBI_FMM_E2P_RESET_REQ),
    FMM_SAVE_EVERYTHING_ELSE,
    FMM_END,
};

const t_OperationDescriptor s_EraseTimer[] = {
    RTK_FSM_ROW(hfd1_35EraseTimer, RTK_NEXT_STATE_FROM_HANDLER, FMM_ERASE_TIMER),
    RTK_FSM_ROW(hfd1_30ReadPage, nullptr, MOBI_FMM_READ_PAGE_REQ),
    FMM_SAVE_EVERYTHING_ELSE,
    FMM_END,
};

const t_OperationDescriptor s_FMM_SwitchOff[] = {
    RTK_FSM_ROW(nullptr, s_FMM_Idle, MOBI_FMM_INIT_START_MODE_IND),
    FMM_SAVE_EVERYTHING_ELSE,
    FMM_END,
};

// ---- names ----------------------------------------------------------------------------------------------------
namespace {
constexpr t_NameRow a_fmm_OperationNames[] = {
    {MOBI_FMM_INIT_START_MODE_IND, "MOBI_FMM_INIT_START_MODE_IND"},
    {MOBI_FMM_INIT_PARAM_REQ, "MOBI_FMM_INIT_PARAM_REQ"},
    {MOBI_FMM_INIT_PARAM_CNF, "MOBI_FMM_INIT_PARAM_CNF"},
    {MOBI_FMM_E2P_RESET_REQ, "MOBI_FMM_E2P_RESET_REQ"},
    {MOBI_FMM_CLEAN_SECTOR_REQ, "MOBI_FMM_CLEAN_SECTOR_REQ"},
    {MOBI_FMM_CLEAN_SECTOR_CNF, "MOBI_FMM_CLEAN_SECTOR_CNF"},
    {MOBI_FMM_FREE_SPACE_REQ, "MOBI_FMM_FREE_SPACE_REQ"},
    {MOBI_FMM_FREE_SPACE_CNF, "MOBI_FMM_FREE_SPACE_CNF"},
    {MOBI_FMM_UPDATE_SECTION_REQ, "MOBI_FMM_UPDATE_SECTION_REQ"},
    {MOBI_FMM_UPDATE_SECTION_CNF, "MOBI_FMM_UPDATE_SECTION_CNF"},
    {MOBI_FMM_SWITCH_OFF_REQ, "MOBI_FMM_SWITCH_OFF_REQ"},
    {MOBI_FMM_SWITCH_OFF_CNF, "MOBI_FMM_SWITCH_OFF_CNF"},
    {MOBI_FMM_READ_PAGE_REQ, "MOBI_FMM_READ_PAGE_REQ"},
    {MOBI_FMM_WRITE_BYTE_REQ, "MOBI_FMM_WRITE_BYTE_REQ"},
    {MOBI_FMM_WRITE_PAGE_REQ, "MOBI_FMM_WRITE_PAGE_REQ"},
    {MOBI_FMM_ERASE_BLOCK_REQ, "MOBI_FMM_ERASE_BLOCK_REQ"},
    {MOBI_FMM_PAGE_ERASED_REQ, "MOBI_FMM_PAGE_ERASED_REQ"},
    {FMM_ERASE_TIMER, "FMM_ERASE_TIMER"},
};
constexpr t_StateName a_fmm_StateNames[] = {
    {s_FMM_Init, "s_FMM_Init"},     {s_FMM_Idle, "s_FMM_Idle"},           {s_FMM_Tat, "s_FMM_Tat"},
    {s_EraseTimer, "s_EraseTimer"}, {s_FMM_SwitchOff, "s_FMM_SwitchOff"},
};
}  // namespace

const t_ProcessNames s_NAMES_FMM = {"FMM", a_fmm_StateNames, a_fmm_OperationNames, {}};

const char* fmm_OperationName(t_OperationType operation) { return NameOf(a_fmm_OperationNames, operation); }
