// The cell-broadcast supervisor on the kernel beside SAP and the SIM card model: radio
// resource management (3) is a scripted double that receives the listen requests and sends
// the pages; the SIM-access supervisor (37) starts it and asks for the home-zone watch;
// the user interface (54) and the toolkit (57) receive what it hands on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sim_requests.h"
#include "sms/cb_channels.h"
#include "spd/spd_newsim.h"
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

// The application's channel block as the start finds it (none: as the store has it) and
// whether a new SIM has come.
std::vector<u8> g_channel_block;
bool g_new_sim = false;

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
  if (!g_channel_block.empty()) write_block(CB_CHANNEL_BLOCK, g_channel_block);
  gv_FlagNewSIM = g_new_sim ? 1 : 0;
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

// The application reads and saves the identifier list of EF-CBMI (list 1) and the local
// code (list 4): a saved list is written to the card, listened to and read back; another
// list or more identifiers than the file holds is refused with cause 6.
TEST(SpbProcess, FilterListsAreReadAndSaved) {
  start(1);
  auto read = [](u8 list) {
    return st_RequestTo(SPB_PROCESS, APPI_CB_READ_FILTER_REQ, APPI_CB_READ_FILTER_REQ, sizeof(t_spb_AppiReadFilterReq),
                        [list](u8* m) { reinterpret_cast<t_spb_AppiReadFilterReq*>(m)->v_FilterList = list; });
  };
  auto save = [](u8 list, std::vector<u16> ids, u16 local = 0) {
    return st_RequestTo(SPB_PROCESS, APPI_CB_SAVE_FILTER_REQ, APPI_CB_SAVE_FILTER_REQ, sizeof(t_spb_AppiSaveFilterReq),
                        [list, ids, local](u8* m) {
                          auto* r = reinterpret_cast<t_spb_AppiSaveFilterReq*>(m);
                          r->v_FilterList = list;
                          r->s_LocalCode.v_MsgId = local;
                          r->s_MsgIdList.v_NbMsgId = u8(ids.size());
                          for (size_t i = 0; i < ids.size() && i < 15; ++i) r->s_MsgIdList.a_MsgId[i] = ids[i];
                        });
  };
  auto ids_of = [](const StMessage& m) {
    t_spb_AppiReadFilterCnf c{};
    std::memcpy(&c, m.bytes.data(), std::min(sizeof c, m.bytes.size()));
    return std::vector<u16>(c.s_MsgIdList.a_MsgId, c.s_MsgIdList.a_MsgId + c.s_MsgIdList.v_NbMsgId);
  };

  StMessage r = read(1);
  ASSERT_EQ(r.op, APPI_CB_READ_FILTER_CNF);
  EXPECT_EQ(ids_of(r), (std::vector<u16>{50, 60}));
  t_spb_AppiReadFilterCnf c{};
  std::memcpy(&c, r.bytes.data(), std::min(sizeof c, r.bytes.size()));
  EXPECT_EQ(c.v_NbMaxMsgId, 15) << "a 30-byte file";

  kit_ClearLog();
  ASSERT_EQ(save(1, {70, 0x1234}).op, APPI_CB_SAVE_FILTER_CNF);
  const StMessage file = req_binary_read(34);
  ASSERT_EQ(file.op, MOBI_SAP_BINARY_READ_CNF);
  EXPECT_EQ(file.body(12, 6), (std::vector<u8>{0x00, 0x46, 0x12, 0x34, 0xFF, 0xFF}));
  EXPECT_EQ(last_listen(), (std::vector<u8>{0, 6, 0x00, 0x46, 0x12, 0x34, 0x12, 0x34, 0, 0})) << "the list, then EF-CBMID's";
  EXPECT_EQ(ids_of(read(1)), (std::vector<u16>{70, 0x1234}));

  ASSERT_EQ(save(4, {}, 0x0123).op, APPI_CB_SAVE_FILTER_CNF);
  r = read(4);
  ASSERT_EQ(r.op, APPI_CB_READ_FILTER_CNF);
  std::memcpy(&c, r.bytes.data(), std::min(sizeof c, r.bytes.size()));
  EXPECT_EQ(c.s_LocalCode.v_MsgId, 0x0123);

  struct Refused {
    bool save;
    u8 list;
    u32 ids;
  };
  for (const Refused& x : {Refused{false, 2, 0}, Refused{true, 2, 1}, Refused{true, 1, 16}}) {
    SCOPED_TRACE(testing::Message() << (x.save ? "save" : "read") << " list " << int(x.list) << ", " << x.ids << " ids");
    const StMessage e = x.save ? save(x.list, std::vector<u16>(x.ids, 80)) : read(x.list);
    ASSERT_EQ(e.op, x.save ? APPI_CB_SAVE_FILTER_ERR : APPI_CB_READ_FILTER_ERR);
    EXPECT_EQ(e.body(12, 3), (std::vector<u8>{16, 6, x.list}));
  }
  EXPECT_EQ(req_binary_read(34).body(12, 4), (std::vector<u8>{0x00, 0x46, 0x12, 0x34})) << "the card unchanged";
}

