// The ciphering coprocessors' drivers on their models.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/test_machine.h"
#include "chip/cipher_backend.h"
#include "cipher/cipher.h"
#include "drivers/cgu.h"

extern "C" {
#include <osmocom/crypt/gprs_cipher.h>
#include <osmocom/gsm/a5.h>
}

using namespace chip_test;

namespace {

std::vector<u8> hex(const std::string& s) {
  std::vector<u8> v;
  for (size_t i = 0; i + 1 < s.size(); i += 2) v.push_back(static_cast<u8>(std::stoul(s.substr(i, 2), nullptr, 16)));
  return v;
}

std::string hex_of(const u8* p, size_t n) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

void boot_units() {
  kid3apiInit();
  kid3apiSetup(CGU, CGU2_00Init, CGU2_01Reset, nullptr, nullptr, CGU2_04Ioctl);
  kid3_00Init(CGU, 0, nullptr);
  kid3apiSetup(UCC, UCC2_00Init, UCC2_01Reset, UCC2_02Read, UCC2_03Write, UCC2_04Ioctl);
  kid3apiSetup(GEAC, GEAC2_00Init, nullptr, nullptr, nullptr, GEAC2_04Ioctl);
  kid3_00Init(UCC, 0, nullptr);
  kid3_00Init(GEAC, 0, nullptr);
}

t_UCCKeyInitData* key_record(const std::vector<u8>& key, u32 count, u32 direction, u32 param1 = 0) {
  auto* k = arena_new<t_UCCKeyInitData>();
  for (u32 i = 0; i < 4; ++i) {
    k->ulKey[i] = static_cast<u32>(key[4 * i]) << 24 | static_cast<u32>(key[4 * i + 1]) << 16 |
                  static_cast<u32>(key[4 * i + 2]) << 8 | key[4 * i + 3];
  }
  k->ulCount = count;
  k->ulDirection = direction;
  k->ulParam1 = param1;
  return k;
}

std::vector<u8> twice(const std::vector<u8>& kc) {
  std::vector<u8> k = kc;
  k.insert(k.end(), kc.begin(), kc.end());
  return k;
}

}  // namespace

namespace {

// The keystream of GEA3 and of A5/3 for GSM bursts against libosmocore's, for a table of
// keys, inputs and frame numbers.
TEST(UccDriver, Gea3AndA53KeystreamsEqualLibosmocore) {
  struct Gea3Case {
    const char* kc;
    u32 input;
    u32 direction;
    u32 bytes;
  };
  const Gea3Case gea3[] = {
      {"2BD6459F82C5B300", 0x8E9421A3, 0, 59},  {"952C49104881FF48", 0x0000000, 1, 1},
      {"EFA8B2229E720C2A", 0xFFFFFFFF, 1, 200}, {"0123456789ABCDEF", 0x12345678, 0, 1523},
  };
  struct A53Case {
    const char* kc;
    u32 fn;
  };
  const A53Case a53[] = {{"2BD6459F82C5B300", 0}, {"952C49104881FF48", 1234567}, {"EFA8B2229E720C2A", 2715647},
                         {"0123456789ABCDEF", 51 * 26 * 3 + 17}};
  std::vector<std::string> got, want;
  run_on_core([&] {
    boot_units();
    for (const Gea3Case& c : gea3) {
      auto* frame = static_cast<u8*>(arena_alloc(ARENA_HOST, c.bytes, 4));
      std::memset(frame, 0, c.bytes);
      auto* info = arena_new<t_UCCCodecInfo>();
      *info = t_UCCCodecInfo{key_record(twice(hex(c.kc)), c.input, c.direction), frame, c.bytes, 0};
      EXPECT_EQ(kid3_04Ioctl(UCC, 0, UCC_CTRL_CIPHER_F8 + UCC_TYPE_GEA3, reinterpret_cast<t_kidArg>(info)), KID_OK);
      got.push_back(std::string("GEA3 ") + c.kc + " " + hex_of(frame, c.bytes));
      std::vector<u8> ref(c.bytes);
      std::vector<u8> kc = hex(c.kc);
      gprs_cipher_run(ref.data(), static_cast<uint16_t>(c.bytes), GPRS_ALGO_GEA3, kc.data(), c.input,
                      c.direction != 0 ? GPRS_CIPH_SGSN2MS : GPRS_CIPH_MS2SGSN);
      want.push_back(std::string("GEA3 ") + c.kc + " " + hex_of(ref.data(), c.bytes));
    }
    for (const A53Case& c : a53) {
      auto* dl = static_cast<u8*>(arena_alloc(ARENA_HOST, 15, 4));
      auto* ul = static_cast<u8*>(arena_alloc(ARENA_HOST, 15, 4));
      auto* info = arena_new<t_UCCCodecInfo>();
      *info = t_UCCCodecInfo{key_record(twice(hex(c.kc)), osmo_a5_fn_count(c.fn), 0), dl, 0, bus_addr(ul)};
      EXPECT_EQ(kid3_04Ioctl(UCC, 0, UCC_CTRL_CIPHER_F8 + UCC_TYPE_GSM_BURST, reinterpret_cast<t_kidArg>(info)),
                KID_OK);
      got.push_back("A5/3 fn " + std::to_string(c.fn) + " " + hex_of(dl, 15) + " " + hex_of(ul, 15));
      ubit_t rdl[114], rul[114];
      std::vector<u8> kc = hex(c.kc);
      osmo_a5(3, kc.data(), c.fn, rdl, rul);
      u8 pdl[15] = {}, pul[15] = {};
      for (u32 i = 0; i < 114; ++i) {
        pdl[i / 8] = static_cast<u8>(pdl[i / 8] | (rdl[i] << (7 - i % 8)));
        pul[i / 8] = static_cast<u8>(pul[i / 8] | (rul[i] << (7 - i % 8)));
      }
      want.push_back("A5/3 fn " + std::to_string(c.fn) + " " + hex_of(pdl, 15) + " " + hex_of(pul, 15));
    }
  });
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]);
}

