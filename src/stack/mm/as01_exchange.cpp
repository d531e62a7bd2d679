// The AS-to-NAS exchange (see mm/as_exchange.h): routing tables by operation, the packet
// data request re-packed for LLC management, LLC's and the downlink RLC's indications
// dressed as RR service messages, and the PDU copies into the trace areas.
#include <cstring>

#include "init/defense.h"
#include "mm/as_exchange.h"
#include "platform/bus.h"

namespace {

enum : t_OperationType {
  RR_ABORT_REQ = 0x9E00, RR_ABORT_CNF = 0x9E01, RR_ABORT_IND = 0x9E03, RR_ABORT_RSP = 0x9E04, RR_ACT_REQ = 0x9E08,
  RR_ACT_CNF = 0x9E09, RR_ACT_IND = 0x9E0B, RR_ACT_RSP = 0x9E0C, RR_ACT_REJ = 0x9E0D, RR_DEACT_REQ = 0x9E10,
  RR_DATA_REQ = 0x9E18, RR_DATA_IND = 0x9E1B, RR_OP_9E23 = 0x9E23, RR_GET_PLMN_ABORT_REQ = 0x9E28,
  RR_GET_HPLMN_REQ = 0x9E30, RR_GET_HPLMN_CNF = 0x9E31, RR_GET_HPLMN_REJ = 0x9E35, RR_GET_PLMN_REQ = 0x9E38,
  RR_GET_PLMN_CNF = 0x9E39, RR_GET_PLMN_REJ = 0x9E3D, RR_NEW_CS_PARAM_REQ = 0x9E40, RR_RELEASE_IND = 0x9E4B,
  RR_SYNC_IND = 0x9E53, RR_CIPH_IND = 0x9E5B, RR_PAGING_IND = 0x9E63, RR_CLASS_REQ = 0x9E68, RR_CLASS_CNF = 0x9E69,
  RR_EQUIVALENT_PLMN_LIST_REQ = 0x9E70, RR_FORBIDDEN_LA_REQ = 0x9E78, RR_RESET_FORBIDDEN_LA_REQ = 0x9E80,
  RR_GET_HPLMN_ABORT_REQ = 0x9E88, RR_NEW_PS_PARAM_REQ = 0x9E90, RR_PS_STATE_REQ = 0x9E98,
  RR_NO_DRX_BEGIN_REQ = 0x9EA0, RR_NO_DRX_END_REQ = 0x9EA8, RR_RESUME_REQ = 0x9EB0, RR_TEST_MODE_REQ = 0x9EB8,
  RR_FLUSH_BUFFER_REQ = 0x9EC0, RR_SUSPEND_REQ = 0x9EC8, RR_SUSPEND_CNF = 0x9EC9,
};

void report(u32 code) { din3_0GeneralDefense(DIN_NON_FATAL, code, 0, 0); }

inline t_MsgHeader* header(void* m) { return static_cast<t_MsgHeader*>(m); }
inline u8* bytes(void* m) { return static_cast<u8*>(m); }
u16 get16(const u8* p) { return u16(p[0] | (p[1] << 8)); }
u32 get32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
void put16(u8* p, u16 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
}
void put32(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = u8(v >> (8 * i));
}

u8* new_message(u16 length, t_ProcessName from, t_ProcessName to, t_OperationType op) {
  u8* m = static_cast<u8*>(RtkGetMemory(length));
  std::memset(m, 0xFF, length);
  t_MsgHeader* h = header(m);
  h->v_Length = length;
  h->s_Transmitter = from;
  h->s_Receiver = to;
  h->v_OperationType = op;
  return m;
}

u8 send(void* m, t_ProcessName to) {
  header(m)->s_Receiver = to;
  Rtk05_10SendFilledMsgToProcess(m);
  return 1;
}

// A refused or unknown message: released here, once.
u8 drop(void* m, u32 code) {
  report(code);
  RtkReleaseMemory(m);
  return 0;
}

// Downward lengths by operation (0: none of ours).
struct LengthRow {
  t_OperationType op;
  u16 length;  // fixed part; the PDU adds to the two data requests
};
constexpr LengthRow kLengths[] = {
    {RR_ABORT_REQ, 16}, {RR_ABORT_RSP, 8}, {RR_DEACT_REQ, 8}, {RR_GET_PLMN_ABORT_REQ, 8}, {RR_GET_HPLMN_REQ, 8},
    {RR_GET_PLMN_REQ, 8}, {RR_ACT_REQ, 72}, {RR_ACT_RSP, 20}, {RR_DATA_REQ, 24}, {RR_NEW_CS_PARAM_REQ, 28},
    {RR_CLASS_REQ, 12}, {RR_EQUIVALENT_PLMN_LIST_REQ, 32}, {RR_FORBIDDEN_LA_REQ, 16}, {RR_NEW_PS_PARAM_REQ, 36},
    {RR_PS_STATE_REQ, 12}, {RR_TEST_MODE_REQ, 12}, {RR_RESET_FORBIDDEN_LA_REQ, 8}, {RR_GET_HPLMN_ABORT_REQ, 8},
    {RR_NO_DRX_BEGIN_REQ, 8}, {RR_NO_DRX_END_REQ, 8}, {RR_RESUME_REQ, 8}, {RR_FLUSH_BUFFER_REQ, 8},
    {RR_SUSPEND_REQ, 8},
};

// Operations that go down to RR unchanged.
constexpr t_OperationType kToRr[] = {RR_ABORT_RSP, RR_ACT_REQ, RR_ACT_RSP, RR_DEACT_REQ, RR_GET_PLMN_ABORT_REQ,
                                     RR_GET_HPLMN_REQ, RR_GET_PLMN_REQ, RR_NEW_CS_PARAM_REQ, RR_CLASS_REQ,
                                     RR_EQUIVALENT_PLMN_LIST_REQ, RR_FORBIDDEN_LA_REQ, RR_RESET_FORBIDDEN_LA_REQ,
                                     RR_GET_HPLMN_ABORT_REQ, RR_PS_STATE_REQ, RR_NO_DRX_BEGIN_REQ, RR_NO_DRX_END_REQ};

// Operations re-addressed to another process under another operation.
struct Readdress {
  t_OperationType from;
  t_ProcessName to;
  t_OperationType op;
};
constexpr Readdress kReaddressed[] = {{RR_RESUME_REQ, AS_LLM_PROCESS, LLM_RESUME_REQ},
                                      {RR_FLUSH_BUFFER_REQ, AS_LLM_PROCESS, LLM_FLUSH_BUFFER_REQ},
                                      {RR_SUSPEND_REQ, AS_LLM_PROCESS, LLM_SUSPEND_REQ},
                                      {RR_TEST_MODE_REQ, AS_MAC_PROCESS, RAG_TEST_MODE_REQ}};

// Upward operations by receiver.
struct UpRow {
  t_OperationType op;
  t_ProcessName to;
};
constexpr UpRow kUp[] = {{RR_ACT_CNF, AS_MMM_PROCESS},      {RR_ACT_IND, AS_MMM_PROCESS},
                         {RR_ACT_REJ, AS_MMM_PROCESS},      {RR_OP_9E23, AS_MMM_PROCESS},
                         {RR_GET_HPLMN_CNF, AS_MMM_PROCESS}, {RR_GET_HPLMN_REJ, AS_MMM_PROCESS},
                         {RR_GET_PLMN_CNF, AS_MMM_PROCESS}, {RR_GET_PLMN_REJ, AS_MMM_PROCESS},
                         {RR_PAGING_IND, AS_MMM_PROCESS},   {RR_CLASS_CNF, AS_MMM_PROCESS},
                         {RR_ABORT_CNF, AS_CMM_PROCESS},    {RR_ABORT_IND, AS_CMM_PROCESS},
                         {RR_SYNC_IND, AS_CMM_PROCESS},     {RR_CIPH_IND, AS_CMM_PROCESS}};

// The packet-domain data request becomes LLC management's unit data (or trigger) request.
u8 packet_data_request(u8* m) {
  const t_ProcessName from = t_ProcessName(header(m)->s_Transmitter & 0xFF);
  const u16 pdu = get16(m + 12);
  if (pdu == 0) {
    u8* t = new_message(LLM_TRIGGER_REQ_LENGTH, from, AS_LLM_PROCESS, LLM_TRIGGER_REQ);
    t[8] = m[16];
    RtkReleaseMemory(m);
    return send(t, AS_LLM_PROCESS);
  }
  const u16 trace = as03_01GetTraceLength(LLM_UNITDATA_REQ, pdu);
  u8* u = new_message(u16(LLM_UNITDATA_REQ_LENGTH + trace), from, AS_LLM_PROCESS, LLM_UNITDATA_REQ);
  put32(u + 8, get32(m + 8));  // the frame passes to LLM
  put16(u + 12, pdu);
  u[14] = m[16];  // service type as trigger cause
  u[15] = m[18];
  u[16] = m[19];
  as03_02TracePDU(u, pdu, m[14]);
  RtkReleaseMemory(m);
  return send(u, AS_LLM_PROCESS);
}

}  // namespace

