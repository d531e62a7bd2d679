// SNDCP as the rest of the handset sees it: its process SN (32, task 10).
//
// This is its first slice: the process takes the registration of an NSAPI that the
// packet-data supervisor sends before it activates that NSAPI's context, keeps what was
// registered and traces it; nothing is transferred yet, so the byte counts are 0.
#pragma once

#include "kernel/rtk.h"

constexpr t_ProcessName SN_PROCESS = 32;

// The registration of an NSAPI: its compression description, then the NSAPI.
constexpr t_OperationType SN_REGISTER_REQ = 0x2008;
struct t_sn_NsapiCompDesc {
  u8 v_UpperLayerAcknowledge;
  u8 v_UseRfc1144Comp;
  u8 v_UseV42BisComp;
  u8 v_UseDefaultParameter;
  u8 v_Process;  // the data user
  u8 v_Instance;
};
struct t_sn_RegisterReq {
  t_MsgHeader s_Header;
  t_sn_NsapiCompDesc s_CompDesc;
  u8 v_Nsapi;
};

extern const t_OperationDescriptor s_sn_Idle[];
extern const t_ProcessNames s_NAMES_SN;

// The byte counts of an NSAPI's transfers (sent and received); 0 when the NSAPI is known,
// non-zero when it is outside 5 to 15.
u32 sn3_03GetNbBytes(u8 nsapi, u32* sent, u32* received);
