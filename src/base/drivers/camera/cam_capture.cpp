// The camera driver's sessions, acquisitions and capture flow (camera/cam_driver.h).
//
// Acquisitions sit in one of four lists: idle, configured (a JPEG one waiting for its JPEG
// parameters), queued (by priority) and capturing (at most two: the one on the main path
// and a preview). One interface transaction at a time captures the capturing set; a
// snapshot's Read waits on semaphore 313, which the completion or the event handler
// releases once per transaction, and restarts a lost or oversized capture. The status
// flags and the lists are changed with interrupts masked: the completion and the event
// handler read them in interrupt context.
#include <algorithm>
#include <array>

#include "camera/cam.h"
#include "camera/cam_driver.h"
#include "camera/cam_jpeg.h"
#include "kernel/rtk.h"

namespace {

constexpr u32 kInstance = 0;
constexpr u8 kSessionShared = HAD_SESSION_SHARED;
constexpr u32 kMaxRetries = 4;
constexpr u32 kMaxSizeRetries = 3;
constexpr u32 kResetJpeg = 32, kResetMi = 128, kResetAll = 895;
constexpr u32 kTransientFlags = TMDRVCAM_FLAG_REARMED | TMDRVCAM_FLAG_JPEG_DONE | TMDRVCAM_FLAG_RESTART_OVERFLOW |
                                TMDRVCAM_FLAG_RESTART_DATA_LOSS | TMDRVCAM_FLAG_CRITICAL |
                                TMDRVCAM_FLAG_SIZE_RETRY | TMDRVCAM_FLAG_IGNORE_SIZE_ERRORS;
constexpr u32 kRestartFlags = TMDRVCAM_FLAG_RESTART_OVERFLOW | TMDRVCAM_FLAG_RESTART_DATA_LOSS | TMDRVCAM_FLAG_SIZE_RETRY;

using Acq = tmDrvCam_SessionIDLocalContext_t;

// The lists and the running transaction with all its parts.
struct tmDrvCam_SessionManager_Context_t {
  Acq* ptListQueued;
  Acq* ptListCapturing;
  Acq* ptListIdle;
  Acq* ptListConfigured;
  t_kidIORB tIorb;
  t_CAMTransaction tTransaction;
  t_CAMViSetDataPathData tViDataPath;
  t_CAMScaleData tMainScale;
  t_CAMMiSetDataPath tMiDataPath;
  t_CAMMiSetBuffer tMainBuffers;
  t_CAMMiSpSetBuffer tSelfBuffers;
  t_CAMJpeSelectTables tJpeTables;
  t_CAMJpeSetConfig tJpeConfig;
  u32 tHeaderMode;
  t_CAMSourceImageParameters tSourceImage;
  t_CAMDmaCtrl tDmaCtrl;
  bool bFromMemory;  // the running transaction reads its picture from memory
  t_CAMImageEffectData tEffect;  // in force (mode 255: bypass)
  u8 ucBrightness, ucConstrast, ucSaturation;
  bool bColorPending;
  Acq* ptMainPath;  // the acquisitions of the running transaction (null: none)
  Acq* ptSelfPath;
  bool bRunning;
  bool bDoneReleased;     // semaphore 313 released for this transaction
  bool bStartedReleased;  // semaphore 314 released for this streaming start
  u8 tEventState;         // 1: stop requested
};

struct tmDrvCam_Context_t {
  tmDrvCam_SessionManager_Context_t tManager;
  tmDrvCam_GetCapabilities_t tCapabilities;
  tmDrvCam_WOIParameters_t tWOIParameters;
  tmDrvCam_GetDataPathCapabilities_t tDataPathCapabilities;
  tmDrvCam_SetProperties_t tIspProperties;
  tmHadGlobal_HadDescriptor_t tDrvCam_Descriptor[1];
  u32 tstatusFlags;
  u32 tRetryCounter;
  u32 ulQualityDrop;  // quality steps taken down after size errors
  u16 usErrorCount;
  std::array<Acq, TMDRVCAM_MAX_SESSIONS> atAcquisitions;
};

tmDrvCam_Context_t gtmDrvCam_DriverContext;

tmDrvCam_Context_t& ctx() { return gtmDrvCam_DriverContext; }
tmDrvCam_SessionManager_Context_t& mgr() { return gtmDrvCam_DriverContext.tManager; }
tmHadGlobal_HadState_t state() { return ctx().tDrvCam_Descriptor[0].tHadState; }
void set_state(tmHadGlobal_HadState_t s) { tmHadGlobal_SetState(kInstance, ctx().tDrvCam_Descriptor, s); }

constexpr std::array<u8, 4> kJpegFormats = {12, 13, 16, 17};
constexpr std::array<u8, 4> kYuvFormats = {6, 7, 13, 12};
constexpr std::array<u8, 2> kRgbFormats = {0, 3};
constexpr std::array<u8, 2> kMemInFormats = {12, 13};

void set_flags(u32 set, u32 clear) {
  const u32 saved = SC1_11SuspendInterrupts();
  ctx().tstatusFlags = (ctx().tstatusFlags | set) & ~clear;
  SC1_12ResumeInterrupts(saved);
}
u32 flags() { return ctx().tstatusFlags; }

bool is_jpeg(const Acq* a) { return a->tDataPathProperties.tOutput.tDataPathId == TMDRVCAM_OUT_JPEG; }
bool is_rgb(const Acq* a) { return a->tDataPathProperties.tOutput.tDataPathId == TMDRVCAM_OUT_RGB; }
bool is_snapshot(const Acq* a) { return a->tDataPathProperties.tOutput.tAcquisitionMode == TMDRVCAM_SNAPSHOT; }
bool planar(u32 format) { return format == 6 || format == 12 || format == 16 || format == 18; }
bool from_memory(const Acq* a) { return a->tDataPathProperties.tInput.tDataPathId == TMDRVCAM_IN_MEMORY; }

// ---- semaphores -------------------------------------------------------------------------------
// From task context: releases `id` when a task waits on it.
void release_if_waited(u16 id) {
  if (RtkSemTest(id) == 65) RtkSemProduce(id);
}
// From task context: takes back what an earlier transaction left in `id`.
void drain(u16 id) { (void)RtkSemTestConsume(id); }
// Once per transaction: the snapshot's or stop's end.
void release_done() {
  const u32 saved = SC1_11SuspendInterrupts();
  const bool first = !mgr().bDoneReleased;
  mgr().bDoneReleased = true;
  SC1_12ResumeInterrupts(saved);
  if (first) RtkSemProduce(TMDRVCAM_SEM_DONE);
}

// ---- lists --------------------------------------------------------------------------------------
Acq** list_of(u8 s) {
  switch (s) {
    case TMDRVCAM_ACQ_IDLE: return &mgr().ptListIdle;
    case TMDRVCAM_ACQ_CONFIGURED: return &mgr().ptListConfigured;
    case TMDRVCAM_ACQ_QUEUED: return &mgr().ptListQueued;
    case TMDRVCAM_ACQ_CAPTURING: return &mgr().ptListCapturing;
    default: return nullptr;
  }
}

void unlink(Acq* a) {
  Acq** head = list_of(a->tSessionState);
  if (head == nullptr) return;
  if (a->ptPrev != nullptr) a->ptPrev->ptNext = a->ptNext;
  if (a->ptNext != nullptr) a->ptNext->ptPrev = a->ptPrev;
  if (*head == a) *head = a->ptNext;
  a->ptNext = a->ptPrev = nullptr;
  a->tSessionState = TMDRVCAM_ACQ_NONE;
}

// Inserts `a` before `before` (null: at the end) of the list of state `s`.
void link_before(Acq* a, u8 s, Acq* before) {
  Acq** head = list_of(s);
  a->tSessionState = s;
  if (*head == nullptr) {
    *head = a;
    return;
  }
  if (before == nullptr) {
    Acq* last = *head;
    while (last->ptNext != nullptr) last = last->ptNext;
    last->ptNext = a;
    a->ptPrev = last;
    return;
  }
  a->ptNext = before;
  a->ptPrev = before->ptPrev;
  if (before->ptPrev != nullptr) before->ptPrev->ptNext = a;
  before->ptPrev = a;
  if (*head == before) *head = a;
}

void move(Acq* a, u8 s) {
  const u32 saved = SC1_11SuspendInterrupts();
  unlink(a);
  if (s != TMDRVCAM_ACQ_NONE) link_before(a, s, nullptr);
  SC1_12ResumeInterrupts(saved);
}

bool outranks(const Acq* a, const Acq* b) {
  return tmDrvCam_25CompareDatapathPriority(a->tDataPathProperties, b->tDataPathProperties);
}

void tmDrvCam_13SmAddAcquisitionInQueuedList(Acq* a) {
  const u32 saved = SC1_11SuspendInterrupts();
  unlink(a);
  Acq* before = mgr().ptListQueued;
  while (before != nullptr && !outranks(a, before)) before = before->ptNext;
  link_before(a, TMDRVCAM_ACQ_QUEUED, before);
  SC1_12ResumeInterrupts(saved);
}

Acq* find(tmHadSmm_SessionID_t session) {
  for (Acq& a : ctx().atAcquisitions) {
    if (a.bInUse && a.tSessionID == session) return &a;
  }
  return nullptr;
}

tmHadSmm_SessionDescriptor_t* session_of(const Acq* a) {
  tmHadSmm_SessionDescriptor_t* s = nullptr;
  return tmHadSmm_GetSessionDesc(a->tSessionID, ctx().tDrvCam_Descriptor, &s) == TM_OK ? s : nullptr;
}

void report_done(Acq* a) {
  tmHadSmm_SessionDescriptor_t* s = session_of(a);
  if (s != nullptr && s->pfnWhenDone != nullptr) s->pfnWhenDone(s->tParentSessionID, a->ptIorb, a->ptSessionData);
}

void report_error(Acq* a, tmErrorCode_t error) {
  tmHadSmm_SessionDescriptor_t* s = session_of(a);
  if (s != nullptr && s->pfnOnError != nullptr) s->pfnOnError(s->tParentSessionID, error, a->ptSessionData);
}

// ---- the interface ------------------------------------------------------------------------------
bool cam(u32 code, t_kidArg arg = 0) { return kid3_04Ioctl(CAM, kInstance, code, arg) == KID_OK; }
template <typename T>
bool cam(u32 code, const T* arg) {
  return cam(code, reinterpret_cast<t_kidArg>(arg));
}

volatile u32 g_spin;  // the module resets' settling loops

constexpr t_CAMInterruptData kAllInterrupts = {0x3F3FF, 0xFFF, 0x690, 0x30};

void tmDrvCam_37ResetModule(u32 mask) {
  cam(9, mask);
  const u32 loops = (mask & (kResetJpeg | kResetMi)) != 0 ? 400 : 10;
  for (u32 k = 0; k < loops; ++k) g_spin = k;
}

// The sensor's input with the acquisition window given (the window of interest on the
// sensor's frame).
bool apply_input(const tmDrvCam_SetProperties_t& p, const tmDrvCam_Zone_t& window) {
  const t_CAMIspSetInputAcquisitionData a{static_cast<u8>(p.tBusWidth),       static_cast<u8>(p.tSampleEdge),
                                          static_cast<u8>(p.tFieldInversion), static_cast<u8>(p.tFieldSelection),
                                          static_cast<u16>(window.ulX),       static_cast<u16>(window.ulY),
                                          static_cast<u16>(window.ulWidth),   static_cast<u16>(window.ulHeight)};
  return cam(18, &a);
}

// The window of interest clipped to the sensor's frame.
tmDrvCam_Zone_t input_window() {
  const tmDrvCam_Zone_t& w = ctx().tWOIParameters.tWoi;
  const tmDrvCam_SetProperties_t& p = ctx().tIspProperties;
  tmDrvCam_Zone_t z{std::min(w.ulX, p.ulWidth), std::min(w.ulY, p.ulHeight), 0, 0};
  z.ulWidth = std::min(w.ulWidth, p.ulWidth - z.ulX);
  z.ulHeight = std::min(w.ulHeight, p.ulHeight - z.ulY);
  return z;
}

tmErrorCode_t tmDrvCam_05PerformSetProperties(const tmDrvCam_SetProperties_t& p) {
  if (p.tBusWidth > 4 || p.tSampleEdge > 1 || p.tFieldInversion > 1 || p.tFieldSelection > 2) {
    return TM_ERR_BAD_ARGUMENT;
  }
  if (p.ulWidth < 16 || p.ulWidth > 2600 || p.ulHeight < 16 || p.ulHeight > 2048) return TM_ERR_BAD_ARGUMENT;
  return apply_input(p, {0, 0, p.ulWidth, p.ulHeight}) ? TM_OK : TM_ERR_DRIVER_REFUSED;
}

// Masks the interface's interrupts, aborts its transaction, wakes a waiting Read and resets
// the modules. The JPEG semaphore stays with the Read that holds it: releasing it here
// would let a second JPEG capture start beside the one that goes on.
void tmDrvCam_20StopCurrentAcqNoSync() {
  cam(14, &kAllInterrupts);
  cam(6);
  const u32 saved = SC1_11SuspendInterrupts();
  mgr().bRunning = false;
  mgr().ptMainPath = mgr().ptSelfPath = nullptr;
  SC1_12ResumeInterrupts(saved);
  release_if_waited(TMDRVCAM_SEM_DONE);
  release_if_waited(TMDRVCAM_SEM_STARTED);
  tmDrvCam_37ResetModule(kResetAll);
}

// The source image of a memory input: its buffers moved to the memory-read window's
// first line and column, the window clipped to the picture.
tmErrorCode_t tmDrvCam_30SetReadFromMemBuffers(const tmDrvCam_InputDataPath_t& in, tmDrvCam_Zone_t* window,
                                               t_CAMSourceImageParameters* out) {
  const tmDrvCam_Zone_t& w = ctx().tWOIParameters.tWoi_dma;
  if (w.ulX >= in.ulWidth || w.ulY >= in.ulHeight || w.ulWidth == 0 || w.ulHeight == 0) return TM_ERR_BAD_ARGUMENT;
  const bool semi = !planar(in.tPixelFormat);
  const u32 x = w.ulX & ~1u;  // a chroma pair starts on an even column
  *window = tmDrvCam_Zone_t{x, w.ulY, std::min(w.ulWidth, in.ulWidth - x), std::min(w.ulHeight, in.ulHeight - w.ulY)};
  const u32 chroma_line = semi ? in.ulWidth : in.ulWidth / 2;
  const u32 chroma_x = semi ? x : x / 2;
  *out = t_CAMSourceImageParameters{in.pucY + w.ulY * in.ulWidth + x,
                                    window->ulWidth,
                                    in.ulWidth,
                                    window->ulHeight * in.ulWidth,
                                    in.pucCb + w.ulY * chroma_line + chroma_x,
                                    semi ? in.pucCb + w.ulY * chroma_line + chroma_x : in.pucCr + w.ulY * chroma_line + chroma_x,
                                    1};
  return TM_OK;
}

// Colour processing and the image effect as they were last set (task context at a
// transaction's start, or the completion's for the next frame).
void apply_pending() {
  tmDrvCam_SessionManager_Context_t& m = mgr();
  if ((ctx().tstatusFlags & TMDRVCAM_FLAG_EFFECT_PENDING) != 0) {
    ctx().tstatusFlags &= ~TMDRVCAM_FLAG_EFFECT_PENDING;
    cam(52, &m.tEffect);
  }
  if (m.bColorPending) {
    m.bColorPending = false;
    if ((ctx().tstatusFlags & TMDRVCAM_FLAG_COLOR_PROC) != 0) {
      const t_CAMCpColorProcessingData cp{&m.ucConstrast, &m.ucBrightness, &m.ucSaturation, nullptr, 1, 1, 1};
      cam(33, &cp);
    } else {
      cam(33);
    }
  }
}

// The session's custom tables for `quality` as the encoder's tables 0 and 1.
bool load_custom_tables(const Acq* a, u32 quality) {
  for (u32 k = 0; k < 2; ++k) {
    const u16* zigzag = a->tCustomTables.apusTables[2 * quality + k];
    if (zigzag == nullptr) return false;
    u16 encoder[64];
    for (u32 i = 0; i < 64; ++i) encoder[i] = zigzag[QTable_InvertZigZagAndTransposeScan[i]];
    const t_CAMJpeQTable q{static_cast<u8>(k), encoder};
    if (!cam(46, &q)) return false;
  }
  return true;
}

u8 main_write_format(u32 pixel_format) {
  switch (pixel_format) {
    case 6: return CAM_MP_PLANAR_420;
    case 7: return CAM_MP_SEMI_420;
    case 13:
    case 17: return CAM_MP_SEMI_422;
    default: return CAM_MP_PLANAR_422;
  }
}

t_CAMBuffer buffer(u8* p, u32 size, u8* fallback) { return {p != nullptr ? p : fallback, p != nullptr ? size : 0, 0, 0}; }

void set_scale(t_CAMScaleData& s, const tmDrvCam_Zone_t& in, const tmDrvCam_OutputDataPath_t& out) {
  s = t_CAMScaleData{};
  s.usScaleHY = static_cast<u16>(tmDrvCam_ScaleFor(in.ulWidth, out.ulWidth, 1));
  s.usScaleHCb = s.usScaleHCr = static_cast<u16>(tmDrvCam_ScaleFor(in.ulWidth / 2, out.ulWidth / 2, 1));
  s.usScaleVY = static_cast<u16>(tmDrvCam_ScaleFor(in.ulHeight, out.ulHeight, 1));
  s.usScaleVC = s.usScaleVY;
  s.ucUpHY = s.ucUpHC = in.ulWidth < out.ulWidth ? 1 : 0;
  s.ucUpVY = s.ucUpVC = in.ulHeight < out.ulHeight ? 1 : 0;
  s.ucImmediate = 1;
}

// Builds the interface transaction for the capturing set and its block.
tmErrorCode_t tmDrvCam_18SmGetKIDTransaction(Acq* main, Acq* self) {
  tmDrvCam_SessionManager_Context_t& m = mgr();
  t_CAMTransaction& t = m.tTransaction;
  t = t_CAMTransaction{};
  const Acq* lead = main != nullptr ? main : self;
  const bool memory = from_memory(lead);
  tmDrvCam_Zone_t window{};
  if (memory) {
    const tmErrorCode_t r = tmDrvCam_30SetReadFromMemBuffers(lead->tDataPathProperties.tInput, &window, &m.tSourceImage);
    if (r != TM_OK) return r;
    const bool semi = !planar(lead->tDataPathProperties.tInput.tPixelFormat);
    m.tDmaCtrl = t_CAMDmaCtrl{0, 0, static_cast<u8>(semi ? 1 : 0), 1, 0, 0, 0};
    t.ptImageParameters = &m.tSourceImage;
    t.ptDMACtrl = &m.tDmaCtrl;
  } else {
    window = input_window();
    if (!apply_input(ctx().tIspProperties, window)) return TM_ERR_DRIVER_REFUSED;
  }
  m.bFromMemory = memory;
  const bool jpeg = main != nullptr && is_jpeg(main);
  m.tViDataPath = t_CAMViSetDataPathData{static_cast<u8>(jpeg ? CAM_VI_MODE_JPEG : 0), static_cast<u8>(memory ? 1 : 0),
                                         0, static_cast<u8>(self != nullptr ? 1 : 0), 0};
  m.tMiDataPath = t_CAMMiSetDataPath{CAM_MP_OFF, static_cast<u8>(self != nullptr ? 1 : 0), 0, 0};
  t.ptViDataPath = &m.tViDataPath;
  t.ptMiDataPath = &m.tMiDataPath;
  if (main != nullptr) {
    const tmDrvCam_OutputDataPath_t& out = main->tDataPathProperties.tOutput;
    set_scale(m.tMainScale, window, out);
    t.ptMainScale = &m.tMainScale;
    if (jpeg) {
      t_kidIORB* b = main->tJpeg.ptIorb;
      const u32 size = static_cast<u32>(b->slLen) & ~3u;
      m.tMainBuffers = t_CAMMiSetBuffer{{b->pucDataStart, size, 0, 0}, {b->pucDataStart, 0, 0, 0},
                                        {b->pucDataStart, 0, 0, 0}, 1};
      m.tMiDataPath.tMainPath = CAM_MP_JPEG;
      m.tMiDataPath.tMainWriteFormat = CAM_MP_PLANAR_422;
      const u32 quality = main->tJpeg.tQualityFactor > ctx().ulQualityDrop
                              ? main->tJpeg.tQualityFactor - ctx().ulQualityDrop : 0;
      if (tmDrvCam_29SetJPEGHighQuality(quality >= 2) != TMDRVCAM_OK) return TM_ERR_DRIVER_REFUSED;
      m.tJpeTables = tmDrvCam_TablesForQuality(quality);
      if (main->bHasCustomTables && (ctx().tstatusFlags & TMDRVCAM_FLAG_CUSTOM_TABLES) != 0) {
        if (!load_custom_tables(main, quality)) return TM_ERR_DRIVER_REFUSED;
        m.tJpeTables = tmDrvCam_TablesForQuality(0);
      }
      m.tJpeConfig = t_CAMJpeSetConfig{static_cast<u16>(out.ulWidth), static_cast<u16>(out.ulHeight), 0, 0};
      m.tHeaderMode = main->tJpeg.tHeader != 0 ? CAM_HEADER_JFIF : CAM_HEADER_NONE;
      t.ptJpeSelectTables = &m.tJpeTables;
      t.ptJpeSetConfig = &m.tJpeConfig;
      t.ptHeaderMode = &m.tHeaderMode;
      if (tmDrvCam_48CheckZoomStep(window.ulWidth, out.ulWidth)) set_flags(TMDRVCAM_FLAG_IGNORE_SIZE_ERRORS, 0);
    } else {
      const tmDrvCam_Buffers_t& bu = main->tBuffers;
      m.tMainBuffers = t_CAMMiSetBuffer{buffer(bu.pucY, bu.ulYSize, bu.pucY), buffer(bu.pucCb, bu.ulCbSize, bu.pucY),
                                        buffer(bu.pucCr, bu.ulCrSize, bu.pucY), 1};
      m.tMiDataPath.tMainPath = CAM_MP_YUV;
      m.tMiDataPath.tMainWriteFormat = main_write_format(out.tPixelFormat);
    }
    t.ptMainBuffers = &m.tMainBuffers;
  }
  if (self != nullptr) {
    const tmDrvCam_Buffers_t& bu = self->tBuffers;
    const tmDrvCam_OutputDataPath_t& out = self->tDataPathProperties.tOutput;
    m.tSelfBuffers = t_CAMMiSpSetBuffer{buffer(bu.pucY, bu.ulYSize, bu.pucY),
                                        buffer(bu.pucCb, bu.ulCbSize, bu.pucY),
                                        buffer(bu.pucCr, bu.ulCrSize, bu.pucY),
                                        out.ulWidth * out.ulHeight,
                                        out.ulWidth,
                                        out.ulHeight,
                                        1};
    t.ptSelfBuffers = &m.tSelfBuffers;
  }
  apply_pending();
  const bool streaming = !is_snapshot(lead);
  t.usNumberOfFrames = streaming ? 0 : 1;
  m.tIorb = t_kidIORB{};
  m.tIorb.pucDataStart = reinterpret_cast<u8*>(&t);
  m.tIorb.slLen = 1;
  m.tIorb.pfnWhenDone = tmDrvCam_WhenDone;
  m.tIorb.ulUsrPrivate = lead->tSessionID;
  m.tIorb.ucMode = streaming ? KID_MODE_REPEAT : 0;
  return TM_OK;
}

// Enables what the driver listens to and hands the transaction to the interface.
tmErrorCode_t submit(Acq* main, Acq* self) {
  const tmErrorCode_t built = tmDrvCam_18SmGetKIDTransaction(main, self);
  if (built != TM_OK) return built;
  const t_CAMInterruptData wanted{mgr().bFromMemory ? 0u : CAM_ISP_DATA_LOSS | CAM_ISP_PIC_ERR,
                                  CAM_MI_FRAME_END | CAM_MI_DMA_FRAME_END | CAM_MI_AHB_ERR | CAM_MI_DMA_READY,
                                  CAM_JPE_VLC_SYM_ERR | CAM_JPE_DCT_ERR | CAM_JPE_SIZE_ERR | CAM_JPE_VLC_TABLE_ERR,
                                  CAM_JPE_ENCODE_DONE | CAM_JPE_HEADER_DONE};
  cam(15, &kAllInterrupts);
  cam(13, &wanted);
  drain(TMDRVCAM_SEM_DONE);
  const u32 saved = SC1_11SuspendInterrupts();
  mgr().ptMainPath = main;
  mgr().ptSelfPath = self;
  mgr().bRunning = true;
  mgr().bDoneReleased = false;
  mgr().tEventState = 0;
  ctx().tstatusFlags &= ~TMDRVCAM_FLAG_REARMED;
  SC1_12ResumeInterrupts(saved);
  if (kid3_02Read(CAM, kInstance, &mgr().tIorb) != KID_OK) {
    const u32 again = SC1_11SuspendInterrupts();
    mgr().bRunning = false;
    mgr().ptMainPath = mgr().ptSelfPath = nullptr;
    SC1_12ResumeInterrupts(again);
    return TM_ERR_DRIVER_REFUSED;
  }
  return TM_OK;
}

// Splits the capturing set over the two paths: RGB goes to the self path; of two, the
// higher-ranked one takes the main path unless it is RGB.
void paths_of(Acq** main, Acq** self) {
  *main = *self = nullptr;
  Acq* first = mgr().ptListCapturing;
  Acq* second = first != nullptr ? first->ptNext : nullptr;
  if (second != nullptr && outranks(second, first)) std::swap(first, second);
  if (first == nullptr) return;
  if (is_rgb(first)) {
    *self = first;
    if (second != nullptr && !is_rgb(second)) *main = second;
    return;
  }
  *main = first;
  if (second != nullptr && tmDrvCam_Compatible(first->tDataPathProperties, second->tDataPathProperties)) {
    *self = second;
  }
}

// Moves the best queued acquisition, and a streaming one that may run beside it, into the
// capturing list (at most two there).
void tmDrvCam_17SmGetTheCapturingAcquisitions() {
  const u32 saved = SC1_11SuspendInterrupts();
  Acq* best = mgr().ptListQueued;
  if (best != nullptr) {
    Acq* running = mgr().ptListCapturing;
    u32 count = 0;
    for (Acq* a = running; a != nullptr; a = a->ptNext) ++count;
    if (count < 2) {
      unlink(best);
      link_before(best, TMDRVCAM_ACQ_CAPTURING, nullptr);
    }
  }
  SC1_12ResumeInterrupts(saved);
}

// Starts (again) what the capturing list holds.
tmErrorCode_t restart_capturing() {
  Acq *main = nullptr, *self = nullptr;
  paths_of(&main, &self);
  if (main == nullptr && self == nullptr) return TM_OK;
  return submit(main, self);
}

tmErrorCode_t tmDrvCam_01PerformHardwareInitialisation() {
  if (kid3_00Init(CAM, kInstance, nullptr) != KID_OK) return TM_ERR_DRIVER_REFUSED;
  t_kidSetRoutingServ routing{CAM1_00IST, 6, 0, tmDrvCam_OnError, CAM1_05INTProgress};
  if (!cam(1, &routing)) return TM_ERR_DRIVER_REFUSED;
  return tmDrvCam_29SetJPEGHighQuality(false) == TMDRVCAM_OK ? TM_OK : TM_ERR_DRIVER_REFUSED;
}

void tmDrvCam_SoftwareInitialisation() {
  tmDrvCam_Context_t& c = ctx();
  c.tCapabilities = tmDrvCam_GetCapabilities_t{0x1F, 3, 3, 7, 255, 255, 255, 2600, 2048, 3};
  c.tWOIParameters = tmDrvCam_WOIParameters_t{{0, 0, 2600, 2048}, {0, 0, 2600, 2048}};
  c.tDataPathCapabilities.ulNbDataPaths = 4;
  c.tDataPathCapabilities.atDataPaths[0] = {TMDRVCAM_OUT_JPEG, kJpegFormats.data(), kJpegFormats.size()};
  c.tDataPathCapabilities.atDataPaths[1] = {TMDRVCAM_OUT_YUV, kYuvFormats.data(), kYuvFormats.size()};
  c.tDataPathCapabilities.atDataPaths[2] = {TMDRVCAM_OUT_RGB, kRgbFormats.data(), kRgbFormats.size()};
  c.tDataPathCapabilities.atDataPaths[3] = {TMDRVCAM_IN_MEMORY, kMemInFormats.data(), kMemInFormats.size()};
  c.tIspProperties = tmDrvCam_SetProperties_t{0, 0, 0, 0, 2600, 2048};
  c.tstatusFlags = 0;
  c.tRetryCounter = 0;
  c.ulQualityDrop = 0;
  c.usErrorCount = 0;
  c.tManager = tmDrvCam_SessionManager_Context_t{};
  c.tManager.tEffect.tEffectMode = CAM_IE_BYPASS;
  for (Acq& a : c.atAcquisitions) a = Acq{};
}

// The acquisition leaves the capturing list after its snapshot; the preview starts again.
void finish_snapshot(Acq* a) {
  move(a, is_jpeg(a) ? TMDRVCAM_ACQ_CONFIGURED : TMDRVCAM_ACQ_IDLE);
  const u32 saved = SC1_11SuspendInterrupts();
  mgr().bRunning = false;
  mgr().ptMainPath = mgr().ptSelfPath = nullptr;
  SC1_12ResumeInterrupts(saved);
  if (is_jpeg(a)) RtkSemProduce(TMDRVCAM_SEM_JPEG);
  tmDrvCam_17SmGetTheCapturingAcquisitions();
  restart_capturing();
}

// Waits for the snapshot of `a`, restarting lost or oversized captures.
tmErrorCode_t wait_snapshot(Acq* a) {
  const bool jpeg = is_jpeg(a);  // the context may be cleared meanwhile (de-initialisation)
  for (;;) {
    RtkSemConsume(TMDRVCAM_SEM_DONE);
    if (a->tSessionState != TMDRVCAM_ACQ_CAPTURING) {
      // Stopped meanwhile (control 4, a hardware restart or a de-initialisation).
      if (jpeg) RtkSemProduce(TMDRVCAM_SEM_JPEG);
      return TM_ERR_DRIVER_REFUSED;
    }
    const u32 f = flags();
    if ((f & TMDRVCAM_FLAG_CRITICAL) != 0) {
      // The event handler has told the client.
      finish_snapshot(a);
      return TM_ERR_DRIVER_REFUSED;
    }
    if ((f & kRestartFlags) != 0) {
      ++ctx().tRetryCounter;
      if (ctx().tRetryCounter >= kMaxRetries) {
        set_flags(TMDRVCAM_FLAG_CRITICAL, kRestartFlags);
        if (is_jpeg(a) && a->tJpeg.pfnError != nullptr) a->tJpeg.pfnError(TM_ERR_DRIVER_REFUSED, a->tJpeg.ptSessionData);
        report_error(a, TM_ERR_DRIVER_REFUSED);
        finish_snapshot(a);
        return TM_ERR_DRIVER_REFUSED;
      }
      if ((f & TMDRVCAM_FLAG_SIZE_RETRY) != 0) {
        tmDrvCam_37ResetModule(kResetJpeg);
        ++ctx().ulQualityDrop;
      } else {
        tmDrvCam_37ResetModule(kResetJpeg | kResetMi);
      }
      set_flags(0, kRestartFlags | TMDRVCAM_FLAG_JPEG_DONE);
      Acq *main = nullptr, *self = nullptr;
      paths_of(&main, &self);
      if (submit(main, self) != TM_OK) {
        report_error(a, TMDRVCAM_ERR_RESTART);
        finish_snapshot(a);
        return TMDRVCAM_ERR_RESTART;
      }
      continue;
    }
    break;
  }
  tmErrorCode_t result = TM_OK;
  if (is_jpeg(a)) {
    const u32 size = (flags() & TMDRVCAM_FLAG_JPEG_DONE) != 0 ? static_cast<u32>(a->tJpeg.ptIorb->slCount) : 0;
    if (size != 0) {
      if (a->tJpeg.pfnCompletion != nullptr) a->tJpeg.pfnCompletion(a->tJpeg.ptIorb, size, a->tJpeg.ptSessionData);
    } else {
      if (a->tJpeg.pfnError != nullptr) a->tJpeg.pfnError(TMDRVCAM_ERR_NO_IMAGE, a->tJpeg.ptSessionData);
      result = TMDRVCAM_ERR_NO_IMAGE;
    }
  }
  report_done(a);
  finish_snapshot(a);
  return result;
}

// The capturing acquisition(s) of an event in interrupt context.
void error_to_capturing(tmErrorCode_t error) {
  Acq* paths[2] = {mgr().ptMainPath, mgr().ptSelfPath};
  for (Acq* a : paths) {
    if (a == nullptr) continue;
    if (is_snapshot(a)) {
      ctx().tstatusFlags |= TMDRVCAM_FLAG_CRITICAL;
      if (is_jpeg(a) && a->tJpeg.pfnError != nullptr) a->tJpeg.pfnError(error, a->tJpeg.ptSessionData);
    }
    report_error(a, error);
  }
}

tmErrorCode_t check_session(tmHadSmm_SessionID_t session, Acq** out) {
  if (tmHadSmm_Instance(session) != kInstance) return TM_ERR_BAD_ARGUMENT;
  Acq* a = find(session);
  if (a == nullptr) return TM_ERR_SESSION_NOT_FOUND;
  *out = a;
  return TM_OK;
}

tmErrorCode_t stop(Acq* a) {
  if (a->tSessionState == TMDRVCAM_ACQ_QUEUED) {
    move(a, TMDRVCAM_ACQ_IDLE);
    return TM_OK;
  }
  if (a->tSessionState != TMDRVCAM_ACQ_CAPTURING) return TM_OK;
  const u32 saved = SC1_11SuspendInterrupts();
  mgr().tEventState = 1;
  SC1_12ResumeInterrupts(saved);
  // Out of the capturing list before a waiting Read wakes up: it finds its acquisition
  // stopped and gives the JPEG semaphore back itself.
  move(a, is_jpeg(a) ? TMDRVCAM_ACQ_CONFIGURED : TMDRVCAM_ACQ_IDLE);
  tmDrvCam_20StopCurrentAcqNoSync();
  tmDrvCam_17SmGetTheCapturingAcquisitions();
  return restart_capturing();
}

}  // namespace

