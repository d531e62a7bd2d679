// The trace library as the trace process TD_SC sees it: the trace's globals, the circular
// buffer it drains, the trace pools and the filters that the PC tool's commands change.
// Nothing but the trace library and the trace process includes this header (tests reach
// it through trace_test_access.h).
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "trace/trace.h"

// The output device's interface is the serial interface manager's (serial/mis.h); the
// library only asks whether a link is open.
struct st_drv_IDriver;

// ---- error codes (module 0x01) ------------------------------------------------------------------
// Byte 2 the file, byte 1 the function, byte 0 the error.
enum t_tra_Report : u32 {
  TRA_ERR_INIT_TIMEOUT = 0x01020500,        // no PC tool, or no answer in time
  TRA_ERR_CATCH_ALL_REQUEST = 0x01000900,   // unknown PC command
  TRA_ERR_FOREIGN_LINK = 0x010D0200,        // command on a foreign link identifier
  TRA_ERR_CATCH_ALL_MESSAGE = 0x010D0500,   // unexpected message in s_tra_OPEN
  TRA_ERR_FCT_UNKNOWN_APPL = 0x01010300,    // function configuration of an unknown application
  TRA_ERR_FCT_COUNT_CHANGED = 0x01010301,   // function count changed: old bitmap released
  TRA_ERR_FCT_LEVEL3 = 0x01010403,          // function trace level 3
  TRA_ERR_FCT_NUMBER = 0x01010410,          // function number above the application's count
  TRA_ERR_FRAME_TOO_LONG = 0x010606F0,      // a frame above 65,535 bytes
  TRA_ERR_FIRST_FRAME_TOO_LONG = 0x01060100,          // first frame above the send maximum
  TRA_ERR_FIRST_FRAME_TOO_LONG_WRAPPED = 0x01060101,  // the same, buffer wrapped
  TRA_ERR_RELEASE_BEYOND_WRITE = 0x01060200,
  TRA_ERR_RELEASE_BEYOND_BOTTOM = 0x01060201,
  TRA_ERR_POOL_BAD_INDEX = 0x01090000,
  TRA_ERR_POOL_EMPTY = 0x01090001,
  TRA_ERR_POOL_BAD_SIZE = 0x01090002,
};
void tra_ReportNonFatal(u32 code);
void tra_ReportFatal(u32 code);
// A fatal report in the kernel's own form (file 9 of the trace pools, function, error),
// through the kernel's misuse entry, like the kernel's own reports.
void tra9_KernelStyleReport(u8 function, u8 error);

// ---- globals of the trace (initial values in brackets) -------------------------------------------
extern u8 v_tra_TraceStopped;               // [1] 0 traces flow; 1 stopped; 2 stopped, buffer empty
extern u8 v_tra_TracerPlugged;              // [1] tra1_3trace writes only while 1
extern u8 v_tra_FrameNumber;                // [1] time stamps: 1 frame numbers, 0 kernel ticks
extern u8 v_tra_ObjectType;                 // [255] link device: 4 serial line, 15 USB, 255 none yet
extern u8 v_tra_TraceActive;                // trace type; records are written while 'a' or 'c'
extern u8 v_tra_TraceInitialized;          // the PC tool's link is open (error records flow)
extern u8 v_tra_TraceOnFlag;                // any process filter exists
extern u8 v_tra_TracerAvailableForDefences; // a transmission has completed at least once
extern const st_drv_IDriver* p_tra_IDriver; // the link driver; null while no link is open

constexpr u8 TRA_TYPE_A = 'a';
constexpr u8 TRA_TYPE_C = 'c';
// Object types of the trace's link device (the serial interface manager's numbering).
constexpr u8 TRA_OBJECT_SERIAL = 4;
constexpr u8 TRA_OBJECT_USB = 15;
constexpr u8 TRA_OBJECT_NONE = 255;

// ---- the circular buffer ---------------------------------------------------------------------------
//
//   not wrapped (read <= write, bottom == write):
//     start ....... read ######## write ............... end
//   wrapped (write < read):
//     start ###### write ....... read ######## bottom .. end
//
// Invariants: data is read..write (not wrapped) or read..bottom then start..write
// (wrapped); at least TRA_GAP bytes stay free between the writer and the reader (and
// before the end of the buffer), so the 13-byte saturation frame always fits; a frame
// never crosses the end of the buffer; wrapped, read never equals bottom (the release
// that reaches bottom moves read back to the start).
constexpr u32 TRA_BUFFER_SIZE = 0x18000;  // 98,304 bytes
constexpr u32 TRA_GAP = 14;
constexpr u32 TRA_FRAME_OVERHEAD = 9;     // status, type, length, four state bytes, checksum
constexpr u32 TRA_FRAME_MAX = 65535;
constexpr u8 TRA_STATUS_WRITING = 0x0A;
constexpr u8 TRA_STATUS_COMPLETE = 0xAA;
constexpr u8 TRA_FRAME_TYPE = 0xC2;
constexpr u32 TRA_SATURATION_FRAME_SIZE = 13;
constexpr u8 TRA_END_MARK = 0xFF;

extern u8 a_tra_CircularBuffer[TRA_BUFFER_SIZE];
extern u8* p_tra_PtrRead;    // first byte not yet sent
extern u8* p_tra_PtrWrite;   // where the next frame goes
extern u8* p_tra_PtrBottom;  // end of the valid data in the upper part (after a wrap)
extern u8 v_tra_CircularBufferSaturated;
extern u8 v_tra_TraceDumpingStarted;  // a MOBI_TRA_SEND_DATA_IND is outstanding

