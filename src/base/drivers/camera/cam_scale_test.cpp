// The camera driver's tables and scaler arithmetic: resizer factors that land on the wanted
// size, the quality and Huffman tables against libjpeg's own, the custom-table reordering
// and the header patch that follows a zoom.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "camera/cam_datapath.h"
#include "camera/cam_jpeg.h"

namespace {

TEST(CameraScale, Scaling640To320DriftsFrom8180To8181AndGivesExactly320) {
  const u32 first = tmDrvCam_41ComputeScale(640, 320);
  EXPECT_EQ(first, 8180u);
  EXPECT_EQ(tmDrvCam_ScaledSize(640, first, false), 319u);
  const u32 drifted = tmDrvCam_ScaleFor(640, 320, 1);
  EXPECT_EQ(drifted, 8181u);
  EXPECT_EQ(tmDrvCam_ScaledSize(640, drifted, false), 320u);
}

TEST(CameraScale, FactorsLandOnTheWantedSize) {
  struct Row {
    u32 in, out, step;
  };
  const Row rows[] = {
      {640, 320, 1}, {640, 480, 1},  {1600, 640, 1}, {2048, 176, 1}, {320, 160, 2},  {1280, 1023, 1},
      {176, 352, 1}, {160, 640, 1},  {97, 200, 1},   {480, 240, 2},  {2600, 1300, 1}, {100, 99, 1},
  };
  for (const Row& r : rows) {
    const u32 factor = tmDrvCam_ScaleFor(r.in, r.out, r.step);
    EXPECT_LE(factor, TMDRVCAM_SCALE_ONE) << r.in << " to " << r.out;
    EXPECT_EQ(tmDrvCam_ScaledSize(r.in, factor, r.in < r.out), r.out) << r.in << " to " << r.out;
  }
  EXPECT_EQ(tmDrvCam_ScaleFor(640, 640, 1), TMDRVCAM_SCALE_ONE);
}

TEST(CameraScale, ZoomStepsJustBelowOneAreFlagged) {
  struct Row {
    u32 in, out;
    bool flagged;
  };
  const Row rows[] = {{1000, 1000, false}, {1003, 1000, false}, {1004, 1000, true},
                      {1060, 1000, true},  {1061, 1000, false}, {640, 320, false}};
  for (const Row& r : rows) EXPECT_EQ(tmDrvCam_48CheckZoomStep(r.in, r.out), r.flagged) << r.in << "/" << r.out;
}

// libjpeg's tables for a quality, in natural order.
struct LibTables {
  std::vector<u16> luma, chroma;
  std::vector<u8> dc[2], ac[2];
};

LibTables libjpeg_tables(int quality) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  c.in_color_space = JCS_YCbCr;
  c.input_components = 3;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  LibTables t;
  t.luma.assign(c.quant_tbl_ptrs[0]->quantval, c.quant_tbl_ptrs[0]->quantval + 64);
  t.chroma.assign(c.quant_tbl_ptrs[1]->quantval, c.quant_tbl_ptrs[1]->quantval + 64);
  for (int k = 0; k < 2; ++k) {
    for (auto [tbl, out] : {std::pair{c.dc_huff_tbl_ptrs[k], &t.dc[k]}, std::pair{c.ac_huff_tbl_ptrs[k], &t.ac[k]}}) {
      out->assign(tbl->bits + 1, tbl->bits + 17);
      u32 n = 0;
      for (int b = 1; b <= 16; ++b) n += tbl->bits[b];
      out->insert(out->end(), tbl->huffval, tbl->huffval + n);
    }
  }
  jpeg_destroy_compress(&c);
  return t;
}

TEST(CameraJpegTables, QualitySetsAndHuffmanTablesAreTheStandardOnes) {
  for (const tmDrvCam_QualitySet_t& set : gtmDrvCam_QualitySets) {
    const LibTables lib = libjpeg_tables(static_cast<int>(set.ulPercent));
    EXPECT_EQ(std::vector<u16>(set.ptLuma->begin(), set.ptLuma->end()), lib.luma) << set.ulPercent;
    EXPECT_EQ(std::vector<u16>(set.ptChroma->begin(), set.ptChroma->end()), lib.chroma) << set.ulPercent;
  }
  const LibTables lib = libjpeg_tables(75);
  EXPECT_EQ(std::vector<u8>(gtDCLumaTableAnnexK.begin(), gtDCLumaTableAnnexK.end()), lib.dc[0]);
  EXPECT_EQ(std::vector<u8>(gtDCChromaTableAnnexK.begin(), gtDCChromaTableAnnexK.end()), lib.dc[1]);
  EXPECT_EQ(std::vector<u8>(gtACLumaTableAnnexK.begin(), gtACLumaTableAnnexK.end()), lib.ac[0]);
  EXPECT_EQ(std::vector<u8>(gtACChromaTableAnnexK.begin(), gtACChromaTableAnnexK.end()), lib.ac[1]);
}

