// GSMTAP header encoding and decoding (see gsmtap/gsmtap.h).
#include "gsmtap/gsmtap.h"

#include <cstring>

u32 gsmtap_encode(const GsmtapHeader& h, const u8* payload, u32 payload_len, u8* out, u32 cap) {
  const u32 total = GSMTAP_HEADER_BYTES + payload_len;
  if (cap < total) return 0;
  const u16 arfcn = static_cast<u16>((h.arfcn & GSMTAP_ARFCN_MASK) | (h.uplink ? GSMTAP_ARFCN_UPLINK : 0) |
                                     (h.pcs ? GSMTAP_ARFCN_PCS : 0));
  out[0] = GSMTAP_VERSION;
  out[1] = GSMTAP_HEADER_BYTES / 4;
  out[2] = h.type;
  out[3] = h.timeslot;
  out[4] = static_cast<u8>(arfcn >> 8);
  out[5] = static_cast<u8>(arfcn);
  out[6] = static_cast<u8>(h.signal_dbm);
  out[7] = static_cast<u8>(h.snr_db);
  out[8] = static_cast<u8>(h.frame_number >> 24);
  out[9] = static_cast<u8>(h.frame_number >> 16);
  out[10] = static_cast<u8>(h.frame_number >> 8);
  out[11] = static_cast<u8>(h.frame_number);
  out[12] = h.sub_type;
  out[13] = h.antenna;
  out[14] = h.sub_slot;
  out[15] = 0;
  if (payload_len > 0) std::memcpy(out + GSMTAP_HEADER_BYTES, payload, payload_len);
  return total;
}

const char* gsmtap_result_name(GsmtapResult result) {
  switch (result) {
    case GSMTAP_OK: return "ok";
    case GSMTAP_TOO_SHORT: return "too short";
    case GSMTAP_BAD_VERSION: return "not version 2";
    case GSMTAP_BAD_LENGTH: return "header length below 16 bytes";
  }
  return "?";
}

GsmtapResult gsmtap_decode(const u8* b, u32 len, GsmtapHeader* h, const u8** payload, u32* payload_len) {
  if (len < GSMTAP_HEADER_BYTES) return GSMTAP_TOO_SHORT;
  if (b[0] != GSMTAP_VERSION) return GSMTAP_BAD_VERSION;
  const u32 header_len = 4u * b[1];
  if (header_len < GSMTAP_HEADER_BYTES) return GSMTAP_BAD_LENGTH;
  if (len < header_len) return GSMTAP_TOO_SHORT;
  const u16 arfcn = static_cast<u16>(b[4] << 8 | b[5]);
  h->type = b[2];
  h->timeslot = b[3];
  h->arfcn = arfcn & GSMTAP_ARFCN_MASK;
  h->uplink = (arfcn & GSMTAP_ARFCN_UPLINK) != 0;
  h->pcs = (arfcn & GSMTAP_ARFCN_PCS) != 0;
  h->signal_dbm = static_cast<s8>(b[6]);
  h->snr_db = static_cast<s8>(b[7]);
  h->frame_number = static_cast<u32>(b[8]) << 24 | static_cast<u32>(b[9]) << 16 | static_cast<u32>(b[10]) << 8 | b[11];
  h->sub_type = b[12];
  h->antenna = b[13];
  h->sub_slot = b[14];
  *payload = b + header_len;
  *payload_len = len - header_len;
  return GSMTAP_OK;
}
