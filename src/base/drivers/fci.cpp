// Flash-card interface driver and clock helpers (see drivers/fci.h).
#include "dmau_internal.h"
#include "drivers/cgu.h"
#include "drivers/fci.h"
#include "drivers/intc.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "kid_internal.h"

namespace {

constexpr u32 kPower = 0x00, kClock = 0x04, kArgument = 0x08, kCommand = 0x0C, kResponse = 0x14, kDataTimer = 0x24;
constexpr u32 kDataLength = 0x28, kDataCtrl = 0x2C, kStatus = 0x34, kClear = 0x38, kMask = 0x3C, kReg50 = 0x50;
constexpr u32 kCguScCon = CGU_BASE + 0x04;
constexpr u32 kCmdEvents = 0x8C5;
constexpr u32 kCmdStatus = 0xC5;
constexpr u32 kStart = 1u << 10;
constexpr u32 kSource = 27;
constexpr u8 kClockBit = 16;
constexpr u32 kClockMask = 1u << kClockBit;
constexpr u32 kPolls = 499;
constexpr u32 kPolledTimeout = 0x4000;
constexpr u32 kDataErrors = 0x23A;
constexpr u32 kDataEnd = 0x100;
constexpr u32 kDataEvents = 0x33A;
constexpr u32 kRxActive = 0x2000;
constexpr u32 kReadMask = 0x32A;
constexpr u32 kWriteMask = 0x11A;
constexpr u32 kCtrlEnable = 1u << 0;
constexpr u32 kCtrlFromCard = 1u << 1;
constexpr u32 kCtrlDma = 1u << 3;
constexpr u32 kBlockDone = 0x8000;  // a data block's status: the interface's status bits with bit 15

u32 rd(u32 reg) { return hw_read32(FCI_BASE + reg); }
void wr(u32 reg, u32 v) { hw_write32(FCI_BASE + reg, v); }
void clock_in() { CGU1_39ResumeDeviceClock(CGU_DOMAIN_SC, kClockMask); }
void clock_out() {
  CGU1_40SuspendDeviceClock(CGU_DOMAIN_SC, kClockMask);
  CGU1_41CondDisableDeviceClock(CGU_DOMAIN_SC, kClockMask);
}

constexpr u32 freq(u32 s, u32 d) {
  const u32 div = (s + 1) * (2 * d + 2);
  return (312000000u + div / 2) / div;
}

// The rows: the highest 113 frequencies 312 MHz / ((s + 1)(2d + 2)), one row per frequency
// (the smallest s giving it), in descending order from 52 MHz (down to 1.04 MHz), then
// 1 MHz (25, 5) and 400 kHz (29, 12), then the end row.
struct FreqTable {
  t_FciFreqRow rows[FCI_FREQ_ROWS];
};
constexpr FreqTable make_table() {
  FreqTable t{};
  u32 n = 0;
  u32 last = 0xFFFFFFFF;
  while (n < FCI_FREQ_ROWS - 3) {
    // The next frequency below `last`.
    u32 best = 0, bs = 0, bd = 0;
    for (u32 s = 2; s <= 31; ++s) {
      for (u32 d = 0; d <= 255; ++d) {
        const u32 f = freq(s, d);
        if (f < last && f > best && f > 1000000) {
          best = f;
          bs = s;
          bd = d;
        }
      }
    }
    if (best == 0) break;
    t.rows[n++] = t_FciFreqRow{best, static_cast<u16>(bs), static_cast<u16>(bd)};
    last = best;
  }
  t.rows[n++] = t_FciFreqRow{1000000, 25, 5};
  t.rows[n++] = t_FciFreqRow{400000, 29, 12};
  while (n < FCI_FREQ_ROWS) t.rows[n++] = t_FciFreqRow{0xFFFFFFFF, 0, 0};
  return t;
}

void fci_clear_registers() {
  wr(kPower, 0);
  wr(kClear, 0xFFFF);
  wr(kMask, 0);
  wr(kClock, 0);
  wr(kDataTimer, 0);
  wr(kDataCtrl, 0);
  wr(kArgument, 0);
  wr(kCommand, 0);
  wr(kDataLength, 0);
}

void polled_command(const t_FCICommand* c) {
  const u32 saved = SC1_11SuspendInterrupts();
  wr(kClear, kCmdStatus);
  wr(kMask, rd(kMask) & ~kCmdStatus);
  wr(kArgument, c->argument);
  wr(kCommand, c->command | kStart);
  bool seen = false;
  for (u32 n = 0; n < kPolls && !seen; ++n) {
    cpu_delay_ns(KID_POLL_STEP_NS / 10);
    const u32 s = rd(kStatus);
    *c->status = s;
    if ((s & kCmdStatus) != 0) {
      wr(kClear, kCmdStatus);
      for (u32 i = 0; i < 4; ++i) c->response[i] = rd(kResponse + 4 * i);
      seen = true;
    }
  }
  if (!seen) *c->status |= kPolledTimeout;
  SC1_12ResumeInterrupts(saved);
}

// The end of a data phase (interrupt context): the block gets the interface's status.
void finish_data(u32 status) {
  t_kidIOServTblElm* elm = &atIOServTbl_FCI;
  t_kidIORB* block = elm->ptIORBRoot;
  while ((rd(kStatus) & kRxActive) != 0) cpu_delay_ns(KID_POLL_STEP_NS / 10);
  if (block->ucDmaChannelID != KID_NONE) {
    hw_write32(DMAU_REG_TC_CLEAR, 1u << block->ucDmaChannelID);
    hw_write32(DMAU_REG_ERR_CLEAR, 1u << block->ucDmaChannelID);
  }
  wr(kDataCtrl, 0);
  block->tErrorStatus = static_cast<u16>((status & 0x7FF) | kBlockDone);
  RTB1_03WhenDoneProcessing(block, elm);
}

// Creates the pair of DMA configurations of one memory width (code 0, 1, 2: 8, 16, 32
// bits): the card-to-memory standard configuration with that destination width, the
// memory-to-card one with that source width.
t_kidIoctlResult create_dma_pair(u32 width_code) {
  if (width_code > 2) return KID_ERR_BAD_FUNCTION;
  t_DMACHConfig read = katDMACHStdCfg[1];
  read.ulCfgCtrl = (read.ulCfgCtrl & ~(7u << 21)) | (width_code << 21);
  t_DMACHConfig write = katDMACHStdCfg[0];
  write.ulCfgCtrl = (write.ulCfgCtrl & ~(7u << 18)) | (width_code << 18);
  const s32 r = DMACH1_01CreateConfiguration(&read);
  if (r < 0) return KID_ERR_NOT_SUPPORTED;
  const s32 w = DMACH1_01CreateConfiguration(&write);
  if (w < 0) {
    DMACH1_02DeleteConfiguration(static_cast<u32>(r));
    return KID_ERR_NOT_SUPPORTED;
  }
  const u32 pair = 2 - width_code;  // the table lists 32-bit, 16-bit, 8-bit
  tFCIDmaVarCfg.aucCfg[2 * pair] = static_cast<u8>(r);
  tFCIDmaVarCfg.aucCfg[2 * pair + 1] = static_cast<u8>(w);
  return KID_OK;
}

}  // namespace

