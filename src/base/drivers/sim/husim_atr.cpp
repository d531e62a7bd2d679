// The card layer's first half: initialisation, reset, the answer to reset and its checks,
// protocol start and PPS, the driver's error mapping, clock stop and the activity check.
//
// ATR reception reads the answer in chunks with one repeating request block: TS and T0
// first, then each group of interface bytes (the format byte of the group, T0 or TDi,
// says what follows), then the K historical bytes and TCK. The block's first parameter is
// the position of the next format byte in the chunk (4: none), its second K (255 before
// the first chunk) with bit 4 set once a TD announced a protocol other than T=0 (TCK due).
#include <cstdio>
#include <cstring>

#include "drivers/timers.h"
#include "husim_internal.h"
#include "platform/bus.h"
#include "startup/din_int.h"
#include "startup/din_services.h"
#include "trace/trace.h"

t_husim_Nc* p_husim_Nc = nullptr;
t_husim_Callbacks pfnCallback = {};
t_USIM_ATR_Data tATR_Data = {};
u8 tErrorStatus = 0;
u8 tInterfaceErrorStatus = 0;
u8 ucCurrentProtocol = 0;
u8 ucCardType = 0;
u8 ucTA1 = 0;
u8 ucDefaultPPS = 0;
u8 ucMode = 4;
u8 ucCmdCount = 0;
t_kidIORB* p_husim_IorbWrite = nullptr;
t_kidIORB* p_husim_IorbRead = nullptr;