// 3GPP test set 1 of f8 (TS 35.203) and of f9 (TS 35.204); f8 run twice gives the
// plaintext back, and the unused low bits of a last partial byte stay as they were.
TEST(UccDriver, F8AndF9EqualThe3gppTestSets) {
  const std::string key = "2BD6459F82C5B300952C49104881FF48";
  const std::string plain =
      "7EC61272743BF1614726446A6C38CED166F6CA76EB5430044286346CEF130F92922B03450D3A9975E5BD2EA0EB55AD8E1B199E3EC4"
      "316020E9A1B285E762795359B7BDFD39BEF4B2484583D5AFE082AEE638BF5FD5A606193901A08F4AB41AAB9B134880";
  const std::string cipher =
      "D1E2DE70EEF86C6964FB542BC2D460AABFAA10A4A093262B7D199E706FC2D4891553296910F3A973012682E41C4E2B02BE2017B725"
      "3BBF9309DE5819CB42E81956F4C99BC9765CAF53B1D0BB8279826ADBBC5522E915C120A618A5A7F5E897089339650C";
  struct F9Case {
    u32 count, fresh, direction, bits;
    const char* message;
    u32 mac;
  };
  const F9Case f9 = {0x38A6F056, 0x05D2EC49, 0, 189, "6B227737296F393C8079353EDC87E2E805D2EC49A4F2D8E0", 0xF63BD72C};
  std::string ciphered, deciphered;
  u32 mac = 0, mac_out = 0;
  run_on_core([&] {
    boot_units();
    const std::vector<u8> pt = hex(plain);
    auto* frame = static_cast<u8*>(arena_alloc(ARENA_HOST, static_cast<u32>(pt.size()), 4));
    std::memcpy(frame, pt.data(), pt.size());
    auto* info = arena_new<t_UCCCodecInfo>();
    *info = t_UCCCodecInfo{key_record(hex(key), 0x72A4F20F, 1), frame, 798, 0x0C};
    EXPECT_EQ(kid3_04Ioctl(UCC, 0, UCC_CTRL_CIPHER_F8, reinterpret_cast<t_kidArg>(info)), KID_OK);
    ciphered = hex_of(frame, pt.size());
    EXPECT_EQ(kid3_04Ioctl(UCC, 0, UCC_CTRL_CIPHER_F8, reinterpret_cast<t_kidArg>(info)), KID_OK);
    deciphered = hex_of(frame, pt.size());
    const std::vector<u8> msg = hex(f9.message);
    auto* m = static_cast<u8*>(arena_alloc(ARENA_HOST, static_cast<u32>(msg.size()), 4));
    std::memcpy(m, msg.data(), msg.size());
    *info = t_UCCCodecInfo{key_record(hex(key), f9.count, f9.direction, f9.fresh), m, f9.bits, 0};
    mac = static_cast<u32>(kid3_04Ioctl(UCC, 0, UCC_CTRL_INTEGRITY, reinterpret_cast<t_kidArg>(info)));
    mac_out = info->ulParam1;
  });
  EXPECT_EQ(ciphered, cipher) << "f8, test set 1";
  EXPECT_EQ(deciphered, plain) << "f8 twice";
  EXPECT_EQ(mac, f9.mac) << "f9, test set 1";
  EXPECT_EQ(mac_out, f9.mac) << "the MAC in the call record";
}

