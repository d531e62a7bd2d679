// The audio device's codec on the companion chip: a nine-word mode record turned into
// register writes over the serial link (each word value << 6 | register), the microphone
// bias, and the delayed analog and gain sets that let the codec power up without clicks.
//
// Registers: 0x02 power (with the microphone bias), 0x30 receive mode, 0x31 receive gain,
// 0x33 transmit mode, 0x34 digital interface mode, 0x35 transmit slots, 0x36 receive slots,
// 0x37 DAC, 0x38 ADC. One write of the codec is on the link at a time (pending bit 0x80);
// the request queue waits for it.
#include <cstring>

#include "hwl_internal.h"
#include "hwlaud_state.h"
#include "hwlayer/hwlcsl.h"

u16 v_hwlaud_BaiMode = 0;
u16 v_hwlaud_BaiAnalogConfigDelay = 0;
u16 v_hwlaud_BaiGainConfigDelay = 0;

namespace {

constexpr u32 kErrTestWithPath = 0xEE06000C;
constexpr u32 kErrUnknownMode = 0xEE060004;

enum : u32 {
  REG_POWER = 0x02,
  REG_RX_MODE = 0x30,
  REG_RX_GAIN = 0x31,
  REG_TX_MODE = 0x33,
  REG_ADIF = 0x34,
  REG_TX_SLOT = 0x35,
  REG_RX_SLOT = 0x36,
  REG_DAC = 0x37,
  REG_ADC = 0x38,
};

// Slot masks on the IOM-2 frame by user slot (the receive tables equal the transmit ones).
constexpr u16 a_hwlaud_Bai8kHzAuTxSlotIom2[6] = {0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040};
constexpr u16 a_hwlaud_Bai16kHzAuTxSlotIom2[6] = {0x0082, 0x0104, 0x0208, 0x0410, 0x0820, 0x0041};
constexpr u16 a_hwlaud_Bai8kHzAuTxSlotIom2Stereo[6] = {0x0006, 0x000C, 0x0018, 0x0030, 0x0060, 0x00C0};
constexpr u16 a_hwlaud_Bai16kHzAuTxSlotIom2Stereo[6] = {0x0186, 0x030C, 0x0618, 0x0C30, 0x0861, 0x00C3};
constexpr u16 a_hwlaud_Bai32kHzAuTxSlotIom2[6] = {0x0492, 0x0924, 0x0249, 0x0492, 0x0924, 0x0249};
constexpr u16 a_hwlaud_Bai32kHzAuTxSlotIom2Stereo[6] = {0x0DB6, 0x0B6D, 0x06DB, 0x0DB6, 0x0B6D, 0x06DB};

struct Slots {
  u16 mono;
  u16 stereo;
  u16 mono32;
  u16 stereo32;
  u16 previous_stereo;  // the previous user slot's stereo word
};
Slots s_slots{};
u16 v_hwlaud_AdifInit = 0;

// The record last written, for the "nothing changed" check.
t_hwlaud_BaiSetMode s_last{};
u32 v_last_mode = 0xFFFF;

// The delayed sets.
u16 s_analog[2] = {};  // receive mode, transmit mode (0xFFFF: not sent)
u16 s_gain = 0;

// Serial-link requests of the codec (one on the link at a time; a second while a path is
// stopped is possible, hence a small ring).
constexpr u32 kRequests = 4;
constexpr u32 kWords = 12;
t_hwlcsl_IORB s_request[kRequests];
u32 s_words[kRequests][kWords];
u32 s_next = 0;
u16 s_adc_stereo = 0;

void when_done(t_hwlcsl_IORB*) {
  hwlaud_Clear(AUD_BAI_TRANSFER);
  hwlaud4_2TreatNextIorb();
}

struct Words {
  u32 w[kWords];
  u16 n = 0;
  void add(u32 reg, u32 value) {
    if (n < kWords) w[n++] = hwlcsl_Word(reg, value & 0xFFFu);
  }
};

void send(const Words& words) {
  if (words.n == 0) return;
  const u32 i = s_next;
  s_next = (s_next + 1) % kRequests;
  std::memcpy(s_words[i], words.w, words.n * sizeof(u32));
  s_request[i] = t_hwlcsl_IORB{when_done, s_words[i], 0, words.n, HWLCSL_WRITE, 3};
  hwlaud_Pend(AUD_BAI_TRANSFER);
  hwlcsl2_0Write(&s_request[i]);
}

u16 tx_slot_word(u16 adc) {
  const u32 freq = (adc >> 1) & 3u;
  const bool stereo = (adc & 1u) != 0;
  if (freq == 3) return stereo ? s_slots.stereo32 : s_slots.mono32;
  return stereo ? s_slots.stereo : s_slots.mono;
}

// The power-up without clicks: outputs off and the gain at rest now, the real receive (and
// transmit) mode one frame later, the real gain two frames later; the codec's user holds
// the audio path meanwhile.
void delayed(Words& w, const t_hwlaud_BaiSetMode* r, u16 tx_first, bool analog_tx) {
  w.add(REG_RX_MODE, r->v_AnalogRxControl & ~0xFFu);
  w.add(REG_TX_MODE, tx_first);
  w.add(REG_RX_GAIN, (r->v_AnalogRxGain & ~0x3CFu) | (0xC3u & 0x3CFu));
  w.add(REG_POWER, r->v_MicbiasAct | 0xFu);
  s_analog[0] = r->v_AnalogRxControl;
  s_analog[1] = analog_tx ? r->v_AnalogTxControl : 0xFFFF;
  s_gain = r->v_AnalogRxGain;
  v_hwlaud_BaiAnalogConfigDelay = 1;
  v_hwlaud_BaiGainConfigDelay = 2;
  hwlaud_Pend(AUD_BAI_ANALOG | AUD_BAI_GAIN);
  hwlaud7_17StartBaiAudioPath();
}

}  // namespace

