// Parallel I/O port driver (see drivers/pdcu.h).
#include <initializer_list>

#include "drivers/intc.h"
#include "drivers/pdcu.h"
#include "platform/bus.h"

const t_PIOInstance katPIO_TableOfInstances[1] = {{PIO_BASE, PIO_SOURCE}};
t_kidIOServTblElm atIOServTbl_PIO[2];

namespace {

constexpr u32 kStatus = PIO_BASE + 0x00, kReadData = PIO_BASE + 0x04, kWriteData = PIO_BASE + 0x08;
constexpr u32 kMode = PIO_BASE + 0x0C;
constexpr u32 kWriteReady = 1u << 0, kReadAvailable = 1u << 1, kWriteIntEnable = 1u << 2, kReadIntEnable = 1u << 3;
constexpr u32 kModeErrorReport = 0x8000;

t_kidIOServTblElm* reader() { return &atIOServTbl_PIO[0]; }
t_kidIOServTblElm* writer() { return &atIOServTbl_PIO[1]; }

void control_set(u32 bits) { hw_write32(kStatus, (hw_read32(kStatus) | bits) & (kWriteIntEnable | kReadIntEnable)); }
void control_clear(u32 bits) { hw_write32(kStatus, hw_read32(kStatus) & ~bits & (kWriteIntEnable | kReadIntEnable)); }

void clear_elements() {
  RTB1_12ClearIOServTbl(reader(), PIO_BASE);
  RTB1_12ClearIOServTbl(writer(), PIO_BASE);
}

// Every block of the chain has a 2-byte aligned buffer.
bool aligned(const t_kidIORB* first) {
  for (const t_kidIORB* b = first; b != nullptr;) {
    if ((reinterpret_cast<uintptr_t>(b->pucDataStart) & 1u) != 0) return false;
    b = b->ptIORBChain;
    if (b == first) break;
  }
  return true;
}

t_kidError accept(t_kidIORB* first, t_kidIOServTblElm* element) {
  if (first == nullptr) return KID_ERR_BAD_FUNCTION;
  if (!aligned(first)) return KID_ERR_BUFFER_ALIGNMENT;
  return RTB1_05AcceptIORB(first, element) == KID_ALL_ONES ? first->tErrorStatus : KID_OK;
}

}  // namespace

u16 PIO1_20ReadWord() { return static_cast<u16>(hw_read32(kReadData)); }
void PIO1_21WriteWord(u16 word) { hw_write32(kWriteData, word); }

t_kidError PIO2_00Init(t_kidDevType, t_kidDevInst, const void* init_data) {
  clear_elements();
  const auto* d = static_cast<const t_PIOInitData*>(init_data);
  hw_write32(kStatus, d != nullptr ? d->control : 1);
  hw_write32(kMode, (d != nullptr ? d->mode : 0) | kModeErrorReport);
  return KID_OK;
}

t_kidError PIO2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel, t_kidCancelAttrib) {
  PIO2_04Ioctl(type, instance, 2, 0);
  while ((hw_read32(kStatus) & kReadAvailable) != 0) PIO1_20ReadWord();
  hw_write32(kStatus, 1);
  hw_write32(kMode, 0xFFFF);
  return KID_OK;
}

t_kidError PIO2_02Read(t_kidDevType, t_kidDevInst, t_kidIORB* first) { return accept(first, reader()); }
t_kidError PIO2_03Write(t_kidDevType, t_kidDevInst, t_kidIORB* first) { return accept(first, writer()); }