// ---- priorities -----------------------------------------------------------------------------------
bool tmDrvCam_25CompareDatapathPriority(const tmDrvCam_SetDataPath_t& a, const tmDrvCam_SetDataPath_t& b) {
  const bool a_snap = a.tOutput.tAcquisitionMode == TMDRVCAM_SNAPSHOT;
  const bool b_snap = b.tOutput.tAcquisitionMode == TMDRVCAM_SNAPSHOT;
  if (a_snap && !b_snap) return true;
  if (a_snap && b_snap) {
    return a.tOutput.tDataPathId == TMDRVCAM_OUT_JPEG && b.tOutput.tDataPathId != TMDRVCAM_OUT_JPEG;
  }
  return false;
}

bool tmDrvCam_Compatible(const tmDrvCam_SetDataPath_t& best, const tmDrvCam_SetDataPath_t& preview) {
  const tmDrvCam_OutputDataPath_t& b = best.tOutput;
  const tmDrvCam_OutputDataPath_t& p = preview.tOutput;
  if (p.tAcquisitionMode != TMDRVCAM_STREAMING) return false;
  if (b.tAcquisitionMode == TMDRVCAM_SNAPSHOT) {
    return b.tDataPathId == TMDRVCAM_OUT_JPEG && p.tDataPathId != TMDRVCAM_OUT_JPEG;
  }
  return p.ulWidth <= 640 && planar(b.tPixelFormat) == planar(p.tPixelFormat);
}

