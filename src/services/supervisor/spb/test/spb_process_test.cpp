// The cell-broadcast supervisor on the kernel beside SAP and the SIM card model: radio
// resource management (3) is a scripted double that receives the listen requests and sends
// the pages; the SIM-access supervisor (37) starts it and asks for the home-zone watch;
// the user interface (54) and the toolkit (57) receive what it hands on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim_requests.h"
#include "storage/param.h"
#include "supervisor/appi_ops.h"
#include "supervisor/spb.h"
#include "supervisor/upv.h"

namespace {

t_FsmCtx s_PROCESS_SPB_KIT;
constexpr t_ProcessName kRr = SPB_RR_PROCESS;
constexpr t_ProcessName kMmi = 54;

// EF-CBMI with 50 and 60, EF-CBMID with 0x1234; the service table offers both.
const char* const kCard =
    "ef 3F00/7F20/6F38 transparent size=7 read=chv1 update=adm name=SST\n"
    "data 3F00/7F20/6F38 FF 3F FF 0F 0C 00 0F\n"
    "ef 3F00/7F20/6F45 transparent size=30 read=chv1 update=chv1 name=CBMI\n"
    "data 3F00/7F20/6F45 00 32 00 3C FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF\n"
    "ef 3F00/7F20/6F48 transparent size=28 read=chv1 update=adm name=CBMID\n"
    "data 3F00/7F20/6F48 12 34 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF\n";

// The block's first bytes, zeros after them (the store copies the whole block).
void write_block(u16 block, std::vector<u8> bytes) {
  bytes.resize(4096, 0);
  kit_Call(ST_CLIENT, [block, bytes] { hfd2_31SaveBlockNameInRamImage(block, bytes.data()); });
}

void send(t_ProcessName from, t_OperationType op, const std::vector<u8>& body, u32 header = 12) {
  kit_Send(from, SPB_PROCESS, op, u32(header + body.size() + 4),
           [body, header](u8* m) { std::memcpy(m + header, body.data(), body.size()); });
  kit_Run(30 * VTIME_NS_PER_MS);
}

void start(u8 mode, u16 local_code = 0xFFFF) {
  StOptions o;
  o.doubles = {kRr};
  o.card = st_Card(kCard);
  o.task14 = {{{.p_FsmPointer = &s_PROCESS_SPB_KIT}, a_spb_InitIdle, RTK_PROCESS_FSM, SPB_PROCESS, &s_NAMES_SPB}};
  o.task14_init = [] {
    s_PROCESS_SPB_KIT = t_FsmCtx{};
    spb0_0InitProcess();
  };
  st_Boot(o);
  ASSERT_EQ(req_pin(MOBI_SAP_PIN_VERIFY_REQ, 1, "1234").op, MOBI_SAP_PIN_VERIFY_CNF);
  st_SupervisorKnowsTheCard({34, 36});
  write_block(SPB_FILTER_MODE_BLOCK, {mode, 0, 0, 0});
  write_block(SPB_LOCAL_CODE_BLOCK, {u8(local_code), u8(local_code >> 8)});
  write_block(SPB_STK_PROFILE_BLOCK, {0x20});  // data download by cell broadcast allowed
  send(ST_ACC, SPV_CB_START_INIT_CBMI_REQ, {28, 1});
  send(ST_ACC, SPV_CB_START_INIT_CBMID_REQ, {29, 1});
  const auto started = st_Received(ST_ACC, 0x9601);
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[0].byte(12), 28);
  EXPECT_EQ(started[1].byte(12), 29);
}

// The listen request's bytes after the header, up to its two closing zeros.
std::vector<u8> last_listen() {
  const auto l = st_Received(kRr, SPB_RR_LISTEN_REQ);
  if (l.empty()) return {};
  const StMessage& m = l.back();
  return m.body(8, 2u + m.byte(9) + 2u);
}

TEST(SpbProcess, ListenRequestsByMode) {
  struct Case {
    u8 mode;
    u16 local_code;
    bool watch;
    std::vector<u8> listen;  // empty: refused
    u8 cause;
  };
  const Case cases[] = {
      {0, 0xFFFF, false, {0, 2, 0x12, 0x34, 0, 0}, 0},
      {0, 0xFFFF, true, {0, 4, 0x12, 0x34, 0x00, 0xDD, 0, 0}, 0},
      {1, 0xFFFF, false, {0, 6, 0x00, 0x32, 0x00, 0x3C, 0x12, 0x34, 0, 0}, 0},
      {1, 0xFFFF, true, {0, 8, 0x00, 0x32, 0x00, 0x3C, 0x12, 0x34, 0x00, 0xDD, 0, 0}, 0},
      {4, 0x0102, false, {0, 4, 0x01, 0x02, 0x12, 0x34, 0, 0}, 0},
      {255, 0xFFFF, true, {255, 0, 0, 0}, 0},
      {4, 0xFFFF, false, {}, 202},
      {7, 0xFFFF, false, {}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << (c.watch ? " with the watch" : ""));
    start(0, c.local_code);
    if (c.watch) send(ST_ACC, SPV_CB_LISTEN_FILTER_REQ, {0x00, 0x10, 0x00, 0xDD, 0x00, 0x11});
    kit_ClearLog();
    send(kMmi, APPI_CB_ACTIVE_FILTER_REQ, {c.mode});
    if (c.listen.empty()) {
      const auto e = st_Received(kMmi, APPI_CB_ACTIVE_FILTER_ERR);
      ASSERT_EQ(e.size(), 1u);
      EXPECT_EQ(e[0].body(12, 3), (std::vector<u8>{16, c.cause, c.mode}));
      continue;
    }
    ASSERT_EQ(st_Count(kMmi, APPI_CB_ACTIVE_FILTER_CNF), 1u);
    EXPECT_EQ(last_listen(), c.listen);
    EXPECT_EQ(st_Count(kMmi, APPI_CB_STATUS_IND), c.mode == 4 ? 0u : 1u);
  }
}