namespace {

u32 v_husim_PrevCount = 0;

constexpr u8 kTs1 = 0x3B, kTs2 = 0x3F;
constexpr u8 kNoFormatByte = 4;
constexpr u8 kNotStarted = 255;
constexpr u8 kTckDue = 0x10;

t_USIMEtu etu_pair() { return t_USIMEtu{tATR_Data.Fi, tATR_Data.Di}; }

void set_etu(u8 fi, u8 di) {
  const t_USIMEtu e{fi, di};
  usim_ctl(USIM_CTRL_SET_ETU, reinterpret_cast<t_kidArg>(&e));
}

u32 bits4(u8 nibble) { return __builtin_popcount(nibble & 0x0F); }

// ---- the ATR -------------------------------------------------------------------------------------------
// A card the phone can run with: for card types without the UICC bit, PI1 0 and an extra
// guard time of 0 or 255.
u8 hUSIM_ATRCheck() {
  if ((ucCardType & 0x01) == 0) {
    if (tATR_Data.PI1 != 0 || (tATR_Data.extraGuardtime != 0 && tATR_Data.extraGuardtime != 255)) {
      return USIMERR_ATR_DATA;
    }
    return USIMERR_OK;
  }
  if (tATR_Data.Fi < 2 && tATR_Data.Di < 2) return USIMERR_ATR_DATA;
  if ((tATR_Data.protocol & 0x04) == 0) return USIMERR_ATR_DATA;
  if (tATR_Data.voltageClass == 0 && tATR_Data.clockStop == 0) {
    tra1_3trace(HUSIM_TRACE, "ATRError: VoltageClass0x%02X", tATR_Data.voltageClass);
    return USIMERR_ATR_DATA;
  }
  if (tATR_Data.checkMode != 0) {
    tra1_3trace(HUSIM_TRACE, "ATRError: checkmode0x%02X", tATR_Data.checkMode);
    return USIMERR_ATR_DATA;
  }
  const u8* h = tATR_Data.historicalBytes;
  if (tATR_Data.K > 5 && h[0] == 0x80 && h[1] == 0x31 && h[3] == 0x73) return USIMERR_OK;
  return USIMERR_ATR_DATA;
}

void trace_atr(const u8* atr) {
  char text[8 + 33 * 5 + 1];
  u32 n = static_cast<u32>(std::snprintf(text, sizeof text, "ATR:"));
  for (u32 i = 0; i < 33 && n < sizeof text; ++i) n += static_cast<u32>(std::snprintf(text + n, sizeof text - n, " 0x%02X", atr[i]));
  tra1_3trace(HUSIM_TRACE, "%s", text);
}

// hUSIM_ReadInterfaceBytes: parses the ATR buffer from T0 on.
void hUSIM_ReadInterfaceBytes() {
  const u8* atr = p_husim_Nc->atr;
  const u8 t0 = atr[1];
  tATR_Data.K = t0 & 0x0F;
  if ((t0 & 0xF0) == 0) {
    trace_atr(atr);
    husim_report_done(USIMERR_OK_ONLY_OFFER_T0, nullptr);
    return;
  }
  u32 at = 2;
  u8 indicator = static_cast<u8>(t0 >> 4);
  u32 group = 1;
  s32 previous_t = -1;
  bool other_than_t0 = false;
  bool ta1_seen = false;
  while (true) {
    u8 ta = 0, tb = 0, tc = 0, td = 0;
    const bool has_a = (indicator & 1) != 0, has_b = (indicator & 2) != 0, has_c = (indicator & 4) != 0,
               has_d = (indicator & 8) != 0;
    if (has_a) ta = atr[at++];
    if (has_b) tb = atr[at++];
    if (has_c) tc = atr[at++];
    if (has_d) td = atr[at++];
    if (group == 1) {
      if (has_a) {
        ta1_seen = true;
        ucTA1 = ta;
        u8 fi = static_cast<u8>(ta >> 4), di = static_cast<u8>(ta & 0x0F);
        const bool refused = di > 9 || fi == 7 || fi == 8 || fi == 14 || fi == 15 || di == 0;
        if (refused) {
          fi = 0;
          di = 1;
        }
        tATR_Data.Fi = fi;
        tATR_Data.Di = di;
      }
      if (has_b) tATR_Data.PI1 = tb & 0x1F;
      if (has_c) tATR_Data.extraGuardtime = tc;
    } else if (group == 2) {
      if (has_a) {
        tATR_Data.specProtocol = ta & 0x0F;
        tATR_Data.implicitMode = (ta >> 4) & 1;
      }
      if (has_c) tATR_Data.WWT = 20;  // TC2 present: the work waiting integer 20
    }
    if (group >= 3) {  // the bytes of a protocol, after the TD that named it
      if (previous_t == 1) {
        if (has_a) tATR_Data.IFSC = ta;
        if (has_b) {
          tATR_Data.CWI = tb & 0x0F;
          tATR_Data.BWI = tb >> 4;
        }
        if (has_c) tATR_Data.checkMode = tc & 1;
      } else if (previous_t == 15 && has_a) {
        tATR_Data.clockStop = ta >> 6;
        tATR_Data.voltageClass = ta & 0x03;
      }
    }
    if (!has_d) break;
    const u8 t = td & 0x0F;
    // The protocols the TDs name are the ones offered: the reset default (T=0) stands only
    // for an ATR without TD1, so that a card offering T=1 alone is not taken for a T=0 card.
    if (group == 1) tATR_Data.protocol = static_cast<u8>(tATR_Data.protocol & ~0x01);
    if (t == 0) tATR_Data.protocol |= 0x01;
    if (t == 1) tATR_Data.protocol |= 0x02;
    if (t == 15) tATR_Data.protocol |= 0x04;
    if (t != 0) other_than_t0 = true;
    previous_t = t;
    indicator = static_cast<u8>(td >> 4);
    ++group;
    if (at > 32) break;
  }
  if (!ta1_seen) ucTA1 = static_cast<u8>(tATR_Data.Fi << 4 | tATR_Data.Di);
  for (u32 i = 0; i < tATR_Data.K && i < 15; ++i) tATR_Data.historicalBytes[i] = atr[at + i];
  at += tATR_Data.K;
  if (other_than_t0) {
    u8 x = 0;
    for (u32 i = 1; i <= at && i < USIM_NC_ATR_BUFFER; ++i) x ^= atr[i];  // T0 .. TCK
    if (x != 0) {
      trace_atr(atr);
      husim_report_command_error(USIMERR_ATR_CHECK);
      return;
    }
  }
  trace_atr(atr);
  if ((tATR_Data.protocol & 0x01) == 0) {
    husim_report_command_error(USIMERR_ATR_DATA);
    return;
  }
  ucCardType = (tATR_Data.protocol & 0x02) != 0 ? 2 : 0;
  const u8 check = hUSIM_ATRCheck();
  if (check != USIMERR_OK) {
    husim_report_command_error(check);
    return;
  }
  if (tATR_Data.specProtocol == 1) {
    husim_report_command_error(USIMERR_UNSUPPORTED_PROTOCOL);
    return;
  }
  ucCurrentProtocol = 0;
  husim_report_done(USIMERR_OK_ATR, hUSIM_BeginProtocol);
}

t_kidError hUSIM_ATRWhenDone(t_kidIORB* b) {
  u8* chunk = b->pucDataStart;
  const u32 length = static_cast<u32>(b->slLen);
  u8 format = 0;
  bool has_format = b->usParam0 <= 3;
  if (b->ucParam1 == kNotStarted) {
    if (chunk[0] != kTs1 && chunk[0] != kTs2) {
      hUSIM_TimeDelay(1);
      husim_report_command_error(USIMERR_ATR_DATA);
      return KID_ST_ABORTED;
    }
    format = chunk[1];
    b->ucParam1 = format & 0x0F;  // K
  } else if (has_format) {
    format = chunk[b->usParam0];
    if ((format & 0x0F) != 0) b->ucParam1 |= kTckDue;
  }
  const u8 follow = has_format ? static_cast<u8>(format >> 4) : 0;
  u32 next = 0;
  if (follow != 0) {
    next = bits4(follow);
    b->usParam0 = (follow & 0x08) != 0 ? static_cast<u16>(next - 1) : kNoFormatByte;
  } else {
    const u8 k = b->ucParam1 & 0x0F;
    const bool tck = (b->ucParam1 & kTckDue) != 0;
    if (k == 0 && !tck) {
      usim_ctl(USIM_CTRL_STOP_TIMERS, 3);
      hUSIM_ReadInterfaceBytes();
      return KID_ST_ABORTED;
    }
    next = k + (tck ? 1 : 0);
    b->usParam0 = kNoFormatByte;
    b->ucParam1 = 0;
  }
  if (chunk + length + next > p_husim_Nc->atr + 33) {  // longer than an ATR may be
    husim_report_command_error(USIMERR_ATR_DATA);
    return KID_ST_ABORTED;
  }
  b->pucDataStart = chunk + length;
  b->slLen = static_cast<s32>(next);
  RTB_20ParseIORBAgain(b);
  return KID_OK;
}

// ---- PPS -------------------------------------------------------------------------------------------------
t_kidError hUSIM_PPSWriteWhenDone(t_kidIORB*) { return KID_OK; }

void after_pps(bool speed_changed) {
  if (!speed_changed) {
    tATR_Data.Fi = 0;
    tATR_Data.Di = 1;
  }
  if (ucCurrentProtocol == 0) {
    hUSIM_SetWaitingTime();
    husim_report_done(speed_changed ? USIMERR_OK_SPEED_ENHANCED : USIMERR_OK, nullptr);
  }
}

t_kidError hUSIM_PPSEndReadWhenDone(t_kidIORB*) {
  p_husim_IorbWrite->ucState = static_cast<u8>(p_husim_IorbWrite->ucState & ~KID_STATE_SKIP);
  husim_stop_timers();
  const u8* req = p_husim_Nc->tx;
  const u8* ans = p_husim_Nc->rx;
  bool ok = (ans[0] ^ ans[1] ^ ans[2] ^ ans[3]) == 0;
  if (!ok) husim_report_command_error(USIMERR_PPS);
  if (ans[0] != req[0] || ans[1] != req[1] || ans[2] != req[2]) {
    husim_report_command_error(USIMERR_PPS);
    ok = false;
  }
  if (!ok) {
    set_etu(0, 1);
    after_pps(false);
    return KID_ST_ABORTED;
  }
  tra1_3trace(HUSIM_TRACE, "PPS received! PPSS: %02X PPS0: %02X PPS1: %02X PCK:%02X", req[0], req[1], req[2], req[3]);
  set_etu(tATR_Data.Fi, tATR_Data.Di);
  if (ucCurrentProtocol == 0 && (tATR_Data.extraGuardtime == 0 || tATR_Data.extraGuardtime == 255)) {
    tATR_Data.extraGuardtime = 1;
  }
  after_pps(true);
  return KID_ST_ABORTED;
}

t_kidError hUSIM_PPSReadWhenDone(t_kidIORB* b) {
  const u8* ans = p_husim_Nc->rx;
  if ((ans[1] & 0x10) != 0) {
    p_husim_IorbWrite->ucState |= KID_STATE_SKIP;  // one more byte: PPS1 then PCK
    b->pucDataStart = p_husim_Nc->rx + 3;
    b->slLen = 1;
    b->pfnWhenDone = hUSIM_PPSEndReadWhenDone;
    RTB_20ParseIORBAgain(b);
    return KID_OK;
  }
  husim_stop_timers();
  const u8* req = p_husim_Nc->tx;
  if ((ans[0] ^ ans[1] ^ ans[2]) != 0) husim_report_command_error(USIMERR_PPS);
  if (ans[0] != req[0]) husim_report_command_error(USIMERR_PPS);
  if ((ans[1] & ~0x10) != (req[1] & ~0x10)) husim_report_command_error(USIMERR_PPS);
  after_pps(false);
  return KID_ST_ABORTED;
}

void hUSIM_PPSprocedure() {
  if (ucTA1 == 0x11 || ucTA1 == 0x01) {
    hUSIM_SetWaitingTime();
    husim_report_done(USIMERR_OK, nullptr);
    return;
  }
  u8* req = p_husim_Nc->tx;
  u32 n = 3;
  if (tATR_Data.Fi == 9 && tATR_Data.Di == 4 && ucDefaultPPS == 0) {
    req[0] = 0xFF, req[1] = 0x10, req[2] = 0x94, req[3] = 0x7B;
    n = 4;
  } else if (tATR_Data.Fi == 9 && tATR_Data.Di >= 5 && ucDefaultPPS == 0) {
    tATR_Data.Di = 5;
    req[0] = 0xFF, req[1] = 0x10, req[2] = 0x95, req[3] = 0x7A;
    n = 4;
  } else {
    req[0] = 0xFF, req[1] = 0x00, req[2] = 0xFF;
  }
  t_kidIORB* w = p_husim_IorbWrite;
  t_kidIORB* r = p_husim_IorbRead;
  *w = t_kidIORB{};
  *r = t_kidIORB{};
  w->pucDataStart = req;
  w->slLen = static_cast<s32>(n);
  w->ucDirection = 0;
  w->ucDmaCfgIdx = w->ucDmaChannelID = KID_NONE;
  w->pfnWhenDone = hUSIM_PPSWriteWhenDone;
  w->ptIORBChain = r;
  r->pucDataStart = p_husim_Nc->rx;
  r->slLen = 3;
  r->ucDirection = KID_DIR_FROM_DEVICE;
  r->ucDmaCfgIdx = r->ucDmaChannelID = KID_NONE;
  r->pfnWhenDone = hUSIM_PPSReadWhenDone;
  r->ptIORBChain = w;
  if (tErrorStatus != USIMERR_CARD_REMOVED) tErrorStatus = 0;
  if (kid3_03Write(USIM, 0, w) != KID_OK) {
    husim_report_interface_error(USIMERR_WRITE_FAILED);
    return;
  }
  usim_ctl(USIM_CTRL_START_CHAR_TIMER);
}

}  // namespace