t_DMAUVarCfg tFCIDmaVarCfg;

constexpr FreqTable kTable = make_table();
const t_FciFreqRow* const tFciFreq = kTable.rows;
static_assert(kTable.rows[0].ulFreq == 52000000 && kTable.rows[1].ulFreq == 39000000);
static_assert(kTable.rows[FCI_FREQ_ROWS - 3].ulFreq == 1000000 && kTable.rows[FCI_FREQ_ROWS - 2].ulFreq == 400000);

t_kidIOServTblElm atIOServTbl_FCI;

u32 FCI1_01SetSpeed(u32 hz) {
  if (hz == 0 || hz > 52000000) return KID_ERR_DMA_BAD_INDEX;
  for (const t_FciFreqRow& r : kTable.rows) {
    if (r.ulFreq == 0xFFFFFFFF) break;
    if (r.ulFreq > hz) continue;
    const u32 saved = SC1_11SuspendInterrupts();
    wr(kClock, rd(kClock) & ~(1u << 8));
    hw_write32(kCguScCon, (hw_read32(kCguScCon) & ~(0x1Fu << 24)) | (static_cast<u32>(r.usSysDiv) << 24));
    wr(kClock, (rd(kClock) & ~0xFFu & ~(1u << 10)) | r.usFciDiv | (1u << 8));
    rd(kPower);
    rd(kPower);
    SC1_12ResumeInterrupts(saved);
    return r.ulFreq;
  }
  return KID_ERR_DMA_BAD_INDEX;
}

