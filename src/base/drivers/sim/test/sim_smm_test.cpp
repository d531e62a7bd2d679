// The SIM memory manager SMM: files served from parameter blocks, the special files read
// from the card through SAP, record and binary updates kept in the store, the new-card
// marks, and the two capability files kept alike.
//
// The parameter manager (113) is a double that answers a block read from the RAM image,
// so what SMM writes with the store's own calls is what it reads back.
#include <gtest/gtest.h>

#include <cstring>

#include "sim/smm.h"
#include "sim_requests.h"
#include "simcard/sim_card.h"
#include "storage/param.h"

namespace {

u16 block_length(u16 block) {
  return a_hee_BlockNameSectionsTables[HEE_SECTION(block)].p_Blocks[HEE_BLOCK(block)].v_BlockLength;
}

std::vector<u8> store(u16 block) {
  const u8* p = hfd2_30ReadBlockNameInRamImage(block);
  return p == nullptr ? std::vector<u8>{} : std::vector<u8>(p, p + block_length(block));
}

void set_store(u16 block, const std::vector<u8>& bytes) {
  std::vector<u8> b(block_length(block), 0xFF);
  for (size_t i = 0; i < bytes.size() && i < b.size(); ++i) b[i] = bytes[i];
  // The RAM image only, from the host: the store's content as a previous run left it.
  pmg03_02WriteBlocknameInRam(block, b.data());
}

std::vector<u8> counting(u8 first, u32 n) {
  std::vector<u8> v(n);
  for (u32 i = 0; i < n; ++i) v[i] = static_cast<u8>(first + i);
  return v;
}

StMessage smm_binary_read(u8 index) {
  return st_RequestTo(SMM_PROCESS, MOBI_SMM_BINARY_READ_REQ, MOBI_SAP_BINARY_READ_REQ, sizeof(t_sap_BinaryReadReq),
                      [index](u8* m) { reinterpret_cast<t_sap_BinaryReadReq*>(m)->v_IndexId = index; });
}

StMessage smm_binary_update(u8 index, const std::vector<u8>& data) {
  return st_RequestTo(SMM_PROCESS, MOBI_SMM_BINARY_UPDATE_REQ, MOBI_SAP_BINARY_UPDATE_REQ, sizeof(t_sap_BinaryUpdReq),
                      [index, data](u8* m) {
                        auto* r = reinterpret_cast<t_sap_BinaryUpdReq*>(m);
                        r->v_IndexId = index;
                        r->v_LengthData = static_cast<u16>(data.size());
                        std::memcpy(r->a_BinaryData, data.data(), data.size());
                      });
}

StMessage smm_record_read(u8 index, u8 record) {
  return st_RequestTo(SMM_PROCESS, MOBI_SMM_RECORD_READ_REQ, MOBI_SAP_RECORD_READ_REQ, sizeof(t_sap_RecordReadReq),
                      [index, record](u8* m) {
                        auto* r = reinterpret_cast<t_sap_RecordReadReq*>(m);
                        r->v_IndexId = index;
                        r->v_RecordNumber = record;
                      });
}

StMessage smm_record_update(u8 index, u8 record, const std::vector<u8>& data) {
  return st_RequestTo(SMM_PROCESS, MOBI_SMM_RECORD_UPDATE_REQ, MOBI_SAP_RECORD_UPDATE_REQ, sizeof(t_sap_RecordUpdReq),
                      [index, record, data](u8* m) {
                        auto* r = reinterpret_cast<t_sap_RecordUpdReq*>(m);
                        r->v_IndexId = index;
                        r->v_RecordNumber = record;
                        r->v_LengthOfRecord = static_cast<u8>(data.size());
                        std::memcpy(r->a_RecordData, data.data(), data.size());
                      });
}

std::vector<u16> blocks_asked() {
  std::vector<u16> out;
  for (const StMessage& m : st_Received(ST_PMG, MOBI_PMG_READ_BLOCKNAME_REQ)) out.push_back(m.half(8));
  return out;
}

u32 card_commands(u8 ins) {
  u32 n = 0;
  for (const SimCardApdu& a : sim_card_apdus()) n += a.header[1] == ins ? 1 : 0;
  return n;
}

void boot(const std::string& card = "") {
  st_Boot(StOptions{false, true, card});
  st_PmgAnswersFromRam();
}

// ---- files kept in the store -------------------------------------------------------------------------
struct StoreRead {
  const char* name;
  bool record;
  u8 index;
  u8 record_number;
  u16 block;
  u8 length;  // the answer's length field (store length)
};

std::ostream& operator<<(std::ostream& o, const StoreRead& c) { return o << c.name; }

class SmmStoreReads : public ::testing::TestWithParam<StoreRead> {};

// The request reads the file's block (record n: first block + n - 1) and answers with SAP's
// confirm: the store bytes, the length of the store copy.
TEST_P(SmmStoreReads, AnswerFromTheFilesBlock) {
  const StoreRead& c = GetParam();
  boot();
  const std::vector<u8> content = counting(0x30, c.length);
  set_store(c.block, content);
  const StMessage m = c.record ? smm_record_read(c.index, c.record_number) : smm_binary_read(c.index);
  EXPECT_EQ(blocks_asked(), std::vector<u16>{c.block});
  if (c.record) {
    ASSERT_EQ(m.op, MOBI_SAP_RECORD_READ_CNF);
    EXPECT_EQ(m.byte(8), c.index);
    EXPECT_EQ(m.byte(9), c.record_number);
    EXPECT_EQ(m.byte(10), c.length);
    EXPECT_EQ(m.body(11, c.length), content);
    EXPECT_EQ(m.byte(11 + c.length), 0xFF) << "padded";
  } else {
    ASSERT_EQ(m.op, MOBI_SAP_BINARY_READ_CNF);
    EXPECT_EQ(m.byte(8), c.index);
    EXPECT_EQ(m.half(10), c.length);
    EXPECT_EQ(m.body(12, c.length), content);
    EXPECT_EQ(m.byte(12 + c.length), 0xFF) << "padded";
  }
  EXPECT_EQ(card_commands(0xB0) + card_commands(0xB2), 0u) << "nothing read from the card";
}

INSTANTIATE_TEST_SUITE_P(Files, SmmStoreReads,
                         ::testing::Values(StoreRead{"Index22Record2", true, 22, 2, 0x1C02, 28},
                                           StoreRead{"Index22Record1", true, 22, 1, 0x1C01, 28},
                                           StoreRead{"Index34", false, 34, 0, 0x0F22, 32},
                                           StoreRead{"Index50", false, 50, 0, 0x0F42, 2},
                                           StoreRead{"Index51", false, 51, 0, 0x0F43, 2}),
                         [](const ::testing::TestParamInfo<StoreRead>& i) { return std::string(i.param.name); });

// A record update of index 22 keeps the record's tail (its last 28 bytes) in the record's
// block and is confirmed at once; a read gives it back.
TEST(Smm, ARecordUpdateKeepsTheRecordsTail) {
  boot();
  set_store(0x1C02, {});
  const std::vector<u8> record = counting(1, 40);
  const StMessage m = smm_record_update(22, 2, record);
  ASSERT_EQ(m.op, MOBI_SAP_RECORD_UPDATE_CNF);
  EXPECT_EQ(m.byte(8), 22);
  EXPECT_EQ(m.byte(9), 2);
  EXPECT_EQ(store(0x1C02), counting(13, 28));
  const StMessage r = smm_record_read(22, 2);
  ASSERT_EQ(r.op, MOBI_SAP_RECORD_READ_CNF);
  EXPECT_EQ(r.body(11, 28), counting(13, 28));
  EXPECT_EQ(card_commands(0xDC), 0u);
}

// A binary update of a plain file saves at most the store's length and answers at once.
TEST(Smm, ABinaryUpdateSavesAtMostTheStoreLength) {
  boot();
  const StMessage m = smm_binary_update(50, {0x12, 0x34, 0x56});
  ASSERT_EQ(m.op, MOBI_SAP_BINARY_UPDATE_CNF);
  EXPECT_EQ(store(0x0F42), (std::vector<u8>{0x12, 0x34}));
  EXPECT_EQ(card_commands(0xD6), 0u);
}

// A new card marks the two voice-mail blocks.
TEST(Smm, ANewCardMarksTheTwoBlocks) {
  boot();
  set_store(0x0F42, {1, 2});
  set_store(0x0F43, {3, 4});
  kit_Send(49, SMM_PROCESS, MOBI_SMM_NEW_CARD_IND, sizeof(t_MsgHeader));
  kit_Run(100 * VTIME_NS_PER_MS);
  EXPECT_EQ(store(0x0F42), (std::vector<u8>{0x55, 0x55}));
  EXPECT_EQ(store(0x0F43), (std::vector<u8>{0x55, 0x55}));
}

// ---- files read from the card ------------------------------------------------------------------------
class SmmCard : public ::testing::Test {
 protected:
  void start(const std::string& card = "") {
    boot(card);
    ASSERT_EQ(req_pin(MOBI_SAP_PIN_VERIFY_REQ, 1, "1234").op, MOBI_SAP_PIN_VERIFY_CNF);
    kit_ClearLog();
  }
};

// A card whose service table allocates and activates GPRS (service 38), so that the
// supervisor finds KcGPRS (index 38) available once it knows the card.
const char* const kGprsCard =
    "ef 3F00/7F20/6F38 transparent size=10 read=chv1 update=adm name=SST\n"
    "data 3F00/7F20/6F38 FF 3F FF 0F 0C 00 00 00 00 0C\n";

// A special-reading file whose access allows it is read from the card, not the store.
TEST_F(SmmCard, ASpecialFileIsReadFromTheCard) {
  start(st_Card(std::string(kGprsCard) + "data 3F00/7F20/6F52 11 22 33 44 55 66 77 88 05\n"));
  st_SupervisorKnowsTheCard({38});
  set_store(0x1605, counting(0xA0, 9));
  const StMessage m = smm_binary_read(38);
  ASSERT_EQ(m.op, MOBI_SAP_BINARY_READ_CNF);
  EXPECT_EQ(m.half(10), 9);
  EXPECT_EQ(m.body(12, 9), (std::vector<u8>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x05}));
  EXPECT_TRUE(blocks_asked().empty());
}