TEST(CameraJpegTables, CustomTableReorderingIsAPermutationFromZigZagToTransposedNaturalOrder) {
  const auto& t = QTable_InvertZigZagAndTransposeScan;
  std::vector<bool> seen(64, false);
  for (u8 v : t) {
    ASSERT_LT(v, 64);
    EXPECT_FALSE(seen[v]);
    seen[v] = true;
  }
  // Encoder position (row, column) holds the custom coefficient of natural (column, row).
  struct Row {
    u32 encoder, zigzag;
  };
  const Row rows[] = {{0, 0}, {1, 2}, {8, 1}, {2, 3}, {16, 5}, {9, 4}, {7, 35}, {56, 28}, {63, 63}};
  for (const Row& r : rows) EXPECT_EQ(t[r.encoder], r.zigzag) << r.encoder;
}

TEST(CameraJpegTables, SliceSegmentIsAnApp7OfLengthSixEndingIn80) {
  const auto& s = gtmDrvCam_SliceSegment;
  EXPECT_EQ(std::vector<u8>(s.begin(), s.begin() + 6), (std::vector<u8>{0xFF, 0xD8, 0xFF, 0xE7, 0x00, 0x06}));
  EXPECT_EQ((s[8] << 8) | s[9], 80);
}

std::vector<u8> small_jpeg(u32 w, u32 h) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 1;
  c.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<u8> row(w, 100);
  JSAMPROW r = row.data();
  while (c.next_scanline < c.image_height) jpeg_write_scanlines(&c, &r, 1);
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<u8> jpeg(out, out + size);
  free(out);
  return jpeg;
}

std::pair<u32, u32> header_size(std::vector<u8> jpeg) {
  jpeg_decompress_struct d{};
  jpeg_error_mgr err{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, jpeg.data(), jpeg.size());
  jpeg_read_header(&d, TRUE);
  const std::pair<u32, u32> wh{d.image_width, d.image_height};
  jpeg_destroy_decompress(&d);
  return wh;
}

TEST(CameraJpegHeader, PatchRewritesOnlyTheFirstStartOfFrame) {
  std::vector<u8> jpeg = small_jpeg(40, 24);
  ASSERT_EQ(tmDrvCam_35ChangeJpegHeader(jpeg, 0x0280, 0x01E0), TMDRVCAM_OK);
  EXPECT_EQ(header_size(jpeg), (std::pair<u32, u32>{640, 480}));

  // A second frame marker further on keeps its bytes.
  std::vector<u8> two = {0x00, 0xFF, 0xC0, 0, 17, 8, 0, 1, 0, 2, 0xFF, 0xC0, 0, 17, 8, 0, 3, 0, 4};
  ASSERT_EQ(tmDrvCam_35ChangeJpegHeader(two, 0x1234, 0x5678), TMDRVCAM_OK);
  EXPECT_EQ(two, (std::vector<u8>{0x00, 0xFF, 0xC0, 0, 17, 8, 0x56, 0x78, 0x12, 0x34, 0xFF, 0xC0, 0, 17, 8, 0, 3, 0, 4}));

  struct Row {
    const char* what;
    std::vector<u8> bytes;
  };
  const Row refused[] = {{"no marker", std::vector<u8>(64, 0xFF)},
                         {"marker too near the end", {0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0}},
                         {"empty", {}}};
  for (const Row& r : refused) {
    std::vector<u8> b = r.bytes;
    EXPECT_EQ(tmDrvCam_35ChangeJpegHeader(b, 1, 1), TMDRVCAM_ERR_INTERFACE) << r.what;
    EXPECT_EQ(b, r.bytes) << r.what;
  }
}

}  // namespace

