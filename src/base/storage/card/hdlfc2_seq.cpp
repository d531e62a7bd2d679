// The memory-card command sequencer: every step the handler takes on the card is a row of
// a sequence. A row's classifier judges the event that just arrived (command done, data
// done, a timer, an error) and picks one of up to three actions; the action starts one step
// on the flash-card interface and names the row that judges its outcome.
//
// Users: the card task (hdlfc0_task.cpp), one event at a time. Load: two or three events
// per command; a transfer of 64 sectors is one command, one data phase and a status poll.
//
// Retries (normally 5) and polls (500 during transfers, 50 while the card powers up) bound
// every loop: when they run out the sequence fails and the request ends with -3.
#include <cstring>

#include "drivers/cgu.h"
#include "drivers/fci.h"
#include "drivers/kid.h"
#include "drivers/timers.h"
#include "hdlfc_internal.h"
#include "init/defense.h"
#include "startup/din_int.h"
#include "trace/trace.h"

namespace {

constexpr s32 kRetries = 5;
constexpr s32 kPolls = 500;
constexpr s32 kPowerUpPolls = 50;
constexpr u32 kRcaMmc = 0x00710007;
constexpr u32 kOcrHost = 0x000F0000;
constexpr u32 kOcrHcs = 0x40000000;
constexpr u32 kR1ErrorBits = 0x40000;  // a status at or above this carries an error bit
constexpr u32 kR1ReadyForData = 1u << 8;
constexpr u32 kCardClockGating = 0x10000;
constexpr u32 kPowerRegisterBit2 = 1u << 2;
constexpr u32 kFatalBlocking = 0x69022A00;  // a row that must never run was reached

// Data-control bytes: log2 of the block length in the high nibble.
constexpr u8 kBlock4 = 0x20;
constexpr u8 kBlock8 = 0x30;
constexpr u8 kBlock64 = 0x60;
constexpr u8 kBlock512 = 0x90;

s32 v_seq_R7Countdown = 2;

hdlfcCardProperty_t* prop(sequence_t* s) { return s->cpCard->cpProperty; }
u8 card_state(u32 r1) { return static_cast<u8>((r1 >> 9) & 0xF); }

seq_res_t retry(sequence_t* s, seq_res_t again) {
  if (s->cRetryCount > 0) {
    --s->cRetryCount;
    return again;
  }
  return seqFailure;
}

// One poll more while polls remain.
bool poll(sequence_t* s) {
  if (s->cPollCount > 0) {
    --s->cPollCount;
    return true;
  }
  return false;
}

// The interface's error bits of the last status, counted; the status is cleared.
void count_errors(sequence_t* s) {
  const u32 st = ghdlfc_HWError;
  hdlfc_error_stat_t& e = prop(s)->cHWerr;
  if ((st & 0x10) != 0) ++e.tx_underrun;
  if ((st & 0x20) != 0) ++e.rx_overrun;
  if ((st & 0x02) != 0) ++e.data_crc_error;
  if ((st & 0x04) != 0) ++e.cmd_timeout;
  if ((st & 0x01) != 0) ++e.cmd_crc_error;
  if ((st & 0x08) != 0) ++e.data_timeout;
  if ((st & 0x200) != 0) ++e.startbiterr;
  ghdlfc_HWError = 0;
}

bool long_response_zero(const sequence_t* s) {
  return (s->cResponse[0] | s->cResponse[1] | s->cResponse[2] | s->cResponse[3]) == 0;
}

u32 block_address(const sequence_t* s) {
  const hdlfcCardProperty_t* p = s->cpCard->cpProperty;
  return p->cHSCMode == hdlfcHighCap ? s->cStartSector : s->cStartSector * p->SectorSize;
}

u32 at_least_half_clock(u32 timer, const sequence_t* s) {
  const u32 floor = s->cpCard->cpProperty->ClockSpeed / 2;
  return timer > floor ? timer : floor;
}

seq_res_t command(u16 cmd, u32 argument) {
  t_FCICommand c{argument, cmd, 0, nullptr, nullptr};
  return kid3_04Ioctl(FCI, 0, 6, reinterpret_cast<t_kidArg>(&c)) == KID_OK ? seqContinue : seqFailure;
}

void set_clock(sequence_t* s, u32 hz) {
  kid3_04Ioctl(FCI, 0, 7, hz);
  u32 now = 0;
  kid3_04Ioctl(FCI, 0, 8, reinterpret_cast<t_kidArg>(&now));
  if (now != 0xFFFFFFFF) prop(s)->ClockSpeed = now;
}

void four_bit_bus(bool on) { kid3_04Ioctl(FCI, 0, 23, on ? 1 : 0); }

// A data phase through the transfer buffer.
seq_res_t data_phase(sequence_t* s, bool read, u32 bytes, u32 timer, u8 control) {
  const t_FCIDataSetUp setup{timer, static_cast<u16>(bytes), control};
  kid3_04Ioctl(FCI, 0, 5, reinterpret_cast<t_kidArg>(&setup));
  t_kidIORB* b = read ? &s->readIORB : &s->writeIORB;
  *b = t_kidIORB{};
  b->pucDataStart = s->cpCard->cpBuffer;
  b->slLen = static_cast<s32>(bytes / 4);
  b->ucMode = KID_MODE_DMA;
  b->ucDirection = read ? KID_DIR_FROM_DEVICE : 2;
  b->pfnWhenDone = hdlfcWhenDone;
  b->ucDmaCfgIdx = KID_NONE;
  b->ucDmaChannelID = KID_NONE;
  const t_kidError r = read ? kid3_02Read(FCI, 0, b) : kid3_03Write(FCI, 0, b);
  return r == KID_OK ? seqContinue : seqFailure;
}

// ---- classifiers ----------------------------------------------------------------------------------------
seq_res_t seqCContinue(sequence_t*, s32) { return seqEntry1; }

seq_res_t seqCDone(sequence_t*, s32) {
  ghdlfc_HWError = 0;
  return seqFinished;
}

seq_res_t seqCCheckTmr(sequence_t*, s32 event) { return event == eEventHWTimer ? seqEntry1 : seqFailure; }
seq_res_t seqCBusyMMCHV(sequence_t*, s32) { return seqFailure; }
seq_res_t seqCBusyMMCLV(sequence_t*, s32) { return seqFailure; }

seq_res_t seqCCmdOk(sequence_t* s, s32 event) { return event == eEventCmdOk ? seqEntry1 : retry(s, seqEntry2); }

seq_res_t seqCHSCmdOk(sequence_t* s, s32 event) {
  const seq_res_t r = seqCCmdOk(s, event);
  if (r == seqEntry1 && prop(s)->cHSMode == hdlfcHighSpeed) set_clock(s, 25000000);
  return r;
}

seq_res_t seqCCheckOk(sequence_t* s, s32 event) {
  if (event == eEventCmdOk) return s->cResponse[0] < kR1ErrorBits ? seqEntry1 : retry(s, seqEntry2);
  count_errors(s);
  return retry(s, seqEntry2);
}

seq_res_t seqCDataOk(sequence_t* s, s32 event) {
  if (event == eEventDataOk) return seqEntry1;
  count_errors(s);
  return retry(s, seqEntry2);
}

seq_res_t seqCRFD(sequence_t* s, s32 event) {
  if (event != eEventCmdOk) return retry(s, seqEntry2);
  const u8 state = card_state(s->cResponse[0]);
  prop(s)->cState = state;
  if ((s->cResponse[0] & kR1ReadyForData) != 0 && state == hdlfc_cs_tran) {
    s->cPollCount = kPolls;
    return seqEntry1;
  }
  if (poll(s)) return seqEntry2;
  tra1_3trace(HDLFC_PROCESS, "seqCRFD, poll count exhausted, terminating without RFD");
  return seqFailure;
}

seq_res_t seqCCheckTransAndRFD(sequence_t* s, s32 event) {
  if (event != eEventCmdOk) return retry(s, seqEntry3);
  const u8 state = card_state(s->cResponse[0]);
  prop(s)->cState = state;
  if (state != hdlfc_cs_data && state != hdlfc_cs_prg) {
    if ((s->cResponse[0] & kR1ReadyForData) != 0) {
      s->cPollCount = kPolls;
      return seqEntry1;
    }
    return poll(s) ? seqEntry2 : seqFailure;
  }
  if (poll(s)) return seqEntry2;
  if (s->cRetryCount > 0) {
    --s->cRetryCount;
    s->cPollCount = kPolls;
    return seqEntry2;
  }
  return seqEntry1;  // busy for good: the transfer goes on anyway
}

seq_res_t seqCInitTrf(sequence_t* s, s32 event) {
  const hdlfcCardProperty_t* p = prop(s);
  if (event != eEventInit || p->NumberOfBlocks == 0 || p->SectorSize == 0) return seqFailure;
  const u64 end = static_cast<u64>(s->cStartSector) + s->cSectorCount;
  if (s->cStartSector >= p->NumberOfBlocks || s->cSectorCount == 0 || end > p->NumberOfBlocks) {
    tra1_3trace(HDLFC_PROCESS, "%s of %u sectors at %u refused: the card has %u", s->cName, unsigned(s->cSectorCount),
                unsigned(s->cStartSector), unsigned(p->NumberOfBlocks));
    return seqFailure;
  }
  s->cRetryCount = kRetries;
  s->cPollCount = kPolls;
  return seqEntry1;
}

// A chunk has moved: a read's chunk goes to the caller's buffer (a write's came from it).
seq_res_t chunk_done(sequence_t* s) {
  const u32 bytes = s->cSectorsTTrf * HDLFC_SECTOR_SIZE;
  if (!s->cWriting) std::memcpy(s->cpBuffer, s->cpCard->cpBuffer, bytes);
  s->cRetryCount = kRetries;
  if (s->cSectorCount <= s->cSectorsTTrf) {
    s->cSectorCount = 0;
    return seqEntry1;
  }
  s->cStartSector += s->cSectorsTTrf;
  s->cpBuffer += bytes;
  s->cSectorCount -= s->cSectorsTTrf;
  s->cSectorsTTrf = s->cSectorCount < s->cSectorsMTrf ? s->cSectorCount : s->cSectorsMTrf;
  return seqEntry2;
}

seq_res_t seqCReadDone(sequence_t* s, s32 event) {
  if (event == eEventDataOk || event == eEventCmdOk) return chunk_done(s);
  return retry(s, seqEntry2);
}

seq_res_t seqCTrfDone(sequence_t* s, s32 event) {
  kid3_04Ioctl(FCI, 0, 20, reinterpret_cast<t_kidArg>(hdlfcOnEvent));
  if (event == eEventDataOk || event == eEventCmdOk) return chunk_done(s);
  count_errors(s);
  return retry(s, seqEntry2);
}

seq_res_t seqCCheckR7(sequence_t* s, s32 event) {
  hdlfcCardProperty_t* p = prop(s);
  if (event == eEventCmdOk) {
    p->cHSCMode = hdlfcHighCap;
    p->cOCR = 0x40FF8000;
    v_seq_R7Countdown = 2;
    return seqEntry1;
  }
  if (--v_seq_R7Countdown > 0) return seqEntry2;
  v_seq_R7Countdown = 2;
  p->cHSCMode = hdlfcLowCap;
  return seqEntry1;
}

seq_res_t seqCBusy(sequence_t* s, s32 event) {
  hdlfcCardProperty_t* p = prop(s);
  if (event == eEventCmdError) {
    if (s->cRetryCount > 0) --s->cRetryCount;
    if (s->cRetryCount > 0) return seqEntry2;
    if (s->cpCard->cType == hdlfcMMC) {
      s->cpCard->cType = p->cCardPresent != 0 ? hdlfcDefectCard : hdlfcNoCard;
      return seqFailure;
    }
    s->cRetryCount = kRetries;
    s->cPollCount = kPowerUpPolls;
    return seqEntry3;  // no SD card: try it as an MMC card
  }
  p->cCardPresent = 1;
  const u32 ocr = s->cResponse[0];
  if ((ocr & 0x80000000u) != 0) {
    s->cpCard->rca = kRcaMmc;
    p->cROCR = ocr;
    p->cHSCMode = static_cast<u8>((ocr >> 30) & 1u);
    return seqEntry1;
  }
  if (poll(s)) return seqEntry2;
  p->cHSCMode = hdlfcLowCap;
  p->cOCR = kOcrHost;
  return seqFailure;
}

seq_res_t seqCCID(sequence_t* s, s32 event) {
  if (event != eEventCmdOk) return seqFailure;
  if (long_response_zero(s)) return retry(s, seqEntry2);
  hdlfc_DecodeCID(prop(s), s->cResponse);
  s->cpCard->rca = kRcaMmc;
  return seqEntry1;
}

seq_res_t seqCRCA(sequence_t* s, s32 event) {
  if (event == eEventCmdError) return retry(s, seqEntry2);
  if (s->cpCard->cType != hdlfcSD) return seqEntry1;
  if (s->cResponse[0] >= 0x20000) {
    s->cpCard->rca = s->cResponse[0] & 0xFFFF0000u;
    return seqEntry1;
  }
  return retry(s, seqEntry2);
}

seq_res_t seqCCSD(sequence_t* s, s32 event) {
  if (event != eEventCmdOk) return seqFailure;
  if (long_response_zero(s)) return retry(s, seqEntry2);
  if (!updateProperties(s->cpCard, s->cResponse)) return seqFailure;
  s->cPollCount = kPolls;
  return seqEntry1;
}

seq_res_t seqCShowState(sequence_t* s, s32 event) {
  if (event != eEventCmdOk) return seqEntry2;
  prop(s)->cState = card_state(s->cResponse[0]);
  return seqEntry1;
}

seq_res_t seqCSCR(sequence_t* s, s32 event) {
  if (event != eEventCmdOk && event != eEventDataOk) return seqEntry2;
  std::memcpy(prop(s)->cSCA, s->cpCard->cpBuffer, sizeof prop(s)->cSCA);
  prop(s)->cBuswidth = 0;
  return seqEntry1;
}

seq_res_t seqCCheckTP(sequence_t* s, s32 event) {
  prop(s)->cBuswidth = 0;
  four_bit_bus(false);
  if (event == eEventDataOk || event == eEventDataError) {
    prop(s)->cTP[0] = s->cpCard->cpBuffer[0];
    tra1_3trace(HDLFC_PROCESS, "seqCCheckTP  fall back to 1 bit mode");
    return seqEntry2;
  }
  return retry(s, seqEntry3);
}

bool current_allows_high_speed(const hdlfcCardProperty_t* p) { return p->cCurrent >= 1 && p->cCurrent <= 205; }

seq_res_t seqCCheckMMCHS(sequence_t* s, s32) {
  hdlfcCardProperty_t* p = prop(s);
  p->cHSMode = p->cSpecification >= 4 ? hdlfcHighSpeed : hdlfcNormalSpeed;
  if (p->cHSMode == hdlfcHighSpeed && current_allows_high_speed(p)) return seqEntry1;
  p->cHSMode = hdlfcNormalSpeed;
  return seqEntry2;
}

seq_res_t seqCCheckSFS_HS(sequence_t* s, s32 event) {
  hdlfcCardProperty_t* p = prop(s);
  if (event != eEventDataOk) {
    kid3_04Ioctl(FCI, 0, 21, 0);
    return retry(s, seqEntry3);
  }
  const u8* sfs = s->cpCard->cpBuffer;
  std::memcpy(p->cSFS, sfs, sizeof p->cSFS);
  p->cHSMode = (sfs[16] & 0xF) == 1 ? hdlfcHighSpeed : hdlfcNormalSpeed;
  const u32 current = (static_cast<u32>(sfs[0]) << 8) | sfs[1];
  if (current > p->cCurrent) p->cCurrent = current;
  if (p->cHSMode == hdlfcHighSpeed && current_allows_high_speed(p)) return seqEntry1;
  p->cHSMode = hdlfcNormalSpeed;
  u32 power = 0;
  kid3_04Ioctl(FCI, 0, 11, reinterpret_cast<t_kidArg>(&power));
  kid3_04Ioctl(FCI, 0, 10, power | kPowerRegisterBit2);
  return seqEntry2;
}

seq_res_t seqCCheckEXTCSD_HS(sequence_t* s, s32 event) {
  hdlfcCardProperty_t* p = prop(s);
  if (event != eEventDataOk) return retry(s, seqEntry3);
  std::memcpy(p->cExtCSD, s->cpCard->cpBuffer, sizeof p->cExtCSD);
  p->cHSMode = hdlfcHighSpeed;
  s->cRetryCount = kRetries;
  if (current_allows_high_speed(p)) return seqEntry1;
  p->cHSMode = hdlfcNormalSpeed;
  return seqEntry2;
}

// ---- actions --------------------------------------------------------------------------------------------
seq_res_t seqAPowerUp(sequence_t* s) {
  hdlfcCardProperty_t* p = prop(s);
  kid3_04Ioctl(CGU, CGU_DOMAIN_SC, 11, kCardClockGating);
  kid3_01Reset(FCI, 0, LEVEL_IO_CANCEL, CANCEL_BOTH);
  kid3_00Init(FCI, 0, nullptr);
  const t_kidSetRoutingServ routing{InterruptHandler_IRQ, 6, 0, hdlfcOnEvent, FCI1_05DMAProgress};
  kid3_04Ioctl(FCI, 0, 1, reinterpret_cast<t_kidArg>(&routing));
  kid3_04Ioctl(FCI, 0, 20, reinterpret_cast<t_kidArg>(hdlfcOnEvent));
  set_clock(s, 400000);
  kid3_04Ioctl(FCI, 0, 17, FCI_CLOCK_ENABLE);
  kid3_04Ioctl(FCI, 0, 13, 0);
  kid3_04Ioctl(FCI, 0, 12, 0);
  const u32 timer = RtkStartTimer(HDLFC_START_TIMER, HDLFC_TASK, HDLFC_START_TICKS, 0, 0);
  kid3_04Ioctl(CGU, CGU_DOMAIN_SC, 9, kCardClockGating);
  p->cState = 0;
  p->cHSCMode = hdlfcLowCap;
  p->cHSMode = hdlfcNormalSpeed;
  p->cOCR = 0;
  p->NumberOfBlocks = 0;
  p->cCardPresent = 0;
  p->cBuswidth = 0;
  s->cpCard->rca = 0;
  s->cpCard->cType = hdlfcSD;
  s->cRetryCount = kRetries;
  s->cPollCount = kPowerUpPolls;
  v_seq_R7Countdown = 2;
  return timer == RTK_OK ? seqContinue : seqFailure;
}

seq_res_t seqABusyTimer(sequence_t*) {
  return RtkStartTimer(HDLFC_POLL_TIMER, HDLFC_TASK, HDLFC_POLL_TICKS, 0, 0) == RTK_OK ? seqContinue : seqFailure;
}

// The hardware timer's compare channel fires WritePollTime counts from now.
seq_res_t seqAWriteTimer(sequence_t* s) {
  const u32 saved = SC1_11SuspendInterrupts();
  u32 count = 0;
  kid3_04Ioctl(SCTU, 0, 23, reinterpret_cast<t_kidArg>(&count));
  const u16 target = static_cast<u16>(0x10000u - ((count + prop(s)->WritePollTime) & 0xFFFF));
  const t_kidIoctlResult r = kid3_04Ioctl(SCTU, 0, 10, target);
  SC1_12ResumeInterrupts(saved);
  return r == KID_OK ? seqContinue : seqFailure;
}

seq_res_t seqABlocking(sequence_t*) {
  din3_0GeneralDefense(DIN_FATAL, kFatalBlocking, 0, 0);
  return seqFailure;
}

seq_res_t seqACMD0(sequence_t* s) {
  prop(s)->cOCR = 0;
  s->cpCard->rca = 0;
  return command(0x00, 0);
}

seq_res_t seqACMD1(sequence_t* s) {
  const seq_res_t r = command(0x41, prop(s)->cOCR);
  prop(s)->cOCR = kOcrHost;
  s->cpCard->cType = hdlfcMMC;
  s->cpCard->rca = kRcaMmc;
  return r;
}

// The low- and high-voltage MMC fallbacks send nothing (their rows end in failure).
seq_res_t seqACMD1LV(sequence_t*) { return seqContinue; }
seq_res_t seqALVSetup(sequence_t*) { return seqContinue; }
seq_res_t seqAHVSetup(sequence_t*) { return seqContinue; }
seq_res_t seqACMD2(sequence_t*) { return command(0xC2, 0); }
seq_res_t seqACMD3(sequence_t* s) { return command(0x43, s->cpCard->rca); }
seq_res_t seqACMD6QUERYHS(sequence_t*) { return command(0x46, 0x00FFFFF1); }
seq_res_t seqACMD6SETHS(sequence_t* s) { return command(0x46, 0x80FFFFF0u + prop(s)->cHSMode); }

seq_res_t seqAACMD6(sequence_t* s) {
  if (prop(s)->cBuswidth > 1) four_bit_bus(true);
  return command(0x46, prop(s)->cBuswidth);
}

seq_res_t seqACMD7Select(sequence_t* s) { return command(0x47, s->cpCard->rca); }
seq_res_t seqACMD7Deselect(sequence_t*) { return command(0x07, 0); }
seq_res_t seqACMD8(sequence_t*) { return command(0x48, 0x1AA); }
seq_res_t seqACMD8MMC(sequence_t*) { return command(0x48, 0); }
seq_res_t seqACMD9(sequence_t* s) { return command(0xC9, s->cpCard->rca); }
seq_res_t seqACMD12(sequence_t* s) { return command(0x4C, s->cpCard->rca); }
seq_res_t seqACMD13(sequence_t* s) { return command(0x4D, s->cpCard->rca); }

seq_res_t seqACMD13NB(sequence_t* s) {
  prop(s)->cBuswidth = 0;
  four_bit_bus(false);
  return seqACMD13(s);
}

seq_res_t seqACMD14(sequence_t*) { return command(0x4E, 0); }
seq_res_t seqACMD17(sequence_t* s) { return command(0x51, block_address(s)); }
seq_res_t seqACMD18(sequence_t* s) { return command(0x52, block_address(s)); }

seq_res_t seqACMD19(sequence_t* s) {
  prop(s)->cBuswidth = 2;
  four_bit_bus(true);
  return command(0x53, 0);
}

seq_res_t seqACMD23(sequence_t* s) { return command(0x57, s->cSectorsTTrf); }
seq_res_t seqAACMD23(sequence_t* s) { return command(0x57, s->cSectorsTTrf); }
seq_res_t seqACMD24(sequence_t* s) { return command(0x58, block_address(s)); }
seq_res_t seqACMD25(sequence_t* s) { return command(0x59, block_address(s)); }
seq_res_t seqACMD55(sequence_t* s) { return command(0x77, s->cpCard->rca); }

seq_res_t seqAACMD41(sequence_t* s) {
  hdlfcCardProperty_t* p = prop(s);
  p->cOCR = kOcrHost | (p->cHSCMode == hdlfcHighCap ? kOcrHcs : 0);
  return command(0x69, p->cOCR);
}

seq_res_t seqAACMD51(sequence_t*) { return command(0x73, 0); }

seq_res_t seqASWITCHMMCBUS(sequence_t* s) {
  const bool wide = prop(s)->cBuswidth > 1;
  if (wide) four_bit_bus(true);
  return command(0x46, wide ? 0x03B70100 : 0x03B70000);
}

seq_res_t seqASWITCHMMCHS(sequence_t* s) {
  const bool high = prop(s)->cHSMode == hdlfcHighSpeed;
  const seq_res_t r = command(0x46, high ? 0x03B90100 : 0x03B90000);
  set_clock(s, high ? 52000000 : 26000000);
  return r;
}

seq_res_t seqARead(sequence_t* s) {
  const hdlfcCardProperty_t* p = prop(s);
  const u32 bytes = s->cSectorsTTrf * p->SectorSize;
  const u32 timer = at_least_half_clock((p->ReadTimeout + 8 * bytes + 1000) * s->cSectorsTTrf, s);
  ghdlfc_current_sector = s->cStartSector;
  return data_phase(s, true, bytes, timer, static_cast<u8>(p->BlockSizeField));
}

seq_res_t seqAWrite(sequence_t* s) {
  const hdlfcCardProperty_t* p = prop(s);
  const u32 bytes = s->cSectorsTTrf * p->SectorSize;
  std::memcpy(s->cpCard->cpBuffer, s->cpBuffer, bytes);
  const u32 timer = at_least_half_clock(p->WriteTimeout * s->cSectorsTTrf + 60000, s);
  ghdlfc_trfsize = bytes;
  return data_phase(s, false, bytes, timer, static_cast<u8>(p->BlockSizeField));
}

seq_res_t seqAReadSCA(sequence_t* s) { return data_phase(s, true, 8, 22000000, kBlock8); }
seq_res_t seqAReadSFS(sequence_t* s) { return data_phase(s, true, 64, prop(s)->ReadTimeout + 1512, kBlock64); }

seq_res_t seqAWriteTP(sequence_t* s) {
  std::memset(prop(s)->cTP, 0x66, sizeof prop(s)->cTP);
  std::memcpy(s->cpCard->cpBuffer, prop(s)->cTP, sizeof prop(s)->cTP);
  return data_phase(s, false, 4, 1000, kBlock4);
}

seq_res_t seqAReadTP(sequence_t* s) { return data_phase(s, true, 4, prop(s)->ReadTimeout + 1032, kBlock4); }

seq_res_t seqAReadEXTCSD(sequence_t* s) {
  return data_phase(s, true, 512, prop(s)->ReadTimeout + 8 * 512 + 1000 + 22000000, kBlock512);
}

constexpr seqActionEntry_t A(seqAction_t action, s32 next) { return seqActionEntry_t{action, next}; }
constexpr seqActionEntry_t NONE = {nullptr, 0};

}  // namespace

