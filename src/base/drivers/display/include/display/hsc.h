// The display handler HSC (process 35, task 11): the path from the user interface's nine
// screen buffers to the main LCD in normal operation, and the panel's re-initialisation
// after an electrostatic discharge.
//
//   s_lcd_IDLE (its one state):
//     0x2308 start (from ENV)     the imaging services' display, ports and render session
//     0x2340 invalidate           copy the screen buffer, render the rectangle, wait for it
//     0xFFF0 event 8 (ESD line)   start the ESD debounce timer (22 ticks)
//     0x0076 the debounce timer   re-initialise the panel (backlight on only)
//     0x2300, 0x2310, 0x2318, 0x2320, 0x2328, 0x2330, 0x2338, 0x2348, 0x2350, 0x2358,
//     0x0066, 0x006E              accepted and ignored
//     anything else               fatal report 0x44010200 | operation
//
// Requests are served one at a time in arrival order: HSC waits on semaphore 303 until the
// render service has drawn each zone.
#pragma once

#include "base/types.h"
#include "imaging/gis.h"
#include "kernel/rtk.h"

constexpr t_ProcessName HSC_PROCESS = 35;

enum t_hsc_Operation : t_OperationType {
  HSC_START_REQ = 0x2308,
  HSC_INVALIDATE_REQ = 0x2340,
  HSC_ESD_TIMER = 0x0076,
};
constexpr t_TimerID HSC_ESD_TIMER_ID = (static_cast<t_TimerID>(HSC_PROCESS) << 16) | HSC_ESD_TIMER;
constexpr u32 HSC_ESD_DEBOUNCE_TICKS = 22;
constexpr u16 HSC_RENDER_SEMAPHORE = 303;
constexpr u8 HSC_ESD_EVENT = 8;
constexpr u32 HSC_ESD_LINE = 9;           // external interrupt line of the panel's ESD output
constexpr u32 HSC_ERR_UNEXPECTED = 0x44010200;  // | the operation
constexpr u8 HSC_NO_SCREEN = 255;

// Invalidate request 0x2340 (20 bytes), from the user interface.
struct t_hsc_InvalidateReq {
  t_MsgHeader s_Header;
  u16 v_X;
  u16 v_Y;
  u16 v_Width;
  u16 v_Height;
  u16 v_Spare;
  u8 v_Unused;       // +18, not read
  u8 v_ScreenIndex;  // +19, 0..8
};
static_assert(sizeof(t_hsc_InvalidateReq) == 20, "the invalidate request is 20 bytes");

// A display request, the argument of lcd_DispatchDisplayReq.
struct t_hsc_DisplayReq {
  u16 v_X;
  u16 v_Y;
  u16 v_Width;
  u16 v_Height;
  u8 v_FullScreen;
  u8 v_ScreenIndex;
};

// ---- data -----------------------------------------------------------------------------------------------
extern u8 v_hsc_OwnTaskNbr;
extern u8 v_EnableESD;        // the ESD line was usable (not low) at start
extern u8 v_CurrentScreen;    // the buffer last pushed; 255 before the start's first push
extern u8 gv_bLcdResetbyCam;  // an ESD re-initialisation was left to the camera
extern u8 bLcdEsdInterrupt;   // set by the ESD interrupt, cleared by the panel's ESD init
extern t_gi_DeviceHdl s_MainLCDDeviceHdl;
extern u32 s_MainLCDResolution;  // width | height << 16
extern t_gi_PortHdl s_MainScreenPortHdl;
extern t_gi_SessionHdl s_MainRenderSessionHdl;
extern t_gi_PortHdl s_LcdSCR1PortHdl;
// 240 x 320 pixels in the uncached external RAM: the port the render service reads.
extern u16* LCDDrvDedicatedScrBuf;

// Puts the handler's data back to its power-on values (the region initialiser, every start).
void hsc_InitData();

// ---- entry points -----------------------------------------------------------------------------------------
// Copies the request's screen buffer into the dedicated buffer and has it drawn (the whole
// screen when the buffer is not the current one); waits until it is.
void lcd_DispatchDisplayReq(const t_hsc_DisplayReq* req);
void hsc1_84CopyScreen(u8 index);
void hsc1_82ExternalPortOpen();
void hsc2_2Lcd_Register_ISRFct_For_Esd();
void hsc2_1Lcd_ISR_For_Esd();

extern const t_OperationDescriptor s_lcd_IDLE[];
extern const t_ProcessNames s_NAMES_HSC;
const char* hsc_OperationName(t_OperationType operation);