// ---- callbacks through the smart-card process ------------------------------------------------------------
void husim_report_command_error(u8 e) {
  if (pfnCallback.command_error != nullptr) pfnCallback.command_error(e);
}
void husim_report_done(u8 s, t_hUSIM_Next next) {
  if (pfnCallback.done != nullptr) pfnCallback.done(s, next);
}
void husim_report_interface_error(u8 e) {
  if (pfnCallback.interface_error != nullptr) pfnCallback.interface_error(e);
}

void husim_stop_timers() { usim_ctl(USIM_CTRL_STOP_TIMERS, 3); }

void husim_route_interrupts() {
  t_kidSetRoutingServ r{};
  r.pfnIST = InterruptHandler_IRQ;
  r.usILevel = din2_98GetDeviceDefaultIntPriority(30);
  r.usIMode = 0;
  r.pfnOnError = hUSIM_OnError;
  r.pfnProgress = USIM1_05INTProgress;
  usim_ctl(USIM_CTRL_ROUTE_INT, reinterpret_cast<t_kidArg>(&r));
  t_USIMIntEnable e{};
  e.enaTbeRbf = 1;
  e.enaTo1 = e.enaTo2 = e.enaTo3 = 1;
  usim_ctl(USIM_CTRL_INT_ENABLE, reinterpret_cast<t_kidArg>(&e));
}