// ---- entry points ---------------------------------------------------------------------------------
void tmDrvCam_InitData() {
  tmDrvCam_SoftwareInitialisation();
  ctx().tDrvCam_Descriptor[0] = tmHadGlobal_HadDescriptor_t{static_cast<tmHadGlobal_HadID_t>(TMDRVCAM_HAD_ID),
                                                            HAD_NOT_INITIALISED, HAD_TYPE_TELL_REMOVED, nullptr, 1, 0};
}

tmHadGlobal_HadState_t tmDrvCam_State() { return state(); }

u8 tmDrvCam_AcquisitionState(tmHadSmm_SessionID_t session) {
  const Acq* a = find(session);
  return a != nullptr ? a->tSessionState : TMDRVCAM_ACQ_NONE;
}

tmErrorCode_t tmDrvCam_Init(u32 instance, u32 configuration) {
  if (instance != kInstance || configuration > 2) return TM_ERR_BAD_ARGUMENT;
  if (state() != HAD_NOT_INITIALISED) return TM_ERR_ALREADY_INITIALISED;
  set_state(HAD_BUSY);
  if (tmDrvCam_01PerformHardwareInitialisation() != TM_OK) {
    set_state(HAD_NOT_INITIALISED);
    return TM_ERR_DRIVER_REFUSED;
  }
  tmDrvCam_SoftwareInitialisation();
  ctx().tDrvCam_Descriptor[0].tLastSessionDesc = nullptr;
  ctx().tDrvCam_Descriptor[0].tNumberOfSessions = 0;
  set_state(TMDRVCAM_STATE_NO_PROPERTIES);
  return TM_OK;
}

