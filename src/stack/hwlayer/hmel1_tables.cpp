// The melody tables of the image: the note lists of the built-in tones, ring tones and
// vibration patterns, which identifier plays which list on which organ, and the tone
// generator's frequency pairs by note.
//
// A note list is a run of 32-bit words (hmel_state.h builds them): a note (0x80, note 1
// to 109, length in ms), a rest (length in ms), a repeat block's closing word (0xFE, R more
// times, words back to the block's first word), the end of a pass (0xFE 0xFF, words back;
// 0 the start) and the end of the list (0xFF000000). Frequencies are phase steps of the
// generator's 8 kHz oscillator, f x 65,536 / 8,000, rounded.
#include "hmel_state.h"

namespace {

// ---- note lists -----------------------------------------------------------------------------------
// Ring tones (infinite): an arpeggio whose last two notes repeat once more, then a pause.
constexpr u32 k_RingArpeggio[] = {HMEL_NOTE(37, 150), HMEL_NOTE(41, 150), HMEL_NOTE(44, 150), HMEL_NOTE(49, 150),
                                  HMEL_REPEAT(1, 2), HMEL_REST(400), HMEL_PASS(0)};
constexpr u32 k_RingTrill[] = {HMEL_NOTE(45, 80), HMEL_NOTE(47, 80), HMEL_REPEAT(7, 2), HMEL_REST(1000), HMEL_PASS(0)};
// A finite tune with a block nested in another: the inner pair sounds 2 x 3 = 6 times.
constexpr u32 k_NestedTune[] = {HMEL_NOTE(25, 100), HMEL_NOTE(29, 100), HMEL_NOTE(32, 100), HMEL_REPEAT(1, 2),
                                HMEL_NOTE(37, 100), HMEL_REPEAT(2, 5), HMEL_END};
// Two notes heard four times (three more after the first).
constexpr u32 k_FourTimes[] = {HMEL_NOTE(49, 100), HMEL_NOTE(53, 100), HMEL_REPEAT(3, 2), HMEL_END};
// Key tones (finite).
constexpr u32 k_KeyBeep[] = {HMEL_NOTE(49, 60), HMEL_END};
constexpr u32 k_KeyClick[] = {HMEL_NOTE(61, 20), HMEL_END};
constexpr u32 k_ErrorBeep[] = {HMEL_NOTE(25, 200), HMEL_END};
// Digit key tones: the DTMF pair of the digit for 120 ms, then 60 ms of silence.
#define HMEL_DIGIT(d) constexpr u32 k_Digit##d[] = {HMEL_NOTE(HMEL_DTMF_NOTE + d, 120), HMEL_REST(60), HMEL_END};
HMEL_DIGIT(0) HMEL_DIGIT(1) HMEL_DIGIT(2) HMEL_DIGIT(3) HMEL_DIGIT(4) HMEL_DIGIT(5)
HMEL_DIGIT(6) HMEL_DIGIT(7) HMEL_DIGIT(8) HMEL_DIGIT(9) HMEL_DIGIT(10) HMEL_DIGIT(11)
#undef HMEL_DIGIT
// Call-progress tones (infinite): dial tone, ring-back, busy, congestion.
constexpr u32 k_DialTone[] = {HMEL_NOTE(74, 2000), HMEL_PASS(0)};
constexpr u32 k_Ringback[] = {HMEL_NOTE(75, 1000), HMEL_REST(3000), HMEL_PASS(0)};
constexpr u32 k_Busy[] = {HMEL_NOTE(76, 500), HMEL_REST(500), HMEL_PASS(0)};
constexpr u32 k_Congestion[] = {HMEL_NOTE(77, 250), HMEL_REST(250), HMEL_PASS(0)};
// Alert tones (finite).
constexpr u32 k_SmsAlert[] = {HMEL_NOTE(49, 100), HMEL_REST(50), HMEL_NOTE(53, 100), HMEL_REST(50), HMEL_NOTE(56, 200), HMEL_END};
constexpr u32 k_LowBattery[] = {HMEL_NOTE(37, 150), HMEL_NOTE(32, 300), HMEL_END};
// Vibration patterns: infinite on 500 / off 500; on 1000 / off 500; finite: two pulses.
constexpr u32 k_VibPulse[] = {HMEL_NOTE(1, 500), HMEL_REST(500), HMEL_PASS(0)};
constexpr u32 k_VibLong[] = {HMEL_NOTE(1, 1000), HMEL_REST(500), HMEL_PASS(0)};
constexpr u32 k_VibTwice[] = {HMEL_NOTE(1, 300), HMEL_REST(200), HMEL_NOTE(1, 300), HMEL_END};

struct Row {
  u16 id;
  const u32* list;
  u8 type;
  u8 organ;
};
constexpr Row k_Rows[] = {
    // ring tones
    {1, k_RingArpeggio, MEL_INFINITE, MEL_AUDIO_ORGAN},   {2, k_RingTrill, MEL_INFINITE, MEL_AUDIO_ORGAN},
    {3, k_RingArpeggio, MEL_INFINITE, MEL_AUDIO_ORGAN},   {4, k_RingTrill, MEL_INFINITE, MEL_AUDIO_ORGAN},
    {5, k_RingArpeggio, MEL_INFINITE, MEL_AUDIO_ORGAN},   {6, k_RingTrill, MEL_INFINITE, MEL_AUDIO_ORGAN},
    {7, k_RingArpeggio, MEL_INFINITE, MEL_AUDIO_ORGAN},   {8, k_RingTrill, MEL_INFINITE, MEL_AUDIO_ORGAN},
    {9, k_RingArpeggio, MEL_INFINITE, MEL_AUDIO_ORGAN},   {10, k_RingTrill, MEL_INFINITE, MEL_AUDIO_ORGAN},
    // vibration patterns
    {11, k_VibPulse, MEL_INFINITE, MEL_VIBRATOR_ORGAN},   {12, k_VibLong, MEL_INFINITE, MEL_VIBRATOR_ORGAN},
    {13, k_VibTwice, MEL_FINITE, MEL_VIBRATOR_ORGAN},
    // tunes and alerts
    {20, k_NestedTune, MEL_FINITE, MEL_AUDIO_ORGAN},      {21, k_FourTimes, MEL_FINITE, MEL_AUDIO_ORGAN},      {70, k_SmsAlert, MEL_FINITE, MEL_AUDIO_ORGAN},
    {71, k_LowBattery, MEL_FINITE, MEL_AUDIO_ORGAN},
    // key tones
    {76, k_KeyBeep, MEL_FINITE, MEL_AUDIO_ORGAN},         {77, k_KeyClick, MEL_FINITE, MEL_AUDIO_ORGAN},
    {78, k_KeyClick, MEL_FINITE, MEL_AUDIO_ORGAN},        {79, k_KeyClick, MEL_FINITE, MEL_AUDIO_ORGAN},
    {99, k_KeyBeep, MEL_FINITE, MEL_AUDIO_ORGAN},         {100, k_KeyBeep, MEL_FINITE, MEL_AUDIO_ORGAN},
    {108, k_KeyClick, MEL_FINITE, MEL_AUDIO_ORGAN},       {109, k_ErrorBeep, MEL_FINITE, MEL_AUDIO_ORGAN},
    // call progress
    {92, k_DialTone, MEL_INFINITE, MEL_AUDIO_ORGAN},      {93, k_Ringback, MEL_INFINITE, MEL_AUDIO_ORGAN},
    {94, k_Busy, MEL_INFINITE, MEL_AUDIO_ORGAN},          {95, k_Congestion, MEL_INFINITE, MEL_AUDIO_ORGAN},
    // digit key tones, two sets: 0 to 9, *, #
    {114, k_Digit0, MEL_FINITE, MEL_AUDIO_ORGAN},  {115, k_Digit1, MEL_FINITE, MEL_AUDIO_ORGAN},
    {116, k_Digit2, MEL_FINITE, MEL_AUDIO_ORGAN},  {117, k_Digit3, MEL_FINITE, MEL_AUDIO_ORGAN},
    {118, k_Digit4, MEL_FINITE, MEL_AUDIO_ORGAN},  {119, k_Digit5, MEL_FINITE, MEL_AUDIO_ORGAN},
    {120, k_Digit6, MEL_FINITE, MEL_AUDIO_ORGAN},  {121, k_Digit7, MEL_FINITE, MEL_AUDIO_ORGAN},
    {122, k_Digit8, MEL_FINITE, MEL_AUDIO_ORGAN},  {123, k_Digit9, MEL_FINITE, MEL_AUDIO_ORGAN},
    {124, k_Digit10, MEL_FINITE, MEL_AUDIO_ORGAN}, {125, k_Digit11, MEL_FINITE, MEL_AUDIO_ORGAN},
    {128, k_Digit0, MEL_FINITE, MEL_AUDIO_ORGAN},  {129, k_Digit1, MEL_FINITE, MEL_AUDIO_ORGAN},
    {130, k_Digit2, MEL_FINITE, MEL_AUDIO_ORGAN},  {131, k_Digit3, MEL_FINITE, MEL_AUDIO_ORGAN},
    {132, k_Digit4, MEL_FINITE, MEL_AUDIO_ORGAN},  {133, k_Digit5, MEL_FINITE, MEL_AUDIO_ORGAN},
    {134, k_Digit6, MEL_FINITE, MEL_AUDIO_ORGAN},  {135, k_Digit7, MEL_FINITE, MEL_AUDIO_ORGAN},
    {136, k_Digit8, MEL_FINITE, MEL_AUDIO_ORGAN},  {137, k_Digit9, MEL_FINITE, MEL_AUDIO_ORGAN},
    {138, k_Digit10, MEL_FINITE, MEL_AUDIO_ORGAN}, {139, k_Digit11, MEL_FINITE, MEL_AUDIO_ORGAN},
    {126, k_KeyBeep, MEL_FINITE, MEL_AUDIO_ORGAN},
};

// Identifiers without a row have no note list and the audio organ.
constexpr auto make_describer() {
  std::array<t_hmel_MelodyDescription, HMEL_NB_MELODIES> t{};
  for (auto& d : t) d = {nullptr, MEL_FINITE, MEL_AUDIO_ORGAN};
  for (const Row& r : k_Rows) t[r.id] = {r.list, r.type, r.organ};
  return t;
}

}  // namespace