u32 FCI1_02GetSpeed() {
  const u32 s = (hw_read32(kCguScCon) >> 24) & 0x1F;
  const u32 d = rd(kClock) & 0xFF;
  return 312000000 / ((s + 1) * (2 * d + 2));
}
u32 FCI1_03GetMaxSpeed() { return 52000000; }
u32 FCI1_04GetMinSpeed() { return 400000; }

t_kidError FCI2_00Init(t_kidDevType, t_kidDevInst, const void* init_data) {
  tFCIDmaVarCfg = t_DMAUVarCfg{{1, 0, 1, 0, 1, 0}};
  RTB1_12ClearIOServTbl(&atIOServTbl_FCI, FCI_BASE);
  RTB1_02ACGServiceElm(&atIOServTbl_FCI, 0, kClockBit);
  clock_in();
  fci_clear_registers();
  wr(kReg50, 4);
  if (init_data != nullptr) {
    wr(kPower, static_cast<const t_FCIInitData*>(init_data)->power);
    rd(kClock);
    rd(kClock);
  }
  clock_out();
  return KID_OK;
}

t_kidError FCI2_01Reset(t_kidDevType type, t_kidDevInst inst, t_kidResetLevel, t_kidCancelAttrib) {
  FCI2_04Ioctl(type, inst, 21, 0);
  FCI2_04Ioctl(type, inst, 2, 0);
  clock_in();
  fci_clear_registers();
  CGU1_35DeviceClockDisable(CGU_DOMAIN_SC, kClockMask);
  clock_out();
  return KID_OK;
}

t_kidError FCI2_02Read(t_kidDevType, t_kidDevInst, t_kidIORB* first) {
  if (first->ucDmaCfgIdx == KID_NONE && DMAU1_18SetupIORBVarConfig(first, &tFCIDmaVarCfg) != 0) {
    return KID_ERR_NOT_SUPPORTED;
  }
  return RTB1_05AcceptIORB(first, &atIOServTbl_FCI) == KID_ALL_ONES ? first->tErrorStatus : KID_OK;
}

t_kidError FCI2_03Write(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first) {
  return FCI2_02Read(type, instance, first);
}

