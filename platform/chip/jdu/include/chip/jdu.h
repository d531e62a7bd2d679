// The JPEG decoder unit of the imaging block at 0x50200000 (its request is the combiner's
// unit 1, secondary source 33).
//
// Register face (what the driver relies on): the registers of the unit's map hold what is
// written (the table buffers too); writing the status register clears its sticky bits
// (end of image, end of segment, errors) back to idle; the reset bits abandon a run. A
// write of `JDU_run` with its run bit starts a run: the unit decodes the JPEG stream in
// memory from `JDU_sbAddress`, `JDU_endBitLocation` / 8 bytes long, into three planes of
// the pixel interface (`JDU_fbAddressC0..C2`, Y, Cb and Cr, each upsampled to the image's
// full resolution), `JDU_strideLength` bytes a row and `JDU_noMbLines` x 16 rows at most,
// scaled down by 2 to the power of `JDU_mbScalCtrl` bits 0..1. The run takes virtual time
// in proportion to the pixels; it ends with `EOI` (marker 0xD9) or, for a stream that does
// not decode cleanly, `streamErr`, or `pixelErr` when the picture does not fit the planes
// (nothing is then written). The end sets `acknowledge` (bit 8 of `JDU_interrupt`); the
// request is raised while `acknowledge` and `enable` are both set, and the driver clears
// `acknowledge` to drop it.
//
// The decoding itself is libjpeg's (the tables loaded into the unit are kept, the stream
// carries its own).
#pragma once

#include "base/types.h"

constexpr u32 JDU_MODEL_BASE = 0x50200000;
constexpr u32 JDU_MODEL_ID = 0x0A140100;
constexpr u64 JDU_NS_PER_PIXEL = 10;

void jdu_model_install();
// Runs started since the install.
u32 jdu_model_runs();
