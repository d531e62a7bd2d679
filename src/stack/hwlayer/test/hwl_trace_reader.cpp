#include "hwl_trace_reader.h"

#include <cstdio>

#include "hwlayer/hwltra.h"

namespace {

// Values after the code, or -1 for an unknown code.
int values_of(u16 code) {
  if (code >= 0xC800 && code < 0xD000) return 1;    // DPRAM word written
  if (code >= 0xD000 && code < 0xD800) return 2;    // 32-bit DPRAM write
  if (code >= 0x8800 && code < 0x9000) return 1;    // DPRAM word read
  if (code >= 0xC000 && code < 0xC800) return 21;   // a burst's register words: count 20, words
  if (code >= 0x1226 && code <= 0x123C) return 1;   // interrupt entry
  if (code >= 0x0E26 && code <= 0x0E3C) return 1;   // interrupt exit
  if (code >= 0x0F00 && code <= 0x0F10) return 1;   // burst control or read, with the identifier
  if (code >= 0x0F11 && code <= 0x0F1B) return 0;   // block control or read
  if (code >= 0x0D0C && code <= 0x0D32) return 0;   // start of a control
  if (code >= 0x1100 && code <= 0x1132) return 0;   // end of an operation
  if (code >= 0x130F && code <= 0x131D) return code == 0x1311 ? 1 : 0;
  if (code >= 0x1780 && code <= 0x1783) return 2;   // DSP flags cleared
  if (code >= 0x16C0 && code <= 0x16C3) return 2;   // processor flags raised
  switch (code) {
    case 0x7807: return 8;
    case 0x0007: return 6;
    case 0x0813: return 4;
    case 0x1703: case 0x1702: case 0x1602: return 3;
    case 0x2852: case 0x2854: return 4;
    case 0x0403: case 0x1742: case 0x1A01: return 2;
    case 0x0E11: case 0x0E12: case 0x1211: case 0x1212: return 1;
    case 0x29A8: case 0x2925: case 0x295D: case 0x28E5: case 0x28D8: case 0x2A00: return 1;
    case 0x2990: case 0x2C03: case 0x2403: case 0x2407: case 0x9000: case 0x295A: case 0x0E0B: case 0x2898: return 2;
    case 0x29F9: case 0x0807: case 0x0808: case 0x0814: case 0x0E08: case 0x1208: case 0x0E09: case 0x1209:
    case 0x080D: case 0x080E: case 0x2981: case 0x2890: case 0x292A: case 0x29AA: case 0x0E0F: case 0x120F:
    case 0x2959: case 0x2958: case 0x080F: case 0x1A00: case 0x0810: case 0x2805: case 0x2999: case 0x29A1:
    case 0x28ED: case 0x28F5: case 0x28FD: case 0x0811: case 0x0812: case 0x2949: return 1;
    case 0x0815: case 0x0816: case 0x0817: case 0x0818: case 0x7C00: return 0;
    // The audio device and the voice service: an unknown request, a custom feature whose
    // reset bits were kept, a codec mode record, a TTY character, a speech-file silence
    // frame (FR, AMR, wide-band AMR).
    case 0x2A01: case 0x2A02: return 1;
    case 0x2A06: return 6;
    case 0x2B20: return 2;
    case 0x2A11: return 17;
    case 0x2A12: return 16;
    case 0x2A13: return 31;
    default: return -1;
  }
}

}  // namespace

std::vector<HwlRecord> hwl_ReadTrace(std::string* unknown) {
  const u16* base = reinterpret_cast<const u16*>(RAM_HWL_Base);
  const u32 end = static_cast<u32>(p_hwltra_BuffPtr - base);
  std::vector<HwlRecord> out;
  for (u32 i = 0; i < end;) {
    const u16 code = base[i];
    const int n = values_of(code);
    if (n < 0) {
      if (unknown != nullptr) {
        char text[64];
        std::snprintf(text, sizeof text, "unknown code 0x%04X at word %u", code, i);
        *unknown = text;
      }
      break;
    }
    HwlRecord r{code, {}, i};
    for (int k = 0; k < n && i + 1 + k < end; ++k) r.values.push_back(base[i + 1 + k]);
    out.push_back(r);
    i += 1 + static_cast<u32>(n);
  }
  return out;
}

std::vector<u16> hwl_Codes(const std::vector<HwlRecord>& records) {
  std::vector<u16> codes;
  for (const HwlRecord& r : records) codes.push_back(r.code);
  return codes;
}
