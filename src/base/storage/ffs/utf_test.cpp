// UTF-8 / UTF-16 name conversion: agreement with Python's strict codecs on a table of
// valid and invalid inputs (generated offline, test/utf_codec_table.inc), and the
// length and space rules of the converters.
#include "storage/utf.h"
#include "storage/fs_errno.h"
#include "storage/tffsal.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "test/tffsal_double.h"

// The tests live in namespace tffs so that the file calls are found before the host's.
namespace tffs {
namespace {

struct Utf8Case {
  const char* label;
  std::array<u8, 16> in;
  u32 in_len;
  bool valid;
  std::array<u16, 16> out;
  u32 out_len;
};

struct Utf16Case {
  const char* label;
  std::array<u16, 16> in;
  u32 in_len;
  bool valid;
  std::array<u8, 16> out;
  u32 out_len;
};

#include "test/utf_codec_table.inc"

class Utf : public ::testing::Test {
 protected:
  void SetUp() override { tffsal_double::reset(); }
};

// A decoder that accepted C0 AF or C0 80 would let a name smuggle "/" or NUL past a
// caller that checked the bytes; every row of Python's verdict must be ours too.
TEST_F(Utf, Utf8AgreesWithPythonCodec) {
  for (const Utf8Case& c : kUtf8Cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(is_utf8(c.in.data(), c.in_len), c.valid ? 1 : 0);
    std::array<u16, 32> out{};
    SetErrno(0);
    const int n = utf8_utf16(c.in.data(), c.in_len, out.data(), out.size());
    if (c.valid) {
      ASSERT_EQ(n, int(c.out_len));
      EXPECT_EQ(std::memcmp(out.data(), c.out.data(), c.out_len * 2), 0);
    } else {
      EXPECT_EQ(n, -1);
      EXPECT_EQ(GetErrno(), FS_EINVAL);
    }
  }
}

TEST_F(Utf, Utf16AgreesWithPythonCodec) {
  for (const Utf16Case& c : kUtf16Cases) {
    SCOPED_TRACE(c.label);
    std::array<u8, 32> out{};
    SetErrno(0);
    const int n = utf16_utf8(c.in.data(), c.in_len, out.data(), out.size());
    if (c.valid) {
      ASSERT_EQ(n, int(c.out_len));
      EXPECT_EQ(std::memcmp(out.data(), c.out.data(), c.out_len), 0);
    } else {
      EXPECT_EQ(n, -1);
      EXPECT_EQ(GetErrno(), FS_EINVAL);
    }
  }
}

TEST_F(Utf, NullAndEmptyInputs) {
  const u8 abc[] = {'a', 'b', 'c'};
  u16 units[4];
  u8 bytes[4];
  EXPECT_EQ(is_utf8(nullptr, 3), 0);
  EXPECT_EQ(is_utf8(abc, 0), 1);
  EXPECT_EQ(utf8_utf16(abc, 0, units, 4), 0);
  EXPECT_EQ(utf8_utf16(nullptr, 3, units, 4), -1);
  EXPECT_EQ(GetErrno(), FS_EINVAL);
  EXPECT_EQ(utf8_utf16(abc, 3, units, 0), -1);
  EXPECT_EQ(GetErrno(), FS_EINVAL);
  EXPECT_EQ(utf16_utf8(units, 0, bytes, 4), 0);
  EXPECT_EQ(utf16_utf8(units, 1, nullptr, 4), -1);
  EXPECT_EQ(GetErrno(), FS_EINVAL);
}

// The UTF-8 output must leave one byte free for the caller's terminator.
TEST_F(Utf, Utf16ToUtf8KeepsRoomForTerminator) {
  const u16 euro = 0x20AC;
  u8 out[4] = {};
  EXPECT_EQ(utf16_utf8(&euro, 1, out, 3), -1);
  EXPECT_EQ(GetErrno(), FS_ENOSPC);
  ASSERT_EQ(utf16_utf8(&euro, 1, out, 4), 3);
  EXPECT_EQ(out[0], 0xE2);
  EXPECT_EQ(out[1], 0x82);
  EXPECT_EQ(out[2], 0xAC);
}

TEST_F(Utf, Utf8ToUtf16FullBetweenPairHalves) {
  const u8 grin[] = {0xF0, 0x9F, 0x98, 0x80};
  u16 out[2] = {};
  EXPECT_EQ(utf8_utf16(grin, 4, out, 1), -1);
  EXPECT_EQ(GetErrno(), FS_ENOSPC);
  ASSERT_EQ(utf8_utf16(grin, 4, out, 2), 2);
  EXPECT_EQ(out[0], 0xD83D);
  EXPECT_EQ(out[1], 0xDE00);
}

}  // namespace
}  // namespace tffs
