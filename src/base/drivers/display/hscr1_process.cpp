// The display handler HSC (see display/hsc.h).
#include "display/hsc.h"

#include <cstring>

#include "display/lcd.h"
#include "display/lcd_config.h"
#include "drivers/pins.h"
#include "env/env.h"
#include "init/defense.h"
#include "media_recorder/dsys.h"
#include "mmi_draw/lk_draw.h"
#include "platform/bus.h"
#include "pmu/dpc.h"
#include "startup/din_int.h"
#include "startup/din_ram.h"
#include "trace/trace.h"

u8 v_hsc_OwnTaskNbr = 0;
u8 v_EnableESD = 0;
u8 v_CurrentScreen = HSC_NO_SCREEN;
u8 gv_bLcdResetbyCam = 0;
u8 bLcdEsdInterrupt = 0;
t_gi_DeviceHdl s_MainLCDDeviceHdl = 0;
u32 s_MainLCDResolution = 0;
t_gi_PortHdl s_MainScreenPortHdl = 0;
t_gi_SessionHdl s_MainRenderSessionHdl = 0;
t_gi_PortHdl s_LcdSCR1PortHdl = 0;
u16* LCDDrvDedicatedScrBuf = nullptr;

namespace {

constexpr u32 kEsdGroup = 1;  // external-interrupt group of the ESD line
constexpr u8 kLastDrawnScreen = 7;  // buffer 8 is copied but never drawn

u16 res_width() { return static_cast<u16>(s_MainLCDResolution & 0xFFFF); }
u16 res_height() { return static_cast<u16>(s_MainLCDResolution >> 16); }

void hsc1_81RenderZoneCB(t_gi_Status, u32) { RtkSemProduce(HSC_RENDER_SEMAPHORE); }
void hsc1_83RenderPortAddCB(t_gi_Status, u32) {}

// ---- start ----------------------------------------------------------------------------------------------
// The imaging steps of the start, stopping at the first failure.
bool hsc1_StartImaging() {
  t_gi_DisplayGetDeviceHandleParameters h{sizeof h, GI_DISPLAY_MAIN, &s_MainLCDDeviceHdl};
  if (GiSDisplay1_8GetDeviceHandle(&h) != GI_STATUS_OK) return false;
  t_gi_DisplayGetProperties props{};
  t_gi_DisplayGetPropertiesParameters gp{sizeof gp, s_MainLCDDeviceHdl, &props, 0};
  if (GiSDisplay1_4GetProperties(&gp) != GI_STATUS_OK) return false;
  s_MainLCDResolution = props.s_DeviceResolution;
  t_gi_PortOpenParameters screen{};
  screen.v_Size = sizeof screen;
  screen.p_PortHdl = &s_MainScreenPortHdl;
  screen.s_PortDesc = t_gi_PortDesc{nullptr, 0, GI_PIXEL_RGB565, res_width(), res_height()};
  screen.v_PortType = GI_PORT_INTERNAL;
  if (GiSPort1_01Open(&screen) != GI_STATUS_OK) return false;
  t_gi_DisplayOpenParameters dop{sizeof dop, s_MainLCDDeviceHdl, s_MainScreenPortHdl};
  if (GiSDisplay1_3Open(&dop) != GI_STATUS_OK) return false;
  t_gi_RenderOpenParameters rop{sizeof rop, s_MainScreenPortHdl, &s_MainRenderSessionHdl};
  if (GiSRender1_01Open(&rop) != GI_STATUS_OK) return false;
  hsc1_82ExternalPortOpen();
  if (s_LcdSCR1PortHdl == 0) return false;
  t_gi_RenderAddParameters add{};
  add.v_Size = sizeof add;
  add.v_SessionHdl = s_MainRenderSessionHdl;
  add.v_PortToAdd = s_LcdSCR1PortHdl;
  add.s_RenderNotificationCBDesc = t_gi_RenderCBDesc{hsc1_83RenderPortAddCB, 0};
  add.s_Position = t_gi_Position{0, 0};
  add.v_RenderAlphaValue = 255;
  if (GiSRender1_03RenderAdd(&add) != GI_STATUS_OK) return false;
  t_gi_RenderSessionParameters en{sizeof en, s_MainRenderSessionHdl};
  if (GiSRender1_07RenderEnable(&en) != GI_STATUS_OK) return false;
  t_gi_RenderPortParameters rp{sizeof rp, s_MainRenderSessionHdl, s_LcdSCR1PortHdl, {}};
  return GiSRender1_10RenderPort(&rp) == GI_STATUS_OK;
}

const t_OperationDescriptor* hsc1_01SemInit(t_FsmObject*) {
  lcd_InitSafetyLockList();
  v_EnableESD = kid3_04Ioctl(EXTINT, HSC_ESD_LINE, 7, 0) != GPIO_LOW ? 1 : 0;
  v_hsc_OwnTaskNbr = Rtk06_3DetermineTaskNumber(HSC_PROCESS);
  hsc2_2Lcd_Register_ISRFct_For_Esd();
  if (hsc1_StartImaging()) v_CurrentScreen = 0;  // the start-up picture is on the panel
  tra1_3trace(HSC_PROCESS, "started: ESD line %s, current screen %u", v_EnableESD != 0 ? "usable" : "not usable",
              v_CurrentScreen);
  return nullptr;
}

// ---- invalidate -------------------------------------------------------------------------------------------
const t_OperationDescriptor* hsc1_80Invalidate(t_FsmObject* obj) {
  const auto* m = reinterpret_cast<const t_hsc_InvalidateReq*>(obj->u_ReceivedObj.p_MessageAddress);
  if (MainLcdDisp_sema1_test_sw != 0 || v_dpc_MainLcd_StandByModeStatus != 0) return nullptr;
  if (m->v_ScreenIndex >= LK_NB_SCREENS) {
    tra1_3trace(HSC_PROCESS, "invalidate of screen buffer %u dropped: there are %u", m->v_ScreenIndex, LK_NB_SCREENS);
    return nullptr;
  }
  t_hsc_DisplayReq req{m->v_X, m->v_Y, m->v_Width, m->v_Height, 0, m->v_ScreenIndex};
  CurWorkingScreen = m->v_ScreenIndex;
  const bool whole = req.v_X == 0 && req.v_Y == 0 && req.v_Width == LCD_WIDTH_PIXELS && req.v_Height == LCD_HEIGHT_PIXELS;
  if (lk_GetUIDirection(&gs_UIDirection) == 1 && !whole) {
    // Landscape coordinates (x below 320, y below 240) turned onto the portrait panel.
    if (req.v_Y > LCD_WIDTH_PIXELS - 1 || req.v_X > LCD_HEIGHT_PIXELS - 1) {
      tra1_3trace(HSC_PROCESS, "landscape rectangle (%u, %u) dropped", req.v_X, req.v_Y);
      return nullptr;
    }
    u16 height = req.v_Height;
    if (req.v_Y + height > LCD_WIDTH_PIXELS) height = static_cast<u16>(LCD_WIDTH_PIXELS - req.v_Y);
    const t_hsc_DisplayReq turned{static_cast<u16>(LCD_WIDTH_PIXELS - (req.v_Y + height)), req.v_X, height,
                                  req.v_Width, 0, req.v_ScreenIndex};
    req = turned;
  }
  lcd_DispatchDisplayReq(&req);
  return nullptr;
}

// ---- ESD --------------------------------------------------------------------------------------------------
const t_OperationDescriptor* hsc1_51UserEventTreat(t_FsmObject*) {
  if (gv_bLcdResetbyCam == 0) RtkStartTimer(HSC_ESD_TIMER_ID, v_hsc_OwnTaskNbr, HSC_ESD_DEBOUNCE_TICKS, 0, 1);
  return nullptr;
}

const t_OperationDescriptor* hsc1_52lcd_RESET_For_Esd(t_FsmObject*) {
  if (v_hen_BacklightOnOffStatus == 0) return nullptr;
  if (Dcam1_IsPreview() != 0) {
    if (gv_camcoerdermode != 0) {
      vde_reset_isr_EOP();
      const t_lcd_BusTiming& t = k_lcd_BusTiming;
      vde_initialize(t.display, t.cd, t.ch, t.cs, t.rh, t.rs, t.rc, t.wh, t.ws, t.wc);
      lcd_ESD_MainInit();
    }
    gv_bLcdResetbyCam = 1;
  } else {
    lcd_ESD_MainInit();
  }
  v_dpc_MainLcd_StandByModeStatus = 0;
  tra1_3trace(HSC_PROCESS, "panel re-initialised after an electrostatic discharge");
  return nullptr;
}

const t_OperationDescriptor* hsc1_100NullFct(t_FsmObject*) { return nullptr; }

const t_OperationDescriptor* hsc1_02SemError(t_FsmObject* obj) {
  din3_0GeneralDefense(DIN_FATAL, HSC_ERR_UNEXPECTED | RtkObjectOperation(obj), 0, 0);
  return nullptr;
}

}  // namespace

