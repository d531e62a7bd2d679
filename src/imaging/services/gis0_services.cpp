// The imaging services' first slice (see imaging/gis.h): one display device, a small
// table of ports and of render sessions, and the zone refresh through the display
// device's LCD controller driver.
//
// Handles: the display 0x10, ports 0x20 + n, sessions 0x40 + n; 0 is none.
#include "imaging/gis.h"

#include <algorithm>
#include <array>

#include "base/names.h"
#include "imaging/lcd_ctrl.h"
#include "kernel/rtk.h"
#include "trace/trace.h"

namespace {

constexpr t_gi_DeviceHdl kDisplayHdl = 0x10;
constexpr u32 kPortBase = 0x20;
constexpr u32 kSessionBase = 0x40;
constexpr u32 kPorts = 8;
constexpr u32 kSessions = 2;
constexpr u16 kWidth = 240;
constexpr u16 kHeight = 320;

struct Port {
  bool open = false;
  t_gi_PortType type = GI_PORT_INTERNAL;
  t_gi_PortDesc desc{};
};

struct Session {
  bool open = false;
  bool enabled = false;
  t_gi_PortHdl output = 0;
  t_gi_PortHdl input = 0;
  t_gi_Position position{};
  t_gi_RenderCBDesc notification{};
  bool presented = false;
};

struct Services {
  bool initialised = false;
  u8 mode = 0;
  t_gi_PowerMode power = GI_POWER_ON;
  t_gi_PortHdl shown = 0;  // the port the display shows
  std::array<Port, kPorts> ports{};
  std::array<Session, kSessions> sessions{};
  t_gi_RenderCBDesc zone_cb{};  // of the refresh in progress
};

Services g_gis;

Port* port_of(t_gi_PortHdl h) {
  if (h < kPortBase || h >= kPortBase + kPorts) return nullptr;
  Port& p = g_gis.ports[h - kPortBase];
  return p.open ? &p : nullptr;
}

Session* session_of(t_gi_SessionHdl h) {
  if (h < kSessionBase || h >= kSessionBase + kSessions) return nullptr;
  Session& s = g_gis.sessions[h - kSessionBase];
  return s.open ? &s : nullptr;
}

template <class T>
bool sized(const T* p) {
  return p != nullptr && p->v_Size == sizeof(T) && g_gis.initialised;
}

void call(const t_gi_RenderCBDesc& cb, t_gi_Status status) {
  if (cb.v_Callback != nullptr) cb.v_Callback(status, cb.v_UserContext);
}

void zone_done(u32, bool ok) {
  const t_gi_RenderCBDesc cb = g_gis.zone_cb;
  g_gis.zone_cb = t_gi_RenderCBDesc{};
  call(cb, ok ? GI_STATUS_OK : GI_STATUS_ERR_DEVICE);
}

constexpr t_NameRow kStatusNames[] = {
    {GI_STATUS_OK, "GI_STATUS_OK"},
    {GI_STATUS_END_OF_STREAM, "GI_STATUS_END_OF_STREAM"},
    {GI_STATUS_ERR_BAD_PARAMETER, "GI_STATUS_ERR_BAD_PARAMETER"},
    {GI_STATUS_ERR_NO_RESOURCE, "GI_STATUS_ERR_NO_RESOURCE"},
    {GI_STATUS_ERR_WRONG_STATE, "GI_STATUS_ERR_WRONG_STATE"},
    {GI_STATUS_ERR_BUSY, "GI_STATUS_ERR_BUSY"},
    {GI_STATUS_ERR_NOT_SUPPORTED, "GI_STATUS_ERR_NOT_SUPPORTED"},
    {GI_STATUS_ERR_DEVICE, "GI_STATUS_ERR_DEVICE"},
};

}  // namespace

const char* gi_StatusName(t_gi_Status status) { return NameOf(kStatusNames, status); }

t_gi_Status GiSInit0_0InitGimaging(u8 mode) {
  g_gis = Services{};
  g_gis.initialised = true;
  g_gis.mode = mode;
  tmDDrvLcd_0_Init();
  return GI_STATUS_OK;
}

// ---- display ------------------------------------------------------------------------------------------
t_gi_Status GiSDisplay1_8GetDeviceHandle(t_gi_DisplayGetDeviceHandleParameters* p) {
  if (!sized(p) || p->p_DeviceHdl == nullptr || p->v_Display != GI_DISPLAY_MAIN) return GI_STATUS_ERR_BAD_PARAMETER;
  *p->p_DeviceHdl = kDisplayHdl;
  return GI_STATUS_OK;
}

t_gi_Status GiSDisplay1_4GetProperties(t_gi_DisplayGetPropertiesParameters* p) {
  if (!sized(p) || p->v_DisplayDeviceHdl != kDisplayHdl || p->p_DisplayProperties == nullptr) {
    return GI_STATUS_ERR_BAD_PARAMETER;
  }
  p->p_DisplayProperties->s_DeviceResolution = kWidth | (static_cast<u32>(kHeight) << 16);
  p->p_DisplayProperties->v_PixelFormat = GI_PIXEL_RGB565;
  p->p_DisplayProperties->v_PowerMode = g_gis.power;
  return GI_STATUS_OK;
}

