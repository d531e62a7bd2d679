// Fuzz entry of the system information decoders, the paging check and the checks of the RR
// messages on a dedicated channel: any bytes as a 23-octet block of each type RR reads
// (stored for the serving cell and for a neighbour, changed and unchanged), as SI2quater
// instances, as rest octets of any length, as a paging request, and as an RR message of
// each dedicated-channel type (stored when accepted). Each block is copied into an allocation of exactly its size, so a read
// past it is caught by AddressSanitizer. RR's process frame around the decoders is
// replaced by the small stand-ins below (no kernel: reports and traces are dropped).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "init/defense.h"
#include "trace/trace.h"
#include "storage/param.h"
#include "rrm_access.h"
#include "rrm_cells.h"
#include "rrm_dedicated.h"
#include "rrm_frame.h"
#include "rrm_l1req.h"
#include "rrm_lists.h"
#include "rrm_states.h"
#include "rrm_sysinfo.h"

// ---- stand-ins of the process frame ------------------------------------------------------------
T_rrm_flags s_rrm_Flags;
u8 v_rrm_AccessAllowed;
u8 v_rrm_TestSim;
u8 v_rrm_CcchConf, v_rrm_BsAgBlksRes, v_rrm_BaPaMfrms;
T_ms_identity v_rrm_MsIdentity;
u8 v_rrm_EmPowReqMinTim, v_rrm_EmPowReqLowTim, v_rrm_EmPowReqMedTim, v_rrm_EmPowReqMaxTim;
void din3_0GeneralDefense(u8, u32, u32, u32) {}
void rrm_Defense(u32) {}
void rrm51_09StartTimer(u8) {}
const t_hee_BlockName* pmg_BlockEntry(t_hee_BlockNameId) { return nullptr; }
u8* hfd2_30ReadBlockNameInRamImage(t_hee_BlockNameId) { return nullptr; }
u8* hfd2_31SaveBlockNameInRamImage(t_hee_BlockNameId, const u8*) { return nullptr; }
u32 tra1_3trace(u8, const char*, ...) { return 0; }
const t_OperationDescriptor* rrm_CurrentState() { return nullptr; }
const t_OperationDescriptor s_rrm_Cch[1] = {};
// The dedicated-channel checks' neighbours: codecs and algorithms by the selector, the
// messages they would send dropped.
t_MsgHeader* p_rrm_OutFsmMsgPtr;
t_MsgHeader* p_rrm_InFsmMsgPtr;
T_assign_data s_rrm_Assign;
u8 s_rrm_NMR[17];
u8 v_rrm_RrCause;
u8 v_rrm_EncryptKeySequence;
u8 v_rrm_PSI_1_13_RECEIPT;
u8 g_fuzz_caps;
bool guf5_17IsCodecSupported(u8 flags) { return (g_fuzz_caps & flags) != 0; }
u8 lint02_17GetA5AlgoSupport(u8 n) { return n != 2 && ((g_fuzz_caps >> 5) & 1) != 0 ? 1 : 0; }
u16 rrm50_01AllocMsgBuffer(u16 size) { return size; }
u16 rrm50_02AllocMsgBufferNoExtraHeader(u16 size) { return size; }
void rrm51_04PutMessageBuffer(u16, t_OperationType) {}
u8 as01_03sendMsgASToNAS(t_OperationType, void*) { return 0; }
u16 as03_01GetTraceLength(t_OperationType, u16 length) { return length; }
void* RtkGetMemory(u32) { return nullptr; }
u32 bus_addr(const void*) { return 0; }
u8 guf5_1ReadImei(u8* buffer, u8) { return buffer[0] = 0; }
void lint01_21MsClassmark2(u8* out4) { std::memset(out4, 0, 4); }
u8 lint01_22MsClassmark3(u8*, u8) { return 0; }
void tra_RegisterHiddenBodies(const t_tra_HiddenBody*, u32) {}

