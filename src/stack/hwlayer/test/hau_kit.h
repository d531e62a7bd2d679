// For the tests of the audio handler HAU: the hardware layer started as for the audio
// device's tests, with HAU (task 41), the melody process (task 5) and the I2C handler
// (task 20) running for real, and doubles of the environment process (9), the accessory
// handler (10), the user interface (54), HECI (75, which answers register calls and keeps
// them) and the audio services' process GAUDIO (80, which receives HAU's answers).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "audio/gaudio.h"
#include "audio/gaudio_session.h"
#include "chip/csl_backend.h"
#include "chip/dsp_backend.h"
#include "devices/pmu.h"
#include "hwl_testkit.h"
#include "hwlayer/hau.h"
#include "hwlayer/hwlaud.h"
#include "hwlayer/mel.h"
#include "i2c/hi2c.h"
#include "pmu/heci.h"
#include "process_kit.h"
#include "startup/din_fatal.h"
#include "startup_kit.h"
#include "storage/param.h"

namespace hauk {

inline t_FsmCtx s_ctx_hau;
inline t_FsmCtx s_ctx_mel;
inline t_FsmCtx s_ctx_hi2c;
// HAU's trace texts since the boot.
inline std::vector<std::string> g_hau_trace;
inline void keep_trace(const char* source, const char* text) {
  if (std::string(source) == "HAU") g_hau_trace.emplace_back(text);
}
// The step lines of the trace from entry `from` on ("SwitchBaiPower: started", ...).
inline std::vector<std::string> Steps(size_t from = 0) {
  std::vector<std::string> out;
  for (size_t i = from; i < g_hau_trace.size(); ++i) {
    if (g_hau_trace[i].rfind("step ", 0) == 0) out.push_back(g_hau_trace[i].substr(5));
  }
  return out;
}
// Register writes seen by the HECI double: {register, value}.
inline std::vector<std::pair<u8, u8>> g_pmu_writes;

inline void heci_double(const t_MsgHeader* m) {
  if (m->v_OperationType == HECI_WRITE_REQ || m->v_OperationType == HECI_READ_REQ) {
    const auto* q = reinterpret_cast<const t_heci_RegisterReq*>(m);
    if (m->v_OperationType == HECI_WRITE_REQ) {
      for (u32 i = 0; i < q->v_Length; ++i) g_pmu_writes.emplace_back(static_cast<u8>(q->v_FirstRegister + i), q->p_Data[i]);
    }
    RtkSemProduce(q->v_Semaphore);
  } else if (m->v_OperationType == HECI_MODIFY_REQ) {
    RtkSemProduce(reinterpret_cast<const t_heci_ModifyReq*>(m)->v_Semaphore);
  }
}

// Boots; GAUDIO's start initialises HAU; true when HAU confirmed and nothing stopped.
inline bool Boot() {
  g_pmu_writes.clear();
  KitOptions o;
  o.frames = false;
  o.tasks = {
      {20, 228, [] { s_ctx_hi2c = t_FsmCtx{}; hi2c0_0InitProcess(); },
       {{{.p_FsmPointer = &s_ctx_hi2c}, s_hi2c_Idle, RTK_PROCESS_FSM, HI2C_PROCESS, &s_NAMES_HI2C}}, {}},
      {41, 195, [] { s_ctx_hau = t_FsmCtx{}; hau0_0InitProcess(); },
       {{{.p_FsmPointer = &s_ctx_hau}, s_hau_Init, RTK_PROCESS_FSM, HAU_PROCESS, &s_NAMES_HAU}}, {}},
      {5, 200, [] { s_ctx_mel = t_FsmCtx{}; hmel1_22InstanceMelody(); },
       {{{.p_FsmPointer = &s_ctx_mel}, s_mel_INIT, RTK_PROCESS_FSM, MEL_PROCESS, &s_NAMES_MEL}}, {}},
      {15, 150, nullptr, {}, {9, 10, 54, HECI_PROCESS, GAUDIO_PROCESS}},
  };
  o.responder = heci_double;
  o.before_tasks = [] {
    din3_SetFatalHardware(&k_din2_FatalHardware);
    dsp_model_set_faults(DspFaults{});
    s_hee_InitStatus.RadioSection = 1;
    pmg03_00SetDefaultValueInRam(HAU_PARAM_BLOCK >> 8);  // the audio parameters at their defaults
    sk_StartFrames();
  };
  kit_Boot(o);
  g_hau_trace.clear();
  machine_set_trace_sink(keep_trace);
  if (kit_Run(12 * VTIME_NS_PER_MS) != MACHINE_STOP_TIME) return false;
  // The environment's start request to both melody instances, as at power-on.
  for (u8 instance = 0; instance < 2; ++instance) {
    kit_Send(9, static_cast<t_ProcessIdentity>(instance << 8 | MEL_PROCESS), MEL_INIT_REQ, sizeof(t_MsgHeader));
  }
  kit_Call(GAUDIO_PROCESS, [] { gaudio1_0Init(); });
  if (kit_Run(20 * VTIME_NS_PER_MS) != MACHINE_STOP_TIME) return false;
  return kit_Count(GAUDIO_PROCESS, MOBI_HAU_INIT_CNF) == 1;
}

// Runs until GAUDIO has `n` more answers (confirms or errors) than `before`.
inline u32 Answers() {
  u32 n = 0;
  for (const KitMessage& m : g_kit_log) {
    if (static_cast<t_ProcessName>(m.to & 0xFF) == GAUDIO_PROCESS) ++n;
  }
  return n;
}
inline bool Settle(u32 before, u32 n = 1) {
  return kit_RunUntil([before, n] { return Answers() >= before + n; }, 2 * VTIME_NS_PER_S, VTIME_NS_PER_MS) &&
         kit_Run(30 * VTIME_NS_PER_MS) == MACHINE_STOP_TIME;
}
// The last answer GAUDIO received.
inline KitMessage Last() {
  for (auto it = g_kit_log.rbegin(); it != g_kit_log.rend(); ++it) {
    if (static_cast<t_ProcessName>(it->to & 0xFF) == GAUDIO_PROCESS) return *it;
  }
  return KitMessage{};
}

// Calls a session or path call as GAUDIO and waits for its answer.
inline KitMessage Do(const std::function<void()>& fn) {
  const u32 before = Answers();
  kit_Call(GAUDIO_PROCESS, fn);
  (void)Settle(before);
  return Last();
}

inline u32 Open(u8 type, u8 path, u8 mic = 1, u8 spk = 1, u8 kind = 1) {
  const t_gaudio_SessionDescriptor d{type, path, mic, spk, 7, 0, 0, kind};
  u32 id = 0;
  (void)Do([&] { (void)gaudio2_0OpenSession(&d, &id); });
  return id;
}
inline KitMessage Close(u32 id) {
  return Do([id] { (void)gaudio2_1CloseSession(id); });
}
inline KitMessage Organ(u8 organ) {
  return Do([organ] { (void)gaudio5_0ControlAudioPath(-1, &organ, GAUDIO_ORGAN_CHANGE, nullptr); });
}
inline KitMessage Volume(u8 left, u8 right) {
  return Do([left, right] { (void)gaudio5_2VolumeControl(-1, 1, left, right); });
}
// A request to HAU from GAUDIO with a byte after the header.
inline KitMessage Request(t_OperationType op, u8 value = 0) {
  const u32 before = Answers();
  kit_Send(GAUDIO_PROCESS, HAU_PROCESS, op, 12, [value](u8* msg) { msg[sizeof(t_MsgHeader)] = value; });
  (void)Settle(before);
  return Last();
}
// The error code of an MOBI_HAU_ERR answer (0 for another answer).
inline u32 ErrorOf(const KitMessage& m) { return m.op == MOBI_HAU_ERR ? m.word(sizeof(t_MsgHeader) + 4) : 0; }

}  // namespace hauk