const std::array<t_hmel_MelodyDescription, HMEL_NB_MELODIES> a_hmel_MelodyDescriber = make_describer();

// Notes 1 to 61: semitones from A2; 62 to 73: the DTMF pairs of the digits 0 to 9, * and #;
// 74 to 77: call-progress tones; 78 to 109: semitones from A1.
const t_hmel_NotesAudioFreq a_hmel_NotesAudioFreq[HMEL_NB_FREQUENCIES] = {
    {901, 0},  // 1 A2 110 Hz
    {955, 0},  // 2 A#2 117 Hz
    {1011, 0},  // 3 B2 123 Hz
    {1072, 0},  // 4 C3 131 Hz
    {1135, 0},  // 5 C#3 139 Hz
    {1203, 0},  // 6 D3 147 Hz
    {1274, 0},  // 7 D#3 156 Hz
    {1350, 0},  // 8 E3 165 Hz
    {1430, 0},  // 9 F3 175 Hz
    {1515, 0},  // 10 F#3 185 Hz
    {1606, 0},  // 11 G3 196 Hz
    {1701, 0},  // 12 G#3 208 Hz
    {1802, 0},  // 13 A3 220 Hz
    {1909, 0},  // 14 A#3 233 Hz
    {2023, 0},  // 15 B3 247 Hz
    {2143, 0},  // 16 C4 262 Hz
    {2271, 0},  // 17 C#4 277 Hz
    {2406, 0},  // 18 D4 294 Hz
    {2549, 0},  // 19 D#4 311 Hz
    {2700, 0},  // 20 E4 330 Hz
    {2861, 0},  // 21 F4 349 Hz
    {3031, 0},  // 22 F#4 370 Hz
    {3211, 0},  // 23 G4 392 Hz
    {3402, 0},  // 24 G#4 415 Hz
    {3604, 0},  // 25 A4 440 Hz
    {3819, 0},  // 26 A#4 466 Hz
    {4046, 0},  // 27 B4 494 Hz
    {4286, 0},  // 28 C5 523 Hz
    {4541, 0},  // 29 C#5 554 Hz
    {4811, 0},  // 30 D5 587 Hz
    {5098, 0},  // 31 D#5 622 Hz
    {5401, 0},  // 32 E5 659 Hz
    {5722, 0},  // 33 F5 698 Hz
    {6062, 0},  // 34 F#5 740 Hz
    {6422, 0},  // 35 G5 784 Hz
    {6804, 0},  // 36 G#5 831 Hz
    {7209, 0},  // 37 A5 880 Hz
    {7638, 0},  // 38 A#5 932 Hz
    {8092, 0},  // 39 B5 988 Hz
    {8573, 0},  // 40 C6 1047 Hz
    {9083, 0},  // 41 C#6 1109 Hz
    {9623, 0},  // 42 D6 1175 Hz
    {10195, 0},  // 43 D#6 1245 Hz
    {10801, 0},  // 44 E6 1319 Hz
    {11444, 0},  // 45 F6 1397 Hz
    {12124, 0},  // 46 F#6 1480 Hz
    {12845, 0},  // 47 G6 1568 Hz
    {13609, 0},  // 48 G#6 1661 Hz
    {14418, 0},  // 49 A6 1760 Hz
    {15275, 0},  // 50 A#6 1865 Hz
    {16184, 0},  // 51 B6 1976 Hz
    {17146, 0},  // 52 C7 2093 Hz
    {18165, 0},  // 53 C#7 2217 Hz
    {19246, 0},  // 54 D7 2349 Hz
    {20390, 0},  // 55 D#7 2489 Hz
    {21602, 0},  // 56 E7 2637 Hz
    {22887, 0},  // 57 F7 2794 Hz
    {24248, 0},  // 58 F#7 2960 Hz
    {25690, 0},  // 59 G7 3136 Hz
    {27217, 0},  // 60 G#7 3322 Hz
    {28836, 0},  // 61 A7 3520 Hz
    {7709, 10945},  // 62 DTMF 0: 941 + 1336 Hz
    {5710, 9904},  // 63 DTMF 1: 697 + 1209 Hz
    {5710, 10945},  // 64 DTMF 2: 697 + 1336 Hz
    {5710, 12100},  // 65 DTMF 3: 697 + 1477 Hz
    {6308, 9904},  // 66 DTMF 4: 770 + 1209 Hz
    {6308, 10945},  // 67 DTMF 5: 770 + 1336 Hz
    {6308, 12100},  // 68 DTMF 6: 770 + 1477 Hz
    {6980, 9904},  // 69 DTMF 7: 852 + 1209 Hz
    {6980, 10945},  // 70 DTMF 8: 852 + 1336 Hz
    {6980, 12100},  // 71 DTMF 9: 852 + 1477 Hz
    {7709, 9904},  // 72 DTMF *: 941 + 1209 Hz
    {7709, 12100},  // 73 DTMF #: 941 + 1477 Hz
    {2867, 3604},  // 74 dial tone: 350 + 440 Hz
    {3604, 3932},  // 75 ring-back: 440 + 480 Hz
    {3932, 5079},  // 76 busy: 480 + 620 Hz
    {3482, 0},  // 77 425 Hz: 425 Hz
    {451, 0},  // 78 A1 55 Hz
    {477, 0},  // 79 A#1 58 Hz
    {506, 0},  // 80 B1 62 Hz
    {536, 0},  // 81 C2 65 Hz
    {568, 0},  // 82 C#2 69 Hz
    {601, 0},  // 83 D2 73 Hz
    {637, 0},  // 84 D#2 78 Hz
    {675, 0},  // 85 E2 82 Hz
    {715, 0},  // 86 F2 87 Hz
    {758, 0},  // 87 F#2 92 Hz
    {803, 0},  // 88 G2 98 Hz
    {851, 0},  // 89 G#2 104 Hz
    {901, 0},  // 90 A2 110 Hz
    {955, 0},  // 91 A#2 117 Hz
    {1011, 0},  // 92 B2 123 Hz
    {1072, 0},  // 93 C3 131 Hz
    {1135, 0},  // 94 C#3 139 Hz
    {1203, 0},  // 95 D3 147 Hz
    {1274, 0},  // 96 D#3 156 Hz
    {1350, 0},  // 97 E3 165 Hz
    {1430, 0},  // 98 F3 175 Hz
    {1515, 0},  // 99 F#3 185 Hz
    {1606, 0},  // 100 G3 196 Hz
    {1701, 0},  // 101 G#3 208 Hz
    {1802, 0},  // 102 A3 220 Hz
    {1909, 0},  // 103 A#3 233 Hz
    {2023, 0},  // 104 B3 247 Hz
    {2143, 0},  // 105 C4 262 Hz
    {2271, 0},  // 106 C#4 277 Hz
    {2406, 0},  // 107 D4 294 Hz
    {2549, 0},  // 108 D#4 311 Hz
    {2700, 0},  // 109 E4 330 Hz
};
