// The camera interface of the imaging block at 0x50210000 (its request is the combiner's
// unit 0, secondary source 32), with the sensor in front of it fed from an image file.
//
// Register face (offsets; the blocks are those of the interface, the registers inside a
// block are the ones the driver uses):
//   0x0000 video interface: CCL 0x00, ID 0x08 (CAM_MODEL_ID), ICCL 0x10, IRCL 0x14 (writing
//          bit 5 resets the encoder, bit 7 the memory interface: their pending work is
//          dropped), DPCL 0x18 (bits 0..1 path: 2 = the JPEG encoder takes the main path)
//   0x0400 ISP: CTRL (bit 0 ispEn, 4 inputEn, 9 cfgUpd, 10 genCfgUpd), ACQ H/V offset 0x408,
//          0x40C and size 0x410, 0x414 (the window read from the sensor frame, 0 = all),
//          ACQ_NR_FRAMES 0x418 (0 = continuous); interrupts IMSC 0x5BC, RIS, MIS, ICR, ISR
//   0x0C00 main resizer: CTRL (bits 0..3 enable HY, HC, VY, VC; 4..7 up-scale), factors
//          HY 0xC04, HCB, HCR, VY, VC 0xC14
//   0x1400 memory interface: CTRL (bit 0 main path, bit 2 JPEG; bits 8..9 main write format:
//          0 planar 4:2:2, 1 semi-planar 4:2:2, 2 planar 4:2:0, 3 semi-planar 4:2:0), INIT
//          0x1404 (bit 4 takes the buffers now, bit 5 resets the offsets), main-path Y, Cb, Cr
//          {base, size, offset} at 0x1408, 0x1418, 0x1424 (Y's line interrupt offset 0x1414),
//          BYTE_CNT 0x1458; interrupts IMSC 0x14F8, RIS, MIS, ICR, ISR
//   0x1800 JPEG encoder: GEN_HEADER 0x1800, ENCODE 0x1804, INIT 0x1808, Y/CbCr scale 0x180C,
//          0x1810, H/V size 0x1818, 0x181C, Y/U/V table selection 0x1828..0x1830, TABLE_DATA
//          0x183C (two 16-bit coefficients a word, high half first), TABLE_ID 0x1840 (0..3
//          quantisation, 4..7 DC/AC luma, DC/AC chroma Huffman: counts then symbols, a byte a
//          word), HEADER_MODE 0x185C (1 = JFIF); error interrupts IMR 0x1870, RIS, MIS, ICR,
//          ISR; status interrupts IMR 0x1884, RIS, MIS, ICR, ISR
//
// Behaviour: a write of ispEn with genCfgUpd starts the ISP: every CAM_FRAME_NS of virtual
// time the sensor delivers a frame (vStart at its start); the acquisition window is cut
// out of it, converted to YCbCr, scaled by the main resizer and written through the main
// path into the Y/Cb/Cr ring buffers (wrapping at their sizes, with the wrap interrupts),
// then frameEnd and outFrameEnd. With the JPEG path and an ENCODE armed, the frame is
// instead JPEG-encoded (baseline, 4:2:2, the loaded quantisation and Huffman tables, of
// H x V size) into the Y buffer: BYTE_CNT gets the stream's length, bytes past the
// buffer are dropped (wrpMY), then encodeDone and frameEnd. GEN_HEADER sets headerDone a
// little later. After ACQ_NR_FRAMES frames the ISP stops (ispOff).
//
// Reading from memory: DMA Y, WIDTH, LLENGTH, SIZE, Cb, Cr at 0x14B0..0x14C4, DMA_CTRL
// 0x14C8 (bits 4..5 read format: 0 planar 4:2:2, 1 semi-planar), DMA_START 0x14CC: a
// little later the picture is read (width x size / line length, chroma half as wide),
// scaled by the main resizer and delivered as a sensor frame is, then dmaFrameEnd; a
// source image without width, line or size gets ahbErr. A frame the memory
// interface loses (cam_model_lose_frames) writes nothing and raises dataLoss instead.
#pragma once

#include "base/types.h"

constexpr u32 CAM_MODEL_BASE = 0x50210000;
constexpr u32 CAM_MODEL_ID = 0x0C010200;
constexpr u64 CAM_FRAME_NS = 66'666'667;  // 15 frames a second

void cam_model_install();
// The sensor's picture: a binary PPM (P6, 8 bits) file; false when it does not read.
bool cam_model_sensor_load(const char* path);
// Frames the sensor delivered since the model was installed.
u32 cam_model_frames();
// The next `count` frames are lost on their way to memory (dataLoss, nothing written).
void cam_model_lose_frames(u32 count);
