// The imaging services as the base sees them: the first slice of the imaging services
// framework, enough for the display handler to show the user interface's screens on the
// main LCD and for the panel driver to switch the panel's power.
//
//   display   one device, the main LCD (GI_DISPLAY_MAIN): its handle, its properties
//             (resolution word: width in the low half, height in the high half) and its
//             power mode; opened on an output port, it shows that port.
//   ports     an internal port (a frame of the given size, no memory of its own) or an
//             external port over a caller's buffer of RGB565 pixels in memory the display
//             engine reaches.
//   render    a session composes its input ports into its output port. This slice
//             composes one opaque input at its position: adding a second input is refused.
//             Rendering a port presents its current content; rendering a zone refreshes
//             that zone of the screen from the presented content and calls the zone's
//             callback when the pixels are on the panel (from the display engine's
//             completion, in interrupt context).
//
// Every call takes a record whose first word is its size, and answers a status: 0 when
// done or accepted.
#pragma once

#include "base/types.h"

typedef u32 t_gi_Status;
constexpr t_gi_Status GI_STATUS_OK = 0;
constexpr t_gi_Status GI_STATUS_END_OF_STREAM = 1;
constexpr t_gi_Status GI_STATUS_ERR_BAD_PARAMETER = 2;   // a null or unknown handle, a wrong size
constexpr t_gi_Status GI_STATUS_ERR_NO_RESOURCE = 3;     // no free port or session
constexpr t_gi_Status GI_STATUS_ERR_WRONG_STATE = 4;     // not initialised, disabled, not opened
constexpr t_gi_Status GI_STATUS_ERR_BUSY = 5;            // the display is still drawing a zone
constexpr t_gi_Status GI_STATUS_ERR_NOT_SUPPORTED = 6;   // beyond this slice (a second input)
constexpr t_gi_Status GI_STATUS_ERR_DEVICE = 7;          // the display device failed
const char* gi_StatusName(t_gi_Status status);

typedef u32 t_gi_DeviceHdl;   // 0: none
typedef u32 t_gi_PortHdl;     // 0: none
typedef u32 t_gi_SessionHdl;  // 0: none

constexpr u32 GI_DISPLAY_MAIN = 0;
constexpr u32 GI_PIXEL_RGB565 = 5;

enum t_gi_PowerMode : u8 {
  GI_POWER_ON = 0,
  GI_POWER_OFF = 1,
  GI_POWER_STANDBY = 2,
};

// Initialises the imaging services: mode 1 for the factory-test start, otherwise 0. Every
// handle of a previous start is forgotten.
t_gi_Status GiSInit0_0InitGimaging(u8 mode);

// ---- display -----------------------------------------------------------------------------------------
struct t_gi_DisplayGetDeviceHandleParameters {
  u32 v_Size;
  u32 v_Display;              // GI_DISPLAY_MAIN
  t_gi_DeviceHdl* p_DeviceHdl;
};
t_gi_Status GiSDisplay1_8GetDeviceHandle(t_gi_DisplayGetDeviceHandleParameters* p);

struct t_gi_DisplayGetProperties {
  u32 s_DeviceResolution;  // width | height << 16
  u32 v_PixelFormat;       // GI_PIXEL_RGB565
  u8 v_PowerMode;          // t_gi_PowerMode
};
struct t_gi_DisplayGetPropertiesParameters {
  u32 v_Size;
  t_gi_DeviceHdl v_DisplayDeviceHdl;
  t_gi_DisplayGetProperties* p_DisplayProperties;
  u32 v_Id;
};
t_gi_Status GiSDisplay1_4GetProperties(t_gi_DisplayGetPropertiesParameters* p);

// Null pointers leave their property unchanged.
struct t_gi_DisplaySetPropertiesParameters {
  u32 v_Size;
  t_gi_DeviceHdl v_DisplayDeviceHdl;
  const t_gi_PowerMode* p_PowerMode;
};
t_gi_Status GiSDisplay1_5SetProperties(t_gi_DisplaySetPropertiesParameters* p);

struct t_gi_DisplayOpenParameters {
  u32 v_Size;
  t_gi_DeviceHdl v_DisplayDeviceHdl;
  t_gi_PortHdl v_PortHdl;  // the port the display shows
};
t_gi_Status GiSDisplay1_3Open(t_gi_DisplayOpenParameters* p);