// A capturing acquisition is stopped by aborting the interface's transaction, which ends
// at once: there is no completion left to wait for.
tmErrorCode_t tmDrvCam_Deinit(u32 instance) {
  if (instance != kInstance) return TM_ERR_BAD_ARGUMENT;
  if (state() == HAD_NOT_INITIALISED) return TM_ERR_NOT_INITIALISED;
  set_state(HAD_BUSY);
  tmErrorCode_t result = TM_OK;
  if (mgr().ptListCapturing != nullptr) {
    const u32 saved = SC1_11SuspendInterrupts();
    mgr().tEventState = 1;
    SC1_12ResumeInterrupts(saved);
    if (!cam(6)) result = TM_ERR_DRIVER_REFUSED;
    release_if_waited(TMDRVCAM_SEM_DONE);
  }
  tmHadSmm_RemoveSessionChain(instance, ctx().tDrvCam_Descriptor);
  tmDrvCam_SoftwareInitialisation();
  kid3_01Reset(CAM, kInstance, LEVEL_IO_CANCEL, CANCEL_BOTH);
  set_state(HAD_NOT_INITIALISED);
  return result;
}

tmErrorCode_t tmDrvCam_Open(u32 instance, const tmHadSmm_SessionInfo_t* info, tmHadSmm_SessionID_t* out) {
  if (out != nullptr) *out = 0;
  if (instance != kInstance || info == nullptr || info->tSessionType != kSessionShared) return TM_ERR_BAD_ARGUMENT;
  ctx().usErrorCount = 0;
  ctx().tRetryCounter = 0;
  Acq* a = nullptr;
  for (Acq& candidate : ctx().atAcquisitions) {
    if (!candidate.bInUse) {
      a = &candidate;
      break;
    }
  }
  if (a == nullptr) return TMDRVCAM_ERR_NO_MEMORY;
  *a = Acq{};
  a->ptSessionData = info->ptSessionData;
  a->bInUse = true;
  tmHadSmm_SessionInfo_t mine = *info;
  mine.ptSessionData = a->ptSessionData;
  tmHadSmm_SessionDescriptor_t* s = nullptr;
  if (tmHadSmm_CreateSession(instance, ctx().tDrvCam_Descriptor, &mine, &s, nullptr) != TM_OK || s == nullptr) {
    a->bInUse = false;
    return TM_ERR_DRIVER_REFUSED;
  }
  a->tSessionID = s->tSessionID;
  if (out != nullptr) *out = s->tSessionID;
  return TM_OK;
}

