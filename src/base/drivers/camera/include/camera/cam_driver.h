// The camera driver's encoder set-up over the camera interface (camera/cam.h).
#pragma once

#include "base/types.h"
#include "camera/cam.h"
#include "camera/cam_datapath.h"
#include "had/had.h"

// Loads the quality tables after an encoder reset: tables 0 and 1 (luma, chroma) at 25 %
// (75 % when `high`), tables 2 and 3 at 55 % (95 %), and the standard AC Huffman tables
// (ids 5 and 7). 0, or 0x88104801 when the interface refuses.
u32 tmDrvCam_29SetJPEGHighQuality(bool high);
// The encoder's table selection for a quality 0..3 (25, 55, 75, 95 % with the matching
// tables loaded).
t_CAMJpeSelectTables tmDrvCam_TablesForQuality(u32 quality);

// ==== the camera driver: sessions, acquisitions and capture =====================================
// One instance (0). A client opens a shared session (type 2); the session owns one
// acquisition: the data paths it wants (control 2), with its JPEG parameters (control 7)
// or output buffers (control 14), captured by tmDrvCam_Read. Streaming acquisitions run
// until stopped (control 4), each frame reported to the session's completion callback;
// a snapshot's Read waits for its image and retries a lost or oversized one up to four
// times. Completions and events come in interrupt context.
constexpr u32 TMDRVCAM_HAD_ID = 0x5E;
constexpr u32 TMDRVCAM_MAX_SESSIONS = 4;
constexpr u32 TMDRVCAM_JPEG_SIZE_LIMIT = 1'600'000;  // a larger picture restarts the capture

// Results beyond the common ones (had/had.h).
constexpr tmErrorCode_t TMDRVCAM_ERR_DATA_LOSS = 0x88104803;
constexpr tmErrorCode_t TMDRVCAM_ERR_NO_MEMORY = 0x88104804;  // also a Huffman table error
constexpr tmErrorCode_t TMDRVCAM_ERR_RESTART = 0x88104805;    // also a DCT error
constexpr tmErrorCode_t TMDRVCAM_ERR_HUFFMAN_SYMBOL = 0x88104806;
constexpr tmErrorCode_t TMDRVCAM_ERR_JPEG_SIZE = 0x88104807;
constexpr tmErrorCode_t TMDRVCAM_ERR_NO_CAUSE = 0x88104809;
constexpr tmErrorCode_t TMDRVCAM_ERR_NO_IMAGE = 0x8810480A;
constexpr tmErrorCode_t TMDRVCAM_ERR_UNKNOWN_EVENT = 0x881048FF;

// Driver states beyond the common ones: initialised, waiting for the sensor's properties.
constexpr tmHadGlobal_HadState_t TMDRVCAM_STATE_NO_PROPERTIES = 10;

// Kernel semaphores: a snapshot or a stop has completed; the first transaction of a
// session has started; one JPEG capture at a time.
constexpr u16 TMDRVCAM_SEM_DONE = 313, TMDRVCAM_SEM_STARTED = 314, TMDRVCAM_SEM_JPEG = 315;

// Status flags (control 27).
constexpr u32 TMDRVCAM_FLAG_REARMED = 0x1, TMDRVCAM_FLAG_JPEG_DONE = 0x2, TMDRVCAM_FLAG_WOI_CHANGED = 0x4;
constexpr u32 TMDRVCAM_FLAG_EFFECT_PENDING = 0x8, TMDRVCAM_FLAG_EFFECT_SET = 0x10;
constexpr u32 TMDRVCAM_FLAG_CUSTOM_TABLES = 0x40;
constexpr u32 TMDRVCAM_FLAG_COLOR_PROC = 0x80, TMDRVCAM_FLAG_RESTART_OVERFLOW = 0x100;
constexpr u32 TMDRVCAM_FLAG_RESTART_DATA_LOSS = 0x200, TMDRVCAM_FLAG_NO_SIZE_LIMITS = 0x400;
constexpr u32 TMDRVCAM_FLAG_CONTROL_21 = 0x800, TMDRVCAM_FLAG_CRITICAL = 0x2000;
constexpr u32 TMDRVCAM_FLAG_SIZE_RETRY = 0x10000, TMDRVCAM_FLAG_IGNORE_SIZE_ERRORS = 0x20000;

// Acquisition states.
constexpr u8 TMDRVCAM_ACQ_NONE = 0, TMDRVCAM_ACQ_IDLE = 1, TMDRVCAM_ACQ_CONFIGURED = 2, TMDRVCAM_ACQ_QUEUED = 3;
constexpr u8 TMDRVCAM_ACQ_CAPTURING = 4;

// Control 0: the sensor's input.
struct tmDrvCam_SetProperties_t {
  u32 tBusWidth;        // 0 8 bits .. 4 12 bits
  u32 tSampleEdge;      // 0 rising, 1 falling
  u32 tFieldInversion;  // 0 none, 1 swapped
  u32 tFieldSelection;  // 0 both, 1 even, 2 odd
  u32 ulWidth, ulHeight;  // the sensor's frame
};

// Control 5 (window of interest) and 17.
struct tmDrvCam_Zone_t {
  u32 ulX, ulY, ulWidth, ulHeight;
};
struct tmDrvCam_WOIParameters_t {
  tmDrvCam_Zone_t tWoi, tWoi_dma;
};

// Control 14: the output buffers of a YUV, RGB or raw acquisition (addresses and sizes
// on words).
struct tmDrvCam_Buffers_t {
  u8 *pucY, *pucCb, *pucCr;
  u32 ulYSize, ulCbSize, ulCrSize;
};

