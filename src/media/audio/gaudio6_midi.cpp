// MIDI file readers of the audio services (see audio/gaudio_midi.h): the playing time of a
// Standard MIDI File and the XMF reader. Users: the melody process (sizes, playing times,
// the file handed to a MIDI session). Load: one file per melody start or query.
#include "audio/gaudio_midi.h"

#include <cstring>

namespace {

// A bounded reader over [p, end).
struct Cursor {
  const u8* p;
  const u8* end;
  bool ok;
  u32 left() const { return static_cast<u32>(end - p); }
  u8 u8_() {
    if (p >= end) {
      ok = false;
      return 0;
    }
    return *p++;
  }
  u32 be(u32 n) {
    if (left() < n) {
      ok = false;
      p = end;
      return 0;
    }
    u32 v = 0;
    for (u32 i = 0; i < n; ++i) v = v << 8 | *p++;
    return v;
  }
  // A variable-length quantity of at most four bytes.
  u32 vlq() {
    u32 v = 0;
    for (u32 i = 0; i < 4; ++i) {
      const u8 b = u8_();
      if (!ok) return 0;
      v = v << 7 | (b & 0x7F);
      if ((b & 0x80) == 0) return v;
    }
    ok = false;
    return 0;
  }
  void skip(u32 n) {
    if (left() < n) {
      ok = false;
      p = end;
      return;
    }
    p += n;
  }
};

struct Tempo {
  u64 tick;
  u32 order;  // track, then position: the merged order of equal ticks
  u32 usq;    // microseconds a quarter note
};
constexpr u32 kMaxTempi = 512;

// Walks one track's events; its last tick into *end_tick, its tempo changes appended.
u8 walk_track(Cursor c, u64 base, u32 track, u64* end_tick, Tempo* tempi, u32* count) {
  u64 tick = base;
  u8 running = 0;
  u32 pos = 0;
  while (c.left() != 0) {
    tick += c.vlq();
    u8 status = c.u8_();
    if (!c.ok) return GAUDIO_MIDI_TRUNCATED;
    if (status < 0x80) {
      if (running == 0) return GAUDIO_MIDI_BAD_EVENT;
      --c.p;  // running status: this byte is the first data byte
      status = running;
    }
    if (status < 0xF0) {
      running = status;
      const u8 hi = status & 0xF0;
      c.skip(hi == 0xC0 || hi == 0xD0 ? 1 : 2);
    } else if (status == 0xF0 || status == 0xF7) {
      running = 0;
      c.skip(c.vlq());
    } else if (status == 0xFF) {
      running = 0;
      const u8 type = c.u8_();
      const u32 len = c.vlq();
      if (!c.ok || c.left() < len) return GAUDIO_MIDI_TRUNCATED;
      if (type == 0x51 && len == 3) {
        if (*count == kMaxTempi) return GAUDIO_MIDI_TOO_COMPLEX;
        tempi[(*count)++] = Tempo{tick, track << 20 | (pos & 0xFFFFF), static_cast<u32>(c.p[0] << 16 | c.p[1] << 8 | c.p[2])};
      }
      c.skip(len);
      if (type == 0x2F) break;
    } else {
      return GAUDIO_MIDI_BAD_EVENT;
    }
    if (!c.ok) return GAUDIO_MIDI_TRUNCATED;
    ++pos;
  }
  *end_tick = tick;
  return GAUDIO_MIDI_OK;
}

Tempo g_tempi[kMaxTempi];  // one reader at a time: the melody process's task

}  // namespace

