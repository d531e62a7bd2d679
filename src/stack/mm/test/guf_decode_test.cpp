// Decoding of the stack's primitives: parameters by kind, absent and long parameters, and
// messages too short for their parameters.
#include <gtest/gtest.h>

#include <vector>

#include "mm/guf.h"

namespace {

// A primitive as it arrives: the 8-byte header (its length set) and the parameter bytes.
std::vector<u8> primitive(t_OperationType op, const std::vector<u8>& params) {
  std::vector<u8> m(sizeof(t_MsgHeader), 0);
  m.insert(m.end(), params.begin(), params.end());
  auto* h = reinterpret_cast<t_MsgHeader*>(m.data());
  h->v_Length = u16(m.size());
  h->v_OperationType = op;
  return m;
}

const t_MsgHeader* header(const std::vector<u8>& m) { return reinterpret_cast<const t_MsgHeader*>(m.data()); }

TEST(GufDecode, ParametersAreFoundByTheirKinds) {
  struct Case {
    const char* what;
    t_OperationType op;
    std::vector<u8> params;
    u8 index;
    int offset;   // of the parameter after the header, -1 when absent
    u16 length;   // guf3_4CapiGetParameterLen (kind 3 only)
  };
  std::vector<u8> long_page = {255, 0x01, 0x2C};
  long_page.resize(303, 0x5A);
  const Case cases[] = {
      {"measurement result", 0x0321, {3, 1, 2, 3, 2, 9, 9}, 0, 0, 4},
      {"its BCCH list after it", 0x0321, {3, 1, 2, 3, 2, 9, 9}, 1, 4, 3},
      {"an absent result", 0x0321, {0, 2, 9, 9}, 0, -1, 0},
      {"the list after an absent result", 0x0321, {0, 2, 9, 9}, 1, 1, 3},
      {"beyond the parameters", 0x0321, {0, 2, 9, 9}, 2, -1, 0},
      {"ME status", 0x0329, {1, 33}, 0, 0, 0},
      {"timing advance", 0x0329, {1, 33}, 1, 1, 0},
      {"a long page", 0x031B, long_page, 0, 0, 303},
      {"the SMS bearer", 0x1C0B, {1, 3, 7, 7, 7}, 0, 0, 0},
      {"the RP user data", 0x1C0B, {1, 3, 7, 7, 7}, 1, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<u8> m = primitive(c.op, c.params);
    t_guf_DecodeTable t{};
    ASSERT_TRUE(guf3_1CapiDecodeMsg(c.op, header(m), &t));
    const u8* p = guf3_3CapiGetParameter(c.index, &t);
    if (c.offset < 0) {
      EXPECT_EQ(p, nullptr);
    } else {
      EXPECT_EQ(p, m.data() + sizeof(t_MsgHeader) + c.offset);
    }
    if (c.length != 0 || c.offset < 0) {
      EXPECT_EQ(guf3_4CapiGetParameterLen(c.index, &t), c.length);
    }
  }
}

TEST(GufDecode, AMessageShorterThanItsParametersIsNotDecoded) {
  const std::vector<u8> cases[] = {{}, {5, 1, 2}, {1, 1}, {255, 0x01}, {255, 0x00, 0x05, 1, 2}};
  for (const std::vector<u8>& params : cases) {
    const std::vector<u8> m = primitive(0x0321, params);
    t_guf_DecodeTable t{};
    EXPECT_FALSE(guf3_1CapiDecodeMsg(0x0321, header(m), &t)) << params.size() << " bytes";
  }
  u8 p = 0, i = 0;
  EXPECT_FALSE(guf3_2CapiGetEvent(0x1008, &p, &i)) << "not described: taken without decoding";
  EXPECT_TRUE(guf3_2CapiGetEvent(0x0329, &p, &i));
}

// Every described primitive codes its parameters and decodes them back: values of each
// kind, present and absent variable parameters, and the long form.
TEST(GufCoding, EveryDescribedPrimitiveRoundTrips) {
  std::vector<u8> long_bytes(300);
  for (size_t k = 0; k < long_bytes.size(); ++k) long_bytes[k] = u8(k * 7);
  const std::vector<u8> short_bytes = {0x11, 0x22, 0x33};
  u32 described = 0;
  for (u8 itf = 0;; ++itf) {
    t_OperationType op = 0;
    u8 count = 0;
    const u8* kinds = nullptr;
    if (!guf3_9CapiGetDescription(itf, 0, &op, &count, &kinds)) break;
    for (u8 prim = 0; guf3_9CapiGetDescription(itf, prim, &op, &count, &kinds); ++prim) {
      SCOPED_TRACE(::testing::Message() << std::hex << op);
      ++described;
      u8 found = 0, found_itf = 0;
      ASSERT_TRUE(guf3_2CapiGetEvent(op, &found, &found_itf));
      EXPECT_EQ(found, prim);
      EXPECT_EQ(found_itf, itf);
      // Variant 0: values and short parameters; 1: absent (length 0) and long ones.
      for (int variant = 0; variant < 2; ++variant) {
        std::vector<t_guf_EncodeParam> params(count);
        for (u8 j = 0; j < count; ++j) {
          const u32 value = 0xA1B2C3D4u + j;
          if (kinds[j] == 3) {
            const bool absent = variant == 1 && j % 2 == 0;
            const std::vector<u8>& b = variant == 0 ? short_bytes : long_bytes;
            params[j] = {0, absent ? nullptr : b.data(), absent ? u16(0) : u16(b.size())};
          } else {
            params[j] = {value, nullptr, 0};
          }
        }
        std::vector<u8> body(count * 303 + 8);
        const u16 n = guf3_7CapiEncodeParameters(op, params.data(), count, body.data(), u16(body.size()));
        ASSERT_TRUE(count == 0 || n != 0);
        body.resize(n);
        const std::vector<u8> m = primitive(op, body);
        t_guf_DecodeTable t{};
        ASSERT_TRUE(guf3_1CapiDecodeMsg(op, header(m), &t));
        ASSERT_EQ(t.v_MsgDecodeLen, count);
        EXPECT_EQ(guf3_3CapiGetParameter(count, &t), nullptr) << "beyond the last parameter";
        for (u8 j = 0; j < count; ++j) {
          const u8* at = guf3_3CapiGetParameter(j, &t);
          const t_guf_EncodeParam& q = params[j];
          switch (kinds[j]) {
            case 0:
              ASSERT_NE(at, nullptr);
              EXPECT_EQ(at[0], u8(q.v_Value));
              break;
            case 1:
              ASSERT_NE(at, nullptr);
              EXPECT_EQ(u16(at[0] << 8 | at[1]), u16(q.v_Value));
              break;
            case 2:
              ASSERT_NE(at, nullptr);
              EXPECT_EQ(u32(at[0]) << 24 | u32(at[1]) << 16 | u32(at[2]) << 8 | at[3], q.v_Value);
              break;
            default:
              if (q.p_Bytes == nullptr) {
                EXPECT_EQ(at, nullptr);
                EXPECT_EQ(guf3_4CapiGetParameterLen(j, &t), 0);
                break;
              }
              ASSERT_NE(at, nullptr);
              const u16 head = q.v_Length >= 255 ? 3 : 1;
              EXPECT_EQ(guf3_4CapiGetParameterLen(j, &t), head + q.v_Length);
              EXPECT_EQ(std::vector<u8>(at + head, at + head + q.v_Length),
                        std::vector<u8>(q.p_Bytes, q.p_Bytes + q.v_Length));
          }
        }
      }
    }
  }
  EXPECT_EQ(described, 27u + 26u + 6u + 6u + 10u);  // call, registration, SMS, SS, radio information
}

TEST(GufCoding, ParametersThatDoNotFitOrDoNotMatchAreNotCoded) {
  const t_guf_EncodeParam one[1] = {{5, nullptr, 0}};
  u8 body[4];
  EXPECT_EQ(guf3_7CapiEncodeParameters(0x1008, one, 1, body, sizeof body), 0) << "not described";
  EXPECT_EQ(guf3_7CapiEncodeParameters(0x1078, one, 1, body, sizeof body), 0) << "two parameters wanted";
  const u8 data[8] = {};
  const t_guf_EncodeParam var[2] = {{0, data, 8}, {0, nullptr, 0}};
  EXPECT_EQ(guf3_7CapiEncodeParameters(0x1080, var, 2, body, sizeof body), 0) << "no room";
  EXPECT_EQ(guf3_8CapiBuildMsg(0x1008, nullptr, 0), nullptr);
}

}  // namespace
