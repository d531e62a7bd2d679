// Saving records with extension records: overflow digits, subaddresses over two records,
// the save that finds no place and writes nothing, and the collection of orphans.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "spd/spd_storage.h"
#include "spd/spd_write.h"

namespace {

constexpr u8 ALPHA = 14;

void lay_out(u8 adn, u8 ext1, u8 ccp = 0) {
  spd4_00InitStorage();
  for (u8 list : {SPD_ADN, SPD_MSISDN}) {
    a_spd_ListConfig[list].v_RealSize = adn;
    a_spd_ListConfig[list].v_SIMNameLength = ALPHA;
    a_spd_ListConfig[list].v_NameLength = ALPHA;
    a_spd_ListConfig[list].v_FirstFreeInList = 1;
  }
  a_spd_ListConfig[SPD_EXT1].v_RealSize = ext1;
  a_spd_ListConfig[SPD_EXT1].v_NameLength = 13;
  a_spd_ListConfig[SPD_CCP].v_RealSize = ccp;
  a_spd_ListConfig[SPD_CCP].v_NameLength = 14;
  spd4_01RamSplitAlgo();
  a_spd_ListConfig[SPD_CCP].v_InitFlag = SPD_FLAG_READY;
}

// Saves and, when planned, takes the plan as the SIM's confirm would.
u8 save(u8 list, u8 record, const std::string& name, const std::string& number, const std::vector<u8>& sub,
        t_spd_SavePlan* plan, const std::vector<u8>& bearer = {}) {
  const t_spd_SaveRequest req = {list, record, reinterpret_cast<const u8*>(name.data()), u8(name.size()),
                                 number.c_str(), sub.data(), u8(sub.size()), bearer.data(), u8(bearer.size())};
  const u8 r = spd4_PlanSave(&req, plan);
  if (r == 0) spd4_ApplyPlan(plan);
  return r;
}

std::string number_of(u8 list, u8 record, std::vector<u8>* sub = nullptr) {
  char out[64];
  u8 s[32];
  u32 n = 0;
  spd4_ReadNumber(list, record, out, s, &n);
  if (sub != nullptr) sub->assign(s, s + n);
  return out;
}

std::string writes(const t_spd_SavePlan& p) {
  std::string s;
  for (u16 i = 0; i < p.v_NbWrites; ++i)
    s += (p.a_Writes[i].v_List == SPD_EXT1 ? "EXT1:" : p.a_Writes[i].v_List == SPD_CCP ? "CCP:" : "main:") +
         std::to_string(p.a_Writes[i].v_Record) + " ";
  return s;
}

TEST(SpdWrite, A24DigitNumberTakesAnOverflowRecordAndReadsBackWhole) {
  lay_out(10, 4);
  t_spd_SavePlan plan{};
  const std::string number = "+123456789012345678901234";
  ASSERT_EQ(save(SPD_ADN, 3, "Long", number, {}, &plan), 0);
  EXPECT_EQ(writes(plan), "EXT1:1 main:3 ");
  const t_spd_SimWrite& main = plan.a_Writes[1];
  EXPECT_EQ(main.v_Length, ALPHA + 14);
  EXPECT_EQ(main.a_Data[ALPHA], 11) << "20 digits in the main record";
  EXPECT_EQ(main.a_Data[ALPHA + 13], 1) << "linked to the overflow record";
  EXPECT_EQ(plan.a_Writes[0].a_Data[0], 2) << "overflow extension";
  EXPECT_EQ(number_of(SPD_ADN, 3), number);
  EXPECT_EQ(a_spd_ListConfig[SPD_ADN].v_NbFull, 1);
  // Saved again, the record keeps its own overflow record.
  ASSERT_EQ(save(SPD_ADN, 3, "Long", "+999999999999999999990000", {}, &plan), 0);
  EXPECT_EQ(writes(plan), "EXT1:1 main:3 ");
  EXPECT_EQ(number_of(SPD_ADN, 3), "+999999999999999999990000");
}

TEST(SpdWrite, AFifteenByteSubaddressTakesTwoChainedRecords) {
  lay_out(10, 4);
  t_spd_SavePlan plan{};
  std::vector<u8> sub;
  for (u8 i = 0; i < 15; ++i) sub.push_back(u8(0x10 + i));
  ASSERT_EQ(save(SPD_ADN, 1, "Sub", "0123", sub, &plan), 0);
  EXPECT_EQ(writes(plan), "EXT1:1 EXT1:2 main:1 ");
  EXPECT_EQ(plan.a_Writes[0].a_Data[12], 2) << "the first links to the second";
  std::vector<u8> back;
  EXPECT_EQ(number_of(SPD_ADN, 1, &back), "0123");
  EXPECT_EQ(back, sub);
}

TEST(SpdWrite, WithNoFreeOrOrphanedRecordTheSaveFailsWith74AndWritesNothing) {
  lay_out(10, 2);
  t_spd_SavePlan plan{};
  ASSERT_EQ(save(SPD_ADN, 1, "Over", "123456789012345678901", {}, &plan), 0);  // EXT1 record 1
  std::vector<u8> sub(15, 0x21);
  const std::vector<u8> before(spd4_RecordAddress(SPD_ADN, 1), spd4_RecordAddress(SPD_EXT1, 2) + 13);
  EXPECT_EQ(save(SPD_ADN, 2, "Sub", "0123", sub, &plan), SPD_CAUSE_NO_EXT_RECORD);
  EXPECT_EQ(plan.v_NbWrites, 0) << writes(plan);
  const std::vector<u8> after(spd4_RecordAddress(SPD_ADN, 1), spd4_RecordAddress(SPD_EXT1, 2) + 13);
  EXPECT_EQ(before, after);
  EXPECT_EQ(a_spd_ListConfig[SPD_ADN].v_NbFull, 1);
}

TEST(SpdWrite, OrphansAreCollectedWhenNoRecordIsFree) {
  lay_out(10, 3);
  t_spd_SavePlan plan{};
  ASSERT_EQ(save(SPD_ADN, 1, "Kept", "123456789012345678901", {}, &plan), 0);  // EXT1 1
  // Records 2 and 3 hold data no entry points to (a save that lost power, another phone).
  for (u8 id : {2, 3}) {
    u8* e = spd4_RecordAddress(SPD_EXT1, id);
    std::memset(e, 0x33, 13);
    e[0] = 1;
    e[12] = 0xFF;
  }
  // MSISDN shares EXT1; its entry pointing nowhere changes nothing.
  ASSERT_EQ(save(SPD_MSISDN, 1, "Me", "+44", {}, &plan), 0);
  EXPECT_EQ(writes(plan), "main:1 ");
  ASSERT_EQ(save(SPD_ADN, 2, "New", "999999999999999999991", {}, &plan), 0);
  EXPECT_EQ(writes(plan), "EXT1:3 EXT1:2 main:2 ") << "3 cleared, 2 taken";
  EXPECT_EQ(spd4_RecordAddress(SPD_EXT1, 3)[0], 0xFF);
  EXPECT_EQ(number_of(SPD_ADN, 2), "999999999999999999991");
  EXPECT_EQ(number_of(SPD_ADN, 1), "123456789012345678901") << "a referenced record is never collected";
}

TEST(SpdWrite, RequestsThatCannotBeSaved) {
  lay_out(2, 2);
  t_spd_SavePlan plan{};
  EXPECT_EQ(save(SPD_ADN, 3, "x", "1", {}, &plan), SPD_CAUSE_BAD_REQUEST) << "beyond the list";
  EXPECT_EQ(save(SPD_ADN, 1, std::string(15, 'n'), "1", {}, &plan), SPD_CAUSE_BAD_REQUEST) << "name too long";
  ASSERT_EQ(save(SPD_ADN, 0, "a", "1", {}, &plan), 0);
  ASSERT_EQ(save(SPD_ADN, 0, "b", "2", {}, &plan), 0);
  EXPECT_EQ(save(SPD_ADN, 0, "c", "3", {}, &plan), SPD_CAUSE_NO_FREE_RECORD);
  EXPECT_EQ(plan.v_NbWrites, 0);
}

// Equal main digits (the first 20) are ordered by the overflow digits, none first.
TEST(SpdWrite, OverflowDigitsOrderNumbersWithEqualMainDigits) {
  lay_out(10, 4);
  t_spd_SavePlan plan{};
  const std::string main = "12345678901234567890";
  ASSERT_EQ(save(SPD_ADN, 1, "a", main + "5", {}, &plan), 0);
  ASSERT_EQ(save(SPD_ADN, 2, "b", main, {}, &plan), 0);
  ASSERT_EQ(save(SPD_ADN, 3, "c", main + "37", {}, &plan), 0);
  ASSERT_EQ(save(SPD_ADN, 4, "d", main + "3", {}, &plan), 0);
  std::string order;
  for (u16 i = 0; i < spd4_NbSortRecord(); ++i) {
    u8 list = 0, record = 0, level = 0;
    spd4_NumberEntry(i, &list, &record, &level);
    order += std::to_string(record);
  }
  EXPECT_EQ(order, "2431");
}

// A bearer takes a capability record; one no longer needed is freed; with none free and
// none orphaned the save fails with 73 and writes nothing; an orphan is collected.
TEST(SpdWrite, ABearerTakesACapabilityRecord) {
  lay_out(10, 2, 2);
  t_spd_SavePlan plan{};
  const std::vector<u8> bc = {0xA0, 0x88};
  ASSERT_EQ(save(SPD_ADN, 1, "One", "1", {}, &plan, bc), 0);
  EXPECT_EQ(writes(plan), "CCP:1 main:1 ");
  EXPECT_EQ(plan.a_Writes[0].v_Length, 14);
  EXPECT_EQ(plan.a_Writes[1].a_Data[ALPHA + 12], 1) << "the capability identifier";
  EXPECT_EQ(std::vector<u8>(spd4_RecordAddress(SPD_CCP, 1), spd4_RecordAddress(SPD_CCP, 1) + 4),
            (std::vector<u8>{2, 0xA0, 0x88, 0xFF}));
  ASSERT_EQ(save(SPD_ADN, 2, "Two", "2", {}, &plan, bc), 0);
  EXPECT_EQ(writes(plan), "CCP:2 main:2 ");
  EXPECT_EQ(save(SPD_ADN, 3, "Three", "3", {}, &plan, bc), SPD_CAUSE_NO_CCP_RECORD);
  EXPECT_EQ(plan.v_NbWrites, 0);
  EXPECT_EQ(a_spd_ListConfig[SPD_ADN].v_NbFull, 2);
  ASSERT_EQ(save(SPD_ADN, 1, "One", "1", {}, &plan), 0);
  EXPECT_EQ(writes(plan), "CCP:1 main:1 ") << "record 1 no longer needs its capability record";
  EXPECT_EQ(spd4_RecordAddress(SPD_CCP, 1)[0], 0xFF);
  EXPECT_EQ(spd4_RecordAddress(SPD_ADN, 1)[SPD_OFF_CCP], 0xFF);
  ASSERT_EQ(save(SPD_ADN, 3, "Three", "3", {}, &plan, bc), 0);
  EXPECT_EQ(writes(plan), "CCP:1 main:3 ");
  // Record 2 loses its link (another phone wrote it): its capability record is an orphan.
  spd4_RecordAddress(SPD_ADN, 2)[SPD_OFF_CCP] = 0xFF;
  ASSERT_EQ(save(SPD_ADN, 4, "Four", "4", {}, &plan, {0xA1}), 0);
  EXPECT_EQ(writes(plan), "CCP:2 main:4 ");
  EXPECT_EQ(spd4_RecordAddress(SPD_CCP, 2)[1], 0xA1);
}

}  // namespace
