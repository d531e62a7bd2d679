// MIS macros: its timers, the "+++" escape watch, the flow of the command-mode buffer and
// the overflow requests the PPP server calls from its own task.
//
// Escape watch, per port (v_Plus_State, v_EscSeqTickCount):
//
//   INIT --data less than 100 ticks after the last--> INIT (time updated, not examined)
//   INIT --data after a pause--> PLUS1 --'+'--> PLUS2 --'+'--> PLUS3 --'+'--> FINAL ('+' stays)
//   any state --another byte--> INIT (time recorded)
//   a chunk that ends in FINAL is an escape: INIT again
#include "mis_internal.h"
#include "trace/trace.h"

namespace {

u32 ticks_of_seconds(u32 seconds) { return seconds * 1000000u / 4615u / 2u + 1u; }

void overflow_request(u8 port, u8 control, u8 function) {
  if (port >= MIS_NB_PORTS || a_PortComEnv[port].v_ObjectType == MIS_OBJECT_FREE ||
      a_PortComEnv[port].v_ConnectionState != MIS_CONNECTION_OPEN) {
    tra1_3trace(MIS_PROCESS, "mis4_%uMacroOverflow: port %u refused", function, port);
    return;
  }
  const t_mis_PortCom& p = a_PortComEnv[port];
  auto* req = static_cast<t_mis_DataReq*>(mis_NewMessage(MIS_DATA_OFFSET));
  if (req == nullptr) return;
  req->v_ManTransactionId = p.v_ObjectType;
  req->v_ControlByte = control;
  req->v_Length = 0;
  req->v_ChannelNb = p.v_ChannelNb;
  mis_Send(p.v_DriverProcess, MIS_DRV_DATA_REQ, req);
}

}  // namespace

void mis4_3MacroStartTimer(t_OperationType timer, u32 seconds, u32 precision) {
  const u32 ticks = ticks_of_seconds(seconds);
  RtkStartTimer((static_cast<u32>(MIS_PROCESS) << 16) | timer, Rtk06_3DetermineTaskNumber(MIS_PROCESS), ticks, 0,
                precision < ticks ? precision : 0);
}

void mis4_StartTimerTicks(t_OperationType timer, u32 ticks) {
  RtkStartTimer((static_cast<u32>(MIS_PROCESS) << 16) | timer, Rtk06_3DetermineTaskNumber(MIS_PROCESS), ticks, 0, 0);
}

void mis4_4MacroStopTimer(t_OperationType timer) { RtkStopTimer((static_cast<u32>(MIS_PROCESS) << 16) | timer); }

u8 mis4_2MacroEscDetect(u8 port, const u8* data, u16 length) {
  t_mis_PortCom& p = a_PortComEnv[port];
  const u32 now = Rtk80_14GetTickCounterValue();
  if (p.v_Plus_State == MIS_PLUS_STATE_INIT) {
    if (now - p.v_EscSeqTickCount < MIS_ESCAPE_GUARD_TICKS) {
      p.v_EscSeqTickCount = now;
      return 0;
    }
    p.v_Plus_State = MIS_PLUS_STATE_PLUS1;
  }
  for (u16 i = 0; i < length; ++i) {
    if (data[i] == '+') {
      if (p.v_Plus_State < MIS_PLUS_STATE_FINAL) ++p.v_Plus_State;
    } else {
      p.v_Plus_State = MIS_PLUS_STATE_INIT;
      p.v_EscSeqTickCount = now;
    }
  }
  if (p.v_Plus_State != MIS_PLUS_STATE_FINAL) return 0;
  p.v_Plus_State = MIS_PLUS_STATE_INIT;
  tra1_3trace(MIS_PROCESS, "mis4_2MacroEscDetect: escape on port %u", port);
  return 1;
}

void mis4_CommandModeFlow(u8 port) {
  const t_mis_DataPathHooks* hooks = p_mis_DataPathHooks;
  if (hooks == nullptr || hooks->CommandModeFlowStopped == nullptr) return;
  t_mis_PortCom& p = a_PortComEnv[port];
  const bool stopped = hooks->CommandModeFlowStopped() != 0;
  if (stopped && p.v_RxFlowStopped == 0) {
    p.v_RxFlowStopped = 1;
    mis4_9MacroOverflowStart(port);
  } else if (!stopped && p.v_RxFlowStopped != 0) {
    p.v_RxFlowStopped = 0;
    mis4_10MacroOverflowEnd(port);
  }
}

void mis4_9MacroOverflowStart(u8 port) { overflow_request(port, MIS_CTRL_FLOW_STOP, 9); }

void mis4_10MacroOverflowEnd(u8 port) { overflow_request(port, MIS_CTRL_FLOW_GO, 10); }

void mis_SetDataPathHooks(const t_mis_DataPathHooks* hooks) {
  p_mis_DataPathHooks = hooks;
}
