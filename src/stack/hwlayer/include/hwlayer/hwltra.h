// The hardware layer's trace and error report.
//
// Every radio operation appends 16-bit records to the main trace buffer RAM_HWL_Base
// (61,440 bytes): first word the record's code, then its values. The buffer wraps at byte
// 0xD354 (end marker 0x7C00, writing restarts at the start, checked once per frame at the
// FINT0 start); the 7,340 bytes behind the wrap point hold one frame's records. Interrupts
// other than FINT0 write side buffers (serial-link completions, interrupt entries and exits,
// FINT1) that the next FINT0 start moves into the main buffer.
//
// Error codes: module byte (0xE7 frame interrupts and start-up, 0xE9 RF sequencer, 0xEA
// burst and block control, 0xEB serial link, 0xEC ramps, 0xED ADC/DAC manager, 0xF0 trace,
// 0xF1 static radio control), source file, function, error number.
#pragma once

#include "base/types.h"

constexpr u32 HWLTRA_MAIN_WORDS = 15360;        // u32 words of the main buffer
constexpr u32 HWLTRA_WRAP_BYTE = 0xD354;        // where the buffer wraps
constexpr u32 HWLTRA_SAVED_BYTES = 30720;       // what the fatal path keeps of it
constexpr u32 HWLTRA_DRAM_WORDS = 40960;        // the DSP data RAM read-out

constexpr u32 HWLTRA_ERR_CSL_OVERFLOW = 0xE70201F0;
constexpr u32 HWLTRA_ERR_OVERFLOW = 0xE70201F2;
constexpr u32 HWLTRA_ERR_FINT1_OVERFLOW = 0xE70201F3;
constexpr u32 HWLTRA_ERR_EXTRACT_WRITE = 0xF001018D;
constexpr u32 HWLTRA_ERR_EXTRACT_READ = 0xF001018E;

extern u32 RAM_HWL_Base[HWLTRA_MAIN_WORDS];
extern u16* p_hwltra_BuffPtr;
extern u16 v_hwltra_LocalFrameCounter;
extern u16 v_hwltra_Radio_Id;
// The call log of the last operations of the frame: {operation, 0 entry / 1 exit, TBU_qbc}.
extern u32 hwl_log[40][3];
extern u32 hwl_inx;
extern u16 a_DSPDRAM_TraceBuffer[HWLTRA_DRAM_WORDS];
// The first 30,720 bytes of the main buffer as the fatal path saved them, and whether it did.
extern u8 a_hwltra_FatalCopy[HWLTRA_SAVED_BYTES];
extern u8 v_hwltra_FatalCopyDone;

// Writes the error record and, for kind 1 (fatal), moves the side buffers in, marks the
// time three times 2,000 units apart and resets the DSP. Called just before the report to
// the error handler with the same kind and code.
void hwltra1_2DinError(u32 kind, u32 code);
// Resets the DSP and waits until its firmware version words leave the boot loader's
// marks, then writes them back.
void hwltra1_0DspReset();
// Copies the DSP's data RAM into a_DSPDRAM_TraceBuffer: the first call reads both pages
// (40,960 words), later calls nothing; returns the words read.
u32 hwltra1_1ExtractDram();
// The words of the DSP's data RAM that the read-out has put into a_DSPDRAM_TraceBuffer so
// far, from its start.
u32 hwltra1_4DramWordsRead();
// The fatal path's hardware-layer steps for error `code`: saves the start of the main
// buffer, resets the DSP unless the error is the hardware layer's own (module 0xE7..0xF1,
// whose report reset it already) and reads the DSP's data RAM out.
void hwltra1_3FatalSteps(u32 code);
// Data at their power-on values (the start-up's data initialisation).
void hwltra_InitData();
