// CSN.1 bit access: reads and writes of fields at any position, L/H values against the
// padding octet, truncation at the message's end, and the writers' size checks.
#include <gtest/gtest.h>

#include <vector>

#include "mm/lint_csn.h"

namespace {

TEST(LintCsn, ReadsAsATable) {
  struct Case {
    const char* what;
    std::vector<u8> msg;
    u32 position;
    u8 count;
    u32 bits;  // bits inside the message for the truncating reader
    u32 plain;
    u32 truncated;
    u32 after;
  };
  const Case cases[] = {
      {"8 bits across an octet boundary", {0xAB, 0xCD}, 4, 8, 16, 0xBC, 0xBC, 12},
      {"one bit", {0x80}, 0, 1, 8, 1, 1, 1},
      {"32 bits unaligned over five octets", {0x12, 0x34, 0x56, 0x78, 0x9A}, 4, 32, 40, 0x23456789, 0x23456789, 36},
      {"cut by the end: missing bits read as 0", {0x00, 0xC0}, 10, 6, 12, 0, 0x00, 16},
      {"cut by the end keeps the bits that exist", {0x00, 0x30}, 10, 6, 12, 0x30, 0x30, 16},
      {"at the end: 0", {0xFF}, 8, 4, 8, 0, 0, 12},
      {"beyond the end: 0", {0xFF}, 20, 3, 8, 0, 0, 23},
  };
  for (const Case& c : cases) {
    std::vector<u8> padded = c.msg;
    padded.resize(16, 0);  // the plain reader has no bounds: room behind the message
    u32 p = c.position;
    if (c.position + c.count <= c.msg.size() * 8) {
      EXPECT_EQ(lint03_01Get1to32Bits(padded.data(), &p, c.count), c.plain) << c.what;
      EXPECT_EQ(p, c.position + c.count) << c.what;
    }
    p = c.position;
    EXPECT_EQ(lint03_09Get1to32BitsWithTruncation(c.msg.data(), &p, c.count, c.bits), c.truncated) << c.what;
    EXPECT_EQ(p, c.after) << c.what;
  }
}

TEST(LintCsn, LAndHCompareWithThePaddingOctet) {
  struct Case {
    u8 octet;
    u32 position;
    u32 bits;
    u8 lh;
  };
  const Case cases[] = {
      {0x20, 2, 8, 0},  // pattern bit 1 at position 2: a 1 reads L
      {0x00, 2, 8, 1},  // a 0 reads H
      {0x80, 0, 8, 1},  // pattern bit 0 at position 0: a 1 reads H
      {0x2B, 7, 8, 0},  // the padding itself is all L
      {0x00, 8, 8, 0},  // beyond the message: L
  };
  for (const Case& c : cases) {
    const u8 msg[2] = {c.octet, 0};
    u32 p = c.position;
    EXPECT_EQ(lint03_08GetLHValueWithTruncation(msg, &p, c.bits), c.lh) << int(c.octet) << "@" << c.position;
    EXPECT_EQ(p, c.position + 1);
    if (c.position < c.bits) {
      p = c.position;
      EXPECT_EQ(lint03_02InterperateLHvalue(msg, &p), c.lh);
    }
  }
}

TEST(LintCsn, WritesAsATableAndKeepTheOtherBits) {
  struct Case {
    const char* what;
    u32 position;
    u32 value;
    u8 count;
    u16 size;
    s32 result;
    std::vector<u8> after;  // from a buffer of 0xA5 octets
  };
  const Case cases[] = {
      {"5 bits at 6 of 2 octets", 6, 0x1F, 5, 2, 11, {0xA7, 0xE5}},
      {"11 bits at 6 do not fit", 6, 0x7FF, 11, 2, -1, {0xA5, 0xA5}},
      {"a zero field clears", 0, 0, 8, 2, 8, {0x00, 0xA5}},
      {"the last bit", 15, 0, 1, 2, 16, {0xA5, 0xA4}},
  };
  for (const Case& c : cases) {
    std::vector<u8> buffer(c.size, 0xA5);
    EXPECT_EQ(lint03_04Put1to32Bits(buffer.data(), c.position, c.value, c.count, c.size), c.result) << c.what;
    EXPECT_EQ(buffer, c.after) << c.what;
  }
}

TEST(LintCsn, LongFieldsAndRoundTrips) {
  const u8 source[2] = {0xFF, 0xF0};  // 12 one bits
  u8 buffer[4] = {0, 0, 0, 0};
  EXPECT_EQ(lint03_07PutMoreThan32Bits(buffer, 3, source, 12, 4), 15);
  EXPECT_EQ(buffer[0], 0x1F);
  EXPECT_EQ(buffer[1], 0xFE);
  EXPECT_EQ(buffer[2], 0x00);
  EXPECT_EQ(lint03_07PutMoreThan32Bits(buffer, 30, source, 12, 4), -1);
  // Whatever is written reads back.
  u8 round[8] = {};
  u32 put = 0;
  const u32 fields[][2] = {{5, 3}, {0x3FF, 10}, {0, 1}, {0xDEADBEEF, 32}, {1, 1}};
  for (const auto& f : fields) put = lint03_06Put1to32BitsWithoutCheck(round, put, f[0], u8(f[1]));
  u32 get = 0;
  for (const auto& f : fields) EXPECT_EQ(lint03_09Get1to32BitsWithTruncation(round, &get, u8(f[1]), put), f[0]);
}

TEST(LintCsn, PaddingFillsTheRestWithTheSparePattern) {
  u8 buffer[4] = {0, 0, 0, 0};
  lint03_05PadRemainingBits(13, buffer, 4);
  EXPECT_EQ(buffer[0], 0x00);
  EXPECT_EQ(buffer[1], 0x03);
  EXPECT_EQ(buffer[2], 0x2B);
  EXPECT_EQ(buffer[3], 0x2B);
  u8 untouched[4] = {1, 2, 3, 4};
  lint03_05PadRemainingBits(32, untouched, 4);
  EXPECT_EQ(untouched[3], 4);
}

}  // namespace