std::vector<u8> page(u16 id, u8 dcs, u8 page_octet, const std::string& text) {
  std::vector<u8> p = {0x40, 0x10, u8(id >> 8), u8(id), dcs, page_octet};
  std::vector<u8> septets(text.begin(), text.end());
  while (septets.size() < 93) septets.push_back(0x0D);
  std::vector<u8> packed(82, 0);
  for (u32 i = 0; i < 93; ++i) {
    const u32 bit = i * 7;
    packed[bit / 8] |= u8(septets[i] << (bit % 8));
    if (bit % 8 > 1 && bit / 8 + 1 < 82) packed[bit / 8 + 1] |= u8(septets[i] >> (8 - bit % 8));
  }
  p.insert(p.end(), packed.begin(), packed.end());
  return p;
}

void receive(const std::vector<u8>& pg) {
  std::vector<u8> body = {u8(pg.size())};
  body.insert(body.end(), pg.begin(), pg.end());
  send(kRr, SPB_RR_DATA_IND, body, 8);
}

TEST(SpbProcess, PagesAreFilteredByModeAndIdentifier) {
  struct Case {
    u8 mode;
    u16 id;
    u32 page_octets;
    u32 indicated;    // receive and PDU indications each
    u32 downloads;
    bool reported;    // a non-fatal report
  };
  const Case cases[] = {
      {1, 50, 88, 1, 0, false},     {1, 70, 88, 0, 0, true},   {255, 70, 88, 1, 0, false},
      {0, 50, 88, 0, 0, true},      {1, 0x1234, 88, 0, 1, false}, {255, 0x1050, 88, 0, 0, false},
      {255, 50, 87, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << ", identifier 0x" << std::hex << c.id);
    start(c.mode);
    kit_ClearLog();
    kit_ClearDefenses();
    std::vector<u8> pg = page(c.id, 0x0F, 0x11, "HELLO");
    pg.resize(c.page_octets);
    receive(pg);
    EXPECT_EQ(st_Count(kMmi, APPI_CB_RECEIVE_MSG_IND), c.indicated);
    EXPECT_EQ(st_Count(kMmi, APPI_CB_RECEIVE_MSG_PDU_IND), c.indicated);
    EXPECT_EQ(st_Count(ST_STK, APPI_CB_DOWNLOAD_IND), c.downloads);
    EXPECT_EQ(!kit_Defenses().empty(), c.reported);
    if (c.indicated != 0) {
      const auto ind = st_Received(kMmi, APPI_CB_RECEIVE_MSG_IND);
      t_spb_AppiReceiveMsgInd got{};
      std::memcpy(&got, ind[0].bytes.data(), std::min(sizeof got, ind[0].bytes.size()));
      EXPECT_STREQ(got.a_Data, "HELLO");
      EXPECT_EQ(got.v_MsgId, c.id);
      const auto pdu = st_Received(kMmi, APPI_CB_RECEIVE_MSG_PDU_IND);
      EXPECT_EQ(pdu[0].body(12, 89).front(), 88);
      EXPECT_EQ(pdu[0].body(13, 88), pg);
    }
    if (c.downloads != 0) {
      EXPECT_EQ(st_Received(ST_STK, APPI_CB_DOWNLOAD_IND)[0].byte(12), 88);
    }
  }
}

TEST(SpbProcess, HomeZoneWatchAnsweredOrExpired) {
  const std::vector<u8> header = {0x00, 0x10, 0x00, 0xDD, 0x00, 0x11};
  // Answered: the page of the watched header in mode 0 is reported and shown.
  start(0);
  send(ST_ACC, SPV_CB_LISTEN_FILTER_REQ, header);
  kit_ClearLog();
  receive(page(0x00DD, 0x00, 0x11, "012345678901"));
  auto data = st_Received(ST_ACC, SPV_CB_SMSCB_DATA_IND);
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0].body(12, 6), header);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data[0].bytes.data() + 18)), "012345678901");
  EXPECT_EQ(st_Count(kMmi, APPI_CB_RECEIVE_MSG_IND), 1u);
  EXPECT_EQ(last_listen(), (std::vector<u8>{0, 2, 0x12, 0x34, 0, 0})) << "the watch is over";

  // Expired: an empty report after 6,501 ticks, not before.
  send(ST_ACC, SPV_CB_LISTEN_FILTER_REQ, header);
  kit_ClearLog();
  const u64 tick_ns = 2 * 4615000;
  kit_Run(6490 * tick_ns);
  EXPECT_EQ(st_Count(ST_ACC, SPV_CB_SMSCB_DATA_IND), 0u);
  kit_Run(30 * tick_ns);
  data = st_Received(ST_ACC, SPV_CB_SMSCB_DATA_IND);
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0].byte(18), 0) << "empty text";
}

}  // namespace