// ---- the sequences ----------------------------------------------------------------------------------------
// Row: number, classifier, then the actions picked by the classifier's 1, 2 and 3, each
// with the row that follows it.
const seqEntry_t gvInitSequencer[] = {
    {0, seqCContinue, A(seqAPowerUp, 1), NONE, NONE},
    {1, seqCContinue, A(seqACMD0, 2), NONE, NONE},
    {2, seqCContinue, A(seqACMD8, 3), NONE, NONE},
    {3, seqCCheckR7, A(seqABusyTimer, 4), A(seqABusyTimer, 1), NONE},
    {4, seqCContinue, A(seqACMD55, 5), NONE, NONE},
    {5, seqCContinue, A(seqAACMD41, 6), NONE, NONE},
    {6, seqCBusy, A(seqACMD2, 32), A(seqABusyTimer, 4), A(seqACMD1, 8)},
    {7, seqCContinue, A(seqACMD1, 8), NONE, NONE},
    {8, seqCBusy, A(seqACMD2, 15), A(seqABusyTimer, 7), A(seqALVSetup, 9)},
    {9, seqCContinue, A(seqACMD0, 10), A(seqABlocking, 0), A(seqABlocking, 0)},
    {10, seqCContinue, A(seqACMD1LV, 11), A(seqABlocking, 0), A(seqABlocking, 0)},
    {11, seqCBusyMMCLV, A(seqACMD2, 15), A(seqACMD1LV, 11), A(seqAHVSetup, 12)},
    {12, seqCContinue, A(seqACMD0, 13), A(seqABlocking, 0), A(seqABlocking, 0)},
    {13, seqCContinue, A(seqACMD1, 14), A(seqABlocking, 0), A(seqABlocking, 0)},
    {14, seqCBusyMMCHV, A(seqACMD2, 15), A(seqACMD1, 14), A(seqABlocking, 0)},
    {15, seqCCID, A(seqACMD3, 16), A(seqACMD2, 15), NONE},
    {16, seqCRCA, A(seqACMD9, 17), A(seqACMD3, 16), NONE},
    {17, seqCCSD, A(seqACMD13, 18), A(seqACMD3, 17), NONE},
    {18, seqCContinue, A(seqACMD7Deselect, 19), NONE, NONE},
    {19, seqCShowState, A(seqACMD7Select, 20), NONE, NONE},
    {20, seqCContinue, A(seqACMD19, 21), NONE, NONE},
    {21, seqCCheckOk, A(seqAWriteTP, 22), A(seqACMD13NB, 50), NONE},
    {22, seqCContinue, A(seqACMD14, 23), NONE, NONE},
    {23, seqCCheckOk, A(seqAReadTP, 24), A(seqACMD13, 25), NONE},
    {24, seqCCheckTP, A(seqASWITCHMMCBUS, 25), A(seqACMD13, 25), NONE},
    {25, seqCContinue, A(seqACMD13, 26), NONE, NONE},
    {26, seqCRFD, A(seqACMD13, 27), A(seqACMD13, 26), NONE},
    {27, seqCCheckMMCHS, A(seqACMD8MMC, 28), A(seqACMD8MMC, 28), NONE},
    {28, seqCCheckOk, A(seqAReadEXTCSD, 29), A(seqACMD13, 50), NONE},
    {29, seqCCheckEXTCSD_HS, A(seqASWITCHMMCHS, 30), A(seqACMD13, 30), A(seqACMD13, 50)},
    {30, seqCContinue, A(seqACMD13, 31), NONE, NONE},
    {31, seqCRFD, A(seqACMD13, 50), A(seqACMD13, 31), NONE},
    {32, seqCCID, A(seqACMD3, 33), A(seqACMD2, 32), NONE},
    {33, seqCRCA, A(seqACMD9, 34), A(seqACMD3, 33), NONE},
    {34, seqCCSD, A(seqACMD13, 35), A(seqACMD3, 34), NONE},
    {35, seqCContinue, A(seqACMD13, 36), NONE, NONE},
    {36, seqCShowState, A(seqACMD7Deselect, 37), NONE, NONE},
    {37, seqCContinue, A(seqACMD7Select, 38), NONE, NONE},
    {38, seqCContinue, A(seqACMD13, 39), NONE, NONE},
    {39, seqCShowState, A(seqACMD55, 40), NONE, NONE},
    {40, seqCContinue, A(seqAACMD51, 41), NONE, NONE},
    {41, seqCContinue, A(seqAReadSCA, 42), NONE, NONE},
    {42, seqCSCR, A(seqACMD55, 43), NONE, NONE},
    {43, seqCContinue, A(seqAACMD6, 44), NONE, NONE},
    {44, seqCContinue, A(seqACMD6QUERYHS, 45), NONE, NONE},
    {45, seqCCmdOk, A(seqAReadSFS, 46), A(seqACMD13, 50), NONE},
    {46, seqCCheckSFS_HS, A(seqACMD6SETHS, 47), A(seqACMD13, 50), A(seqACMD13, 50)},
    {47, seqCHSCmdOk, A(seqAReadSFS, 48), A(seqACMD13, 50), NONE},
    {48, seqCCheckSFS_HS, A(seqACMD13, 50), A(seqACMD13, 50), A(seqACMD13, 50)},
    {49, seqCContinue, A(seqACMD13, 50), NONE, NONE},
    {50, seqCDone, NONE, NONE, NONE},
};