void hsc_InitData() {
  v_hsc_OwnTaskNbr = 0;
  v_EnableESD = 0;
  v_CurrentScreen = HSC_NO_SCREEN;
  gv_bLcdResetbyCam = 0;
  bLcdEsdInterrupt = 0;
  s_MainLCDDeviceHdl = 0;
  s_MainLCDResolution = 0;
  s_MainScreenPortHdl = 0;
  s_MainRenderSessionHdl = 0;
  s_LcdSCR1PortHdl = 0;
  LCDDrvDedicatedScrBuf = static_cast<u16*>(bus_ptr(DIN_UNCACHED_LCD_HANDLER));
}

void hsc1_84CopyScreen(u8 index) { std::memcpy(LCDDrvDedicatedScrBuf, vScreenMem[index], LCD_SCREEN_BYTES); }

void hsc1_82ExternalPortOpen() {
  const u32 bytes = static_cast<u32>(res_width()) * res_height() * 2;
  std::memcpy(LCDDrvDedicatedScrBuf, StartPicture, bytes < LCD_SCREEN_BYTES ? bytes : LCD_SCREEN_BYTES);
  t_gi_PortOpenParameters p{};
  p.v_Size = sizeof p;
  p.p_PortHdl = &s_LcdSCR1PortHdl;
  p.s_PortDesc = t_gi_PortDesc{LCDDrvDedicatedScrBuf, bytes, GI_PIXEL_RGB565, res_width(), res_height()};
  p.v_PortType = GI_PORT_EXTERNAL;
  if (GiSPort1_01Open(&p) != GI_STATUS_OK) s_LcdSCR1PortHdl = 0;
}