void husim_route_dma() {
  t_kidSetRoutingServ r{};
  r.pfnIST = InterruptHandler_IRQ;
  r.usILevel = din2_98GetDeviceDefaultIntPriority(30);
  r.usIMode = 0;
  r.pfnOnError = hUSIM_OnError;
  r.pfnProgress = USIM1_05DMAProgress;
  usim_ctl(USIM_CTRL_ROUTE_DMA, reinterpret_cast<t_kidArg>(&r));
}

void husim_InitData() {
  p_husim_Nc = nullptr;
  p_husim_IorbWrite = p_husim_IorbRead = nullptr;
  pfnCallback = {};
  tATR_Data = {};
  tErrorStatus = tInterfaceErrorStatus = 0;
  ucCurrentProtocol = ucCardType = ucTA1 = ucDefaultPPS = 0;
  ucMode = 4;
  v_husim_PrevCount = 0;
  ucCmdCount = 0;
}

// ---- calls -------------------------------------------------------------------------------------------------
u8 hUSIM_Init(t_hUSIM_ErrorCallback on_command_error, t_hUSIM_DoneCallback on_done,
              t_hUSIM_ErrorCallback on_interface_error) {
  pfnCallback = t_husim_Callbacks{on_command_error, on_done, on_interface_error};
  tra1_3trace(HUSIM_TRACE, "hUSIM_Init");
  if (p_husim_Nc == nullptr) {
    p_husim_Nc = static_cast<t_husim_Nc*>(arena_alloc(ARENA_EXT_RAM, sizeof(t_husim_Nc), 32));
    std::memset(p_husim_Nc, 0, sizeof(t_husim_Nc));
    p_husim_IorbWrite = &p_husim_Nc->write;
    p_husim_IorbRead = &p_husim_Nc->read;
  }
  kid3apiSetup(USIM, USIM2_00Init, USIM2_01Reset, USIM2_02Read, USIM2_03Write, USIM2_04Ioctl);
  if (din2_96CheckToolConnected() == 0) kid3_04Ioctl(CGU, 0, 9, 1u << USIM_CGU_BIT);
  const t_USIMInitData init{0xEFFF, 0x10, 12, 0, 255, 0x80, 0, 0};
  if (kid3_00Init(USIM, 0, &init) != KID_OK) return USIMERR_INIT_FAILED;
  usim_ctl(USIM_CTRL_SET_CLOCK, 3250000);
  usim_ctl(USIM_CTRL_CFG0_BIT1, 1);
  return USIMERR_OK;
}

