#include "spm_testkit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "sms/sms_store.h"
#include "storage/param.h"
#include "supervisor/upv.h"

namespace {

t_FsmCtx s_PROCESS_SPM_KIT;

std::string line_of(const char* path, u8 record, u32 size, const std::vector<u8>& data) {
  std::vector<u8> r(size, 0xFF);
  std::memcpy(r.data(), data.data(), data.size() < size ? data.size() : size);
  return std::string("record ") + path + " " + std::to_string(record) + " " + sk_ToHex(r) + "\n";
}

}  // namespace

std::vector<u8> sk_Hex(const std::string& s) {
  std::vector<u8> out;
  for (size_t i = 0; i + 1 < s.size() + 1; i += 3) out.push_back(static_cast<u8>(std::stoul(s.substr(i, 2), nullptr, 16)));
  return out;
}

std::string sk_ToHex(const std::vector<u8>& v) {
  std::string s;
  char b[4];
  for (u8 x : v) {
    std::snprintf(b, sizeof b, "%02X ", x);
    s += b;
  }
  if (!s.empty()) s.pop_back();
  return s;
}

std::vector<u8> sk_Deliver(u8 pid, u8 dcs, const std::string& ud, u8 fo, const std::string& oa) {
  std::vector<u8> v = sk_Hex("03 91 94 71");
  v.push_back(fo);
  for (u8 b : sk_Hex(oa)) v.push_back(b);
  v.push_back(pid);
  v.push_back(dcs);
  for (u8 b : sk_Hex("52 10 10 00 00 00 00")) v.push_back(b);
  for (u8 b : sk_Hex(ud)) v.push_back(b);
  return v;
}

std::string sk_RecordLine(u8 record, u8 status, const std::vector<u8>& pdu) {
  std::vector<u8> r{status};
  r.insert(r.end(), pdu.begin(), pdu.end());
  return line_of("3F00/7F10/6F3C", record, 176, r);
}

std::string sk_SmsrLine(u8 record, const std::vector<u8>& data) { return line_of("3F00/7F10/6F47", record, 30, data); }

std::string sk_SmspLine(u8 record, const std::vector<u8>& data) {
  return line_of("3F00/7F10/6F42", record, SK_SMSP_ALPHA + 28u, data);
}

