// The camera interface's driver (see camera/cam.h).
#include "camera/cam.h"

#include <initializer_list>
#include <utility>

#include "drivers/cgu.h"
#include "drivers/intc.h"
#include "platform/bus.h"

namespace {

constexpr u32 kViCcl = 0x000, kViId = 0x008, kViIccl = 0x010, kViIrcl = 0x014, kViDpcl = 0x018;
constexpr u32 kIspCtrl = 0x400, kIspAcqProp = 0x404, kIspAcqHOffs = 0x408, kIspAcqVOffs = 0x40C, kIspAcqHSize = 0x410, kIspAcqVSize = 0x414, kIspAcqNrFrames = 0x418;
constexpr u32 kMrszCtrl = 0xC00, kMrszHy = 0xC04, kMrszHcb = 0xC08, kMrszHcr = 0xC0C, kMrszVy = 0xC10, kMrszVc = 0xC14;
constexpr u32 kMiCtrl = 0x1400, kMiInit = 0x1404, kMiMpY = 0x1408, kMiMpYIrqOffs = 0x1414, kMiMpCb = 0x1418;
constexpr u32 kMiMpCr = 0x1424, kMiSpY = 0x1430, kMiSpCb = 0x1440, kMiSpCr = 0x144C, kMiSpPic = 0x1478;
constexpr u32 kMiByteCnt = 0x1458, kMiMpStart = 0x1460, kMiSpStart = 0x146C;
constexpr u32 kJpeGenHeader = 0x1800, kJpeEncode = 0x1804, kJpeInit = 0x1808, kJpeYScale = 0x180C;
constexpr u32 kJpeCbCrScale = 0x1810, kJpeHSize = 0x1818, kJpeVSize = 0x181C, kJpeTqY = 0x1828;
constexpr u32 kJpeTqU = 0x182C, kJpeTqV = 0x1830, kJpeDcSelect = 0x1834, kJpeAcSelect = 0x1838;
constexpr u32 kJpeTableData = 0x183C, kJpeTableId = 0x1840, kJpeHeaderMode = 0x185C;
constexpr u32 kIeCtrl = 0x200, kIeColorSel = 0x204, kIeMat1 = 0x208, kIeTint = 0x21C;
constexpr u32 kGammaDxLo = 0x420, kGammaDxHi = 0x424, kGammaR = 0x428, kGammaG = 0x46C, kGammaB = 0x4B0;
constexpr u32 kAwbProp = 0x510, kAwbHOffs = 0x514, kAwbFrames = 0x524, kAwbRef = 0x528, kAwbThresh = 0x52C;
constexpr u32 kAwbGainG = 0x538, kAwbGainRB = 0x53C, kAwbWhiteCnt = 0x540, kAwbMean = 0x544;
constexpr u32 kDemosaic = 0x56C, kCcCoeff0 = 0x570, kOutHOffs = 0x594, kCtOffsetR = 0x5F4;
constexpr u32 kCprocCtrl = 0x800, kCprocContrast = 0x804, kCprocBrightness = 0x808, kCprocSaturation = 0x80C;
constexpr u32 kCprocHue = 0x810;
constexpr u32 kSrszCtrl = 0x1000;
constexpr u32 kMiDmaY = 0x14B0, kMiDmaWidth = 0x14B4, kMiDmaLLength = 0x14B8, kMiDmaSize = 0x14BC;
constexpr u32 kMiDmaCb = 0x14C0, kMiDmaCr = 0x14C4, kMiDmaCtrl = 0x14C8, kMiDmaStart = 0x14CC;
constexpr u32 kExpCtrl = 0x2600, kExpHOffs = 0x2604, kExpMean = 0x2614;
constexpr u32 kBlsCtrl = 0x2700, kBlsFixed = 0x2730, kBlsMeasured = 0x2740;
// Interrupt blocks: mask, raw, masked, clear, set.
constexpr u32 kIspImsc = 0x5BC, kMiImsc = 0x14F8, kJpeErrImsc = 0x1870, kJpeStatImsc = 0x1884;
constexpr u32 kRis = 4, kMis = 8, kIcr = 12;

constexpr u32 kIspEn = 1u << 0, kInputEn = 1u << 4, kCfgUpd = 1u << 9, kGenCfgUpd = 1u << 10;
constexpr u32 kBlsEn = 1u << 5, kGamInEn = 1u << 6, kAwbEn = 1u << 7, kAeEn = 1u << 8, kGamOutEn = 1u << 11;
constexpr u32 kIspFlags = 3u << 13;
constexpr u32 kIeEnable = 1u << 0, kIeUpdate = 1u << 4;
constexpr u32 kMiSelfMirror = 7u << 4;
constexpr u32 kAllIsp = 0x3F3FF, kAllMi = 0xFFF, kAllJpeErr = 0x690, kAllJpeStat = 0x30;
constexpr u32 kMiMainPath = 1u << 0, kMiSelfPath = 1u << 1, kMiJpeg = 1u << 2;
constexpr u32 kMiInitBase = 1u << 4, kMiInitOffset = 1u << 5;
constexpr u32 kResetIsp = 1u << 0, kResetJpe = 1u << 5, kResetMi = 1u << 7;
constexpr u32 kAllResets = 0x1FF, kClockEnables = 0x37B;
constexpr u8 kClockBit = 1;
constexpr u32 kClockMask = 1u << kClockBit;

u32 base() { return atCAM_TableOfInstances[0].ulBase; }
u32 rd(u32 r) { return hw_read32(base() + r); }
void wr(u32 r, u32 v) { hw_write32(base() + r, v); }
u32 source() { return atCAM_TableOfInstances[0].ulSource; }
t_kidIOServTblElm* elm() { return &atIOServTbl_CAM; }
void clock_in() { CGU1_39ResumeDeviceClock(CGU_DOMAIN_ISS, kClockMask); }
void clock_out() {
  CGU1_40SuspendDeviceClock(CGU_DOMAIN_ISS, kClockMask);
  CGU1_41CondDisableDeviceClock(CGU_DOMAIN_ISS, kClockMask);
}

void modify(u32 r, u32 set, u32 clear) {
  const u32 saved = SC1_11SuspendInterrupts();
  wr(r, (rd(r) | set) & ~clear);
  SC1_12ResumeInterrupts(saved);
}

void interrupts(const t_CAMInterruptData& d, u32 code) {
  const u32 saved = SC1_11SuspendInterrupts();
  const std::initializer_list<std::pair<u32, u32>> blocks = {
      {kIspImsc, d.ulIsp}, {kMiImsc, d.ulMi}, {kJpeErrImsc, d.ulJpeError}, {kJpeStatImsc, d.ulJpeStatus}};
  for (const auto& [imsc, bits] : blocks) {
    if (code == 13) wr(imsc, rd(imsc) | bits);
    if (code == 14) wr(imsc, rd(imsc) & ~bits);
    if (code == 15) wr(imsc + kIcr, bits);
  }
  SC1_12ResumeInterrupts(saved);
}

constexpr t_CAMInterruptData kAll = {kAllIsp, kAllMi, kAllJpeErr, kAllJpeStat};

void clear_and_disable_all() {
  interrupts(kAll, 14);
  interrupts(kAll, 15);
}

void pulse_resets(u32 bits) {
  wr(kViIrcl, bits & 0x3FF);
  for (u32 k = 0; k < 100; ++k) (void)rd(kViIrcl);
  wr(kViIrcl, 0);
}

bool aligned(const t_CAMBuffer& b) {
  return bus_addr(b.pucBuffer) % 4 == 0 && b.ulSize % 4 == 0 && b.ulOffs % 4 == 0;
}

void set_buffer(u32 block, const t_CAMBuffer& b) {
  wr(block, bus_addr(b.pucBuffer));
  wr(block + 4, b.ulSize);
  wr(block + 8, b.ulOffs);
}

u32 set_main_buffers(const t_CAMMiSetBuffer& b) {
  if (!aligned(b.tY) || !aligned(b.tCb) || !aligned(b.tCr)) return CAM_ERR_MAIN_ALIGN;
  set_buffer(kMiMpY, b.tY);
  wr(kMiMpYIrqOffs, b.tY.ulIrqOffsLLength);
  set_buffer(kMiMpCb, b.tCb);
  set_buffer(kMiMpCr, b.tCr);
  modify(kMiCtrl, kMiMainPath, 0);
  wr(kMiInit, b.ucImmediate != 0 ? kMiInitBase : 0);
  return KID_OK;
}

u32 set_self_buffers(const t_CAMMiSpSetBuffer& b) {
  if (!aligned(b.tY) || !aligned(b.tCb) || !aligned(b.tCr)) return CAM_ERR_BAD;
  set_buffer(kMiSpY, b.tY);
  wr(kMiSpY + 12, b.tY.ulIrqOffsLLength);
  set_buffer(kMiSpCb, b.tCb);
  set_buffer(kMiSpCr, b.tCr);
  wr(kMiSpPic, b.ulPicWidth);
  wr(kMiSpPic + 4, b.ulPicHeight);
  wr(kMiSpPic + 8, b.ulPicSize);
  modify(kMiCtrl, kMiSelfPath, 0);
  wr(kMiInit, b.ucImmediate != 0 ? kMiInitBase : 0);
  return KID_OK;
}

u32 set_mi_path(const t_CAMMiSetDataPath& p) {
  if (p.tMainPath > CAM_MP_JPEG || p.tSelfPath > 1 || p.tMainWriteFormat > CAM_MP_SEMI_420) return CAM_ERR_BAD;
  u32 v = rd(kMiCtrl) & ~(kMiMainPath | kMiSelfPath | kMiJpeg | (3u << 8));
  if (p.tMainPath == CAM_MP_YUV) v |= kMiMainPath;
  if (p.tMainPath == CAM_MP_JPEG) v |= kMiJpeg;
  if (p.tSelfPath != 0) v |= kMiSelfPath;
  v |= static_cast<u32>(p.tMainWriteFormat) << 8;
  wr(kMiCtrl, v);
  return KID_OK;
}

void set_scale(const t_CAMScaleData& s, u32 block = kMrszCtrl) {
  const u16 f[5] = {s.usScaleHY, s.usScaleHCb, s.usScaleHCr, s.usScaleVY, s.usScaleVC};
  const u32 regs[5] = {kMrszHy, kMrszHcb, kMrszHcr, kMrszVy, kMrszVc};
  for (u32 k = 0; k < 5; ++k) wr(regs[k] - kMrszCtrl + block, f[k]);
  u32 ctrl = 0;
  if (s.usScaleHY != 0x4000) ctrl |= 1u << 0;
  if (s.usScaleHCb != 0x4000) ctrl |= 1u << 1;
  if (s.usScaleVY != 0x4000) ctrl |= 1u << 2;
  if (s.usScaleVC != 0x4000) ctrl |= 1u << 3;
  ctrl |= (s.ucUpHY & 1u) << 4 | (s.ucUpHC & 1u) << 5 | (s.ucUpVY & 1u) << 6 | (s.ucUpVC & 1u) << 7;
  if (s.ucImmediate != 0) ctrl |= 1u << 8;
  wr(block, ctrl);
}

// ---- the ISP's processing blocks -------------------------------------------------------------------
void set_black_level(const t_CAMIspSetBlackLevelData* b) {
  if (b == nullptr) {
    modify(kIspCtrl, 0, kBlsEn);
    return;
  }
  wr(kBlsCtrl, b->ucAutomatic != 0 ? 1u : 0u);
  for (u32 k = 0; k < 4; ++k) wr(kBlsFixed + 4 * k, b->ausFixed[k]);
  modify(kIspCtrl, kBlsEn, 0);
}

void set_gamma(const t_CAMIspSetGammaData* g) {
  if (g == nullptr) {
    modify(kIspCtrl, 0, kGamInEn | kGamOutEn);
    return;
  }
  const std::pair<u32, const u16*> curves[3] = {{kGammaR, g->ausRed}, {kGammaG, g->ausGreen}, {kGammaB, g->ausBlue}};
  for (const auto& [first, curve] : curves) {
    for (u32 k = 0; k < 17; ++k) wr(first + 4 * k, curve[k]);
  }
  wr(kGammaDxLo, g->ulDxLow);
  wr(kGammaDxHi, g->ulDxHigh);
  modify(kIspCtrl, kGamOutEn | (g->ucInputGamma != 0 ? kGamInEn : 0), g->ucInputGamma != 0 ? 0 : kGamInEn);
}

void set_white_balance(const t_CAMIspAwbData* a) {
  if (a == nullptr) {
    modify(kIspCtrl, 0, kAwbEn);
    return;
  }
  const u16 window[4] = {a->usHOffs, a->usVOffs, a->usHSize, a->usVSize};
  for (u32 k = 0; k < 4; ++k) wr(kAwbHOffs + 4 * k, window[k]);
  wr(kAwbFrames, a->ucFrames);
  wr(kAwbRef, static_cast<u32>(a->ucRefCr) << 8 | a->ucRefCb);
  wr(kAwbThresh, static_cast<u32>(a->ucMaxY) << 16 | static_cast<u32>(a->ucMinY) << 8 | a->ucMaxCSum);
  wr(kAwbGainG, a->usGainGreen);
  wr(kAwbGainRB, static_cast<u32>(a->usGainRed) << 16 | a->usGainBlue);
  wr(kAwbProp, 1);
  modify(kIspCtrl, kAwbEn, 0);
}

void set_exposure(const t_CAMIspSetAecData& e) {
  const u16 window[4] = {e.usHOffs, e.usVOffs, e.usHSize, e.usVSize};
  for (u32 k = 0; k < 4; ++k) wr(kExpHOffs + 4 * k, window[k]);
  wr(kExpCtrl, (e.ucStart != 0 ? 1u : 0u) | (e.ucAutoStop != 0 ? 2u : 0u));
  modify(kIspCtrl, kAeEn, 0);
}

void set_output_formatter(const t_CAMIspSetOutputFormatter& o) {
  const u16 window[4] = {o.usHOffs, o.usVOffs, o.usHSize, o.usVSize};
  for (u32 k = 0; k < 4; ++k) wr(kOutHOffs + 4 * k, window[k]);
  if (o.ucImmediate != 0) modify(kIspCtrl, kCfgUpd, 0);
}

void set_color_processing(const t_CAMCpColorProcessingData* c) {
  if (c == nullptr) {
    wr(kCprocCtrl, 0);
    return;
  }
  const std::pair<u32, const u8*> values[4] = {{kCprocContrast, c->pucContrast},
                                               {kCprocBrightness, c->pucBrightness},
                                               {kCprocSaturation, c->pucSaturation},
                                               {kCprocHue, c->pucHue}};
  for (const auto& [reg, value] : values) {
    if (value != nullptr) wr(reg, *value);
  }
  wr(kCprocCtrl, 1u | (c->ucLumaInFull & 1u) << 1 | (c->ucLumaOutFull & 1u) << 2 | (c->ucChromaOutFull & 1u) << 3);
}

// ---- image effects ------------------------------------------------------------------------------------
constexpr u8 kIeSepia = 2, kIeColorSelection = 3, kIeEmboss = 4, kIeSketch = 5;

// A 3 x 3 matrix as five registers of nine 4-bit fields: {enable, 3-bit value} each.
void write_matrix(const t_CAMIeCoefficient* m) {
  u32 words[5] = {};
  for (u32 k = 0; k < 9; ++k) {
    const u32 field = (m[k].ucEnable & 1u) << 3 | (m[k].ucValue & 7u);
    words[k / 2] |= field << (4 * (k % 2));
  }
  for (u32 k = 0; k < 5; ++k) wr(kIeMat1 + 4 * k, words[k]);
}

void read_matrix(t_CAMIeCoefficient* m) {
  for (u32 k = 0; k < 9; ++k) {
    const u32 field = rd(kIeMat1 + 4 * (k / 2)) >> (4 * (k % 2));
    m[k] = {static_cast<u8>((field >> 3) & 1u), static_cast<u8>(field & 7u)};
  }
}

u32 set_image_effect(const t_CAMImageEffectData* e) {
  if (e == nullptr || e->tEffectMode == CAM_IE_BYPASS) {
    wr(kIeCtrl, (rd(kIeCtrl) & ~kIeEnable) | kIeUpdate);
    return KID_OK;
  }
  if (e->tEffectMode > kIeSketch) return CAM_ERR_BAD;
  if (e->tEffectMode == kIeSepia) wr(kIeTint, static_cast<u32>(e->ucIncrCr) << 8 | e->ucIncrCb);
  if (e->tEffectMode == kIeColorSelection) {
    wr(kIeColorSel, static_cast<u32>(e->ucColorThreshold) << 8 | (e->tColorSelection & 7u));
  }
  if (e->tEffectMode == kIeEmboss || e->tEffectMode == kIeSketch) write_matrix(e->atMatrix);
  wr(kIeCtrl, kIeEnable | static_cast<u32>(e->tEffectMode) << 1 | kIeUpdate);
  return KID_OK;
}

u32 read_image_effect(t_CAMImageEffectData* e) {
  switch (e->tEffectMode) {
    case kIeSepia:
      e->ucIncrCr = static_cast<u8>(rd(kIeTint) >> 8);
      e->ucIncrCb = static_cast<u8>(rd(kIeTint));
      return KID_OK;
    case kIeColorSelection:
      e->ucColorThreshold = static_cast<u8>(rd(kIeColorSel) >> 8);
      e->tColorSelection = static_cast<u8>(rd(kIeColorSel) & 7u);
      return KID_OK;
    case kIeEmboss:
    case kIeSketch: read_matrix(e->atMatrix); return KID_OK;
    default: return CAM_ERR_BAD;
  }
}

// ---- reading from memory ---------------------------------------------------------------------------
void set_source_image(const t_CAMSourceImageParameters& p) {
  wr(kMiDmaY, bus_addr(p.pucY));
  wr(kMiDmaWidth, p.ulWidth);
  wr(kMiDmaLLength, p.ulLineLength);
  wr(kMiDmaSize, p.ulSize);
  wr(kMiDmaCb, bus_addr(p.pucCb));
  wr(kMiDmaCr, bus_addr(p.pucCr));
}

void read_source_image(t_CAMSourceImageParameters& p) {
  auto ptr = [](u32 a) { return a == 0 ? nullptr : static_cast<u8*>(bus_ptr(a)); };
  p.pucY = ptr(rd(kMiDmaY));
  p.ulWidth = rd(kMiDmaWidth);
  p.ulLineLength = rd(kMiDmaLLength);
  p.ulSize = rd(kMiDmaSize);
  p.pucCb = ptr(rd(kMiDmaCb));
  p.pucCr = ptr(rd(kMiDmaCr));
}

void set_dma_ctrl(const t_CAMDmaCtrl& d) {
  wr(kMiDmaCtrl, (d.ucBurstY & 3u) | (d.ucBurstC & 3u) << 2 | (d.ucReadFormat & 3u) << 4 | (d.ucReadIo & 3u) << 6 |
                     (d.ucByteSwap & 1u) << 8 | (d.ucContinuous & 1u) << 9 | (d.ucFrameEndDisable & 1u) << 10);
}

void start_dma_read() { wr(kMiDmaStart, 1); }

void set_vi_path(const t_CAMViSetDataPathData& d) {
  wr(kViDpcl, (d.tMode & 3u) | (d.tSwitch & 1u) << 2 | (d.tIESwitch & 1u) << 3 | (d.tSpSwitch & 1u) << 4 |
                  (d.tDMAReadSelector & 1u) << 5);
}

void select_tables(const t_CAMJpeSelectTables& t) {
  wr(kJpeTqY, t.ucQTableY & 3u);
  wr(kJpeTqU, t.ucQTableU & 3u);
  wr(kJpeTqV, t.ucQTableV & 3u);
  wr(kJpeDcSelect, t.ucDCTable);
  wr(kJpeAcSelect, t.ucACTable);
}

void set_jpe_config(const t_CAMJpeSetConfig& c) {
  wr(kJpeHSize, c.usHSize);
  wr(kJpeVSize, c.usVSize);
  wr(kJpeYScale, c.usYScaleEn);
  wr(kJpeCbCrScale, c.usCbCrScaleEn);
}

u32 set_input_acquisition(const t_CAMIspSetInputAcquisitionData& a) {
  if (a.tBusWidth > 4 || a.tSampleEdge > 1 || a.tFieldInversion > 1 || a.tFieldSelection > 2) return CAM_ERR_BAD;
  wr(kIspAcqProp, static_cast<u32>(a.tSampleEdge) | static_cast<u32>(a.tFieldInversion) << 1 |
                      static_cast<u32>(a.tFieldSelection) << 2 | static_cast<u32>(a.tBusWidth) << 4);
  wr(kIspAcqHOffs, a.usHOffs);
  wr(kIspAcqVOffs, a.usVOffs);
  wr(kIspAcqHSize, a.usHSize);
  wr(kIspAcqVSize, a.usVSize);
  return KID_OK;
}

void isp_start(u32 frames) {
  wr(kIspAcqNrFrames, frames);
  modify(kIspCtrl, kInputEn | kIspEn | kGenCfgUpd, 0);
}

void gen_header(u32 mode) {
  wr(kJpeHeaderMode, mode);
  wr(kJpeGenHeader, 1);
}

void start_encoding(bool init) {
  if (init) wr(kJpeInit, 1);
  wr(kJpeEncode, 1);
}

t_CAMTransaction* active() {
  t_kidIORB* b = elm()->ptIORBRoot;
  return b == nullptr ? nullptr : reinterpret_cast<t_CAMTransaction*>(b->pucDataStart);
}

void start_transaction(t_CAMTransaction* t) {
  t->tDone = CAM_DONE_STARTED;
  t->usReserved = 0;
  CGU1_44SetDeviceBusyEnabled(CGU_DOMAIN_ISS, kClockMask);
  interrupts(kAll, 15);
  INTC1_04EnableIID(source());
  if (t->ptIspOutputFormat != nullptr) set_output_formatter(*t->ptIspOutputFormat);
  if (t->ptViDataPath != nullptr) set_vi_path(*t->ptViDataPath);
  if (t->ptMainScale != nullptr) set_scale(*t->ptMainScale);
  if (t->ptSelfScale != nullptr) set_scale(*t->ptSelfScale, kSrszCtrl);
  if (t->ptMainBuffers != nullptr) set_main_buffers(*t->ptMainBuffers);
  if (t->ptSelfBuffers != nullptr) set_self_buffers(*t->ptSelfBuffers);
  if (t->ptMiDataPath != nullptr) set_mi_path(*t->ptMiDataPath);
  if (t->ptImageEffectData != nullptr) set_image_effect(t->ptImageEffectData);
  if (t->ptDMACtrl != nullptr) set_dma_ctrl(*t->ptDMACtrl);
  if (t->ptImageParameters != nullptr) set_source_image(*t->ptImageParameters);
  const bool memory = t->ptViDataPath != nullptr && t->ptViDataPath->tSwitch != 0;
  const bool jpeg = t->ptViDataPath != nullptr && t->ptViDataPath->tMode == CAM_VI_MODE_JPEG;
  if (jpeg) {
    if (t->ptJpeSelectTables != nullptr) select_tables(*t->ptJpeSelectTables);
    if (t->ptJpeSetConfig != nullptr) set_jpe_config(*t->ptJpeSetConfig);
  }
  if ((rd(kMiCtrl) & (kMiMainPath | kMiSelfPath | kMiJpeg)) != 0) t->usReserved |= CAM_PENDING_MI;
  if (memory) t->usReserved |= CAM_PENDING_DMA;
  if (jpeg) {
    // The encoder's owner starts the ISP once the header is out or the encoder armed.
    if (t->ptHeaderMode != nullptr) {
      gen_header(*t->ptHeaderMode);
    } else {
      start_encoding(false);
    }
    return;
  }
  if (memory) {
    start_dma_read();
    return;
  }
  if ((rd(kIspCtrl) & kIspEn) != 0) return;
  if (t->ucSynchTransfer != 0) {
    t->tDone |= CAM_DONE_WAIT_VSTART;
    modify(kIspImsc, CAM_ISP_V_START, 0);
    wr(kIspAcqNrFrames, t->usNumberOfFrames);
    modify(kIspCtrl, kInputEn, 0);
    return;
  }
  isp_start(t->usNumberOfFrames);
}

void report(t_kidDevAddrTblElm* source_elm, u32 code) { INTC1_23ExecOnError(source_elm, elm(), static_cast<t_kidError>(code)); }

}  // namespace