namespace {

constexpr u8 kTypes[] = {RRM_SI1, RRM_SI2, RRM_SI2BIS, RRM_SI2TER, RRM_SI2QUATER, RRM_SI3, RRM_SI4, RRM_SI7, RRM_SI8};
constexpr u8 kConfigs[] = {RRM_CFG_EGSM, RRM_CFG_MULTI | RRM_CFG_EGSM | RRM_CFG_DCS, RRM_CFG_DCS};

std::vector<u8> exact(const u8* data, size_t size) { return std::vector<u8>(data, data + size); }

void reset(u8 selector) {
  v_rrm_ConfigFreqBand = kConfigs[selector % 3];
  v_rrm_CampedStatus = (selector >> 2) % 3;
  v_rrm_MaxNumberOfNeighbors = RRM_MAX_NEIGHBOURS;
  rrm60_22Init();
  rrm57_InitSysinfo();
  for (u16 a : {10, 20}) {
    T_cell_info* c = rrm60_30SearchCellInList(a);
    rrm60_23InitCell(c);
    c->bcch_arfcn = a;
    c->rx_level = 30;
  }
  p_rrm_CampedCellPtr = rrm60_FindCell(10);
  const u8 plmn[3] = {0x00, 0xF1, 0x10};
  std::memcpy(s_rrm_SelectedPlmn, plmn, 3);
  v_rrm_MsIdentity.imsi_length = u8(selector % 9);
  v_rrm_MsIdentity.tmsi = 0x01020304;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const u8 selector = data[0];
  reset(selector);
  data += 1;
  size -= 1;
  // Blocks of 23 octets: each taken as every type, for the serving cell and a neighbour.
  for (size_t at = 0; at + RRM_SI_BLOCK <= size; at += RRM_SI_BLOCK) {
    for (u8 type : kTypes) {
      std::vector<u8> block = exact(data + at, RRM_SI_BLOCK);
      block[1] = 0x06;
      block[2] = type;
      for (u8 serving : {u8(1), u8(0)}) {
        std::vector<u8> copy = block;
        rrm57_09StoreSysinfo(serving, u8(2 + (selector & 1)), u8(at / RRM_SI_BLOCK % 8), copy.data(),
                             serving == 1 ? 10 : 20);
      }
    }
    std::vector<u8> page = exact(data + at, RRM_SI_BLOCK);
    for (u8 type : {RRM_PAGING_1, RRM_PAGING_2, RRM_PAGING_3}) {
      page[1] = 0x06;
      page[2] = type;
      std::vector<u8> copy = page;
      (void)rrm56_30OurPaging(copy.data());
    }
  }
  // Rest octets of any length, exactly allocated.
  const u8 count = u8(size > 20 ? 20 : size);
  std::vector<u8> rest = exact(data, count);
  T_cell_info cell{};
  rrm60_23InitCell(&cell);
  for (u8 type : {RRM_SI3, RRM_SI4, RRM_SI7, RRM_SI8}) (void)rrm57_32DecodeSiRestOctets(rest.data(), &cell, type, count);
  // The same bytes as an RR message of each dedicated-channel type, exactly allocated.
  g_fuzz_caps = selector;
  s_rrm_Flags.ciphering_mode = (selector >> 6) & 1;
  s_rrm_Flags.ciph_cmd_received = (selector >> 7) & 1;
  v_rrm_EncryptKeySequence = u8(selector & 7);
  for (u8 type : {RRM_MT_ASSIGNMENT_COMMAND, RRM_MT_HANDOVER_COMMAND, RRM_MT_FREQUENCY_REDEFINITION,
                  RRM_MT_CHANNEL_MODE_MODIFY, RRM_MT_CIPHERING_MODE_COMMAND, RRM_MT_CHANNEL_RELEASE,
                  RRM_MT_CLASSMARK_ENQUIRY, RRM_MT_RR_STATUS, RRM_MT_PHYSICAL_INFORMATION}) {
    if (size < 2) break;
    std::vector<u8> msg = exact(data, size);
    msg[0] = 0x06;
    msg[1] = type;
    if (rrm56_27DcchCheck(msg.data(), u16(msg.size())) == 0) continue;
    if (type == RRM_MT_ASSIGNMENT_COMMAND) rrm56_32SaveAssCmdMessage(msg.data(), u16(msg.size()));
    if (type == RRM_MT_CHANNEL_MODE_MODIFY) rrm56_33SaveChnModeModifyMessage(msg.data(), u16(msg.size()));
    if (s_rrm_Assign.ma.rf_chan_cnt > 64) std::abort();
  }
  if (v_rrm_ReceivedSysinfoFlags.v_SI2QuaterNumRcv > RRM_SI2Q_INSTANCES) std::abort();
  if (v_rrm_BaLength > 33) std::abort();
  return 0;
}
