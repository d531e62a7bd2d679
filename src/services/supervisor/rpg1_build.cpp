// Building the routing tables from the configuration (see supervisor/rap.h): the stack set
// copied, the additional set merged into it, both broadcast tables sorted by operation
// for the binary searches of the routing.
#include "init/defense.h"
#include "supervisor/rap.h"

t_rap_ProcessToBroadcastTo a_rap_ProcessesToBroadcastTo[RAP_MAX_PROCESSES];
u8 v_rap_NbRegisteredAppli = 0;
t_rap_ParallelBroadcastedMessage a_rap_ParallelBroadcastedMessages[RAP_MAX_PARALLEL + 1];
u8 v_rap_NbParallelBroadcastedMessages = 0;
t_rap_MergedSequentialBroadcastedMessage a_rap_SequentialBroadcastedMessages[RAP_MAX_SEQUENTIAL + 1];
u8 v_rap_NbSequentialBroadcastedMessages = 0;
t_OperationType a_rap_CnfBroadcastedAsInd[RAP_MAX_CNF];
u8 v_rap_NbBroadcastedCnf = 0;

namespace {

constexpr t_OperationType kEndOp = 0xFFFF;
constexpr u8 kIndication = 3;

bool indication(t_OperationType op) { return (op & 7) == kIndication; }
void fatal(u32 code) { din3_0GeneralDefense(DIN_FATAL, code, 0, 0); }

s32 find_parallel(t_OperationType op) {
  for (u32 i = 0; i < v_rap_NbParallelBroadcastedMessages; ++i) {
    if (a_rap_ParallelBroadcastedMessages[i].v_OpType == op) return static_cast<s32>(i);
  }
  return -1;
}
s32 find_sequential(t_OperationType op) {
  for (u32 i = 0; i < v_rap_NbSequentialBroadcastedMessages; ++i) {
    if (a_rap_SequentialBroadcastedMessages[i].v_OpType == op) return static_cast<s32>(i);
  }
  return -1;
}

void build_parallel(const t_rap_Config& ps, const t_rap_AdditionalConfig& ctm) {
  u32 n = 0;
  for (u32 i = 0; i < ps.v_NbParallel && n < RAP_MAX_PARALLEL; ++i) {
    a_rap_ParallelBroadcastedMessages[n++] = {ps.p_Parallel[i].v_Registration, ps.p_Parallel[i].v_OpType};
  }
  v_rap_NbParallelBroadcastedMessages = static_cast<u8>(n);
  for (u32 i = 0; i < ctm.v_NbParallel; ++i) {
    const t_rap_ConfigAdditional& e = ctm.p_Parallel[i];
    if (!indication(e.v_OpType)) fatal(RAP_ERR_BUILD_PARALLEL_KIND);
    const s32 at = find_parallel(e.v_OpType);
    if (e.v_Action == RAP_ACTION_ADD) {
      if (at >= 0) {
        a_rap_ParallelBroadcastedMessages[at].v_Registration |= e.v_Registration;
      } else if (v_rap_NbParallelBroadcastedMessages < RAP_MAX_PARALLEL) {
        a_rap_ParallelBroadcastedMessages[v_rap_NbParallelBroadcastedMessages++] = {e.v_Registration, e.v_OpType};
      } else {
        fatal(RAP_ERR_BUILD_PARALLEL_FULL);
      }
    } else if (e.v_Action == RAP_ACTION_REMOVE) {
      if (at >= 0) a_rap_ParallelBroadcastedMessages[at].v_Registration &= ~e.v_Registration;
    } else {
      fatal(RAP_ERR_BUILD_ACTION);
    }
  }
  if (ps.v_NbParallel > RAP_MAX_PARALLEL) fatal(RAP_ERR_BUILD_PARALLEL_FULL);
  a_rap_ParallelBroadcastedMessages[v_rap_NbParallelBroadcastedMessages] = {0, kEndOp};
}

void build_sequential(const t_rap_Config& ps, const t_rap_AdditionalConfig& ctm) {
  u32 n = 0;
  for (u32 i = 0; i < ps.v_NbSequential && n < RAP_MAX_SEQUENTIAL; ++i) {
    const t_rap_ConfigSequential& e = ps.p_Sequential[i];
    a_rap_SequentialBroadcastedMessages[n++] = {e.v_Registration, e.v_OpType, e.p_PriorityTable, nullptr};
  }
  v_rap_NbSequentialBroadcastedMessages = static_cast<u8>(n);
  for (u32 i = 0; i < ctm.v_NbSequential; ++i) {
    const t_rap_ConfigSequential& e = ctm.p_Sequential[i];
    if (!indication(e.v_OpType)) fatal(RAP_ERR_BUILD_SEQUENTIAL_KIND);
    const s32 at = find_sequential(e.v_OpType);
    if (at >= 0) {
      a_rap_SequentialBroadcastedMessages[at].v_Registration |= e.v_Registration;
      a_rap_SequentialBroadcastedMessages[at].p_PriorityTableCTM = e.p_PriorityTable;
    } else if (v_rap_NbSequentialBroadcastedMessages < RAP_MAX_SEQUENTIAL) {
      a_rap_SequentialBroadcastedMessages[v_rap_NbSequentialBroadcastedMessages++] = {e.v_Registration, e.v_OpType,
                                                                                      nullptr, e.p_PriorityTable};
    } else {
      fatal(RAP_ERR_BUILD_SEQUENTIAL_FULL);
    }
  }
  if (ps.v_NbSequential > RAP_MAX_SEQUENTIAL) fatal(RAP_ERR_BUILD_SEQUENTIAL_FULL);
  a_rap_SequentialBroadcastedMessages[v_rap_NbSequentialBroadcastedMessages] = {0, kEndOp, nullptr, nullptr};
}

template <class T>
void append(T* table, u32 max, u8* count, const T* rows, u32 n, u32 full_code) {
  for (u32 i = 0; i < n; ++i) {
    if (*count >= max) {
      fatal(full_code);
      return;
    }
    table[(*count)++] = rows[i];
  }
}

}  // namespace