t_kidIoctlResult PIO2_04Ioctl(t_kidDevType, t_kidDevInst, t_kidFuncCode code, t_kidArg arg) {
  switch (code) {
    case 1: {
      const auto* r = reinterpret_cast<const t_kidSetRoutingServ*>(arg);
      if (r == nullptr) return KID_ERR_BAD_FUNCTION;
      for (t_kidIOServTblElm* e : {reader(), writer()}) {
        e->pfnOnError = r->pfnOnError;
        e->pfnProgress = r->pfnProgress;
      }
      INTC1_17RegisterIST(PIO_SOURCE, r->pfnIST);
      INTC1_01SetPriorityLevel(PIO_SOURCE, r->usIMode, r->usILevel);
      INTC1_04EnableIID(PIO_SOURCE);
      return KID_OK;
    }
    case 2:
      control_clear(kWriteIntEnable | kReadIntEnable);
      INTC1_03DisableIID(PIO_SOURCE);
      INTC1_18DeRegisterIST(PIO_SOURCE);
      clear_elements();
      return KID_OK;
    case 3: {
      t_kidIOServTblElm* e = arg == 0 ? reader() : arg == 1 ? writer() : nullptr;
      if (e == nullptr) return KID_ERR_BAD_FUNCTION;
      if (e->ptIORBRoot != nullptr) RTB1_18AbortService(e);
      return KID_OK;
    }
    case 4: hw_write32(kMode, (static_cast<u32>(arg) | kModeErrorReport) & 0xFFFF); return KID_OK;
    case 5:
      if (arg == 0) return KID_ERR_BAD_FUNCTION;
      *reinterpret_cast<u32*>(arg) = hw_read32(kMode);
      return KID_OK;
    case 6:
    case 7: {
      t_kidIOServTblElm* e = arg == 0 ? reader() : arg == 1 ? writer() : nullptr;
      if (e == nullptr) return KID_ERR_BAD_FUNCTION;
      return code == 6 ? RTB1_14SuspendIOService(e) : RTB1_15ResumeIOService(e);
    }
    case 8: reader()->pfnOnError = reinterpret_cast<t_KID1ERR>(arg); return KID_OK;
    case 9: writer()->pfnOnError = reinterpret_cast<t_KID1ERR>(arg); return KID_OK;
    default: return KID_ERR_BAD_FUNCTION;
  }
}

// A chain became active (or the next block is to start): the interrupt of its direction
// does the transfer.
void PIO1_05Progress(t_kidIOServTblElm* element, u32 progress) {
  const u32 bit = element == reader() ? kReadIntEnable : kWriteIntEnable;
  if (progress == KID_PROGRESS_STOP || element->ptIORBRoot == nullptr) {
    control_clear(bit);
  } else {
    control_set(bit);
  }
}

void PIO1_00IST(t_kidDevAddrTblElm* source) {
  const u32 status = hw_read32(kStatus);
  if ((status & kReadAvailable) != 0) {
    t_kidIORB* b = reader()->ptIORBRoot;
    if (b == nullptr || b->slCount <= 0) {
      control_clear(kReadIntEnable);
      INTC1_19UnexpectedRequest(source, reader());
      return;
    }
    auto* at = reinterpret_cast<u16*>(b->pucDataWork);
    *at++ = PIO1_20ReadWord();
    b->pucDataWork = reinterpret_cast<u8*>(at);
    if (--b->slCount == 0) {
      control_clear(kReadIntEnable);
      RTB1_03WhenDoneProcessing(b, reader());
    }
    return;
  }
  if ((status & kWriteReady) == 0) {
    if ((hw_read32(kMode) & kModeErrorReport) != 0) INTC1_23ExecOnError(source, reader(), PIO_ERR_WRITE_NOT_READY);
    return;
  }
  t_kidIORB* b = writer()->ptIORBRoot;
  if (b == nullptr) {
    control_clear(kWriteIntEnable);
    INTC1_19UnexpectedRequest(source, writer());
    return;
  }
  if (b->slCount <= 0) return;
  auto* at = reinterpret_cast<const u16*>(b->pucDataWork);
  PIO1_21WriteWord(*at++);
  b->pucDataWork = reinterpret_cast<u8*>(const_cast<u16*>(at));
  if (--b->slCount == 0) {
    control_clear(kWriteIntEnable);
    RTB1_03WhenDoneProcessing(b, writer());
  }
}