const seqEntry_t gvWOSReadSequencer[] = {
    {0, seqCInitTrf, A(seqACMD13, 2), NONE, NONE},
    {1, seqCCheckTmr, A(seqACMD13, 2), NONE, NONE},
    {2, seqCCheckTransAndRFD, A(seqACMD17, 3), A(seqAWriteTimer, 1), A(seqAWriteTimer, 1)},
    {3, seqCCheckOk, A(seqARead, 4), A(seqACMD13, 2), NONE},
    {4, seqCReadDone, A(seqACMD13, 5), A(seqACMD13, 2), NONE},
    {5, seqCDone, NONE, NONE, NONE},
};

const seqEntry_t gvWOSSDReadMultiSequencer[] = {
    {0, seqCInitTrf, A(seqACMD13, 3), NONE, NONE},
    {1, seqCCheckTmr, A(seqACMD13, 3), NONE, NONE},
    {2, seqCContinue, A(seqACMD13, 3), NONE, NONE},
    {3, seqCRFD, A(seqACMD18, 4), A(seqAWriteTimer, 1), A(seqAWriteTimer, 1)},
    {4, seqCCheckOk, A(seqARead, 5), A(seqACMD13, 3), NONE},
    {5, seqCDataOk, A(seqACMD12, 6), A(seqACMD12, 2), NONE},
    {6, seqCReadDone, A(seqACMD13, 7), A(seqACMD13, 3), NONE},
    {7, seqCDone, NONE, NONE, NONE},
};