void lcd_DispatchDisplayReq(const t_hsc_DisplayReq* in) {
  if (gv_LcdUpdateOrNot == 1) return;
  t_hsc_DisplayReq req = *in;
  if (req.v_FullScreen != 0) req = t_hsc_DisplayReq{0, 0, LCD_WIDTH_PIXELS, LCD_HEIGHT_PIXELS, 1, req.v_ScreenIndex};
  hsc1_84CopyScreen(req.v_ScreenIndex);
  t_gi_Zone zone{req.v_X, req.v_Y, req.v_Width, req.v_Height};
  if (req.v_ScreenIndex != v_CurrentScreen) {
    t_gi_RenderSessionParameters s{sizeof s, s_MainRenderSessionHdl};
    GiSRender1_08RenderDisable(&s);
    t_gi_RenderSetPropertiesParameters sp{sizeof sp, s_MainRenderSessionHdl, s_LcdSCR1PortHdl, {0, 0}, 255, 0};
    GiSRender1_05RenderSetProperties(&sp);
    GiSRender1_07RenderEnable(&s);
    zone = t_gi_Zone{0, 0, LCD_WIDTH_PIXELS, LCD_HEIGHT_PIXELS};
  }
  const t_gi_PortHdl port = req.v_ScreenIndex <= kLastDrawnScreen ? s_LcdSCR1PortHdl : 0;
  t_gi_RenderPortParameters rp{sizeof rp, s_MainRenderSessionHdl, port, {}};
  const t_gi_Status port_status = GiSRender1_10RenderPort(&rp);
  t_gi_RenderZoneParameters rz{sizeof rz, s_MainRenderSessionHdl, zone, {hsc1_81RenderZoneCB, 0}};
  const t_gi_Status zone_status = GiSRender1_09RenderZone(&rz);
  if (port_status == GI_STATUS_OK && zone_status == GI_STATUS_OK) RtkSemConsume(HSC_RENDER_SEMAPHORE);
  v_CurrentScreen = req.v_ScreenIndex;
}