t_kidIoctlResult FCI2_04Ioctl(t_kidDevType, t_kidDevInst, t_kidFuncCode code, t_kidArg arg) {
  if (code > 40) return KID_ERR_BAD_FUNCTION;
  t_kidIOServTblElm* elm = &atIOServTbl_FCI;
  t_kidIoctlResult r = KID_OK;
  auto word = [arg]() { return reinterpret_cast<u32*>(arg); };
  clock_in();
  switch (code) {
    case 1:
    case 3: {
      const auto* routing = reinterpret_cast<const t_kidSetRoutingServ*>(arg);
      if (routing == nullptr) {
        r = KID_ERR_BAD_FUNCTION;
        break;
      }
      elm->pfnOnError = routing->pfnOnError;
      elm->pfnProgress = routing->pfnProgress;
      INTC1_17RegisterIST(kSource, routing->pfnIST);
      INTC1_01SetPriorityLevel(kSource, routing->usIMode, routing->usILevel);
      INTC1_04EnableIID(kSource);
      break;
    }
    case 2:
      INTC1_03DisableIID(kSource);
      INTC1_18DeRegisterIST(kSource);
      RTB1_12ClearIOServTbl(elm, FCI_BASE);
      RTB1_02ACGServiceElm(elm, 0, kClockBit);
      DMAU1_19ShutdownVarConfig(&tFCIDmaVarCfg);
      break;
    case 4:
      for (u32 i = 0; i < 4; ++i) word()[i] = rd(kResponse + 4 * i);
      break;
    case 5: {
      const auto* d = reinterpret_cast<const t_FCIDataSetUp*>(arg);
      wr(kDataTimer, d->dataTimer);
      wr(kDataLength, d->dataLength);
      wr(kDataCtrl, d->dataCtrl);
      break;
    }
    case 6: {
      const auto* c = reinterpret_cast<const t_FCICommand*>(arg);
      CGU1_37SetDeviceBusy(CGU_DOMAIN_SC, kClockMask);
      wr(kMask, rd(kMask) | kCmdStatus);
      wr(kArgument, c->argument);
      wr(kCommand, c->command | kStart);
      break;
    }
    case 7: r = FCI1_01SetSpeed(static_cast<u32>(arg)); break;
    case 8: *word() = FCI1_02GetSpeed(); break;
    case 9: *word() = rd(kClock); break;
    case 31: wr(kClock, (rd(kClock) & ~0xFFu) | (static_cast<u32>(arg) & 0xFF)); break;
    case 32: *word() = rd(kClock) & 0xFF; break;
    case 10: wr(kPower, static_cast<u32>(arg)); break;
    case 11: *word() = rd(kPower); break;
    case 12: wr(kPower, (rd(kPower) & ~3u) | 3u); break;
    case 13: wr(kPower, (rd(kPower) & ~3u) | 2u); break;
    case 14: wr(kPower, rd(kPower) & ~3u); break;
    case 15: wr(kPower, arg != 0 ? rd(kPower) | 0x40 : rd(kPower) & ~0x40u); break;
    case 16: *word() = (rd(kPower) >> 6) & 1; break;
    case 17: {
      const u32 bits = static_cast<u32>(arg);
      u32 c = rd(kClock) & ~((1u << 8) | (1u << 10) | (1u << 9));
      if ((bits & 1) != 0) c |= 1u << 8;
      if ((bits & 2) != 0) c |= 1u << 10;
      if ((bits & 4) != 0) c |= 1u << 9;
      wr(kClock, c);
      break;
    }
    case 18: r = RTB1_14SuspendIOService(elm); break;
    case 19: r = RTB1_15ResumeIOService(elm); break;
    case 20:
    case 22: elm->pfnOnError = reinterpret_cast<t_KID1ERR>(arg); break;
    case 21:
      if (elm->ptIORBRoot != nullptr) DMAU_14AbortTransfer(elm->ptIORBRoot);
      RTB1_18AbortService(elm);
      break;
    case 23: case 25: case 27: case 29: {
      const u32 bit = 11 - (code - 23) / 2;
      wr(kClock, arg != 0 ? rd(kClock) | (1u << bit) : rd(kClock) & ~(1u << bit));
      break;
    }
    case 24: case 26: case 28: case 30: *word() = (rd(kClock) >> (11 - (code - 24) / 2)) & 1; break;
    case 33: r = FCI1_03GetMaxSpeed(); break;
    case 34: r = FCI1_04GetMinSpeed(); break;
    case 35: polled_command(reinterpret_cast<const t_FCICommand*>(arg)); break;
    case 36: r = create_dma_pair(static_cast<u32>(arg)); break;
    case 37: wr(kReg50, (rd(kReg50) & ~1u) | (static_cast<u32>(arg) & 1)); break;
    case 38: *word() = rd(kReg50) & 1; break;
    case 39:
      if (arg == 0) {
        wr(kReg50, rd(kReg50) & ~2u);
      } else if (arg <= 56) {
        wr(kReg50, (rd(kReg50) & 1u) | 2u | (static_cast<u32>(arg) << 2));
      } else {
        wr(kReg50, rd(kReg50) & ~2u);
        r = KID_ERR_DMA_BAD_INDEX;
      }
      break;
    case 40: r = (rd(kReg50) & 2) != 0 ? (rd(kReg50) >> 2) & 0x3F : 0; break;
    default: r = KID_ERR_BAD_FUNCTION; break;
  }
  clock_out();
  return r;
}

void FCI1_00DST(t_kidDevAddrTblElm* source) {
  const u32 s = rd(kStatus);
  if ((s & kCmdEvents) != 0) {
    wr(kClear, s & kCmdEvents);
    wr(kMask, rd(kMask) & ~kCmdEvents);
    if (atIOServTbl_FCI.pfnOnError != nullptr) atIOServTbl_FCI.pfnOnError(FCI, 0, s & kCmdEvents);
    CGU1_38ResetDeviceBusy(CGU_DOMAIN_SC, kClockMask);
    CGU1_41CondDisableDeviceClock(CGU_DOMAIN_SC, kClockMask);
  }
  t_kidIOServTblElm* elm = &atIOServTbl_FCI;
  if ((s & kDataErrors) != 0) {
    wr(kDataCtrl, 0);
    wr(kClear, 0xC33A);
    wr(kMask, rd(kMask) & ~kDataEvents);
    if (elm->ptIORBRoot == nullptr) {
      INTC1_23ExecOnError(source, elm, KID_ERR_UNEXPECTED_REQUEST);
      return;
    }
    const u8 ch = elm->ptIORBRoot->ucDmaChannelID;
    if (ch < DMAU_CHANNELS) atDMACHAdmin[ch].ucChnState = static_cast<u8>(atDMACHAdmin[ch].ucChnState | DMAU_STATE_STOPPED);
    finish_data(s);
  } else if ((s & kDataEnd) != 0) {
    wr(kClear, 0x73A);
    wr(kMask, rd(kMask) & ~kDataEvents);
    if (elm->ptIORBRoot == nullptr) {
      INTC1_23ExecOnError(source, elm, KID_ERR_UNEXPECTED_REQUEST);
      return;
    }
    finish_data(s);
  }
}

