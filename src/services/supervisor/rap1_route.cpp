// Application message routing (see supervisor/rap.h): point to point, parallel broadcast,
// sequential broadcast by priority, confirms copied as indications, and the subscriptions.
#include <cstring>

#include "init/defense.h"
#include "init/din_status.h"
#include "supervisor/rap.h"

namespace {

constexpr u8 kConfirm = 1;
constexpr u8 kIndication = 3;
constexpr u32 kFactoryTestMode = 0x10000000;  // bit 28 of the start-up status

u8 kind(t_OperationType op) { return op & 7; }
t_OperationType as_indication(t_OperationType op) { return static_cast<t_OperationType>((op & ~7u) | kIndication); }
t_ProcessIdentity identity(t_ProcessName process, t_ProcessInstance instance) {
  return static_cast<t_ProcessIdentity>(process | (instance << 8));
}
void report(u32 code) { din3_0GeneralDefense(DIN_NON_FATAL, code, 0, 0); }

bool registered(u32 mask, u8 position) { return (mask & (1u << position)) != 0; }
bool broadcasting_on(u8 position) {
  return (a_rap_ProcessesToBroadcastTo[position].v_BroadcastActivation & RAP_BROADCAST_OFF) == 0;
}

// The receiver of a message addressed to a process: its stub when it is registered.
t_ProcessIdentity addressee(t_ProcessName process, t_ProcessInstance instance) {
  const u8 at = rap1_04SearchProcessApp(process);
  if (at != RAP_NOT_FOUND) return identity(a_rap_ProcessesToBroadcastTo[at].v_ProcessStub, instance);
  return identity(process, instance);
}

// One routing: the caller's block goes out first, every later message is a fresh copy of
// the private copy taken at the start.
struct t_rap_Routing {
  void* p_Caller;       // null once sent or released
  const void* p_Copy;   // the private copy
  u16 v_Length;
  t_ProcessIdentity v_Transmitter;
  u8 v_Sent;
};

void send(t_rap_Routing& r, t_ProcessIdentity to, t_OperationType op) {
  // A subscriber the image does not hold is passed over (sending to it is a kernel fault).
  if (Rtk05_16RealProcess(static_cast<t_ProcessName>(to & 0xFF)) == 0) return;
  void* block = r.p_Caller;
  if (block != nullptr) {
    r.p_Caller = nullptr;
  } else {
    block = RtkGetMemory(r.v_Length);
    std::memcpy(block, r.p_Copy, r.v_Length);
  }
  if (Rtk05_2SendMsgToProcess(r.v_Transmitter, to, op, block) == RTK_OK) {
    ++r.v_Sent;
  } else {
    RtkReleaseMemory(block);
  }
}

// The next registered process by priority that may receive operation `index`'s indication.
t_ProcessName next_receiver(u8 index, u8 from_priority, u8* position) {
  const t_rap_MergedSequentialBroadcastedMessage& e = a_rap_SequentialBroadcastedMessages[index];
  u8 priority = from_priority;
  for (;;) {
    u8 next = 0;
    const t_ProcessName p = rpg1_101FindNextPriorityProcess(index, priority, &next);
    if (p == RAP_NO_PROCESS) return RAP_NO_PROCESS;
    const u8 at = rap1_04SearchProcessApp(p);
    if (at != RAP_NOT_FOUND && registered(e.v_Registration, at) && broadcasting_on(at)) {
      *position = at;
      return p;
    }
    priority = next;
  }
}

u8 priority_in(const t_rap_PrioritiesForSequentialBroadcast* list, t_ProcessName process) {
  u8 best = 0;
  for (const t_rap_PrioritiesForSequentialBroadcast* r = list; r != nullptr && r->v_ProcessApp != RAP_NO_PROCESS; ++r) {
    if (r->v_ProcessApp == process && r->v_Priority > best) best = r->v_Priority;
  }
  return best;
}

}  // namespace

// ---- helpers ----------------------------------------------------------------------------------------------
u8 rap1_04SearchProcessApp(t_ProcessName process) {
  if (process == RAP_NO_PROCESS) return RAP_NOT_FOUND;
  for (u8 i = 0; i < v_rap_NbRegisteredAppli; ++i) {
    if (a_rap_ProcessesToBroadcastTo[i].v_ProcessApp == process) return i;
  }
  return RAP_NOT_FOUND;
}

u8 rap1_05IsThisCnfToBeBroadcastedAsInd(t_OperationType op) {
  for (u8 i = 0; i < v_rap_NbBroadcastedCnf; ++i) {
    if (a_rap_CnfBroadcastedAsInd[i] == op) return i;
  }
  return RAP_NOT_FOUND;
}