void hUSIM_Reset(u8 level) {
  husim_route_interrupts();
  ucDefaultPPS = level == USIM_RESET_COLD_PPS ? 1 : 0;
  if (level == USIM_RESET_TERMINATE) {
    usim_ctl(USIM_CTRL_DEACTIVATE);
    kid3_01Reset(USIM, 0, LEVEL_UNMODIFIED, CANCEL_NONE);
  } else if (level == USIM_RESET_DISCONNECT) {
    usim_ctl(USIM_CTRL_DEACTIVATE);
  }
  if (level == USIM_RESET_COLD || level == USIM_RESET_COLD_PPS) {
    tATR_Data = t_USIM_ATR_Data{};
    tATR_Data.protocol = 1;
    tATR_Data.Fi = 0;
    tATR_Data.Di = 1;
    tATR_Data.extraGuardtime = 255;
    tATR_Data.specProtocol = 255;
    tATR_Data.WWT = 20;
    tATR_Data.IFSC = 32;
    tATR_Data.BWI = 4;
    tATR_Data.CWI = 13;
    set_etu(1, 1);
  } else if (level == USIM_RESET_WARM) {
    tATR_Data.protocol = 0;
    // The warm answer announces TB1 and TC1 again; the guard time the phone chose for T=0
    // after the last PPS (1) is not the card's and would fail the ATR check.
    tATR_Data.PI1 = 0;
    tATR_Data.extraGuardtime = 255;
    tATR_Data.specProtocol = 255;
    tATR_Data.implicitMode = 0;
    tATR_Data.WWT = 10;
    tATR_Data.IFSC = 32;
    tATR_Data.BWI = 4;
    tATR_Data.CWI = 13;
    usim_ctl(USIM_CTRL_FLUSH);
    // Every answer to reset comes at the default rate (F=372, D=1), whatever the card and
    // the phone agreed before: the etu goes back to it for the warm answer too.
    set_etu(1, 1);
  }
}

