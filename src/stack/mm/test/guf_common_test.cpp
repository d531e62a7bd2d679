// The shared layer-3 routines and the capability library: PLMN comparison with the home
// rules, the equivalent-PLMN list, IMEI and IMEISV, the codec list, the feature list's
// consistency, and the classmarks and capabilities as tshark (gsm_a) decodes them for
// configured bands, power classes, A5 algorithms (never A5/2) and multislot classes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mm/guf_common.h"
#include "mm/lint_cap.h"
#include "storage/param.h"
#include "test_support/temp_dir.h"

// The band indicator lives beside RR's frequency-list decoder, which this test does not link.
u8 v_lint_BandIndicator;

// The customer options of the user interface's core: option 18 (no 850 and 1900 bands) as
// the test sets it, every other option off.
namespace {
u8 g_option18;
}
u8 lkoem26_CommonBinaryCheckOption(u16 option) { return option == 18 ? g_option18 : 0; }

namespace {

std::vector<u8> plmn(const char* mcc, const char* mnc) {
  const u8 m3 = mnc[2] != '\0' ? u8(mnc[2] - '0') : 0x0F;
  return {u8((mcc[1] - '0') << 4 | (mcc[0] - '0')), u8(m3 << 4 | (mcc[2] - '0')), u8((mnc[1] - '0') << 4 | (mnc[0] - '0'))};
}

TEST(GufCommon, PlmnsCompareWithTheHomeNetworkRules) {
  struct Case {
    std::vector<u8> a, b;
    bool same;
  };
  const Case cases[] = {
      {plmn("310", "26"), plmn("310", "260"), true},   // North America: a two-digit MNC is xx0
      {plmn("310", "26"), plmn("310", "265"), false},
      {plmn("316", "26"), plmn("316", "260"), true},
      {plmn("234", "15"), plmn("234", "155"), true},   // elsewhere the third digit is not compared
      {plmn("234", "155"), plmn("234", "15"), false},  // a three-digit A must match
      {plmn("234", "15"), plmn("235", "15"), false},
      {plmn("234", "15"), plmn("234", "16"), false},
  };
  for (const Case& k : cases) EXPECT_EQ(guf5_20IsSamePlmn(k.a.data(), k.b.data()), k.same);
  // guf5_13CmpPlmn: the digit rules only for the home PLMN.
  const u8 imsi[] = {2, 3, 4, 1, 5, 0, 1, 2};
  u8 home[3];
  guf5_5StHomePlmn(imsi, home);
  EXPECT_EQ(std::vector<u8>(home, home + 3), plmn("234", "15"));
  EXPECT_TRUE(guf5_13CmpPlmn(plmn("234", "15").data(), plmn("234", "159").data()));
  EXPECT_FALSE(guf5_13CmpPlmn(plmn("234", "16").data(), plmn("234", "169").data()));
  EXPECT_TRUE(guf5_4IsHomePlmn(plmn("234", "15").data()));
  t_EquivalentPLMN list{};
  list.v_ListLength = 2;
  std::memcpy(list.a_Plmn[0], plmn("262", "01").data(), 3);
  std::memcpy(list.a_Plmn[1], plmn("262", "02").data(), 3);
  std::memcpy(list.a_Plmn[2], plmn("262", "03").data(), 3);  // beyond the length
  EXPECT_TRUE(guf5_14IsEquivalentPlmn(&list, plmn("262", "02").data()));
  EXPECT_FALSE(guf5_14IsEquivalentPlmn(&list, plmn("262", "03").data()));
}

void write_block(t_hee_BlockNameId id, u32 offset, const std::vector<u8>& bytes) {
  const t_hee_BlockName* e = pmg_BlockEntry(id);
  ASSERT_NE(e, nullptr);
  std::vector<u8> image(e->v_BlockLength);
  std::memcpy(image.data(), hfd2_30ReadBlockNameInRamImage(id), image.size());
  std::memcpy(image.data() + offset, bytes.data(), bytes.size());
  ASSERT_EQ(pmg03_02WriteBlocknameInRam(id, image.data()), 1u);
}

std::vector<u8> le32(u32 v) { return {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)}; }

