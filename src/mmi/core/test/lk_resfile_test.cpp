// Resource files on the storage kit's volume ("/a" on the parameter volume): members of a
// container read through their virtual names, plain files read whole, the picture header
// checked; truncated, oversized and lying files and missing ones give their codes, are
// reported non-fatal and read nothing, and the phone keeps running.
#include "storage/ffs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fat/dod4.h"
#include "kernel/rtk.h"
#include "mmi_core/lk_resfile.h"
#include "mmi_draw/lkwdg.h"
#include "storage_kit.h"
#include "zozienc.h"

namespace {

using Bytes = std::vector<u8>;

void put(const char* path, const Bytes& bytes) {
  const int fd = dod4_open(path, tffs::FS_O_CREAT | tffs::FS_O_WRONLY | tffs::FS_O_TRUNC);
  ASSERT_GE(fd, 0) << path;
  if (!bytes.empty()) {
    ASSERT_EQ(dod4_write(fd, bytes.data(), u32(bytes.size())), int(bytes.size())) << path;
  }
  dod4_close(fd);
}

void le32(Bytes& b, u32 at, u32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = u8(v >> (8 * i));
}

// A container of n members; member i holds i + 1 bytes of value 0x40 + i.
Bytes container(u32 n) {
  Bytes b(8 + 8 * n, 0);
  std::memcpy(b.data(), "CONC", 4);
  for (u32 i = 0; i < n; ++i) {
    le32(b, 8 + 8 * i, i + 1);
    le32(b, 12 + 8 * i, u32(b.size()));
    b.insert(b.end(), i + 1, u8(0x40 + i));
  }
  return b;
}

VkOptions volumes_only() {
  VkOptions o;
  o.sections = 0;
  return o;
}

void setup_volume() {
  vk_WaitPowerOn();
  RtkInitSem(LKWDG_LOCK_SEMAPHORE, 1, 1);  // the drawing lock, as the image sets it
  lkres_InitFiles();
  dod4_mkdir("/a");
  dod4_mkdir("/a/images");
}

bool traced(const std::string& part) {
  return std::any_of(g_vk_traces.begin(), g_vk_traces.end(), [&](const VkTrace& t) { return t.text.find(part) != std::string::npos; });
}

TEST(ResourceFiles, ContainerMembersAndPlainFilesAreRead) {
  static int rc12, rc0, rc_big, rc_whole, rc_res_plain;
  static Bytes m12, m0, untouched, whole;
  static eAppResFileType type_member, type_plain;
  const Bytes conc = container(14);
  vk_Run(volumes_only(), [&] {
    setup_volume();
    put("/a/images/photo.ifg", conc);
    put("/a/images/plain.ifg", Bytes{'Z', 'O', 'Z', 'I', 4, 0, 2, 0, 1, 2});
    u8 buf[64];
    std::memset(buf, 0xEE, sizeof buf);
    rc12 = lkres_ConcatReadPartialFile("/a/images/photo_$12$_x.ifg", buf, sizeof buf);
    m12.assign(buf, buf + std::max(rc12, 0));
    rc0 = lkres_ConcatReadPartialFile("/a/images/photo_$0$_.ifg", buf, sizeof buf);
    m0.assign(buf, buf + std::max(rc0, 0));
    std::memset(buf, 0xEE, sizeof buf);
    rc_big = lkres_ConcatReadPartialFile("/a/images/photo_$12$_x.ifg", buf, 12);  // member 12 holds 13 bytes
    untouched.assign(buf, buf + 13);
    std::vector<u8> all(512);
    rc_whole = lkres_ConcatReadWholeFile("/a/images/photo.ifg", all.data(), u32(all.size()));
    whole.assign(all.begin(), all.begin() + std::max(rc_whole, 0));
    type_member = lkres_GetResFileType("/a/images/photo_$3$_x.ifg", nullptr);
    type_plain = lkres_GetResFileType("/a/images/plain.ifg", nullptr);
    rc_res_plain = lkres_ReadResFile(0xFFFF, "/a/images/plain.ifg", all.data(), u32(all.size()), nullptr);
  }, nullptr, 5 * VTIME_NS_PER_S);
  EXPECT_EQ(rc12, 13);
  EXPECT_EQ(m12, Bytes(13, 0x4C));
  EXPECT_EQ(rc0, 1) << "member 0 from the offset stored at byte 12";
  EXPECT_EQ(m0, Bytes(1, 0x40));
  EXPECT_EQ(rc_big, LKRES_ERR_CONC_TOO_BIG);
  EXPECT_EQ(untouched, Bytes(13, 0xEE)) << "a member larger than the buffer reads nothing";
  EXPECT_EQ(rc_whole, int(conc.size()));
  EXPECT_EQ(whole, conc);
  EXPECT_EQ(type_member, LKRES_COMP_FILE_TYPE_CONC);
  EXPECT_EQ(type_plain, LKRES_COMP_FILE_TYPE_DAT);
  EXPECT_TRUE(traced("FileName:/a/images/photo.ifg"));
  EXPECT_EQ(rc_res_plain, LKRES_ERR_DECODE) << "the header is read; the body is cut short";
  EXPECT_TRUE(vk_NonFatalReports().empty());
}

TEST(ResourceFiles, BadAndMissingFilesAreReportedAndReadNothing) {
  struct Case {
    const char* what;
    const char* path;      // what is read
    Bytes file;            // written to /a/images/bad.ifg first (empty: no file)
    int expected;
    u32 report;            // 0: none
  };
  Bytes truncated = container(3);
  truncated.resize(14);  // member 1's entry is cut
  Bytes cut_size = container(3);
  cut_size.resize(18);   // member 1's size field is cut after two bytes
  Bytes lying = container(3);
  le32(lying, 12 + 8, 0x7FFFFFF0);  // member 1's offset points far past the end
  Bytes lying_size = container(3);
  le32(lying_size, 8 + 16, 40);     // member 2 claims 40 bytes, the file holds 3 after it
  Bytes wrap = container(3);
  le32(wrap, 8, 8);
  le32(wrap, 12, 0xFFFFFFFC);       // offset + size wraps around 32 bits
  static std::vector<Case> cases;
  cases = {
      {"entry past the end", "/a/images/bad_$1$_.ifg", truncated, LKRES_ERR_CONC_SEEK_HEADER, LKRES_ERR_REPORT_BAD_MEMBER},
      {"size cut", "/a/images/bad_$1$_.ifg", cut_size, LKRES_ERR_CONC_READ_SIZE, LKRES_ERR_REPORT_BAD_MEMBER},
      {"offset lies", "/a/images/bad_$1$_.ifg", lying, LKRES_ERR_CONC_SEEK_OFFSET, LKRES_ERR_REPORT_BAD_MEMBER},
      {"size lies", "/a/images/bad_$2$_.ifg", lying_size, LKRES_ERR_CONC_SEEK_OFFSET, LKRES_ERR_REPORT_BAD_MEMBER},
      {"offset wraps", "/a/images/bad_$0$_.ifg", wrap, LKRES_ERR_CONC_SEEK_OFFSET, LKRES_ERR_REPORT_BAD_MEMBER},
      {"index far past", "/a/images/bad_$99999999$_.ifg", container(3), LKRES_ERR_CONC_SEEK_HEADER, LKRES_ERR_REPORT_BAD_MEMBER},
      {"nine digits", "/a/images/bad_$123456789$_.ifg", container(3), LKRES_ERR_CONC_NAME, 0},
      {"no end mark", "/a/images/bad_$1.ifg", container(3), LKRES_ERR_CONC_NAME, LKRES_ERR_REPORT_NO_INDEX},
      {"letters", "/a/images/bad_$1a$_.ifg", container(3), LKRES_ERR_CONC_NAME, 0},
      {"missing container", "/a/images/gone_$1$_.ifg", {}, LKRES_ERR_CONC_NAME, LKRES_ERR_REPORT_NO_CONTAINER},
  };
  static std::vector<int> results;
  static std::vector<std::vector<u32>> reports;
  static std::vector<bool> untouched;
  results.clear();
  reports.clear();
  untouched.clear();
  vk_Run(volumes_only(), [] {
    setup_volume();
    for (const Case& c : cases) {
      if (!c.file.empty()) put("/a/images/bad.ifg", c.file);
      const size_t before = vk_NonFatalReports().size();
      u8 buf[64];
      std::memset(buf, 0xEE, sizeof buf);
      results.push_back(lkres_ConcatReadPartialFile(c.path, buf, sizeof buf));
      untouched.push_back(std::all_of(buf, buf + sizeof buf, [](u8 b) { return b == 0xEE; }));
      const std::vector<u32> all = vk_NonFatalReports();
      reports.emplace_back(all.begin() + long(before), all.end());
    }
  }, nullptr, 5 * VTIME_NS_PER_S);
  ASSERT_EQ(results.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(results[i], c.expected) << c.what << ": " << lkres_ResultName(results[i]);
    EXPECT_TRUE(untouched[i]) << c.what;
    const std::vector<u32> expected = c.report == 0 ? std::vector<u32>{} : std::vector<u32>{c.report};
    EXPECT_EQ(reports[i], expected) << c.what;
  }
  EXPECT_TRUE(traced("cannot use /a/images/gone.ifg")) << "the missing container's path is shown";
}

TEST(ResourceFiles, HeadersBuffersAndDumps) {
  static int small, fits, missing, missing_type_reports, bad_buffer, no_path;
  static tlkresCompHdr hdr;
  static int hdr_rc, not_zozi, short_hdr;
  static Bytes loaded;
  static int dump_rc;
  vk_Run(volumes_only(), [] {
    setup_volume();
    // 5 x 3 pixels of 2 bytes: 30 bytes decoded; a 10-byte file.
    const Bytes zozi{'Z', 'O', 'Z', 'I', 5, 0, 3, 0, 9, 9};
    put("/a/images/five.ifg", zozi);
    std::vector<u8> buf(64);
    small = lkres_ReadResFile(0xFFFF, "/a/images/five.ifg", buf.data(), 29, nullptr);
    fits = lkres_ReadResFile(0xFFFF, "/a/images/five.ifg", buf.data(), 30, nullptr);
    const size_t before = vk_NonFatalReports().size();
    missing = lkres_ReadResFile(0xFFFF, "/a/images/none.ifg", buf.data(), 64, nullptr);
    missing_type_reports = int(vk_NonFatalReports().size() - before);
    bad_buffer = lkres_ReadResFile(0xFFFF, "/a/images/five.ifg", nullptr, 64, nullptr);
    no_path = lkres_ReadResFile(0xFFFF, nullptr, buf.data(), 64, nullptr);
    hdr_rc = lkres_ZOZIDecode(zozi.data(), int(zozi.size()), nullptr, 0, &hdr);
    const Bytes other{'P', 'N', 'G', '!', 1, 0, 1, 0};
    tlkresCompHdr scratch{};
    not_zozi = lkres_ZOZIHdrChk(other.data(), int(other.size()), &scratch);
    short_hdr = lkres_ZOZIHdrChk(zozi.data(), 7, &scratch);
    const u8 data[5] = {1, 2, 3, 4, 5};
    dump_rc = lkres_FileDump(data, 5, "/a/images", "dump.bin");
    lkres_FileDump(data, 3, "/a/images", "dump.bin");  // replaces the first
    u8* block = lkres_FileLoad("/a/images/dump.bin");
    if (block != nullptr) loaded.assign(block, block + 3);
    lkres_FileUnload(block);
    lkres_FileUnload(nullptr);
  }, nullptr, 5 * VTIME_NS_PER_S);
  EXPECT_EQ(small, LKRES_ERR_SMALL_BUFFER) << "one byte short of width x height x bit size";
  EXPECT_EQ(fits, LKRES_ERR_DECODE) << "the size fits; the body is cut short";
  EXPECT_EQ(missing, LKRES_ERR_SIZE);
  EXPECT_EQ(missing_type_reports, 1) << "the missing file is reported once, non-fatal";
  EXPECT_EQ(bad_buffer, LKRES_ERR_BAD_BUFFER);
  EXPECT_EQ(no_path, LKRES_ERR_PATH);
  EXPECT_EQ(hdr_rc, LKRES_OK);
  EXPECT_EQ(hdr.v_ImgCompType, LKRES_IMG_TYPE_IFEGv0);
  EXPECT_EQ(hdr.width, 5);
  EXPECT_EQ(hdr.height, 3);
  EXPECT_EQ(hdr.bit_size, 2);
  EXPECT_EQ(hdr.version, 6);
  EXPECT_EQ(hdr.v_NumOfFrames, 1);
  EXPECT_EQ(not_zozi, LKRES_ERR_UNKNOWN_KIND);
  EXPECT_EQ(short_hdr, LKRES_ERR_ARGUMENT);
  EXPECT_EQ(dump_rc, 0);
  EXPECT_EQ(loaded, (Bytes{1, 2, 3}));
}

TEST(ResourceFiles, MemberNames) {
  struct Case { const char* path; int rc; const char* container; u32 index; };
  const Case cases[] = {
      {"/a/images/photo_$12$_x.ifg", LKRES_OK, "/a/images/photo.ifg", 12},
      {"photo_$0$_.ifg", LKRES_OK, "photo.ifg", 0},
      {"/a/x_$1$_/y.ifg", LKRES_ERR_CONC_NAME, "", 0},     // the mark is in a directory, not the name
      {"/a/images/photo_$12$_x", LKRES_ERR_CONC_NAME, "", 0},  // no extension
      {"/a/images/photo_$$_x.ifg", LKRES_ERR_CONC_NAME, "", 0},
      {"/a/images/photo_$12345678$_x.ifg", LKRES_OK, "/a/images/photo.ifg", 12345678},
  };
  for (const Case& c : cases) {
    char out[64] = "";
    u32 index = 0;
    EXPECT_EQ(lkres_SplitMemberPath(c.path, out, sizeof out, &index, nullptr), c.rc) << c.path;
    if (c.rc != LKRES_OK) continue;
    EXPECT_STREQ(out, c.container) << c.path;
    EXPECT_EQ(index, c.index) << c.path;
  }
  char tiny[8];
  u32 index = 0;
  EXPECT_EQ(lkres_SplitMemberPath("/a/images/photo_$1$_.ifg", tiny, sizeof tiny, &index, nullptr), LKRES_ERR_PATH);
}

}  // namespace