const t_CAMInstance atCAM_TableOfInstances[1] = {{0x50210000, 32, kClockBit}};
t_kidIOServTblElm atIOServTbl_CAM;

void CAM1_00Init() {}

void CAM1_01Reset() {
  clear_and_disable_all();
  pulse_resets(kAllResets);
  wr(kIspAcqHSize, 0);
  wr(kIspAcqVSize, 0);
  wr(kViCcl, 0);
  wr(kViIccl, kClockEnables);
}

t_kidError CAM2_00Init(t_kidDevType, t_kidDevInst, const void*) {
  RTB1_12ClearIOServTbl(elm(), base());
  RTB1_02ACGServiceElm(elm(), 0, kClockBit);
  elm()->pfnProgress = CAM1_05INTProgress;
  clock_in();
  CAM1_01Reset();
  clock_out();
  return KID_OK;
}

t_kidError CAM2_01Reset(t_kidDevType type, t_kidDevInst inst, t_kidResetLevel, t_kidCancelAttrib) {
  CAM2_04Ioctl(type, inst, 2, 0);
  clock_in();
  CAM1_01Reset();
  clock_out();
  return KID_OK;
}

t_kidError CAM2_02Read(t_kidDevType, t_kidDevInst instance, t_kidIORB* first) {
  if (instance != 0 || first == nullptr || first->pucDataStart == nullptr) return KID_ERR_BAD_FUNCTION;
  clock_in();
  const u32 accepted = RTB1_05AcceptIORB(first, elm());
  clock_out();
  return accepted == KID_ALL_ONES ? first->tErrorStatus : KID_OK;
}

