// The parameter manager's process: its states, the start-up request, block reads and
// writes, section updates and the deferred write-back (see storage/pmg.h).
//
// Load: one start-up request per power-on (each section read whole), a few block requests,
// and one write-back per burst of RAM changes.
#include <cstring>

#include "hee_internal.h"
#include "init/defense.h"
#include "pmg_internal.h"
#include "storage/pmg_program.h"
#include "storage/pmg_reset.h"
#include "trace/trace.h"

namespace {

template <typename T>
T* message(t_FsmObject* obj) {
  return reinterpret_cast<T*>(obj->u_ReceivedObj.p_MessageAddress);
}

t_ProcessIdentity transmitter(t_FsmObject* obj) { return obj->u_ReceivedObj.p_MessageAddress->s_Transmitter; }

// The received message goes back to its transmitter with a new operation (it is kept from
// the loop's release).
void return_message(t_FsmObject* obj, t_OperationType operation) {
  t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  RtkLinkMemory(m);
  Rtk05_2SendMsgToProcess(PMG_PROCESS, m->s_Transmitter, operation, m);
}

bool is_ram_section(u8 section) {
  return section < HEE_NB_SECTIONS && ((v_hee_RamImageSections >> section) & 1u) != 0 &&
         p_hee_RamRecord[section] != nullptr;
}

// ---- the start-up request ---------------------------------------------------------------------------------------
const t_OperationDescriptor* pmg01_01MobiInitParamReq(t_FsmObject* obj) {
  const u32 mask = message<t_pmg_InitParamReq>(obj)->v_SectionTable;
  tra1_3trace(PMG_PROCESS, "start-up check of sections 0x%08X", unsigned(mask));
  for (u8 section = 0; section < HEE_NB_SECTIONS; ++section) {
    if ((mask & (1u << section)) != 0) pmg06_00CheckSectionValidity(section);
  }
  const t_ProcessName from = static_cast<t_ProcessName>(transmitter(obj) & 0xFF);
  return_message(obj, MOBI_PMG_INIT_PARAM_CNF);
  if (from == PMG_ENV_PROCESS) return s_pmg_Idle;
  if (from == PMG_TAT_PROCESS) return s_pmg_TAT;
  return nullptr;
}

// ---- block reads --------------------------------------------------------------------------------------------------
// A block longer than a confirm carries (or no block at all) gets its request back as 710A.
const t_OperationDescriptor* pmg01_ReadBlockNameReq(t_FsmObject* obj) {
  const t_hee_BlockNameId id = message<t_pmg_ReadBlockNameReq>(obj)->v_BlockName;
  const t_hee_BlockName* entry = pmg_BlockEntry(id);
  if (entry == nullptr || entry->v_BlockLength > PMG_MESSAGE_DATA) {
    return_message(obj, MOBI_PMG_READ_BLOCKNAME_ERR);
    return nullptr;
  }
  auto* cnf = static_cast<t_pmg_ReadBlockNameCnf*>(RtkGetMemory(sizeof(t_pmg_ReadBlockNameCnf)));
  std::memset(cnf->a_Data, 0, sizeof cnf->a_Data);
  cnf->v_BlockName = id;
  const u8 section = HEE_SECTION(id);
  if (is_ram_section(section)) {
    std::memcpy(cnf->a_Data, pmg06_09ReadBlockname(id), entry->v_BlockLength);
  } else {
    u8 out = PMG_OPEN_MAIN;
    t_gfl_File* f = pmg02_00OpenSectionFile(section, PMG_PREFER_MAIN, &out);
    if (f == nullptr) {
      din3_0GeneralDefense(DIN_NON_FATAL, PMG_ERR_READ_NO_FILE, 0, 0);
      RtkReleaseMemory(cnf);
      return nullptr;
    }
    pmg02_03ReadBlocknameInFile(id, f, cnf->a_Data);
    gfl02_01Fclose(f);
  }
  Rtk05_2SendMsgToProcess(PMG_PROCESS, transmitter(obj), MOBI_PMG_READ_BLOCKNAME_CNF, cnf);
  return nullptr;
}

// ---- block writes -------------------------------------------------------------------------------------------------
// Writes one block as the mode says; true when the RAM part succeeded (modes 0 to 2) or
// always (modes 3 and 4), that is when a confirm is due.
bool write_block(const t_pmg_WriteBlockNameReq* r) {
  const t_hee_BlockNameId id = r->v_BlockName;
  const u8 section = HEE_SECTION(id);
  const t_hee_BlockName* entry = pmg_BlockEntry(id);
  if (entry == nullptr || entry->v_BlockLength > PMG_MESSAGE_DATA) {
    // The block's bytes would run past the message.
    din3_0GeneralDefense(DIN_NON_FATAL, PMG_ERR_WRITE_TOO_LONG, 0, 0);
    return false;
  }
  u8 out = PMG_OPEN_MAIN;
  switch (r->v_WriteMode) {
    case 0: return pmg03_02WriteBlocknameInRam(id, r->a_DataToWrite) != 0;
    case 3: {
      t_gfl_File* f = pmg02_00OpenSectionFile(section, 3, &out);
      const u8* ram = pmg06_09ReadBlockname(id);
      if (f == nullptr) {
        din3_0GeneralDefense(DIN_NON_FATAL, PMG_ERR_WRITE3_NO_FILE, 0, 0);
        return true;
      }
      if (ram != nullptr) pmg02_09WriteBlocknameInFile(id, f, ram);
      gfl02_01Fclose(f);
      return true;
    }
    case 4: {
      t_gfl_File* f = pmg02_00OpenSectionFile(section, 4, &out);
      if (f == nullptr) {
        din3_0GeneralDefense(DIN_NON_FATAL, PMG_ERR_WRITE4_NO_FILE, 0, 0);
        return true;
      }
      pmg02_09WriteBlocknameInFile(id, f, r->a_DataToWrite);
      gfl02_01Fclose(f);
      return true;
    }
    case 1:
    case 2: {
      const bool in_ram = pmg03_02WriteBlocknameInRam(id, r->a_DataToWrite) != 0;
      t_gfl_File* f = pmg02_00OpenSectionFile(section, PMG_PREFER_MAIN, &out);
      if (f == nullptr) {
        din3_0GeneralDefense(DIN_NON_FATAL, PMG_ERR_WRITE_NO_FILE, 0, 0);
        return in_ram;
      }
      pmg02_09WriteBlocknameInFile(id, f, r->a_DataToWrite);
      pmg06_SyncAndCopyOver(section, f, out);
      gfl02_01Fclose(f);
      return in_ram;
    }
    default:
      din3_0GeneralDefense(DIN_FATAL, PMG_FATAL_WRITE_MODE, 0, 0);
      return false;
  }
}

const t_OperationDescriptor* pmg01_WriteBlockNameReq(t_FsmObject* obj) {
  const auto* r = message<t_pmg_WriteBlockNameReq>(obj);
  const bool confirm = write_block(r);
  if (r->v_Reply != 0 && confirm) return_message(obj, MOBI_PMG_WRITE_BLOCKNAME_CNF);
  return nullptr;
}

const t_OperationDescriptor* pmg01_WriteBlockNameSemReq(t_FsmObject* obj) {
  write_block(message<t_pmg_WriteBlockNameReq>(obj));
  RtkSemProduce(PMG_SEM_SYNC_DONE);
  return nullptr;
}

// The flash manager's save request: a write of mode 2, confirmed by 2659.
const t_OperationDescriptor* pmg01_FmmSaveBlockNameReq(t_FsmObject* obj) {
  const auto* s = message<t_fmm_SaveBlockNameReq>(obj);
  t_pmg_WriteBlockNameReq r{};
  r.v_BlockName = s->v_BlockName;
  r.v_Reply = s->v_Reply;
  r.v_WriteMode = 2;
  std::memcpy(r.a_DataToWrite, s->a_DataToWrite, sizeof r.a_DataToWrite);
  if (write_block(&r) && r.v_Reply != 0) {
    auto* cnf = static_cast<t_fmm_SaveBlockNameCnf*>(RtkGetMemory(sizeof(t_fmm_SaveBlockNameCnf)));
    cnf->v_BlockName = r.v_BlockName;
    Rtk05_2SendMsgToProcess(PMG_PROCESS, transmitter(obj), MOBI_FMM_SAVE_BLOCKNAME_CNF, cnf);
  }
  return nullptr;
}

// ---- section update -----------------------------------------------------------------------------------------------
const t_OperationDescriptor* pmg01_UpdateSectionReq(t_FsmObject* obj) {
  const auto* r = message<t_pmg_UpdateSectionReq>(obj);
  if (HEE_BLOCK(r->v_BlockName) != 0) {
    din3_0GeneralDefense(DIN_NON_FATAL, PMG_ERR_UPDATE_NOT_SECTION, 0, 0);
    return nullptr;
  }
  const u8 section = HEE_SECTION(r->v_BlockName);
  u8 out = PMG_OPEN_MAIN;
  t_gfl_File* f = pmg02_00OpenSectionFile(section, 3, &out);
  if (f == nullptr) {
    din3_0GeneralDefense(DIN_NON_FATAL, PMG_ERR_UPDATE_NO_FILE, 0, 0);
  } else {
    const u8* image = pmg06_09ReadBlockname(r->v_BlockName);
    if (image != nullptr) pmg02_08WriteSectionInFile(section, f, image);
    gfl02_01Fclose(f);
  }
  if (r->v_Reply != 0) return_message(obj, MOBI_PMG_UPDATE_SECTION_CNF);
  return nullptr;
}

// ---- deferred write-back ------------------------------------------------------------------------------------------
const t_OperationDescriptor* pmg01_WriteBlockNameRamReq(t_FsmObject* obj) {
  const auto* r = message<t_pmg_WriteBlockNameRamReq>(obj);
  const u8 section = HEE_SECTION(r->v_BlockName);
  if (section < HEE_NB_SECTIONS) v_pmg_FlashUpdateSection |= 1u << section;
  if (pmg_TatMode()) {
    u8 out = PMG_OPEN_MAIN;
    t_gfl_File* f = pmg02_00OpenSectionFile(section, PMG_PREFER_MAIN, &out);
    if (f == nullptr) {
      din3_0GeneralDefense(DIN_NON_FATAL, PMG_ERR_IMMEDIATE_NO_FILE, 0, 0);
    } else {
      const u8* image = pmg06_09ReadBlockname(HEE_BLOCK_NAME(section, 0));
      if (image != nullptr) pmg02_08WriteSectionInFile(section, f, image);
      gfl02_01Fclose(f);
    }
  } else {
    RtkStopTimer(PMG_FLUSH_TIMER_ID);
    RtkStartTimer(PMG_FLUSH_TIMER_ID, RtkCurrentTask(), PMG_FLUSH_TICKS, 0, 0);
  }
  if (r->p_DataToWrite != nullptr) RtkReleaseMemory(r->p_DataToWrite);
  return nullptr;
}

const t_OperationDescriptor* pmg01_FlushTimer(t_FsmObject*) {
  pmg06_13AsyncFlashUpdateOfSection();
  return nullptr;
}

}  // namespace

