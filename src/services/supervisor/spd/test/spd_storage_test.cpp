// The directory's RAM area: the split, the name and number orders and the searches.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "spd/spd_storage.h"
#include "spd_test_records.h"

namespace {

using namespace spd_test;

// Lists with these real sizes, split, ready to take records.
void lay_out(std::initializer_list<std::pair<u8, u8>> sizes) {
  spd4_00InitStorage();
  for (auto [list, size] : sizes) {
    a_spd_ListConfig[list].v_RealSize = size;
    a_spd_ListConfig[list].v_SIMNameLength = ALPHA;
    a_spd_ListConfig[list].v_NameLength = ALPHA;
  }
  spd4_01RamSplitAlgo();
}

void read_list(u8 list, const std::vector<Bytes>& records) {
  u8 n = 0;
  for (const Bytes& r : records) spd4_10CopySimRecord(list, ++n, r.data(), u32(r.size()));
  spd4_30SortByName();
  spd4_31SortByNumber();
  a_spd_ListConfig[list].v_InitFlag = SPD_FLAG_READY;
}

std::vector<u8> name_order() {
  std::vector<u8> v;
  for (u16 i = 0; i < spd4_NbSortRecord(); ++i) {
    u8 list = 0, record = 0;
    spd4_NameEntry(i, &list, &record);
    v.push_back(record);
  }
  return v;
}

std::vector<u8> number_order() {
  std::vector<u8> v;
  for (u16 i = 0; i < spd4_NbSortRecord(); ++i) {
    u8 list = 0, record = 0, level = 0;
    spd4_NumberEntry(i, &list, &record, &level);
    v.push_back(record);
  }
  return v;
}

TEST(SpdRamSplit, KeepsEveryListWhenItFitsAndTruncatesTheModifiableListsWhenItDoesNot) {
  struct Case {
    const char* what;
    u8 adn, fdn, msisdn, mboxn, sdn, bdn, ext, ccp;
    u8 adn_visible, fdn_visible, sdn_visible, bdn_visible, ext_visible;
  } cases[] = {
      // 63,510 bytes free for 22,228 modifiable: BDN's rate is about 50, all visible.
      {"the example", 250, 10, 4, 4, 10, 10, 10, 10, 250, 10, 10, 10, 10},
      // 83,140 modifiable bytes for 63,510 free: rate 0.7639, BDN none.
      {"four 255-record lists", 255, 255, 255, 255, 10, 10, 10, 10, 194, 194, 10, 0, 10},
      {"no BDN", 100, 10, 4, 4, 10, 0, 10, 10, 100, 10, 10, 0, 10},
  };
  for (const Case& c : cases) {
    lay_out({{SPD_ADN, c.adn}, {SPD_FDN, c.fdn}, {SPD_MSISDN, c.msisdn}, {SPD_MBOXN, c.mboxn}, {SPD_SDN, c.sdn},
             {SPD_BDN, c.bdn}, {SPD_EXT1, c.ext}, {SPD_EXT2, c.ext}, {SPD_EXT3, c.ext}, {SPD_EXT4, c.ext},
             {SPD_CCP, c.ccp}});
    EXPECT_EQ(a_spd_ListConfig[SPD_ADN].v_VisibleSize, c.adn_visible) << c.what;
    EXPECT_EQ(a_spd_ListConfig[SPD_FDN].v_VisibleSize, c.fdn_visible) << c.what;
    EXPECT_EQ(a_spd_ListConfig[SPD_SDN].v_VisibleSize, c.sdn_visible) << c.what;
    EXPECT_EQ(a_spd_ListConfig[SPD_BDN].v_VisibleSize, c.bdn_visible) << c.what;
    EXPECT_EQ(a_spd_ListConfig[SPD_EXT1].v_VisibleSize, c.ext_visible) << c.what;
    EXPECT_EQ(gv_EXT4MaxRecord, c.ext_visible) << c.what;
    EXPECT_EQ(a_spd_ListConfig[SPD_CCP].v_VisibleSize, c.ccp) << c.what;
    // Regions follow each other inside the area, and the sort arrays index every record.
    const u8* end = a_spd_Phonebook;
    for (u8 list = 0; list < SPD_CLIST; ++list) {
      const t_spd_ListConfig& lc = a_spd_ListConfig[list];
      EXPECT_GE(lc.p_RamAddress, end) << c.what << " list " << int(list);
      end = lc.p_RamAddress + lc.v_VisibleSize * spd_RecordSize(list);
    }
    EXPECT_LE(end, a_spd_Phonebook + SPD_RAM_SIZE) << c.what;
    u32 sorted = 0;
    for (u8 list : {SPD_ADN, SPD_FDN, SPD_MSISDN, SPD_MBOXN, SPD_SDN, SPD_BDN})
      sorted += a_spd_ListConfig[list].v_VisibleSize;
    EXPECT_GE(spd4_SortCapacity(), sorted) << c.what;
  }
}

TEST(SpdRamSplit, AFullTruncatedListFillsItsRecordsWithoutReachingPastThem) {
  lay_out({{SPD_ADN, 255}, {SPD_FDN, 255}, {SPD_MSISDN, 255}, {SPD_MBOXN, 255}, {SPD_SDN, 10}});
  const u8 visible = a_spd_ListConfig[SPD_ADN].v_VisibleSize;
  ASSERT_LT(visible, 255);
  for (u32 rec = 1; rec <= 255; ++rec) {
    const std::string digits = std::to_string(rec);
    const Bytes r = sim_record(gsm(std::string("n").append(digits)), std::string("0").append(digits));
    EXPECT_EQ(spd4_10CopySimRecord(SPD_ADN, u8(rec), r.data(), u32(r.size())), rec <= visible ? 1 : 0) << rec;
  }
  EXPECT_EQ(a_spd_ListConfig[SPD_ADN].v_NbFull, visible);
  EXPECT_EQ(spd4_NbSortRecord(), visible);
  EXPECT_EQ(spd4_RecordAddress(SPD_ADN, u8(visible + 1)), nullptr);
  // FDN's records start right after ADN's and were never written.
  EXPECT_EQ(*spd4_RecordAddress(SPD_FDN, 1), 0xFF);
}

TEST(SpdRamSplit, ALaterSplitKeepsTheListsNotAnnouncedAgain) {
  lay_out({{SPD_ADN, 200}, {SPD_FDN, 5}});
  std::vector<Bytes> adn(200, sim_record(gsm(""), ""));
  adn[0] = sim_record(gsm("Zed"), "3");
  adn[1] = sim_record(gsm("Amy"), "1");
  adn[149] = sim_record(gsm("Max"), "2");
  adn[189] = sim_record(gsm("Ian"), "4");
  read_list(SPD_ADN, adn);
  read_list(SPD_FDN, {sim_record(gsm("Fay"), "9")});
  ASSERT_EQ(spd4_NbSortRecord(), 5);

  // FDN announced again, larger: its records go, ADN's stay where they were.
  a_spd_ListConfig[SPD_FDN].v_InitFlag = SPD_FLAG_NOT_INIT;
  a_spd_ListConfig[SPD_FDN].v_RealSize = 8;
  spd4_01RamSplitKeeping();
  EXPECT_EQ(a_spd_ListConfig[SPD_FDN].v_VisibleSize, 8);
  EXPECT_EQ(a_spd_ListConfig[SPD_FDN].v_NbFull, 0);
  EXPECT_EQ(a_spd_ListConfig[SPD_ADN].v_NbFull, 4);
  EXPECT_EQ(name_order(), (std::vector<u8>{2, 190, 150, 1}));
  EXPECT_EQ(number_order(), (std::vector<u8>{2, 150, 1, 190}));

  // Three more lists of 255 records: ADN keeps only its first records, counted again.
  for (u8 list : {SPD_FDN, SPD_MSISDN, SPD_MBOXN}) {
    a_spd_ListConfig[list].v_InitFlag = SPD_FLAG_NOT_INIT;
    a_spd_ListConfig[list].v_RealSize = 255;
    a_spd_ListConfig[list].v_NameLength = ALPHA;
  }
  spd4_01RamSplitKeeping();
  const u8 visible = a_spd_ListConfig[SPD_ADN].v_VisibleSize;
  ASSERT_GT(visible, 150);
  ASSERT_LT(visible, 190);
  EXPECT_EQ(a_spd_ListConfig[SPD_ADN].v_NbFull, 3);
  EXPECT_EQ(a_spd_ListConfig[SPD_ADN].v_LastInList, 150);
  EXPECT_EQ(a_spd_ListConfig[SPD_ADN].v_FirstFreeInList, 3);
  EXPECT_EQ(name_order(), (std::vector<u8>{2, 150, 1}));
  const u8* max = spd4_RecordAddress(SPD_ADN, 150);
  EXPECT_EQ(std::string(max, max + 3), "Max");
}

TEST(SpdNameOrder, CaseVariantsKeepTheirReadingOrderAndScriptsSortByScript) {
  lay_out({{SPD_ADN, 20}});
  read_list(SPD_ADN, {
                         sim_record(gsm("Zed"), "1"),                            // 1
                         sim_record(gsm("anna"), "2"),                           // 2
                         sim_record(gsm("Anna"), "3"),                           // 3
                         sim_record(gsm("Bob"), "4"),                            // 4
                         sim_record(gsm("ANNA"), "5"),                           // 5
                         sim_record(ucs2_name({0x05E9, 0x05DC}), "6"),           // 6: Hebrew shin
                         sim_record(ucs2_name({0x05D0, 0x05D1}), "7"),           // 7: Hebrew alef
                         sim_record(gsm(""), "8"),                               // 8: no name
                         sim_record(gsm("\x05l"), "9"),                          // 9: e acute
                         sim_record(gsm("ez"), "10"),                            // 10
                     });
  // Hebrew first (its script code is below every letter's rank), by code point; the
  // letters case-free with accents beside their base letter; the empty name last.
  EXPECT_EQ(name_order(), (std::vector<u8>{7, 6, 2, 3, 5, 4, 10, 9, 1, 8}));
}

TEST(SpdNameSearch, FindsByPrefixKeyAndKeypadButNeverAScriptNameByKeypad) {
  lay_out({{SPD_ADN, 20}});
  read_list(SPD_ADN, {sim_record(gsm("Bob"), "1"), sim_record(gsm("anna"), "2"),
                      sim_record(ucs2_name({0x05D0, 0x05D1}), "3"), sim_record(gsm("Carl"), "4")});
  struct Case {
    u8 type;
    std::string text;
    u16 expected;
  } cases[] = {
      {5, "AN", 2},  {5, "bo", 1},  {5, "x", SPD_NOT_FOUND}, {4, "BOB", 1}, {6, "b", 1},  {6, "zz", 3},
      {7, "zz", SPD_NOT_FOUND}, {8, "c", 1}, {9, "a", 3},  {20, "262", 1}, {20, "2662", 2}, {20, "227", 4},
      // The Hebrew name's tail is zero: no keypad string finds it.
      {20, "0", SPD_NOT_FOUND}, {20, "00", SPD_NOT_FOUND},
  };
  for (const Case& c : cases) {
    const t_spd_Research r = {0x0001, 0, c.type, 4, reinterpret_cast<const u8*>(c.text.data()), u8(c.text.size())};
    u8 list = 0xEE;
    EXPECT_EQ(spd4_02ManageResearch(&r, &list), c.expected) << int(c.type) << " " << c.text;
  }
  // A Hebrew search string finds the Hebrew name by name.
  const u8 alef[] = {0x05, 0xD0};
  const t_spd_Research hebrew = {0x0001, 0, 5, 2, alef, 2};
  u8 list = 0;
  EXPECT_EQ(spd4_02ManageResearch(&hebrew, &list), 3);
}

TEST(SpdNumberOrder, ShorterPrefixFirstEmptyLast) {
  lay_out({{SPD_ADN, 10}});
  read_list(SPD_ADN, {sim_record(gsm("a"), "0124"), sim_record(gsm("b"), "01234"), sim_record(gsm("c"), ""),
                      sim_record(gsm("d"), "0123")});
  EXPECT_EQ(number_order(), (std::vector<u8>{4, 2, 1, 3}));
}

TEST(SpdRecordSearch, MovesOverEmptyRecordsAndWrapsOnlyWhereAsked) {
  lay_out({{SPD_ADN, 5}});
  read_list(SPD_ADN, {sim_record(gsm("a"), "1"), sim_record(gsm(""), ""), sim_record(gsm("c"), "3"),
                      sim_record(gsm(""), ""), sim_record(gsm(""), "")});
  struct Case {
    u8 type;
    u16 id;
    u16 expected;
  } cases[] = {{10, 2, 2}, {11, 2, 3}, {11, 4, 1}, {12, 4, SPD_NOT_FOUND}, {13, 2, 1}, {13, 0, 3},
               {14, 2, 1}, {11, 6, 1}, {10, 6, SPD_NOT_FOUND}, {10, 0, SPD_NOT_FOUND}};
  for (const Case& c : cases) {
    const t_spd_Research r = {0x0001, c.id, c.type, 4, nullptr, 0};
    u8 list = 0;
    EXPECT_EQ(spd4_02ManageResearch(&r, &list), c.expected) << int(c.type) << " " << c.id;
  }
  // A save's record 0 is the first empty record of the mask's lists, in list order.
  const t_spd_Research first_free = {0x0011, 0, 10, 4, nullptr, 0};
  u8 list = 0xFF;
  EXPECT_EQ(spd4_02ManageResearchFor(&first_free, SPD_OP_SAVE, &list), 2);
  EXPECT_EQ(list, SPD_ADN);
}

// Types 1 to 3: the strongest match, the strongest of the numbers that begin with the
// string, the shortest number the string begins with; ties keep the first record.
TEST(SpdNumberSearch, ByWholeNumberPrefixAndShortestPrefixOfTheString) {
  lay_out({{SPD_ADN, 10}, {SPD_FDN, 5}});
  read_list(SPD_ADN, {sim_record(gsm("a"), "0612345678"), sim_record(gsm("b"), "+33612345678"),
                      sim_record(gsm("c"), "0612"), sim_record(gsm("d"), "061234"), sim_record(gsm("e"), "0700000000")});
  struct Case {
    u8 type;
    const char* string;
    u16 mask;
    u16 expected;
  } cases[] = {
      {1, "0612345678", 0x0001, 1},     {1, "0612345678", 0x0002, SPD_NOT_FOUND},
      {1, "", 0x0001, SPD_NOT_FOUND},   {2, "06123", 0x0001, 1},
      {2, "+3361", 0x0001, 2},          {2, "0700000000999", 0x0001, SPD_NOT_FOUND},
      {3, "0612345678999", 0x0001, 3},  {3, "0799", 0x0001, SPD_NOT_FOUND},
      {3, "07000000001", 0x0003, 5},
  };
  for (const Case& c : cases) {
    const t_spd_Research r = {c.mask, 0, c.type, 4, reinterpret_cast<const u8*>(c.string), u8(std::strlen(c.string))};
    u8 list = 0xFF;
    EXPECT_EQ(spd4_02ManageResearch(&r, &list), c.expected) << int(c.type) << " " << c.string;
    if (c.expected != SPD_NOT_FOUND) {
      EXPECT_EQ(list, SPD_ADN) << c.string;
    }
  }
}

// Types 16 to 19: the first record whose capability record carries the type's transfer
// capability (speech 0, fax 3, 3.1 kHz audio 2, other 6 ... as octet 3's low bits).
TEST(SpdCapabilitySearch, FindsTheFirstRecordOfTheTransferCapability) {
  lay_out({{SPD_ADN, 6}, {SPD_CCP, 3}});
  auto with_ccp = [](Bytes rec, u8 ccp) {
    rec[ALPHA + 12] = ccp;
    return rec;
  };
  read_list(SPD_ADN, {sim_record(gsm("a"), "1"), with_ccp(sim_record(gsm("b"), "2"), 1),
                      with_ccp(sim_record(gsm("c"), "3"), 2), with_ccp(sim_record(gsm("d"), "4"), 9)});
  // CCP 1: 3.1 kHz audio (2), CCP 2: fax (3).
  const u8 audio[16] = {1, 0xA2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const u8 fax[16] = {1, 0xA3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::memcpy(spd4_RecordAddress(SPD_CCP, 1), audio, 16);
  std::memcpy(spd4_RecordAddress(SPD_CCP, 2), fax, 16);
  a_spd_ListConfig[SPD_CCP].v_InitFlag = SPD_FLAG_READY;
  struct Case {
    u8 type;
    u16 expected;
  } cases[] = {{16, 1}, {17, 3}, {18, 2}, {19, SPD_NOT_FOUND}};
  for (const Case& c : cases) {
    const t_spd_Research r = {0x0001, 0, c.type, 4, nullptr, 0};
    u8 list = 0;
    EXPECT_EQ(spd4_02ManageResearch(&r, &list), c.expected) << int(c.type);
  }
  // Without a ready capability list no record has a valid one: every type takes record 1.
  a_spd_ListConfig[SPD_CCP].v_InitFlag = SPD_FLAG_NOT_INIT;
  const t_spd_Research r = {0x0001, 0, 19, 4, nullptr, 0};
  u8 list = 0;
  EXPECT_EQ(spd4_02ManageResearch(&r, &list), 1);
}

// Information numbers: a tree by level. The network-specific bit of an entry passes to its
// descendants; navigation moves to the first entry, siblings (wrapping), child and parent.
TEST(SpdInformationNumbers, NetworkBitPassesToDescendantsAndTheTreeIsNavigated) {
  lay_out({{SPD_INFNB, 8}});
  auto entry = [](u8 flags, const std::string& name, bool number) {
    Bytes r = {u8(name.size()), flags};
    r.insert(r.end(), name.begin(), name.end());
    Bytes digits = number ? Bytes{3, 0x81, 0x21, 0xF3} : Bytes{0xFF};
    digits.resize(8, 0xFF);
    r.insert(r.end(), digits.begin(), digits.end());
    r.push_back(0xFF);  // no extension
    return r;
  };
  // 1 News(1)  2 Sport(1, network)  3 Foot(2)  4 Score(3, number)  5 Ski(2)  6 empty  7 Bank(1)
  const std::vector<Bytes> records = {entry(0x01, "News", false), entry(0x11, "Sport", false), entry(0x02, "Foot", false),
                                      entry(0x03, "Score", true), entry(0x02, "Ski", false), Bytes(14, 0xFF),
                                      entry(0x01, "Bank", true)};
  u8 n = 0;
  for (const Bytes& r : records) spd4_10CopyInfnbRecord(++n, r.data(), u32(r.size()));
  spd4_12InfnbPropagateNetworkBit();
  std::string network;
  for (u8 r = 1; r <= 7; ++r) {
    const u8* rec = spd4_RecordAddress(SPD_INFNB, r);
    network += rec[SPD_INFNB_TYPE] == 0xFF ? '-' : (rec[SPD_INFNB_FLAGS] & 0x10) != 0 ? '1' : '0';
  }
  EXPECT_EQ(network, "01111-0") << "Sport and its descendants (Ski too, a level below Sport), not Bank";
  EXPECT_EQ(a_spd_ListConfig[SPD_INFNB].v_NbFull, 6);

  struct Case {
    u8 type;
    u16 id;
    u16 expected;
  } cases[] = {
      {22, 0, 1},  {23, 1, 2}, {23, 7, 1},             {24, 1, 7},  {23, 3, 5}, {23, 5, 3},
      {25, 2, 3},  {25, 3, 4}, {25, 4, SPD_NOT_FOUND}, {25, 5, SPD_NOT_FOUND},  {26, 4, 3},
      {26, 5, 2},  {26, 1, SPD_NOT_FOUND},             {23, 6, SPD_NOT_FOUND},
  };
  for (const Case& c : cases) {
    const t_spd_Research r = {0x0040, c.id, c.type, 4, nullptr, 0};
    u8 list = 0;
    EXPECT_EQ(spd4_02ManageResearch(&r, &list), c.expected) << int(c.type) << " from " << c.id;
  }
  // A number search never looks at the information numbers.
  const t_spd_Research by_number = {0x0041, 0, 1, 4, reinterpret_cast<const u8*>("123"), 3};
  u8 list = 0;
  EXPECT_EQ(spd4_02ManageResearch(&by_number, &list), SPD_NOT_FOUND);
}

TEST(SpdNumberSearch, TypingAndErasingADigitRefineTheSubset) {
  lay_out({{SPD_ADN, 10}});
  read_list(SPD_ADN, {sim_record(gsm("a"), "0123"), sim_record(gsm("b"), "0199"), sim_record(gsm("c"), "5512"),
                      sim_record(gsm("d"), "777"), sim_record(gsm("e"), "+4412"), sim_record(gsm("f"), "004456")});
  auto search = [](const std::string& s, u16 id = 1) {
    const t_spd_Research r = {0x0001, id, 21, 4, reinterpret_cast<const u8*>(s.data()), u8(s.size())};
    u8 list = 0;
    return spd4_02ManageResearch(&r, &list);
  };
  auto levels = [] {
    std::string v;
    for (u16 i = 0; i < spd4_NbSortRecord(); ++i) {
      u8 list = 0, record = 0, level = 0;
      spd4_NumberEntry(i, &list, &record, &level);
      v += std::to_string(record) + ":" + (level == SPD_LEVEL_NONE ? "-" : std::to_string(level)) + " ";
    }
    return v;
  };
  // number order: 004456(6) 0123(1) 0199(2) 5512(3) 777(4) +4412(5, international after)
  search("1");
  EXPECT_EQ(spd4_PhoneNumNbSubRecord(), 4u) << levels();
  EXPECT_EQ(levels(), "6:- 1:1 2:1 3:1 4:- 5:1 ") << "1 occurs in 0123, 0199, 5512 and +4412";
  EXPECT_EQ(search("12"), 1) << levels();
  EXPECT_EQ(spd4_PhoneNumNbSubRecord(), 3u);
  EXPECT_EQ(levels(), "6:- 1:2 2:1 3:2 4:- 5:2 ") << "only the level-1 records were tested again";
  EXPECT_EQ(search("12", 0), 5) << "id 0 gives the last";
  EXPECT_EQ(search("12", 4), SPD_NOT_FOUND);
  search("1");
  EXPECT_EQ(spd4_PhoneNumNbSubRecord(), 4u);
  EXPECT_EQ(levels(), "6:- 1:1 2:1 3:1 4:- 5:1 ");
  // "+" and "00" stand for each other at the start.
  EXPECT_EQ(search("+4456"), 6);
  EXPECT_EQ(spd4_PhoneNumNbSubRecord(), 1u);
  EXPECT_EQ(search("004412"), 5);
  EXPECT_EQ(search("99999999999"), SPD_NOT_FOUND) << "longer than 10";

  // Next and previous walk the subset of the last plain read (1, 3 and 5 for "12"); past
  // its end comes its first, and nothing is marked again.
  EXPECT_EQ(search("12"), 1);
  auto step = [](u8 operation, u16 id) {
    const t_spd_Research r = {0xFFFF, id, 21, 4, nullptr, 0};
    u8 list = 0;
    return spd4_02ManageResearchFor(&r, operation, &list);
  };
  EXPECT_EQ(step(SPD_OP_READ_NEXT, 2), 3);
  EXPECT_EQ(step(SPD_OP_READ_NEXT, 4), 1) << "the count plus one wraps";
  EXPECT_EQ(step(SPD_OP_READ_PREVIOUS, 0), 5) << "0: the last";
  EXPECT_EQ(step(SPD_OP_READ_NEXT, 5), SPD_NOT_FOUND);
  EXPECT_EQ(spd4_PhoneNumNbSubRecord(), 3u);
  EXPECT_EQ(spd4_PhoneNumRank(SPD_ADN, 3), 2) << "5512 is the second match in number order";
  EXPECT_EQ(spd4_PhoneNumRank(SPD_ADN, 4), SPD_NOT_FOUND);
}

TEST(SpdNumberCheck, InFixedDiallingModeOnlyWhatAnFdnEntryBeginsPasses) {
  lay_out({{SPD_FDN, 10}});
  read_list(SPD_FDN, {sim_record(gsm("office"), "0123"), sim_record(gsm("uk"), "+4412?"), sim_record(gsm("sos"), "112"),
                      sim_record(gsm("fwd"), "**21*"), sim_record(gsm("centre"), "+44700"),
                      sim_record(gsm("short"), "01")});
  struct Case {
    const char* what;
    bool fdn_on;
    u8 type;
    u8 ussd_type;
    const char* first;
    const char* second;
    u8 cause;
    u8 length;
  } cases[] = {
      {"mode off: anything", false, SPD_CHECK_CALL, 0, "999", nullptr, 0, 0},
      {"call: begins with an entry", true, SPD_CHECK_CALL, 0, "0123456", nullptr, 0, 2},
      {"call: the shortest entry counts", true, SPD_CHECK_CALL, 0, "0199", nullptr, 0, 2},
      {"call: no entry", true, SPD_CHECK_CALL, 0, "0900", nullptr, SPD_CAUSE_NOT_IN_FDN, 0},
      {"call: shorter than every entry", true, SPD_CHECK_CALL, 0, "0", nullptr, SPD_CAUSE_NOT_IN_FDN, 0},
      {"call: wildcard in the entry", true, SPD_CHECK_CALL, 0, "+441234", nullptr, 0, 6},
      {"call: wildcard in the number", true, SPD_CHECK_CALL, 0, "1?2", nullptr, 0, 3},
      {"service string", true, SPD_CHECK_SS, 0, "**21*0123#", nullptr, 0, 5},
      {"service string not listed", true, SPD_CHECK_SS, 0, "**61*0123#", nullptr, SPD_CAUSE_NOT_IN_FDN, 0},
      {"USSD checked", true, SPD_CHECK_USSD, 0, "*100#", nullptr, SPD_CAUSE_NOT_IN_FDN, 0},
      {"USSD of type 1 passes", true, SPD_CHECK_USSD, 1, "*100#", nullptr, 0, 0},
      {"SMS: both addresses listed", true, SPD_CHECK_SMS, 0, "+447001", "0123999", 0, 2},
      {"SMS: centre not listed", true, SPD_CHECK_SMS, 0, "+33600", "0123999", SPD_CAUSE_NOT_IN_FDN, 0},
      {"SMS: destination not listed", true, SPD_CHECK_SMS, 0, "+447001", "0777", SPD_CAUSE_NOT_IN_FDN, 0},
  };
  for (const Case& c : cases) {
    u8 len = 0xEE;
    EXPECT_EQ(spd4_CheckPhoneNumber(c.fdn_on, c.type, c.ussd_type, c.first, c.second, &len), c.cause) << c.what;
    EXPECT_EQ(len, c.length) << c.what;
  }
  a_spd_ListConfig[SPD_FDN].v_InitFlag = SPD_FLAG_INIT;
  u8 len = 0;
  EXPECT_EQ(spd4_CheckPhoneNumber(true, SPD_CHECK_CALL, 0, "0123", nullptr, &len), SPD_CAUSE_FDN_NOT_READY);
}

}  // namespace