void tra6_07InitCircularBuffer();
// Writes one frame: the record, then the data, then the state word and the checksum.
void tra6_06WriteDataInBuffer(const u8* record, u32 record_length, const void* data, u32 data_length);
u8* tra6_00GetMemory(u32 size, u8 force);  // interrupt requests masked by the caller
void tra6_05WriteSaturationMsgInBuffer();
u32 tra6_01GetBlock(u32 maximum, u8** start);
void tra6_02ReleaseMemory(u32 size);
u8 tra6_09_Process_Direct_Fsm(t_ProcessName name);
// The four state bytes of a frame: the state (its first row) of a state-machine process.
u32 tra7_StateWord(const t_OperationDescriptor* state);

// ---- the trace pools ---------------------------------------------------------------------------------
// Two pools of fixed blocks for the filters, in one static area. A block is a 12-byte
// header (index, in-use flag) followed by the usable bytes. Blocks link to each other by
// their offset in the area (0: none), so the filters keep the handset's 4-byte links.
typedef struct st_tra_PoolDesc {
  u8 v_FreeBlocks;
  u8 v_NbBlocks;
  u16 v_BlockSize;  // usable bytes, the requested size rounded up to 4
  u8* p_AreaEnd;
  u8* p_AreaStart;
} t_tra_PoolDesc;

constexpr u32 TRA_POOL_HEADER = 12;
constexpr u8 TRA_POOL0_BLOCKS = 30;
constexpr u16 TRA_POOL0_SIZE = 10;
constexpr u8 TRA_POOL1_BLOCKS = 30;
constexpr u16 TRA_POOL1_SIZE = 20;
constexpr u32 TRA_POOL_AREA_SIZE = TRA_POOL0_BLOCKS * (12 + TRA_POOL_HEADER) +
                                   TRA_POOL1_BLOCKS * (20 + TRA_POOL_HEADER);

extern t_tra_PoolDesc Tra_PtrPoolDesc[2];
extern u8 a_tra9_PoolArea[TRA_POOL_AREA_SIZE];
void tra9_2TraInitPool(u8 pool, u8 count, u16 size, u8* area_start, u8* area_end);
void* tra9_0TraGetMemory(u16 size);
u32 tra9_1TraReleaseMemory(void* block);
// Links between blocks: the block's offset in the pool area, 0 for none.
u32 tra9_Offset(const void* block);
void* tra9_Block(u32 offset);

// ---- filters -----------------------------------------------------------------------------------------
constexpr u32 TRA_NB_LISTS = 206;  // one list per process name or trace index

// A process filter (20 bytes, trace pool 1).
typedef struct st_tra_TCT {
  u32 p_Next;              // offset of the next entry (trace pools), 0 at the end
  u16 a_EventList[5];      // operations selected or excluded
  u8 v_Instance;
  u8 v_AllInstance;
  u8 v_Flags;              // TRA_FLAG_*
  u8 v_MaxInputLength;     // 4-byte words
  u8 v_MaxOutputLength;    // 4-byte words
} t_tra_TCT;
static_assert(sizeof(t_tra_TCT) <= TRA_POOL1_SIZE, "a process filter fits a pool-1 block");

constexpr u8 TRA_FLAG_RX_MASK = 0x03;   // receive level: 0 off, 1 header, 2 whole, 3 cut
constexpr u8 TRA_FLAG_TX_MASK = 0x0C;   // send level: 0 off, 4 header, 8 whole, 12 cut
constexpr u8 TRA_FLAG_EXCLUDE = 0x40;   // the event list excludes
constexpr u8 TRA_FLAG_ALL_OPS = 0x80;   // every operation

// An application filter (8 bytes, trace pool 0).
typedef struct st_tra_TCTAppl {
  u32 p_Next;
  u8 v_Instance;
  u8 v_AllInstance;
  u8 v_MaxLengthSpecified;
  u8 v_MaxOutputLength;    // 4-byte words
} t_tra_TCTAppl;
static_assert(sizeof(t_tra_TCTAppl) <= TRA_POOL0_SIZE, "an application filter fits a pool-0 block");

// A registered application for function tracing (kernel pools; links are bus addresses).
typedef struct st_tra_ApplFct {
  u8 v_ApplicationId;
  u8 v_Active;
  u16 v_NbFunctions;
  u16 v_Version;
  u32 p_Levels;  // bus address of the 2-bit level bitmap (kernel pools), 0 for none
  u32 p_Next;    // bus address of the next entry, 0 at the end
} t_tra_ApplFct;

extern u32* a_tra0_TCTList;   // 206 heads of process filters (offsets), kernel pools
extern u32* a_tra1_TCTAppl;   // 206 heads of application filters (offsets), kernel pools
extern u32 p_tra_ApplFctList; // bus address of the first function-trace entry, 0 for none

void tra_FilterEmptyAll();
// PC commands that change the filters; `cmd` is the command record (header first).
void tra0_0SysOnReq(const u8* cmd, u32 length);
void tra0_1SelectEventReq(const u8* cmd, u32 length);
void tra0_2SysOffReq(const u8* cmd, u32 length);
void tra0_3OffReq();
void tra1_0ApplOnReq(const u8* cmd, u32 length);
void tra1_1ApplOffReq(const u8* cmd, u32 length);
void tra1_3TraceApplFunctionConfig(const u8* cmd, u32 length);
void tra1_7TraceApplFunctionConfigMessage(u8 application, u16 version);


// ---- records ---------------------------------------------------------------------------------------
// The time stamp of a record: the frame number or the kernel tick, as the PC chose.
u32 tra_TimeStamp();

