// Test kit of the SMS supervisor on the kernel, beside SAP and the SIM card model: the
// SIM-access supervisor (a double, 37) gives the record counts and starts the SIM files'
// initialisations, the call-manager router (25), the SIM toolkit (57), the user interface
// (54), the AT server (56) and the browser's network process (62) are doubles whose
// messages are logged, and a client (42) sends the applications' requests. Card records
// are written by the test; what ends on the card is read back from it.
#pragma once

#include <string>
#include <vector>

#include "sim_requests.h"
#include "supervisor/spm.h"

constexpr t_ProcessName SK_CMR = SPM_CMR_PROCESS;
constexpr t_ProcessName SK_MMI = SPM_MMI_PROCESS;
constexpr t_ProcessName SK_AT = SPM_AT_PROCESS;
constexpr t_ProcessName SK_WNET = 62;
constexpr u8 SK_RECORDS = 3;      // EF-SMS and EF-SMSR records
constexpr u8 SK_SMSP_RECORDS = 3;
constexpr u8 SK_SMSP_ALPHA = 12;  // EF-SMSP alpha identifier length
constexpr u8 SK_VMWI = 51;        // EF-VMWI's index

std::vector<u8> sk_Hex(const std::string& s);
std::string sk_ToHex(const std::vector<u8>& v);
// Service centre +4917, then a DELIVER from +1234 (or `oa`) with the given first octet,
// PID, DCS, time stamp 2025-01-01 00:00:00 and raw user data (TP-UDL first).
std::vector<u8> sk_Deliver(u8 pid, u8 dcs, const std::string& ud = "02 C8 34", u8 fo = 0x04,
                           const std::string& oa = "04 81 21 43");
// A card line for EF-SMS record `record` (or another linear file's path): status, then the
// message, padded with 0xFF.
std::string sk_RecordLine(u8 record, u8 status, const std::vector<u8>& pdu);
std::string sk_SmsrLine(u8 record, const std::vector<u8>& data);
std::string sk_SmspLine(u8 record, const std::vector<u8>& data);

struct CardSetup {
  bool sim_full = false;
  std::string vmwi = "55 55";
  bool pp_download = false;
  bool status_reports = false;      // the SIM's service table offers EF-SMSR
  std::string sms_update = "chv1";  // EF-SMS's update condition
  std::string records;              // card lines of EF-SMS, EF-SMSR and EF-SMSP records
  bool keep_log = false;            // the initialisation's messages stay in the log
};

// Boots, verifies CHV1 and lets the SIM-access supervisor's double give the record counts
// and start EF-SMSS, EF-SMS, EF-SMSR, EF-VMWI and EF-SMSP.
void sk_Start(const CardSetup& s = CardSetup{});
// The network delivers RP user data (service centre and TPDU).
void sk_Receive(const std::vector<u8>& rp_user_data);
std::vector<u8> sk_BinaryOnCard(u8 index);
// The first byte of each EF-SMS (or `index`) record on the card.
std::vector<u8> sk_StatusesOnCard(u8 index = 11, u8 records = SK_RECORDS);
