// The serial-link wrapper (see hwlayer/hwlcsl.h).
//
// A block's private word holds its slot number; the slot's request is kept beside the
// block (a processor address does not fit the 32-bit private word on every host).
#include <cstring>

#include "drivers/csl_iis.h"
#include "drivers/pdcu.h"
#include "hwl_internal.h"
#include "hwlayer/hwlcsl.h"
#include "kernel/rtk.h"
#include "startup/din_int.h"

namespace {

constexpr u32 kSlots = 4;
constexpr u32 kErrInit = 0xEB010001;

t_kidIORB a_hwlcsl_IORBTable[kSlots];
t_hwlcsl_IORB* a_hwlcsl_Request[kSlots];

// The scheduler is locked from tasks; an interrupt routine runs alone anyway.
bool in_interrupt() { return hw_read8(HWL_INTC_LEVEL) != 7; }

t_kidError hwlcsl4_0WhenDone(t_kidIORB* block) {
  const u32 slot = block->ulUsrPrivate;
  if (slot >= kSlots) return KID_OK;
  t_hwlcsl_IORB* request = a_hwlcsl_Request[slot];
  hwltra_CslOutput(true);
  hwl_Trace({0x080D, hwl_Qbc()});
  if (request != nullptr && request->WhenDone != nullptr) request->WhenDone(request);
  a_hwlcsl_Request[slot] = nullptr;
  a_hwlcsl_IORBTable[slot].pfnWhenDone = nullptr;
  hwl_Trace({0x080E, hwl_Qbc()});
  hwltra_CslOutput(false);
  return KID_OK;
}

void start(t_hwlcsl_IORB* request, u8 direction, const u32 codes[3], u16 trace_in, u16 trace_out,
           const u16* ramp = nullptr) {
  {
    const u32 sr = mc_rtk_save_disable_all_int();
    hwl_Trace({trace_in, hwl_Qbc()});
    mc_rtk_restore_all_int(sr);
  }
  if (request->v_direction != direction) {
    hwl_Fatal(codes[0]);
    return;
  }
  const bool region = !in_interrupt();
  if (region) RtkEnterRegion();
  u32 slot = kSlots;
  {
    const u32 sr = mc_rtk_save_disable_int();
    for (u32 i = 0; i < kSlots; ++i) {
      if (a_hwlcsl_IORBTable[i].pfnWhenDone == nullptr) {
        slot = i;
        a_hwlcsl_IORBTable[i].pfnWhenDone = hwlcsl4_0WhenDone;  // taken
        break;
      }
    }
    mc_rtk_restore_int(sr);
  }
  if (slot == kSlots) {
    if (region) RtkLeaveRegion();
    hwl_Fatal(codes[1]);
    return;
  }
  t_kidIORB& b = a_hwlcsl_IORBTable[slot];
  std::memset(static_cast<void*>(&b), 0, sizeof b);
  b.pucDataStart = ramp != nullptr ? reinterpret_cast<u8*>(const_cast<u16*>(ramp)) : reinterpret_cast<u8*>(request->Data_ptr);
  b.slLen = request->v_length;
  b.ucDirection = direction;
  b.ucParam1 = ramp != nullptr ? 0 : CSL_WRITE_CTL_FIFO;
  b.usParam0 = request->v_requester_id;
  b.ucDmaCfgIdx = KID_NONE;
  b.ucDmaChannelID = KID_NONE;
  b.pfnWhenDone = hwlcsl4_0WhenDone;
  b.ulUsrPrivate = slot;
  a_hwlcsl_Request[slot] = request;
  const t_kidError e = direction == HWLCSL_WRITE ? kid3_03Write(CSL, 0, &b) : kid3_02Read(CSL, 0, &b);
  if (region) RtkLeaveRegion();
  if (e != KID_OK) {
    a_hwlcsl_Request[slot] = nullptr;
    b.pfnWhenDone = nullptr;
    hwl_Fatal(codes[2]);
    return;
  }
  const u32 sr = mc_rtk_save_disable_all_int();
  hwl_Trace({trace_out, hwl_Qbc()});
  mc_rtk_restore_all_int(sr);
}

}  // namespace

void hwlcsl1_0Init() {
  din2_03DisableInterrupt(DIN_MASK_CSL);
  kid3_04Ioctl(CGU, 0, 9, 0x200000);  // the link's clock among the system devices
  static const t_CSLInitData kInit = {2, 0, 0, 0};
  if (kid3_01Reset(CSL, 0, LEVEL_UNMODIFIED, CANCEL_NONE) != KID_OK || kid3_00Init(CSL, 0, &kInit) != KID_OK) {
    hwl_Fatal(kErrInit);
    return;
  }
  std::memset(static_cast<void*>(a_hwlcsl_IORBTable), 0, sizeof a_hwlcsl_IORBTable);
  std::memset(a_hwlcsl_Request, 0, sizeof a_hwlcsl_Request);
  din2_02EnableInterrupt(DIN_MASK_CSL);
}

void hwlcsl2_0Write(t_hwlcsl_IORB* request) {
  static constexpr u32 kCodes[3] = {0xEB020001, 0xEB020002, 0xEB020003};
  start(request, HWLCSL_WRITE, kCodes, 0x0E08, 0x1208);
}

void hwlcsl2_2WriteRamp(t_hwlcsl_IORB* request, const u16* values) {
  static constexpr u32 kCodes[3] = {0xEB020001, 0xEB020002, 0xEB020003};
  start(request, HWLCSL_WRITE, kCodes, 0x0E08, 0x1208, values);
}

void hwlcsl2_1Read(t_hwlcsl_IORB* request) {
  static constexpr u32 kCodes[3] = {0xEB020101, 0xEB020102, 0xEB020103};
  start(request, HWLCSL_READ, kCodes, 0x0E09, 0x1209);
}

u32 hwlcsl_BusyBlocks() {
  u32 n = 0;
  for (const t_kidIORB& b : a_hwlcsl_IORBTable) n += b.pfnWhenDone != nullptr ? 1 : 0;
  return n;
}

void hwlcsl_InitData() {
  std::memset(static_cast<void*>(a_hwlcsl_IORBTable), 0, sizeof a_hwlcsl_IORBTable);
  std::memset(a_hwlcsl_Request, 0, sizeof a_hwlcsl_Request);
}
