// Data coding schemes and language codes (see supervisor/upv_lib.h).
//
// A cell-broadcast or SMS data coding scheme octet (3GPP TS 23.038) decodes by its coding
// group, the high nibble:
//   0x0  GSM alphabet, the language in the low nibble (0x0F: none)
//   0x1  0x10 GSM alphabet, 0x11 UCS-2, each with the language in the text's first
//        characters; other values reserved
//   0x2  GSM alphabet, languages 0x20 Czech, 0x21 Hebrew, 0x22 Arabic, 0x23 Russian,
//        0x24 Icelandic; 0x25..0x2F reserved
//   0x3  reserved languages of the GSM alphabet
//   0x4..0x7  general data coding: bit 5 compressed, bit 4 class present (low two bits),
//        bits 2-3 the alphabet (GSM, 8-bit, UCS-2; the reserved 3 as GSM)
//   0x9  a message with a user data header: bits 2-3 the alphabet, bits 0-1 the class
//   0xE  defined by the WAP Forum: 8-bit data
//   0xF  bit 2 8-bit data (else GSM), the class in the low two bits (0: none)
//   0x8, 0xA..0xD  reserved: the GSM alphabet
// Language numbers are those of a_upv_TabComparLang, whose first fifteen numbers and 32
// (Czech) and 35 (Russian) equal the cell-broadcast codes.
#include "init/defense.h"
#include "supervisor/upv.h"
#include "upv_internal.h"

namespace {
constexpr u16 C(const char (&code)[3]) {
  return static_cast<u16>(static_cast<u8>(code[0]) << 8 | static_cast<u8>(code[1]));
}
}  // namespace

// Rows in the order of the searches (the first match counts).
const t_upv_LanguageRow a_upv_TabComparLang[UPV_NB_LANGUAGES] = {
    {C("DE"), 0}, {C("EN"), 1}, {C("IT"), 2}, {C("FR"), 3}, {C("ES"), 4}, {C("NL"), 5}, {C("SV"), 6},
    {C("DA"), 7}, {C("PT"), 8}, {C("FI"), 9}, {C("NO"), 10}, {C("EL"), 11}, {C("TR"), 12}, {C("HU"), 13},
    {C("PL"), 14}, {C("CS"), 32}, {C("AB"), 16}, {C("OM"), 17}, {C("AA"), 18}, {C("AF"), 19},
    {C("SQ"), 20}, {C("AM"), 21}, {C("AR"), 22}, {C("HY"), 23}, {C("AS"), 24}, {C("AY"), 25},
    {C("AZ"), 26}, {C("BA"), 27}, {C("EU"), 28}, {C("BN"), 29}, {C("DZ"), 30}, {C("BH"), 31},
    {C("BI"), 33}, {C("BR"), 34}, {C("BG"), 96}, {C("MY"), 36}, {C("BE"), 37}, {C("KM"), 38},
    {C("CA"), 39}, {C("ZH"), 41}, {C("CO"), 41}, {C("HR"), 42}, {C("EO"), 43}, {C("ET"), 44},
    {C("FO"), 45}, {C("FJ"), 46}, {C("FY"), 47}, {C("GL"), 48}, {C("KA"), 49}, {C("KL"), 50},
    {C("GN"), 51}, {C("GU"), 52}, {C("HA"), 53}, {C("IW"), 54}, {C("HI"), 55}, {C("IS"), 56},
    {C("IN"), 57}, {C("IA"), 58}, {C("IE"), 59}, {C("IK"), 60}, {C("GA"), 61}, {C("JA"), 62},
    {C("JV"), 63}, {C("KN"), 64}, {C("KS"), 65}, {C("KK"), 66}, {C("RW"), 67}, {C("KY"), 68},
    {C("RN"), 69}, {C("FO"), 70}, {C("KU"), 71}, {C("LO"), 72}, {C("LA"), 73}, {C("LV"), 74},
    {C("LN"), 75}, {C("LT"), 76}, {C("MK"), 77}, {C("MG"), 78}, {C("MS"), 79}, {C("ML"), 80},
    {C("MT"), 81}, {C("MI"), 82}, {C("MR"), 83}, {C("MO"), 84}, {C("MN"), 85}, {C("NA"), 86},
    {C("NE"), 87}, {C("OC"), 88}, {C("OR"), 89}, {C("PS"), 90}, {C("FA"), 91}, {C("PA"), 92},
    {C("QU"), 93}, {C("RM"), 94}, {C("RO"), 95}, {C("RU"), 35}, {C("SM"), 97}, {C("SG"), 98},
    {C("SA"), 99}, {C("GD"), 100}, {C("SR"), 101}, {C("SH"), 102}, {C("ST"), 103}, {C("TN"), 104},
    {C("SN"), 105}, {C("SD"), 106}, {C("SI"), 107}, {C("SS"), 108}, {C("SK"), 109}, {C("SL"), 110},
    {C("SO"), 111}, {C("SU"), 112}, {C("SW"), 113}, {C("TL"), 114}, {C("TG"), 115}, {C("TA"), 116},
    {C("TT"), 117}, {C("TE"), 118}, {C("TH"), 119}, {C("BO"), 120}, {C("TI"), 121}, {C("TO"), 122},
    {C("TS"), 123}, {C("TK"), 124}, {C("TW"), 125}, {C("UK"), 126}, {C("UR"), 127}, {C("UZ"), 128},
    {C("VI"), 129}, {C("V_"), 130}, {C("CY"), 131}, {C("WO"), 132}, {C("XH"), 133}, {C("JI"), 134},
    {C("YO"), 135}, {C("ZU"), 136},
};