void hsc2_2Lcd_Register_ISRFct_For_Esd() {
  if (v_EnableESD != 1) return;
  // The line's group served by the external-interrupt routine: hooked once, then enabled.
  if (a_din1_AddrPtrInt[kEsdGroup].ulState == DIN_INT_UNIT_INIT) {
    din2_05SetInterruptFunction(DIN_MASK_EXTINT1, EXTINT1_00IST, a_din1_AddrPtrInt[kEsdGroup].usLevel,
                                DIN_INT_MODE_TABLE, 0);
  }
  din2_57EnaIntEXTINT1();
  const t_EXTINTCFGInitData falling{0, 0, 0, 0};  // the line pulses low on a discharge
  kid3_04Ioctl(EXTINT, HSC_ESD_LINE, 4, reinterpret_cast<t_kidArg>(&falling));
  const t_kidRegisterFunc f{HSC_ESD_LINE, hsc2_1Lcd_ISR_For_Esd};
  kid3_04Ioctl(EXTINT, kEsdGroup, 3, reinterpret_cast<t_kidArg>(&f));
}

void hsc2_1Lcd_ISR_For_Esd() {
  if (v_hen_BacklightOnOffStatus == 0 || IsSourceESD != 1) return;
  IsSourceESD = 0;
  bLcdEsdInterrupt = 1;
  RtkSetEvent(v_hsc_OwnTaskNbr, HSC_ESD_EVENT);
}

// ---- the state table ------------------------------------------------------------------------------------------
const t_OperationDescriptor s_lcd_IDLE[] = {
    RTK_FSM_ROW(hsc1_01SemInit, nullptr, HSC_START_REQ),
    RTK_FSM_ROW(hsc1_80Invalidate, nullptr, HSC_INVALIDATE_REQ),
    RTK_FSM_ROW(hsc1_51UserEventTreat, nullptr, 0xFFF0),
    RTK_FSM_ROW(hsc1_52lcd_RESET_For_Esd, nullptr, HSC_ESD_TIMER),
    RTK_FSM_ROW(hsc1_100NullFct, nullptr, 0x2300),
    RTK_FSM_ROW(hsc1_100NullFct, nullptr, 0x2310),
    RTK_FSM_ROW(hsc1_100NullFct, nullptr, 0x2318),
    RTK_FSM_ROW(hsc1_100NullFct, nullptr, 0x2320),
    RTK_FSM_ROW(hsc1_100NullFct, nullptr, 0x2328),
    RTK_FSM_ROW(hsc1_100NullFct, nullptr, 0x2330),
    RTK_FSM_ROW(hsc1_100NullFct, nullptr, 0x2338),
    RTK_FSM_ROW(hsc1_100NullFct, nullptr, 0x2348),
    RTK_FSM_ROW(hsc1_100NullFct, nullptr, 0x2350),
    RTK_FSM_ROW(hsc1_100NullFct, nullptr, 0x2358),
    RTK_FSM_ROW(hsc1_100NullFct, nullptr, 0x0066),
    RTK_FSM_ROW(hsc1_100NullFct, nullptr, 0x006E),
    RTK_FSM_ROW(hsc1_02SemError, nullptr, RTK_OP_DEFAULT),
};

namespace {
constexpr t_NameRow a_hsc_OperationNames[] = {
    {HSC_START_REQ, "HSC_START_REQ"},
    {HSC_INVALIDATE_REQ, "HSC_INVALIDATE_REQ"},
    {HSC_ESD_TIMER, "HSC_ESD_TIMER"},
    {0xFFF0, "HSC_ESD_EVENT"},
};
constexpr t_StateName a_hsc_StateNames[] = {{s_lcd_IDLE, "s_lcd_IDLE"}};
}  // namespace

const t_ProcessNames s_NAMES_HSC = {"HSC", a_hsc_StateNames, a_hsc_OperationNames, {}};

const char* hsc_OperationName(t_OperationType operation) { return NameOf(a_hsc_OperationNames, operation); }