// ---- the states -----------------------------------------------------------------------------------------------------
const t_OperationDescriptor s_pmg_Init[] = {
    RTK_FSM_ROW(pmg01_01MobiInitParamReq, RTK_NEXT_STATE_FROM_HANDLER, MOBI_PMG_INIT_PARAM_REQ),
    RTK_FSM_UNEXPECTED_ROW,
};

const t_OperationDescriptor s_pmg_Idle[] = {
    RTK_FSM_ROW(pmg01_01MobiInitParamReq, RTK_NEXT_STATE_FROM_HANDLER, MOBI_PMG_INIT_PARAM_REQ),
    RTK_FSM_ROW(pmg01_ReadBlockNameReq, nullptr, MOBI_PMG_READ_BLOCKNAME_REQ),
    RTK_FSM_ROW(pmg01_ReadBlockNameReq, nullptr, MOBI_FMM_READ_BLOCKNAME_REQ),
    RTK_FSM_ROW(pmg01_WriteBlockNameReq, nullptr, MOBI_PMG_WRITE_BLOCKNAME_REQ),
    RTK_FSM_ROW(pmg01_WriteBlockNameSemReq, nullptr, MOBI_PMG_WRITE_BLOCKNAME_SEM_REQ),
    RTK_FSM_ROW(pmg01_FmmSaveBlockNameReq, nullptr, MOBI_FMM_SAVE_BLOCKNAME_REQ),
    RTK_FSM_ROW(pmg01_WriteBlockNameRamReq, nullptr, MOBI_PMG_WRITE_BLOCKNAME_RAM_REQ),
    RTK_FSM_ROW(pmg01_UpdateSectionReq, nullptr, MOBI_PMG_UPDATE_SECTION_REQ),
    RTK_FSM_ROW(pmg01_FlushTimer, nullptr, MOBI_PMG_FLUSH_TIMER),
    RTK_FSM_ROW(pmg01_05MobiResetSectionReq, nullptr, MOBI_PMG_RESET_SECTION_REQ),
    RTK_FSM_ROW(pmg10_01E2pSectionsResetInFlash, nullptr, MOBI_PMG_E2P_SECTION_RESET_IN_FLASH_IND),
    RTK_FSM_ROW(pmg10_04MCE2pSectionCustomResetInFlash, nullptr, MOBI_PMG_RESET_TIMER),
    RTK_FSM_ROW(pmg09_4ResetSection_ImeiProgram, nullptr, MOBI_PMG_ATP_RESET_SECTION_REQ),
    RTK_FSM_UNEXPECTED_ROW,
};

