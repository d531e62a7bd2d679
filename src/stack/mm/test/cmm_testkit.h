// The circuit MM test kit: CMM on the kernel beside SAP and the SIM card model; RR (3), the
// MM coordinator (16), the call-manager router (25) and the network supervisor (48) are
// scripted doubles. The network's messages come as RR data indications; what CMM sends RR
// is read back. One test program includes it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cmm_internal.h"
#include "mm/cmm.h"
#include "platform/bus.h"
#include "simcard/sim_card.h"
#include "mm/guf_check.h"
#include "sim_requests.h"

namespace {

t_FsmCtx s_PROCESS_CMM_KIT;
constexpr t_ProcessName kRr = 3, kMmm = 16, kCmr = 25, kSpn = 48;
const std::vector<u8> kImsi = {0x09, 0x10, 0x10, 0x10, 0x32, 0x54, 0x76, 0x98};
const std::vector<u8> kLai = {0x00, 0xF1, 0x10, 0x01, 0x02};
// COMP128 version 1 as libosmocore computes it (osmo-auc-gen -2 -a COMP128v1) for this Ki
// and RAND.
const char* kKi = "000102030405060708090a0b0c0d0e0f";
const std::vector<u8> kRand = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                               0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
const std::vector<u8> kSres = {0xF5, 0x68, 0x84, 0x22};
const std::vector<u8> kKc = {0xC0, 0xDB, 0x4D, 0xAD, 0x86, 0x44, 0x5C, 0x00};

std::vector<std::vector<u8>> g_uplink;  // the layer-3 messages CMM sent, in order
bool g_allow = true;                    // the coordinator allows every procedure
u32 g_trace_overruns = 0;               // data requests whose trace copy passed their block

void script(const t_MsgHeader* h) {
  const u8* m = reinterpret_cast<const u8*>(h);
  const t_ProcessName to = t_ProcessName(h->s_Receiver & 0xFF);
  if (to == kRr && (h->v_OperationType == 0x9E18 || h->v_OperationType == 0x9E00)) {
    const u32 pdu = u32(m[8]) | u32(m[9]) << 8 | u32(m[10]) << 16 | u32(m[11]) << 24;
    const u16 n = u16(m[12] | m[13] << 8);
    if (pdu != 0 && pdu != 0xFFFFFFFF) {
      const u8* p = static_cast<const u8*>(bus_ptr(pdu));
      if (n != 0) g_uplink.emplace_back(p + m[14], p + m[14] + n);
      // The exchange copied the PDU behind the fields: the message's block holds it.
      const u32 trace_at = h->v_OperationType == 0x9E18 ? 22u : 15u;
      if (n != 0 && Rtk50_17GetMemorySize(const_cast<u8*>(m)) < trace_at + n) g_trace_overruns++;
      RtkReleaseMemory(bus_ptr(pdu));
    }
  } else if (to == kMmm && h->v_OperationType == 0x0E7B && g_allow) {
    kit_Post(kMmm, CMM_PROCESS, 0x0E7C, 8);
  }
}

void network(const std::vector<u8>& l3) {
  kit_Send(kRr, CMM_PROCESS, 0x9E1B, 16 + 8, [l3](u8* m) {
    u8* block = static_cast<u8*>(RtkGetMemory(u32(l3.size())));
    std::memcpy(block, l3.data(), l3.size());
    const u32 a = bus_addr(block);
    for (int i = 0; i < 4; ++i) m[8 + i] = u8(a >> (8 * i));
    m[12] = u8(l3.size());
    m[14] = 0;
  });
  kit_Run(200 * VTIME_NS_PER_MS);
}

void from_mmm(t_OperationType op, std::vector<u8> body) {
  kit_Send(kMmm, CMM_PROCESS, op, u32(8 + body.size()), [body](u8* m) { std::memcpy(m + 8, body.data(), body.size()); });
  kit_Run(200 * VTIME_NS_PER_MS);
}

void rr_release(u8 reason = 0) {
  kit_Send(kRr, CMM_PROCESS, 0x9E4B, 12, [reason](u8* m) {
    m[8] = reason;
    m[9] = 1;
  });
  kit_Run(200 * VTIME_NS_PER_MS);
}

// A process of task 9 (call control's task, below task 7) that checks a SETUP, has CMM check
// an MM INFORMATION in the middle (the send to task 7 pre-empts it) and then reads its own
// positions.
t_FsmCtx s_PROCESS_CC_KIT;
std::vector<u8> g_task9_positions;
const t_OperationDescriptor* task9_check(t_FsmObject*) {
  u8 setup[] = {0x03, 0x05, 0x04, 0x01, 0xA0, 0x1C, 0x02, 0xA1, 0x00, 0x5E, 0x02, 0x81, 0x21};
  guf2_30DecodeL3Msg(setup, sizeof setup);
  const std::vector<u8> info = {0x05, 0x32, 0x45, 0x03, 0x81, 0x41, 0x42};
  u8* block = static_cast<u8*>(RtkGetMemory(u32(info.size())));
  std::memcpy(block, info.data(), info.size());
  u8* m = static_cast<u8*>(RtkGetMemory(24));
  std::memset(m, 0, 24);
  reinterpret_cast<t_MsgHeader*>(m)->v_Length = 24;
  const u32 a = bus_addr(block);
  for (int i = 0; i < 4; ++i) m[8 + i] = u8(a >> (8 * i));
  m[12] = u8(info.size());
  Rtk05_2SendMsgToProcess(CC_PROCESS, CMM_PROCESS, 0x9E1B, m);
  // CMM has run its own check by now.
  g_task9_positions.clear();
  for (u8 slot : {GUF_CC_BC, GUF_CC_FACILITY, GUF_CC_CALLED_NUMBER, GUF_CC_CAUSE}) {
    g_task9_positions.push_back(guf2_6IEPosition(slot) ? guf2_State()->sdl_base_offset : 255);
  }
  return nullptr;
}
const t_OperationDescriptor s_cc_KitState[] = {RTK_FSM_ROW(task9_check, nullptr, 0x7E00), RTK_FSM_UNEXPECTED_ROW};
constexpr t_StateName a_cc_KitNames[] = {{s_cc_KitState, "s_cc_KitState"}};
const t_ProcessNames s_NAMES_CC_KIT = {"CC", a_cc_KitNames, {}, {}};
void init_task9() {
  s_PROCESS_CC_KIT = t_FsmCtx{};
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(CC_PROCESS, &instance);
}

void init_task7() {
  s_PROCESS_CMM_KIT = t_FsmCtx{};
  cmm44_00PowerOnInit();
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(CMM_PROCESS, &instance);
}

// Boots, has the coordinator send the init request with the SIM's data and an update request.
void start(u8 status = 1, std::vector<u8> stored_lai = {0x00, 0xF1, 0x10, 0xFF, 0xFE},
           std::vector<u8> tmsi = {0xFF, 0xFF, 0xFF, 0xFF}, u8 t3212 = 10, u8 att = 1) {
  g_uplink.clear();
  g_allow = true;
  StOptions o;
  o.card = st_Card(std::string("ki ") + kKi);
  o.doubles = {kRr, kMmm, kCmr, kSpn};
  o.tasks = {{7, 180, init_task7,
              {{{.p_FsmPointer = &s_PROCESS_CMM_KIT}, s_cmm_Null, RTK_PROCESS_FSM, CMM_PROCESS, &s_NAMES_CMM}}, {}},
             {9, 166, init_task9,
              {{{.p_FsmPointer = &s_PROCESS_CC_KIT}, s_cc_KitState, RTK_PROCESS_FSM, CC_PROCESS, &s_NAMES_CC_KIT}}, {}}};
  st_Boot(o);
  ASSERT_EQ(req_pin(MOBI_SAP_PIN_VERIFY_REQ, 1, "1234").op, MOBI_SAP_PIN_VERIFY_CNF);
  st_SupervisorKnowsTheCard({25, 26, 27, 28, 29, 38, 39, 54, 55, 57, 58, 59, 60});
  const auto pmg = g_kit_script;
  g_kit_script = [pmg](const t_MsgHeader* m) {
    if (pmg) pmg(m);
    script(m);
  };
  kit_ClearLog();
  kit_ClearDefenses();
  g_trace_overruns = 0;
  std::vector<u8> init(62, 0xFF);
  init[41 - 8 + 8] = 7;  // key sequence: none
  init[50 - 8] = u8(kImsi.size());
  std::memcpy(init.data() + 51 - 8, kImsi.data(), 8);
  std::memcpy(init.data() + 59 - 8, stored_lai.data(), 5);
  std::memcpy(init.data() + 64 - 8, tmsi.data(), 4);
  init[68 - 8] = status;
  from_mmm(0x0E68, init);
  std::vector<u8> upd = kLai;
  upd.insert(upd.end(), {1, att, t3212, 0, 0});
  from_mmm(0x0E90, upd);
}

std::vector<u8> lu_accept(bool tmsi) {
  std::vector<u8> m = {0x05, 0x02};
  m.insert(m.end(), kLai.begin(), kLai.end());
  if (tmsi) m.insert(m.end(), {0x17, 0x05, 0xF4, 0xCA, 0xFE, 0x00, 0x01});
  return m;
}

std::vector<u8> auth_request() {
  std::vector<u8> m = {0x05, 0x12, 0x01};
  m.insert(m.end(), kRand.begin(), kRand.end());
  return m;
}

[[maybe_unused]] std::vector<u8> last_of_type(u8 type) {
  for (auto it = g_uplink.rbegin(); it != g_uplink.rend(); ++it) {
    if (((*it)[1] & 0x3F) == type) return *it;
  }
  return {};
}

}  // namespace