void hUSIM_receiveATR(u8 level) {
  usim_ctl(USIM_CTRL_FIFO_SETTING, 3);
  usim_ctl(USIM_CTRL_RX_TRIGGER, 0);
  ucCmdCount = 0;
  std::memset(p_husim_Nc->atr, 0, USIM_NC_ATR_BUFFER);
  t_kidIORB* r = p_husim_IorbRead;
  *r = t_kidIORB{};
  r->pucDataStart = p_husim_Nc->atr;
  r->slLen = 2;
  r->ucDirection = KID_DIR_FROM_DEVICE;
  r->ucMode = KID_MODE_REPEAT;
  r->usParam0 = 1;
  r->ucParam1 = kNotStarted;
  r->ucDmaCfgIdx = r->ucDmaChannelID = KID_NONE;
  r->pfnWhenDone = hUSIM_ATRWhenDone;
  if (tErrorStatus != USIMERR_CARD_REMOVED) tErrorStatus = 0;
  if (kid3_02Read(USIM, 0, r) != KID_OK) {
    husim_report_interface_error(USIMERR_READ_FAILED);
    return;
  }
  const bool cold = level == USIM_RESET_COLD || level == USIM_RESET_COLD_PPS;
  usim_ctl(cold ? USIM_CTRL_COLD_RESET : USIM_CTRL_WARM_RESET);
}

void hUSIM_BeginProtocol() {
  const u8 offered = static_cast<u8>(1u << ucCurrentProtocol);
  if ((tATR_Data.protocol & offered) == 0) {
    husim_report_command_error(USIMERR_UNSUPPORTED_PROTOCOL);
    return;
  }
  if (tATR_Data.specProtocol != 255) {
    if (tATR_Data.implicitMode == 0) set_etu(tATR_Data.Fi, tATR_Data.Di);
    if (ucCurrentProtocol == 1) {
      husim_report_command_error(USIMERR_UNSUPPORTED_PROTOCOL);
      return;
    }
    hUSIM_SetWaitingTime();
    husim_report_done(USIMERR_OK, nullptr);
    return;
  }
  if (ucCurrentProtocol == 1) {
    husim_report_command_error(USIMERR_UNSUPPORTED_PROTOCOL);
    return;
  }
  hUSIM_PPSprocedure();
}