tmErrorCode_t tmDrvCam_Close(tmHadSmm_SessionID_t session) {
  Acq* a = nullptr;
  const tmErrorCode_t found = check_session(session, &a);
  if (found != TM_OK) return found;
  if (a->tSessionState == TMDRVCAM_ACQ_QUEUED || a->tSessionState == TMDRVCAM_ACQ_CAPTURING) return TM_ERR_NOT_READY;
  const tmErrorCode_t removed = tmHadSmm_RemoveSession(session, ctx().tDrvCam_Descriptor);
  if (removed != TM_OK) return removed;
  move(a, TMDRVCAM_ACQ_NONE);
  a->bInUse = false;
  if (ctx().tDrvCam_Descriptor[0].tNumberOfSessions == 0) {
    // The last session leaves neither an effect nor colour processing behind.
    mgr().tEffect = t_CAMImageEffectData{};
    mgr().tEffect.tEffectMode = CAM_IE_BYPASS;
    mgr().bColorPending = true;
    set_flags(TMDRVCAM_FLAG_EFFECT_PENDING, TMDRVCAM_FLAG_COLOR_PROC | TMDRVCAM_FLAG_EFFECT_SET);
    if (!mgr().bRunning) apply_pending();
  }
  return TM_OK;
}

tmErrorCode_t tmDrvCam_Read(tmHadSmm_SessionID_t session, t_kidIORB* block) {
  if (state() != HAD_READY && state() != HAD_OPEN_SHARED) return TM_ERR_NOT_READY;
  Acq* a = nullptr;
  const tmErrorCode_t found = check_session(session, &a);
  if (found != TM_OK) return found;
  if (a->tSessionState != TMDRVCAM_ACQ_IDLE) return TM_ERR_NOT_READY;
  const bool jpeg = is_jpeg(a);
  if (jpeg ? !a->bHasJpeg : !a->bHasBuffers) return TM_ERR_BAD_ARGUMENT;
  if (jpeg) {
    RtkSemConsume(TMDRVCAM_SEM_JPEG);
    block = a->tJpeg.ptIorb;
    a->tJpeg.ptIorb->slCount = 0;
  }
  set_flags(0, kTransientFlags);
  ctx().tRetryCounter = 0;
  ctx().ulQualityDrop = 0;
  a->ptIorb = block;
  a->ulFrames = 0;
  tmDrvCam_13SmAddAcquisitionInQueuedList(a);
  // A higher-ranked acquisition takes over from what runs; the preview goes on beside it
  // or starts again afterwards.
  Acq* running = mgr().bRunning ? (mgr().ptMainPath != nullptr ? mgr().ptMainPath : mgr().ptSelfPath) : nullptr;
  const bool takes_over = running == nullptr || outranks(a, running) ||
                          tmDrvCam_Compatible(running->tDataPathProperties, a->tDataPathProperties);
  if (!takes_over) {
    if (is_snapshot(a)) {
      move(a, TMDRVCAM_ACQ_IDLE);
      if (jpeg) RtkSemProduce(TMDRVCAM_SEM_JPEG);
      return TM_ERR_NOT_READY;
    }
    return TM_OK;  // queued: it starts when what runs now ends
  }
  if (running != nullptr) tmDrvCam_20StopCurrentAcqNoSync();
  tmDrvCam_17SmGetTheCapturingAcquisitions();
  if (!is_snapshot(a)) {
    drain(TMDRVCAM_SEM_STARTED);
    mgr().bStartedReleased = false;
  }
  const tmErrorCode_t started = restart_capturing();
  if (started != TM_OK) {
    // Nothing was captured: the acquisition may be read again as it is.
    move(a, TMDRVCAM_ACQ_IDLE);
    if (jpeg) RtkSemProduce(TMDRVCAM_SEM_JPEG);
    restart_capturing();  // the preview it stopped goes on
    return started;
  }
  if (!is_snapshot(a)) return TM_OK;
  return wait_snapshot(a);
}