// Control 7. The request block's buffer (pucDataStart, slLen bytes) receives the JPEG;
// on completion its slCount holds the picture's size (0: no picture).
typedef void (*tmDrvCam_JpegDone_t)(t_kidIORB* block, u32 size, void* data);
typedef void (*tmDrvCam_JpegError_t)(tmErrorCode_t error, void* data);
struct tmDrvCam_SetJpegSpecificParameters_t {
  t_kidIORB* ptIorb;
  tmDrvCam_JpegDone_t pfnCompletion;
  tmDrvCam_JpegError_t pfnError;
  void* ptSessionData;
  u32 tHeader;         // 0 none, 1 JFIF 1.02
  u32 tQualityFactor;  // 0..3: 25, 55, 75, 95 %
};

// Control 3: colour processing (null entries: 0).
struct tmDrvCam_SetColorProcessingParameters {
  const u8* pucBrightness;
  const u8* pucContrast;
  const u8* pucSaturation;
};

// Control 16: custom quantisation tables, in zig-zag order, luma and chroma for each of
// the four qualities (0 and 1 for 25 %, 2 and 3 for 55 %, ...).
struct tmDrvCam_CustomQTables_t {
  const u16* apusTables[8];
};

// Control 1.
struct tmDrvCam_DataPathCapability_t {
  u32 tDataPathId;
  const u8* pucFormats;
  u32 ulNbFormats;
};
struct tmDrvCam_GetDataPathCapabilities_t {
  u32 ulNbDataPaths;
  tmDrvCam_DataPathCapability_t atDataPaths[4];
};
// Control 9.
struct tmDrvCam_GetCapabilities_t {
  u32 ulBusWidths, ulEdges, ulFieldInversions, ulFieldSelections;
  u32 ulMaxBrightness, ulMaxContrast, ulMaxSaturation;
  u32 ulMaxWidth, ulMaxHeight;
  u32 ulNbInputFormats;
};

// One session's acquisition.
struct tmDrvCam_SessionIDLocalContext_t {
  tmHadSmm_SessionID_t tSessionID;
  tmDrvCam_SetDataPath_t tDataPathProperties;
  bool bHasDataPath;
  tmDrvCam_SetJpegSpecificParameters_t tJpeg;
  bool bHasJpeg;
  tmDrvCam_Buffers_t tBuffers;
  bool bHasBuffers;
  tmDrvCam_CustomQTables_t tCustomTables;
  bool bHasCustomTables;
  t_kidIORB* ptIorb;    // the client's block of the running read
  void* ptSessionData;  // the client's session data
  u32 ulFrames;         // frames completed since the acquisition started
  tmDrvCam_SessionIDLocalContext_t* ptNext;
  tmDrvCam_SessionIDLocalContext_t* ptPrev;
  u8 tSessionState;  // TMDRVCAM_ACQ_*
  bool bInUse;
};

tmErrorCode_t tmDrvCam_Init(u32 instance, u32 configuration);
tmErrorCode_t tmDrvCam_Deinit(u32 instance);
// `info` must be of type 2; the session's callbacks receive the client's session data.
tmErrorCode_t tmDrvCam_Open(u32 instance, const tmHadSmm_SessionInfo_t* info, tmHadSmm_SessionID_t* out);
tmErrorCode_t tmDrvCam_Close(tmHadSmm_SessionID_t session);
// Captures the session's acquisition: a streaming one returns once started; a snapshot
// when its image is in (or it failed). `block`: the client's request block (a JPEG
// acquisition's is the one of its JPEG parameters).
tmErrorCode_t tmDrvCam_Read(tmHadSmm_SessionID_t session, t_kidIORB* block);
// Codes: 0 properties, 1 data-path capabilities, 2 data paths, 4 stop, 5 window of
// interest, 7 JPEG parameters, 9 capabilities, 13 hardware restart, 14 output buffers,
// 3 colour processing (tmDrvCam_SetColorProcessingParameters*, null: off), 15 image
// effect (t_CAMImageEffectData*, null: bypass; applied from the next frame), 16 custom
// quantisation tables of the session's JPEG acquisition (tmDrvCam_CustomQTables_t*),
// 17 the memory-read window (a memory input's picture is read from its first line and
// column; a window that starts outside the picture: 0x88104800 at the read),
// 20 size limits off (argument not 0) or on, 21 set flag 0x800, 27 the status flags (u32*);
// other 0x88104800.
tmErrorCode_t tmDrvCam_Ioctl(tmHadSmm_SessionID_t session, u32 code, t_kidArg arg);
t_kidError tmDrvCam_WhenDone(t_kidIORB* block);
t_kidError tmDrvCam_OnError(t_kidDevType type, t_kidDevInst instance, t_kidError event);

// One acquisition outranks another: a snapshot a streaming one; of two snapshots, a JPEG one
// another kind.
bool tmDrvCam_25CompareDatapathPriority(const tmDrvCam_SetDataPath_t& a, const tmDrvCam_SetDataPath_t& b);
// Whether `preview` may be captured on the other path beside `best`.
bool tmDrvCam_Compatible(const tmDrvCam_SetDataPath_t& best, const tmDrvCam_SetDataPath_t& preview);
// The driver's state and an acquisition's state (tests and traces).
tmHadGlobal_HadState_t tmDrvCam_State();
// Sets the driver's data to its power-on values (the start-up's data initialisation).
void tmDrvCam_InitData();
u8 tmDrvCam_AcquisitionState(tmHadSmm_SessionID_t session);