// Compressed images of the three generations read from files decode to their pixels; a
// truncated, a lying and a random one fail with nothing decoded, the decode failure is
// reported, and the images around them still decode.
TEST(ResourceFiles, CompressedImagesDecodeAndBadOnesGiveNothing) {
  zozienc::Pixels px(20 * 9);
  std::vector<u8> alpha(px.size());
  for (size_t i = 0; i < px.size(); ++i) px[i] = u16(i * 977 % 65536), alpha[i] = u8(i % 3 == 0 ? 0 : 255);
  const Bytes block = zozienc::block_mode0(px, 20, 9);
  const Bytes first = zozienc::first_still(px, {}, 20, 9);
  const Bytes latest = zozienc::latest_still(px, alpha, 20, 9);
  Bytes cut(block.begin(), block.begin() + long(block.size() / 2));
  Bytes lying = latest;
  lying[13] = 0xFF, lying[14] = 0xFF;  // the code stream offset far past the end
  Bytes random = first;
  for (size_t i = 21; i < random.size(); ++i) random[i] = u8(i * 131 + 7);
  struct Case {
    const char* name;
    const Bytes* file;
    int rc;
    int bytes_per_pixel;
  } cases[] = {
      {"/a/images/block.ifg", &block, LKRES_OK, 2},   {"/a/images/cut.ifg", &cut, LKRES_ERR_DECODE, 2},
      {"/a/images/first.ifg", &first, LKRES_OK, 2},   {"/a/images/lying.ifg", &lying, LKRES_ERR_DECODE, 3},
      {"/a/images/latest.ifg", &latest, LKRES_OK, 3}, {"/a/images/random.ifg", &random, LKRES_ERR_DECODE, 2},
  };
  static std::vector<int> rcs;
  static std::vector<Bytes> pixels;
  static int cut_rc, after_rc;
  static size_t cut_reports;
  static Bytes cut_out;
  rcs.clear(), pixels.clear();
  vk_Run(volumes_only(), [&] {
    setup_volume();
    for (const Case& c : cases) {
      put(c.name, *c.file);
      std::vector<u8> buf(4096, 0);
      rcs.push_back(lkres_ReadResFile(0xFFFF, c.name, buf.data(), u32(buf.size()), nullptr));
      pixels.emplace_back(buf.begin(), buf.begin() + long(px.size()) * c.bytes_per_pixel);
    }
    std::vector<u8> out(px.size() * 2, 0xA5);
    const size_t before = vk_NonFatalReports().size();
    cut_rc = lk_zoziDecode(cut.data(), int(cut.size()), out.data());
    cut_reports = vk_NonFatalReports().size() - before;
    cut_out = out;
    after_rc = lk_zoziDecode(block.data(), int(block.size()), out.data());
  }, nullptr, 5 * VTIME_NS_PER_S);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(rcs[i], cases[i].rc) << cases[i].name << ": " << lkres_ResultName(rcs[i]);
    if (cases[i].rc != LKRES_OK) continue;
    for (size_t k = 0; k < px.size(); ++k) {
      const size_t at = k * size_t(cases[i].bytes_per_pixel);
      ASSERT_EQ(pixels[i][at] | pixels[i][at + 1] << 8, px[k]) << cases[i].name << " pixel " << k;
      if (cases[i].bytes_per_pixel == 3) {
        ASSERT_EQ(pixels[i][at + 2], alpha[k]) << cases[i].name << " alpha " << k;
      }
    }
  }
  EXPECT_EQ(cut_rc, -1);
  EXPECT_EQ(cut_reports, 1u) << "the failed decode is reported, non-fatal";
  EXPECT_EQ(cut_out, Bytes(px.size() * 2, 0xA5)) << "nothing decoded";
  EXPECT_GT(after_rc, 0) << "the next image decodes";
}