// ---- ports --------------------------------------------------------------------------------------------
enum t_gi_PortType : u32 {
  GI_PORT_INTERNAL = 0,  // a frame description, no memory of its own
  GI_PORT_EXTERNAL = 1,  // over the caller's buffer
};
struct t_gi_PortDesc {
  u16* p_Buffer;        // external: RGB565 pixels, row-major, v_Width per row
  u32 v_BufferLength;   // bytes
  u32 v_PixelFormat;    // GI_PIXEL_RGB565
  u16 v_Width;
  u16 v_Height;
};
struct t_gi_PortOpenParameters {
  u32 v_Size;
  t_gi_PortHdl* p_PortHdl;
  t_gi_PortDesc s_PortDesc;
  t_gi_PortType v_PortType;
  u8 v_AllowMultiSink;
};
t_gi_Status GiSPort1_01Open(t_gi_PortOpenParameters* p);
struct t_gi_PortCloseParameters {
  u32 v_Size;
  t_gi_PortHdl v_PortHdl;
};
t_gi_Status GiSPort1_02Close(t_gi_PortCloseParameters* p);

// ---- render --------------------------------------------------------------------------------------------
typedef void (*t_gi_RenderCB)(t_gi_Status status, u32 user);
struct t_gi_RenderCBDesc {
  t_gi_RenderCB v_Callback;  // may be null
  u32 v_UserContext;
};
struct t_gi_Position {
  s16 v_X;
  s16 v_Y;
};
struct t_gi_Zone {
  u16 v_X;
  u16 v_Y;
  u16 v_Width;
  u16 v_Height;
};

struct t_gi_RenderOpenParameters {
  u32 v_Size;
  t_gi_PortHdl v_OutputPortHdl;
  t_gi_SessionHdl* p_SessionHdl;
};
t_gi_Status GiSRender1_01Open(t_gi_RenderOpenParameters* p);
struct t_gi_RenderCloseParameters {
  u32 v_Size;
  t_gi_SessionHdl v_SessionHdl;
};
t_gi_Status GiSRender1_02Close(t_gi_RenderCloseParameters* p);

struct t_gi_RenderAddParameters {
  u32 v_Size;
  t_gi_SessionHdl v_SessionHdl;
  t_gi_PortHdl v_PortToAdd;
  t_gi_RenderCBDesc s_RenderNotificationCBDesc;
  t_gi_Position s_Position;
  u8 v_RenderAlphaValue;  // 255 opaque (the only value of this slice)
  u8 v_ZorderLevel;
};
t_gi_Status GiSRender1_03RenderAdd(t_gi_RenderAddParameters* p);

struct t_gi_RenderSetPropertiesParameters {
  u32 v_Size;
  t_gi_SessionHdl v_SessionHdl;
  t_gi_PortHdl v_PortHdlToSet;
  t_gi_Position v_Position;
  u8 v_RenderAlphaValue;
  u8 v_ZorderLevel;
};
t_gi_Status GiSRender1_05RenderSetProperties(t_gi_RenderSetPropertiesParameters* p);

struct t_gi_RenderSessionParameters {
  u32 v_Size;
  t_gi_SessionHdl v_SessionHdl;
};
t_gi_Status GiSRender1_07RenderEnable(t_gi_RenderSessionParameters* p);
t_gi_Status GiSRender1_08RenderDisable(t_gi_RenderSessionParameters* p);

struct t_gi_RenderZoneParameters {
  u32 v_Size;
  t_gi_SessionHdl v_SessionHdl;
  t_gi_Zone s_RefreshZone;
  t_gi_RenderCBDesc s_RenderZoneCBDesc;
};
t_gi_Status GiSRender1_09RenderZone(t_gi_RenderZoneParameters* p);

struct t_gi_RenderPortParameters {
  u32 v_Size;
  t_gi_SessionHdl v_SessionHdl;
  t_gi_PortHdl v_PortHdl;
  t_gi_RenderCBDesc s_RenderPortCBDesc;
};
t_gi_Status GiSRender1_10RenderPort(t_gi_RenderPortParameters* p);
