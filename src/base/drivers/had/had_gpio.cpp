// The general-purpose-pin HAD: five instances, one per bank of 32 pins, over the GPIO
// driver's controls (see had/had.h).
#include "drivers/pins.h"
#include "had/had.h"

namespace {
constexpr tmHadGlobal_HadID_t kGpioHadId = 0x0010;
}  // namespace

tmHadGlobal_HadDescriptor_t gtmDrvGpio_Descriptor[DRV_GPIO_INSTANCES];

void tmDrvGpio_InitData() {
  for (tmHadGlobal_HadDescriptor_t& d : gtmDrvGpio_Descriptor) {
    d = tmHadGlobal_HadDescriptor_t{kGpioHadId, HAD_NOT_INITIALISED, 0, nullptr, 1, 0};
  }
}

tmErrorCode_t tmDrvGpio_Init(u32 instance, u32 /*configuration*/) {
  if (instance >= DRV_GPIO_INSTANCES) return TM_ERR_BAD_ARGUMENT;
  if (gtmDrvGpio_Descriptor[instance].tHadState != HAD_NOT_INITIALISED) return TM_ERR_ALREADY_INITIALISED;
  tmHadGlobal_SetState(instance, gtmDrvGpio_Descriptor, HAD_BUSY);
  gtmDrvGpio_Descriptor[instance].tLastSessionDesc = nullptr;
  gtmDrvGpio_Descriptor[instance].tNumberOfSessions = 0;
  tmHadGlobal_SetState(instance, gtmDrvGpio_Descriptor, HAD_READY);
  return TM_OK;
}

tmErrorCode_t tmDrvGpio_ChangeGpioSysMux(const t_SysMuxParam* param) {
  if (param == nullptr || param->Gpio >= 32 * DRV_GPIO_INSTANCES) return TM_ERR_BAD_ARGUMENT;
  const t_GPIOInitMuxData mux{param->Gpio % 32, param->SysMuxState};
  return kid3_04Ioctl(GPIO, param->Gpio / 32, 12, reinterpret_cast<t_kidArg>(&mux)) != KID_OK ? TM_ERR_GPIO_NOT_USABLE
                                                                                              : TM_OK;
}

tmErrorCode_t tmDrvGpio_Ioctl(tmHadSmm_SessionID_t session, u32 code, t_kidArg arg) {
  const u32 instance = tmHadSmm_Instance(session);
  if ((session & 0xFFFF) >= 0x500 || instance >= DRV_GPIO_INSTANCES) return TM_ERR_BAD_ARGUMENT;
  if (gtmDrvGpio_Descriptor[instance].tHadState != HAD_READY) return TM_ERR_NOT_READY;
  tmHadGlobal_SetState(instance, gtmDrvGpio_Descriptor, HAD_BUSY);
  t_kidIoctlResult r = KID_OK;
  tmErrorCode_t result = TM_OK;
  switch (code) {
    case 1: case 2: case 5: r = kid3_04Ioctl(GPIO, instance, code, arg); break;
    case 3:
    case 4:
      r = kid3_04Ioctl(GPIO, instance, 1, arg);
      if (r != GPIO_NOT_USABLE) r = kid3_04Ioctl(GPIO, instance, code, arg);
      break;
    case 6: result = tmDrvGpio_ChangeGpioSysMux(reinterpret_cast<const t_SysMuxParam*>(arg)); break;
    default: result = TM_ERR_BAD_ARGUMENT; break;
  }
  if (r == GPIO_NOT_USABLE) result = TM_ERR_GPIO_NOT_USABLE;
  tmHadGlobal_SetState(instance, gtmDrvGpio_Descriptor, HAD_READY);
  return result;
}