const seqEntry_t gvWOSMMCReadMultiSequencer[] = {
    {0, seqCInitTrf, A(seqACMD13, 2), NONE, NONE},
    {1, seqCContinue, A(seqACMD13, 2), NONE, NONE},
    {2, seqCRFD, A(seqACMD23, 3), A(seqAWriteTimer, 1), NONE},
    {3, seqCCheckOk, A(seqACMD18, 4), NONE, NONE},
    {4, seqCCheckOk, A(seqARead, 5), NONE, NONE},
    {5, seqCTrfDone, A(seqACMD13, 6), A(seqACMD13, 2), NONE},
    {6, seqCDone, NONE, NONE, NONE},
};

const seqEntry_t gvWOSWriteSequencer[] = {
    {0, seqCInitTrf, A(seqACMD13, 3), NONE, NONE},
    {1, seqCCheckTmr, A(seqACMD13, 3), NONE, NONE},
    {2, seqCContinue, A(seqACMD13, 3), NONE, NONE},
    {3, seqCCheckTransAndRFD, A(seqACMD24, 4), A(seqAWriteTimer, 1), A(seqAWriteTimer, 1)},
    {4, seqCCheckOk, A(seqAWrite, 5), A(seqACMD12, 2), NONE},
    {5, seqCTrfDone, A(seqACMD13, 6), A(seqACMD12, 2), A(seqACMD12, 2)},
    {6, seqCDone, NONE, NONE, NONE},
};