template <class T>
static u8 binary_search(const T* table, u8 count, t_OperationType op) {
  u32 lo = 0, hi = count;
  while (lo < hi) {
    const u32 mid = (lo + hi) / 2;
    if (table[mid].v_OpType == op) return static_cast<u8>(mid);
    if (table[mid].v_OpType < op) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return count;
}

u8 rap1_09FindIndexOfOpTypeInParallelTable(t_OperationType op) {
  return binary_search(a_rap_ParallelBroadcastedMessages, v_rap_NbParallelBroadcastedMessages, op);
}
u8 rap1_10FindIndexOfOpTypeInSequentialTable(t_OperationType op) {
  return binary_search(a_rap_SequentialBroadcastedMessages, v_rap_NbSequentialBroadcastedMessages, op);
}

t_ProcessName rpg1_101FindNextPriorityProcess(u8 index, u8 current, u8* priority) {
  const t_rap_MergedSequentialBroadcastedMessage& e = a_rap_SequentialBroadcastedMessages[index];
  t_ProcessName found = RAP_NO_PROCESS;
  u8 best = 0;
  for (const t_rap_PrioritiesForSequentialBroadcast* list : {e.p_PriorityTablePS, e.p_PriorityTableCTM}) {
    for (const t_rap_PrioritiesForSequentialBroadcast* r = list; r != nullptr && r->v_ProcessApp != RAP_NO_PROCESS; ++r) {
      if (r->v_Priority > current && (found == RAP_NO_PROCESS || r->v_Priority < best)) {
        found = r->v_ProcessApp;
        best = r->v_Priority;
      }
    }
  }
  *priority = best;
  return found;
}

u8 rpg1_102FindPriorityOfProcess(u8 index, t_ProcessName process) {
  const t_rap_MergedSequentialBroadcastedMessage& e = a_rap_SequentialBroadcastedMessages[index];
  const u8 ps = priority_in(e.p_PriorityTablePS, process);
  const u8 ctm = priority_in(e.p_PriorityTableCTM, process);
  return ps > ctm ? ps : ctm;
}
u8 rpp0_4FindPriorityOfProcess(u8 index, t_ProcessName process) { return rpg1_102FindPriorityOfProcess(index, process); }

void rpp0_1RegisterOnMsg(u32* registration, u8 position) { *registration |= 1u << position; }
void rpp0_2DeregisterOnMsg(u32* registration, u8 position) { *registration &= ~(1u << position); }
u8 rpp0_5IsProcessToAvoid(t_ProcessName) { return 0; }

// ---- routing ----------------------------------------------------------------------------------------------
u8 rap1_01SendAppiMessage(t_ProcessName tx_process, t_ProcessInstance tx_instance, t_ProcessName rx_process,
                          t_ProcessInstance rx_instance, t_OperationType operation, void* message) {
  const auto* header = static_cast<const t_MsgHeader*>(message);
  const u16 length = header->v_Length;
  void* copy = RtkGetMemory(length);
  std::memcpy(copy, message, length);
  t_rap_Routing r{message, copy, length, identity(tx_process, tx_instance), 0};

  t_OperationType op = operation;
  bool cnf_broadcast = false;
  t_ProcessName skipped = RAP_NO_PROCESS;
  // 1. A confirm that the others hear as an indication goes to its addressee first.
  if (kind(op) == kConfirm && rap1_05IsThisCnfToBeBroadcastedAsInd(op) != RAP_NOT_FOUND) {
    send(r, addressee(rx_process, rx_instance), op);
    op = as_indication(op);
    skipped = rx_process;
    cnf_broadcast = true;
  }
  // 2. Parallel: every subscriber at once.
  const u8 parallel = kind(op) == kIndication ? rap1_09FindIndexOfOpTypeInParallelTable(op) : v_rap_NbParallelBroadcastedMessages;
  const bool in_parallel = parallel != v_rap_NbParallelBroadcastedMessages;
  if (in_parallel) {
    const u32 mask = a_rap_ParallelBroadcastedMessages[parallel].v_Registration;
    for (u8 at = 0; at < v_rap_NbRegisteredAppli; ++at) {
      const t_rap_ProcessToBroadcastTo& p = a_rap_ProcessesToBroadcastTo[at];
      if (!registered(mask, at) || !broadcasting_on(at) || p.v_ProcessApp == skipped) continue;
      send(r, identity(p.v_ProcessStub, 0), op);
    }
  }
  // 3. Sequential: the registered process of the highest priority alone.
  const u8 sequential = kind(op) == kIndication ? rap1_10FindIndexOfOpTypeInSequentialTable(op)
                                                : v_rap_NbSequentialBroadcastedMessages;
  const bool in_sequential = sequential != v_rap_NbSequentialBroadcastedMessages;
  if (in_sequential && r.v_Sent == 0) {
    u8 at = 0;
    if (next_receiver(sequential, 0, &at) != RAP_NO_PROCESS) {
      send(r, identity(a_rap_ProcessesToBroadcastTo[at].v_ProcessStub, 0), op);
    }
  }
  // 4. Anything else goes to its addressee.
  if (!cnf_broadcast && !in_parallel && !in_sequential) send(r, addressee(rx_process, rx_instance), op);
  // 5. A confirm copied as an indication that no table routes.
  if (cnf_broadcast && !in_parallel && !in_sequential) report(RAP_ERR_CNF_IND_NOT_ROUTED);
  // 6. What nobody took is released, and the private copy always.
  if (r.p_Caller != nullptr) RtkReleaseMemory(r.p_Caller);
  RtkReleaseMemory(copy);
  return r.v_Sent;
}

u8 rap1_02SendAppiMessageToNextProcess(t_ProcessName process, t_OperationType operation, const void* message) {
  if (kind(operation) != kIndication) {
    report(RAP_ERR_NEXT_NOT_INDICATION);
    report((static_cast<u32>(operation) << 16) | process);
    return 0;
  }
  const u8 index = rap1_10FindIndexOfOpTypeInSequentialTable(operation);
  if (index == v_rap_NbSequentialBroadcastedMessages) {
    report(RAP_ERR_NEXT_NOT_SEQUENTIAL);
    return 0;
  }
  const u8 mine = rpg1_102FindPriorityOfProcess(index, process);
  if (mine == 0) return 0;
  u8 at = 0;
  if (next_receiver(index, mine, &at) == RAP_NO_PROCESS) return 0;
  auto* block = const_cast<void*>(message);
  RtkLinkMemory(block);
  const t_ProcessIdentity transmitter = static_cast<const t_MsgHeader*>(message)->s_Transmitter;
  if (Rtk05_2SendMsgToProcess(transmitter, identity(a_rap_ProcessesToBroadcastTo[at].v_ProcessStub, 0), operation,
                              block) != RTK_OK) {
    RtkReleaseMemory(block);
    return 0;
  }
  return 1;
}

// ---- subscriptions -------------------------------------------------------------------------------------------
namespace {

// One request of process position `at`; false when refused (reported).
bool apply(u8 at, t_ProcessName process, t_OperationType op, u8 value, u8 number) {
  const u32 which = (static_cast<u32>(op) << 16) | number;
  if (kind(op) != kIndication) {
    report(RAP_ERR_REG_NOT_INDICATION);
    report(which);
    return false;
  }
  const u8 p = rap1_09FindIndexOfOpTypeInParallelTable(op);
  const u8 s = rap1_10FindIndexOfOpTypeInSequentialTable(op);
  const bool in_p = p != v_rap_NbParallelBroadcastedMessages;
  const bool in_s = s != v_rap_NbSequentialBroadcastedMessages;
  if (!in_p && !in_s) {
    report(RAP_ERR_REG_NOT_ROUTED);
    report(which);
    return false;
  }
  if (value == 1) {
    if (in_p) rpp0_1RegisterOnMsg(&a_rap_ParallelBroadcastedMessages[p].v_Registration, at);
    if (in_s) {
      if (rpp0_4FindPriorityOfProcess(s, process) == 0) {
        report(RAP_ERR_REG_NO_PRIORITY);
        report(RAP_ERR_REG_UNKNOWN_PROCESS | process);
        return false;
      }
      rpp0_1RegisterOnMsg(&a_rap_SequentialBroadcastedMessages[s].v_Registration, at);
    }
    return true;
  }
  if (value == 0) {
    if (in_p) rpp0_2DeregisterOnMsg(&a_rap_ParallelBroadcastedMessages[p].v_Registration, at);
    if (in_s) rpp0_2DeregisterOnMsg(&a_rap_SequentialBroadcastedMessages[s].v_Registration, at);
    return true;
  }
  report(RAP_ERR_REG_BAD_VALUE);
  report(RAP_ERR_REG_UNKNOWN_PROCESS | value);
  return false;
}

}  // namespace

u8 rap1_03RegisterForMsg(t_ProcessName process, t_OperationType operation, const t_Reg_desc* requests, u8 count,
                         u8 mode) {
  RtkSemConsume(RAP_SEMAPHORE);
  u8 result = 1;
  const u8 at = rap1_04SearchProcessApp(process);
  if (at == RAP_NOT_FOUND) {
    if ((s_din_InitStatus & kFactoryTestMode) == 0) {
      report(RAP_ERR_REG_UNKNOWN_PROCESS);
      report((static_cast<u32>(operation) << 16) | process);
    }
    result = 0;
  } else {
    switch (mode) {
      case RAP_UNSUBSCRIBE:
      case RAP_SUBSCRIBE:
        result = apply(at, process, operation, mode, 0) ? 1 : 0;
        break;
      case RAP_APPLY_LIST:
        for (u8 i = 0; i < count && result != 0; ++i) {
          if (!apply(at, process, requests[i].v_OpType, requests[i].v_RegValue, i)) result = 0;
        }
        break;
      case RAP_BROADCAST_SWITCH_OFF:
        a_rap_ProcessesToBroadcastTo[at].v_BroadcastActivation |= RAP_BROADCAST_OFF;
        break;
      case RAP_BROADCAST_SWITCH_ON:
        a_rap_ProcessesToBroadcastTo[at].v_BroadcastActivation &= static_cast<u8>(~RAP_BROADCAST_OFF);
        break;
      default:
        report(RAP_ERR_REG_BAD_MODE);
        report(RAP_ERR_REG_UNKNOWN_PROCESS | mode);
        result = 0;
        break;
    }
  }
  RtkSemProduce(RAP_SEMAPHORE);
  return result;
}