void hwlaud6_0BaiSetMode(u32 mode, const t_hwlaud_BaiSetMode* record) {
  static const t_hwlaud_BaiSetMode kZero{};
  const t_hwlaud_BaiSetMode* r = record != nullptr && mode != 5 ? record : &kZero;
  hwl_Trace({0x2A06, static_cast<u16>(mode), r->v_AnalogRxControl, r->v_AnalogRxGain, r->v_AnalogTxControl, r->v_DacControl,
             r->v_AdcControl});
  if (mode > 7) {
    hwl_Fatal(kErrUnknownMode);
    return;
  }
  if (mode == 4 && v_hwlaud_AudioSemaphore > 0) {
    hwl_Fatal(kErrTestWithPath);
    return;
  }
  // A record that did not change is not written again; the off mode always is.
  if (mode != 5 && mode == v_last_mode && std::memcmp(r, &s_last, sizeof s_last) == 0) return;
  s_last = *r;
  v_last_mode = mode;
  hwlaud_Clear(AUD_BAI_ANALOG | AUD_BAI_GAIN);
  Words w;
  w.add(REG_ADIF, 8);
  s_adc_stereo = r->v_AdcControl & 1u;
  switch (mode) {
    case 0:
    case 7:
      if (v_hwlaud_AudioSemaphore > 0 && v_hwlaud_BaiMode == 0) {
        w.add(REG_POWER, r->v_MicbiasAct | 0xCu);
        w.add(REG_RX_MODE, r->v_AnalogRxControl);
        w.add(REG_RX_GAIN, r->v_AnalogRxGain);
        w.add(REG_TX_MODE, 0);
        w.add(REG_DAC, r->v_DacControl);
        w.add(REG_ADC, 0);
        w.add(REG_RX_SLOT, 0);
        w.add(REG_TX_SLOT, 0);
        w.add(REG_ADIF, 0x50);
      } else {
        delayed(w, r, 0, false);
      }
      break;
    case 1:
    case 6: {
      delayed(w, r, 0xC4, true);
      if ((r->v_AdcControl & 1u) != 0) {
        hwlaud_Pend(AUD_STEREO_TX);
      } else {
        hwlaud_Clear(AUD_STEREO_TX);
      }
      u16 tx = tx_slot_word(r->v_AdcControl);
      if (mode == 1 && (r->v_AdcControl & 1u) == 0 && (v_hwlaud_DspAudioParam & 1u) == 0 && (r->v_DacControl & 1u) != 0 &&
          ((r->v_AdcControl >> 1) & 3u) != 3) {
        tx = s_slots.previous_stereo;
      }
      w.add(REG_DAC, mode == 6 ? 0 : r->v_DacControl);
      w.add(REG_TX_SLOT, tx);
      w.add(REG_ADC, r->v_AdcControl);
      w.add(REG_RX_SLOT, mode == 6 ? 0 : ((r->v_DacControl & 1u) != 0 ? s_slots.stereo : s_slots.mono));
      w.add(REG_ADIF, v_hwlaud_AdifInit);
      break;
    }
    case 2:
      if (v_hwlaud_BaiMode != 2) {
        // As mode 0 (the transmit mode at 0 first); the loop's transmit mode is the write
        // that follows the receive mode in the delayed analog set, once the outputs are on.
        delayed(w, r, 0, true);
        s_analog[1] = static_cast<u16>(r->v_AnalogTxControl | 3u);
        if (hwlaud_Pending(AUD_ANALOG_LOOP_MUTED)) s_analog[0] = static_cast<u16>(s_analog[0] | 0xC0u);
      } else {
        w.add(REG_POWER, r->v_MicbiasAct | 0xFu);
        w.add(REG_RX_MODE, hwlaud_Pending(AUD_ANALOG_LOOP_MUTED) ? (r->v_AnalogRxControl | 0xC0u) : r->v_AnalogRxControl);
        w.add(REG_RX_GAIN, r->v_AnalogRxGain);
        w.add(REG_TX_MODE, r->v_AnalogTxControl | 3u);
      }
      w.add(REG_DAC, 0);
      w.add(REG_ADC, 0);
      w.add(REG_RX_SLOT, 0);
      w.add(REG_TX_SLOT, 0);
      w.add(REG_ADIF, 0);
      break;
    case 3:
      w.add(REG_POWER, r->v_MicbiasAct | 0xFu);
      w.add(REG_RX_MODE, r->v_AnalogRxControl);
      w.add(REG_RX_GAIN, r->v_AnalogRxGain);
      w.add(REG_TX_MODE, r->v_AnalogTxControl);
      w.add(REG_DAC, r->v_DacControl);
      w.add(REG_RX_SLOT, 0);
      w.add(REG_TX_SLOT, tx_slot_word(r->v_AdcControl));
      w.add(REG_ADC, r->v_AdcControl);
      w.add(REG_ADIF, v_hwlaud_AdifInit | 0x50u);
      break;
    case 4:
      hwlaud_Pend(AUD_BAI_TEST);
      w.add(REG_RX_MODE, r->v_AnalogRxControl);
      w.add(REG_RX_GAIN, r->v_AnalogRxGain);
      w.add(REG_TX_MODE, r->v_AnalogTxControl);
      w.add(REG_DAC, r->v_DacControl);
      w.add(REG_ADC, r->v_AdcControl);
      w.add(REG_POWER, r->v_MicbiasAct);
      w.add(REG_ADIF, r->v_DigitalControl + 0x10u);
      w.add(REG_TX_SLOT, r->v_AudioTxSlotSelect);
      w.add(REG_RX_SLOT, r->v_AudioRxSlotSelect);
      break;
    default:  // 5: off
      w.add(REG_RX_MODE, 0x100);
      w.add(REG_RX_GAIN, 0xC3);
      w.add(REG_POWER, 0);
      w.add(REG_RX_MODE, 0x100);
      w.add(REG_RX_GAIN, 0xC3);
      w.add(REG_TX_MODE, 0xC4);
      w.add(REG_DAC, 0);
      w.add(REG_ADC, 0);
      w.add(REG_RX_SLOT, 0);
      w.add(REG_TX_SLOT, 0);
      w.add(REG_ADIF, 8);
      break;
  }
  if (mode != 4) hwlaud_Clear(AUD_BAI_TEST);
  send(w);
  v_hwlaud_BaiMode = static_cast<u16>(mode);
}