void sk_Start(const CardSetup& s) {
  StOptions o;
  o.doubles = {SK_CMR, SK_AT, SK_WNET};
  std::string card =
      "ef 3F00/7F10/6F3C linear record=176x3 read=chv1 update=" + s.sms_update + " name=SMS\n"
      "ef 3F00/7F10/6F47 linear record=30x3 read=chv1 update=chv1 name=SMSR\n"
      "ef 3F00/7F10/6F42 linear record=40x3 read=chv1 update=chv1 name=SMSP\n"
      "ef 3F00/7F10/6F43 transparent size=2 read=chv1 update=chv1 name=SMSS\n"
      "data 3F00/7F10/6F43 FE FF\n"
      "ef 3F00/7F20/6F11 transparent size=2 read=chv1 update=chv1 name=VMWI\n"
      "data 3F00/7F20/6F11 " + s.vmwi + "\n";
  if (s.pp_download) {
    card += "ef 3F00/7F20/6F38 transparent size=7 read=chv1 update=adm name=SST\n"
            "data 3F00/7F20/6F38 FF 3F FF 0F 0C 00 0C\n";
  } else if (s.status_reports) {
    card += "ef 3F00/7F20/6F38 transparent size=9 read=chv1 update=adm name=SST\n"
            "data 3F00/7F20/6F38 FF 3F FF 0F 0C 00 00 00 30\n";
  }
  if (s.sim_full) {
    for (u8 r = 1; r <= SK_RECORDS; ++r) card += sk_RecordLine(r, SPM_STATUS_READ, sk_Deliver(0x00, 0x00));
  }
  card += s.records;
  o.card = st_Card(card);
  o.task14 = {{{.p_FsmPointer = &s_PROCESS_SPM_KIT}, a_spm_InitWithoutSmsPpMt, RTK_PROCESS_FSM, SPM_PROCESS, &s_NAMES_SPM}};
  o.task14_init = [] {
    s_PROCESS_SPM_KIT = t_FsmCtx{};
    sms2_0InitStore();
    spm0_0InitProcess();
  };
  st_Boot(o);
  gv_SmsServiceReadInitEnd = 1;
  if (s.pp_download) hfd2_30ReadBlockNameInRamImage(0x0703)[0] |= 0x02;
  ASSERT_EQ(req_pin(MOBI_SAP_PIN_VERIFY_REQ, 1, "1234").op, MOBI_SAP_PIN_VERIFY_CNF);
  st_SupervisorKnowsTheCard({UPV_IDX_SMSS, UPV_IDX_SMS, UPV_IDX_SMSR, UPV_IDX_SMSP});
  // A CPHS phase 2 card: its voice-message-waiting file is there.
  const u8 cphs[] = {2, 0};
  upv1_6SmcSvcSetup(UPV_IDX_CPHS_INFO, cphs, sizeof cphs);
  req_enquire(SK_VMWI);
  kit_Send(ST_ACC, SPM_PROCESS, SPV_LIST_INFO_IND, 24, [](u8* m) {
    const u8 info[] = {3, UPV_IDX_SMS, SK_RECORDS, 176, UPV_IDX_SMSR, SK_RECORDS, 30,
                       UPV_IDX_SMSP, SK_SMSP_RECORDS, SK_SMSP_ALPHA + 28};
    std::memcpy(m + 12, info, sizeof info);
  });
  const t_OperationType starts[] = {SPV_SMS_START_INIT_SMSS_REQ, SPV_SMS_START_INIT_SMS_REQ, SPV_SMS_START_INIT_SMSR_REQ,
                                    SPV_SMS_START_INIT_VMWI_REQ, SPV_SMS_START_INIT_SMSP_REQ};
  const u8 ids[] = {SPM_INIT_ID_SMSS, SPM_INIT_ID_SMS, SPM_INIT_ID_SMSR, SPM_INIT_ID_VMWI, SPM_INIT_ID_SMSP};
  for (u32 i = 0; i < 5; ++i) {
    const u8 id = ids[i];
    kit_Send(ST_ACC, SPM_PROCESS, starts[i], 16, [id](u8* m) {
      m[12] = id;
      m[13] = 1;
    });
  }
  ASSERT_TRUE(st_RunUntil([] { return st_Count(ST_ACC, SPV_START_INIT_CNF) == 5; }));
  std::vector<u8> answered;
  for (const StMessage& m : st_Received(ST_ACC, SPV_START_INIT_CNF)) answered.push_back(m.byte(12));
  EXPECT_EQ(answered, std::vector<u8>(ids, ids + 5));
  EXPECT_EQ(st_Count(ST_ACC, SPV_START_INIT_ERR), 0u);
  if (!s.keep_log) kit_ClearLog();
}

void sk_Receive(const std::vector<u8>& rp_user_data) {
  kit_Send(SK_CMR, SPM_PROCESS, T_CAPI_SMS_RECEIVE_IND, sizeof(T_capi_sms_ReceiveInd), [rp_user_data](u8* m) {
    auto* ind = reinterpret_cast<T_capi_sms_ReceiveInd*>(m);
    ind->v_BearerService = 0;
    ind->a_CmMessage[0] = static_cast<u8>(rp_user_data.size());
    std::memcpy(ind->a_CmMessage + 1, rp_user_data.data(), rp_user_data.size());
  });
}

std::vector<u8> sk_BinaryOnCard(u8 index) {
  const StMessage m = req_binary_read(index);
  return m.body(12, m.half(10));
}

std::vector<u8> sk_StatusesOnCard(u8 index, u8 records) {
  std::vector<u8> out;
  for (u8 r = 1; r <= records; ++r) out.push_back(req_record_read(index, r).byte(11));
  return out;
}