t_gi_Status GiSDisplay1_5SetProperties(t_gi_DisplaySetPropertiesParameters* p) {
  if (!sized(p) || p->v_DisplayDeviceHdl != kDisplayHdl) return GI_STATUS_ERR_BAD_PARAMETER;
  if (p->p_PowerMode != nullptr) {
    const t_gi_PowerMode mode = *p->p_PowerMode;
    if (mode != GI_POWER_ON && mode != GI_POWER_OFF && mode != GI_POWER_STANDBY) return GI_STATUS_ERR_BAD_PARAMETER;
    if (tmDDrvLcd_2_SetPowerMode(mode) != 0) return GI_STATUS_ERR_DEVICE;
    g_gis.power = mode;
    tra1_3trace(TRA_INDEX_STARTUP, "display power mode %u", mode);
  }
  return GI_STATUS_OK;
}

t_gi_Status GiSDisplay1_3Open(t_gi_DisplayOpenParameters* p) {
  if (!sized(p) || p->v_DisplayDeviceHdl != kDisplayHdl || port_of(p->v_PortHdl) == nullptr) {
    return GI_STATUS_ERR_BAD_PARAMETER;
  }
  g_gis.shown = p->v_PortHdl;
  return GI_STATUS_OK;
}

// ---- ports ----------------------------------------------------------------------------------------------
t_gi_Status GiSPort1_01Open(t_gi_PortOpenParameters* p) {
  if (!sized(p) || p->p_PortHdl == nullptr) return GI_STATUS_ERR_BAD_PARAMETER;
  const t_gi_PortDesc& d = p->s_PortDesc;
  if (d.v_Width == 0 || d.v_Height == 0 || d.v_PixelFormat != GI_PIXEL_RGB565) return GI_STATUS_ERR_BAD_PARAMETER;
  if (p->v_PortType == GI_PORT_EXTERNAL) {
    if (d.p_Buffer == nullptr || d.v_BufferLength < static_cast<u32>(d.v_Width) * d.v_Height * 2) {
      return GI_STATUS_ERR_BAD_PARAMETER;
    }
  } else if (p->v_PortType != GI_PORT_INTERNAL) {
    return GI_STATUS_ERR_BAD_PARAMETER;
  }
  for (u32 i = 0; i < kPorts; ++i) {
    if (g_gis.ports[i].open) continue;
    g_gis.ports[i] = Port{true, p->v_PortType, d};
    *p->p_PortHdl = kPortBase + i;
    return GI_STATUS_OK;
  }
  return GI_STATUS_ERR_NO_RESOURCE;
}

t_gi_Status GiSPort1_02Close(t_gi_PortCloseParameters* p) {
  if (!sized(p)) return GI_STATUS_ERR_BAD_PARAMETER;
  Port* port = port_of(p->v_PortHdl);
  if (port == nullptr) return GI_STATUS_ERR_BAD_PARAMETER;
  for (const Session& s : g_gis.sessions) {
    if (s.open && (s.input == p->v_PortHdl || s.output == p->v_PortHdl)) return GI_STATUS_ERR_WRONG_STATE;
  }
  if (g_gis.shown == p->v_PortHdl) g_gis.shown = 0;
  *port = Port{};
  return GI_STATUS_OK;
}

// ---- render ---------------------------------------------------------------------------------------------
t_gi_Status GiSRender1_01Open(t_gi_RenderOpenParameters* p) {
  if (!sized(p) || p->p_SessionHdl == nullptr || port_of(p->v_OutputPortHdl) == nullptr) {
    return GI_STATUS_ERR_BAD_PARAMETER;
  }
  for (u32 i = 0; i < kSessions; ++i) {
    if (g_gis.sessions[i].open) continue;
    g_gis.sessions[i] = Session{};
    g_gis.sessions[i].open = true;
    g_gis.sessions[i].output = p->v_OutputPortHdl;
    *p->p_SessionHdl = kSessionBase + i;
    return GI_STATUS_OK;
  }
  return GI_STATUS_ERR_NO_RESOURCE;
}

t_gi_Status GiSRender1_02Close(t_gi_RenderCloseParameters* p) {
  if (!sized(p)) return GI_STATUS_ERR_BAD_PARAMETER;
  Session* s = session_of(p->v_SessionHdl);
  if (s == nullptr) return GI_STATUS_ERR_BAD_PARAMETER;
  *s = Session{};
  return GI_STATUS_OK;
}