tmErrorCode_t tmDrvCam_Ioctl(tmHadSmm_SessionID_t session, u32 code, t_kidArg arg) {
  if (tmHadSmm_Instance(session) != kInstance) return TM_ERR_BAD_ARGUMENT;
  const tmHadGlobal_HadState_t s = state();
  const bool ready = s == HAD_READY || s == HAD_OPEN_SHARED;
  switch (code) {
    case 0: {
      if (!ready && s != TMDRVCAM_STATE_NO_PROPERTIES) return TM_ERR_NOT_READY;
      const auto* p = reinterpret_cast<const tmDrvCam_SetProperties_t*>(arg);
      if (p == nullptr) return TM_ERR_BAD_ARGUMENT;
      tmDrvCam_37ResetModule(kResetAll);
      const tmErrorCode_t r = tmDrvCam_05PerformSetProperties(*p);
      if (r != TM_OK) return r;
      ctx().tIspProperties = *p;
      if (s == TMDRVCAM_STATE_NO_PROPERTIES) set_state(HAD_READY);
      return TM_OK;
    }
    case 1:
    case 9: {
      if (s == HAD_NOT_INITIALISED) return TM_ERR_NOT_READY;
      if (arg == 0) return TM_ERR_BAD_ARGUMENT;
      if (code == 1) {
        *reinterpret_cast<tmDrvCam_GetDataPathCapabilities_t*>(arg) = ctx().tDataPathCapabilities;
      } else {
        *reinterpret_cast<tmDrvCam_GetCapabilities_t*>(arg) = ctx().tCapabilities;
      }
      return TM_OK;
    }
    case 5: {
      if (!ready) return TM_ERR_NOT_READY;
      const auto* z = reinterpret_cast<const tmDrvCam_Zone_t*>(arg);
      if (z == nullptr || z->ulWidth == 0 || z->ulHeight == 0) return TM_ERR_BAD_ARGUMENT;
      tmDrvCam_Zone_t even = *z;
      even.ulWidth = (even.ulWidth + 1) & ~1u;
      even.ulHeight = (even.ulHeight + 1) & ~1u;
      const u32 saved = SC1_11SuspendInterrupts();
      ctx().tWOIParameters.tWoi = even;
      ctx().tstatusFlags |= TMDRVCAM_FLAG_WOI_CHANGED;
      SC1_12ResumeInterrupts(saved);
      return TM_OK;
    }
    case 17: {
      if (!ready) return TM_ERR_NOT_READY;
      const auto* z = reinterpret_cast<const tmDrvCam_Zone_t*>(arg);
      if (z == nullptr || z->ulWidth == 0 || z->ulHeight == 0) return TM_ERR_BAD_ARGUMENT;
      const u32 saved = SC1_11SuspendInterrupts();
      ctx().tWOIParameters.tWoi_dma = *z;
      SC1_12ResumeInterrupts(saved);
      return TM_OK;
    }
    case 13: {
      if (s == HAD_NOT_INITIALISED) return TM_ERR_NOT_READY;
      for (Acq& a : ctx().atAcquisitions) {
        if (a.bInUse && (a.tSessionState == TMDRVCAM_ACQ_QUEUED || a.tSessionState == TMDRVCAM_ACQ_CAPTURING)) {
          move(&a, TMDRVCAM_ACQ_IDLE);
        }
      }
      tmDrvCam_20StopCurrentAcqNoSync();
      if (tmDrvCam_01PerformHardwareInitialisation() != TM_OK) {
        set_state(HAD_NOT_INITIALISED);
        return TMDRVCAM_ERR_RESTART;
      }
      // A Read waiting for its snapshot wakes up, finds its acquisition stopped and gives
      // the JPEG semaphore back itself: releasing it here too would let two JPEG captures run.
      release_if_waited(TMDRVCAM_SEM_DONE);
      release_if_waited(TMDRVCAM_SEM_STARTED);
      return TM_OK;
    }
    case 3: {
      if (!ready) return TM_ERR_NOT_READY;
      const auto* c = reinterpret_cast<const tmDrvCam_SetColorProcessingParameters*>(arg);
      const u32 saved = SC1_11SuspendInterrupts();
      if (c == nullptr) {
        ctx().tstatusFlags &= ~TMDRVCAM_FLAG_COLOR_PROC;
      } else {
        mgr().ucBrightness = c->pucBrightness != nullptr ? *c->pucBrightness : 0;
        mgr().ucConstrast = c->pucContrast != nullptr ? *c->pucContrast : 0;
        mgr().ucSaturation = c->pucSaturation != nullptr ? *c->pucSaturation : 0;
        ctx().tstatusFlags |= TMDRVCAM_FLAG_COLOR_PROC;
      }
      mgr().bColorPending = true;
      SC1_12ResumeInterrupts(saved);
      if (!mgr().bRunning) apply_pending();
      return TM_OK;
    }
    case 15: {
      if (!ready) return TM_ERR_NOT_READY;
      const auto* e = reinterpret_cast<const t_CAMImageEffectData*>(arg);
      if (e != nullptr && e->tEffectMode > 5 && e->tEffectMode != CAM_IE_BYPASS) return TM_ERR_BAD_ARGUMENT;
      const bool bypass = e == nullptr || e->tEffectMode == CAM_IE_BYPASS;
      const u32 saved = SC1_11SuspendInterrupts();
      if (bypass) {
        mgr().tEffect = t_CAMImageEffectData{};
        mgr().tEffect.tEffectMode = CAM_IE_BYPASS;
      } else {
        mgr().tEffect = *e;
      }
      ctx().tstatusFlags = (ctx().tstatusFlags | TMDRVCAM_FLAG_EFFECT_PENDING | (bypass ? 0 : TMDRVCAM_FLAG_EFFECT_SET)) &
                           ~(bypass ? TMDRVCAM_FLAG_EFFECT_SET : 0);
      SC1_12ResumeInterrupts(saved);
      if (!mgr().bRunning) apply_pending();
      return TM_OK;
    }
    case 20: set_flags(arg != 0 ? TMDRVCAM_FLAG_NO_SIZE_LIMITS : 0, arg != 0 ? 0 : TMDRVCAM_FLAG_NO_SIZE_LIMITS); return TM_OK;
    case 21: set_flags(TMDRVCAM_FLAG_CONTROL_21, 0); return TM_OK;
    case 27:
      if (arg == 0) return TM_ERR_BAD_ARGUMENT;
      *reinterpret_cast<u32*>(arg) = flags();
      return TM_OK;
    default: break;
  }
  // The codes of one session's acquisition.
  if (code != 2 && code != 4 && code != 7 && code != 14 && code != 16) return TM_ERR_BAD_ARGUMENT;
  Acq* a = nullptr;
  const tmErrorCode_t found = check_session(session, &a);
  if (found != TM_OK) return found;
  const bool busy = a->tSessionState == TMDRVCAM_ACQ_QUEUED || a->tSessionState == TMDRVCAM_ACQ_CAPTURING;
  switch (code) {
    case 2: {
      if (s != HAD_OPEN_SHARED || busy) return TM_ERR_NOT_READY;
      const auto* p = reinterpret_cast<const tmDrvCam_SetDataPath_t*>(arg);
      if (p == nullptr || tmDrvCam_24CheckDatapath(*p) != TMDRVCAM_OK) return TM_ERR_BAD_ARGUMENT;
      a->tDataPathProperties = *p;
      a->bHasDataPath = true;
      a->bHasJpeg = false;
      move(a, p->tOutput.tDataPathId == TMDRVCAM_OUT_JPEG ? TMDRVCAM_ACQ_CONFIGURED : TMDRVCAM_ACQ_IDLE);
      return TM_OK;
    }
    case 4:
      if (!ready) return TM_ERR_NOT_READY;
      return stop(a);
    case 7: {
      const auto* j = reinterpret_cast<const tmDrvCam_SetJpegSpecificParameters_t*>(arg);
      if (!a->bHasDataPath || !is_jpeg(a) || busy) return TM_ERR_NOT_READY;
      if (j == nullptr || j->tHeader > 1 || j->tQualityFactor > 3 || j->ptIorb == nullptr ||
          j->ptIorb->pucDataStart == nullptr || j->ptIorb->slLen <= 0) {
        return TM_ERR_BAD_ARGUMENT;
      }
      a->tJpeg = *j;
      a->bHasJpeg = true;
      move(a, TMDRVCAM_ACQ_IDLE);
      return TM_OK;
    }
    case 16: {
      const auto* q = reinterpret_cast<const tmDrvCam_CustomQTables_t*>(arg);
      if (!a->bHasDataPath || !is_jpeg(a) || busy) return TM_ERR_NOT_READY;
      if (q == nullptr) return TM_ERR_BAD_ARGUMENT;
      for (const u16* t : q->apusTables) {
        if (t == nullptr) return TM_ERR_BAD_ARGUMENT;
      }
      a->tCustomTables = *q;
      a->bHasCustomTables = true;
      set_flags(TMDRVCAM_FLAG_CUSTOM_TABLES, 0);
      return TM_OK;
    }
    case 14: {
      const auto* b = reinterpret_cast<const tmDrvCam_Buffers_t*>(arg);
      if (b == nullptr || b->pucY == nullptr) return TM_ERR_BAD_ARGUMENT;
      const u32 saved = SC1_11SuspendInterrupts();
      a->tBuffers = *b;
      a->bHasBuffers = true;
      SC1_12ResumeInterrupts(saved);
      return TM_OK;
    }
    default: return TM_ERR_BAD_ARGUMENT;
  }
}