class Capabilities : public testing::Test {
 protected:
  void SetUp() override {
    for (u8 s : {1, 7, 15, 22, 24}) pmg03_00SetDefaultValueInRam(s);
    lint01_00ResetCache();
    v_lint_BandIndicator = 0;
    v_lint_FreqBandInUse = LINT_BAND_EGSM;
    v_lint_MSCRelease = 1;
    v_lint_SGSNRelease = 1;
  }
  // Bands (the settings word's bits), power classes (eight nibbles), A5 bits, multislot
  // classes and the feature list.
  void configure(u32 bands, u32 classes, u8 a5, u8 gprsClass, u8 egprsClass, u32 features) {
    write_block(0x0F00, 160, le32(bands));
    write_block(0x1800, 84, le32(classes));
    write_block(0x1800, 216, {a5});
    write_block(0x1800, 220, {0x03});  // GEA/1 and GEA/2
    write_block(0x1600, 8, le32(u32(gprsClass) << 6 | u32(egprsClass) << 1));
    write_block(0x1600, 12, le32(features));
    lint01_00ResetCache();
  }
};

TEST_F(Capabilities, ImeiAndImeisvAreMobileIdentities) {
  write_block(0x0100, 8, {0x35, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12});
  u8 id[10] = {};
  ASSERT_EQ(guf5_1ReadImei(id, GUF_IDENTITY_IMEI), 9);
  EXPECT_EQ(std::vector<u8>(id, id + 9), (std::vector<u8>{8, 0x3A, 0x15, 0x32, 0x54, 0x76, 0x98, 0x10, 0x02}))
      << "odd, type 2, the check digit sent as 0";
  ASSERT_EQ(guf5_1ReadImei(id, GUF_IDENTITY_IMEISV), 10);
  EXPECT_EQ(std::vector<u8>(id, id + 10), (std::vector<u8>{9, 0x33, 0x15, 0x32, 0x54, 0x76, 0x98, 0x10, 0x02, 0xF7}))
      << "even, type 3, software version 07";
  EXPECT_EQ(guf5_1ReadImei(id, 1), 0);
}

TEST_F(Capabilities, TheCodecListAndTheBandWord) {
  struct Case {
    u32 list;
    u8 flags;
    bool supported;
  };
  const Case cases[] = {
      {0x910, GUF_CODEC_HR1, true},     // FR, HR, end
      {0x920, GUF_CODEC_HR1, false},    // FR, EFR, end
      {0x94520, GUF_CODEC_AMR_HR, true},
      {0x19, GUF_CODEC_HR1, false},     // ends at once: nothing after the 9 counts
  };
  for (const Case& k : cases) {
    write_block(0x0704, 0, le32(k.list));
    EXPECT_EQ(guf5_17IsCodecSupported(k.flags), k.supported) << std::hex << k.list;
  }
  write_block(0x0F00, 160, le32(0x20000 | 0x10000 | 0x100000 | 0x80000));
  EXPECT_EQ(guf5_7ReadBandCapability(), 0x01 | 0x04 | 0x08 | 0x10) << "DCS, E-GSM, PCS, 850 in the word's order";
  g_option18 = 1;
  EXPECT_EQ(guf5_7ReadBandCapability(), 0x01 | 0x04) << "customer option 18: no 850 and 1900";
  g_option18 = 0;
}

