// The camera interface CAM (device type 29, one instance at 0x50210000, secondary source 32
// of the imaging interrupt combiner): a register-level control interface and one request,
// the transaction, that configures, starts and completes one acquisition. The camera
// driver (camera/cam_driver.h) is its only user.
#pragma once

#include "base/types.h"
#include "drivers/kid.h"

struct t_CAMInstance {
  u32 ulBase;
  u32 ulSource;
  u8 ucClockBit;
};
extern const t_CAMInstance atCAM_TableOfInstances[1];
extern t_kidIOServTblElm atIOServTbl_CAM;

constexpr u32 CAM_ERR_MAIN_ALIGN = 72;  // a main-path buffer not on a word
constexpr u32 CAM_ERR_BAD = 64;         // unknown code, table id, path kind, misaligned self path

// ---- transaction parts -----------------------------------------------------------------------------
struct t_CAMViSetDataPathData {
  u8 tMode;      // 0..3; 2 = the JPEG encoder takes the main path
  u8 tSwitch;    // 1 = the source is memory
  u8 tIESwitch;
  u8 tSpSwitch;
  u8 tDMAReadSelector;
};
constexpr u8 CAM_VI_MODE_JPEG = 2;

struct t_CAMScaleData {
  u16 usScaleHY, usScaleHCb, usScaleHCr, usScaleVY, usScaleVC;  // 0x4000 = 1:1 (disabled)
  u8 ucUpHY, ucUpHC, ucUpVY, ucUpVC;                            // up-scaling in that direction
  u8 ucImmediate;
};

// Main path kinds.
constexpr u8 CAM_MP_OFF = 0, CAM_MP_YUV = 1, CAM_MP_JPEG = 2;
// Main write formats.
constexpr u8 CAM_MP_PLANAR_422 = 0, CAM_MP_SEMI_422 = 1, CAM_MP_PLANAR_420 = 2, CAM_MP_SEMI_420 = 3;
struct t_CAMMiSetDataPath {
  u8 tMainPath;     // CAM_MP_*
  u8 tSelfPath;     // 0 off, 1 on
  u8 tMainWriteFormat;
  u8 tSelfWriteFormat;
};

struct t_CAMBuffer {
  u8* pucBuffer;
  u32 ulSize;
  u32 ulOffs;
  u32 ulIrqOffsLLength;
};
struct t_CAMMiSetBuffer {
  t_CAMBuffer tY, tCb, tCr;
  u8 ucImmediate;
};
struct t_CAMMiSpSetBuffer {
  t_CAMBuffer tY, tCb, tCr;
  u32 ulPicSize, ulPicWidth, ulPicHeight;
  u8 ucImmediate;
};

struct t_CAMJpeSelectTables {
  u8 ucQTableY, ucQTableU, ucQTableV;  // 0..3
  u8 ucDCTable, ucACTable;             // per-component selection bits
};
struct t_CAMJpeSetConfig {
  u16 usHSize, usVSize;
  u16 usYScaleEn, usCbCrScaleEn;
};
constexpr u32 CAM_HEADER_NONE = 0, CAM_HEADER_JFIF = 1;

// tDone bits.
constexpr u32 CAM_DONE_STARTED = 0x1, CAM_DONE_MI_FRAME_END = 0x2, CAM_DONE_ENCODED = 0x4;
constexpr u32 CAM_DONE_HEADER = 0x8, CAM_DONE_DMA_FRAME_END = 0x10, CAM_DONE_WAIT_VSTART = 0x400;
// usReserved: completions still awaited.
constexpr u16 CAM_PENDING_DMA = 0x100, CAM_PENDING_MI = 0x200;

// The data of a transaction request block; null parts are left as they are.
struct t_CAMIspSetOutputFormatter;
struct t_CAMImageEffectData;
struct t_CAMDmaCtrl;
struct t_CAMSourceImageParameters;
struct t_CAMTransaction {
  const t_CAMIspSetOutputFormatter* ptIspOutputFormat;
  const t_CAMViSetDataPathData* ptViDataPath;
  const t_CAMScaleData* ptMainScale;
  const t_CAMScaleData* ptSelfScale;
  const t_CAMImageEffectData* ptImageEffectData;
  const t_CAMDmaCtrl* ptDMACtrl;
  const t_CAMSourceImageParameters* ptImageParameters;  // with the data path's tSwitch 1
  const t_CAMMiSetDataPath* ptMiDataPath;
  const t_CAMMiSetBuffer* ptMainBuffers;
  const t_CAMMiSpSetBuffer* ptSelfBuffers;
  const t_CAMJpeSelectTables* ptJpeSelectTables;
  const t_CAMJpeSetConfig* ptJpeSetConfig;
  const u32* ptHeaderMode;  // present: a header is generated first
  u32 tDone;
  u32 ulJPEGEncodedSize;
  u16 usNumberOfFrames;  // 0 = continuous
  u16 usReserved;
  u8 ucSynchTransfer;
};

