// iMelody to MIDI conversion: the header parse's causes, tempi, notes, rests, the repeat
// block bounded by the buffer, and the notes outside the MIDI range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hwlayer/mel_imelody.h"

namespace {

std::string Imy(const std::string& body) { return "BEGIN:IMELODY\r\nVERSION:1.2\r\nFORMAT:CLASS1.0\r\n" + body + "END:IMELODY\r\n"; }

struct Converted {
  u8 result;
  std::vector<u8> bytes;
};
Converted Convert(const std::string& text, u32 capacity = HMEL_IMY_MIDI_BUFFER) {
  std::vector<u8> buf(capacity + 16, 0xEE);
  u32 size = capacity;
  const u8 r = hmel5_0ImyToMidi(reinterpret_cast<const u8*>(text.data()), static_cast<u32>(text.size()), buf.data(), &size);
  for (u32 i = capacity; i < buf.size(); ++i) EXPECT_EQ(buf[i], 0xEE) << "written past the capacity at " << i;
  buf.resize(size);
  return {r, buf};
}

// The track's events after the eight opening ones: {delta, status, data1, data2}.
struct Ev {
  u32 delta;
  u8 status, a, b;
};
std::vector<Ev> Events(const std::vector<u8>& f) {
  std::vector<Ev> out;
  size_t i = 22;
  while (i < f.size()) {
    u32 d = 0;
    while (f[i] & 0x80) d = d << 7 | (f[i++] & 0x7F);
    d = d << 7 | f[i++];
    const u8 st = f[i++];
    if (st == 0xF0) {
      i += 1 + f[i];
      out.push_back({d, st, 0, 0});
    } else if (st == 0xFF) {
      const u8 type = f[i];
      const u8 len = f[i + 1];
      out.push_back({d, st, type, len});
      i += 2 + len;
    } else if ((st & 0xF0) == 0xC0) {
      out.push_back({d, st, f[i], 0});
      i += 1;
    } else {
      out.push_back({d, st, f[i], f[i + 1]});
      i += 2;
    }
  }
  return out;
}
u32 Tempo(const std::vector<u8>& f) { return static_cast<u32>(f[22 + 8 + 4] << 16 | f[22 + 8 + 5] << 8 | f[22 + 8 + 6]); }
// Note-on events with velocity > 0 after the opening: {note, delta}.
std::vector<std::pair<u8, u32>> NotesOn(const std::vector<u8>& f) {
  std::vector<std::pair<u8, u32>> out;
  const std::vector<Ev> ev = Events(f);
  for (size_t i = 8; i < ev.size(); ++i) {
    if (ev[i].status == 0x90 && ev[i].b != 0) out.emplace_back(ev[i].a, ev[i].delta);
  }
  return out;
}

TEST(MelImelody, TheHeaderParseNamesEachCause) {
  struct Case {
    const char* text;
    s32 cause;
  };
  const Case cases[] = {
      {"NAME:x\r\nBEGIN:IMELODY\r\nMELODY:c4\r\nEND:IMELODY\r\n", IMY_NOT_IMELODY},
      {"BEGIN:IMELODY x\r\nMELODY:c4\r\nEND:IMELODY\r\n", IMY_NOT_IMELODY},
      {"BEGIN:  IMELODY  \r\nMELODY:c4\r\nEND:IMELODY\r\n", IMY_OK},
      {"BEGIN:IMELODY\r\nFORMAT:IMELODY1.0\r\nMELODY:c4\r\n", IMY_BAD_FORMAT},
      {"BEGIN:IMELODY\r\nFORMAT:CLASS2.0\r\nMELODY:c4\r\n", IMY_UNSUPPORTED},
      {"BEGIN:IMELODY\r\nFORMAT:\r\nMELODY:c4\r\n", IMY_OK},
      {"BEGIN:IMELODY\r\nNAME:tune\r\nEND:IMELODY\r\n", IMY_NO_MELODY},
      {"BEGIN:IMELODY\r\nEND:IMELODY\r\nMELODY:c4\r\n", IMY_NO_MELODY},  // nothing after END is read
      {"BEGIN:IMELODY\r\nMELODY:   \r\nEND:IMELODY\r\n", IMY_EMPTY_MELODY},
      {"", IMY_NO_MELODY},
      {"BEGIN:IMELODY\r\nAVERYLONGFIELDNAMEOFMORETHANFORTYCHARACTERSXX:1\r\nMELODY:c4\r\n", IMY_NOT_IMELODY},
  };
  for (const Case& c : cases) {
    TImy imy{};
    const std::string t = c.text;
    EXPECT_EQ(ParseImyData(reinterpret_cast<const u8*>(t.data()), static_cast<u32>(t.size()), &imy), c.cause) << t;
  }
}

TEST(MelImelody, TheBeatGivesTheTempoAndTheContinuationLineBelongsToTheMelody) {
  const std::pair<const char*, u32> beats[] = {{"10", 2400000}, {"1000", 66666}, {"0", 500000}, {"120", 500000}, {"25", 2400000}};
  for (const auto& [beat, tempo] : beats) {
    const Converted c = Convert(Imy(std::string("BEAT:") + beat + "\r\nMELODY:c4\r\n"));
    ASSERT_EQ(c.result, 0) << beat;
    EXPECT_EQ(Tempo(c.bytes), tempo) << "BEAT " << beat;
  }
  const Converted c = Convert(Imy("MELODY:c4\r\n a4\r\n"));
  EXPECT_EQ(NotesOn(c.bytes).size(), 2u) << "a line that begins with a space continues the value";
}

TEST(MelImelody, NotesRestsAndWordsBecomeEvents) {
  struct Case {
    const char* melody;
    std::vector<std::pair<u8, u32>> notes;  // note, delta at its note-on
  };
  const Case cases[] = {
      {"c4", {{72, 0}}},
      {"a4", {{81, 0}}},
      {"*0&c4", {{23, 0}}},
      {"#f3*5g2", {{78, 0}, {91, 96 / 20}}},
      {"r2r3c4", {{72, 96}}},
      {"c2.r3;c2", {{72, 0}, {72, 288 / 20 + 96 - 32}}},
      {"b2backonb3", {{83, 0}, {83, 192 / 20}}},
      {"*8#g4c4", {{72, 48}}},  // beyond 127: kept as a rest, never written
  };
  for (const Case& c : cases) {
    const Converted out = Convert(Imy(std::string("MELODY:") + c.melody + "\r\n"));
    ASSERT_EQ(out.result, 0) << c.melody;
    EXPECT_EQ(NotesOn(out.bytes), c.notes) << c.melody;
    for (const Ev& e : Events(out.bytes)) {
      if (e.status < 0xF0) {
        EXPECT_LT(e.a, 0x80) << c.melody << ": a data byte above 127";
      }
    }
  }
  // Words: one event each at delta 0.
  const Converted w = Convert(Imy("MELODY:ledonvibeoffbackoffV+V-V12\r\n"));
  const std::vector<Ev> ev = Events(w.bytes);
  ASSERT_GE(ev.size(), 15u);
  const u8 expect[][3] = {{0x99, 0x60, 0x7F}, {0x9F, 0x30, 0x00}, {0x99, 0x61, 0x00}, {0xB0, 7, 68}, {0xB0, 7, 59}, {0xB0, 7, 102}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(ev[8 + i].status, expect[i][0]);
    EXPECT_EQ(ev[8 + i].a, expect[i][1]);
    EXPECT_EQ(ev[8 + i].b, expect[i][2]) << "event " << i;
  }
}

TEST(MelImelody, RepeatBlocksAreBoundedByTheBuffer) {
  struct Case {
    const char* melody;
    u32 capacity;
    size_t notes;   // note-ons written; 0: the count is checked against the space
    u8 result;
  };
  const Case cases[] = {
      {"(c4@2)", 1536, 3, 0},
      {"(c4d4@1)e4", 1536, 5, 0},
      {"(c4@0)", 1536, 0, 0},
      {"(c4@60000)", 1536, 0, 0},
      {"(c4@0)", 200, 0, 0},
      {"c4", 13, 0, 1},
      {"c4", 20, 0, 1},
      {"c4c4c4c4c4c4c4c4c4c4", 60, 0, 1},
  };
  for (const Case& c : cases) {
    const Converted out = Convert(Imy(std::string("MELODY:") + c.melody + "\r\n"), c.capacity);
    EXPECT_EQ(out.result, c.result) << c.melody << " in " << c.capacity;
    EXPECT_LE(out.bytes.size(), c.capacity);
    if (c.result != 0) continue;
    const u32 track = static_cast<u32>(out.bytes[18] << 24 | out.bytes[19] << 16 | out.bytes[20] << 8 | out.bytes[21]);
    EXPECT_EQ(track + 22, out.bytes.size()) << "the track length matches what was written";
    if (c.notes != 0) {
      EXPECT_EQ(NotesOn(out.bytes).size(), c.notes) << c.melody;
    } else {
      // Filled: one more repetition (8 bytes: note-on and note-off, each at a one-byte
      // delta) would not fit.
      EXPECT_GT(out.bytes.size() + 8, c.capacity) << c.melody << " fills " << out.bytes.size() << " of " << c.capacity;
    }
  }
  // Sizes written before a failure are counted.
  EXPECT_EQ(Convert(Imy("MELODY:c4\r\n"), 13).bytes.size(), 0u);
  EXPECT_EQ(Convert(Imy("MELODY:c4\r\n"), 20).bytes.size(), 14u);
  EXPECT_EQ(Convert("NAME:x\r\n").bytes.size(), 0u);
}

TEST(MelImelody, TheSharedBufferIsClearedAndTheResultSaysWhetherItWorked) {
  const std::string good = Imy("MELODY:c4d4e4\r\n");
  u32 size = 0;
  u8 ok = 0;
  const u8* p = hmel5_21GetMidiDataFromImy(reinterpret_cast<const u8*>(good.data()), static_cast<u32>(good.size()), &size, &ok);
  EXPECT_EQ(ok, 1);
  const u32 first = size;
  const std::string bad = "BEGIN:IMELODY\r\n";
  p = hmel5_21GetMidiDataFromImy(reinterpret_cast<const u8*>(bad.data()), static_cast<u32>(bad.size()), &size, &ok);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(size, 0u);
  for (u32 i = 0; i < first; ++i) ASSERT_EQ(p[i], 0) << "the previous file is gone at " << i;
}

}  // namespace
