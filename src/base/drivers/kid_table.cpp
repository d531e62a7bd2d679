// The driver table: one row of five entries per device type, and the five calls through
// which every device is reached. A call for a type outside the table returns 60 without
// calling anything; an empty entry is a stub that returns 60.
#include <array>

#include "base/names.h"
#include "drivers/kid.h"

namespace {

t_kidJumpTabRow make_stub_row() {
  return t_kidJumpTabRow{NOOP_kid3_00Init, NOOP_kid3_01Reset, NOOP_kid3_02Read, NOOP_kid3_03Write, NOOP_kid3_04Ioctl};
}

std::array<t_kidJumpTabRow, KID_NR_DEVTYPES> aKid3JumpTab = [] {
  std::array<t_kidJumpTabRow, KID_NR_DEVTYPES> t{};
  t.fill(make_stub_row());
  return t;
}();

constexpr const char* kDevTypeNames[] = {
    "CSL",  "DMAU", "FCI",  "GIU",    "IIC",  "IIS",  "JTAG", "KBS",     "PIO",     "SPI",
    "UART", "UCC",  "USIM", "ADEC",   "ARB",  "CGU",  "EBI",  "EXTINT",  "GEAC",    "GPIO",
    "INTC", "PDCU", "PWM",  "SCC",    "SCON", "SCTU", "TBU",  "WDRU",    "WAKEUP",  "CAM",
    "IPP",  "ISS2ADN", "ISS2ARB", "ISS2INT", "ISS2ISA", "JDU", "VDE", "KID_NR_DEVTYPES",
    "FRU",  "MAG",  "MSI",  "USBHS",  "TSR",
};

constexpr t_NameRow kErrorNames[] = {
    {KID_OK, "KID_OK"},
    {KID_ERR_SUSPEND_DMA_LINKED, "KID_ERR_SUSPEND_DMA_LINKED"},
    {KID_ST_RAW_DONE, "KID_ST_RAW_DONE"},
    {KID_ST_HELD, "KID_ST_HELD"},
    {KID_ERR_UNEXPECTED_REQUEST, "KID_ERR_UNEXPECTED_REQUEST"},
    {KID_ST_READY, "KID_ST_READY"},
    {KID_ST_ACTIVE, "KID_ST_ACTIVE"},
    {KID_ST_PARTIAL_DONE, "KID_ST_PARTIAL_DONE"},
    {KID_WD_SKIP_NEXT, "KID_WD_SKIP_NEXT"},
    {KID_ERR_NO_DRIVER, "KID_ERR_NO_DRIVER"},
    {KID_ERR_DMA_INVALID_CFG, "KID_ERR_DMA_INVALID_CFG"},
    {KID_ERR_BAD_FUNCTION, "KID_ERR_BAD_FUNCTION"},
    {KID_ERR_DMA_LENGTH, "KID_ERR_DMA_LENGTH"},
    {KID_ERR_NOT_SUPPORTED, "KID_ERR_NOT_SUPPORTED"},
    {KID_ERR_DMA_ALIGNMENT, "KID_ERR_DMA_ALIGNMENT"},
    {KID_ERR_DMA_BAD_INDEX, "KID_ERR_DMA_BAD_INDEX"},
    {KID_ERR_NO_SERVICE, "KID_ERR_NO_SERVICE"},
    {KID_ERR_BUFFER_ALIGNMENT, "KID_ERR_BUFFER_ALIGNMENT"},
    {KID_ERR_NO_DMA, "KID_ERR_NO_DMA"},
    {KID_ST_ABORTED, "KID_ST_ABORTED"},
    {KID_ERR_DMA_TRANSFER, "KID_ERR_DMA_TRANSFER"},
    {KID_ERR_DMA_REPARSE, "KID_ERR_DMA_REPARSE"},
};

}  // namespace

const char* kid_dev_type_name(u32 type) {
  return type < sizeof kDevTypeNames / sizeof kDevTypeNames[0] ? kDevTypeNames[type] : "?";
}

const char* kid_error_name(t_kidError code) { return NameOf(kErrorNames, static_cast<u32>(code)); }

t_kidError NOOP_kid3_00Init(t_kidDevType, t_kidDevInst, const void*) { return KID_ERR_NO_DRIVER; }
t_kidError NOOP_kid3_01Reset(t_kidDevType, t_kidDevInst, t_kidResetLevel, t_kidCancelAttrib) {
  return KID_ERR_NO_DRIVER;
}
t_kidError NOOP_kid3_02Read(t_kidDevType, t_kidDevInst, t_kidIORB*) { return KID_ERR_NO_DRIVER; }
t_kidError NOOP_kid3_03Write(t_kidDevType, t_kidDevInst, t_kidIORB*) { return KID_ERR_NO_DRIVER; }
t_kidIoctlResult NOOP_kid3_04Ioctl(t_kidDevType, t_kidDevInst, t_kidFuncCode, t_kidArg) { return KID_ERR_NO_DRIVER; }

void kid3apiInit() { aKid3JumpTab.fill(make_stub_row()); }

t_kidError kid3apiSetup(u32 type, t_kidInitFn init, t_kidResetFn reset, t_kidIoFn read, t_kidIoFn write,
                        t_kidIoctlFn ioctl) {
  if (type >= KID_NR_DEVTYPES) return KID_ERR_NO_DRIVER;
  aKid3JumpTab[type] = t_kidJumpTabRow{
      init != nullptr ? init : NOOP_kid3_00Init,    reset != nullptr ? reset : NOOP_kid3_01Reset,
      read != nullptr ? read : NOOP_kid3_02Read,    write != nullptr ? write : NOOP_kid3_03Write,
      ioctl != nullptr ? ioctl : NOOP_kid3_04Ioctl,
  };
  return KID_OK;
}

t_kidError kid3_00Init(u32 type, t_kidDevInst instance, const void* init_data) {
  if (type >= KID_NR_DEVTYPES) return KID_ERR_NO_DRIVER;
  return aKid3JumpTab[type].pfnInit(static_cast<t_kidDevType>(type), instance, init_data);
}

t_kidError kid3_01Reset(u32 type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel) {
  if (type >= KID_NR_DEVTYPES) return KID_ERR_NO_DRIVER;
  return aKid3JumpTab[type].pfnReset(static_cast<t_kidDevType>(type), instance, level, cancel);
}

t_kidError kid3_02Read(u32 type, t_kidDevInst instance, t_kidIORB* first) {
  if (type >= KID_NR_DEVTYPES) return KID_ERR_NO_DRIVER;
  return aKid3JumpTab[type].pfnRead(static_cast<t_kidDevType>(type), instance, first);
}

t_kidError kid3_03Write(u32 type, t_kidDevInst instance, t_kidIORB* first) {
  if (type >= KID_NR_DEVTYPES) return KID_ERR_NO_DRIVER;
  return aKid3JumpTab[type].pfnWrite(static_cast<t_kidDevType>(type), instance, first);
}

t_kidIoctlResult kid3_04Ioctl(u32 type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg) {
  if (type >= KID_NR_DEVTYPES) return KID_ERR_NO_DRIVER;
  return aKid3JumpTab[type].pfnIoctl(static_cast<t_kidDevType>(type), instance, code, arg);
}