void hUSIM_SetWaitingTime() {
  const t_USIMTimer t{USIM_TIMER_WORK, tATR_Data.WWT, 0, tATR_Data.Fi, tATR_Data.Di};
  usim_ctl(USIM_CTRL_SET_TIMER, reinterpret_cast<t_kidArg>(&t));
  usim_ctl(USIM_CTRL_GUARD_TIME, tATR_Data.extraGuardtime);
}

void hUSIM_SleepCard(u8 mode) {
  const t_USIMClockStop s{mode, tATR_Data.Fi, tATR_Data.Di};
  if (usim_ctl(USIM_CTRL_CLOCK_STOP, reinterpret_cast<t_kidArg>(&s)) != KID_OK) {
    husim_report_interface_error(USIMERR_SLEEP_FAILED);
  }
}

void hUSIM_WakeupCard() {
  const t_USIMEtu e = etu_pair();
  if (usim_ctl(USIM_CTRL_CLOCK_RESTART, reinterpret_cast<t_kidArg>(&e)) != KID_OK) {
    husim_report_interface_error(USIMERR_SLEEP_FAILED);
  }
}

u8 hUSIM_IsCardWorking() {
  u8 last = 0;
  usim_ctl(USIM_CTRL_READ_DATA, reinterpret_cast<t_kidArg>(&last));
  const u32 count = static_cast<u32>(usim_ctl(USIM_CTRL_GET_MOVED));
  tra1_3trace(HUSIM_TRACE, "LRB:0x%x NoRB: 0x%x PNorB: 0x%x", last, count, v_husim_PrevCount);
  if (last == 0x60 && count == v_husim_PrevCount) {
    v_husim_PrevCount = 0;
    return 0;
  }
  if (v_husim_PrevCount != 0 || last != 0 || count != 0) {
    v_husim_PrevCount = count;
    return 1;
  }
  v_husim_PrevCount = 0;
  return 0;
}

void hUSIM_TimeDelay(u32 ms) { TBU1_01ActiveWaitLoop(ms); }

u32 hUSIM_GetNumTransBytes() { return static_cast<u32>(usim_ctl(USIM_CTRL_GET_MOVED)); }

u8* hUSIM_GetBufferAddress(u8 which) {
  if (p_husim_Nc == nullptr) return nullptr;
  switch (which) {
    case 0: return p_husim_Nc->tx;
    case 1: return p_husim_Nc->rx;
    default: return p_husim_Nc->atr;
  }
}

t_kidError hUSIM_OnError(t_kidDevType, t_kidDevInst, t_kidError code) {
  u8 e = 0;
  switch (code) {
    case USIM_ERR_OVERRUN: e = USIMERR_OVERRUN; break;
    case USIM_ERR_FRAME: e = USIMERR_BITFRAME; break;
    case USIM_ERR_EARLY_ANSWER: e = USIMERR_EARLY_ATR; break;
    case USIM_ERR_PARITY: e = USIMERR_PARITY; break;
    case USIM_ERR_NO_ANSWER: e = USIMERR_NO_ATR; break;
    case USIM_ERR_CARD_REMOVED: e = USIMERR_CARD_REMOVED; break;
    case USIM_ERR_TIMEOUT: {
      const u8 prev = tInterfaceErrorStatus;
      e = prev == USIMERR_BITFRAME || prev == USIMERR_OVERRUN || prev == USIMERR_PARITY ? prev : static_cast<u8>(USIMERR_TIMEOUT);
      u8* tx = p_husim_Nc != nullptr ? p_husim_Nc->tx : nullptr;
      if (tx != nullptr && tx[0] == 0xFF && tx[1] == 0x10) {
        e = USIMERR_TIMEOUT_PPS;
        tx[1] = 0;  // the speed-change request is over
      }
      break;
    }
    default: return KID_ST_ABORTED;
  }
  tInterfaceErrorStatus = e;
  husim_report_interface_error(e);
  return KID_ST_ABORTED;
}