const t_OperationDescriptor s_pmg_TAT[] = {
    RTK_FSM_ROW(pmg01_ReadBlockNameReq, nullptr, MOBI_PMG_TAT_READ_BLOCKNAME_REQ),
    RTK_FSM_ROW(pmg01_05MobiResetSectionReq, nullptr, MOBI_PMG_RESET_SECTION_REQ),
    RTK_FSM_ROW(pmg09_4ResetSection_ImeiProgram, nullptr, MOBI_PMG_TAT_IMEI_PROGRAM_RESET_SECTION_REQ),
    RTK_FSM_ROW(pmg10_TatReadSectionReq, nullptr, MOBI_PMG_TAT_READ_SECTION_REQ),
    RTK_FSM_ROW(pmg10_TatWriteSectionReq, nullptr, MOBI_PMG_TAT_WRITE_SECTION_REQ),
    RTK_FSM_ROW(pmg10_TatUpdateSectionReq, nullptr, MOBI_PMG_TAT_UPDATE_SECTION_REQ),
    RTK_FSM_ROW(pmg10_TatStatusSectionReq, nullptr, MOBI_PMG_TAT_STATUS_SECTION_REQ),
    RTK_FSM_ROW(pmg09_ModifySectionReq, nullptr, MOBI_PMG_TAT_IMEI_PROGRAM_MODIFY_SECTION_REQ),
    RTK_FSM_ROW(pmg09_ReadSectionReq, nullptr, MOBI_PMG_TAT_IMEI_PROGRAM_READ_SECTION_REQ),
    RTK_FSM_UNEXPECTED_ROW,
};