// Progress of the data path: start (1), the next block (2): direction and interrupts of the
// phase, the DMA channel, then the interface's DMA and enable bits; stop (3): the phase ends.
void FCI1_05DMAProgress(t_kidIOServTblElm* element, u32 progress) {
  if (progress == KID_PROGRESS_STOP) {
    wr(kDataCtrl, 0);
    wr(kClear, kDataEvents);
    wr(kMask, rd(kMask) & ~kDataEvents);
    CGU1_38ResetDeviceBusy(CGU_DOMAIN_SC, kClockMask);
    CGU1_41CondDisableDeviceClock(CGU_DOMAIN_SC, kClockMask);
    return;
  }
  t_kidIORB* root = element->ptIORBRoot;
  if (root == nullptr) return;
  if (progress == KID_PROGRESS_START) CGU1_37SetDeviceBusy(CGU_DOMAIN_SC, kClockMask);
  clock_in();
  const u32 saved = SC1_11SuspendInterrupts();
  if (root->ucDirection == KID_DIR_FROM_DEVICE) {
    wr(kDataCtrl, rd(kDataCtrl) | kCtrlFromCard);
    wr(kClear, kReadMask);
    wr(kMask, rd(kMask) | kReadMask);
  } else {
    wr(kDataCtrl, rd(kDataCtrl) & ~kCtrlFromCard);
    wr(kClear, kWriteMask);
    wr(kMask, rd(kMask) | kWriteMask);
  }
  SC1_12ResumeInterrupts(saved);
  DMAU1_06TransferInChannel(root);
  wr(kDataCtrl, rd(kDataCtrl) | kCtrlDma);
  for (u32 i = 0; i < 10; ++i) rd(kClock);
  wr(kDataCtrl, rd(kDataCtrl) | kCtrlEnable);
  clock_out();
}

// ---- SIM interface clock -------------------------------------------------------------------------
const u8 kaPrescaler2Ac[33] = {0,   0,   0,   1,   1,   2,   2,   255, 3,   255, 255, 255, 4,   255, 255, 255, 5,
                               255, 255, 255, 255, 255, 255, 255, 6,   255, 255, 255, 6,   255, 255, 255, 7};

namespace {
constexpr u32 kUsimClock = USIM_BASE + 4;
constexpr u8 aUSIM_AcValues[8] = {2, 4, 6, 8, 12, 16, 24, 32};
}  // namespace

t_USIMClockSetting USIM1_ClockSetting(u32 pclk_hz, u32 target_hz) {
  if (target_hz == 0) return t_USIMClockSetting{1, 0x7F};
  const u8 d = static_cast<u8>((pclk_hz + target_hz - 1) / target_hz);
  if (d <= 32 && kaPrescaler2Ac[d] != 255) return t_USIMClockSetting{kaPrescaler2Ac[d], 0};
  return t_USIMClockSetting{1, static_cast<u8>(d & 0x7F)};
}

void USIM1_03SetClock(u32 target_hz) {
  const t_USIMClockSetting s = USIM1_ClockSetting(CGU1_11GetPeripheralClockValue() * 1000, target_hz);
  hw_write32(kUsimClock, (hw_read32(kUsimClock) & ~0x7F07u) | s.ucCode | (static_cast<u32>(s.ucDivider) << 8));
}

u32 USIM1_08GetClock() {
  const u32 v = hw_read32(kUsimClock);
  const u32 div = ((v >> 8) & 0x7F) >= 7 ? (v >> 8) & 0x7F : aUSIM_AcValues[v & 7];
  return CGU1_11GetPeripheralClockValue() * 1000 / div;
}
