// The link between the trace process and its output device, as the trace sees it.
//
// The serial-link manager (MIS, process 19) opens a link of object type 4 (serial line) or
// 15 (USB) for the trace process and gives it, in the open confirm, the link driver's
// interface t_drv_IDriver: the one seam through which trace bytes reach the device. The
// trace process registers its callback object t_drv_ICbDriver with it and learns through
// TransmitComplete when a block has left. Tests attach an in-memory pipe here; the
// serial-link driver or the USB trace function plug in later.
//
// The MIS messages below are the part of MIS's interface the trace process relies on (the
// link identifier, the driver interface in the open confirm, the command carried in a
// data indication). They belong to MIS; its own header replaces them when it is built.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

// ---- the driver interface -----------------------------------------------------------------------
enum TX_STATUS : u8 { TX_OK = 0, TX_ERROR = 1, TX_OVERFLOW = 2 };

typedef struct st_drv_Context {
  u8 v_ProcessID;  // the driver's process
} t_drv_Context;

typedef struct st_drv_CbContext {
  u8 v_ProcessID;  // the client's process (66 for the trace)
} t_drv_CbContext;

struct st_drv_IDriver;

// The client's side, registered with the driver. TransmitComplete runs in the driver's
// context (possibly an interrupt): it may only send a message or produce a semaphore.
typedef struct st_drv_ICbDriver {
  const t_drv_CbContext* p_Context;
  void (*TransmitComplete)(u32 length, u8 tx_status);
  void (*ReceiveData)(const u8* data, u16 length);  // not used by the trace
  void (*Release)(const st_drv_ICbDriver* callback);
} t_drv_ICbDriver;

// The driver's side. SendData starts the transmission of `length` bytes that stay the
// caller's until TransmitComplete reports them sent.
typedef struct st_drv_IDriver {
  const t_drv_Context* p_Context;
  void (*SendData)(const u8* data, u16 length);
  void (*RegisterCallback)(const t_drv_ICbDriver* callback);
  void (*Release)(const st_drv_IDriver* driver);
  u16 (*GetMaxSendLength)();
  void (*DeregisterCallback)();
} t_drv_IDriver;

// ---- MIS messages used by the trace process --------------------------------------------------------
constexpr t_ProcessName MIS_PROCESS = 19;
constexpr u8 MIS_OBJECT_TRACE_UART = 4;   // trace on the serial line
constexpr u8 MIS_OBJECT_TRACE_USB = 15;   // trace over USB

enum t_mis_TraceOperation : t_OperationType {
  MIS_CONNECT_REQ = 0x1300,
  MIS_CONNECT_CNF = 0x1301,
  MIS_DISCONNECT_IND = 0x130B,
  MIS_DATA_REQ = 0x1318,
  MIS_DATA_IND = 0x131B,
  MIS_STATUS_IND = 0x132B,
};

typedef struct st_mis_ConnectReq {  // 0x1300
  t_MsgHeader s_Header;
  u8 v_ObjectType;
  u8 v_Profile;
  u8 a_RemoteDeviceAddress[6];
} t_mis_ConnectReq;

// Messages lie in kernel clusters, whose usable bytes are only 4-byte aligned: the
// messages that carry a pointer are packed to 4 bytes.
#pragma pack(push, 4)
typedef struct st_drv_DeviceInfo {
  u32 v_DeviceAddr;
  u16 s_HintBytes;
  u8 a_NickName[42];
  u8 a_ExtDeviceAddress[6];
  u8 v_CharSet;
  const t_drv_IDriver* p_DrvInterface;  // the link driver's interface
} t_drv_DeviceInfo;

typedef struct st_mis_ConnectCnf {  // 0x1301
  t_MsgHeader s_Header;
  u8 v_ManTransactionId;  // the link (port) identifier
  u16 v_PacketSize;
  t_drv_DeviceInfo s_DeviceInfo;
  u8 v_Profile;
} t_mis_ConnectCnf;
#pragma pack(pop)

// Data request (0x1318, to MIS) and data indication (0x131B, from MIS): the link
// identifier, then v_Length bytes of data at MIS_DATA_OFFSET from the message start.
typedef struct st_mis_DataReq {
  t_MsgHeader s_Header;
  u8 v_ManTransactionId;
  u8 v_ControlByte;
  u16 v_Length;
  u8 v_ChannelNb;
} t_mis_DataReq;
typedef t_mis_DataReq t_mis_DataInd;
constexpr u32 MIS_DATA_OFFSET = (sizeof(t_mis_DataReq) + 3) & ~3u;

typedef struct st_mis_DisconnectInd {  // 0x130B
  t_MsgHeader s_Header;
  u8 v_ManTransactionId;
} t_mis_DisconnectInd;