// A resend request asks radio resource management for one page: serial number, identifier
// and page byte as a page header carries them.
TEST(SpbProcess, AResendAsksForThePageByItsHeader) {
  start(1);
  kit_ClearLog();
  kit_Send(kMmi, SPB_PROCESS, APPI_CB_RESEND_PAGES_REQ, sizeof(t_spb_AppiResendPagesReq), [](u8* m) {
    auto* r = reinterpret_cast<t_spb_AppiResendPagesReq*>(m);
    r->s_SerialNumber = {1, 5, 0x123};
    r->s_Page = {3, 2};
    r->v_MsgId = 0x0032;
  });
  kit_Run(30 * VTIME_NS_PER_MS);
  const auto resend = st_Received(kRr, SPB_RR_RESEND_REQ);
  ASSERT_EQ(resend.size(), 1u);
  EXPECT_EQ(resend[0].body(8, 7), (std::vector<u8>{6, 0x52, 0x35, 0x00, 0x32, 0, 0x23}));
}

// The start reloads the application's channel list from its block and frees the entries
// that cannot be channels; after a new SIM it empties the list and stores it.
TEST(SpbProcess, TheStartReloadsOrResetsTheChannelList) {
  std::vector<u8> block(CB_CHANNEL_BLOCK_BYTES, 0);
  auto entry = [&block](u32 i, u16 id, u16 flag, const std::string& title) {
    u8* at = block.data() + 20 * i;
    at[0] = u8(id);
    at[1] = u8(id >> 8);
    at[2] = u8(flag);
    at[3] = u8(flag >> 8);
    std::memcpy(at + 4, title.data(), std::min<size_t>(title.size(), 16));
  };
  for (u32 i = 0; i < CB_CHANNELS; ++i) entry(i, 0xFFFF, 0, "");
  entry(0, 50, 1, "News");
  entry(1, 1000, 1, "Too high");
  entry(2, 60, 2, "Bad flag");
  entry(3, 70, 0, std::string(16, 'x'));  // no room for the NUL
  entry(4, 999, 0, "Last");
  g_channel_block = block;
  g_new_sim = false;
  start(1);
  struct Want {
    u16 id;
    u16 flag;
    const char* title;
  };
  const Want reloaded[] = {{50, 1, "News"}, {0xFFFF, 0, ""}, {0xFFFF, 0, ""}, {0xFFFF, 0, ""}, {999, 0, "Last"}};
  for (u32 i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(gs_CbMsgId.a_Element[i].v_Id, reloaded[i].id);
    EXPECT_EQ(gs_CbMsgId.a_Element[i].v_ActiveFlag, reloaded[i].flag);
    EXPECT_STREQ(gs_CbMsgId.a_Element[i].v_Title, reloaded[i].title);
  }

  g_new_sim = true;
  start(1);
  g_new_sim = false;
  g_channel_block.clear();
  for (const t_hee_settings_smscb_msgid_element& e : gs_CbMsgId.a_Element) EXPECT_EQ(e.v_Id, CB_CHANNEL_FREE);
  std::vector<u8> stored;
  kit_Call(ST_CLIENT, [&stored] {
    const u8* b = hfd2_30ReadBlockNameInRamImage(CB_CHANNEL_BLOCK);
    stored.assign(b, b + CB_CHANNEL_BLOCK_BYTES);
  });
  for (u32 i = 0; i < CB_CHANNELS; ++i) {
    EXPECT_EQ(std::vector<u8>(stored.begin() + 20 * i, stored.begin() + 20 * i + 4), (std::vector<u8>{0xFF, 0xFF, 0, 0}))
        << "entry " << i;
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
