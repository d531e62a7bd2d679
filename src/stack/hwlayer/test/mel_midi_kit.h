// Small MIDI and XMF files made for the tests of the melody process's readers.
#pragma once

#include <string>
#include <vector>

#include "base/types.h"

namespace melk {

using Bytes = std::vector<u8>;

inline void Be(Bytes& b, u32 v, u32 n) {
  for (u32 i = 0; i < n; ++i) b.push_back(static_cast<u8>(v >> (8 * (n - 1 - i))));
}
inline Bytes Vlq(u32 v) {
  Bytes out{static_cast<u8>(v & 0x7F)};
  while ((v >>= 7) != 0) out.insert(out.begin(), static_cast<u8>(0x80 | (v & 0x7F)));
  return out;
}
inline void Append(Bytes& a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); }

// A track of notes: each {delta before, length, tempo change before it (0: none)}.
struct Note {
  u32 delta;
  u32 length;
  u32 tempo;
};
inline Bytes Track(const std::vector<Note>& notes, u32 tail = 0) {
  Bytes t;
  for (const Note& n : notes) {
    if (n.tempo != 0) {
      Append(t, Vlq(n.delta));
      t.insert(t.end(), {0xFF, 0x51, 0x03, static_cast<u8>(n.tempo >> 16), static_cast<u8>(n.tempo >> 8), static_cast<u8>(n.tempo)});
      Append(t, Vlq(0));
    } else {
      Append(t, Vlq(n.delta));
    }
    t.insert(t.end(), {0x90, 60, 100});
    Append(t, Vlq(n.length));
    t.insert(t.end(), {60, 0});  // running status
  }
  Append(t, Vlq(tail));
  t.insert(t.end(), {0xFF, 0x2F, 0x00});
  return t;
}
inline Bytes Smf(u16 format, u16 division, const std::vector<Bytes>& tracks) {
  Bytes f{'M', 'T', 'h', 'd'};
  Be(f, 6, 4);
  Be(f, format, 2);
  Be(f, static_cast<u32>(tracks.size()), 2);
  Be(f, division, 2);
  for (const Bytes& t : tracks) {
    f.insert(f.end(), {'M', 'T', 'r', 'k'});
    Be(f, static_cast<u32>(t.size()), 4);
    Append(f, t);
  }
  return f;
}

// A node: its length field counts itself; header = length, items, header length, metadata
// length 0, unpackers length 0, reference 1 (in-line).
inline Bytes Node(u32 items, const Bytes& contents) {
  for (u32 guess = 1; guess < 5; ++guess) {
    Bytes rest = Vlq(items);
    const u32 fixed = static_cast<u32>(rest.size()) + 3;  // metadata, unpackers, reference
    for (u32 hl_guess = 1; hl_guess < 3; ++hl_guess) {
      const u32 header = guess + fixed + hl_guess;
      const u32 total = header + static_cast<u32>(contents.size());
      if (Vlq(total).size() != guess || Vlq(header).size() != hl_guess) continue;
      Bytes n = Vlq(total);
      Append(n, rest);
      Append(n, Vlq(header));
      n.insert(n.end(), {0, 0, 1});
      Append(n, contents);
      return n;
    }
  }
  return {};
}
// An XMF file (version 1.00) whose tree is a folder holding a file node with `smf`, and a
// sound bank node when `dls` is not empty.
inline Bytes Xmf(const Bytes& smf, const Bytes& dls = {}) {
  Bytes children = Node(0, smf);
  if (!dls.empty()) Append(children, Node(0, dls));
  const Bytes tree = Node(dls.empty() ? 1 : 2, children);
  for (u32 guess = 10; guess < 20; ++guess) {
    Bytes h{'X', 'M', 'F', '_', '1', '.', '0', '0'};
    const u32 total = guess + static_cast<u32>(tree.size());
    Append(h, Vlq(total));
    Append(h, Vlq(0));
    Append(h, Vlq(guess));
    Append(h, Vlq(total));
    if (h.size() != guess) continue;
    Append(h, tree);
    return h;
  }
  return {};
}
inline Bytes Dls(u32 body) {
  Bytes d{'R', 'I', 'F', 'F', static_cast<u8>(body + 4), static_cast<u8>((body + 4) >> 8), 0, 0, 'D', 'L', 'S', ' '};
  d.resize(d.size() + body, 0x11);
  return d;
}

}  // namespace melk