// A special-writing file is written on the card; the confirm comes once the card took it.
TEST_F(SmmCard, ASpecialFileIsWrittenOnTheCard) {
  start(st_Card(kGprsCard));
  st_SupervisorKnowsTheCard({38});
  const std::vector<u8> kc = counting(0x40, 9);
  const StMessage m = smm_binary_update(38, kc);
  ASSERT_EQ(m.op, MOBI_SAP_BINARY_UPDATE_CNF);
  EXPECT_EQ(m.byte(8), 38);
  const StMessage r = req_binary_read(38);
  EXPECT_EQ(r.body(12, 9), kc);
}

// Reading a capability record when both card records hold the same bearer sends no update
// and answers with the extended record.
TEST_F(SmmCard, EqualCapabilityRecordsAreAnsweredWithoutAnUpdate) {
  start(st_Card("record 3F00/7F10/6F3D 1 03 A0 88 81 FF FF FF FF FF FF FF FF FF FF\n"
                "record 3F00/7F10/6F4F 1 03 A0 88 81 FF FF FF FF FF FF FF FF FF FF 00\n"));
  const u32 updates = card_commands(0xDC);
  const StMessage m = smm_record_read(12, 1);
  ASSERT_EQ(m.op, MOBI_SAP_RECORD_READ_CNF);
  EXPECT_EQ(m.byte(8), 12);
  EXPECT_EQ(m.byte(9), 1);
  EXPECT_EQ(m.byte(10), 15);
  EXPECT_EQ(m.byte(11 + 14), 0x00) << "the extended record's last byte";
  EXPECT_EQ(card_commands(0xDC), updates);
}

