// The call lists through the parameter manager on the board's NOR flash: SPD beside the
// storage processes (storage kit), the applications' requests sent from the user
// interface's double. Calls saved before a restart are read back after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "spd/spd.h"
#include "spd/spd_calls.h"
#include "spd/spd_storage.h"
#include "storage_kit.h"

namespace {

t_FsmCtx s_PROCESS_SPD_STORE;
constexpr u16 DIALLED = 0x0100, MISSED = 0x0200, RECEIVED = 0x0400;

VkOptions options(bool wipe) {
  VkOptions o;
  o.wipe_flash = wipe;
  o.sections = 1u << 12;  // the call lists' section
  o.task14_process = {{.p_FsmPointer = &s_PROCESS_SPD_STORE}, s_spd_InitProcess, RTK_PROCESS_FSM, SPD_PROCESS, &s_NAMES_SPD};
  o.task14_init = [] {
    s_PROCESS_SPD_STORE = t_FsmCtx{};
    spd0_0InitInstance();
  };
  return o;
}

// The list information (no SIM file) and the call lists' start, as the SIM-access
// supervisor sends them; the start's answer.
u16 start_call_lists() {
  t_acc_SpvListInfoInd info{};
  vk_Ask(SPD_PROCESS, SPV_LIST_INFO_IND, &info, sizeof info, {APPI_DIR_SERVICES_IND});
  t_acc_SpvStartInitReq start{};
  start.v_InitId = SPD_CLIST;
  start.v_Confirmation = 0xFF;
  return vk_Ask(SPD_PROCESS, SPV_DIR_START_INIT_CLIST_REQ, &start, sizeof start, {SPV_START_INIT_CNF, SPV_START_INIT_ERR})
      .operation;
}

u16 call(u16 sublist, const char* number, const char* subaddress = "") {
  t_spd_AppiSaveReq req{};
  req.v_ListTypeOnAppi = sublist;
  std::strcpy(req.s_Record.s_PhoneNum.a_PhoneNumber, number);
  std::memcpy(req.s_Record.a_Datation, "\x12\x34\x56\x78", 4);
  req.s_Record.s_SubAddress.v_Type = 0xFF;
  if (subaddress[0] != 0) {
    req.s_Record.s_SubAddress.v_Type = 0x80;
    req.s_Record.s_SubAddress.v_AFI = 0x50;
    std::strcpy(req.s_Record.s_SubAddress.a_Data, subaddress);
  }
  return vk_Ask(SPD_PROCESS, APPI_DIR_SAVE_REQ, &req, sizeof req, {APPI_DIR_SAVE_CNF, APPI_DIR_SAVE_ERR}).operation;
}

// The numbers of a sub-list, newest first, read one by one (subaddress after a "/").
std::vector<std::string> numbers(u16 sublist) {
  std::vector<std::string> out;
  for (u16 rank = 1;; ++rank) {
    t_spd_AppiReadReq req{};
    req.v_ListTypeOnAppi = sublist;
    req.v_RecordId = rank;
    req.v_ResearchType = 10;
    const VkMessage m = vk_Ask(SPD_PROCESS, APPI_DIR_READ_REQ, &req, sizeof req, {APPI_DIR_READ_CNF, APPI_DIR_READ_ERR});
    if (m.operation != APPI_DIR_READ_CNF) break;
    const auto cnf = vk_As<t_spd_AppiReadCnf>(m);
    std::string n = cnf.s_Record.s_PhoneNum.a_PhoneNumber;
    if (cnf.s_Record.s_SubAddress.v_Type != 0xFF) n += std::string("/") + cnf.s_Record.s_SubAddress.a_Data;
    out.push_back(n);
  }
  return out;
}

// Type 15: the id-th call of several sub-lists in the order of the calls; "mask:number".
std::string across(u16 mask, u16 id) {
  t_spd_AppiReadReq req{};
  req.v_ListTypeOnAppi = mask;
  req.v_RecordId = id;
  req.v_ResearchType = 15;
  const VkMessage m = vk_Ask(SPD_PROCESS, APPI_DIR_READ_REQ, &req, sizeof req, {APPI_DIR_READ_CNF, APPI_DIR_READ_ERR});
  if (m.operation != APPI_DIR_READ_CNF) return "none";
  const auto cnf = vk_As<t_spd_AppiReadCnf>(m);
  return std::to_string(cnf.v_ListTypeNotCombined) + ":" + std::to_string(cnf.v_RecordIdPhysical) + ":" +
         cnf.s_Record.s_PhoneNum.a_PhoneNumber;
}

u8 calls_in(u16 sublist) {
  t_spd_AppiListStatusReq req{};
  req.v_ListType = sublist;
  const VkMessage m =
      vk_Ask(SPD_PROCESS, APPI_DIR_LIST_STATUS_REQ, &req, sizeof req, {APPI_DIR_LIST_STATUS_CNF, APPI_DIR_LIST_STATUS_ERR});
  return m.operation == APPI_DIR_LIST_STATUS_CNF ? vk_As<t_spd_AppiListStatusCnf>(m).v_NbFullRecordInList : 0xFF;
}

struct Seen {
  u16 start = 0;
  std::vector<std::string> dialled, missed, received;
  u8 nb_missed = 0;
  std::vector<u16> answers;
  std::vector<std::string> across;
  size_t dropped_reports = 0;
};
Seen s_before, s_after;

TEST(SpdCallLists, ADuplicateMovesToTheFrontTheOldestIsReusedAndTheyOutliveARestart) {
  s_before = Seen{};
  s_after = Seen{};
  vk_Run(options(true), [] {
    vk_WaitPowerOn();
    Seen& s = s_before;
    s.start = start_call_lists();
    for (const VkTrace& t : g_vk_traces) s.dropped_reports += t.text.find("invalid entries") != std::string::npos ? 1 : 0;
    s.answers.push_back(call(MISSED, "0999"));  // the oldest call
    s.answers.push_back(call(RECEIVED, "+441234", "77"));
    for (int i = 1; i <= 28; ++i) s.answers.push_back(call(DIALLED, ("01" + std::to_string(10 + i)).c_str()));
    s.answers.push_back(call(DIALLED, "0115"));  // dialled before: moves to the front
    s.answers.push_back(call(RECEIVED, "+441234", "78"));  // another subaddress: a new call
    s.nb_missed = calls_in(MISSED);
    s.missed = numbers(MISSED);
    s.received = numbers(RECEIVED);
    s.dialled = numbers(DIALLED);
    vk_Sleep(100);  // the last writes reach the files
  });
  vk_Run(options(false), [] {
    vk_WaitPowerOn();
    Seen& s = s_after;
    s.start = start_call_lists();
    s.dialled = numbers(DIALLED);
    s.missed = numbers(MISSED);
    s.received = numbers(RECEIVED);
    s.nb_missed = calls_in(MISSED);
    for (u16 id : {1, 2, 0, 31}) s.across.push_back(across(DIALLED | RECEIVED, id));
  });

  EXPECT_EQ(s_before.start, SPV_START_INIT_CNF);
  EXPECT_EQ(s_before.dropped_reports, 0u) << "a fresh store's order table is empty (0xFF), not thirty invalid entries";
  for (u16 a : s_before.answers) EXPECT_EQ(a, APPI_DIR_SAVE_CNF);
  // Thirty entries were used after the 28 dialled calls; the repeat of 0115 reused none, and
  // the last received call took the oldest entry, the missed call.
  EXPECT_EQ(s_before.nb_missed, 0);
  EXPECT_TRUE(s_before.missed.empty());
  EXPECT_EQ(s_before.received, (std::vector<std::string>{"+441234/78", "+441234/77"}));
  ASSERT_EQ(s_before.dialled.size(), 28u);
  EXPECT_EQ(s_before.dialled[0], "0115");
  EXPECT_EQ(s_before.dialled[1], "0138");
  EXPECT_EQ(s_before.dialled[27], "0111");
  for (const std::string& n : s_before.dialled) EXPECT_EQ(std::count(s_before.dialled.begin(), s_before.dialled.end(), n), 1) << n;

  EXPECT_EQ(s_after.start, SPV_START_INIT_CNF);
  EXPECT_EQ(s_after.dialled, s_before.dialled);
  EXPECT_EQ(s_after.received, s_before.received);
  EXPECT_TRUE(s_after.missed.empty());
  EXPECT_EQ(s_after.nb_missed, 0);
  // Dialled and received together, newest first: the second received call, the repeated
  // dialled one; id 0 the oldest (the first received call); one past the thirty the first again.
  EXPECT_EQ(s_after.across,
            (std::vector<std::string>{"1024:1:+441234", "256:1:0115", "1024:2:+441234", "1024:1:+441234"}));
}

}  // namespace
