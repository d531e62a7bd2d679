// Parameter blocks in the RAM image: the section tables against the list of sections,
// block lookup, the checksum kept valid by every write, detection of a damaged section,
// and the default images. (That a write reaches the parameter manager's files is the
// parameter manager's test.)
#include "storage/param.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "param_test_access.h"

namespace {

std::vector<std::pair<u8, u32>> g_reports;

}  // namespace

void din3_0GeneralDefense(u8 kind, u32 code, u32, u32) { g_reports.emplace_back(kind, code); }

namespace {

// The list of sections as the store must hold them: number, blocks, size, version, file.
struct SectionRow {
  u8 section;
  u16 blocks;
  u16 size;
  u8 version;
  const char* file;
  bool in_ram;
};
const SectionRow kSections[] = {
    {0, 33, 72, 13, "heeadr.pmg", true},           {1, 1, 24, 1, "heeime.pmg", true},
    {2, 1, 4308, 113, "heeradio.pmg", true},       {3, 1, 244, 49, "heebat.pmg", true},
    {4, 1, 18736, 83, "heeaudio.pmg", true},       {5, 2, 120, 4, "heeoam.pmg", true},
    {6, 1, 288, 6, "heesav.pmg", true},            {7, 9, 96, 247, "heestp.pmg", true},
    {9, 8, 264, 9, "heehtk.pmg", true},            {10, 9, 532, 16, "heemel.pmg", true},
    {11, 2, 7848, 1, "heecb.pmg", true},           {12, 32, 1838, 1, "heecall.pmg", false},
    {13, 8, 240, 3, "heetra.pmg", true},           {14, 20, 180, 0, "heedbg.pmg", false},
    {15, 171, 3936, 44, "heestg.pmg", true},       {16, 1, 240, 18, "heekbd.pmg", true},
    {17, 29, 432, 25, "heedata.pmg", true},        {18, 1, 92, 4, "heea2d.pmg", true},
    {19, 39, 5896, 34, "heewapdata.pmg", true},    {20, 15, 13236, 52, "heewapecddata.pmg", true},
    {21, 8, 36, 5, "heegprsappli.pmg", true},      {22, 11, 52, 15, "heegprsstack.pmg", true},
    {23, 3, 256, 2, "heeprod.pmg", true},          {24, 4, 268, 5, "heerr.pmg", true},
    {25, 1, 1032, 1, "heevirgin.pmg", true},       {26, 253, 7148, 1, "heeorg1.pmg", true},
    {27, 252, 14860, 1, "heeorg2.pmg", true},      {28, 59, 9228, 1, "heemsgstg.pmg", true},
    {29, 43, 7116, 5, "heeclientdat.pmg", true},   {30, 16, 3664, 3, "heemedia.pmg", true},
    {31, 203, 13804, 1, "heecallrec.pmg", true},
};

u8 sum_after_checksum(const u8* image, u16 size) {
  u8 s = 0;
  for (u32 i = 1; i < size; i++) s = u8(s + image[i]);
  return s;
}

class Param : public ::testing::Test {
 protected:
  void SetUp() override {
    g_reports.clear();
    for (u8 s = 0; s < HEE_NB_SECTIONS; s++) {
      if (p_hee_RamRecord[s] != nullptr) {
        std::memset(p_hee_RamRecord[s], 0, a_hee_BlockNameSectionsTables[s].p_Blocks[0].v_BlockLength);
      }
    }
  }
};

TEST_F(Param, TablesMatchTheSectionList) {
  for (const SectionRow& r : kSections) {
    SCOPED_TRACE(int(r.section));
    const t_hee_SectionTable& t = a_hee_BlockNameSectionsTables[r.section];
    ASSERT_NE(t.p_Blocks, nullptr);
    EXPECT_EQ(t.v_NbBlocks, r.blocks);
    EXPECT_EQ(t.p_Blocks[0].v_BlockOffset, 0);
    EXPECT_EQ(t.p_Blocks[0].v_BlockLength, r.size);
    EXPECT_EQ(v_hee_SectionInformation_More[r.section].v_SectionVersion, r.version);
    EXPECT_STREQ(v_hee_SectionInformation[r.section].a_VolumeName, "/sysv");
    EXPECT_STREQ(v_hee_SectionInformation[r.section].a_SectionFileName, r.file);
    EXPECT_EQ(((v_hee_RamImageSections >> r.section) & 1) != 0, r.in_ram);
    EXPECT_EQ(v_hee_SectionInformation[r.section].v_CopyDefaultValuesSinceRamImage, 1);
    // Blocks 1..n-1 ascend, never overlap, start at 8 or later, end inside the section.
    u32 end = HEE_HEADER_SIZE;
    for (u16 b = 1; b < t.v_NbBlocks; b++) {
      EXPECT_GE(t.p_Blocks[b].v_BlockOffset, end) << "block " << b;
      EXPECT_GE(t.p_Blocks[b].v_BlockLength, 1) << "block " << b;
      end = t.p_Blocks[b].v_BlockOffset + t.p_Blocks[b].v_BlockLength;
    }
    EXPECT_LE(end, r.size);
  }
  EXPECT_EQ(a_hee_BlockNameSectionsTables[8].p_Blocks, nullptr) << "section 8 is reserved";
  // Flags: 12 and 14 build their file defaults and checksums from the file.
  for (u8 s : {12, 14}) {
    const t_hee_SectionInformation& i = v_hee_SectionInformation[s];
    EXPECT_TRUE(i.v_SpecialWriteInEEPROM && i.v_SpecialChecksum && i.v_SpecialCopy && !i.v_SpecialVerify);
  }
  EXPECT_EQ(v_hee_SectionInformation[0].v_RAMDefaultOnlyIfCorrupted, 1);
  EXPECT_EQ(v_hee_SectionInformation[15].v_RAMDefaultOnlyIfCorrupted, 0);
}

TEST_F(Param, BlocksOthersRelyOn) {
  // Call records: 200 entries of 68 bytes from offset 8, the counts at 13608.
  const t_hee_BlockName* calls = a_hee_BlockNameSectionsTables[31].p_Blocks;
  EXPECT_EQ(calls[0x79].v_BlockOffset, 8 + 0x78 * 68);
  EXPECT_EQ(calls[0xC9].v_BlockOffset, 13608);
  EXPECT_EQ(calls[0xC9].v_BlockLength, 8);
  const t_hee_BlockName* media = a_hee_BlockNameSectionsTables[30].p_Blocks;
  EXPECT_EQ(media[4].v_BlockOffset, 1076);
  EXPECT_EQ(media[5].v_BlockOffset, 1100);
  EXPECT_EQ(media[5].v_BlockLength, 20);
  EXPECT_EQ(a_hee_BlockNameSectionsTables[15].p_Blocks[0x89].v_BlockLength, 12);
}

TEST_F(Param, ReadLocatesBlocksInRam) {
  u8* section = hfd2_30ReadBlockNameInRamImage(0x0F00);
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section, p_hee_RamRecord[15]);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x0F89),
            section + a_hee_BlockNameSectionsTables[15].p_Blocks[0x89].v_BlockOffset);
  EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(0x1FC9), p_hee_RamRecord[31] + 13608);
  // Not in RAM, reserved, beyond the sections, or beyond the section's blocks: nothing.
  for (t_hee_BlockNameId id : {0x0C00, 0x0C01, 0x0E05, 0x0800, 0x2000, 0xFF00, 0x0121, 0x0FAB, 0x1FCB}) {
    EXPECT_EQ(hfd2_30ReadBlockNameInRamImage(id), nullptr) << std::hex << id;
  }
}

