// The trace facility as every component uses it.
//
// A trace is a record shaped like a kernel message (it starts with a t_MsgHeader) that is
// framed, check-summed, into the trace circular buffer; the trace process (TD_SC, process
// 66) drains the buffer to a PC tool over the serial line or USB. What is traced is chosen
// at run time by the PC tool through filters kept by the trace process. No trace call
// ever blocks or fails its caller: a record that finds no room is dropped, and a run of
// dropped records is marked in the stream by one saturation frame.
//
// The byte format of frames and records is in docs/formats/trace-frames.md.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

// ---- processes -------------------------------------------------------------------------------
constexpr t_ProcessName TRA_PROCESS = 66;           // TD_SC, the trace process (task 17)
constexpr t_ProcessName TRA_RECORD_RECEIVER = 71;   // receiver field of every record
constexpr u8 TRA_INDEX_STARTUP = 205;               // trace index of the start-up code and Task0

// ---- operation codes of the trace interface ---------------------------------------------------
enum t_tra_Operation : t_OperationType {
  TRA_SYS_ON_REQ = 0x4200,
  TRA_SYS_ON_CNF = 0x4201,
  TRA_SELECT_EVENT_REQ = 0x4208,
  TRA_SYS_OFF_REQ = 0x4210,
  TRA_OFF_REQ = 0x4218,
  TRA_APPL_ON_REQ = 0x4220,
  TRA_APPL_ON_CNF = 0x4221,
  TRA_APPL_OFF_REQ = 0x4228,
  TRA_ERR_WRITE_REQ = 0x4230,
  TRA_SATURATION_IND = 0x423B,
  TRA_SYS_SEND_TO_PC = 0x4240,
  TRA_APPL_SEND_TO_PC = 0x4248,
  TRA_ERR_SEND_TO_PC = 0x4250,
  TRA_TIMEOUT_SEND_TO_PC = 0x4258,
  TRA_START_ERROR_FRAME = 0x4260,
  TRA_SOFT_INFO_REQ = 0x4270,
  TRA_SOFT_INFO_CNF = 0x4271,
  TRA_LOOK_REQ = 0x4278,
  TRA_APPL_FCT_CONFIGURATION_REQ = 0x4280,
  TRA_APPL_FCT_RECORD_IND = 0x428B,
  TRA_FRAME_NUMBER_REQ = 0x4290,
  MOBI_TRA_STOP_REQ = 0x4298,
  MOBI_TRA_STOP_CNF = 0x4299,
  MOBI_TRA_RESTART_REQ = 0x42A0,
  MOBI_TRA_RESTART_CNF = 0x42A1,
  TRA_STATIC_SEND_TO_PC = 0x42A8,
  TRA_STATIC_CONFIG_IND = 0x42B3,
  TRA_STATIC_CONFIG_RSP = 0x42B4,
  TRA_STATIC_EMBEDDED_CONFIG_IND = 0x42BB,
  TRA_STATIC_EMBEDDED_CONFIG_RSP = 0x42BC,
  TRA_INIT_REQ = 0xC500,
  TRA_INIT_CNF = 0xC501,
  TRA_SEQ_INIT_ON_TRACER_REQ = 0xC508,
  TRA_SEQ_INIT_ON_TRACER_CNF = 0xC509,
  TRA_INIT_TIMER = 0xC516,
  TRA_HWL_TRACE_BUFFER = 0xC518,
  TRA_DPRAM_CONTENT = 0xC520,
  TRA_DSPDRAM_CONTENT = 0xC528,
  MOBI_TRA_SEND_DATA_IND = 0xC533,
  MOBI_TRA_TRANSMIT_COMPLETE_IND = 0xC53B,
  MOBI_DRV_INIT_IND = 0xC543,
};

// The name of a trace operation ("TRA_SYS_ON_REQ"), or "?", from the table of every
// operation of the trace interface.
const char* tra_OperationName(u16 operation);
constexpr u32 TRA_NB_OPERATION_NAMES = 41;
extern const t_NameRow a_tra_OperationNames[TRA_NB_OPERATION_NAMES];

// Puts the trace's state back to its power-on values: trace stopped, no filter, no link,
// an empty buffer. The start-up runs it at every start before anything traces.
void tra_InitData();

// ---- messages whose bodies never leave the phone ----------------------------------------------------
// Some messages carry secret codes (a PIN, an unblocking key). The owner of such messages
// registers a constant table naming them; the trace's message records and the fatal-error
// dump of queued messages then show their headers (transmitter, receiver, operation,
// length) but not their bodies. A row names an operation, and optionally one byte of the
// message (offset from the start of the header) whose value among `p_Values` makes it
// secret; with no values every message of the operation is hidden.
struct t_tra_HiddenBody {
  t_OperationType v_Operation;
  u8 v_Offset;
  u8 v_Count;
  const u8* p_Values;
};
// At most eight tables; registering a table again (a new start) changes nothing. The
// start-up's tra_InitData forgets every table.
void tra_RegisterHiddenBodies(const t_tra_HiddenBody* rows, u32 count);
bool tra_BodyHidden(const t_MsgHeader* message);