void CAM1_05INTProgress(t_kidIOServTblElm* element, u32 progress) {
  switch (progress) {
    case KID_PROGRESS_START:
    case KID_PROGRESS_NEXT:
      if (element->ptIORBRoot != nullptr) start_transaction(active());
      break;
    case KID_PROGRESS_STOP: {
      modify(kIspCtrl, 0, kIspEn);
      interrupts({kAllIsp, 0, 0, 0}, 14);
      const u32 saved = SC1_11SuspendInterrupts();
      CGU1_38ResetDeviceBusy(CGU_DOMAIN_ISS, kClockMask);
      SC1_12ResumeInterrupts(saved);
      CGU1_41CondDisableDeviceClock(CGU_DOMAIN_ISS, kClockMask);
      break;
    }
    default: break;
  }
}

void CAM1_00IST(t_kidDevAddrTblElm* src) {
  t_CAMTransaction* t = active();
  if (t == nullptr) {
    INTC1_19UnexpectedRequest(src, elm());
    interrupts(kAll, 15);
    return;
  }
  const u32 isp = rd(kIspImsc + kMis), mi = rd(kMiImsc + kMis);
  const u32 jerr = rd(kJpeErrImsc + kMis), jstat = rd(kJpeStatImsc + kMis);
  interrupts({isp, mi, jerr, jstat}, 15);
  struct Row {
    const u32* word;
    u32 bits;
    u32 event;
  };
  const Row rows[] = {
      {&isp, CAM_ISP_OFF | CAM_ISP_OUT_FRAME_END | CAM_ISP_IN_FRAME_END | CAM_ISP_H_START, CAM_EV_FRAME},
      {&isp, CAM_ISP_DATA_LOSS, CAM_EV_DATA_LOSS},
      {&isp, CAM_ISP_PIC_ERR, CAM_EV_PIC_ERR},
      {&isp, CAM_ISP_AWB_DONE, CAM_EV_AWB},
      {&isp, CAM_ISP_V_START, CAM_EV_V_START},
      {&mi, CAM_MI_BLK_LINE | CAM_MI_FILL_MY | CAM_MI_WRP_MCB | CAM_MI_WRP_MCR | CAM_MI_WRP_SCB | CAM_MI_WRP_SCR,
       CAM_EV_BUFFER},
      {&mi, CAM_MI_DMA_READY, CAM_EV_DMA_READY},
      {&mi, CAM_MI_AHB_ERR, CAM_EV_AHB_ERR},
      {&jerr, CAM_JPE_VLC_SYM_ERR, CAM_EV_VLC_SYM},
      {&jerr, CAM_JPE_DCT_ERR, CAM_EV_DCT},
      {&jerr, CAM_JPE_SIZE_ERR, CAM_EV_SIZE},
      {&jerr, CAM_JPE_VLC_TABLE_ERR, CAM_EV_VLC_TABLE},
  };
  u32 events = 0;
  for (const Row& r : rows) {
    if ((*r.word & r.bits) != 0) events |= r.event;
  }
  if ((isp & CAM_ISP_V_START) != 0 && (t->tDone & CAM_DONE_WAIT_VSTART) != 0) {
    t->tDone &= ~CAM_DONE_WAIT_VSTART;
    modify(kIspImsc, 0, CAM_ISP_V_START);
    modify(kIspCtrl, kIspEn | kGenCfgUpd, 0);
  }
  const bool any = isp != 0 || mi != 0 || jerr != 0 || jstat != 0;
  if (events != 0 || !any) report(src, CAM_EV | events);
  if ((jstat & CAM_JPE_HEADER_DONE) != 0) {
    t->tDone |= CAM_DONE_HEADER;
    report(src, CAM_EV | CAM_EV_HEADER_DONE);
  }
  if ((mi & CAM_MI_WRP_SY) != 0) report(src, CAM_EV | CAM_EV_WRP_SY);
  if ((mi & CAM_MI_WRP_MY) != 0) report(src, CAM_EV | CAM_EV_WRP_MY);
  // A report may have aborted the transaction.
  if (active() != t) return;
  if ((jstat & CAM_JPE_ENCODE_DONE) != 0) {
    t->ulJPEGEncodedSize = rd(kMiByteCnt);
    t->tDone |= CAM_DONE_ENCODED;
  }
  bool frame_end = false;
  if ((mi & CAM_MI_DMA_FRAME_END) != 0) {
    t->usReserved &= static_cast<u16>(~CAM_PENDING_DMA);
    t->tDone |= CAM_DONE_DMA_FRAME_END;
    frame_end = true;
  }
  if ((mi & CAM_MI_FRAME_END) != 0) {
    t->usReserved &= static_cast<u16>(~CAM_PENDING_MI);
    t->tDone |= CAM_DONE_MI_FRAME_END;
    frame_end = true;
  }
  if (frame_end && (t->usReserved & (CAM_PENDING_DMA | CAM_PENDING_MI)) == 0) {
    RTB1_03WhenDoneProcessing(elm()->ptIORBRoot, elm());
  }
}

