// The factory tool's settings programming (see storage/pmg_program.h): each item is
// written, read back at once and compared field by field; the first field that differs is
// the error's number.
#include <cstring>

#include "hee_internal.h"
#include "pmg_internal.h"
#include "storage/pmg_program.h"

namespace {

constexpr t_hee_BlockNameId kBtBlock = 0x1701;  // the Bluetooth address: four u16 parts
constexpr u32 kBtParts = 4;

template <typename T>
T* message(t_FsmObject* obj) {
  return reinterpret_cast<T*>(obj->u_ReceivedObj.p_MessageAddress);
}

u16 get16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

// ---- the items --------------------------------------------------------------------------------------
// Writes the item from `data` (`n` bytes); 0 when written.
typedef u16 (*t_pmg_Modify)(const t_pmg_TatProgramFields& f, const u8* data, u32 n);
// Reads the places again and compares with `data`: 0, or the first field that differs.
typedef u16 (*t_pmg_Check)(const t_pmg_TatProgramFields& f, const u8* data, u32 n);
// Copies the item into `out` (its read size).
typedef u16 (*t_pmg_Read)(const t_pmg_TatProgramFields& f, u8* out);

u16 pmg09_1FModifyBTID_ImeiProgram(const t_pmg_TatProgramFields&, const u8* data, u32 n) {
  const t_hee_BlockName* entry = pmg_BlockEntry(kBtBlock);
  const u8* block = hfd2_30ReadBlockNameInRamImage(kBtBlock);
  if (entry == nullptr || block == nullptr || n < 2 * kBtParts || entry->v_BlockLength < 2 * kBtParts) {
    return PMG_PROGRAM_ERR_ITEM;
  }
  u8 copy[256];
  if (entry->v_BlockLength > sizeof copy) return PMG_PROGRAM_ERR_ITEM;
  std::memcpy(copy, block, entry->v_BlockLength);
  std::memcpy(copy, data, 2 * kBtParts);  // the other bytes of the block stay as they were
  return hfd2_31SaveBlockNameInRamImage(kBtBlock, copy) != nullptr ? 0 : PMG_PROGRAM_ERR_ITEM;
}

u16 pmg09_2FCheckBTAddr_ImeiProgram(const t_pmg_TatProgramFields&, const u8* data, u32) {
  const u8* block = hfd2_30ReadBlockNameInRamImage(kBtBlock);
  if (block == nullptr) return 1;
  for (u32 part = 0; part < kBtParts; ++part) {
    if (get16(block + 2 * part) != get16(data + 2 * part)) return static_cast<u16>(part + 1);
  }
  return 0;
}

u16 pmg09_3FReadBTAddr_ImeiProgram(const t_pmg_TatProgramFields&, u8* out) {
  const u8* block = hfd2_30ReadBlockNameInRamImage(kBtBlock);
  if (block == nullptr) return PMG_PROGRAM_ERR_ITEM;
  std::memcpy(out, block, 2 * kBtParts);
  return 0;
}

// Item 17: programming is accepted without action.
u16 pmg09_AcceptWithoutAction(const t_pmg_TatProgramFields&, const u8*, u32) { return 0; }

struct t_pmg_ProgramItem {
  u16 item;
  s16 option1;          // -1: any
  u32 data_size;        // bytes a programming request must carry
  t_pmg_Modify modify;  // null: read only
  t_pmg_Check check;
  t_pmg_Read read;      // null: programming only
  u32 read_size;
};

const t_pmg_ProgramItem k_pmg_ProgramItems[] = {
    {PMG_ITEM_SETTINGS, PMG_SETTINGS_BT_ADDRESS, 2 * kBtParts, pmg09_1FModifyBTID_ImeiProgram,
     pmg09_2FCheckBTAddr_ImeiProgram, pmg09_3FReadBTAddr_ImeiProgram, 2 * kBtParts},
    {PMG_ITEM_CHECKSUMS, -1, 0, pmg09_AcceptWithoutAction, nullptr, nullptr, 0},
};

const t_pmg_ProgramItem* find(const t_pmg_TatProgramFields& f) {
  for (const t_pmg_ProgramItem& it : k_pmg_ProgramItems) {
    if (it.item == f.v_SectionIndex && (it.option1 < 0 || it.option1 == f.v_Option1)) return &it;
  }
  return nullptr;
}

// The answer: the request's fields, then `extra` bytes.
template <typename T>
T* answer(const t_pmg_TatProgramFields& f, u32 extra = 0) {
  auto* a = static_cast<T*>(RtkGetMemory(sizeof(T) + extra));
  std::memset(reinterpret_cast<u8*>(a) + sizeof(t_MsgHeader), 0, sizeof(T) + extra - sizeof(t_MsgHeader));
  std::memcpy(reinterpret_cast<u8*>(a) + sizeof(t_MsgHeader), reinterpret_cast<const u8*>(&f) + sizeof(t_MsgHeader),
              sizeof(t_pmg_TatProgramFields) - sizeof(t_MsgHeader));
  return a;
}

void send_error(const t_pmg_TatProgramFields& f, t_OperationType op, u16 error) {
  auto* e = answer<t_pmg_TatProgramErr>(f);
  e->v_Error = error;
  Rtk05_2SendMsgToProcess(PMG_PROCESS, PMG_PROGRAM_MIS_PROCESS, op, e);
}

}  // namespace