u8 gaudio6_0MidiDuration(const u8* data, u32 size, u32* milliseconds) {
  *milliseconds = 0;
  if (data == nullptr || size < 14 || std::memcmp(data, "MThd", 4) != 0) return GAUDIO_MIDI_BAD_HEADER;
  Cursor c{data + 4, data + size, true};
  const u32 header_len = c.be(4);
  if (header_len < 6 || header_len > size - 8) return GAUDIO_MIDI_BAD_HEADER;
  const u32 format = c.be(2);
  const u32 tracks = c.be(2);
  const u32 division = c.be(2);
  if (format > 2 || division == 0) return GAUDIO_MIDI_BAD_HEADER;
  // Ticks a second for time-code divisions; 0 for ticks a quarter note.
  u32 smpte_rate = 0;
  if ((division & 0x8000) != 0) {
    const u32 fps = 256 - (division >> 8);
    smpte_rate = fps * (division & 0xFF);
    if (smpte_rate == 0) return GAUDIO_MIDI_BAD_HEADER;
  }
  c.p = data + 8 + header_len;
  u32 count = 0;
  u64 last = 0;
  for (u32 t = 0; t < tracks; ++t) {
    if (c.left() < 8) return GAUDIO_MIDI_TRUNCATED;
    const bool mtrk = std::memcmp(c.p, "MTrk", 4) == 0;
    c.skip(4);
    const u32 len = c.be(4);
    if (c.left() < len) return GAUDIO_MIDI_TRUNCATED;
    if (mtrk) {
      u64 end_tick = 0;
      const u64 base = format == 2 ? last : 0;
      const u8 r = walk_track(Cursor{c.p, c.p + len, true}, base, t, &end_tick, g_tempi, &count);
      if (r != GAUDIO_MIDI_OK) return r;
      if (end_tick > last) last = end_tick;
    }
    c.skip(len);
  }
  // Beyond this the sums below could pass 64 bits (no real file comes near: 2^38 ticks).
  if (last > (u64{1} << 38)) return GAUDIO_MIDI_TOO_COMPLEX;
  u64 us = 0;
  if (smpte_rate != 0) {
    us = last * 1000000 / smpte_rate;
  } else {
    // Tempo changes in merged order (tick, then track and position); 500,000 before the first.
    for (u32 i = 1; i < count; ++i) {
      const Tempo x = g_tempi[i];
      u32 j = i;
      while (j > 0 && (g_tempi[j - 1].tick > x.tick || (g_tempi[j - 1].tick == x.tick && g_tempi[j - 1].order > x.order))) {
        g_tempi[j] = g_tempi[j - 1];
        --j;
      }
      g_tempi[j] = x;
    }
    u64 at = 0;
    u32 usq = 500000;
    for (u32 i = 0; i < count && g_tempi[i].tick < last; ++i) {
      us += (g_tempi[i].tick - at) * usq / division;
      at = g_tempi[i].tick;
      usq = g_tempi[i].usq;
    }
    us += (last - at) * usq / division;
  }
  const u64 ms = us / 1000;
  *milliseconds = ms > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(ms);
  return GAUDIO_MIDI_OK;
}

// ---- XMF ----------------------------------------------------------------------------------------
namespace {

constexpr u32 kMaxDepth = 8;
constexpr u32 kMaxNodes = 256;

struct XmfWalk {
  const u8* data;
  u32 size;
  u32 nodes;
  t_mfp_Result* out;
};

// The resource [p, p + n) of a file node: a MIDI file or a sound bank.
void take_resource(XmfWalk* w, const u8* p, u32 n) {
  if (n >= 14 && std::memcmp(p, "MThd", 4) == 0 && w->out->p_SmfPtr == nullptr) {
    w->out->p_SmfPtr = p;
    w->out->v_SmfSize = n;
  } else if (n >= 12 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "DLS ", 4) == 0 && w->out->p_DlsPtr == nullptr) {
    const u32 riff = 8u + (p[4] | p[5] << 8 | p[6] << 16 | static_cast<u32>(p[7]) << 24);
    if (riff >= 12 && riff <= n) {
      w->out->p_DlsPtr = p;
      w->out->v_DlsSize = riff;
    }
  }
}

