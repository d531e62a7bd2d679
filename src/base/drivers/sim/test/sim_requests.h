// The client's requests of the SIM path tests, built byte by byte as a client would.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "sim/sap.h"
#include "sim_testkit.h"
#include "supervisor/upv_files.h"

inline StMessage req_binary_read(u8 index) {
  return st_Request(MOBI_SAP_BINARY_READ_REQ, sizeof(t_sap_BinaryReadReq),
                    [index](u8* m) { reinterpret_cast<t_sap_BinaryReadReq*>(m)->v_IndexId = index; });
}

inline StMessage req_binary_update(u8 index, const std::vector<u8>& data) {
  return st_Request(MOBI_SAP_BINARY_UPDATE_REQ, sizeof(t_sap_BinaryUpdReq), [index, data](u8* m) {
    auto* r = reinterpret_cast<t_sap_BinaryUpdReq*>(m);
    r->v_IndexId = index;
    r->v_LengthData = static_cast<u16>(data.size());
    std::memcpy(r->a_BinaryData, data.data(), data.size());
  });
}

inline StMessage req_record_read(u8 index, u8 record) {
  return st_Request(MOBI_SAP_RECORD_READ_REQ, sizeof(t_sap_RecordReadReq), [index, record](u8* m) {
    auto* r = reinterpret_cast<t_sap_RecordReadReq*>(m);
    r->v_IndexId = index;
    r->v_RecordNumber = record;
  });
}

inline StMessage req_record_update(u8 index, u8 record, const std::vector<u8>& data) {
  return st_Request(MOBI_SAP_RECORD_UPDATE_REQ, sizeof(t_sap_RecordUpdReq), [index, record, data](u8* m) {
    auto* r = reinterpret_cast<t_sap_RecordUpdReq*>(m);
    r->v_IndexId = index;
    r->v_RecordNumber = record;
    r->v_LengthOfRecord = static_cast<u8>(data.size());
    std::memcpy(r->a_RecordData, data.data(), data.size());
  });
}

// A code as the client pads it: its digits, then FF.
inline std::vector<u8> code(const std::string& digits) {
  std::vector<u8> c(8, 0xFF);
  for (size_t i = 0; i < digits.size() && i < 8; ++i) c[i] = static_cast<u8>(digits[i]);
  return c;
}

// Verify (0x1428), enable (0x1440) or disable (0x1448): id then the code.
inline StMessage req_pin(t_OperationType op, u8 id, const std::string& pin) {
  return st_Request(op, sizeof(t_sap_PinVerifyReq), [id, pin](u8* m) {
    auto* r = reinterpret_cast<t_sap_PinVerifyReq*>(m);
    r->v_PinId = id;
    std::memcpy(r->a_PinCode, code(pin).data(), 8);
  });
}

inline StMessage req_pin_change(u8 id, const std::string& old_pin, const std::string& new_pin) {
  return st_Request(MOBI_SAP_PIN_CHANGE_REQ, sizeof(t_sap_PinChangeReq), [=](u8* m) {
    auto* r = reinterpret_cast<t_sap_PinChangeReq*>(m);
    r->v_PinId = id;
    std::memcpy(r->a_PinCode, code(old_pin).data(), 8);
    std::memcpy(r->a_NewPinCode, code(new_pin).data(), 8);
  });
}

inline StMessage req_pin_unblock(u8 id, const std::string& puk, const std::string& new_pin) {
  return st_Request(MOBI_SAP_PIN_UNBLOCK_REQ, sizeof(t_sap_PinUnblockReq), [=](u8* m) {
    auto* r = reinterpret_cast<t_sap_PinUnblockReq*>(m);
    r->v_PukId = id;
    std::memcpy(r->a_PukCode, code(puk).data(), 8);
    std::memcpy(r->a_PinCode, code(new_pin).data(), 8);
  });
}

inline StMessage req_run_gsm(const std::vector<u8>& rand) {
  return st_Request(MOBI_SAP_RUN_GSM_ALGO_REQ, sizeof(t_sap_RunGsmAlgoReq), [rand](u8* m) {
    auto* r = reinterpret_cast<t_sap_RunGsmAlgoReq*>(m);
    r->v_IndexId = 2;
    std::memcpy(r->a_SimRand, rand.data(), 16);
    r->v_ACRefNumber = 5;
    r->v_CipheringKeySequenceNumber = 3;
  });
}

// The error fields of an error variant (cause select, SW1, SW2).
struct ErrFields {
  u8 index, cause, sw1, sw2;
};
inline ErrFields err_of(const StMessage& m) { return ErrFields{m.byte(8), m.byte(9), m.byte(10), m.byte(11)}; }

inline StMessage req_enquire(u8 index) {
  return st_Request(MOBI_SAP_FILE_ENQUIRE_REQ, sizeof(t_sap_FileEnquireReq),
                    [index](u8* m) { reinterpret_cast<t_sap_FileEnquireReq*>(m)->v_IndexId = index; });
}

// What the SIM-access supervisor's initialisation leaves in the file table once CHV1 is
// verified: the card's phase, files reachable by their status, the card's service table
// recorded, and the status of each of `files` asked of the card (SAP records it).
inline void st_SupervisorKnowsTheCard(std::initializer_list<u8> files) {
  const StMessage phase = req_binary_read(UPV_IDX_PHASE);
  v_upv_SimPhase = phase.byte(12);
  v_upv_SimAccessRights.v_SimAccess = UPV_SIM_BY_STATUS;
  v_upv_SimAccessRights.v_Chv1Status = 1;
  const StMessage sst = req_binary_read(UPV_IDX_SST);
  upv1_6SmcSvcSetup(UPV_IDX_SST, sst.bytes.data() + 12, static_cast<u8>(sst.half(10)));
  for (u8 f : files) req_enquire(f);
}