void hwlaud6_2Micbias(u16 value) {
  Words w;
  w.add(REG_POWER, value | 0xFu);
  send(w);
}

void hwlaud6_4SendAnalogConfig() {
  Words w;
  w.add(REG_RX_MODE, s_analog[0]);
  if (s_analog[1] != 0xFFFF) w.add(REG_TX_MODE, s_analog[1]);
  send(w);
}

void hwlaud6_5SendGainConfig() {
  Words w;
  w.add(REG_RX_GAIN, s_gain);
  send(w);
}

void hwlaud6_3BaiGetMode(t_hwlaud_BaiGetMode* out) {
  if (out == nullptr) return;
  out->v_BaiMode = v_hwlaud_BaiMode;
  out->v_AdcStereoMode = static_cast<u8>(s_adc_stereo);
}

void hwlaud6_InitSlots(u16 iom2_config, u32 user_slot) {
  const u32 k = user_slot < 6 ? user_slot : 5;
  const bool wide = (iom2_config & 1u) != 0;
  s_slots.mono = wide ? a_hwlaud_Bai16kHzAuTxSlotIom2[k] : a_hwlaud_Bai8kHzAuTxSlotIom2[k];
  s_slots.stereo = wide ? a_hwlaud_Bai16kHzAuTxSlotIom2Stereo[k] : a_hwlaud_Bai8kHzAuTxSlotIom2Stereo[k];
  const u32 before = k == 0 ? 5 : k - 1;
  s_slots.previous_stereo = wide ? a_hwlaud_Bai16kHzAuTxSlotIom2Stereo[before] : a_hwlaud_Bai8kHzAuTxSlotIom2Stereo[before];
  s_slots.mono32 = a_hwlaud_Bai32kHzAuTxSlotIom2[k];
  s_slots.stereo32 = a_hwlaud_Bai32kHzAuTxSlotIom2Stereo[k];
  u16 adif = static_cast<u16>(iom2_config & ~0x27u);
  if ((iom2_config & 1u << 12) != 0) adif = static_cast<u16>(adif | 6u);
  if ((iom2_config & 1u << 11) == 0) adif = static_cast<u16>(adif | 1u);
  if ((iom2_config & 1u << 15) != 0) adif = static_cast<u16>(adif | 0x20u);
  v_hwlaud_AdifInit = static_cast<u16>((adif | 0x18u) & 0xFFFu);
}

void hwlaud6_InitData() {
  v_hwlaud_BaiMode = 0;
  v_hwlaud_BaiAnalogConfigDelay = 0;
  v_hwlaud_BaiGainConfigDelay = 0;
  s_slots = Slots{};
  v_hwlaud_AdifInit = 0;
  s_last = t_hwlaud_BaiSetMode{};
  v_last_mode = 0xFFFF;
  s_analog[0] = s_analog[1] = 0;
  s_gain = 0;
  std::memset(static_cast<void*>(s_request), 0, sizeof s_request);
  std::memset(s_words, 0, sizeof s_words);
  s_next = 0;
  s_adc_stereo = 0;
}
