// The factory tool's settings programming: PMG (in its test state, which only a factory
// image's test mode opens) writes an item of the operator settings into its parameter
// blocks, reads it back at once and compares; it also reads items back on request. Every
// answer goes to MIS (19).
//
// Items of this slice: the Bluetooth address (item 2, option 1 = 2: four u16 parts in
// block 0x1701) and item 17, whose programming is accepted without action. Any other item,
// a request shorter than its fields or than the item's data, and a read of a
// programming-only item get the error answer with error 170.
#pragma once

#include "kernel/rtk.h"
#include "storage/pmg.h"

enum : t_OperationType {
  MOBI_PMG_TAT_IMEI_PROGRAM_MODIFY_SECTION_REQ = 0x7188,  // the fields, then the item's data
  MOBI_PMG_TAT_IMEI_PROGRAM_MODIFY_SECTION_CNF = 0x7189,  // the fields
  MOBI_PMG_TAT_IMEI_PROGRAM_MODIFY_SECTION_ERR = 0x718A,  // t_pmg_TatProgramErr
  MOBI_PMG_TAT_IMEI_PROGRAM_READ_SECTION_REQ = 0x7190,    // the fields
  MOBI_PMG_TAT_IMEI_PROGRAM_READ_SECTION_CNF = 0x7191,    // the fields, then the item's data
  MOBI_PMG_TAT_IMEI_PROGRAM_READ_SECTION_ERR = 0x7192,    // t_pmg_TatProgramErr
};
constexpr t_ProcessName PMG_PROGRAM_MIS_PROCESS = 19;

struct t_pmg_TatProgramFields {  // 16 bytes
  t_MsgHeader header;
  u16 v_SectionIndex;  // the item code
  u16 v_Padding1;
  u8 v_Option1;
  u8 v_Option2;
  u8 v_Option3;
  u8 v_Option4;
};
struct t_pmg_TatProgramErr {
  t_pmg_TatProgramFields fields;
  u16 v_Error;  // the first field that differs, or 170
  u16 v_Padding2;
};

constexpr u16 PMG_ITEM_SETTINGS = 2;
constexpr u8 PMG_SETTINGS_BT_ADDRESS = 2;
constexpr u16 PMG_ITEM_CHECKSUMS = 17;
constexpr u16 PMG_PROGRAM_ERR_ITEM = 170;

const t_OperationDescriptor* pmg09_ModifySectionReq(t_FsmObject* obj);
const t_OperationDescriptor* pmg09_ReadSectionReq(t_FsmObject* obj);
// 0 when the two byte strings are equal over `count` bytes, else 1.
u8 pmg1_23CmpNumber(const u8* a, const u8* b, u32 count);