TEST_F(Capabilities, TheFeatureListStaysConsistent) {
  configure(0x20000, 0x4, 0x01, 10, 0, LINT_F_PRE_R99_SGSN | LINT_F_EGPRS);
  EXPECT_EQ(lint02_10SupportedFeature(LINT_F_PRE_R99_SGSN), 1);
  EXPECT_EQ(lint02_10SupportedFeature(LINT_F_EGPRS), 0) << "a release 97 SGSN behaviour takes no EGPRS";
  configure(0x20000, 0x4, 0x01, 10, 0, LINT_F_8PSK_POWER);
  EXPECT_EQ(lint02_10SupportedFeature(LINT_F_8PSK_POWER), 0) << "no 8-PSK power class without EGPRS";
  // A5/2 answers unsupported whatever the block holds.
  configure(0x20000, 0x4, 0x7F, 10, 0, 0);
  EXPECT_EQ(lint02_17GetA5AlgoSupport(1), 1);
  EXPECT_EQ(lint02_17GetA5AlgoSupport(2), 0);
  EXPECT_EQ(lint02_17GetA5AlgoSupport(7), 1);
}

// ---- the encodings as tshark reads them -----------------------------------------------------
// Messages as raw DTAP in a pcap of user link type 147, decoded by one tshark run: one line
// of the fields (separated by ';', repeated values joined by ',') per message.
std::vector<std::string> decode(const std::vector<std::vector<u8>>& messages, const std::vector<std::string>& fields) {
  const std::string path = test_own_dir() + "/capabilities.pcap";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return {};
  const u32 head[6] = {0xA1B2C3D4, 0x00040002, 0, 0, 65535, 147};
  std::fwrite(head, 4, 6, f);
  u32 t = 0;
  for (const std::vector<u8>& m : messages) {
    const u32 rec[4] = {t++, 0, u32(m.size()), u32(m.size())};
    std::fwrite(rec, 4, 4, f);
    std::fwrite(m.data(), 1, m.size(), f);
  }
  std::fclose(f);
  std::string cmd = "tshark -r " + path +
                    " -o 'uat:user_dlts:\"User 0 (DLT=147)\",\"gsm_a_dtap\",\"0\",\"\",\"0\",\"\"'"
                    " -T fields -E separator=\\;";
  for (const std::string& x : fields) cmd += " -e " + x;
  std::vector<std::string> lines;
  if (FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r")) {
    char buf[1024];
    while (fgets(buf, sizeof buf, p) != nullptr) lines.emplace_back(buf, std::strcspn(buf, "\n"));
    pclose(p);
  }
  return lines;
}

// Fields first..last (0-based, inclusive) of a decoded line.
std::string fields_of(const std::string& line, u32 first, u32 last) {
  std::string out;
  u32 i = 0;
  size_t at = 0;
  while (i <= last) {
    const size_t comma = line.find(';', at);
    const std::string v = line.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    if (i >= first) out += (i > first ? ";" : "") + v;
    if (comma == std::string::npos) break;
    at = comma + 1;
    ++i;
  }
  return out;
}

std::vector<u8> classmark_change() {
  std::vector<u8> m = {0x06, 0x16};
  u8 cm2[4];
  lint01_21MsClassmark2(cm2);
  m.insert(m.end(), cm2, cm2 + 4);
  u8 cm3[14];
  const u8 n = lint01_22MsClassmark3(cm3, sizeof cm3);
  m.insert(m.end(), cm3, cm3 + n);
  return m;
}

std::vector<u8> attach_request() {
  std::vector<u8> m = {0x08, 0x01};
  u8 cap[2];
  EXPECT_EQ(lint01_11MsNetworkCapability(cap, sizeof cap), 2);
  m.insert(m.end(), {2, cap[0], cap[1], 0x71});
  u8 drx[2];
  EXPECT_EQ(lint01_13MsDRXParameter(drx, sizeof drx), 2);
  m.insert(m.end(), drx, drx + 2);
  m.insert(m.end(), {5, 0xF4, 0x01, 0x02, 0x03, 0x04, 0x00, 0xF1, 0x10, 0x00, 0x01, 0x01});
  u8 rac[52] = {};
  u32 bits = 0;
  EXPECT_EQ(lint01_12MsRadioAccessCapapability(rac, &bits, sizeof rac), LINT_OK);
  const u8 octets = u8((bits + 7) / 8);
  m.push_back(octets);
  m.insert(m.end(), rac, rac + octets);
  return m;
}

