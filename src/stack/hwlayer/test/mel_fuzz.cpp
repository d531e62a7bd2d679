// libFuzzer target for the melody data readers that take outside input: the iMelody
// converter (header parse and translator, into buffers of every capacity), the size walk
// over MIDI chunks, the XMF reader and the playing-time walk. The first byte picks the
// reader; the rest is the data, exactly as long as given, so that AddressSanitizer sees any
// read past its end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/gaudio_midi.h"
#include "hwlayer/mel_imelody.h"
#include "hwlayer/mel_midi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const u8 pick = data[0];
  std::vector<u8> input(data + 1, data + size);
  const u32 n = static_cast<u32>(input.size());
  switch (pick % 4) {
    case 0: {
      const u32 capacity = pick < 128 ? HMEL_IMY_MIDI_BUFFER : pick;  // small capacities too
      std::vector<u8> out(capacity);
      u32 written = capacity;
      const u8 r = hmel5_0ImyToMidi(input.data(), n, out.data(), &written);
      if (written > capacity) std::abort();
      if (r == 0 && (written < 22 || std::memcmp(out.data(), "MThd", 4) != 0)) std::abort();
      break;
    }
    case 1: {
      const u32 s = hmel6_45MultiPolySize(input.data(), 0, n);
      if (s > n) std::abort();
      (void)hmel6_44SupportedMultipolyMelodyCheck(input.data(), n);
      break;
    }
    case 2: {
      t_mfp_Result r{};
      if (mfp1_0ParseFile(0, input.data(), n, &r) == GAUDIO_MIDI_OK) {
        if (r.p_SmfPtr < input.data() || r.p_SmfPtr + r.v_SmfSize > input.data() + n) std::abort();
        if (r.p_DlsPtr != nullptr && (r.p_DlsPtr < input.data() || r.p_DlsPtr + r.v_DlsSize > input.data() + n)) std::abort();
      }
      (void)hmel8_18SWMidiGetTotalPlayTime(input.data(), 0, n);
      break;
    }
    default: {
      u32 ms = 0;
      (void)gaudio6_0MidiDuration(input.data(), n, &ms);
      break;
    }
  }
  return 0;
}