t_kidIoctlResult CAM2_04Ioctl(t_kidDevType, t_kidDevInst, t_kidFuncCode code, t_kidArg arg) {
  t_kidIoctlResult r = KID_OK;
  t_kidIOServTblElm* e = elm();
  clock_in();
  switch (code) {
    case 1: {
      const auto* routing = reinterpret_cast<const t_kidSetRoutingServ*>(arg);
      if (routing == nullptr) {
        r = CAM_ERR_BAD;
        break;
      }
      if (routing->pfnOnError != nullptr) e->pfnOnError = routing->pfnOnError;
      e->pfnProgress = routing->pfnProgress != nullptr ? routing->pfnProgress : CAM1_05INTProgress;
      INTC1_17RegisterIST(source(), routing->pfnIST);
      INTC1_01SetPriorityLevel(source(), routing->usIMode, routing->usILevel);
      break;
    }
    case 2:
      clear_and_disable_all();
      INTC1_03DisableIID(source());
      INTC1_18DeRegisterIST(source());
      RTB1_12ClearIOServTbl(e, base());
      RTB1_02ACGServiceElm(e, 0, kClockBit);
      break;
    case 3: r = RTB1_14SuspendIOService(e); break;
    case 4: r = RTB1_15ResumeIOService(e); break;
    case 5: e->pfnOnError = reinterpret_cast<t_KID1ERR>(arg); break;
    case 6:
      clear_and_disable_all();
      if (e->ptIORBRoot != nullptr) r = RTB1_18AbortService(e);
      break;
    case 7: r = rd(kViId); break;
    case 9:
      pulse_resets(static_cast<u32>(arg));
      if ((arg & (1u << 7)) != 0) {
        wr(kIspAcqHSize, 0);
        wr(kIspAcqVSize, 0);
      }
      break;
    case 10:
      modify(kIspCtrl, 0, kIspEn);
      pulse_resets(kResetIsp);
      isp_start(0);
      break;
    case 12: CAM1_00Init(); break;
    case 13:
    case 14:
    case 15:
      if (arg == 0) {
        r = CAM_ERR_BAD;
      } else {
        interrupts(*reinterpret_cast<const t_CAMInterruptData*>(arg), code);
      }
      break;
    case 16: isp_start(static_cast<u32>(arg)); break;
    case 17:
      modify(kIspImsc, CAM_ISP_V_START, 0);
      wr(kIspAcqNrFrames, static_cast<u32>(arg));
      if (active() != nullptr) active()->tDone |= CAM_DONE_WAIT_VSTART;
      break;
    case 18:
      r = arg == 0 ? CAM_ERR_BAD : set_input_acquisition(*reinterpret_cast<const t_CAMIspSetInputAcquisitionData*>(arg));
      break;
    case 19: set_black_level(reinterpret_cast<const t_CAMIspSetBlackLevelData*>(arg)); break;
    case 20:
      if (arg == 0) {
        r = CAM_ERR_BAD;
      } else {
        auto* b = reinterpret_cast<t_CAMIspBlackLevels*>(arg);
        for (u32 k = 0; k < 4; ++k) b->ausMeasured[k] = static_cast<u16>(rd(kBlsMeasured + 4 * k));
      }
      break;
    case 21: set_gamma(reinterpret_cast<const t_CAMIspSetGammaData*>(arg)); break;
    case 22: wr(kDemosaic, static_cast<u32>(arg) & 0xFF); break;
    case 23: set_white_balance(reinterpret_cast<const t_CAMIspAwbData*>(arg)); break;
    case 24:
      if (arg == 0) {
        r = CAM_ERR_BAD;
      } else {
        auto* m = reinterpret_cast<t_CAMIspAwbMeasure*>(arg);
        const u32 mean = rd(kAwbMean);
        *m = {rd(kAwbWhiteCnt), static_cast<u8>(mean >> 16), static_cast<u8>(mean >> 8), static_cast<u8>(mean)};
      }
      break;
    case 25:
      if (arg == 0) {
        r = CAM_ERR_BAD;
      } else {
        const auto* c = reinterpret_cast<const t_CAMIspColorConversion*>(arg);
        for (u32 k = 0; k < 9; ++k) wr(kCcCoeff0 + 4 * k, c->ausCoeff[k]);
        wr(kIspAcqProp, (rd(kIspAcqProp) & ~(3u << 8)) | (c->ucConv422 & 3u) << 8);
      }
      break;
    case 26:
      if (arg == 0) {
        r = CAM_ERR_BAD;
      } else {
        set_exposure(*reinterpret_cast<const t_CAMIspSetAecData*>(arg));
      }
      break;
    case 27:
      if (arg == 0) {
        r = CAM_ERR_BAD;
      } else {
        auto* m = reinterpret_cast<t_CAMIspGetAecMeanData*>(arg);
        for (u32 k = 0; k < 25; ++k) m->aucMean[k] = static_cast<u8>(rd(kExpMean + 4 * k));
      }
      break;
    case 28:
      if (arg == 0) {
        r = CAM_ERR_BAD;
      } else {
        set_output_formatter(*reinterpret_cast<const t_CAMIspSetOutputFormatter*>(arg));
      }
      break;
    case 29: modify(kIspCtrl, (static_cast<u32>(arg) & 3u) << 13, kIspFlags & ~((static_cast<u32>(arg) & 3u) << 13)); break;
    case 30:
      if (arg == 0) {
        r = CAM_ERR_BAD;
      } else {
        const auto* o = reinterpret_cast<const t_CAMIspCrossTalkOffsets*>(arg);
        wr(kCtOffsetR, o->usRed);
        wr(kCtOffsetR + 4, o->usGreen);
        wr(kCtOffsetR + 8, o->usBlue);
      }
      break;
    case 31: r = rd(kIspImsc + kRis); break;
    case 33: set_color_processing(reinterpret_cast<const t_CAMCpColorProcessingData*>(arg)); break;
    case 34:
      if (arg == 0) {
        r = CAM_ERR_BAD;
      } else {
        *reinterpret_cast<t_CAMCpColorProcessingValues*>(arg) = {
            static_cast<u8>(rd(kCprocContrast)), static_cast<u8>(rd(kCprocBrightness)),
            static_cast<u8>(rd(kCprocSaturation)), static_cast<u8>(rd(kCprocHue)), static_cast<u8>(rd(kCprocCtrl) & 1u)};
      }
      break;
    case 35:
      if (arg == 0) {
        r = CAM_ERR_BAD;
      } else {
        set_vi_path(*reinterpret_cast<const t_CAMViSetDataPathData*>(arg));
      }
      break;
    case 37:
      if (arg == 0) {
        r = CAM_ERR_BAD;
      } else {
        set_scale(*reinterpret_cast<const t_CAMScaleData*>(arg), kSrszCtrl);
      }
      break;
    case 43:
      if (arg == 0) {
        r = CAM_ERR_BAD;
      } else {
        const auto* m = reinterpret_cast<const t_CAMMiSetSelfMirror*>(arg);
        const u32 bits = ((m->ucHorizontalFlip & 1u) << 4) | ((m->ucVerticalFlip & 1u) << 5) | ((m->ucRotate & 1u) << 6);
        modify(kMiCtrl, bits, kMiSelfMirror & ~bits);
      }
      break;
    case 36:
      if (arg == 0) {
        r = CAM_ERR_BAD;
      } else {
        set_scale(*reinterpret_cast<const t_CAMScaleData*>(arg));
      }
      break;
    case 38: r = arg == 0 ? CAM_ERR_BAD : set_main_buffers(*reinterpret_cast<const t_CAMMiSetBuffer*>(arg)); break;
    case 39:
    case 41: {
      if (arg == 0) {
        r = CAM_ERR_BAD;
        break;
      }
      auto* w = reinterpret_cast<u32*>(arg);
      const u32 first = code == 39 ? kMiMpStart : kMiSpStart;
      for (u32 k = 0; k < 3; ++k) w[k] = rd(first + 4 * k);
      break;
    }
    case 40: r = arg == 0 ? CAM_ERR_BAD : set_self_buffers(*reinterpret_cast<const t_CAMMiSpSetBuffer*>(arg)); break;
    case 42: r = arg == 0 ? CAM_ERR_BAD : set_mi_path(*reinterpret_cast<const t_CAMMiSetDataPath*>(arg)); break;
    case 44: wr(kMiInit, kMiInitOffset | (arg != 0 ? kMiInitBase : 0)); break;
    case 45: r = rd(kMiImsc + kRis); break;
    case 46: {
      const auto* q = reinterpret_cast<const t_CAMJpeQTable*>(arg);
      if (q == nullptr || q->ucTableId > 3 || q->pusTable == nullptr) {
        r = CAM_ERR_BAD;
        break;
      }
      wr(kJpeTableId, q->ucTableId);
      for (u32 k = 0; k < 32; ++k) wr(kJpeTableData, static_cast<u32>(q->pusTable[2 * k]) << 16 | q->pusTable[2 * k + 1]);
      break;
    }
    case 47: {
      const auto* h = reinterpret_cast<const t_CAMJpeHuffTable*>(arg);
      if (h == nullptr || h->ucTableId < 4 || h->ucTableId > 7 || h->pucTable == nullptr) {
        r = CAM_ERR_BAD;
        break;
      }
      wr(kJpeTableId, h->ucTableId);
      for (u32 k = 0; k < h->ulLength; ++k) wr(kJpeTableData, h->pucTable[k]);
      break;
    }
    case 48:
      if (arg == 0) {
        r = CAM_ERR_BAD;
      } else {
        select_tables(*reinterpret_cast<const t_CAMJpeSelectTables*>(arg));
      }
      break;
    case 49:
      if (arg == 0) {
        r = CAM_ERR_BAD;
      } else {
        set_jpe_config(*reinterpret_cast<const t_CAMJpeSetConfig*>(arg));
      }
      break;
    case 50: gen_header(static_cast<u32>(arg)); break;
    case 51: start_encoding(arg != 0); break;
    case 52: r = set_image_effect(reinterpret_cast<const t_CAMImageEffectData*>(arg)); break;
    case 53: r = arg == 0 ? CAM_ERR_BAD : read_image_effect(reinterpret_cast<t_CAMImageEffectData*>(arg)); break;
    case 54:
      if (arg == 0) {
        r = CAM_ERR_BAD;
      } else {
        set_source_image(*reinterpret_cast<const t_CAMSourceImageParameters*>(arg));
      }
      break;
    case 55:
      if (arg == 0) {
        r = CAM_ERR_BAD;
      } else {
        read_source_image(*reinterpret_cast<t_CAMSourceImageParameters*>(arg));
      }
      break;
    case 56:
      if (arg == 0) {
        r = CAM_ERR_BAD;
      } else {
        set_dma_ctrl(*reinterpret_cast<const t_CAMDmaCtrl*>(arg));
      }
      break;
    case 57: start_dma_read(); break;
    default: r = CAM_ERR_BAD; break;
  }
  clock_out();
  return r;
}
