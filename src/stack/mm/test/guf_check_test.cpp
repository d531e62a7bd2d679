// The layer-3 checker over a corpus of valid and malformed downlink messages: verdicts,
// in-place removal and positions.
#include <gtest/gtest.h>

#include <vector>

#include "mm/guf_check.h"

namespace {

struct Case {
  const char* name;
  std::vector<u8> in;
  u8 verdict;
  std::vector<u8> out;  // empty: unchanged
};

const Case kCorpus[] = {
    {"LU accept with TMSI", {0x05, 0x02, 0x00, 0xF1, 0x10, 0x01, 0x02, 0x17, 0x05, 0xF4, 1, 2, 3, 4}, 0, {}},
    {"LU accept without LAI", {0x05, 0x02}, 2, {}},
    {"LU accept, bad identity type dropped",
     {0x05, 0x02, 0x00, 0xF1, 0x10, 0x01, 0x02, 0x17, 0x02, 0x0E, 0x00},
     1,
     {0x05, 0x02, 0x00, 0xF1, 0x10, 0x01, 0x02}},
    {"LU accept, unknown optional element dropped",
     {0x05, 0x02, 0x00, 0xF1, 0x10, 0x01, 0x02, 0x33, 0x01, 0x00, 0xA1},
     1,
     {0x05, 0x02, 0x00, 0xF1, 0x10, 0x01, 0x02, 0xA1}},
    {"LU accept, comprehension-required element",
     {0x05, 0x02, 0x00, 0xF1, 0x10, 0x01, 0x02, 0x05, 0x01, 0x00},
     2,
     {0x05, 0x02, 0x00, 0xF1, 0x10, 0x01, 0x02}},
    {"LU reject", {0x05, 0x04, 0x0B}, 0, {}},
    {"auth request", {0x05, 0x12, 0x02, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 0, {}},
    {"auth request with key sequence 7", {0x05, 0x12, 0x07, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 2, {}},
    {"auth request, RAND cut", {0x05, 0x12, 0x02, 0, 1, 2}, 2, {}},
    {"identity request IMSI", {0x05, 0x18, 0x01}, 0, {}},
    {"identity request type 0", {0x05, 0x18, 0x00}, 2, {}},
    {"TMSI reallocation with IMEI even", {0x05, 0x1A, 0x00, 0xF1, 0x10, 0x01, 0x02, 0x08, 0x02, 1, 2, 3, 4, 5, 6, 7, 8}, 2, {}},
    {"MM information, name and time",
     {0x05, 0x32, 0x43, 0x03, 0x81, 0x41, 0x42, 0x47, 0x62, 0x21, 0x81, 0x01, 0x00, 0x00, 0x00},
     0,
     {}},
    {"MM information, TLV cut to the message", {0x05, 0x32, 0x43, 0x09, 0x81, 0x41}, 0, {0x05, 0x32, 0x43, 0x02, 0x81, 0x41}},
    {"unknown MM type", {0x05, 0x3F, 0x01, 0x02}, 0, {}},
    {"DISCONNECT without cause", {0x03, 0x25}, 2, {}},
    {"DISCONNECT with cause", {0x03, 0x25, 0x02, 0xE0, 0x90}, 0, {}},
    {"CC unknown comprehension-required element", {0x03, 0x01, 0x05, 0x01, 0x00}, 2, {0x03, 0x01}},
    {"SETUP, repeat indicator and one bearer", {0x03, 0x05, 0xD1, 0x04, 0x01, 0xA0, 0x1C, 0x01, 0x00}, 3, {}},
    {"SETUP, wrong optional bearer capability removed",
     {0x03, 0x05, 0x04, 0x01, 0xA4, 0x1C, 0x01, 0x00, 0x5E, 0x02, 0x81, 0x21},
     1,
     {0x03, 0x05, 0x1C, 0x01, 0x00, 0x5E, 0x02, 0x81, 0x21}},
    {"SETUP, locking shift ends the check", {0x03, 0x05, 0x94, 0x05, 0x01, 0x00}, 0, {}},
};

TEST(GufCheck, CorpusVerdictsAndInPlaceRemoval) {
  for (const Case& c : kCorpus) {
    std::vector<u8> m = c.in;
    const u16 n = guf2_30DecodeL3Msg(m.data(), u16(m.size()));
    m.resize(n);
    EXPECT_EQ(guf2_State()->v_guf_CheckMsgResult, c.verdict) << c.name;
    EXPECT_EQ(m, c.out.empty() ? c.in : c.out) << c.name;
  }
}

TEST(GufCheck, PositionsOfTheAcceptAndTheDiagnostics) {
  std::vector<u8> m = {0x05, 0x02, 0x00, 0xF1, 0x10, 0x01, 0x02, 0x17, 0x05, 0xF4, 1, 2, 3, 4, 0xA1};
  guf2_30DecodeL3Msg(m.data(), u16(m.size()));
  ASSERT_TRUE(guf2_6IEPosition(GUF_MM_MIDENT));
  EXPECT_EQ(guf2_State()->sdl_base_offset, 7);
  ASSERT_TRUE(guf2_6IEPosition(GUF_MM_LAI));
  EXPECT_EQ(m[guf2_State()->sdl_base_offset + 1], 0x00);
  EXPECT_TRUE(guf2_6IEPosition(GUF_MM_FOLLOW_ON));
  EXPECT_FALSE(guf2_6IEPosition(GUF_MM_EQUIV_PLMNS));
  // After the removal of a wrong bearer capability the rest of the SETUP is positioned.
  std::vector<u8> setup = {0x03, 0x05, 0x04, 0x01, 0xA4, 0x1C, 0x01, 0x00, 0x5E, 0x02, 0x81, 0x21};
  guf2_30DecodeL3Msg(setup.data(), u16(setup.size()));
  EXPECT_FALSE(guf2_6IEPosition(GUF_CC_BC));
  ASSERT_TRUE(guf2_6IEPosition(GUF_CC_CALLED_NUMBER));
  EXPECT_EQ(guf2_State()->sdl_base_offset, 5);
  // An unknown type positions nothing.
  std::vector<u8> u = {0x05, 0x3F, 0x17, 0x01, 0x00};
  guf2_30DecodeL3Msg(u.data(), u16(u.size()));
  EXPECT_FALSE(guf2_6IEPosition(GUF_MM_MIDENT));
  // The comprehension-required identifier is in the diagnostic list.
  std::vector<u8> cc = {0x03, 0x01, 0x05, 0x01, 0x00};
  guf2_30DecodeL3Msg(cc.data(), u16(cc.size()));
  ASSERT_GE(guf2_State()->v_guf_DiagnosticLength, 1);
  EXPECT_EQ(guf2_State()->a_guf_Diagnostic[0], 0x05);
}

// Random bytes after valid headers never read or write outside the message (the sanitizer
// watches) and never grow it.
TEST(GufCheck, MalformedInputStaysInsideTheMessage) {
  u32 seed = 12345;
  const u8 heads[][2] = {{0x05, 0x02}, {0x05, 0x12}, {0x05, 0x1A}, {0x05, 0x32}, {0x03, 0x05}, {0x03, 0x2D},
                         {0x03, 0x3D}, {0x08, 0x02}, {0x08, 0x09}, {0x0B, 0x2A}, {0x03, 0x17}};
  // The repeat-indicator cut of a SETUP whose second low layer compatibility is bad.
  std::vector<u8> cut = {0x03, 0x05, 0x60, 0x01, 0x00, 0x40, 0x00, 0xD1, 0x7C, 0x00, 0xFF};
  const u16 cut_n = guf2_30DecodeL3Msg(cut.data(), u16(cut.size()));
  for (const auto& row : guf2_State()->a_guf_IEI_offset_table) {
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(row[k] == GUF_NOT_FOUND || row[k] < cut_n);
  }
  for (int i = 0; i < 4000; ++i) {
    seed = seed * 1103515245u + 12345u;
    const u8 len = u8(2 + (seed >> 16) % 40);
    std::vector<u8> m(len);
    for (u8 k = 0; k < len; ++k) {
      seed = seed * 1103515245u + 12345u;
      m[k] = u8(seed >> 16);
    }
    m[0] = heads[i % 11][0];
    m[1] = heads[i % 11][1];
    const u16 n = guf2_30DecodeL3Msg(m.data(), len);
    ASSERT_LE(n, len);
    ASSERT_LE(guf2_State()->v_guf_CheckMsgResult, 3);
    // No position is left pointing at octets a removal took away.
    for (const auto& row : guf2_State()->a_guf_IEI_offset_table) {
      for (int k = 0; k < 3; ++k) ASSERT_TRUE(row[k] == GUF_NOT_FOUND || row[k] < n);
    }
  }
}

}  // namespace