u16 as03_01GetTraceLength(t_OperationType operation, u16 length) {
  switch (operation) {
    case RR_ABORT_REQ: case RR_DATA_REQ: case RR_DATA_IND: case LLM_UNITDATA_IND: return length;
    case LLM_UNITDATA_REQ: return u16(length + 3);
    default: report(0x1E030102); return 0;
  }
}

void as03_02TracePDU(void* message, u16 length, u8 offset) {
  if (length == 0) return;
  u8* m = bytes(message);
  const t_OperationType op = header(m)->v_OperationType;
  u32 frameAt = 8;
  u32 traceAt = 0;
  u32 from = 0;  // offset into the PDU block
  u32 count = length;
  switch (op) {
    case LLM_UNITDATA_REQ: traceAt = 25; from = offset >= 3 ? u32(offset - 3) : 0; count = length + 3u; break;
    case RR_ABORT_REQ: traceAt = 15; break;
    case RR_DATA_REQ: traceAt = 22; break;
    case RR_DATA_IND:
      traceAt = 17;
      if (m[15] != 0) {
        from = offset >= 3 ? u32(offset - 3) : 0;
        count = length + 3u;
      }
      break;
    default: report(0x1E030202); return;
  }
  const u8* pdu = static_cast<const u8*>(bus_ptr(get32(m + frameAt)));
  if (pdu == nullptr) return;
  // The copy never passes the end of the message's block.
  const u32 room = header(m)->v_Length > traceAt ? header(m)->v_Length - traceAt : 0;
  std::memcpy(m + traceAt, pdu + from, count < room ? count : room);
}

