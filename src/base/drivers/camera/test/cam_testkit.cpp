// The camera interface on the virtual core (cam_testkit.h).
#include "cam_testkit.h"

#include "board/test_machine.h"
#include "camera/cam_driver.h"
#include "camera/cam_jpeg.h"
#include "drivers/cgu.h"
#include "drivers/intc.h"
#include "drivers/iss2int.h"
#include "imaging/iss.h"
#include "platform/bus.h"

using namespace chip_test;

namespace {

CamKitRecord* g_record = nullptr;

t_kidError on_event(t_kidDevType type, t_kidDevInst, t_kidError code) {
  if (type != CAM || g_record == nullptr) return KID_OK;
  g_record->events.push_back(static_cast<u32>(code));
  if (static_cast<u32>(code) == (CAM_EV | CAM_EV_HEADER_DONE)) {
    kid3_04Ioctl(CAM, 0, 51, 1);
    kid3_04Ioctl(CAM, 0, 16, 1);
  }
  return KID_OK;
}

}  // namespace

t_kidError camkit_OnDone(t_kidIORB*) {
  if (g_record != nullptr) ++g_record->completions;
  return KID_OK;
}

void camkit_Boot(CamKitRecord* record) {
  g_record = record;
  kid3apiInit();
  kid3apiSetup(INTC, INTC2_00Init, INTC2_01Reset, nullptr, nullptr, INTC2_04Ioctl);
  kid3apiSetup(CGU, CGU2_00Init, CGU2_01Reset, nullptr, nullptr, CGU2_04Ioctl);
  kid3apiSetup(ISS2INT, ISS2INT2_00Init, ISS2INT2_01Reset, nullptr, nullptr, ISS2INT2_04Ioctl);
  kid3apiSetup(CAM, CAM2_00Init, CAM2_01Reset, CAM2_02Read, nullptr, CAM2_04Ioctl);
  kid3_00Init(INTC, 0, nullptr);
  kid3_00Init(CGU, 0, nullptr);
  cpu_set_vector(CPU_VEC_IRQ, INTC1_ISR_irq);
  const t_ISS2INTInitData lines{ISS2INT_CAM, 0};
  kid3_00Init(ISS2INT, 0, &lines);
  t_kidSetRoutingServ combiner{ISS2INT1_00IST, 3, 0, nullptr, nullptr};
  kid3_04Ioctl(ISS2INT, 0, 1, reinterpret_cast<t_kidArg>(&combiner));
  kid3_00Init(CAM, 0, nullptr);
  t_kidSetRoutingServ unit{CAM1_00IST, 6, 0, on_event, CAM1_05INTProgress};
  kid3_04Ioctl(CAM, 0, 1, reinterpret_cast<t_kidArg>(&unit));
  // What the camera driver listens to.
  const t_CAMInterruptData wanted{CAM_ISP_DATA_LOSS | CAM_ISP_PIC_ERR,
                                  CAM_MI_FRAME_END | CAM_MI_DMA_FRAME_END | CAM_MI_AHB_ERR | CAM_MI_DMA_READY,
                                  CAM_JPE_VLC_SYM_ERR | CAM_JPE_DCT_ERR | CAM_JPE_SIZE_ERR | CAM_JPE_VLC_TABLE_ERR,
                                  CAM_JPE_ENCODE_DONE | CAM_JPE_HEADER_DONE};
  kid3_04Ioctl(CAM, 0, 13, reinterpret_cast<t_kidArg>(&wanted));
  enable_interrupts();
}

void camkit_Window(u32 x, u32 y, u32 w, u32 h) {
  const u32 b = atCAM_TableOfInstances[0].ulBase;
  hw_write32(b + 0x408, x);
  hw_write32(b + 0x40C, y);
  hw_write32(b + 0x410, w);
  hw_write32(b + 0x414, h);
}

t_CAMScaleData camkit_Scale(u32 in_w, u32 in_h, u32 out_w, u32 out_h) {
  t_CAMScaleData s{};
  s.usScaleHY = static_cast<u16>(tmDrvCam_ScaleFor(in_w, out_w, 1));
  s.usScaleHCb = s.usScaleHCr = static_cast<u16>(tmDrvCam_ScaleFor(in_w / 2, out_w / 2, 1));
  s.usScaleVY = static_cast<u16>(tmDrvCam_ScaleFor(in_h, out_h, 1));
  s.usScaleVC = s.usScaleVY;
  s.ucUpHY = s.ucUpHC = in_w < out_w ? 1 : 0;
  s.ucUpVY = s.ucUpVC = in_h < out_h ? 1 : 0;
  s.ucImmediate = 1;
  return s;
}

t_CAMTransaction camkit_Snapshot(const CamKitSnapshot& s, CamKitRecord* record) {
  t_CAMTransaction t{};
  tmDrvCam_29SetJPEGHighQuality(s.quality >= 2);
  const t_CAMViSetDataPathData vi{CAM_VI_MODE_JPEG, 0, 0, 0, 0};
  const t_CAMScaleData scale = camkit_Scale(s.in_w, s.in_h, s.out_w, s.out_h);
  const t_CAMMiSetDataPath mi{CAM_MP_JPEG, 0, CAM_MP_PLANAR_422, 0};
  u8* spare = arena_new<u8>(64);
  const t_CAMMiSetBuffer buffers{{s.buffer, s.size, 0, 0}, {spare, 64, 0, 0}, {spare, 64, 0, 0}, 1};
  const t_CAMJpeSelectTables tables = tmDrvCam_TablesForQuality(s.quality);
  const t_CAMJpeSetConfig config{static_cast<u16>(s.out_w), static_cast<u16>(s.out_h), 0, 0};
  const u32 header = CAM_HEADER_JFIF;
  t.ptViDataPath = &vi;
  t.ptMainScale = &scale;
  t.ptMiDataPath = &mi;
  t.ptMainBuffers = &buffers;
  t.ptJpeSelectTables = &tables;
  t.ptJpeSetConfig = &config;
  t.ptHeaderMode = &header;
  t.usNumberOfFrames = 1;
  t_kidIORB block{};
  block.pucDataStart = reinterpret_cast<u8*>(&t);
  block.slLen = 1;
  block.pfnWhenDone = camkit_OnDone;
  const u32 before = record->completions;
  kid3_02Read(CAM, 0, &block);
  for (u32 k = 0; k < 200 && record->completions == before; ++k) cpu_delay_ns(10 * VTIME_NS_PER_MS);
  if (record->completions == before) kid3_04Ioctl(CAM, 0, 6, 0);
  // The parts lived on this frame: the caller gets the results only.
  t.ptViDataPath = nullptr;
  t.ptMainScale = nullptr;
  t.ptMiDataPath = nullptr;
  t.ptMainBuffers = nullptr;
  t.ptJpeSelectTables = nullptr;
  t.ptJpeSetConfig = nullptr;
  t.ptHeaderMode = nullptr;
  return t;
}