// ---- application output --------------------------------------------------------------------------
// printf-like text under a trace index (0..205, a process's name or TRA_INDEX_STARTUP),
// while a PC tracer is plugged. At most 999 characters are kept. Returns the result of
// tra1_2TraceApplOutput, or the plugged flag. Every text is also handed to the platform's
// trace sink when the host set one (the platform log of `phone --trace`), whatever the
// PC tool's filters say.
u32 tra1_3trace(u8 index, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The name a trace index is shown under: the process's name, "startup" for the start-up.
const char* tra_IndexName(u8 index);
// True while a PC tracer is plugged and the trace runs (records reach the PC): not before
// the trace's initialisation found a PC tool, nor while the trace is stopped.
bool tra_TracerPlugged();
// The longest text a trace record carries: tra1_3trace's formatting buffer, at most 999
// characters and the NUL (a record's frame must fit the link's largest block).
constexpr u32 TRA_TEXT_MAX = 1000;
// A finished text under a trace index, as tra1_3trace writes its formatted text (to the
// platform's trace sink, then as an application record while a tracer is plugged), with
// no cut: the caller bounds it to TRA_TEXT_MAX - 1 characters.
u32 tra_TextOut(u8 index, const char* text);
// An application record: a format byte, (for format 255) a NUL-terminated text, then data.
// Written only when an application filter of the index matches the instance. Returns 1
// when the record was handed to the buffer, else 0.
u32 tra1_2TraceApplOutput(u8 index, u8 instance, u8 format_byte, const char* text, u16 data_length,
                          const void* data);
// 1 when an application filter of the index matches the instance.
u8 tra1_24TraceApplChkConfig(u8 index, u8 instance);

// ---- function tracing ----------------------------------------------------------------------------
// The identifier is (application << 16) | function number. Traced at the level the PC
// tool configured for the function (2-bit levels: 0 off, 1 entry, 2 entry with data).
void tra1_20TraceApplFunction0(u32 function_id);
void tra1_21TraceApplFunction1(u32 function_id, u16 length1, const void* data1);
void tra1_22TraceApplFunction2(u32 function_id, u16 length1, const void* data1, u16 length2,
                               const void* data2);
void tra1_23TraceApplFunction3(u32 function_id, u16 length1, const void* data1, u16 length2,
                               const void* data2, u16 length3, const void* data3);
void tra1_4TraceApplFunction(u32 function_id, u16 length1, const void* data1, u16 length2,
                             const void* data2, u16 length3, const void* data3, u16 length4,
                             const void* data4);
// Registers an application for function tracing (sends TRA_APPL_FCT_RECORD_IND to TD_SC).
void tra1_6TraceApplFunctionConfig(u8 application, u16 version);
typedef struct st_tra_ApplFctRecordInd {
  t_MsgHeader s_Header;
  u8 v_ApplicationId;
  u16 v_VersionId;
} t_tra_ApplFctRecordInd;

// ---- errors and the fatal-error handler ------------------------------------------------------------
// A TRA_ERR_SEND_TO_PC record (flag, fill byte, type, reserved byte, error code), once
// the trace is initialised.
void tra1_5DefenseOutput(u8 flag, u8 fill_byte, u8 type, u8 reserved, u32 error_code);

enum DRV_TYP : u8 { DRV_USB = 0, DRV_WLAN = 1, DRV_UART = 2, DRV_NO = 3 };
// The trace output device: DRV_UART for the serial line, DRV_USB for USB, else DRV_NO.
u8 tra1_28GetActiveDevice();
// 1 when the fatal-error handler may send the trace: with a device chosen, when it is
// the serial line; without one, once a transmission has completed.
u8 tra1_27IsTraceAvailable();

// The unsent trace data for the fatal-error dump, at most two contiguous blocks: appends
// one 0xFF end mark, then each call returns (and consumes) the next block; 0 when none.
void tra6_03SetEndBufferFlag();
u32 tra6_04GetContiguousBlock(u8** start);
// The checksum byte of a frame whose first four bytes (status, type, length) are set:
// the two's complement of the sum of bytes 1 to L + 3.
u8 tra7_03ComputeCheckSum(const u8* frame);
// The four state bytes a frame carries for a process: its current state when it is a
// table-driven state machine, else 0xFFFFFFFF. (On the handset the address of the state's
// first row; on the host its distance from a fixed object of the image, stable for a build.)
u32 tra7_ProcessStateWord(t_ProcessName name);

// ---- the kernel's process trace points (installed by the kernel configuration) --------------------
// Point 1: around every dispatch (v_UserData 1 marks the call after the handler); keeps
// the message history and traces receptions. Point 2: every send to a process.
void tra0_7TraceSysP1(t_RtkObject* object, u32 a1, u32 a2, u32 a3);
void tra0_6TraceSysP2(t_MsgHeader* message);
