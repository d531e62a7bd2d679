// iMelody to Standard MIDI File conversion (see hwlayer/mel_imelody.h).
//
// Three layers: a header parser that splits the text into named fields, a translator that
// walks the MELODY value note by note, and a writer of chunks and events. The translator
// runs twice over the same text: once to measure (each repeat block taken with exactly one
// repetition) and once to write, so that an endless or long repeat is cut to what fits.
// Users: the melody process (EMS melodies, playing-time queries). Load: one short text now
// and then; one conversion at a time into a static buffer.
#include "hwlayer/mel_imelody.h"

#include <cstring>

#include "hwlayer/mel.h"
#include "trace/trace.h"

namespace {

enum ImyField : u8 {
  F_BEGIN, F_VERSION, F_FORMAT, F_COPY, F_NAME, F_COMPOSER, F_BEAT, F_STYLE, F_VOLUME, F_MELODY, F_END, F_UNKNOWN,
};
constexpr const char* known_imy_fields[] = {"BEGIN", "VERSION", "FORMAT", "COPY", "NAME", "COMPOSER",
                                            "BEAT", "STYLE", "VOLUME", "MELODY", "END", "---UNKNOWN---"};
constexpr const char begin_fvalue[] = "IMELODY";
constexpr const char format_fvalue[] = "CLASS";
constexpr const char ledon_fvalue[] = "ledon";
constexpr const char ledoff_fvalue[] = "ledoff";
constexpr const char vibeon_fvalue[] = "vibeon";
constexpr const char vibeoff_fvalue[] = "vibeoff";
constexpr const char backlon_fvalue[] = "backon";
constexpr const char backloff_fvalue[] = "backoff";

constexpr u8 imy_note_val[7] = {9, 11, 0, 2, 4, 5, 7};          // a to g
constexpr u16 imy_dur_val[6] = {768, 384, 192, 96, 48, 24};    // ticks at 192 a quarter note
constexpr u8 gm_system_enable[7] = {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
constexpr u8 tempo_meta_evt[3] = {0xFF, 0x51, 0x03};
constexpr u8 eot_meta_evt[3] = {0xFF, 0x2F, 0x00};
constexpr u8 mthd_chunk_id[4] = {'M', 'T', 'h', 'd'};
constexpr u8 mtrk_chunk_id[4] = {'M', 'T', 'r', 'k'};
constexpr u32 kMaxNameLength = 40;
constexpr u32 kNumberCap = 1000000;  // numbers saturate here: no overflow on long digit runs

// Character classes: 0 other, 1 line end, 2 white.
u8 char_class(u8 c) {
  if (c == '\r' || c == '\n') return 1;
  if (c == ' ' || c == '\t') return 2;
  return 0;
}
u8 upper(u8 c) { return (c >= 'a' && c <= 'z') ? static_cast<u8>(c - 'a' + 'A') : c; }
bool digit(u8 c) { return c >= '0' && c <= '9'; }

// The first run of digits in [p, p + n); 0 when none.
u32 first_number(const u8* p, u32 n) {
  u32 i = 0;
  while (i < n && !digit(p[i])) ++i;
  u32 v = 0;
  while (i < n && digit(p[i])) {
    v = v * 10 + (p[i] - '0');
    if (v > kNumberCap) v = kNumberCap;
    ++i;
  }
  return v;
}
// The first character of [p, p + n) that is neither white nor a line end; 0 when none.
u8 first_solid(const u8* p, u32 n, u32* at) {
  for (u32 i = 0; i < n; ++i) {
    if (char_class(p[i]) == 0) {
      if (at != nullptr) *at = i;
      return p[i];
    }
  }
  return 0;
}
bool starts_with(const u8* p, u32 n, const char* word) {
  const u32 w = static_cast<u32>(std::strlen(word));
  return n >= w && std::memcmp(p, word, w) == 0;
}

// One completed field; IMY_OK or the cause that ends the parse.
s32 complete_field(const char* name, u32 name_len, const u8* value, u32 value_len, bool first, TImy* imy, bool* end) {
  u32 field = F_UNKNOWN;
  for (u32 f = 0; f < F_UNKNOWN; ++f) {
    if (std::strlen(known_imy_fields[f]) == name_len && std::memcmp(known_imy_fields[f], name, name_len) == 0) field = f;
  }
  if (first && field != F_BEGIN) return IMY_NOT_IMELODY;
  u32 at = 0;
  switch (field) {
    case F_BEGIN: {
      if (first_solid(value, value_len, &at) == 0 || !starts_with(value + at, value_len - at, begin_fvalue)) return IMY_NOT_IMELODY;
      const u32 rest = at + sizeof(begin_fvalue) - 1;
      if (first_solid(value + rest, value_len - rest, nullptr) != 0) return IMY_NOT_IMELODY;
      break;
    }
    case F_FORMAT: {
      if (first_solid(value, value_len, &at) == 0) break;  // an empty FORMAT is accepted
      if (!starts_with(value + at, value_len - at, format_fvalue)) return IMY_BAD_FORMAT;
      const u32 rest = at + sizeof(format_fvalue) - 1;
      if (first_number(value + rest, value_len - rest) != 1) return IMY_UNSUPPORTED;
      break;
    }
    case F_BEAT: {
      const u32 beat = first_number(value, value_len);
      if (beat != 0) imy->beat = static_cast<u16>(beat < 25 ? 25 : beat > 900 ? 900 : beat);
      break;
    }
    case F_STYLE: {
      const u8 c = first_solid(value, value_len, nullptr);
      if (c == 'S' || digit(c)) {
        const u32 style = first_number(value, value_len);
        if (style <= 2) imy->style = static_cast<u16>(style);
      }
      break;
    }
    case F_VOLUME: {
      const u8 c = first_solid(value, value_len, nullptr);
      if (c == 'V' || digit(c)) {
        const u32 volume = first_number(value, value_len);
        if (volume != 0) imy->volume = static_cast<u16>(volume > 15 ? 15 : volume);
      }
      break;
    }
    case F_MELODY:
      if (first_solid(value, value_len, nullptr) == 0) return IMY_EMPTY_MELODY;
      imy->melody_ptr = value;
      imy->melody_len = value_len;
      break;
    case F_END: *end = true; break;
    default: break;
  }
  return IMY_OK;
}

// ---- the writer ---------------------------------------------------------------------------------
struct MidiOut {
  u8* buf;           // null in the measuring pass
  u32 cap;           // bytes the writer may fill from buf
  u32 pos;           // bytes written (or counted)
  bool overflow;     // a write would have passed cap: nothing more is written
  bool repeating;    // bytes now produced belong to a repetition
  TImy* imy;
};
void put(MidiOut* o, const u8* bytes, u32 n) {
  if (o->repeating) o->imy->repeatb_size += n;
  else o->imy->mtrk_size += n;
  if (o->buf == nullptr) return;
  if (o->overflow || o->cap - o->pos < n) {
    o->overflow = true;
    return;
  }
  std::memcpy(o->buf + o->pos, bytes, n);
  o->pos += n;
}
void put_delta(MidiOut* o, u32 delta) {
  u8 tmp[5];
  u32 n = 0;
  tmp[n++] = static_cast<u8>(delta & 0x7F);
  while ((delta >>= 7) != 0) tmp[n++] = static_cast<u8>(0x80 | (delta & 0x7F));
  u8 out[5];
  for (u32 i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
  put(o, out, n);
}
void event(MidiOut* o, u32 delta, u8 a, u8 b, u8 c) {
  put_delta(o, delta);
  const u8 e[3] = {a, b, c};
  put(o, e, 3);
}
void event2(MidiOut* o, u8 a, u8 b) {
  put_delta(o, 0);
  const u8 e[2] = {a, b};
  put(o, e, 2);
}
void put_be(u8* p, u32 v, u32 n) {
  for (u32 i = 0; i < n; ++i) p[i] = static_cast<u8>(v >> (8 * (n - 1 - i)));
}

// The level 0 to 15 as a main-volume value 0 to 127.
u8 volume_value(u32 level) { return static_cast<u8>((level * 127 + 7) / 15); }

// ---- the translator -----------------------------------------------------------------------------
// A length digit and its modifier at `*i`; false when the character there is no digit 0 to 5.
bool read_length(const u8* m, u32 n, u32* i, u32* d) {
  if (*i >= n || m[*i] < '0' || m[*i] > '5') return false;
  *d = imy_dur_val[m[*i] - '0'];
  ++*i;
  if (*i < n) {
    const u32 x = *d;
    if (m[*i] == '.') {
      *d = x + x / 2;
      ++*i;
    } else if (m[*i] == ':') {
      *d = x + x / 2 + x / 4;
      ++*i;
    } else if (m[*i] == ';') {
      *d = x - x / 3;
      ++*i;
    }
  }
  return true;
}

// Walks the MELODY value; `measure` takes each repeat block with exactly one repetition.
void PutMTrkData(TImy* imy, MidiOut* o, bool measure) {
  const u8 tempo_value[3] = {static_cast<u8>((60000000u / imy->beat) >> 16), static_cast<u8>((60000000u / imy->beat) >> 8),
                             static_cast<u8>(60000000u / imy->beat)};
  put_delta(o, 0);
  put(o, gm_system_enable, sizeof gm_system_enable);
  put_delta(o, 0);
  put(o, tempo_meta_evt, sizeof tempo_meta_evt);
  put(o, tempo_value, 3);
  event2(o, 0xC0, 0x09);
  event(o, 0, 0xB0, 0x07, 0x7F);
  event2(o, 0xC9, 0x00);
  event(o, 0, 0xBF, 0x00, 0x06);
  event(o, 0, 0xBF, 0x20, 0x00);
  event2(o, 0xCF, 0x7C);

  const u8* m = imy->melody_ptr;
  const u32 n = imy->melody_len;
  u32 octave = 4;
  s32 accidental = 0;
  u32 rest = 0;        // pending rest (ticks)
  u32 silence = 0;     // pending silence of the last note (ticks)
  u32 volume = imy->volume;
  bool block_open = false;
  bool count_taken = false;
  u32 block_start = 0;
  u32 count = 0;
  u32 i = 0;
  while (i < n) {
    const u8 c = m[i];
    if (char_class(c) != 0) {
      ++i;
      continue;
    }
    if (c == '#' || c == '&') {
      accidental = c == '#' ? 1 : -1;
      ++i;
    } else if (c == '*') {
      ++i;
      if (i < n && m[i] >= '0' && m[i] <= '8') octave = m[i++] - '0';
    } else if (c >= 'a' && c <= 'g' && i + 1 < n && m[i + 1] >= '0' && m[i + 1] <= '5') {
      const u32 note = static_cast<u32>(imy_note_val[c - 'a'] + accidental + 12 * static_cast<s32>(octave) + 24) & 0xFF;
      accidental = 0;
      octave = 4;
      ++i;
      u32 d = 0;
      (void)read_length(m, n, &i, &d);
      const u32 quiet = imy->style == 0 ? d / 20 : imy->style == 2 ? d / 2 : 0;
      if (note > 127) {
        // Out of the MIDI data range: the note keeps its time as a rest and is not written.
        rest += d;
        continue;
      }
      event(o, rest + silence, 0x90, static_cast<u8>(note), 0x7F);
      rest = 0;
      event(o, d - quiet, 0x90, static_cast<u8>(note), 0x00);
      silence = quiet;
    } else if (c == 'r' && i + 1 < n && m[i + 1] >= '0' && m[i + 1] <= '5') {
      ++i;
      (void)read_length(m, n, &i, &rest);
    } else if (c == 'V') {
      ++i;
      if (i < n && (m[i] == '+' || m[i] == '-')) {
        if (m[i] == '+' && volume < 15) ++volume;
        if (m[i] == '-' && volume > 0) --volume;
        ++i;
      } else if (i < n && digit(m[i])) {
        u32 v = 0;
        while (i < n && digit(m[i])) {
          v = v * 10 + (m[i++] - '0');
          if (v > kNumberCap) v = kNumberCap;
        }
        volume = v > 15 ? 15 : v;
      } else {
        continue;
      }
      event(o, 0, 0xB0, 0x07, volume_value(volume));
    } else if (c == 'l' || c == 'v' || c == 'b') {
      struct Word {
        const char* text;
        u8 a, b, c;
      };
      static constexpr Word kWords[] = {
          {ledoff_fvalue, 0x99, 0x60, 0x00},   {ledon_fvalue, 0x99, 0x60, 0x7F},   {vibeoff_fvalue, 0x9F, 0x30, 0x00},
          {vibeon_fvalue, 0x9F, 0x30, 0x7F},   {backloff_fvalue, 0x99, 0x61, 0x00}, {backlon_fvalue, 0x99, 0x61, 0x7F},
      };
      bool matched = false;
      for (const Word& w : kWords) {
        if (w.text[0] == c && starts_with(m + i, n - i, w.text)) {
          event(o, 0, w.a, w.b, w.c);
          i += static_cast<u32>(std::strlen(w.text));
          matched = true;
          break;
        }
      }
      if (!matched) ++i;  // a letter that starts none of the words
    } else if (c == '(') {
      ++i;
      if (!block_open) {
        block_open = true;
        count_taken = false;
        count = 0;
        block_start = i;
      }
    } else if (c == '@') {
      ++i;
      if (block_open && i < n && digit(m[i])) {
        u32 v = 0;
        while (i < n && digit(m[i])) {
          v = v * 10 + (m[i++] - '0');
          if (v > kNumberCap) v = kNumberCap;
        }
        if (!count_taken) {
          count_taken = true;
          if (measure) count = 1;
          else count = (v == 0 || v > imy->max_repeatc) ? imy->max_repeatc : v;
        }
      }
    } else if (c == ')') {
      ++i;
      if (block_open) {
        if (count != 0) {
          --count;
          o->repeating = true;
          i = block_start;
        } else {
          block_open = false;
          o->repeating = false;
        }
      }
    } else {
      ++i;
    }
  }
  o->repeating = false;
  put_delta(o, rest + silence);
  put(o, eot_meta_evt, sizeof eot_meta_evt);
}

constexpr const char* kParseErrors[] = {"Not an iMelody file !", "Bad FORMAT Field !", "Unsupported Format !",
                                        "MELODY Field is absent !", "MELODY Field is empty !"};

u8 p_AudioOpenReqMsg2[HMEL_IMY_MIDI_BUFFER];

}  // namespace

s32 ParseImyData(const u8* text, u32 length, TImy* imy) {
  imy->melody_ptr = nullptr;
  imy->melody_len = 0;
  imy->beat = 120;
  imy->style = 0;
  imy->volume = 7;
  enum { NAME, SKIP, VALUE, EOL } state = NAME;
  char name[kMaxNameLength + 1];
  u32 name_len = 0;
  const u8* value = nullptr;
  u32 value_len = 0;
  bool first = true;
  bool end = false;
  bool melody = false;
  u32 i = 0;
  while (i < length && !end) {
    const u8 c = text[i];
    const u8 k = char_class(c);
    switch (state) {
      case NAME:
        if (k == 1) {
          state = SKIP;
        } else if (c == ':') {
          value = text + i + 1;
          value_len = 0;
          state = VALUE;
        } else {
          if (name_len == kMaxNameLength) return IMY_NOT_IMELODY;
          name[name_len++] = static_cast<char>(upper(c));
        }
        ++i;
        break;
      case SKIP:
        if (k != 1) {
          name_len = 0;
          name[name_len++] = static_cast<char>(upper(c));
          state = NAME;
        }
        ++i;
        break;
      case VALUE:
        ++value_len;
        if (k == 1) state = EOL;
        ++i;
        break;
      case EOL:
        if (k != 0) {
          ++value_len;
          if (k == 2) state = VALUE;
          ++i;
          break;
        }
        {
          const s32 r = complete_field(name, name_len, value, value_len, first, imy, &end);
          if (r != IMY_OK) return r;
          first = false;
          melody = melody || imy->melody_ptr != nullptr;
        }
        // This character starts the next name.
        name_len = 0;
        name[name_len++] = static_cast<char>(upper(c));
        state = NAME;
        ++i;
        break;
    }
  }
  if (!end && (state == VALUE || state == EOL)) {
    const s32 r = complete_field(name, name_len, value, value_len, first, imy, &end);
    if (r != IMY_OK) return r;
    melody = melody || imy->melody_ptr != nullptr;
  }
  return melody ? IMY_OK : IMY_NO_MELODY;
}

u8 hmel5_0ImyToMidi(const u8* text, u32 length, u8* buffer, u32* size) {
  const u32 capacity = *size;
  *size = 0;
  TImy imy{};
  const s32 parsed = ParseImyData(text, length, &imy);
  if (parsed != IMY_OK) {
    tra1_3trace(MEL_PROCESS, "iMelody parsing error");
    tra1_3trace(MEL_PROCESS, "%s", kParseErrors[-parsed - 1]);
    return 1;
  }
  tra1_3trace(MEL_PROCESS, "iMelody: beat %u, style %u, volume %u", imy.beat, imy.style, imy.volume);
  if (capacity < 14) {
    tra1_3trace(MEL_PROCESS, "Midi buffer too small for MThd Chunk !");
    return 1;
  }
  std::memcpy(buffer, mthd_chunk_id, 4);
  put_be(buffer + 4, 6, 4);
  put_be(buffer + 8, 0, 2);
  put_be(buffer + 10, 1, 2);
  put_be(buffer + 12, 192, 2);
  *size = 14;
  const u32 space = capacity - 14;
  if (space < 8) {
    tra1_3trace(MEL_PROCESS, "Midi buffer too small for MTrk Chunk Header !");
    return 1;
  }
  std::memcpy(buffer + 14, mtrk_chunk_id, 4);
  *size = 22;
  MidiOut o{nullptr, 0, 0, false, false, &imy};
  imy.mtrk_size = 0;
  imy.repeatb_size = 0;
  PutMTrkData(&imy, &o, true);
  if (space - 8 < imy.mtrk_size) {
    tra1_3trace(MEL_PROCESS, "space left = %u, mtrk_size = %u", unsigned(space), unsigned(imy.mtrk_size));
    return 1;
  }
  const u32 fit = imy.repeatb_size != 0 ? (space - 8 - imy.mtrk_size) / imy.repeatb_size : 0;
  imy.max_repeatc = static_cast<u16>(fit > 0xFFFF ? 0xFFFF : fit);
  o = MidiOut{buffer + 22, space - 8, 0, false, false, &imy};
  PutMTrkData(&imy, &o, false);
  put_be(buffer + 18, o.pos, 4);
  *size = 22 + o.pos;
  if (o.overflow) {
    // Cannot happen after the measuring pass; kept so that no file is ever cut silently.
    tra1_3trace(MEL_PROCESS, "iMelody: track cut at %u bytes", unsigned(o.pos));
    return 1;
  }
  return 0;
}

u8* hmel5_21GetMidiDataFromImy(const u8* text, u32 length, u32* size, u8* ok) {
  std::memset(p_AudioOpenReqMsg2, 0, sizeof p_AudioOpenReqMsg2);
  *size = sizeof p_AudioOpenReqMsg2;
  const u8 r = hmel5_0ImyToMidi(text, length, p_AudioOpenReqMsg2, size);
  if (ok != nullptr) *ok = r == 0 ? 1 : 0;
  return p_AudioOpenReqMsg2;
}
