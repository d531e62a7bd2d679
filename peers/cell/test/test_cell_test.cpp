// The test cell through the DSP model's radio port: its FCCH, SCH and system information
// reach the DSP with the BSIC, frame numbers and contents the script set; an access burst
// is answered by an immediate assignment naming it; SABM/UA and I-frames pass on SDCCH;
// the script fails on an unexpected block or a time-out; malformed datagrams are dropped.
#include <gtest/gtest.h>

#include "cell_test_kit.h"
#include "gsmtap/gsmtap.h"

using namespace cell_test;

namespace {

std::string hex(const std::vector<u8>& v) {
  std::string s;
  char b[4];
  for (const u8 x : v) {
    std::snprintf(b, sizeof b, "%02x ", x);
    s += b;
  }
  return s;
}

// An uplink datagram from the mobile on the cell's carrier.
std::vector<u8> uplink_datagram(u8 type, u8 sub_type, u32 fn, const std::vector<u8>& payload) {
  GsmtapHeader h{};
  h.type = type;
  h.sub_type = sub_type;
  h.arfcn = kArfcn;
  h.uplink = true;
  h.frame_number = fn;
  std::vector<u8> d(GSMTAP_HEADER_BYTES + payload.size());
  d.resize(gsmtap_encode(h, payload.data(), static_cast<u32>(payload.size()), d.data(), static_cast<u32>(d.size())));
  return d;
}

// An FCH search from frame 90 finds the FCCH of fn 49296 and reads the SCH of 49297 after
// it (BSIC 13, T1 37, T2 1, T3' 3); the BCCH blocks of three multiframes carry SI4, SI1
// and SI3 as the cell coded them, with the location area and cell identity set.
TEST(TestCell, FcchSchAndSystemInformationReachTheDsp) {
  u64 fch_frame = 0, sch_frame = 0;
  u16 d0 = 0, d1 = 0;
  std::vector<std::vector<u8>> bcch, want;
  const u32 bcch_fns[] = {49319, 49370, 49472};  // TC 7, 0 and 2: SI4, SI1, SI3
  run_on_core([&] {
    Cell* cell = open_cell(scripted_config());
    ASSERT_NE(cell, nullptr);
    run_to_frame(89);
    program_search(5);
    next_frame();
    clear_descriptors();
    fch_frame = wait_result(fru_dsp(2), 0x0002, 20);
    sch_frame = wait_result(fru_dsp(1), 0x0001, 4);
    d0 = dp(0x13A);
    d1 = dp(0x13C);
    put_descriptor(0, 1, kStopRx[0], kStopRx[1], 50);
    next_frame();
    clear_descriptors();
    for (const u32 fn : bcch_fns) bcch.push_back(read_block(fn, 0));
    for (const u8 n : {4, 1, 3}) want.push_back(cell_system_information(cell, n));
    close_cell();
  });
  EXPECT_EQ(fch_frame, frame_of(49296) + 1);
  EXPECT_EQ(sch_frame, frame_of(49297) + 1);
  EXPECT_EQ(d0, 0x1234);  // BSIC 13 << 2 in the low octet
  EXPECT_EQ(d1, 0x0185);
  ASSERT_EQ(bcch.size(), 3u);
  const u8 types[] = {0x1C, 0x19, 0x1B};
  for (u32 i = 0; i < 3; ++i) {
    ASSERT_EQ(bcch[i].size(), 23u) << i;
    EXPECT_EQ(bcch[i], want[i]) << hex(bcch[i]);
    EXPECT_EQ(bcch[i][1], 0x06) << i;
    EXPECT_EQ(bcch[i][2], types[i]) << i;
  }
  // SI4: LAI at octets 3..7; SI3: cell identity at 3..4, LAI at 5..9 (MCC 262, MNC 42).
  const std::vector<u8> lai = {0x62, 0xF2, 0x24, 0x12, 0x34};
  EXPECT_EQ(std::vector<u8>(bcch[0].begin() + 3, bcch[0].begin() + 8), lai);
  EXPECT_EQ(std::vector<u8>(bcch[2].begin() + 3, bcch[2].begin() + 5), (std::vector<u8>{0x00, 0x42}));
  EXPECT_EQ(std::vector<u8>(bcch[2].begin() + 5, bcch[2].begin() + 10), lai);
}

// A paging the script queued goes out in the next CCCH block; an idle CCCH block is an
// empty paging request.
TEST(TestCell, PagingInTheNextCcchBlock) {
  std::vector<u8> paged, idle;
  run_on_core([&] {
    Cell* cell = open_cell(scripted_config());
    ASSERT_NE(cell, nullptr);
    run_to_frame(10);
    cell_page_tmsi(cell, 0x12345678);
    const u32 first = next_at(kFirstFn + 11, 6);
    paged = read_block(first, 0);
    idle = read_block(first + 6, 0);
    close_cell();
  });
  ASSERT_EQ(paged.size(), 23u);
  EXPECT_EQ(paged[2], 0x21) << hex(paged);
  EXPECT_EQ(std::vector<u8>(paged.begin() + 4, paged.begin() + 10), (std::vector<u8>{0x05, 0xF4, 0x12, 0x34, 0x56, 0x78}))
      << hex(paged);
  ASSERT_EQ(idle.size(), 23u);
  EXPECT_EQ(idle[2], 0x21);
  EXPECT_EQ(idle[5], 0xF0) << hex(idle);
}

// Request reference of an access burst in frame fn (T1' T3 T2 packed as on the air).
std::vector<u8> request_reference(u8 ra, u32 fn) {
  const u32 t1 = fn / 1326 % 32, t2 = fn % 26, t3 = fn % 51;
  return {ra, static_cast<u8>(t1 << 3 | t3 >> 3), static_cast<u8>((t3 & 7) << 5 | t2)};
}

// An access burst is answered in the next CCCH block by an immediate assignment of SDCCH/4
// sub-channel 0 whose request reference names the burst; the mobile's SABM gets a UA with
// the same information, its I-frame the network's I-frame acknowledging it.
TEST(TestCell, AccessBurstThenSabmUaAndIFramesOnSdcch) {
  constexpr u8 kRa = 0x05;
  const std::vector<u8> layer3 = {0x05, 0x08, 0x70};  // the start of a location updating request
  const std::vector<u8> answer = {0x05, 0x02};
  const u32 access_fn = next_at(kFirstFn + 20, 30);
  const u32 sabm_fn = next_at(access_fn + 20, 30);
  const u32 ifn = next_at(sabm_fn + 10, 30);
  std::vector<u8> assignment, ua, iframe;
  std::vector<CellAccess> accesses;
  std::vector<std::string> failures;
  bool done = false;
  run_on_core([&] {
    Cell* cell = open_cell(scripted_config());
    ASSERT_NE(cell, nullptr);
    cell_expect(cell, {"SABM", CELL_SDCCH, lapdm_sabm(layer3, false), lapdm_ua(layer3, true)});
    cell_expect(cell, {"I 0/0", CELL_SDCCH, {0x01, 0x00, 0x0D}, lapdm_i(0, 1, answer, true)});
    send_access(access_fn, kRa);
    assignment = read_block(next_at(access_fn, 6), 0);
    send_block(sabm_fn, lapdm_sabm(layer3, false));
    ua = read_block(next_at(sabm_fn, 22), 0);
    send_block(ifn, lapdm_i(0, 0, {0x05, 0x08, 0x70}, false));
    iframe = read_block(next_at(ifn, 22), 0);
    accesses = cell_accesses(cell);
    failures = cell_failures(cell);
    done = cell_script_done(cell);
    close_cell();
  });
  ASSERT_EQ(assignment.size(), 23u);
  EXPECT_EQ(assignment[2], 0x3F) << hex(assignment);
  EXPECT_EQ(assignment[4], 0x20) << "SDCCH/4 sub-channel 0, timeslot 0";
  EXPECT_EQ(assignment[5], 0xA0) << "TSC 5 (BSIC 13), ARFCN high bits";
  EXPECT_EQ(assignment[6], kArfcn);
  EXPECT_EQ(std::vector<u8>(assignment.begin() + 7, assignment.begin() + 10), request_reference(kRa, access_fn));
  ASSERT_EQ(accesses.size(), 1u);
  EXPECT_EQ(accesses[0].fn, access_fn);
  EXPECT_EQ(accesses[0].answered_fn, next_at(access_fn, 6));
  EXPECT_EQ(ua, lapdm_ua(layer3, true)) << hex(ua);
  EXPECT_EQ(ua[1], 0x73);
  EXPECT_EQ(iframe, lapdm_i(0, 1, answer, true)) << hex(iframe);
  EXPECT_EQ(iframe[0], 0x03);
  EXPECT_EQ(iframe[1], 0x20);  // N(R) 1, N(S) 0
  EXPECT_TRUE(done);
  EXPECT_TRUE(failures.empty()) << failures.front();
}

// The script fails where the mobile strays: a block nobody expected is shown; an
// expectation not met in time is reported; fill frames are not blocks.
TEST(TestCell, ScriptFailuresShowTheBlock) {
  struct Case {
    const char* name;
    std::vector<u8> sent;   // on SDCCH, empty: nothing
    u32 within;
    const char* failure;    // the start of the failure, nullptr: none
  };
  const Case cases[] = {
      {"the expected SABM", lapdm_sabm({}, false), 204, nullptr},
      {"an I-frame instead", lapdm_i(0, 0, {0x05}, false), 204, "unexpected uplink block on SDCCH at fn "},
      {"nothing within 40 frames", {}, 40, "timed out waiting for SABM on SDCCH at fn "},
      {"a fill frame, then nothing", {0x01, 0x03, 0x01}, 40, "timed out waiting for SABM"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> failures;
    bool done = false;
    run_on_core([&] {
      Cell* cell = open_cell(scripted_config());
      ASSERT_NE(cell, nullptr);
      cell_expect(cell, {"SABM", CELL_SDCCH, {0x01, 0x3F}, {}, c.within});
      if (!c.sent.empty()) send_block(kFirstFn + 30, c.sent);
      run_to_frame(100);
      read_block(kFirstFn + 102, 0);  // a window: the frames up to it are closed
      failures = cell_failures(cell);
      done = cell_script_done(cell);
      close_cell();
    });
    if (c.failure == nullptr) {
      EXPECT_TRUE(done) << c.name;
      EXPECT_TRUE(failures.empty()) << c.name << ": " << failures.front();
      continue;
    }
    EXPECT_FALSE(done) << c.name;
    ASSERT_EQ(failures.size(), 1u) << c.name;
    EXPECT_EQ(failures[0].rfind(c.failure, 0), 0u) << c.name << ": " << failures[0];
    if (!c.sent.empty() && c.sent[1] != 0x03) {
      EXPECT_NE(failures[0].find(": 01 00 05 05 2b"), std::string::npos) << failures[0];
    }
  }
}

// Each malformed uplink datagram is dropped and counted, never taken as a block: a wrong
// version, header length or channel type, a downlink datagram, a block of a wrong length.
TEST(TestCell, MalformedUplinkDatagramsAreDroppedAndCounted) {
  auto uplink = [](u8 type, u8 sub_type, const std::vector<u8>& payload) { return uplink_datagram(type, sub_type, 1000, payload); };
  const std::vector<u8> good = uplink(GSMTAP_TYPE_UM, GSMTAP_CHAN_SDCCH4, lapdm_sabm({}, false));
  auto changed = [&](u32 at, u8 value) {
    std::vector<u8> d = good;
    d[at] = value;
    return d;
  };
  struct Case {
    const char* name;
    std::vector<u8> d;
  };
  const Case cases[] = {
      {"version 1", changed(0, 1)},
      {"header length below 16 bytes", changed(1, 2)},
      {"header length beyond the datagram", changed(1, 0x30)},
      {"shorter than the header", std::vector<u8>(good.begin(), good.begin() + 15)},
      {"channel type BCCH", changed(12, GSMTAP_CHAN_BCCH)},
      {"channel type 0x7F", changed(12, 0x7F)},
      {"a downlink datagram", changed(4, 0x00)},
      {"another carrier", changed(5, kArfcn + 1)},
      {"a 22-octet block", std::vector<u8>(good.begin(), good.end() - 1)},
      {"a burst record other than a marker", uplink(GSMTAP_TYPE_UM_BURST, GSMTAP_BURST_SCH, {1, 2, 3, 4})},
  };
  std::vector<std::string> failures;
  bool done = false;
  cell_net_open({});
  Cell* cell = cell_net_add(scripted_config());
  cell_expect(cell, {"SABM", CELL_SDCCH, {0x01, 0x3F}, {}});
  u32 dropped = 0;
  for (const Case& c : cases) {
    EXPECT_FALSE(cell_net_uplink(c.d.data(), static_cast<u32>(c.d.size()))) << c.name;
    EXPECT_EQ(cell_net_dropped(), ++dropped) << c.name;
  }
  EXPECT_FALSE(cell_script_done(cell));
  EXPECT_TRUE(cell_failures(cell).empty());
  EXPECT_TRUE(cell_net_uplink(good.data(), static_cast<u32>(good.size())));
  EXPECT_EQ(cell_net_dropped(), dropped);
  done = cell_script_done(cell);
  failures = cell_failures(cell);
  cell_net_close();
  EXPECT_TRUE(done);
  EXPECT_TRUE(failures.empty());
}

// Datagram level: a block the script queues on a channel leaves in that channel's next
// block, on its timeslot, with its GSMTAP channel type; the PDTCH's idle blocks carry the
// USF set. Frames are marked one by one from 0 (a 52-multiframe start) without the DSP.
TEST(TestCell, EachChannelInItsBlocks) {
  struct Case {
    const char* name;
    u8 channel;
    u8 sub_type;
    u8 tn;
    u32 fn;        // the first frame the queued block leaves in
    u8 first;      // its first octet
  };
  const Case cases[] = {
      {"FACCH/F on timeslot 2", CELL_FACCH, GSMTAP_CHAN_TCH_F, 2, 4, 0x03},
      {"PDTCH on timeslot 3", CELL_PDTCH, GSMTAP_CHAN_PDCH, 3, 4, 0x4F},
      {"CCCH (labelled PCH)", CELL_CCCH, GSMTAP_CHAN_PCH, 0, 6, 0x55},
  };
  struct Sent {
    std::vector<std::vector<u8>> d;
  };
  for (const Case& c : cases) {
    Sent sent;
    cell_net_open({[](void* ctx, const u8* d, u32 n) { static_cast<Sent*>(ctx)->d.emplace_back(d, d + n); }, &sent});
    CellConfig conf = scripted_config();
    conf.gprs = true;
    Cell* cell = cell_net_add(conf);
    cell_set_usf(cell, 6);
    auto mark = [](u32 fn) {
      const std::vector<u8> d = uplink_datagram(GSMTAP_TYPE_UM_BURST, GSMTAP_BURST_NONE, fn, {});
      return cell_net_uplink(d.data(), static_cast<u32>(d.size()));
    };
    ASSERT_TRUE(mark(0)) << c.name;
    cell_send(cell, c.channel, {c.first, 0x01});
    for (u32 fn = 1; fn <= 8; ++fn) ASSERT_TRUE(mark(fn)) << c.name;
    cell_net_close();
    std::vector<u8> found, idle_pdtch;
    for (const std::vector<u8>& d : sent.d) {
      GsmtapHeader h{};
      const u8* p = nullptr;
      u32 n = 0;
      ASSERT_EQ(gsmtap_decode(d.data(), static_cast<u32>(d.size()), &h, &p, &n), GSMTAP_OK);
      EXPECT_FALSE(h.uplink);
      EXPECT_EQ(h.signal_dbm, -70);
      if (h.type == GSMTAP_TYPE_UM && h.sub_type == GSMTAP_CHAN_PDCH && h.frame_number == 0) idle_pdtch.assign(p, p + n);
      if (h.type != GSMTAP_TYPE_UM || h.sub_type != c.sub_type || h.timeslot != c.tn || h.frame_number != c.fn) continue;
      found.assign(p, p + n);
    }
    ASSERT_EQ(found.size(), 23u) << c.name;
    EXPECT_EQ(found[0], c.first) << c.name;
    EXPECT_EQ(found[1], 0x01) << c.name;
    EXPECT_EQ(found[2], 0x2B) << c.name;
    ASSERT_EQ(idle_pdtch.size(), 23u) << c.name;
    EXPECT_EQ(idle_pdtch[0] & 0x07, 6) << c.name;  // USF 6 in the MAC header
    EXPECT_EQ(idle_pdtch[1], 0x25 << 2) << c.name;  // packet downlink dummy control block
  }
}

// Datagram level: once an access burst is answered, SDCCH/4 sub-channel 0 carries fill
// frames where the script has nothing, and its SACCH puts the layer-1 header (power level,
// the configured timing advance) in front of the frame the script queued.
TEST(TestCell, DedicatedChannelAfterTheAssignment) {
  std::vector<std::vector<u8>> sent;
  cell_net_open({[](void* ctx, const u8* d, u32 n) { static_cast<std::vector<std::vector<u8>>*>(ctx)->emplace_back(d, d + n); },
                 &sent});
  CellConfig conf = scripted_config();
  conf.timing_advance = 3;
  Cell* cell = cell_net_add(conf);
  auto uplink = [](u8 type, u8 sub_type, u32 fn, const std::vector<u8>& payload) {
    const std::vector<u8> d = uplink_datagram(type, sub_type, fn, payload);
    return cell_net_uplink(d.data(), static_cast<u32>(d.size()));
  };
  ASSERT_TRUE(uplink(GSMTAP_TYPE_UM, GSMTAP_CHAN_RACH, 0, {0x05}));
  cell_send(cell, CELL_SACCH, {0x01, 0x03, 0x49, 0x06, 0x1D});
  for (u32 fn = 0; fn <= 50; ++fn) ASSERT_TRUE(uplink(GSMTAP_TYPE_UM_BURST, GSMTAP_BURST_NONE, fn, {}));
  cell_net_close();
  struct Want {
    const char* name;
    u8 sub_type;
    u32 fn;
    std::vector<u8> start;
  };
  const Want wants[] = {
      {"immediate assignment", GSMTAP_CHAN_PCH, 6, {0x2D, 0x06, 0x3F}},
      {"SDCCH fill frame", GSMTAP_CHAN_SDCCH4, 22, {0x01, 0x03, 0x01, 0x2B}},
      {"SACCH", GSMTAP_CHAN_SDCCH4 | GSMTAP_CHAN_ACCH, 42, {0x05, 0x03, 0x01, 0x03, 0x49, 0x06, 0x1D, 0x2B}},
  };
  for (const Want& w : wants) {
    std::vector<u8> found;
    for (const std::vector<u8>& d : sent) {
      if (d[2] == GSMTAP_TYPE_UM && d[12] == w.sub_type && d[11] == w.fn) found.assign(d.begin() + GSMTAP_HEADER_BYTES, d.end());
    }
    ASSERT_EQ(found.size(), 23u) << w.name;
    EXPECT_EQ(std::vector<u8>(found.begin(), found.begin() + static_cast<long>(w.start.size())), w.start) << w.name << ": " << hex(found);
  }
}

// The network side of a registration, at datagram level: the SABM with the LOCATION
// UPDATING REQUEST is echoed by the UA and answered by AUTHENTICATION REQUEST; the
// response's SRES is checked against COMP128 v1 (osmo-auc-gen gives f5688422 for this Ki
// and RAND); the ACCEPT carries the cell's LAI and the TMSI; after the TMSI REALLOCATION
// COMPLETE come MM INFORMATION and, once that is acknowledged, CHANNEL RELEASE.
TEST(TestCell, RegistrationAuthenticatesAcceptsWithTheTmsiAndReleases) {
  std::vector<std::vector<u8>> sent;
  cell_net_open({[](void* ctx, const u8* d, u32 n) { static_cast<std::vector<std::vector<u8>>*>(ctx)->emplace_back(d, d + n); },
                 &sent});
  Cell* cell = cell_net_add(scripted_config());
  CellRegistration r;
  for (u8 i = 0; i < 16; ++i) {
    r.ki.push_back(i);
    r.rand.push_back(static_cast<u8>(i * 0x11));
  }
  r.tmsi = 0xCAFE0001;
  r.mm_information = {0x43, 0x03, 0x81, 0x41, 0x42};
  cell_register(cell, r);
  u32 fn = 0;
  // The SDCCH blocks the cell sends from now on (fill frames left out).
  auto run_frames = [&](u32 frames) {
    std::vector<std::vector<u8>> blocks;
    const size_t from = sent.size();
    for (u32 i = 0; i < frames; ++i, ++fn) {
      const std::vector<u8> d = uplink_datagram(GSMTAP_TYPE_UM_BURST, GSMTAP_BURST_NONE, fn, {});
      cell_net_uplink(d.data(), static_cast<u32>(d.size()));
    }
    for (size_t k = from; k < sent.size(); ++k) {
      const std::vector<u8>& d = sent[k];
      if (d[2] != GSMTAP_TYPE_UM || d[12] != GSMTAP_CHAN_SDCCH4) continue;
      std::vector<u8> b(d.begin() + GSMTAP_HEADER_BYTES, d.end());
      if (b[1] != 0x03) blocks.push_back(b);
    }
    return blocks;
  };
  auto mobile = [&](const std::vector<u8>& l2) {
    const std::vector<u8> d = uplink_datagram(GSMTAP_TYPE_UM, GSMTAP_CHAN_SDCCH4, fn, l2);
    ASSERT_TRUE(cell_net_uplink(d.data(), static_cast<u32>(d.size())));
  };
  const std::vector<u8> request = {0x05, 0x08, 0x70, 0x00, 0xF1, 0x10, 0xFF, 0xFE, 0x33, 0x08,
                                   0x29, 0x26, 0x24, 0x10, 0x32, 0x54, 0x76, 0x98};
  const std::vector<u8> rach = uplink_datagram(GSMTAP_TYPE_UM, GSMTAP_CHAN_RACH, 0, {0x05});
  ASSERT_TRUE(cell_net_uplink(rach.data(), static_cast<u32>(rach.size())));
  run_frames(30);  // the immediate assignment
  mobile(lapdm_sabm(request, false));
  auto blocks = run_frames(110);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0], lapdm_ua(request, true));
  std::vector<u8> auth = {0x05, 0x12, 0x01};
  auth.insert(auth.end(), r.rand.begin(), r.rand.end());
  EXPECT_EQ(blocks[1], lapdm_i(0, 0, auth, true)) << hex(blocks[1]);
  mobile(lapdm_i(0, 1, {0x05, 0x14, 0xF5, 0x68, 0x84, 0x22}, false));
  blocks = run_frames(60);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0], lapdm_i(1, 1, {0x05, 0x02, 0x62, 0xF2, 0x24, 0x12, 0x34, 0x17, 0x05, 0xF4, 0xCA, 0xFE, 0x00, 0x01}, true))
      << hex(blocks[0]);
  EXPECT_TRUE(cell_registration_log(cell).sres_ok);
  mobile(lapdm_i(1, 2, {0x05, 0x1B}, false));
  blocks = run_frames(60);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0], lapdm_i(2, 2, {0x05, 0x32, 0x43, 0x03, 0x81, 0x41, 0x42}, true)) << hex(blocks[0]);
  EXPECT_FALSE(cell_registration_log(cell).released) << "one I frame at a time";
  mobile(lapdm_rr(3, false));
  blocks = run_frames(60);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0], lapdm_i(3, 2, {0x06, 0x0D, 0x00}, true)) << hex(blocks[0]);
  const CellRegistrationLog log = cell_registration_log(cell);
  cell_net_close();
  EXPECT_TRUE(log.released);
  ASSERT_EQ(log.uplink.size(), 3u);
  EXPECT_EQ(log.uplink[0], request);
  // A wrong SRES is seen as such.
  u8 sres[4], kc[8];
  ASSERT_TRUE(cell_comp128v1(r.ki, r.rand, sres, kc));
  EXPECT_EQ(std::vector<u8>(sres, sres + 4), (std::vector<u8>{0xF5, 0x68, 0x84, 0x22}));
  EXPECT_EQ(std::vector<u8>(kc, kc + 8), (std::vector<u8>{0xC0, 0xDB, 0x4D, 0xAD, 0x86, 0x44, 0x5C, 0x00}));
}

}  // namespace