t_gi_Status GiSRender1_03RenderAdd(t_gi_RenderAddParameters* p) {
  if (!sized(p)) return GI_STATUS_ERR_BAD_PARAMETER;
  Session* s = session_of(p->v_SessionHdl);
  const Port* port = port_of(p->v_PortToAdd);
  if (s == nullptr || port == nullptr || port->type != GI_PORT_EXTERNAL) return GI_STATUS_ERR_BAD_PARAMETER;
  if (s->input != 0) return GI_STATUS_ERR_NOT_SUPPORTED;
  s->input = p->v_PortToAdd;
  s->position = p->s_Position;
  s->notification = p->s_RenderNotificationCBDesc;
  s->presented = false;
  return GI_STATUS_OK;
}

t_gi_Status GiSRender1_05RenderSetProperties(t_gi_RenderSetPropertiesParameters* p) {
  if (!sized(p)) return GI_STATUS_ERR_BAD_PARAMETER;
  Session* s = session_of(p->v_SessionHdl);
  if (s == nullptr || s->input == 0 || s->input != p->v_PortHdlToSet) return GI_STATUS_ERR_BAD_PARAMETER;
  s->position = p->v_Position;
  s->presented = false;
  return GI_STATUS_OK;
}

t_gi_Status GiSRender1_07RenderEnable(t_gi_RenderSessionParameters* p) {
  if (!sized(p)) return GI_STATUS_ERR_BAD_PARAMETER;
  Session* s = session_of(p->v_SessionHdl);
  if (s == nullptr) return GI_STATUS_ERR_BAD_PARAMETER;
  s->enabled = true;
  return GI_STATUS_OK;
}

t_gi_Status GiSRender1_08RenderDisable(t_gi_RenderSessionParameters* p) {
  if (!sized(p)) return GI_STATUS_ERR_BAD_PARAMETER;
  Session* s = session_of(p->v_SessionHdl);
  if (s == nullptr) return GI_STATUS_ERR_BAD_PARAMETER;
  s->enabled = false;
  return GI_STATUS_OK;
}

t_gi_Status GiSRender1_10RenderPort(t_gi_RenderPortParameters* p) {
  if (!sized(p)) return GI_STATUS_ERR_BAD_PARAMETER;
  Session* s = session_of(p->v_SessionHdl);
  if (s == nullptr) return GI_STATUS_ERR_BAD_PARAMETER;
  if (p->v_PortHdl == 0 || p->v_PortHdl != s->input) {
    s->presented = false;  // nothing of this request to present
    return GI_STATUS_ERR_BAD_PARAMETER;
  }
  if (!s->enabled) return GI_STATUS_ERR_WRONG_STATE;
  s->presented = true;
  call(p->s_RenderPortCBDesc, GI_STATUS_OK);
  return GI_STATUS_OK;
}

t_gi_Status GiSRender1_09RenderZone(t_gi_RenderZoneParameters* p) {
  if (!sized(p)) return GI_STATUS_ERR_BAD_PARAMETER;
  Session* s = session_of(p->v_SessionHdl);
  if (s == nullptr) return GI_STATUS_ERR_BAD_PARAMETER;
  if (!s->enabled || !s->presented || g_gis.shown != s->output) return GI_STATUS_ERR_WRONG_STATE;
  const Port& in = *port_of(s->input);
  const Port& out = *port_of(s->output);
  // The zone on the output, clipped to the output and to the input at its position.
  const s32 x0 = std::max<s32>({p->s_RefreshZone.v_X, 0, s->position.v_X});
  const s32 y0 = std::max<s32>({p->s_RefreshZone.v_Y, 0, s->position.v_Y});
  const s32 x1 = std::min<s32>({p->s_RefreshZone.v_X + p->s_RefreshZone.v_Width, out.desc.v_Width,
                                s->position.v_X + in.desc.v_Width});
  const s32 y1 = std::min<s32>({p->s_RefreshZone.v_Y + p->s_RefreshZone.v_Height, out.desc.v_Height,
                                s->position.v_Y + in.desc.v_Height});
  if (x1 <= x0 || y1 <= y0) {
    call(p->s_RenderZoneCBDesc, GI_STATUS_OK);
    return GI_STATUS_OK;
  }
  if (tmDDrvLcd_RefreshRunning()) return GI_STATUS_ERR_BUSY;
  g_gis.zone_cb = p->s_RenderZoneCBDesc;
  const u16* first = in.desc.p_Buffer + (y0 - s->position.v_Y) * in.desc.v_Width + (x0 - s->position.v_X);
  const u32 r = tmDDrvLcd_1_Refresh(first, in.desc.v_Width, static_cast<u16>(x0), static_cast<u16>(y0),
                                    static_cast<u16>(x1 - x0), static_cast<u16>(y1 - y0), zone_done, 0);
  if (r != 0) {
    g_gis.zone_cb = t_gi_RenderCBDesc{};
    return r == 1 ? GI_STATUS_ERR_BUSY : GI_STATUS_ERR_BAD_PARAMETER;
  }
  return GI_STATUS_OK;
}