// ---- interrupt context --------------------------------------------------------------------------
t_kidError tmDrvCam_WhenDone(t_kidIORB* block) {
  Acq* a = find(static_cast<tmHadSmm_SessionID_t>(block->ulUsrPrivate));
  if (a == nullptr || !mgr().bRunning) return KID_ST_ABORTED;
  tmDrvCam_SessionManager_Context_t& m = mgr();
  tmDrvCam_Context_t& c = ctx();
  Acq* paths[2] = {m.ptMainPath, m.ptSelfPath};
  for (Acq* p : paths) {
    if (p == nullptr) continue;
    if (!is_snapshot(p) && !m.bStartedReleased) {
      m.bStartedReleased = true;
      RtkSemProduce(TMDRVCAM_SEM_STARTED);
    }
    if (p == m.ptMainPath && is_jpeg(p)) {
      t_kidIORB* b = p->tJpeg.ptIorb;
      u32 size = m.tTransaction.ulJPEGEncodedSize;
      const u32 room = static_cast<u32>(b->slLen) & ~3u;
      if (size > room) {
        size = 0;
        c.tstatusFlags |= TMDRVCAM_FLAG_RESTART_OVERFLOW;
      } else if (size >= TMDRVCAM_JPEG_SIZE_LIMIT && (c.tstatusFlags & TMDRVCAM_FLAG_NO_SIZE_LIMITS) == 0) {
        size = 0;
        c.tstatusFlags |= TMDRVCAM_FLAG_RESTART_OVERFLOW;
      } else if ((c.tstatusFlags & TMDRVCAM_FLAG_IGNORE_SIZE_ERRORS) != 0 &&
                 (size < 2 || b->pucDataStart[size - 1] != 0xD9)) {
        size = 0;
      }
      b->slCount = static_cast<s32>(size);
      c.tstatusFlags |= TMDRVCAM_FLAG_JPEG_DONE;
      continue;
    }
    ++p->ulFrames;
    if (!is_snapshot(p)) report_done(p);
  }
  if (m.tEventState == 1) {
    release_done();
    return KID_ST_ABORTED;
  }
  apply_pending();
  if (m.ptMainPath != nullptr ? is_snapshot(m.ptMainPath) : is_snapshot(a)) release_done();
  return KID_OK;
}