const seqEntry_t gvWOSSDWriteMultiSequencer[] = {
    {0, seqCInitTrf, A(seqACMD13, 3), NONE, NONE},
    {1, seqCCheckTmr, A(seqACMD13, 3), NONE, NONE},
    {2, seqCContinue, A(seqACMD13, 3), NONE, NONE},
    {3, seqCCheckTransAndRFD, A(seqACMD55, 4), A(seqAWriteTimer, 1), A(seqAWriteTimer, 1)},
    {4, seqCCheckOk, A(seqAACMD23, 5), NONE, NONE},
    {5, seqCCheckOk, A(seqACMD25, 6), NONE, NONE},
    {6, seqCCheckOk, A(seqAWrite, 7), A(seqACMD13, 3), NONE},
    {7, seqCDataOk, A(seqACMD12, 8), A(seqACMD12, 2), NONE},
    {8, seqCTrfDone, A(seqACMD13, 9), A(seqACMD13, 3), NONE},
    {9, seqCDone, NONE, NONE, NONE},
};

const seqEntry_t gvWOSMMCWriteMultiSequencer[] = {
    {0, seqCInitTrf, A(seqACMD13, 2), NONE, NONE},
    {1, seqCCheckTmr, A(seqACMD13, 2), NONE, NONE},
    {2, seqCRFD, A(seqACMD23, 3), A(seqAWriteTimer, 1), A(seqAWriteTimer, 1)},
    {3, seqCCheckOk, A(seqACMD25, 4), NONE, NONE},
    {4, seqCCheckOk, A(seqAWrite, 5), A(seqACMD13, 2), NONE},
    {5, seqCTrfDone, A(seqACMD13, 6), A(seqACMD13, 2), NONE},
    {6, seqCDone, NONE, NONE, NONE},
};

