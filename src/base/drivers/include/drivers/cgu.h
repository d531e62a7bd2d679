// Clock generation unit driver: PLLs, clock values, the cycle counter and the automatic
// clock gating that the other drivers use around register accesses and transfers.
//
// Device protocol of the other drivers: before touching a device's registers
// CGU1_39ResumeDeviceClock, afterwards CGU1_40SuspendDeviceClock and
// CGU1_41CondDisableDeviceClock; at the start of a transfer CGU1_44SetDeviceBusyEnabled;
// at its end CGU1_38ResetDeviceBusy and CGU1_41CondDisableDeviceClock.
#pragma once

#include "drivers/kid.h"

constexpr u32 CGU_BASE = 0x50500000;
constexpr u32 CGU_DOMAIN_SC = 0;   // system devices (gateSc)
constexpr u32 CGU_DOMAIN_ISS = 1;  // imaging-subsystem devices (gateIss)
constexpr u32 CGU_ISS_COMMON_CLOCK = 1u << 4;
constexpr u32 CGU_ISS_COMMON_USERS = 0xE000002F;

// Domain-0 device bits used by the drivers here.
constexpr u32 CGU_SC_EXTINT = 0x2;
constexpr u32 CGU_SC_SCTU = 0x4;
constexpr u32 CGU_SC_GPIO = 0x200;
constexpr u32 CGU_SC_KBS = 0x1000;
constexpr u32 CGU_SC_FCI = 0x10000;
constexpr u32 CGU_SC_DMAU = 0x100000;

struct t_CGUInitData {
  u32 dspCon, scCon, gateSc, sleepSc, fdiv, issCon, camCon, gateIss;
};

struct t_CGUSetDividers {
  u16 usFeedforwardDividerVal;
  u16 usFeedbackDividerVal;
  u16 usPreDividerVal;
  u16 usMahb;  // bus divider
};

struct t_CGUSetCamClock {
  u16 usCamDiv;
  u16 usCamBy;
};

struct t_CGUAutoClockGating {
  u32 ulACGDeviceMask;   // devices under automatic gating
  u32 ulACGEnabled;      // devices whose gating is switched on
  u32 ulBusyInfo;        // devices busy with a transfer
  u32 ulResumeInfo;      // devices whose registers are being accessed
  u32 ptThisCGURegister; // the domain's gate register
  t_kidRegisterActivity tScRegisterActivity[2];  // [0] idle callback, [1] busy callback
  u32 ulSpare[2];
};

extern t_CGUAutoClockGating tKidScAcg[2];

struct t_CGUClockRow {
  u16 usMinFeedback;
  u16 usMaxFeedback;
  u32 aulHz[6];  // for the feed-forward dividers 0..5
};
extern const t_CGUClockRow katKscMsc[6];

t_kidError CGU2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError CGU2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidIoctlResult CGU2_04Ioctl(t_kidDevType type, t_kidDevInst domain, t_kidFuncCode code, t_kidArg arg);

void CGU1_00Init(const t_CGUInitData* init);
void CGU1_30InitACG(u32 domain, u32 mask);
void CGU1_31SetACGEnabled(u32 domain, u32 mask);
void CGU1_32SetACGDisabled(u32 domain, u32 mask);
u32 CGU1_33IsACGEnabled(u32 domain, u32 mask);
void CGU1_34DeviceClockEnable(u32 domain, u32 mask);
void CGU1_35DeviceClockDisable(u32 domain, u32 mask);
u32 CGU1_36IsDeviceBusy(u32 domain, u32 mask);
void CGU1_37SetDeviceBusy(u32 domain, u32 mask);
void CGU1_38ResetDeviceBusy(u32 domain, u32 mask);
void CGU1_39ResumeDeviceClock(u32 domain, u32 mask);
void CGU1_40SuspendDeviceClock(u32 domain, u32 mask);
void CGU1_41CondDisableDeviceClock(u32 domain, u32 mask);
void CGU1_42RegisterIdleFct(u32 domain, const t_kidRegisterActivity* activity);
void CGU1_43RegisterBusyFct(u32 domain, const t_kidRegisterActivity* activity);
void CGU1_44SetDeviceBusyEnabled(u32 domain, u32 mask);
void CGU1_45ResetDeviceBusyFlag(u32 domain, u32 mask);

u32 CGU1_12SuspendPLL_SC();
void CGU1_13ResumePLL_SC(u32 previous);
void CGU1_14WaitPLL_SC();
u32 CGU1_22SuspendPLL_DSP();
void CGU1_23ResumePLL_DSP(u32 previous);
void CGU1_24WaitPLL_DSP();
u32 CGU1_32SuspendPLL_ISS();
void CGU1_33ResumePLL_ISS(u32 previous);
void CGU1_34WaitPLL_ISS();

u32 CGU1_02GetARMClockValue();         // kHz, 0 when the setting is invalid
u32 CGU1_03GetAHBClockValue();         // kHz
u32 CGU1_11GetPeripheralClockValue();  // kHz

void CGUSCC1_01StartCounter();
void CGUSCC1_02StopCounter();
u32 CGUSCC1_03ReadCounter();