TEST_F(Capabilities, ClassmarksAndCapabilitiesDecodeInTsharkToWhatIsConfigured) {
  if (std::system("command -v tshark >/dev/null 2>&1") != 0) GTEST_SKIP() << "tshark not installed";
  struct Case {
    const char* name;
    u32 bands;
    u32 classes;
    u8 a5;
    u8 gprsClass, egprsClass;
    u32 features;
    u8 bandIndicator;
    const char* cm2;   // revision, A5/1 (0 available), A5/2, A5/3, RF power capability
    const char* cm3;   // P-GSM, E-GSM, 1800, radio capabilities 1 and 2, 1900 present, A5/4..7
    const char* rac;   // access technology types (tshark joins them with \), GPRS class, EGPRS class (255 none)
  };
  const Case cases[] = {
      {"dual band 900/1800, A5/1 to A5/3 stored", 0x20000 | 0x10000, 0x4 | 0x4 << 4 | 0x1 << 12, 0x07, 10, 0, 0, 0,
       "2;0;0;1;3", "0;1;1;4;1;0;0x00", "1,3;10;255"},
      {"tri-band on a 1900 indicator, every A5 stored", 0x20000 | 0x10000 | 0x100000, 0x4 | 0x4 << 4 | 0x1 << 12 | 0x1 << 16,
       0x7F, 12, 0, 0, 1, "2;0;0;1;3", "0;1;0;4;;1;0x0f", "1,4;12;255"},
      {"EGPRS with the 8-PSK class", 0x20000, 0x4 | 0x4 << 4, 0x01, 10, 12, LINT_F_EGPRS | LINT_F_8PSK_POWER, 0,
       "2;0;0;0;3", "0;1;0;4;;0;0x00", "1;10;12"},
  };
  std::vector<std::vector<u8>> messages;
  for (const Case& k : cases) {
    configure(k.bands, k.classes, k.a5, k.gprsClass, k.egprsClass, k.features);
    v_lint_BandIndicator = k.bandIndicator;
    messages.push_back(classmark_change());
    messages.push_back(attach_request());
  }
  const std::vector<std::string> lines =
      decode(messages, {"gsm_a.MSC_rev", "gsm_a.A5_1_algorithm_sup", "gsm_a.A5_2_algorithm_sup",
                        "gsm_a.A5_3_algorithm_sup", "gsm_a.RF_power_capability", "gsm_a.classmark3.pgsmSupported",
                        "gsm_a.classmark3.egsmSupported", "gsm_a.classmark3.gsm1800Supported",
                        "gsm_a.classmark3.ass_radio_cap1", "gsm_a.classmark3.ass_radio_cap2",
                        "gsm_a.classmark3.gsm_1900_assoc_radio_cap_present", "gsm_a.classmark3.a5_bits",
                        "gsm_a.gm.gmm.acc_tech_type", "gsm_a.gm.gmm.rac.gprs_multi_slot_class",
                        "gsm_a.gm.gmm.rac.egprs_multi_slot_class", "_ws.expert.message"});
  ASSERT_EQ(lines.size(), messages.size());
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& k = cases[i];
    SCOPED_TRACE(k.name);
    EXPECT_EQ(fields_of(lines[2 * i], 0, 4), k.cm2);
    EXPECT_EQ(fields_of(lines[2 * i], 5, 11), k.cm3);
    EXPECT_EQ(fields_of(lines[2 * i + 1], 12, 14), k.rac);
    EXPECT_EQ(fields_of(lines[2 * i], 15, 15) + fields_of(lines[2 * i + 1], 15, 15), "") << "decoded without complaint";
  }
}

}  // namespace