// Control 13/14/15 argument: interrupt bits per block.
struct t_CAMInterruptData {
  u32 ulIsp, ulMi, ulJpeError, ulJpeStatus;
};
// ISP interrupt bits.
constexpr u32 CAM_ISP_OFF = 1u << 0, CAM_ISP_OUT_FRAME_END = 1u << 1, CAM_ISP_DATA_LOSS = 1u << 2;
constexpr u32 CAM_ISP_PIC_ERR = 1u << 3, CAM_ISP_AWB_DONE = 1u << 4, CAM_ISP_IN_FRAME_END = 1u << 5;
constexpr u32 CAM_ISP_V_START = 1u << 6, CAM_ISP_H_START = 1u << 7;
// Memory-interface interrupt bits.
constexpr u32 CAM_MI_FRAME_END = 1u << 0, CAM_MI_DMA_FRAME_END = 1u << 1, CAM_MI_BLK_LINE = 1u << 2;
constexpr u32 CAM_MI_FILL_MY = 1u << 3, CAM_MI_WRP_MY = 1u << 4, CAM_MI_WRP_MCB = 1u << 5, CAM_MI_WRP_MCR = 1u << 6;
constexpr u32 CAM_MI_WRP_SY = 1u << 7, CAM_MI_WRP_SCB = 1u << 8, CAM_MI_WRP_SCR = 1u << 9;
constexpr u32 CAM_MI_AHB_ERR = 1u << 10, CAM_MI_DMA_READY = 1u << 11;
// JPEG error and status bits.
constexpr u32 CAM_JPE_VLC_SYM_ERR = 1u << 4, CAM_JPE_DCT_ERR = 1u << 7, CAM_JPE_SIZE_ERR = 1u << 9;
constexpr u32 CAM_JPE_VLC_TABLE_ERR = 1u << 10;
constexpr u32 CAM_JPE_ENCODE_DONE = 1u << 4, CAM_JPE_HEADER_DONE = 1u << 5;

// Reports on the error path (bit 31 set, event bits below it).
constexpr u32 CAM_EV = 0x80000000u;
constexpr u32 CAM_EV_FRAME = 0x1, CAM_EV_DATA_LOSS = 0x2, CAM_EV_PIC_ERR = 0x4, CAM_EV_AWB = 0x8;
constexpr u32 CAM_EV_V_START = 0x10, CAM_EV_BUFFER = 0x20, CAM_EV_WRP_SY = 0x40, CAM_EV_WRP_MY = 0x80;
constexpr u32 CAM_EV_DMA_READY = 0x400, CAM_EV_AHB_ERR = 0x800, CAM_EV_VLC_SYM = 0x2000, CAM_EV_DCT = 0x4000;
constexpr u32 CAM_EV_SIZE = 0x8000, CAM_EV_VLC_TABLE = 0x10000, CAM_EV_HEADER_DONE = 0x20000;

// Control 18: the sensor's input acquisition.
struct t_CAMIspSetInputAcquisitionData {
  u8 tBusWidth;        // 0 8 bits, 1 9, 2 10, 3 11, 4 12
  u8 tSampleEdge;      // 0 rising, 1 falling
  u8 tFieldInversion;  // 0 or 1
  u8 tFieldSelection;  // 0 both fields, 1 even, 2 odd
  u16 usHOffs, usVOffs, usHSize, usVSize;  // the window taken from the sensor's frame
};

