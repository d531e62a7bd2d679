// The AS-to-NAS exchange on the kernel, with doubles of RR (3), the MAC (2), the downlink
// RLC (7), LLC management (13) and the three MM processes (14, 15, 16): routing by
// operation as a table, the packet side re-packed for LLC management, and refused or
// unknown messages released once by the exchange.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mm/as_exchange.h"
#include "platform/bus.h"
#include "process_kit.h"

namespace {

constexpr t_ProcessName kRr = 3, kMac = 2, kRld = 7, kLlm = 13, kCmm = 14, kGmm = 15, kMmm = 16;

void boot() {
  KitOptions o;
  o.frames = false;
  o.tasks = {{3, 220, nullptr, {}, {kRr, kMac}}, {4, 200, nullptr, {}, {kRld, kLlm}},
             {7, 180, nullptr, {}, {kCmm, kGmm, kMmm}}};
  kit_Boot(o);
  kit_Run(10 * VTIME_NS_PER_MS);
  kit_ClearLog();
  kit_ClearDefenses();
}

u8* message(u16 length, const std::vector<std::pair<u32, u8>>& fields = {}) {
  u8* m = static_cast<u8*>(RtkGetMemory(length));
  std::memset(m, 0, length);
  reinterpret_cast<t_MsgHeader*>(m)->v_Length = length;
  for (const auto& [at, v] : fields) m[at] = v;
  return m;
}

TEST(AsExchange, RoutesByOperation) {
  boot();
  struct Case {
    const char* what;
    bool down;
    t_OperationType op;
    std::vector<std::pair<u32, u8>> fields;
    t_ProcessName to;
    t_OperationType arrives;
    u16 length;  // as it arrives (0: not checked)
  };
  const Case cases[] = {
      {"activation down to RR", true, 0x9E08, {}, kRr, 0x9E08, 72},
      {"circuit data request to RR", true, 0x9E18, {{20, 0}}, kRr, 0x9E18, 24},
      {"packet data without PDU: LLC trigger", true, 0x9E18, {{20, 1}, {16, 0x42}}, kLlm, LLM_TRIGGER_REQ, 12},
      {"resume to LLC management", true, 0x9EB0, {}, kLlm, LLM_RESUME_REQ, 8},
      {"flush to LLC management", true, 0x9EC0, {}, kLlm, LLM_FLUSH_BUFFER_REQ, 8},
      {"suspend to LLC management", true, 0x9EC8, {}, kLlm, LLM_SUSPEND_REQ, 8},
      {"test mode to the MAC", true, 0x9EB8, {}, kMac, RAG_TEST_MODE_REQ, 12},
      {"GMM state to RR", true, 0x9E98, {}, kRr, 0x9E98, 12},
      {"activation confirm up to the coordinator", false, 0x9E09, {}, kMmm, 0x9E09, 0},
      {"paging up to the coordinator", false, 0x9E63, {}, kMmm, 0x9E63, 0},
      {"abort indication up to circuit MM", false, 0x9E03, {}, kCmm, 0x9E03, 0},
      {"release, circuit domain", false, 0x9E4B, {{10, 0}}, kCmm, 0x9E4B, 0},
      {"release, packet domain", false, 0x9E4B, {{10, 1}}, kMmm, 0x9E4B, 0},
      {"LLC suspend confirm to GMM", false, LLM_SUSPEND_CNF, {}, kGmm, 0x9EC9, 0},
      {"LLC status to GMM as a release", false, LLM_STATUS_IND, {{8, 7}}, kGmm, 0x9E4B, 12},
      {"RLC packet paging to the coordinator", false, RR_PCCCH_PACKET_PAGING_IND, {{8, 2}}, kMmm, 0x9E63, 12},
  };
  for (const Case& c : cases) {
    kit_ClearLog();
    ASSERT_TRUE(kit_Call(kGmm, [&] {
      u8* m = message(36, c.fields);  // room for the longest of them, fields zero
      if (c.down) {
        as01_04sendMsgNASToAS(kGmm, c.op, m);
      } else {
        reinterpret_cast<t_MsgHeader*>(m)->v_OperationType = c.op;
        reinterpret_cast<t_MsgHeader*>(m)->s_Transmitter = kRr;
        as01_02sendFilledMsgASToNAS(m);
      }
    }));
    kit_Run(10 * VTIME_NS_PER_MS);
    ASSERT_EQ(g_kit_log.size(), 1u) << c.what;
    EXPECT_EQ(g_kit_log[0].to & 0xFF, c.to) << c.what;
    EXPECT_EQ(g_kit_log[0].op, c.arrives) << c.what;
    if (c.length != 0) {
      EXPECT_EQ(g_kit_log[0].bytes.size(), c.length) << c.what;
    }
  }
  EXPECT_EQ(kit_Defenses(), std::vector<u32>{});
}

TEST(AsExchange, NewPacketParametersGoToLlcFirst) {
  boot();
  ASSERT_TRUE(kit_Call(kGmm, [] {
    u8* m = message(36);
    for (u8 i = 0; i < 8; ++i) m[8 + i] = u8(0xA0 + i);
    m[24] = 0x78, m[25] = 0x56, m[26] = 0x34, m[27] = 0x12;
    m[33] = 3;
    as01_04sendMsgNASToAS(kGmm, 0x9E90, m);
  }));
  kit_Run(10 * VTIME_NS_PER_MS);
  ASSERT_EQ(g_kit_log.size(), 2u);
  EXPECT_EQ(g_kit_log[0].op, LLM_ASSIGN_REQ);
  EXPECT_EQ(g_kit_log[0].byte(8), 0xA0);
  EXPECT_EQ(g_kit_log[0].word(16), 0x12345678u);
  EXPECT_EQ(g_kit_log[0].byte(20), 3);
  EXPECT_EQ(g_kit_log[1].op, 0x9E90);
  EXPECT_EQ(g_kit_log[1].to & 0xFF, kRr);
}

TEST(AsExchange, PacketDataCarriesItsFrameAndTrace) {
  boot();
  ASSERT_TRUE(kit_Call(kGmm, [] {
    u8* frame = static_cast<u8*>(RtkGetMemory(32));
    for (u8 i = 0; i < 32; ++i) frame[i] = i;
    const u16 pdu = 5;
    u8* m = message(u16(24 + pdu));
    const u32 addr = bus_addr(frame);
    for (int i = 0; i < 4; ++i) m[8 + i] = u8(addr >> (8 * i));
    m[12] = pdu;
    m[14] = 10;  // the PDU starts at octet 10 of the frame
    m[16] = 0x21;
    m[20] = 1;
    as01_04sendMsgNASToAS(kGmm, 0x9E18, m);
  }));
  kit_Run(10 * VTIME_NS_PER_MS);
  const std::vector<KitMessage> u = kit_Received(kLlm, LLM_UNITDATA_REQ);
  ASSERT_EQ(u.size(), 1u);
  EXPECT_EQ(u[0].bytes.size(), 28u + 5 + 3);
  EXPECT_EQ(u[0].byte(12), 5);
  EXPECT_EQ(u[0].byte(14), 0x21);
  // The trace: the frame from 3 octets before the PDU, PDU length + 3 octets.
  for (u8 i = 0; i < 8; ++i) EXPECT_EQ(u[0].byte(25 + i), 7 + i);
  ASSERT_TRUE(kit_Call(kLlm, [&] { RtkReleaseMemory(bus_ptr(u[0].word(8))); }));
}

TEST(AsExchange, RefusedAndUnknownMessagesAreReleasedOnce) {
  boot();
  struct Case {
    const char* what;
    bool down;
    t_OperationType op;
    u8 domain;
    std::vector<u32> reports;
  };
  const Case cases[] = {
      {"a data request of domain 2", true, 0x9E18, 2, {0x1E010101}},
      {"an unknown downward operation", true, 0x9E48, 0, {0x1E010448, 0x1E01049E, 0x1E010102}},
      {"an unknown upward operation", false, 0x1234, 0, {0x1E010202}},
  };
  for (const Case& c : cases) {
    kit_ClearLog();
    kit_ClearDefenses();
    u8 links = 0xEE;
    ASSERT_TRUE(kit_Call(kGmm, [&] {
      u8* m = message(24);
      m[20] = c.domain;
      RtkLinkMemory(m);  // the test's own reference: the block outlives the exchange's release
      if (c.down) {
        as01_04sendMsgNASToAS(kGmm, c.op, m);
      } else {
        reinterpret_cast<t_MsgHeader*>(m)->v_OperationType = c.op;
        as01_02sendFilledMsgASToNAS(m);
      }
      // The references left in the cluster header (12 octets before the block).
      links = reinterpret_cast<const t_RtkCluster*>(m - sizeof(t_RtkCluster))->v_Linkcounter;
      RtkReleaseMemory(m);
    }));
    kit_Run(10 * VTIME_NS_PER_MS);
    EXPECT_TRUE(g_kit_log.empty()) << c.what;
    EXPECT_EQ(links, 1) << c.what << ": the exchange released its reference exactly once";
    EXPECT_EQ(kit_Defenses(), c.reports) << c.what;
    EXPECT_TRUE(g_kit_reports.empty()) << c.what << ": no second release";
  }
}

}  // namespace
