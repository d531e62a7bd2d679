// The cell-broadcast supervisor SPB (44, task 14): the SIM's cell-broadcast identifier
// list (EF-CBMI) and data-download list (EF-CBMID), the identifiers that radio resource
// management (3) listens to by the active filter mode (parameter block 7173: 0 reception
// off, 1 the SIM's list, 4 the local code, 255 all), the received pages decoded, filtered
// and handed to the user interface (54), data-download pages to the SIM toolkit (57), and
// the network supervisor's home-zone page watch.
//
// States:
//   a_spb_InitIdle --start request, SIM read--> a_spb_InitCbmi / a_spb_InitCbmid --answer--> a_spb_InitIdle
//   a_spb_InitIdle --save filter, SIM write--> a_spb_UpdateCbmi --answer--> a_spb_InitIdle
// The three SIM waits defer every other operation.
#pragma once

#include "kernel/rtk.h"
#include "supervisor/upv_appi.h"
#include "supervisor/upv_lib.h"

constexpr t_ProcessName SPB_PROCESS = 44;
constexpr t_ProcessName SPB_RR_PROCESS = 3;

enum : t_OperationType {
  APPI_CB_ACTIVE_FILTER_REQ = 0x2C00,
  APPI_CB_ACTIVE_FILTER_CNF = 0x2C01,
  APPI_CB_ACTIVE_FILTER_ERR = 0x2C02,
  APPI_CB_READ_FILTER_REQ = 0x2C08,
  APPI_CB_READ_FILTER_CNF = 0x2C09,
  APPI_CB_READ_FILTER_ERR = 0x2C0A,
  APPI_CB_SAVE_FILTER_REQ = 0x2C20,
  APPI_CB_SAVE_FILTER_CNF = 0x2C21,
  APPI_CB_SAVE_FILTER_ERR = 0x2C22,
  APPI_CB_SERVICES_REQ = 0x2C28,
  APPI_CB_SERVICES_CNF = 0x2C29,
  APPI_CB_SERVICES_IND = 0x2C2B,
  APPI_CB_STATUS_REQ = 0x2C30,
  APPI_CB_STATUS_CNF = 0x2C31,
  APPI_CB_STATUS_IND = 0x2C33,
  APPI_CB_DOWNLOAD_IND = 0x2C3B,
  APPI_CB_RESEND_PAGES_REQ = 0x2C40,
  SPB_HZ_TIMER_OP = 0x2C06,
  SPV_CB_START_INIT_CBMI_REQ = 0x9728,
  SPV_CB_START_INIT_CBMID_REQ = 0x9730,
  SPB_RR_LISTEN_REQ = 0x0308,
  SPB_RR_RESEND_REQ = 0x0310,
  SPB_RR_DATA_IND = 0x031B,
};
// APPI_CB_RECEIVE_MSG_IND (0x2C13) and APPI_CB_RECEIVE_MSG_PDU_IND (0x2C1B) are in
// supervisor/appi_ops.h.

constexpr u16 SPB_LOCAL_CODE_BLOCK = 0x0F23;   // 3875: u16, 0xFFFF none
constexpr u16 SPB_FILTER_MODE_BLOCK = 0x1C05;  // 7173: byte 0 the active filter mode
constexpr u16 SPB_STK_PROFILE_BLOCK = 0x0703;  // 1795: bit 5 of byte 0, data download by cell broadcast
constexpr u32 SPB_HZ_WATCH_TICKS = 6501;
constexpr u8 SPB_PAGE_OCTETS = 88;
constexpr u8 SPB_TEXT = 94;

struct t_spb_MsgIdList {
  u8 v_Gap;
  u8 v_NbMsgId;
  u16 a_MsgId[15];
};
struct t_spb_LocalCode {
  u16 v_MsgId;
};
struct t_spb_AppiActiveFilterReq {
  t_upv_AppiMsgHeader s_Header;
  u8 v_ActiveList;
};
struct t_spb_AppiStatusInfo {
  t_upv_AppiMsgHeader s_Header;
  u8 v_ActiveList;
  u8 v_FilterList;
  u8 v_NbMsgId;
  u8 v_NbMaxMsgId;
  u8 v_NbMsgIdRange;
  u8 v_NbMaxMsgIdRange;
};
struct t_spb_AppiActiveFilterErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_ActiveList;
};
struct t_spb_AppiReadFilterReq {
  t_upv_AppiMsgHeader s_Header;
  u8 v_FilterList;
};
struct t_spb_AppiReadFilterCnf {
  t_upv_AppiMsgHeader s_Header;
  t_spb_MsgIdList s_MsgIdList;
  t_spb_LocalCode s_LocalCode;
  u8 v_FilterList;
  u8 v_NbMaxMsgId;
};
struct t_spb_AppiSaveFilterReq {
  t_upv_AppiMsgHeader s_Header;
  t_spb_MsgIdList s_MsgIdList;
  t_spb_LocalCode s_LocalCode;
  u8 v_FilterList;
};
struct t_spb_AppiSaveFilterCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 v_FilterList;
};
struct t_spb_AppiFilterErr {
  t_upv_AppiMsgHeader s_Header;
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_FilterList;
};
struct t_spb_AppiServicesCnf {
  t_upv_AppiMsgHeader s_Header;
  u8 v_ServiceBloc;
  u8 a_AccConditions[2];
};
struct t_spb_SerialNumber {
  u8 v_GeoScope;
  u8 v_UpdateNumber;
  u16 v_MsgCode;
};
struct t_spb_Page {
  u8 v_MaxPages;
  u8 v_PageNumber;
};
struct t_spb_AppiResendPagesReq {
  t_upv_AppiMsgHeader s_Header;
  t_spb_SerialNumber s_SerialNumber;
  t_spb_Page s_Page;
  u16 v_MsgId;
};
struct t_spb_AppiReceiveMsgInd {
  t_upv_AppiMsgHeader s_Header;
  t_spb_SerialNumber s_SerialNumber;
  t_upv_DataCodingScheme s_DataCodingScheme;
  t_spb_Page s_Page;
  u16 v_MsgId;
  char a_Data[SPB_TEXT];
};
struct t_spb_AppiReceiveMsgPduInd {
  t_upv_AppiMsgHeader s_Header;
  u8 a_LengthAndMessagePdu[1 + SPB_PAGE_OCTETS];
};
struct t_spb_CbDownloadInd {
  t_upv_AppiMsgHeader s_Header;
  u8 v_Length;
  u8 a_CbMessage[SPB_PAGE_OCTETS];
};
struct t_spb_SmscbDataInd {  // to ACC, which hands it on to the network supervisor
  t_upv_SpvMsgHeader s_Header;
  u8 a_SmscbMsgHeader[6];
  u8 a_Data[13];
};

void spb0_0InitProcess();
extern const t_OperationDescriptor a_spb_InitIdle[];
extern const t_ProcessNames s_NAMES_SPB;

// Decodes an 88-octet page (serial number, identifier, coding scheme, page octet, 82
// octets of content) into the receive indication's fields; the text is bounded by
// SPB_TEXT. Compressed and 8-bit content is {0, length, octets}; UCS-2 content the
// application form {0x80, character count, big-endian characters}; GSM 7-bit content the
// platform string, zero-terminated.
void spb2_7DecodeSmsCb(const u8* page, t_spb_AppiReceiveMsgInd* out);
// Element of a length-prefixed page for the AT server: 0 serial number, 1 coding scheme,
// 2 page number, 3 total pages, 4 the length byte.
u16 spb2_32ExtractElementInEncodedSmsCb(const u8* encoded, u8 element);