void rpg1_100BuildTables() {
  const t_rap_Config& ps = ar_rap_PS_Config;
  const t_rap_AdditionalConfig& ctm = ar_rap_CTM_Config;
  build_parallel(ps, ctm);
  build_sequential(ps, ctm);
  v_rap_NbBroadcastedCnf = 0;
  append(a_rap_CnfBroadcastedAsInd, RAP_MAX_CNF, &v_rap_NbBroadcastedCnf, ps.p_Cnf, ps.v_NbCnf, RAP_ERR_BUILD_CNF_FULL);
  append(a_rap_CnfBroadcastedAsInd, RAP_MAX_CNF, &v_rap_NbBroadcastedCnf, ctm.p_Cnf, ctm.v_NbCnf, RAP_ERR_BUILD_CNF_FULL);
  v_rap_NbRegisteredAppli = 0;
  append(a_rap_ProcessesToBroadcastTo, RAP_MAX_PROCESSES, &v_rap_NbRegisteredAppli, ps.p_Processes, ps.v_NbProcesses,
         RAP_ERR_BUILD_PROCESSES_FULL);
  append(a_rap_ProcessesToBroadcastTo, RAP_MAX_PROCESSES, &v_rap_NbRegisteredAppli, ctm.p_Processes,
         ctm.v_NbProcesses, RAP_ERR_BUILD_PROCESSES_FULL);
}

void rap1_08SortRoutingTables() {
  const u32 np = v_rap_NbParallelBroadcastedMessages;
  for (u32 i = 0; i + 1 < np; ++i) {
    for (u32 j = 0; j + 1 < np - i; ++j) {
      auto& a = a_rap_ParallelBroadcastedMessages[j];
      auto& b = a_rap_ParallelBroadcastedMessages[j + 1];
      if (a.v_OpType > b.v_OpType) std::swap(a, b);
    }
  }
  const u32 ns = v_rap_NbSequentialBroadcastedMessages;
  for (u32 i = 0; i + 1 < ns; ++i) {
    for (u32 j = 0; j + 1 < ns - i; ++j) {
      auto& a = a_rap_SequentialBroadcastedMessages[j];
      auto& b = a_rap_SequentialBroadcastedMessages[j + 1];
      if (a.v_OpType > b.v_OpType) std::swap(a, b);
    }
  }
}

void rap1_07Init() {
  rpg1_100BuildTables();
  rap1_08SortRoutingTables();
  for (u32 i = 0; i < v_rap_NbSequentialBroadcastedMessages; ++i) {
    const t_OperationType op = a_rap_SequentialBroadcastedMessages[i].v_OpType;
    if (rap1_09FindIndexOfOpTypeInParallelTable(op) != v_rap_NbParallelBroadcastedMessages) fatal(RAP_ERR_BUILD_IN_BOTH);
  }
}

void rap1_7Init() { rap1_07Init(); }