// ---- the sequencer ------------------------------------------------------------------------------------------------
seq_res_t seqSequencer(sequence_t* s, s32 event) {
  const seqEntry_t* row = s->cpCurEntry;
  if (row == nullptr) return seqFailure;
  s->cCurSequenceNumber = row->cpSequenceNum;
  if (event == eEventCmdOk) kid3_04Ioctl(FCI, 0, 4, reinterpret_cast<t_kidArg>(s->cResponse));
  const seq_res_t c = row->cpClassifier(s, event);
  const seqActionEntry_t* action = nullptr;
  switch (c) {
    case seqEntry1: action = &row->cpAction1; break;
    case seqEntry2: action = &row->cpAction2; break;
    case seqEntry3: action = &row->cpAction3; break;
    case seqFinished:
      s->cpCurEntry = nullptr;
      s->cResult = seqFinished;
      return seqFinished;
    case seqIgnore: return seqContinue;
    default:
      s->cpCurEntry = nullptr;
      s->cResult = seqFailure;
      return seqFailure;
  }
  if (action->cpAction == nullptr) {
    s->cpCurEntry = nullptr;
    s->cResult = seqFailure;
    return seqFailure;
  }
  s->cSequenceNumber = action->cNextSequence;
  const seq_res_t r = action->cpAction(s);
  s->cResult = r;
  if (r == seqContinue) {
    s->cpCurEntry = &s->cpList[action->cNextSequence];
    return seqContinue;
  }
  s->cpCurEntry = nullptr;
  if (r == seqFinished || r == seqFailure) return r;
  s->cpCard->cType = hdlfcNoCard;
  return seqFailure;
}
