// GEA coprocessor model (base 0x50309000): the feeding sequence of the GPRS ciphering
// unit, checked; its keystream is a stand-in (see chip/cipher_backend.h).
//
// Registers (16-bit accesses; datOut also 8-bit): datIn takes an input halfword (the unit
// is busy for GEAC_NS_PER_INPUT after each, stat bit 0 clear meanwhile); datOut gives the
// next output (halfword, or its low byte); stat bit 0 ready; con the phase code (bits
// 0..3, odd codes) and the variant (bit 4: 0 GEA1, 1 GEA2).
//
// The feeding sequence the unit expects, v being the variant bit: con 0; con v+1, the
// two halves of key word 0; con v+3, the low half of key word 1; con v+1, the halves of
// key words 2 and 3; eight clocking inputs (GEA2 four more, con v+3, two more); con v+5,
// four inputs (GEA2 two more, con v+15, one more); con v+7, one input. Then the keystream
// phases: con v+9 (bytes up to a word boundary), con v+11 (halfwords and a last byte),
// and con 0 at the end. The model checks the initialisation when the first keystream phase
// begins (geac_model_feed_ok); an output read before it is a mis-feed too.
//
// Left out: the GEA1 and GEA2 keystreams themselves (no public description exists).
#include <cstdio>
#include <string>
#include <vector>

#include "chip/cipher.h"
#include "chip/cipher_backend.h"
#include "chip/model_util.h"
#include "platform/bus.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

struct Geac {
  u32 con = 0;
  bool busy = false;
  u16 counter = 0;
  bool keystream = false;  // a keystream phase has begun
  bool feed_ok = false;
  std::vector<std::string> tokens;
  VtimeEventId event = 0;
};

Geac g_geac;

// The initialisation tokens of a variant (up to the first keystream phase).
std::vector<std::string> expected_init(u32 v) {
  auto con = [](u32 code) {
    char b[8];
    std::snprintf(b, sizeof b, "C%02X", code);
    return std::string(b);
  };
  std::vector<std::string> t = {con(v + 1), "W", "W", con(v + 3), "W", con(v + 1), "W", "W", "W", "W"};
  for (int i = 0; i < 8; ++i) t.push_back("W");
  if (v != 0) {
    for (int i = 0; i < 4; ++i) t.push_back("W");
    t.push_back(con(v + 3));
    t.push_back("W");
    t.push_back("W");
  }
  t.push_back(con(v + 5));
  for (int i = 0; i < 4; ++i) t.push_back("W");
  if (v != 0) {
    t.push_back("W");
    t.push_back("W");
    t.push_back(con(v + 15));
    t.push_back("W");
  }
  t.push_back(con(v + 7));
  t.push_back("W");
  return t;
}

void ready(void*) {
  g_geac.event = 0;
  g_geac.busy = false;
}

void token(const std::string& t) { g_geac.tokens.push_back(t); }

void set_con(u32 value) {
  Geac& g = g_geac;
  value &= 0x1F;
  if (value == 0) {
    if (g.con != 0) {  // the end of a frame
      token("C00");
      g.keystream = false;
    }
    g.con = 0;
    return;
  }
  if (g.con == 0 && !g.keystream) {
    g.tokens.clear();  // a new frame's initialisation
    g.feed_ok = false;
  }
  char b[8];
  std::snprintf(b, sizeof b, "C%02X", value);
  token(b);
  const u32 phase = value & 0x0F;
  if ((phase == 9 || phase == 11) && !g.keystream) {
    g.keystream = true;
    std::vector<std::string> init(g.tokens.begin(), g.tokens.end() - 1);
    g.feed_ok = init == expected_init(value & 0x10);
    if (!g.feed_ok) machine_log("geac", "feeding sequence does not match variant %u", (value >> 4) & 1);
  }
  g.con = value;
}

u32 geac_read(void*, u32 offset, u32 width) {
  Geac& g = g_geac;
  switch (offset) {
    case GEAC_REG_STAT: return g.busy ? 0 : GEAC_STAT_READY;
    case GEAC_REG_CON: return g.con;
    case GEAC_REG_DAT_OUT: {
      if (width > 2) chip_bad_access("geac", "read", offset, width);
      token(width == 1 ? "R8" : "R16");
      if (!g.keystream) {
        g.feed_ok = false;
        machine_log("geac", "output read before the keystream phases");
      }
      ++g.counter;
      return width == 1 ? (g.counter & 0xFFu) : g.counter;
    }
    default: chip_bad_access("geac", "read", offset, width);
  }
}

void geac_write(void*, u32 offset, u32 value, u32 width) {
  Geac& g = g_geac;
  switch (offset) {
    case GEAC_REG_CON: set_con(value); break;
    case GEAC_REG_DAT_IN:
      if (width != 2) chip_bad_access("geac", "write", offset, width);
      if (g.busy) {
        g.feed_ok = false;
        machine_log("geac", "input written while the unit is busy");
      }
      token("W");
      g.busy = true;
      g.event = vtime_schedule_in(GEAC_NS_PER_INPUT, ready, nullptr, "geac");
      break;
    default: chip_bad_access("geac", "write", offset, width);
  }
}

const BusDeviceOps kGeacOps = {geac_read, geac_write};

void geac_reset(void*) { g_geac = Geac{}; }

}  // namespace

void geac_model_install() {
  bus_map(GEAC_MODEL_BASE, 0x1000, &kGeacOps, nullptr, "geac");
  machine_add_reset_hook(geac_reset, nullptr);
}

std::string geac_model_transcript() {
  std::string s;
  for (const std::string& t : g_geac.tokens) s += (s.empty() ? "" : " ") + t;
  return s;
}

bool geac_model_feed_ok() { return g_geac.feed_ok; }