const t_OperationDescriptor* pmg09_ModifySectionReq(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  t_pmg_TatProgramFields f{};
  if (m->v_Length < sizeof f) {
    std::memcpy(&f, m, m->v_Length);
    send_error(f, MOBI_PMG_TAT_IMEI_PROGRAM_MODIFY_SECTION_ERR, PMG_PROGRAM_ERR_ITEM);
    return nullptr;
  }
  std::memcpy(&f, m, sizeof f);
  const u8* data = reinterpret_cast<const u8*>(m) + sizeof f;
  const u32 n = m->v_Length - sizeof f;
  const t_pmg_ProgramItem* it = find(f);
  u16 result = PMG_PROGRAM_ERR_ITEM;
  if (it != nullptr && it->modify != nullptr && n >= it->data_size) {
    result = it->modify(f, data, n);
    if (result == 0 && it->check != nullptr) result = it->check(f, data, n);
  }
  if (result != 0) {
    send_error(f, MOBI_PMG_TAT_IMEI_PROGRAM_MODIFY_SECTION_ERR, result);
    return nullptr;
  }
  Rtk05_2SendMsgToProcess(PMG_PROCESS, PMG_PROGRAM_MIS_PROCESS, MOBI_PMG_TAT_IMEI_PROGRAM_MODIFY_SECTION_CNF,
                          answer<t_pmg_TatProgramFields>(f));
  return nullptr;
}

const t_OperationDescriptor* pmg09_ReadSectionReq(t_FsmObject* obj) {
  const t_MsgHeader* m = obj->u_ReceivedObj.p_MessageAddress;
  t_pmg_TatProgramFields f{};
  std::memcpy(&f, m, m->v_Length < sizeof f ? m->v_Length : sizeof f);
  const t_pmg_ProgramItem* it = m->v_Length < sizeof f ? nullptr : find(f);
  if (it == nullptr || it->read == nullptr) {
    send_error(f, MOBI_PMG_TAT_IMEI_PROGRAM_READ_SECTION_ERR, PMG_PROGRAM_ERR_ITEM);
    return nullptr;
  }
  auto* cnf = answer<t_pmg_TatProgramFields>(f, it->read_size);
  const u16 result = it->read(f, reinterpret_cast<u8*>(cnf) + sizeof f);
  if (result != 0) {
    RtkReleaseMemory(cnf);
    send_error(f, MOBI_PMG_TAT_IMEI_PROGRAM_READ_SECTION_ERR, result);
    return nullptr;
  }
  Rtk05_2SendMsgToProcess(PMG_PROCESS, PMG_PROGRAM_MIS_PROCESS, MOBI_PMG_TAT_IMEI_PROGRAM_READ_SECTION_CNF, cnf);
  return nullptr;
}

u8 pmg1_23CmpNumber(const u8* a, const u8* b, u32 count) { return std::memcmp(a, b, count) == 0 ? 0 : 1; }