// A burst request fills exactly its block's bits into each of the two buffers (GSM: 114
// bits in 15 bytes, the last holding 2; EDGE: 348 bits in 44 bytes, the last holding 4),
// with the unused bits 0 and nothing written past them.
TEST(UccDriver, BurstRequestsFillExactlyTheirBitsIntoEachBuffer) {
  struct Case {
    u8 type;
    u32 bytes;
    u8 last_mask;  // the bits of the last byte that carry keystream
  };
  const Case cases[] = {{UCC_TYPE_GSM_BURST, 15, 0xC0}, {UCC_TYPE_EDGE_BURST, 44, 0xF0}};
  for (const Case& c : cases) {
    std::vector<u8> first, second;
    u32 blocks = 0;
    run_on_core([&] {
      boot_units();
      auto* a = static_cast<u8*>(arena_alloc(ARENA_HOST, c.bytes + 1, 4));
      auto* b = static_cast<u8*>(arena_alloc(ARENA_HOST, c.bytes + 1, 4));
      std::memset(a, 0xFF, c.bytes + 1);
      std::memset(b, 0xFF, c.bytes + 1);
      auto* info = arena_new<t_UCCCodecInfo>();
      *info = t_UCCCodecInfo{key_record(twice(hex("0123456789ABCDEF")), 0x2A5F1, 0), a, 0, bus_addr(b)};
      const u32 before = ucc_model_blocks_computed();
      EXPECT_EQ(kid3_04Ioctl(UCC, 0, UCC_CTRL_CIPHER_F8 + c.type, reinterpret_cast<t_kidArg>(info)), KID_OK);
      blocks = ucc_model_blocks_computed() - before;
      first.assign(a, a + c.bytes + 1);
      second.assign(b, b + c.bytes + 1);
    });
    for (const std::vector<u8>* buf : {&first, &second}) {
      EXPECT_EQ((*buf)[c.bytes - 1] & ~c.last_mask & 0xFF, 0) << "type " << int(c.type) << ": unused bits are 0";
      EXPECT_EQ((*buf)[c.bytes], 0xFF) << "type " << int(c.type) << ": nothing past the block";
    }
    EXPECT_NE(first, second) << "two different blocks";
    const u32 bits = 2 * (c.type == UCC_TYPE_GSM_BURST ? UCC_GSM_BLOCK_BITS : UCC_EDGE_BLOCK_BITS);
    EXPECT_EQ(blocks, (bits + 63) / 64) << "type " << int(c.type) << ": blocks read";
  }
}

// Request blocks through the read and write entries run in the caller's context, each
// block as its control code would; an integrity request for 0 bits still runs two blocks.
TEST(UccDriver, RequestChainsRunInTheCallersContextAndIntegrityOfNothingRunsTwoBlocks) {
  std::vector<u32> statuses;
  u32 chain_result = 99, empty_blocks = 0, mac_chain = 0, mac_ctl = 1;
  run_on_core([&] {
    boot_units();
    auto* data = static_cast<u8*>(arena_alloc(ARENA_HOST, 8, 4));
    auto* empty = static_cast<u8*>(arena_alloc(ARENA_HOST, 4, 4));
    auto* cipher = arena_new<t_UCCCodecInfo>();
    *cipher = t_UCCCodecInfo{key_record(hex("2BD6459F82C5B300952C49104881FF48"), 1, 0), data, 64, 3};
    auto* auth = arena_new<t_UCCCodecInfo>();
    *auth = t_UCCCodecInfo{key_record(hex("2BD6459F82C5B300952C49104881FF48"), 7, 1, 0x1234), empty, 0, 0};
    auto* b1 = arena_new<t_kidIORB>();
    auto* b2 = arena_new<t_kidIORB>();
    *b1 = t_kidIORB{};
    *b2 = t_kidIORB{};
    b1->pucDataStart = reinterpret_cast<u8*>(cipher);
    b1->ucDirection = UCC_DIR_CIPHER;
    b1->ucParam1 = UCC_TYPE_F8;
    b1->ptIORBChain = b2;
    b2->pucDataStart = reinterpret_cast<u8*>(auth);
    b2->ucDirection = UCC_DIR_INTEGRITY;
    const u32 before = ucc_model_blocks_computed();
    chain_result = kid3_03Write(UCC, 0, b1);
    statuses = {b1->tErrorStatus, b2->tErrorStatus};
    mac_chain = auth->ulParam1;
    const u32 after_chain = ucc_model_blocks_computed();
    empty_blocks = after_chain - before - 1;  // the cipher block took one keystream block
    auth->ulParam1 = 0;
    mac_ctl = static_cast<u32>(kid3_04Ioctl(UCC, 0, UCC_CTRL_INTEGRITY, reinterpret_cast<t_kidArg>(auth)));
  });
  EXPECT_EQ(chain_result, KID_OK);
  EXPECT_EQ(statuses, (std::vector<u32>{KID_OK, KID_OK}));
  EXPECT_EQ(empty_blocks, 2u) << "COUNT and FRESH, then DIRECTION and the 1 bit";
  EXPECT_EQ(mac_chain, mac_ctl) << "the same MAC through a request block and the control code";
  EXPECT_EQ(atIOServTbl_UCC.ptIORBRoot, nullptr);
}

