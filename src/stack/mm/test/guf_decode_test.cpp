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
  EXPECT_FALSE(guf3_2CapiGetEvent(0x1008, &p, &i)) << "not described";
  EXPECT_TRUE(guf3_2CapiGetEvent(0x0329, &p, &i));
}

}  // namespace