namespace {

constexpr u32 UPV_ERR_LANGUAGE_NUMBER = 0x66005A01;

// The languages of coding group 2, by low nibble.
constexpr u16 a_upv_Group2Languages[] = {C("CS"), C("IW"), C("AR"), C("RU"), C("IS")};

u8 language_of(u16 code) {
  for (const t_upv_LanguageRow& row : a_upv_TabComparLang) {
    if (row.v_Code == code) return row.v_Language;
  }
  return UPV_LANGUAGE_NONE;
}

u8 alphabet_of(u8 bits) {  // bits 2-3 of a general data coding octet
  switch ((bits >> 2) & 3) {
    case 1: return UPV_ALPHABET_8BIT;
    case 2: return UPV_ALPHABET_UCS2;
    default: return UPV_ALPHABET_GSM;
  }
}

}  // namespace

void upv0_83DcsDecoding(u8 dcs, t_upv_DataCodingScheme* d) {
  d->v_Alphabet = UPV_ALPHABET_GSM;
  d->v_Class = UPV_CLASS_NONE;
  d->v_Language = UPV_LANGUAGE_NONE;
  d->v_Other_DCS_Info = 0;
  d->v_ISO639Language = UPV_SIM_LANGUAGE_NONE;
  const u8 low = dcs & 0x0F;
  switch (dcs >> 4) {
    case 0x0:
      if (low != 0x0F) d->v_Language = dcs;
      break;
    case 0x1:
      if (low == 0 || low == 1) d->v_Language = UPV_LANGUAGE_IN_TEXT;
      if (low == 1) d->v_Alphabet = UPV_ALPHABET_UCS2;
      break;
    case 0x2:
      if (low < sizeof a_upv_Group2Languages / sizeof a_upv_Group2Languages[0]) {
        d->v_Language = language_of(a_upv_Group2Languages[low]);
      }
      break;
    case 0x4: case 0x5: case 0x6: case 0x7:
      if ((dcs & 0x10) != 0) d->v_Class = dcs & 3;
      if ((dcs & 0x20) != 0) d->v_Other_DCS_Info = 1;
      d->v_Alphabet = alphabet_of(dcs);
      break;
    case 0x9:
      d->v_Alphabet = alphabet_of(dcs);
      d->v_Class = dcs & 3;
      break;
    case 0xE:
      d->v_Alphabet = UPV_ALPHABET_8BIT;
      d->v_Other_DCS_Info = 2;
      break;
    case 0xF:
      if ((dcs & 0x04) != 0) d->v_Alphabet = UPV_ALPHABET_8BIT;
      if ((dcs & 3) != 0) d->v_Class = dcs & 3;
      break;
    default:
      break;
  }
}

void upv0_102ConvertAlphabetToDcs(u8* dcs, u8 alphabet) {
  switch (alphabet) {
    case 0: *dcs = 0x0F; break;
    case 2: *dcs = 0x48; break;
    case 3: *dcs = 0x68; break;
    default: *dcs = 0x44; break;
  }
}

void upv0_91DecodLanguage(u16* sim_language, u8* user_language, u8 origin, u8 iso_case) {
  if (origin == 0) {
    u16 code = *sim_language;
    const u8 first = static_cast<u8>(code >> 8);
    if (first >= 'a' && first <= 'z') code = static_cast<u16>(code - 0x2020);
    *user_language = language_of(code);
    return;
  }
  for (const t_upv_LanguageRow& row : a_upv_TabComparLang) {
    if (row.v_Language == *user_language) {
      *sim_language = iso_case == 1 ? static_cast<u16>(row.v_Code + 0x2020) : row.v_Code;
      return;
    }
  }
  *sim_language = UPV_SIM_LANGUAGE_NONE;
  din3_0GeneralDefense(DIN_NON_FATAL, UPV_ERR_LANGUAGE_NUMBER, *user_language, 0);
}