// The GEA coprocessor is fed its variant's sequence; its stand-in keystream (a counter)
// shows which output went into which byte: leading bytes one by one up to a word
// boundary, then words of two halfwords (low first), a halfword and a last byte.
TEST(GeacDriver, FeedsTheVariantsSequenceAndXorsOutputsByAlignment) {
  struct Case {
    u32 variant;
    u32 offset;  // of the frame from a word boundary
    u32 bytes;
    const char* keystream_tokens;
  };
  const Case cases[] = {
      {0, 1, 14, "C09 R8 R8 R8 C0B R16 R16 R16 R16 R16 R8 C00"},
      {1, 0, 8, "C1B R16 R16 R16 R16 C00"},
      {0, 2, 3, "C09 R8 R8 C0B R8 C00"},
      {1, 3, 2, "C19 R8 C1B R8 C00"},
  };
  for (const Case& c : cases) {
    std::vector<u8> frame;
    std::string transcript;
    bool feed_ok = false;
    run_on_core([&] {
      boot_units();
      auto* key = arena_new<u32>(5);
      key[0] = 0x11112222;
      key[1] = 0x33334444;
      key[2] = 0x55556666;
      key[3] = 0x77778888;
      key[4] = c.variant;
      auto* buf = static_cast<u8*>(arena_alloc(ARENA_HOST, 32, 4));
      std::memset(buf, 0, 32);
      t_GEACCodecInfo info{key, buf + c.offset, c.bytes};
      EXPECT_EQ(kid3_04Ioctl(GEAC, 0, GEAC_CTRL_CODEC, reinterpret_cast<t_kidArg>(&info)), KID_OK);
      frame.assign(buf, buf + 32);
      transcript = geac_model_transcript();
      feed_ok = geac_model_feed_ok();
    });
    // What the counter outputs make of a zeroed frame.
    std::vector<u8> want(32, 0);
    u16 counter = 0;
    u32 at = c.offset, left = c.bytes;
    while (at % 4 != 0 && left > 0) want[at++] = static_cast<u8>(++counter), --left;
    for (; left >= 4; left -= 4, at += 4) {
      const u16 lo = ++counter, hi = ++counter;
      want[at] = static_cast<u8>(lo), want[at + 1] = static_cast<u8>(lo >> 8);
      want[at + 2] = static_cast<u8>(hi), want[at + 3] = static_cast<u8>(hi >> 8);
    }
    if (left >= 2) {
      const u16 h = ++counter;
      want[at] = static_cast<u8>(h), want[at + 1] = static_cast<u8>(h >> 8);
      at += 2, left -= 2;
    }
    if (left == 1) want[at] = static_cast<u8>(++counter);
    EXPECT_TRUE(feed_ok) << "variant " << c.variant << ": " << transcript;
    const std::string tail = c.keystream_tokens;
    EXPECT_EQ(transcript.substr(transcript.size() - std::min(transcript.size(), tail.size())), tail)
        << "variant " << c.variant << ", offset " << c.offset;
    EXPECT_EQ(hex_of(frame.data(), 32), hex_of(want.data(), 32)) << "variant " << c.variant << ", offset " << c.offset;
  }
}

TEST(CipherDrivers, UnknownControlCodesGet64) {
  std::vector<t_kidIoctlResult> got;
  run_on_core([&] {
    boot_units();
    got = {kid3_04Ioctl(UCC, 0, 9, 0), kid3_04Ioctl(UCC, 0, UCC_CTRL_SET_BITREVERSE, 1), kid3_04Ioctl(GEAC, 0, 3, 0)};
  });
  EXPECT_EQ(got, (std::vector<t_kidIoctlResult>{KID_ERR_BAD_FUNCTION, KID_ERR_BAD_FUNCTION, KID_ERR_BAD_FUNCTION}));
}

}  // namespace