// Control 19: black level (null argument: off).
struct t_CAMIspSetBlackLevelData {
  u8 ucAutomatic;  // 1: measured, 0: the fixed values
  u16 ausFixed[4];  // A..D
};
// Control 20: the measured black levels A..D.
struct t_CAMIspBlackLevels {
  u16 ausMeasured[4];
};
// Control 21: gamma (null argument: off).
struct t_CAMIspSetGammaData {
  u8 ucInputGamma;  // 1: input gamma on
  u16 ausRed[17], ausGreen[17], ausBlue[17];
  u32 ulDxLow, ulDxHigh;  // segment widths
};
// Control 23: white balance (null argument: off).
struct t_CAMIspAwbData {
  u16 usHOffs, usVOffs, usHSize, usVSize;
  u8 ucFrames;
  u8 ucRefCr, ucRefCb, ucMaxY, ucMinY, ucMaxCSum;
  u16 usGainGreen, usGainRed, usGainBlue;
};
// Control 24: the white count and the mean Y, Cb, Cr.
struct t_CAMIspAwbMeasure {
  u32 ulWhiteCount;
  u8 ucMeanY, ucMeanCb, ucMeanCr;
};
// Control 25: colour conversion.
struct t_CAMIspColorConversion {
  u16 ausCoeff[9];
  u8 ucConv422;  // 0 co-sited, 1 interleaved, 2 non-cosited
};
// Control 26: exposure measurement.
struct t_CAMIspSetAecData {
  u16 usHOffs, usVOffs, usHSize, usVSize;
  u8 ucStart, ucAutoStop;
};
// Control 27: the 25 exposure means.
struct t_CAMIspGetAecMeanData {
  u8 aucMean[25];
};
// Control 28: the output formatter's window.
struct t_CAMIspSetOutputFormatter {
  u16 usHOffs, usVOffs, usHSize, usVSize;
  u8 ucImmediate;
};
// Control 30: cross-talk offsets.
struct t_CAMIspCrossTalkOffsets {
  u16 usRed, usGreen, usBlue;
};
// Control 33 (null argument: off) and 34. Null entries are left as they are.
struct t_CAMCpColorProcessingData {
  const u8* pucContrast;
  const u8* pucBrightness;
  const u8* pucSaturation;
  const u8* pucHue;
  u8 ucLumaInFull, ucLumaOutFull, ucChromaOutFull;  // clipping: 1 full range
};
struct t_CAMCpColorProcessingValues {
  u8 ucContrast, ucBrightness, ucSaturation, ucHue;
  u8 ucEnabled;
};
// Control 43.
struct t_CAMMiSetSelfMirror {
  u8 ucHorizontalFlip, ucVerticalFlip, ucRotate;
};
// Controls 52 and 53: image effects.
constexpr u8 CAM_IE_BYPASS = 255;
struct t_CAMIeCoefficient {
  u8 ucEnable;  // 1: the coefficient takes part
  u8 ucValue;   // 3 bits
};
struct t_CAMImageEffectData {
  u8 tEffectMode;  // 0..5, 255 bypass
  u8 ucIncrCr, ucIncrCb;                 // 2 sepia
  u8 ucColorThreshold, tColorSelection;  // 3 colour selection
  t_CAMIeCoefficient atMatrix[9];        // 4 emboss, 5 sketch
};
// Controls 54 and 55: the source image read from memory.
struct t_CAMSourceImageParameters {
  u8* pucY;
  u32 ulWidth, ulLineLength, ulSize;
  u8 *pucCb, *pucCr;
  u32 ulImmediate;
};
// Control 56: DMA reading.
struct t_CAMDmaCtrl {
  u8 ucBurstY, ucBurstC;
  u8 ucReadFormat;  // 0 planar, 1 semi-planar, 2 interleaved
  u8 ucReadIo;      // 4:2:0, 4:2:2, 4:4:4 (0..2)
  u8 ucByteSwap, ucContinuous, ucFrameEndDisable;
};

// Control 46: a quantisation table in the encoder's order (column by column).
struct t_CAMJpeQTable {
  u8 ucTableId;  // 0..3
  const u16* pusTable;  // 64 coefficients
};
// Control 47: a Huffman table (counts then symbols).
struct t_CAMJpeHuffTable {
  u8 ucTableId;  // 4 DC luma, 5 AC luma, 6 DC chroma, 7 AC chroma
  u32 ulLength;
  const u8* pucTable;
};

// Control codes implemented (argument): 1 register routing (t_kidSetRoutingServ*), 2
// deregister, 3/4 suspend/resume the service, 5 error callback, 6 clear interrupts and abort,
// 7 identification (result), 9 module resets (bits 0..9), 10 restart the ISP, 12 init,
// 13/14/15 enable/disable/clear interrupts (t_CAMInterruptData*), 16 start the ISP for N
// frames, 17 start on the next vertical start, 18 input acquisition
// (t_CAMIspSetInputAcquisitionData*; a field out of range: 64), 19 black level, 20 read
// the measured black levels, 21 gamma, 22 demosaic threshold (value), 23 white balance,
// 24 read the white measure, 25 colour conversion, 26 exposure measurement, 27 read its
// 25 means, 28 output formatter, 29 ISP flags (bits 0 and 1), 30 cross-talk offsets,
// 31 ISP raw status (result), 36 main resizer,
// 38/39 main buffers set/read start offsets (u32[3]), 40/41 self buffers set/read, 42
// memory-interface data path, 44 reset the buffer offsets, 45 memory-interface raw status,
// 46 quantisation table, 47 Huffman table, 48 table selection, 49 encoder configuration,
// 50 generate a header (mode), 51 start encoding (non-zero: initialise first), 52 image
// effects (null: bypass; an unknown mode: 64), 53 read the effect's parameters (modes 2..5;
// another: 64), 54/55 source image set/read, 56 DMA control, 57 start the DMA read; 33/34
// colour processing set/read, 35 video-interface data path, 37 self resizer, 43 self-path
// mirroring; other 64. Read codes take an out argument of their type.
t_kidError CAM2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError CAM2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidError CAM2_02Read(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first);
t_kidIoctlResult CAM2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);
void CAM1_00Init();
void CAM1_01Reset();
void CAM1_05INTProgress(t_kidIOServTblElm* element, u32 progress);
void CAM1_00IST(t_kidDevAddrTblElm* source);