namespace {

TEST(CameraDatapath, RequestsOutsideTheCameraAreRefused) {
  u8 plane[16];
  const tmDrvCam_InputDataPath_t sensor{2600, 2048, nullptr, nullptr, nullptr, TMDRVCAM_IN_SENSOR, 0};
  const tmDrvCam_InputDataPath_t memory{640, 480, plane, plane, plane, TMDRVCAM_IN_MEMORY, 12};
  struct Row {
    const char* what;
    tmDrvCam_InputDataPath_t in;
    tmDrvCam_OutputDataPath_t out;
    u32 expected;
  };
  const Row rows[] = {
      {"JPEG 16 wide", sensor, {16, 16, TMDRVCAM_OUT_JPEG, 12, TMDRVCAM_SNAPSHOT}, TMDRVCAM_ERR_BAD_ARGUMENT},
      {"JPEG 17 wide", sensor, {17, 16, TMDRVCAM_OUT_JPEG, 12, TMDRVCAM_SNAPSHOT}, TMDRVCAM_OK},
      {"JPEG 2601 wide", sensor, {2601, 16, TMDRVCAM_OUT_JPEG, 12, TMDRVCAM_SNAPSHOT}, TMDRVCAM_ERR_BAD_ARGUMENT},
      {"JPEG format 6", sensor, {640, 480, TMDRVCAM_OUT_JPEG, 6, TMDRVCAM_SNAPSHOT}, TMDRVCAM_ERR_BAD_ARGUMENT},
      {"YUV preview", sensor, {320, 240, TMDRVCAM_OUT_YUV, 6, TMDRVCAM_STREAMING}, TMDRVCAM_OK},
      {"YUV 15 high", sensor, {320, 15, TMDRVCAM_OUT_YUV, 6, TMDRVCAM_STREAMING}, TMDRVCAM_ERR_BAD_ARGUMENT},
      {"YUV larger than memory input", memory, {800, 480, TMDRVCAM_OUT_YUV, 12, TMDRVCAM_SNAPSHOT}, TMDRVCAM_ERR_BAD_ARGUMENT},
      {"RGB 640 wide", sensor, {640, 480, TMDRVCAM_OUT_RGB, 0, TMDRVCAM_STREAMING}, TMDRVCAM_OK},
      {"RGB 641 wide", sensor, {641, 480, TMDRVCAM_OUT_RGB, 0, TMDRVCAM_STREAMING}, TMDRVCAM_ERR_BAD_ARGUMENT},
      {"RGB format 1", sensor, {320, 240, TMDRVCAM_OUT_RGB, 1, TMDRVCAM_STREAMING}, TMDRVCAM_ERR_BAD_ARGUMENT},
      {"raw", sensor, {4000, 4000, TMDRVCAM_OUT_RAW, 99, TMDRVCAM_STREAMING}, TMDRVCAM_OK},
      {"mode 2", sensor, {320, 240, TMDRVCAM_OUT_YUV, 6, 2}, TMDRVCAM_ERR_BAD_ARGUMENT},
      {"memory planar to planar", memory, {320, 240, TMDRVCAM_OUT_YUV, 6, TMDRVCAM_SNAPSHOT}, TMDRVCAM_OK},
      {"memory planar to semi-planar", memory, {320, 240, TMDRVCAM_OUT_YUV, 13, TMDRVCAM_SNAPSHOT},
       TMDRVCAM_ERR_BAD_ARGUMENT},
      {"memory without Cr", {640, 480, plane, plane, nullptr, TMDRVCAM_IN_MEMORY, 12},
       {320, 240, TMDRVCAM_OUT_YUV, 12, TMDRVCAM_SNAPSHOT}, TMDRVCAM_ERR_BAD_ARGUMENT},
      {"memory 15 wide", {15, 480, plane, plane, plane, TMDRVCAM_IN_MEMORY, 12},
       {15, 240, TMDRVCAM_OUT_RAW, 12, TMDRVCAM_SNAPSHOT}, TMDRVCAM_ERR_BAD_ARGUMENT},
      {"memory format 6", {640, 480, plane, plane, plane, TMDRVCAM_IN_MEMORY, 6},
       {320, 240, TMDRVCAM_OUT_YUV, 6, TMDRVCAM_SNAPSHOT}, TMDRVCAM_ERR_BAD_ARGUMENT},
      {"unknown output", sensor, {320, 240, 1004, 6, TMDRVCAM_STREAMING}, TMDRVCAM_ERR_BAD_ARGUMENT},
  };
  for (const Row& r : rows) EXPECT_EQ(tmDrvCam_24CheckDatapath({r.in, r.out}), r.expected) << r.what;
}

}  // namespace