u8 as01_04sendMsgNASToAS(t_ProcessName transmitter, t_OperationType operation, void* message) {
  u8* m = bytes(message);
  t_MsgHeader* h = header(m);
  h->s_Transmitter = transmitter;
  h->v_OperationType = operation;
  bool known = false;
  for (const LengthRow& row : kLengths) {
    if (row.op != operation) continue;
    known = true;
    u16 length = row.length;
    if (operation == RR_DATA_REQ || operation == RR_ABORT_REQ) length = u16(length + get16(m + 12));
    h->v_Length = length;
  }
  if (!known) {
    report(0x1E010400u + (operation & 0xFF));
    report(0x1E010400u + (operation >> 8));
  }
  return as01_01sendFilledMsgNASToAS(m);
}

u8 as01_01sendFilledMsgNASToAS(void* message) {
  u8* m = bytes(message);
  const t_OperationType op = header(m)->v_OperationType;
  switch (op) {
    case RR_DATA_REQ:
      if (m[20] == 2) return drop(m, 0x1E010101);
      if (m[20] == 1) return packet_data_request(m);
      as03_02TracePDU(m, get16(m + 12), 0);
      return send(m, AS_RR_PROCESS);
    case RR_ABORT_REQ:
      as03_02TracePDU(m, get16(m + 12), 0);
      return send(m, AS_RR_PROCESS);
    case RR_NEW_PS_PARAM_REQ: {
      const t_ProcessName from = t_ProcessName(header(m)->s_Transmitter & 0xFF);
      u8* a = new_message(LLM_ASSIGN_REQ_LENGTH, from, AS_LLM_PROCESS, LLM_ASSIGN_REQ);
      std::memcpy(a + 8, m + 8, 8);
      put32(a + 16, get32(m + 24));
      a[20] = m[33];
      a[21] = m[34];
      a[22] = m[35];
      send(a, AS_LLM_PROCESS);
      return send(m, AS_RR_PROCESS);
    }
    default:
      break;
  }
  for (const Readdress& r : kReaddressed) {
    if (r.from != op) continue;
    header(m)->v_OperationType = r.op;
    return send(m, r.to);
  }
  for (const t_OperationType to_rr : kToRr) {
    if (to_rr == op) return send(m, AS_RR_PROCESS);
  }
  return drop(m, 0x1E010102);
}