// When they differ the extended record takes the older bearer before the answer goes.
TEST_F(SmmCard, DifferentCapabilityRecordsAreMadeAlike) {
  start(st_Card("record 3F00/7F10/6F3D 1 03 A0 88 81 FF FF FF FF FF FF FF FF FF FF\n"
                "record 3F00/7F10/6F4F 1 02 A1 88 FF FF FF FF FF FF FF FF FF FF FF 00\n"));
  const u32 updates = card_commands(0xDC);
  const StMessage m = smm_record_read(12, 1);
  ASSERT_EQ(m.op, MOBI_SAP_RECORD_READ_CNF);
  EXPECT_EQ(card_commands(0xDC), updates + 1);
  const StMessage e = req_record_read(13, 1);
  ASSERT_EQ(e.op, MOBI_SAP_RECORD_READ_CNF);
  EXPECT_EQ(e.body(11, 4), (std::vector<u8>{0x03, 0xA0, 0x88, 0x81}));
}

// An update of the capability file before its record length is known is refused (73).
TEST_F(SmmCard, ACapabilityUpdateBeforeAnyReadIsRefused) {
  start();
  const StMessage m = smm_record_update(12, 1, {0x03, 0xA0, 0x88, 0x81});
  ASSERT_EQ(m.op, MOBI_SAP_RECORD_UPDATE_ERR);
  const ErrFields e = err_of(m);
  EXPECT_EQ(e.index, 12);
  EXPECT_EQ(e.cause, 73);
}

// Once a read made the record length known, an update writes both files, each a whole
// record: the older format keeps 9 bytes with its first byte marked, the rest unused; then
// the confirm.
TEST_F(SmmCard, ACapabilityUpdateWritesBothFiles) {
  start();
  ASSERT_EQ(smm_record_read(12, 1).op, MOBI_SAP_RECORD_READ_CNF);
  const u32 updates = card_commands(0xDC);
  const StMessage m = smm_record_update(12, 1, {0x02, 0xA1, 0x88});
  ASSERT_EQ(m.op, MOBI_SAP_RECORD_UPDATE_CNF);
  EXPECT_EQ(m.byte(8), 12);
  EXPECT_EQ(card_commands(0xDC), updates + 2);
  std::vector<u32> lengths;
  for (const SimCardApdu& a : sim_card_apdus()) {
    if (a.header[1] == 0xDC) lengths.push_back(a.header[4]);
  }
  EXPECT_EQ(std::vector<u32>(lengths.end() - 2, lengths.end()), (std::vector<u32>{14, 15}));
  const StMessage ccp = req_record_read(12, 1);
  EXPECT_EQ(ccp.body(11, 3), (std::vector<u8>{0x82, 0xA1, 0x88}));
  EXPECT_EQ(ccp.body(11 + 9, 5), std::vector<u8>(5, 0xFF));
  const StMessage eccp = req_record_read(13, 1);
  EXPECT_EQ(eccp.body(11, 3), (std::vector<u8>{0x02, 0xA1, 0x88}));
}

}  // namespace