void pmg_InitData() {
  v_pmg_FlashUpdateSection = 0;
  pmg10_InitData();
}

// ---- names -------------------------------------------------------------------------------------------------------------
namespace {
constexpr t_NameRow a_pmg_OperationNames[] = {
    {MOBI_PMG_INIT_PARAM_REQ, "MOBI_PMG_INIT_PARAM_REQ"},
    {MOBI_PMG_INIT_PARAM_CNF, "MOBI_PMG_INIT_PARAM_CNF"},
    {MOBI_PMG_READ_BLOCKNAME_REQ, "MOBI_PMG_READ_BLOCKNAME_REQ"},
    {MOBI_PMG_READ_BLOCKNAME_CNF, "MOBI_PMG_READ_BLOCKNAME_CNF"},
    {MOBI_PMG_READ_BLOCKNAME_ERR, "MOBI_PMG_READ_BLOCKNAME_ERR"},
    {MOBI_PMG_WRITE_BLOCKNAME_REQ, "MOBI_PMG_WRITE_BLOCKNAME_REQ"},
    {MOBI_PMG_WRITE_BLOCKNAME_CNF, "MOBI_PMG_WRITE_BLOCKNAME_CNF"},
    {MOBI_PMG_WRITE_BLOCKNAME_SEM_REQ, "MOBI_PMG_WRITE_BLOCKNAME_SEM_REQ"},
    {MOBI_PMG_UPDATE_SECTION_REQ, "MOBI_PMG_UPDATE_SECTION_REQ"},
    {MOBI_PMG_UPDATE_SECTION_CNF, "MOBI_PMG_UPDATE_SECTION_CNF"},
    {MOBI_PMG_WRITE_BLOCKNAME_RAM_REQ, "MOBI_PMG_WRITE_BLOCKNAME_RAM_REQ"},
    {MOBI_PMG_FLUSH_TIMER, "MOBI_PMG_FLUSH_TIMER"},
    {MOBI_PMG_TAT_READ_BLOCKNAME_REQ, "MOBI_PMG_TAT_READ_BLOCKNAME_REQ"},
    {MOBI_FMM_READ_BLOCKNAME_REQ, "MOBI_FMM_READ_BLOCKNAME_REQ"},
    {MOBI_FMM_SAVE_BLOCKNAME_REQ, "MOBI_FMM_SAVE_BLOCKNAME_REQ"},
    {MOBI_FMM_SAVE_BLOCKNAME_CNF, "MOBI_FMM_SAVE_BLOCKNAME_CNF"},
    {MOBI_PMG_RESET_SECTION_REQ, "MOBI_PMG_RESET_SECTION_REQ"},
    {MOBI_PMG_E2P_SECTION_RESET_IN_FLASH_IND, "MOBI_PMG_E2P_SECTION_RESET_IN_FLASH_IND"},
    {MOBI_PMG_RESET_TIMER, "MOBI_PMG_RESET_TIMER"},
    {MOBI_PMG_ATP_RESET_SECTION_REQ, "MOBI_PMG_ATP_RESET_SECTION_REQ"},
    {MOBI_PMG_TAT_READ_SECTION_REQ, "MOBI_PMG_TAT_READ_SECTION_REQ"},
    {MOBI_PMG_TAT_READ_SECTION_CNF, "MOBI_PMG_TAT_READ_SECTION_CNF"},
    {MOBI_PMG_TAT_READ_SECTION_ERR, "MOBI_PMG_TAT_READ_SECTION_ERR"},
    {MOBI_PMG_TAT_WRITE_SECTION_REQ, "MOBI_PMG_TAT_WRITE_SECTION_REQ"},
    {MOBI_PMG_TAT_WRITE_SECTION_CNF, "MOBI_PMG_TAT_WRITE_SECTION_CNF"},
    {MOBI_PMG_TAT_WRITE_SECTION_ERR, "MOBI_PMG_TAT_WRITE_SECTION_ERR"},
    {MOBI_PMG_TAT_UPDATE_SECTION_REQ, "MOBI_PMG_TAT_UPDATE_SECTION_REQ"},
    {MOBI_PMG_TAT_UPDATE_SECTION_CNF, "MOBI_PMG_TAT_UPDATE_SECTION_CNF"},
    {MOBI_PMG_TAT_UPDATE_SECTION_ERR, "MOBI_PMG_TAT_UPDATE_SECTION_ERR"},
    {MOBI_PMG_TAT_STATUS_SECTION_REQ, "MOBI_PMG_TAT_STATUS_SECTION_REQ"},
    {MOBI_PMG_TAT_STATUS_SECTION_CNF, "MOBI_PMG_TAT_STATUS_SECTION_CNF"},
    {MOBI_PMG_TAT_IMEI_PROGRAM_RESET_SECTION_REQ, "MOBI_PMG_TAT_IMEI_PROGRAM_RESET_SECTION_REQ"},
    {MOBI_PMG_TAT_IMEI_PROGRAM_RESET_SECTION_CNF, "MOBI_PMG_TAT_IMEI_PROGRAM_RESET_SECTION_CNF"},
    {MOBI_PMG_TAT_IMEI_PROGRAM_RESET_SECTION_ERR, "MOBI_PMG_TAT_IMEI_PROGRAM_RESET_SECTION_ERR"},
};
constexpr t_StateName a_pmg_StateNames[] = {
    {s_pmg_Init, "s_pmg_Init"}, {s_pmg_Idle, "s_pmg_Idle"}, {s_pmg_TAT, "s_pmg_TAT"}};
}  // namespace

const t_ProcessNames s_NAMES_PMG = {"PMG", a_pmg_StateNames, a_pmg_OperationNames, {}};

const char* pmg_OperationName(t_OperationType operation) { return NameOf(a_pmg_OperationNames, operation); }
