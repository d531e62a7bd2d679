// The directory supervisor on the kernel beside SAP, SMM and the SIM card model: the
// SIM-access supervisor (a double, 37) announces the files and starts the lists; SPD reads
// them from the card, sorts them and answers the list status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "sim_requests.h"
#include "simcard/sim_card.h"
#include "platform/phonedb.h"
#include "db/riziz.h"
#include "spd/spd.h"
#include "spd/spd_calls.h"
#include "storage/pmg.h"
#include "spd/spd_storage.h"
#include "spd_test_records.h"
#include "supervisor/upv.h"
#include "test_support/temp_dir.h"

namespace {

t_FsmCtx s_PROCESS_SPD_KIT;

constexpr u8 kFiles[] = {UPV_IDX_ADN, UPV_IDX_FDN, 14 /* MSISDN */, 16 /* SDN */, 17 /* EXT1 */, 18 /* EXT2 */,
                         19 /* EXT3 */, 12 /* CCP */};

void start(const std::string& card = "") {
  StOptions o;
  o.card = card;
  o.task14 = {{{.p_FsmPointer = &s_PROCESS_SPD_KIT}, s_spd_InitProcess, RTK_PROCESS_FSM, SPD_PROCESS, &s_NAMES_SPD}};
  o.task14_init = [] {
    s_PROCESS_SPD_KIT = t_FsmCtx{};
    spd0_0InitInstance();
  };
  st_Boot(o);
  st_PmgAnswersFromRam();
  ASSERT_EQ(req_pin(MOBI_SAP_PIN_VERIFY_REQ, 1, "1234").op, MOBI_SAP_PIN_VERIFY_CNF);
  st_SupervisorKnowsTheCard({UPV_IDX_ADN, UPV_IDX_FDN, 14, 16, 17, 18, 19, 12});
  kit_ClearLog();
}

// The list information ACC sends: each file with its records and record length.
void list_info(const std::vector<t_acc_SpvFileInfo>& files) {
  kit_Send(ST_ACC, SPD_PROCESS, SPV_LIST_INFO_IND, sizeof(t_acc_SpvListInfoInd), [&](u8* m) {
    auto* ind = reinterpret_cast<t_acc_SpvListInfoInd*>(m);
    ind->v_NbOfFileId = u8(files.size());
    for (size_t i = 0; i < files.size(); ++i) ind->a_FileInfo[i] = files[i];
  });
  kit_Run(20 * VTIME_NS_PER_MS);
}

// Starts a list as ACC does and waits for the answer (its operation).
StMessage start_list(u8 type) {
  const t_OperationType op = t_OperationType(SPV_DIR_START_INIT_ADN_REQ + 8 * type);
  kit_ClearLog();
  kit_Send(ST_ACC, SPD_PROCESS, op, sizeof(t_acc_SpvStartInitReq), [&](u8* m) {
    auto* req = reinterpret_cast<t_acc_SpvStartInitReq*>(m);
    req->v_InitId = type;
    req->v_Confirmation = 0xFF;
  });
  st_RunUntil([] { return st_Count(ST_ACC, SPV_START_INIT_CNF) + st_Count(ST_ACC, SPV_START_INIT_ERR) != 0; });
  const auto cnf = st_Received(ST_ACC, SPV_START_INIT_CNF);
  if (!cnf.empty()) return cnf.front();
  const auto err = st_Received(ST_ACC, SPV_START_INIT_ERR);
  return err.empty() ? StMessage{} : err.front();
}

StMessage list_status(u16 mask) {
  kit_ClearLog();
  return st_RequestTo(SPD_PROCESS, APPI_DIR_LIST_STATUS_REQ, APPI_DIR_LIST_STATUS_REQ, sizeof(t_spd_AppiListStatusReq),
                      [mask](u8* m) { reinterpret_cast<t_spd_AppiListStatusReq*>(m)->v_ListType = mask; });
}

std::vector<u8> names_in_order() {
  std::vector<u8> v;
  for (u16 i = 0; i < spd4_NbSortRecord(); ++i) {
    u8 list = 0, record = 0;
    spd4_NameEntry(i, &list, &record);
    v.push_back(u8(list * 16 + record));
  }
  return v;
}

TEST(SpdProcess, ListsAreReadFromTheCardSortedAndReported) {
  start();
  EXPECT_EQ(list_status(0x0004).op, APPI_DIR_LIST_STATUS_ERR) << "MSISDN before its initialisation";
  EXPECT_EQ(list_status(0x0004).byte(13), SPD_FLAG_NOT_INIT);
  list_info({{UPV_IDX_ADN, 10, 28}, {UPV_IDX_FDN, 5, 28}, {14, 2, 28}, {16, 3, 28}, {17, 5, 13}});
  EXPECT_EQ(a_spd_ListConfig[SPD_ADN].v_VisibleSize, 10);

  const StMessage adn = start_list(SPD_ADN);
  ASSERT_EQ(adn.op, SPV_START_INIT_CNF);
  EXPECT_EQ(adn.byte(12), SPD_ADN);
  EXPECT_EQ(adn.byte(13), 0xFF);
  ASSERT_EQ(start_list(SPD_MSISDN).op, SPV_START_INIT_CNF);
  ASSERT_EQ(start_list(SPD_EXT1).op, SPV_START_INIT_CNF);

  // Alice, Bob, Own number (MSISDN 1), Voicemail: by name across the lists.
  EXPECT_EQ(names_in_order(), (std::vector<u8>{0x01, 0x02, 0x21, 0x03}));
  const StMessage st = list_status(0x0001);
  ASSERT_EQ(st.op, APPI_DIR_LIST_STATUS_CNF);
  const auto* cnf = reinterpret_cast<const t_spd_AppiListStatusCnf*>(st.bytes.data());
  EXPECT_EQ(cnf->v_NbTotalRecordInListVisible, 10);
  EXPECT_EQ(cnf->v_NbTotalRecordInListSIM, 10);
  EXPECT_EQ(cnf->v_NbFullRecordInList, 3);
  EXPECT_EQ(cnf->v_FirstInList, 1);
  EXPECT_EQ(cnf->v_LastInList, 3);
  EXPECT_EQ(cnf->v_FirstFreeInList, 4);
  EXPECT_EQ(cnf->v_NameLength, 14);
  EXPECT_EQ(cnf->v_PhoneNumberLengthAllowed, 41) << "EXT1 readable";
  EXPECT_EQ(list_status(0x0003).byte(13), 75) << "two lists";
}

TEST(SpdProcess, AFileThatCannotBeReadMakesTheListUnavailable) {
  start();
  list_info({{UPV_IDX_ADN, 10, 28}, {UPV_IDX_BDN, 2, 29}});
  const StMessage bdn = start_list(SPD_BDN);
  ASSERT_EQ(bdn.op, SPV_START_INIT_ERR);
  EXPECT_EQ(bdn.byte(12), SPD_CAUSE_SELECT);
  EXPECT_EQ(a_spd_ListConfig[SPD_BDN].v_InitFlag, SPD_FLAG_NOT_AVAILABLE);
  EXPECT_EQ(list_status(0x0020).byte(13), SPD_FLAG_NOT_AVAILABLE);
}

StMessage change_mode(u8 mode, u8 status) {
  kit_ClearLog();
  return st_RequestTo(SPD_PROCESS, APPI_DIR_CHANGE_MODE_REQ, APPI_DIR_CHANGE_MODE_REQ, sizeof(t_spd_AppiChangeModeReq),
                      [=](u8* m) {
                        auto* r = reinterpret_cast<t_spd_AppiChangeModeReq*>(m);
                        r->v_Mode = mode;
                        r->v_Status = status;
                        r->v_RestrictionLength = 0xFF;
                      });
}

// Fixed dialling is switched by invalidating ADN on the card, which needs CHV2.
TEST(SpdProcess, FixedDiallingSwitchesWithChv2OnTheCard) {
  start();
  list_info({{UPV_IDX_ADN, 10, 28}, {UPV_IDX_FDN, 5, 28}});
  ASSERT_EQ(start_list(SPD_ADN).op, SPV_START_INIT_CNF);
  EXPECT_EQ(upv1_11FdnRestrictedMode(), 0);

  const StMessage refused = change_mode(0, 0);
  ASSERT_EQ(refused.op, APPI_DIR_CHANGE_MODE_ERR) << "CHV2 not verified";
  EXPECT_EQ(refused.byte(12), SPD_CAUSE_SELECT_SIM);
  EXPECT_EQ(upv1_11FdnRestrictedMode(), 0);

  ASSERT_EQ(req_pin(MOBI_SAP_PIN_VERIFY_REQ, 2, "5678").op, MOBI_SAP_PIN_VERIFY_CNF);
  v_upv_SimAccessRights.v_Chv2Status = 1;  // as the SIM-access supervisor records it
  const StMessage on = change_mode(0, 0);
  ASSERT_EQ(on.op, APPI_DIR_CHANGE_MODE_CNF);
  EXPECT_EQ(on.byte(12), 0);
  EXPECT_EQ(on.byte(13), 0);
  kit_Run(200 * VTIME_NS_PER_MS);
  EXPECT_EQ(upv1_11FdnRestrictedMode(), 1) << "ADN invalidated on the card";

  const size_t apdus = sim_card_apdus().size();
  EXPECT_EQ(change_mode(0, 0).op, APPI_DIR_CHANGE_MODE_CNF) << "already on";
  EXPECT_EQ(sim_card_apdus().size(), apdus) << "answered without the card";

  ASSERT_EQ(change_mode(0, 1).op, APPI_DIR_CHANGE_MODE_CNF);
  kit_Run(200 * VTIME_NS_PER_MS);
  EXPECT_EQ(upv1_11FdnRestrictedMode(), 0) << "ADN rehabilitated";
  EXPECT_EQ(change_mode(1, 0).byte(13), SPD_CAUSE_NOT_POSSIBLE) << "no BDN on this card";
}

// The call lists' order table comes from the parameter manager; entries 3 and 7 both name
// position 12, so entry 3 is dropped.
TEST(SpdProcess, TheCallListsOrderTableIsReadFromTheParameterStore) {
  start();
  list_info({{UPV_IDX_ADN, 10, 28}});
  g_kit_script = [](const t_MsgHeader* m) {
    if (m->v_OperationType != MOBI_PMG_READ_BLOCKNAME_REQ) return;
    const u16 block = reinterpret_cast<const t_pmg_ReadBlockNameReq*>(m)->v_BlockName;
    kit_Post(ST_PMG, m->s_Transmitter, MOBI_PMG_READ_BLOCKNAME_CNF, sizeof(t_pmg_ReadBlockNameCnf), [block](u8* msg) {
      auto* c = reinterpret_cast<t_pmg_ReadBlockNameCnf*>(msg);
      c->v_BlockName = block;
      std::memset(c->a_Data, 0xFF, sizeof c->a_Data);
      const u8 entries[][2] = {{15, 1}, {15, 2}, {16, 3}, {17, 12}, {15, 4}, {15, 5}, {16, 6}, {17, 12}};
      for (size_t i = 0; i < std::size(entries); ++i) {
        c->a_Data[4 * i] = entries[i][0];
        c->a_Data[4 * i + 1] = entries[i][1];
      }
    });
  };
  ASSERT_EQ(start_list(SPD_CLIST).op, SPV_START_INIT_CNF);
  ASSERT_EQ(st_Received(ST_PMG, MOBI_PMG_READ_BLOCKNAME_REQ).size(), 1u);
  EXPECT_EQ(st_Received(ST_PMG, MOBI_PMG_READ_BLOCKNAME_REQ)[0].half(sizeof(t_MsgHeader)), SPD_CALLS_ORDER_BLOCK);
  EXPECT_EQ(spd4_CallsUsed(), 7);
  EXPECT_EQ(spd4_CallsCount(15), 4);
  EXPECT_EQ(spd4_CallsCount(16), 2);
  EXPECT_EQ(spd4_CallsCount(17), 1);
  EXPECT_EQ(spd4_CallsPosition(17, 1), 12);
  EXPECT_EQ(a_spd_ListConfig[SPD_CLIST].v_InitFlag, SPD_FLAG_READY);
}

StMessage save(u16 mask, u8 record, const char* name, const char* number) {
  kit_ClearLog();
  return st_RequestTo(SPD_PROCESS, APPI_DIR_SAVE_REQ, APPI_DIR_SAVE_REQ, sizeof(t_spd_AppiSaveReq), [=](u8* m) {
    auto* r = reinterpret_cast<t_spd_AppiSaveReq*>(m);
    r->v_ListTypeOnAppi = mask;
    r->v_RecordIdPhysical = record;
    std::strcpy(r->s_Record.a_Name, name);
    r->s_Record.v_Alphabet = 4;
    std::strcpy(r->s_Record.s_PhoneNum.a_PhoneNumber, number);
    r->s_Record.s_SubAddress.v_Type = 0xFF;
  });
}

StMessage read(u16 mask, u16 record, u8 type = 10) {
  kit_ClearLog();
  return st_RequestTo(SPD_PROCESS, APPI_DIR_READ_REQ, APPI_DIR_READ_REQ, sizeof(t_spd_AppiReadReq), [=](u8* m) {
    auto* r = reinterpret_cast<t_spd_AppiReadReq*>(m);
    r->v_ListTypeOnAppi = mask;
    r->v_RecordId = record;
    r->v_ResearchType = type;
  });
}

StMessage erase(u16 mask, u8 record) {
  kit_ClearLog();
  return st_RequestTo(SPD_PROCESS, APPI_DIR_DELETE_REQ, APPI_DIR_DELETE_REQ, sizeof(t_spd_AppiDeleteReq), [=](u8* m) {
    auto* r = reinterpret_cast<t_spd_AppiDeleteReq*>(m);
    r->v_ListTypeOnAppi = mask;
    r->v_RecordIdPhysical = record;
  });
}

t_spd_AppiReadCnf read_cnf(const StMessage& m) {
  t_spd_AppiReadCnf c{};
  std::memcpy(&c, m.bytes.data(), std::min(m.bytes.size(), sizeof c));
  return c;
}

// A save goes to the card (its overflow digits in EXT1) and reads back whole, also after
// the list is read from the card again; a delete clears it.
TEST(SpdProcess, ApplicationsSaveReadAndDeleteSimRecords) {
  start();
  list_info({{UPV_IDX_ADN, 10, 28}, {17, 5, 13}});
  ASSERT_EQ(start_list(SPD_ADN).op, SPV_START_INIT_CNF);
  ASSERT_EQ(start_list(SPD_EXT1).op, SPV_START_INIT_CNF);
  const char* kLong = "+123456789012345678901234";

  const StMessage saved = save(0x0001, 0, "Zoe", kLong);
  ASSERT_EQ(saved.op, APPI_DIR_SAVE_CNF);
  const u8 record = saved.byte(14);
  EXPECT_EQ(record, 4) << "the first free record";
  for (int pass = 0; pass < 2; ++pass) {
    const StMessage got = read(0x0001, record);
    ASSERT_EQ(got.op, APPI_DIR_READ_CNF) << pass;
    const t_spd_AppiReadCnf c = read_cnf(got);
    EXPECT_STREQ(c.s_Record.s_PhoneNum.a_PhoneNumber, kLong) << pass;
    EXPECT_STREQ(c.s_Record.a_Name, "Zoe") << pass;
    EXPECT_EQ(c.v_RecordIdAlpha, 4) << "after Alice, Bob and Voicemail";
    // From the card again: ADN and its extension file.
    ASSERT_EQ(start_list(SPD_ADN).op, SPV_START_INIT_CNF);
    ASSERT_EQ(start_list(SPD_EXT1).op, SPV_START_INIT_CNF);
  }
  EXPECT_EQ(a_spd_ListConfig[SPD_EXT1].v_NbFull, 1) << "one overflow record";

  struct Case {
    const char* what;
    StMessage (*ask)(u8 record);
    u8 record;
    t_OperationType op;
    u8 cause;
  } cases[] = {
      {"delete", [](u8 r) { return erase(0x0001, r); }, record, APPI_DIR_DELETE_CNF, 0},
      {"read of the deleted record", [](u8 r) { return read(0x0001, r); }, record, APPI_DIR_READ_ERR, SPD_CAUSE_EMPTY_RECORD},
      {"read beyond the list", [](u8) { return read(0x0001, 11); }, 0, APPI_DIR_READ_ERR, SPD_CAUSE_NOT_FOUND},
      {"save with no name and no number", [](u8) { return save(0x0001, 5, "", ""); }, 0, APPI_DIR_SAVE_ERR,
       SPD_CAUSE_NOT_POSSIBLE},
      {"save in two lists, FDN not read", [](u8) { return save(0x0003, 5, "X", "1"); }, 0, APPI_DIR_SAVE_ERR,
       SPD_FLAG_NOT_INIT},
      {"save in a list that is none", [](u8) { return save(0x0081, 5, "X", "1"); }, 0, APPI_DIR_SAVE_ERR,
       SPD_CAUSE_ONE_LIST},
      {"delete of record 0", [](u8) { return erase(0x0001, 0); }, 0, APPI_DIR_DELETE_ERR, SPD_CAUSE_NOT_POSSIBLE},
  };
  for (const Case& c : cases) {
    const StMessage m = c.ask(c.record);
    EXPECT_EQ(m.op, c.op) << c.what;
    if (c.cause != 0) {
      EXPECT_EQ(m.byte(13), c.cause) << c.what;
    }
  }
  // The delete gave back the former name rank; deleting the empty record again gives 0xFFFF.
  EXPECT_EQ(erase(0x0001, record).half(16), 0xFFFF);
  EXPECT_EQ(a_spd_ListConfig[SPD_ADN].v_NbFull, 3);
  EXPECT_EQ(a_spd_ListConfig[SPD_EXT1].v_NbFull, 0) << "the overflow record cleared too";
}

// The parameter manager's double keeps the blocks written to it and answers reads with them.
std::map<u16, std::vector<u8>> s_blocks;
void pmg_keeps_blocks() {
  s_blocks.clear();
  g_kit_script = [](const t_MsgHeader* m) {
    if (m->v_OperationType == MOBI_PMG_WRITE_BLOCKNAME_REQ) {
      const auto* w = reinterpret_cast<const t_pmg_WriteBlockNameReq*>(m);
      s_blocks[w->v_BlockName].assign(w->a_DataToWrite, w->a_DataToWrite + sizeof w->a_DataToWrite);
      return;
    }
    if (m->v_OperationType != MOBI_PMG_READ_BLOCKNAME_REQ) return;
    const u16 block = reinterpret_cast<const t_pmg_ReadBlockNameReq*>(m)->v_BlockName;
    kit_Post(ST_PMG, m->s_Transmitter, MOBI_PMG_READ_BLOCKNAME_CNF, sizeof(t_pmg_ReadBlockNameCnf), [block](u8* msg) {
      auto* c = reinterpret_cast<t_pmg_ReadBlockNameCnf*>(msg);
      c->v_BlockName = block;
      std::memset(c->a_Data, 0xFF, sizeof c->a_Data);
      const auto it = s_blocks.find(block);
      if (it != s_blocks.end()) std::memcpy(c->a_Data, it->second.data(), sizeof c->a_Data);
    });
  };
}

// A call shows the name of the phonebook record with its number; deleting that record
// unlinks the call, and a record saved later with the number is found again.
TEST(SpdProcess, ACallIsLinkedToThePhonebookRecordOfItsNumber) {
  start();
  pmg_keeps_blocks();
  list_info({{UPV_IDX_ADN, 10, 28}, {17, 5, 13}});
  ASSERT_EQ(start_list(SPD_ADN).op, SPV_START_INIT_CNF);
  ASSERT_EQ(start_list(SPD_EXT1).op, SPV_START_INIT_CNF);
  ASSERT_EQ(start_list(SPD_CLIST).op, SPV_START_INIT_CNF);
  ASSERT_EQ(save(0x0100, 0, "", "012345678").op, APPI_DIR_SAVE_CNF);
  auto call_name = [] {
    const StMessage m = read(0x0100, 1);
    return m.op == APPI_DIR_READ_CNF ? std::string(read_cnf(m).s_Record.a_Name) : std::string("?");
  };
  EXPECT_EQ(call_name(), "Alice");
  EXPECT_EQ(a_spd_CLIST[0].v_ListType, SPD_ADN);
  EXPECT_EQ(a_spd_CLIST[0].v_RamLink, 1);
  ASSERT_EQ(erase(0x0001, 1).op, APPI_DIR_DELETE_CNF);
  EXPECT_EQ(a_spd_CLIST[0].v_ListType, SPD_LINK_NOT_LOOKED) << "unlinked";
  EXPECT_EQ(call_name(), "");
  EXPECT_EQ(a_spd_CLIST[0].v_ListType, 254) << "looked for, none";
  ASSERT_EQ(save(0x0001, 7, "Alicia", "012345678").op, APPI_DIR_SAVE_CNF);
  EXPECT_EQ(call_name(), "Alicia");
  EXPECT_EQ(a_spd_CLIST[0].v_RamLink, 7);
}

// With fixed dialling on (ADN invalidated on the card) only what an FDN entry begins passes;
// a short message needs both of its addresses in FDN. Supervisors and applications ask alike.
TEST(SpdProcess, TheNumberCheckInFixedDiallingMode) {
  start(st_Card("ef 3F00/7F10/6F3A linear record=28x10 read=chv1 update=chv1 invalidate=chv2 rehabilitate=chv2 "
                "invalidated name=ADN\n"
                "record 3F00/7F10/6F3B 1 48 6F 6D 65 FF FF FF FF FF FF FF FF FF FF 03 81 10 32\n"
                "record 3F00/7F10/6F3B 2 55 4B FF FF FF FF FF FF FF FF FF FF FF FF 03 91 44 77\n"
                "record 3F00/7F10/6F3B 3 46 77 64 FF FF FF FF FF FF FF FF FF FF FF 03 81 2A F1\n"));
  ASSERT_EQ(upv1_11FdnRestrictedMode(), 1);
  list_info({{UPV_IDX_FDN, 5, 28}});
  ASSERT_EQ(start_list(SPD_FDN).op, SPV_START_INIT_CNF);
  struct Case {
    const char* what;
    t_OperationType op;
    u8 type;
    u8 ussd_type;
    const char* first;
    const char* second;
    u8 cause;   // 0: confirmed
    u8 length;  // of the FDN number that allowed it
  } cases[] = {
      {"call in FDN", SPV_DIR_CHECK_PHONE_NUMBER_REQ, 0, 0, "0123456", "", 0, 4},
      {"call not in FDN", SPV_DIR_CHECK_PHONE_NUMBER_REQ, 0, 0, "0999", "", SPD_CAUSE_NOT_IN_FDN, 0},
      {"service string", APPI_DIR_CHECK_PHONE_NUMBER_REQ, 1, 0, "*21*0123#", "", 0, 3},
      {"USSD not in FDN", APPI_DIR_CHECK_PHONE_NUMBER_REQ, 2, 0, "*100#", "", SPD_CAUSE_NOT_IN_FDN, 0},
      {"USSD of type 1", APPI_DIR_CHECK_PHONE_NUMBER_REQ, 2, 1, "*100#", "", 0, 0},
      {"SMS, both addresses in FDN", SPV_DIR_CHECK_PHONE_NUMBER_REQ, 3, 0, "+4477123", "0123999", 0, 4},
      {"SMS, destination not in FDN", SPV_DIR_CHECK_PHONE_NUMBER_REQ, 3, 0, "+4477123", "0999", SPD_CAUSE_NOT_IN_FDN, 0},
      {"SMS, service centre not in FDN", SPV_DIR_CHECK_PHONE_NUMBER_REQ, 3, 0, "0999", "0123", SPD_CAUSE_NOT_IN_FDN, 0},
  };
  for (const Case& c : cases) {
    kit_ClearLog();
    const StMessage m = st_RequestTo(SPD_PROCESS, c.op, c.op, sizeof(t_upv_CheckRestrictionReq), [&c](u8* msg) {
      auto* r = reinterpret_cast<t_upv_CheckRestrictionReq*>(msg);
      r->v_RestrictionType = c.type;
      t_upv_RestrictionData& d = r->u_RestrictionData;
      switch (c.type) {
        case 0: std::strcpy(d.s_CallRestriction.s_PhoneNumAndDtmf.a_PhoneNumAndDtmf, c.first); break;
        case 1: std::strcpy(d.s_SsRestriction.s_SsString.a_SsString, c.first); break;
        case 2:
          d.s_UssdRestriction.v_UssdType = c.ussd_type;
          std::strcpy(d.s_UssdRestriction.s_UssdString.a_UssdString, c.first);
          break;
        default:
          std::strcpy(d.s_SmsRestriction.s_ServCentAdd.a_PhoneNumber, c.first);
          std::strcpy(d.s_SmsRestriction.s_DestAdd.a_PhoneNumber, c.second);
      }
    });
    if (c.cause == 0) {
      ASSERT_EQ(m.op, c.op + 1) << c.what;
      EXPECT_EQ(m.byte(13), c.length) << c.what;
    } else {
      ASSERT_EQ(m.op, c.op + 2) << c.what;
      EXPECT_EQ(m.byte(13), c.cause) << c.what;
    }
  }
}

// Fixed dialling switched off elsewhere: the applications hear of it and ADN, not read while
// it was on, is read without a start to answer.
TEST(SpdProcess, FixedDiallingSwitchedOffElsewhereReadsAdnAgain) {
  start();
  list_info({{UPV_IDX_ADN, 10, 28}});
  kit_ClearLog();
  kit_Send(ST_ACC, SPD_PROCESS, SPV_DIR_RESTRICT_MODE_CHG_IND, sizeof(t_upv_SpvMsgHeader));
  st_RunUntil([] { return a_spd_ListConfig[SPD_ADN].v_InitFlag == SPD_FLAG_READY; });
  const auto ind = st_Received(54, APPI_DIR_CHANGE_MODE_IND);
  ASSERT_EQ(ind.size(), 1u);
  EXPECT_EQ(ind[0].byte(12), 0) << "FDN";
  EXPECT_EQ(ind[0].byte(13), 1) << "off";
  EXPECT_EQ(a_spd_ListConfig[SPD_ADN].v_NbFull, 3);
  EXPECT_EQ(st_Count(ST_ACC, SPV_START_INIT_CNF), 0u);
  EXPECT_EQ(st_Received(54, APPI_DIR_LIST_STATUS_IND).size(), 1u) << "ADN's status once read";
}

// A new SIM empties the call lists: each sub-list reports no call and the order table is
// written empty.
TEST(SpdProcess, ANewSimEmptiesTheCallLists) {
  start();
  pmg_keeps_blocks();
  list_info({{UPV_IDX_ADN, 10, 28}});
  ASSERT_EQ(start_list(SPD_CLIST).op, SPV_START_INIT_CNF);
  ASSERT_EQ(save(0x0100, 0, "", "0123").op, APPI_DIR_SAVE_CNF);
  ASSERT_EQ(save(0x0400, 0, "", "0456").op, APPI_DIR_SAVE_CNF);
  EXPECT_EQ(s_blocks[SPD_CALLS_ORDER_BLOCK][0], 0x11) << "the received call first";
  kit_ClearLog();
  kit_Send(ST_ACC, SPD_PROCESS, SPV_NEW_SIM_CARD_IN_IND, sizeof(t_upv_SpvMsgHeader));
  kit_Run(20 * VTIME_NS_PER_MS);
  const auto inds = st_Received(54, APPI_DIR_LIST_STATUS_IND);
  ASSERT_EQ(inds.size(), 6u);
  for (size_t k = 0; k < inds.size(); ++k) {
    const auto* ind = reinterpret_cast<const t_spd_AppiListStatusCnf*>(inds[k].bytes.data());
    EXPECT_EQ(ind->v_ListType, u16(0x0100 << k));
    EXPECT_EQ(ind->v_NbFullRecordInList, 0);
  }
  EXPECT_EQ(st_Count(54, APPI_DIR_SERVICES_IND), 1u);
  EXPECT_EQ(s_blocks[SPD_CALLS_ORDER_BLOCK], std::vector<u8>(PMG_MESSAGE_DATA, 0xFF));
}

TEST(SpdProcess, TheSimListsAppearInThePhoneDatabase) {
  const std::string dir = test_own_dir() + "/db-state";
  start();
  machine_set_state_dir(dir.c_str());
  list_info({{UPV_IDX_ADN, 10, 28}, {14, 2, 28}});
  ASSERT_EQ(start_list(SPD_ADN).op, SPV_START_INIT_CNF);
  ASSERT_EQ(start_list(SPD_MSISDN).op, SPV_START_INIT_CNF);
  phonedb_close();
  EXPECT_EQ(spd_test::sqlite_shell(dir + "/phone.db", "SELECT type, id, name, number FROM sim_main ORDER BY type, id"),
            "7|1|Alice|012345678\n7|2|Bob|+44770011223\n7|3|Voicemail|123\n10|1|Own|010000001\n");
  // A new SIM: its lists replace the old card's rows (the tables are emptied before the
  // capability list is read, then ADN is read again).
  ASSERT_EQ(RIZIZ_Open(), 0);
  kit_Send(ST_ACC, SPD_PROCESS, SPV_NEW_SIM_CARD_IN_IND, sizeof(t_upv_SpvMsgHeader));
  kit_Run(20 * VTIME_NS_PER_MS);
  list_info({{12, 2, 14}, {UPV_IDX_ADN, 10, 28}});
  start_list(SPD_CCP);
  ASSERT_EQ(start_list(SPD_ADN).op, SPV_START_INIT_CNF);
  phonedb_close();
  EXPECT_EQ(spd_test::sqlite_shell(dir + "/phone.db", "SELECT type, id FROM sim_main ORDER BY type, id"), "7|1\n7|2\n7|3\n");
  machine_set_state_dir(nullptr);
}

// A read, read next or read previous with its search string.
StMessage ask(t_OperationType op, u16 mask, u16 id, u8 type, const char* string = "") {
  kit_ClearLog();
  return st_RequestTo(SPD_PROCESS, op, op, sizeof(t_spd_AppiReadReq), [=](u8* m) {
    auto* r = reinterpret_cast<t_spd_AppiReadReq*>(m);
    r->v_ListTypeOnAppi = mask;
    r->v_RecordId = id;
    r->v_ResearchType = type;
    r->v_Alphabet = 4;
    std::strcpy(r->a_SearchedString, string);
  });
}

// Reads are checked before their search; next and previous move from the record named and
// are answered with their own operations; the number search walks its subset.
TEST(SpdProcess, ReadsNextAndPreviousAndTheirCauses) {
  start();
  list_info({{UPV_IDX_ADN, 10, 28}, {14, 2, 28}, {17, 5, 13}});
  ASSERT_EQ(start_list(SPD_ADN).op, SPV_START_INIT_CNF);
  ASSERT_EQ(start_list(SPD_EXT1).op, SPV_START_INIT_CNF);
  constexpr t_OperationType R = APPI_DIR_READ_REQ, N = APPI_DIR_READ_NEXT_REQ, P = APPI_DIR_READ_PREVIOUS_REQ;
  struct Case {
    const char* what;
    t_OperationType op;
    u16 mask, id;
    u8 type;
    const char* string;
    u8 cause;    // 0: confirmed with
    u8 record;   // this record
  } cases[] = {
      {"research type 27", R, 0x0001, 1, 27, "", 76, 0},
      {"next of a number search with a mask", N, 0x0001, 1, 21, "", 6, 0},
      {"next with no number search under way", N, 0xFFFF, 0, 21, "", SPD_CAUSE_NOT_POSSIBLE, 0},
      {"number search string over 10", R, 0x0001, 1, 21, "12345678901", 6, 0},
      {"a mask bit of no list", R, 0x0080, 1, 10, "", SPD_CAUSE_ONE_LIST, 0},
      {"beyond the real size", R, 0x0001, 12, 10, "", SPD_CAUSE_NOT_FOUND, 0},
      {"BDN with barred dialling off", R, 0x0020, 1, 10, "", 88, 0},
      {"MSISDN not read yet", R, 0x0004, 1, 10, "", SPD_FLAG_NOT_INIT, 0},
      {"ADN and MSISDN by name", R, 0x0005, 1, 6, "", SPD_FLAG_NOT_INIT, 0},
      {"next used record", N, 0x0001, 1, 11, "", 0, 2},
      {"next from the last used wraps", N, 0x0001, 3, 11, "", 0, 1},
      {"previous from the first: the last", P, 0x0001, 1, 13, "", 0, 3},
      {"second number with 12", R, 0x0001, 2, 21, "12", 0, 3},
      {"next past the last match wraps", N, 0xFFFF, 3, 21, "", 0, 1},
      {"no number with 999", R, 0x0001, 1, 21, "999", SPD_CAUSE_NO_MATCH, 0},
  };
  for (const Case& c : cases) {
    const StMessage m = ask(c.op, c.mask, c.id, c.type, c.string);
    if (c.cause != 0) {
      ASSERT_EQ(m.op, c.op + 2) << c.what;
      EXPECT_EQ(m.byte(13), c.cause) << c.what;
      continue;
    }
    ASSERT_EQ(m.op, c.op + 1) << c.what;
    const t_spd_AppiReadCnf cnf = read_cnf(m);
    EXPECT_EQ(cnf.v_RecordIdPhysical, c.record) << c.what;
    EXPECT_EQ(cnf.v_RecordId, c.id) << c.what << ": the id as sent";
    if (c.type == 21) {
      // 012345678, 123 and +44770011223 hold 12, in number order.
      EXPECT_EQ(cnf.v_NbSelectedRecords, 3) << c.what;
      EXPECT_EQ(cnf.v_RecordIdPhoneNum, c.record == 3 ? 2 : 1) << c.what;
    } else {
      EXPECT_EQ(cnf.v_NbSelectedRecords, 0xFFFF) << c.what;
    }
  }
}

// While ADN is being read, its records already read are served by record number only; a
// mode switch waits for no list and is refused.
TEST(SpdProcess, AListBeingReadServesTheRecordsAlreadyRead) {
  start();
  list_info({{UPV_IDX_ADN, 10, 28}});
  kit_Send(ST_ACC, SPD_PROCESS, SPV_DIR_START_INIT_ADN_REQ, sizeof(t_acc_SpvStartInitReq), [](u8* m) {
    reinterpret_cast<t_acc_SpvStartInitReq*>(m)->v_Confirmation = 0xFF;
  });
  ASSERT_TRUE(st_RunUntil([] { return a_spd_ListConfig[SPD_ADN].v_FirstFreeInList == 4; }));
  ASSERT_EQ(a_spd_ListConfig[SPD_ADN].v_InitFlag, SPD_FLAG_INIT);
  const StMessage by_number = ask(APPI_DIR_READ_REQ, 0x0001, 3, 10);
  ASSERT_EQ(by_number.op, APPI_DIR_READ_CNF);
  EXPECT_STREQ(read_cnf(by_number).s_Record.a_Name, "Voicemail");
  EXPECT_EQ(ask(APPI_DIR_READ_REQ, 0x0001, 3, 11).byte(13), SPD_FLAG_INIT);
  EXPECT_EQ(change_mode(0, 0).byte(13), SPD_FLAG_INIT);
  ASSERT_TRUE(st_RunUntil([] { return st_Count(ST_ACC, SPV_START_INIT_CNF) != 0; }));
}

// A bearer is saved in a capability record and read back; the delete frees it. A record
// whose extension identifier lies beyond EXT1 is read with that finding.
TEST(SpdProcess, CapabilityRecordsAndTheValidityOfARecord) {
  start(st_Card("record 3F00/7F10/6F3A 4 44 61 6E FF FF FF FF FF FF FF FF FF FF FF 02 81 21 FF FF FF FF FF FF FF FF FF FF 07\n"));
  list_info({{UPV_IDX_ADN, 10, 28}, {17, 5, 13}, {12, 2, 14}});
  for (u8 list : {SPD_ADN, SPD_EXT1, SPD_CCP}) ASSERT_EQ(start_list(list).op, SPV_START_INIT_CNF);
  const StMessage dan = read(0x0001, 4);
  ASSERT_EQ(dan.op, APPI_DIR_READ_CNF);
  EXPECT_EQ(read_cnf(dan).v_RecordValid, 8);
  EXPECT_EQ(read_cnf(read(0x0001, 1)).v_RecordValid, 0);

  kit_ClearLog();
  const StMessage saved = st_RequestTo(SPD_PROCESS, APPI_DIR_SAVE_REQ, APPI_DIR_SAVE_REQ, sizeof(t_spd_AppiSaveReq), [](u8* m) {
    auto* r = reinterpret_cast<t_spd_AppiSaveReq*>(m);
    r->v_ListTypeOnAppi = 0x0001;
    std::strcpy(r->s_Record.a_Name, "Fax");
    r->s_Record.v_Alphabet = 4;
    std::strcpy(r->s_Record.s_PhoneNum.a_PhoneNumber, "0555");
    r->s_Record.s_SubAddress.v_Type = 0xFF;
    r->s_Record.s_Bearer.v_Length = 2;
    r->s_Record.s_Bearer.a_Contents[0] = 0xA0;
    r->s_Record.s_Bearer.a_Contents[1] = 0x88;
  });
  ASSERT_EQ(saved.op, APPI_DIR_SAVE_CNF);
  const u8 record = saved.byte(14);
  EXPECT_EQ(record, 5);
  EXPECT_EQ(sim_card_file("3F00/7F10/6F3D")[0], 2) << "the capability record on the card";
  const t_spd_AppiReadCnf back = read_cnf(read(0x0001, record));
  EXPECT_EQ(back.v_RecordValid, 0);
  EXPECT_EQ(back.s_Record.s_Bearer.v_Length, 2);
  EXPECT_EQ(back.s_Record.s_Bearer.a_Contents[1], 0x88);
  ASSERT_EQ(erase(0x0001, record).op, APPI_DIR_DELETE_CNF);
  EXPECT_EQ(sim_card_file("3F00/7F10/6F3D")[0], 0xFF) << "freed with the record";
  EXPECT_EQ(a_spd_ListConfig[SPD_CCP].v_NbFull, 0);
}

// With fixed dialling on, ADN cannot be read; switched off, its file is rehabilitated and
// ADN is read again without a start to answer, then the call lists are linked again.
TEST(SpdProcess, AdnComesBackAfterItsRehabilitation) {
  start(st_Card("ef 3F00/7F10/6F3A linear record=28x10 read=chv1 update=chv1 invalidate=chv2 rehabilitate=chv2 "
                "invalidated name=ADN\n"
                "record 3F00/7F10/6F3A 1 41 6C 69 63 65 FF FF FF FF FF FF FF FF FF 06 81 10 32 54 76 F8 FF FF FF FF FF FF\n"));
  ASSERT_EQ(upv1_11FdnRestrictedMode(), 1);
  list_info({{UPV_IDX_ADN, 10, 28}, {UPV_IDX_FDN, 5, 28}});
  start_list(SPD_ADN);
  ASSERT_NE(a_spd_ListConfig[SPD_ADN].v_InitFlag, SPD_FLAG_READY);
  EXPECT_EQ(read(0x0001, 1).byte(13), SPD_CAUSE_ADN_IN_FDN);
  ASSERT_EQ(req_pin(MOBI_SAP_PIN_VERIFY_REQ, 2, "5678").op, MOBI_SAP_PIN_VERIFY_CNF);
  v_upv_SimAccessRights.v_Chv2Status = 1;
  ASSERT_EQ(change_mode(0, 1).op, APPI_DIR_CHANGE_MODE_CNF);
  ASSERT_TRUE(st_RunUntil([] { return a_spd_ListConfig[SPD_CLIST].v_InitFlag == SPD_FLAG_READY; }));
  EXPECT_EQ(a_spd_ListConfig[SPD_ADN].v_InitFlag, SPD_FLAG_READY);
  EXPECT_EQ(a_spd_ListConfig[SPD_ADN].v_NbFull, 1);
  EXPECT_EQ(st_Count(ST_ACC, SPV_START_INIT_CNF), 0u);
  EXPECT_GE(st_Received(54, APPI_DIR_LIST_STATUS_IND).size(), 1u);
  EXPECT_EQ(read(0x0001, 1).op, APPI_DIR_READ_CNF);

  // The restriction as it stands now; BDN's comparison methods need a BDN list.
  auto restriction = [](u8 mode) {
    kit_ClearLog();
    const StMessage cnf = st_RequestTo(SPD_PROCESS, APPI_DIR_RESTRICTION_REQ, APPI_DIR_RESTRICTION_REQ,
                                       sizeof(t_spd_AppiRestrictionReq),
                                       [mode](u8* m) { reinterpret_cast<t_spd_AppiRestrictionReq*>(m)->v_Mode = mode; });
    return cnf.op == APPI_DIR_RESTRICTION_CNF ? int(cnf.byte(13)) : -1;
  };
  EXPECT_EQ(restriction(0), 1) << "fixed dialling off";
  EXPECT_EQ(restriction(7), 2) << "no such mode";
  kit_ClearLog();
  EXPECT_EQ(st_RequestTo(SPD_PROCESS, APPI_DIR_COMPAR_METHOD_READ_REQ, APPI_DIR_COMPAR_METHOD_READ_REQ,
                         sizeof(t_spd_AppiComparMethodReq),
                         [](u8* m) { reinterpret_cast<t_spd_AppiComparMethodReq*>(m)->v_BdnRecord = 1; })
                .byte(13),
            SPD_CAUSE_NOT_FOUND);
}

}  // namespace