u8 as01_03sendMsgASToNAS(t_OperationType operation, void* message) {
  header(message)->s_Transmitter = AS_RR_PROCESS;
  header(message)->v_OperationType = operation;
  return as01_02sendFilledMsgASToNAS(message);
}

u8 as01_02sendFilledMsgASToNAS(void* message) {
  u8* m = bytes(message);
  const t_OperationType op = header(m)->v_OperationType;
  for (const UpRow& row : kUp) {
    if (row.op == op) return send(m, row.to);
  }
  switch (op) {
    case RR_DATA_IND:
      m[15] = 0;
      as03_02TracePDU(m, get16(m + 12), 0);
      return send(m, AS_CMM_PROCESS);
    case RR_RELEASE_IND:
      return send(m, m[10] != 0 ? AS_MMM_PROCESS : AS_CMM_PROCESS);
    case LLM_SUSPEND_CNF:
      header(m)->v_OperationType = RR_SUSPEND_CNF;
      header(m)->s_Transmitter = AS_LLM_PROCESS;
      return send(m, AS_GMM_PROCESS);
    case LLM_UNITDATA_IND: {
      const u16 pdu = get16(m + 16);
      u8* d = new_message(u16(20 + pdu), AS_LLM_PROCESS, AS_GMM_PROCESS, RR_DATA_IND);
      put32(d + 8, get32(m + 12));
      put16(d + 12, pdu);
      d[14] = m[18];
      d[15] = 1;
      d[16] = m[20];
      // The trace: the PDU from 3 octets before its offset, its length + 3 octets, as far
      // as the message has room.
      const u8* frame = static_cast<const u8*>(bus_ptr(get32(m + 12)));
      if (frame != nullptr && pdu != 0) {
        const u32 from = m[18] >= 3 ? u32(m[18] - 3) : 0;
        const u32 room = u32(20 + pdu) - 17;
        std::memcpy(d + 17, frame + from, pdu + 3u < room ? pdu + 3u : room);
      }
      RtkReleaseMemory(m);
      return send(d, AS_GMM_PROCESS);
    }
    case LLM_STATUS_IND: {
      u8* r = new_message(12, AS_LLM_PROCESS, AS_GMM_PROCESS, RR_RELEASE_IND);
      r[8] = m[8];
      r[9] = 1;
      r[10] = 1;
      r[11] = 1;
      RtkReleaseMemory(m);
      return send(r, AS_GMM_PROCESS);
    }
    case RR_PCCCH_PACKET_PAGING_IND: {
      u8* p = new_message(12, AS_RLD_PROCESS, AS_MMM_PROCESS, RR_PAGING_IND);
      p[8] = m[8];
      p[9] = 1;
      RtkReleaseMemory(m);
      return send(p, AS_MMM_PROCESS);
    }
    default:
      return drop(m, 0x1E010202);
  }
}