// Every write leaves the whole section with the checksum of its bytes 1..size-1.
TEST_F(Param, WriteRecomputesTheSectionChecksum) {
  struct Case {
    t_hee_BlockNameId id;
    u8 fill;
  } cases[] = {{0x0F89, 0x5A}, {0x1B80, 0x00}, {0x130E, 0xC3}, {0x1FC9, 7}, {0x1E05, 0xFF}, {0x0001, 0x11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const u8 s = HEE_SECTION(c.id);
    pmg03_00SetDefaultValueInRam(s);
    const u16 size = a_hee_BlockNameSectionsTables[s].p_Blocks[0].v_BlockLength;
    const u16 len = a_hee_BlockNameSectionsTables[s].p_Blocks[HEE_BLOCK(c.id)].v_BlockLength;
    std::vector<u8> data(len, c.fill);
    data[0] = u8(c.fill + 1);
    std::vector<u8> before(p_hee_RamRecord[s], p_hee_RamRecord[s] + size);
    ASSERT_EQ(pmg03_02WriteBlocknameInRam(c.id, data.data()), 1u);
    u8* at = hfd2_30ReadBlockNameInRamImage(c.id);
    EXPECT_EQ(std::memcmp(at, data.data(), len), 0);
    const u8* img = p_hee_RamRecord[s];
    EXPECT_EQ(img[0], sum_after_checksum(img, size));
    EXPECT_EQ(std::memcmp(img + 1, before.data() + 1, at - img - 1), 0) << "bytes before the block changed";
  }
}

TEST_F(Param, WritingBlockZeroReplacesTheHeaderToo) {
  pmg03_00SetDefaultValueInRam(7);
  std::vector<u8> image(96, 0x20);
  const t_hee_SectionHeader h{0x00, 99, 96, 0x01020304};
  hee_EncodeSectionHeader(&h, image.data());
  ASSERT_EQ(pmg03_02WriteBlocknameInRam(0x0700, image.data()), 1u);
  t_hee_SectionHeader got;
  hee_DecodeSectionHeader(p_hee_RamRecord[7], &got);
  EXPECT_EQ(got.v_hee_Version, 99);
  EXPECT_EQ(got.v_hee_Signature, 0x01020304u);
  EXPECT_EQ(got.v_hee_CheckSum, sum_after_checksum(p_hee_RamRecord[7], 96));
  EXPECT_EQ(pmg05_01CheckSectionImage(7, p_hee_RamRecord[7]), PMG_SECTION_BAD_SIGNATURE);
}

TEST_F(Param, FileOnlySectionsAreNotWrittenInRam) {
  std::vector<u8> data(200, 1);
  EXPECT_EQ(pmg03_02WriteBlocknameInRam(0x0C01, data.data()), 0u);
  EXPECT_EQ(pmg03_02WriteBlocknameInRam(0x0E00, data.data()), 0u);
  EXPECT_EQ(pmg03_02WriteBlocknameInRam(0x0FAB, data.data()), 0u) << "no block 0xAB";
  EXPECT_EQ(pmg03_02WriteBlocknameInRam(0x2000, data.data()), 0u);
}

// A damaged section is told apart by its header and its checksum.
TEST_F(Param, DamagedSectionIsDetected) {
  pmg03_00SetDefaultValueInRam(15);
  u8* img = p_hee_RamRecord[15];
  EXPECT_EQ(pmg05_01CheckSectionImage(15, img), PMG_SECTION_VALID);
  u8 word[4] = {1, 2, 3, 4};
  pmg03_02WriteBlocknameInRam(0x0F07, word);
  EXPECT_EQ(pmg05_01CheckSectionImage(15, img), PMG_SECTION_VALID);

  struct Damage {
    const char* what;
    u32 offset;
    u8 value;
    t_pmg_SectionStatus status;
  } damages[] = {
      {"a data byte", 3000, 0x77, PMG_SECTION_BAD_CHECKSUM},
      {"the checksum byte", 0, u8(img[0] + 1), PMG_SECTION_BAD_CHECKSUM},
      {"the checksum marked invalid", 0, HEE_CHECKSUM_INVALID, PMG_SECTION_BAD_CHECKSUM},
      {"the version", 1, 45, PMG_SECTION_BAD_VERSION},
      {"the size", 2, 0x61, PMG_SECTION_BAD_SIZE},
      {"the signature", 7, 0x32, PMG_SECTION_BAD_SIGNATURE},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::vector<u8> copy(img, img + 3936);
    copy[d.offset] = d.value;
    EXPECT_EQ(pmg05_01CheckSectionImage(15, copy.data()), d.status);
  }
}

TEST_F(Param, DefaultsAreValidSections) {
  for (const SectionRow& r : kSections) {
    if (!r.in_ram) continue;
    SCOPED_TRACE(int(r.section));
    pmg03_00SetDefaultValueInRam(r.section);
    EXPECT_EQ(pmg05_01CheckSectionImage(r.section, p_hee_RamRecord[r.section]), PMG_SECTION_VALID);
  }
  EXPECT_TRUE(g_reports.empty());
  // Built-in defaults: O&M all zero (checksum 70), SAV all 0xFF (checksum 217).
  EXPECT_EQ(p_hee_RamRecord[5][0], 70);
  EXPECT_EQ(p_hee_RamRecord[5][119], 0x00);
  EXPECT_EQ(p_hee_RamRecord[6][0], 217);
  EXPECT_EQ(p_hee_RamRecord[6][287], 0xFF);
  // The header goes out byte by byte: size little-endian, signature as "4321".
  const u8* sav = p_hee_RamRecord[6];
  EXPECT_EQ(sav[1], 6);
  EXPECT_EQ(sav[2], 0x20);
  EXPECT_EQ(sav[3], 0x01);
  EXPECT_EQ(std::memcmp(sav + 4, "4321", 4), 0);
}

TEST_F(Param, ImeiComesFromSectionOne) {
  pmg03_00SetDefaultValueInRam(1);
  const u8 identity[16] = {0x35, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x05};  // TAC FAC SNR CD + reserved
  std::vector<u8> image(p_hee_RamRecord[1], p_hee_RamRecord[1] + 24);
  std::memcpy(image.data() + 8, identity, 16);
  pmg03_02WriteBlocknameInRam(0x0100, image.data());
  u8 imei[7] = {};
  hee2_01ImeiReturn(imei);
  EXPECT_EQ(std::memcmp(imei, identity, 7), 0);
}

}  // namespace