t_kidError tmDrvCam_OnError(t_kidDevType, t_kidDevInst, t_kidError event) {
  const u32 bits = static_cast<u32>(event) & ~CAM_EV;
  tmDrvCam_Context_t& c = ctx();
  tmDrvCam_SessionManager_Context_t& m = mgr();
  if (bits == CAM_EV_HEADER_DONE) {
    cam(51, 1);
    if (m.bFromMemory) {
      cam(57);
    } else {
      cam(16, m.tTransaction.usNumberOfFrames);
    }
    return KID_OK;
  }
  // Frame, measurement and start reports, and the ring buffers' wraps (a JPEG larger than
  // its buffer is caught at the completion), need nothing.
  constexpr u32 kQuiet = CAM_EV_FRAME | CAM_EV_AWB | CAM_EV_V_START | CAM_EV_BUFFER | CAM_EV_WRP_SY | CAM_EV_WRP_MY |
                         CAM_EV_DMA_READY;
  u32 errors = bits & ~kQuiet;
  if (bits != 0 && errors == 0) return KID_OK;
  if ((errors & CAM_EV_SIZE) != 0 && (c.tstatusFlags & TMDRVCAM_FLAG_IGNORE_SIZE_ERRORS) != 0) {
    errors &= ~CAM_EV_SIZE;
    if (errors == 0) return KID_OK;
  }
  ++c.usErrorCount;
  const bool snapshot = m.ptMainPath != nullptr && is_snapshot(m.ptMainPath);
  tmErrorCode_t error = TMDRVCAM_ERR_UNKNOWN_EVENT;
  if (bits == 0) {
    error = TMDRVCAM_ERR_NO_CAUSE;
  } else if ((errors & (CAM_EV_VLC_SYM | CAM_EV_DCT | CAM_EV_VLC_TABLE)) != 0) {
    error = (errors & CAM_EV_VLC_SYM) != 0 ? TMDRVCAM_ERR_HUFFMAN_SYMBOL
            : (errors & CAM_EV_DCT) != 0   ? TMDRVCAM_ERR_RESTART
                                           : TMDRVCAM_ERR_NO_MEMORY;
    cam(9, kResetJpeg);
  } else if ((errors & CAM_EV_SIZE) != 0) {
    if (snapshot && c.tRetryCounter < kMaxSizeRetries) {
      c.tstatusFlags |= TMDRVCAM_FLAG_SIZE_RETRY;
      release_done();
      return KID_ST_ABORTED;
    }
    cam(9, kResetJpeg);
    error = TMDRVCAM_ERR_JPEG_SIZE;
  } else if ((errors & CAM_EV_DATA_LOSS) != 0) {
    error = TMDRVCAM_ERR_DATA_LOSS;
    c.tstatusFlags |= TMDRVCAM_FLAG_RESTART_DATA_LOSS;
    if (snapshot && c.tRetryCounter < kMaxRetries) {
      release_done();
      return KID_ST_ABORTED;
    }
  } else if ((errors & CAM_EV_PIC_ERR) != 0) {
    error = TM_ERR_NOT_READY;
  } else if ((errors & CAM_EV_AHB_ERR) != 0) {
    error = TM_ERR_BAD_ARGUMENT;
  }
  error_to_capturing(error);
  m.bRunning = false;
  release_done();
  return KID_ST_ABORTED;
}
