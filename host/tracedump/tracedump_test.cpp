// The trace-frame decoder against byte streams written from docs/formats/trace-frames.md:
// one line per record kind, resynchronisation after stray bytes and damaged frames, and
// frames split across reads.
#include "tracedump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes* b, uint16_t v) {
  b->push_back(static_cast<uint8_t>(v));
  b->push_back(static_cast<uint8_t>(v >> 8));
}
void put32(Bytes* b, uint32_t v) {
  put16(b, static_cast<uint16_t>(v));
  put16(b, static_cast<uint16_t>(v >> 16));
}

// A record: header (R, transmitter, receiver, operation) then the fields.
Bytes record(uint16_t tx, uint16_t rx, uint16_t op, const Bytes& fields) {
  Bytes r;
  put16(&r, static_cast<uint16_t>(8 + fields.size()));
  put16(&r, tx);
  put16(&r, rx);
  put16(&r, op);
  r.insert(r.end(), fields.begin(), fields.end());
  return r;
}

Bytes frame(const Bytes& payload) {
  Bytes f = {0xAA, 0xC2};
  put16(&f, static_cast<uint16_t>(payload.size()));
  f.insert(f.end(), payload.begin(), payload.end());
  uint8_t sum = 0;
  for (size_t i = 1; i < f.size(); ++i) sum = static_cast<uint8_t>(sum + f[i]);
  f.push_back(static_cast<uint8_t>(-sum));
  return f;
}

Bytes with_state(Bytes r, uint32_t state) {
  put32(&r, state);
  return r;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<std::string> decode(const Bytes& bytes, size_t chunk = 0) {
  TdDecoder d;
  std::vector<std::string> lines;
  if (chunk == 0) chunk = bytes.size();
  for (size_t i = 0; i < bytes.size(); i += chunk) {
    td_feed(&d, bytes.data() + i, std::min(chunk, bytes.size() - i), &lines);
  }
  td_finish(&d, &lines);
  return lines;
}

Bytes text_fields(uint32_t time, const std::string& text) {
  Bytes f;
  put32(&f, time);
  f.push_back(255);
  f.push_back(0);  // empty text; the text is the data
  f.insert(f.end(), text.begin(), text.end());
  return f;
}

// A boot as the phone traces it, then its fatal dump.
const Bytes kSaturation = {0xAA, 0xC2, 0x08, 0x00, 0x08, 0x00, 0x42, 0x00, 0x47, 0x00, 0x3B, 0x42, 0x28};

TEST(TraceDump, DecodesEveryRecordKindOfABootAndAFatalDump) {
  Bytes sys;
  put32(&sys, 9);
  sys.insert(sys.end(), {2, 0});
  put16(&sys, 0x0009);
  put16(&sys, 0x0013);
  put16(&sys, 0x1377);
  sys.insert(sys.end(), {0xB8, 0xB9});
  Bytes timer;
  put32(&timer, 10);
  put32(&timer, 0x0042C516);
  Bytes error;
  put32(&error, 0);
  error.insert(error.end(), {10, 0, 1, 0});
  put32(&error, 0x47110815);
  Bytes queued;  // the message frame: time 0, kind 0x34, the 12-byte message
  put32(&queued, 0);
  queued.push_back(0x34);
  put16(&queued, 12);
  put16(&queued, 0x0009);
  put16(&queued, 0x0020);
  put16(&queued, 0x7770);
  put32(&queued, 0);
  Bytes soft;
  put32(&soft, 0x38000207);
  put32(&soft, 0);
  put32(&soft, 1);
  put32(&soft, 0);
  const Bytes stream = cat({
      frame(record(0x0042, 0x0047, 0xC508, {})),
      frame(with_state(record(0x0005, 0x0047, 0x4248, text_fields(123, "boot 1")), 0xFFFFFFFF)),
      frame(with_state(record(0x0042, 0x0047, 0x4240, sys), 0x00001234)),
      frame(with_state(record(0x0042, 0x0047, 0x4258, timer), 0xFFFFFFFF)),
      frame(record(0x0042, 0x0047, 0x4271, soft)),
      kSaturation,
      frame(with_state(record(0x0042, 0x0047, 0x4250, error), 0xFFFFFFFF)),
      frame(record(0x0042, 0x0047, 0x4248, queued)),
      Bytes{0xBD},
  });
  const std::vector<std::string> want = {
      "TRA_SEQ_INIT_ON_TRACER_REQ 0x0042 -> 0x0047",
      "t=123 APPL index=5 \"boot 1\"",
      "t=9 MSG receipt level=2 0x0009 -> 0x0013 op=0x1377 body=b8b9 state=0x00001234",
      "t=10 TIMER id=0x0042c516",
      "TRA_SOFT_INFO_CNF software=0x38000207 factory=0x00000001",
      "SATURATION records lost here",
      "t=0 ERROR fatal code=0x47110815 flag=10",
      "t=0 QUEUED len=12 0x0009 -> 0x0020 op=0x7770 body=00000000",
      "stray bytes (1): bd",
  };
  EXPECT_EQ(decode(stream), want);
  EXPECT_EQ(decode(stream, 1), want) << "the same, byte by byte as from a serial line";
  EXPECT_EQ(decode(stream, 7), want);
}

TEST(TraceDump, ResynchronisesAfterAHalfWrittenAndADamagedFrame) {
  Bytes half = frame(with_state(record(0x0005, 0x0047, 0x4248, text_fields(1, "cut")), 0xFFFFFFFF));
  half[0] = 0x0A;   // still being written when the dump was taken
  half.resize(10);  // and cut short
  Bytes damaged = frame(with_state(record(0x0005, 0x0047, 0x4248, text_fields(2, "bad")), 0xFFFFFFFF));
  damaged[15] ^= 0x40;
  const Bytes good = frame(with_state(record(0x0005, 0x0047, 0x4248, text_fields(3, "good")), 0xFFFFFFFF));
  const std::vector<std::string> lines = decode(cat({half, damaged, good}));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "stray bytes (10): 0ac21500110005004700");
  EXPECT_EQ(lines[1], "bad frame: checksum (length 21)");
  EXPECT_EQ(lines[2].substr(0, 13), "stray bytes (");
  EXPECT_EQ(lines[3], "t=3 APPL index=5 \"good\"");
}

TEST(TraceDump, FunctionTraceAndCommandsFromThePc) {
  Bytes fct;
  put32(&fct, 7);
  fct.push_back(3);
  put32(&fct, 0x00030001);
  for (uint16_t len : {3, 0, 0, 0}) {
    put16(&fct, len);
    for (uint16_t i = 0; i < len; ++i) fct.push_back(static_cast<uint8_t>(i + 1));
  }
  const Bytes stream = cat({
      frame(with_state(record(0x0042, 0x0047, 0x4248, fct), 0xFFFFFFFF)),
      frame(record(0x0000, 0x0042, 0x4200, {19, 0, 0, 2, 0, 0})),
  });
  const std::vector<std::string> want = {
      "t=7 FUNC app=3 fn=1 [010203] [] [] []",
      "TRA_SYS_ON_REQ 0x0000 -> 0x0042 fields=130000020000",
  };
  EXPECT_EQ(decode(stream), want);
}

}  // namespace