// One node at `offset`; its children follow its header (in-line folder contents).
u8 walk_node(XmfWalk* w, u32 offset, u32 limit, u32 depth) {
  if (depth > kMaxDepth || ++w->nodes > kMaxNodes) return GAUDIO_MIDI_TOO_COMPLEX;
  if (offset >= limit) return GAUDIO_MIDI_TRUNCATED;
  Cursor c{w->data + offset, w->data + limit, true};
  const u32 node_len = c.vlq();
  const u32 items = c.vlq();
  const u32 header_len = c.vlq();
  if (!c.ok) return GAUDIO_MIDI_TRUNCATED;
  if (node_len > limit - offset || header_len > node_len || header_len < static_cast<u32>(c.p - (w->data + offset))) {
    return GAUDIO_MIDI_TRUNCATED;
  }
  const u32 node_end = offset + node_len;
  c.end = w->data + offset + header_len;
  c.skip(c.vlq());                   // metadata
  const u32 unpackers = c.vlq();
  c.skip(unpackers);
  const u32 ref = c.vlq();
  if (!c.ok) return GAUDIO_MIDI_TRUNCATED;
  if (items == 0) {
    if (unpackers != 0) return GAUDIO_MIDI_OK;  // packed contents: not taken
    if (ref == 1) {
      take_resource(w, w->data + offset + header_len, node_len - header_len);
    } else if (ref == 2) {
      const u32 at = c.vlq();
      if (!c.ok || at >= w->size) return GAUDIO_MIDI_TRUNCATED;
      take_resource(w, w->data + at, w->size - at);
    }
    return GAUDIO_MIDI_OK;
  }
  if (ref != 1) return GAUDIO_MIDI_OK;  // children elsewhere: not followed
  u32 child = offset + header_len;
  for (u32 i = 0; i < items; ++i) {
    if (child >= node_end) return GAUDIO_MIDI_TRUNCATED;
    Cursor l{w->data + child, w->data + node_end, true};
    const u32 len = l.vlq();
    if (!l.ok || len == 0 || len > node_end - child) return GAUDIO_MIDI_TRUNCATED;
    const u8 r = walk_node(w, child, child + len, depth + 1);
    if (r != GAUDIO_MIDI_OK) return r;
    child += len;
  }
  return GAUDIO_MIDI_OK;
}

// A MIDI file found by an in-file reference runs to the end of the data: cut it to its chunks.
u32 smf_chunks(const u8* p, u32 n) {
  if (n < 14) return 0;
  Cursor c{p + 4, p + n, true};
  const u32 header_len = c.be(4);
  if (header_len < 6 || header_len > n - 8) return 0;
  c.skip(2);
  const u32 tracks = c.be(2);
  u64 total = 8 + header_len;
  c.p = p + total;
  for (u32 t = 0; t < tracks; ++t) {
    if (c.left() < 8) return 0;
    c.skip(4);
    const u32 len = c.be(4);
    if (c.left() < len) return 0;
    c.skip(len);
    total += 8u + len;
  }
  return static_cast<u32>(total);
}

}  // namespace

u8 mfp1_0ParseFile(u8 mode, const u8* data, u32 size, t_mfp_Result* result) {
  *result = t_mfp_Result{nullptr, 0, nullptr, 0};
  if (mode != 0 || data == nullptr || size < 8 || std::memcmp(data, "XMF_", 4) != 0) return GAUDIO_MIDI_BAD_HEADER;
  Cursor c{data + 4, data + size, true};
  const bool v2 = std::memcmp(c.p, "2.00", 4) == 0;
  if (!v2 && std::memcmp(c.p, "1.00", 4) != 0) return GAUDIO_MIDI_BAD_HEADER;
  c.skip(4);
  if (v2) c.skip(8);  // file type and its revision
  const u32 file_len = c.vlq();
  c.skip(c.vlq());    // metadata types table
  const u32 tree_start = c.vlq();
  const u32 tree_end = c.vlq();
  if (!c.ok) return GAUDIO_MIDI_TRUNCATED;
  const u32 limit = file_len < size ? file_len : size;
  if (tree_start >= tree_end || tree_end > limit || tree_start < static_cast<u32>(c.p - data)) return GAUDIO_MIDI_TRUNCATED;
  XmfWalk w{data, limit, 0, result};
  const u8 r = walk_node(&w, tree_start, tree_end, 0);
  if (r != GAUDIO_MIDI_OK) {
    *result = t_mfp_Result{nullptr, 0, nullptr, 0};
    return r;
  }
  if (result->p_SmfPtr == nullptr) return GAUDIO_MIDI_NO_SMF;
  const u32 smf = smf_chunks(result->p_SmfPtr, result->v_SmfSize);
  if (smf == 0) {
    *result = t_mfp_Result{nullptr, 0, nullptr, 0};
    return GAUDIO_MIDI_NO_SMF;
  }
  result->v_SmfSize = smf;
  return GAUDIO_MIDI_OK;
}
