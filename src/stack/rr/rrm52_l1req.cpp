// RR's requests to layer 1 (process 0) on the circuit-switched side that the frame uses so
// far: the power campaign band by band and the camping request with its paging block.
#include <cstring>

#include "layer1/l1a.h"
#include "rrm_cells.h"
#include "rrm_frame.h"
#include "rrm_l1req.h"

T_rrm_FreqBandReq v_rrm_FreqBandReq;
u8 v_rrm_PowerCampaignOccur;
u8 v_rrm_PageMode;
u8 v_rrm_CcchConf;
u8 v_rrm_BsAgBlksRes;
u8 v_rrm_BaPaMfrms;
T_ms_identity v_rrm_MsIdentity;

namespace {

void send_power_req(u8 keep, u8 band) {
  rrm50_01AllocMsgBuffer(sizeof(Ph_PowerReq_t));
  auto* req = reinterpret_cast<Ph_PowerReq_t*>(rrm_Body(p_rrm_OutFsmMsgPtr));
  req->KeepSynchro = keep;
  req->FreqBand = band;
  req->NbPwrMeas = 0;
  v_rrm_PowerCampaignOccur = 1;
  rrm51_04PutMessageBuffer(L1_PROCESS, PH_POWER_REQ);
}

}  // namespace

void rrm52_BuildBandRequestList(u8 kind) {
  std::memset(&v_rrm_FreqBandReq, 0, sizeof v_rrm_FreqBandReq);
  v_rrm_FreqBandReq.synchro_type = kind;
  u8 first = 0;
  if ((v_rrm_ConfigFreqBand & RRM_CFG_PGSM) != 0) first |= L1_BAND_PGSM;
  if ((v_rrm_ConfigFreqBand & RRM_CFG_EGSM) != 0) first |= L1_BAND_EGSM;
  if ((v_rrm_ConfigFreqBand & RRM_CFG_DCS) != 0) first |= L1_BAND_DCS;
  u8 second = 0;
  if ((v_rrm_ConfigFreqBand & RRM_CFG_850) != 0) second |= L1_BAND_850;
  if ((v_rrm_ConfigFreqBand & RRM_CFG_PCS) != 0) second |= L1_BAND_PCS;
  // The second campaign's bands take the first place when no 900 or 1800 band is there.
  if (first != 0) {
    v_rrm_FreqBandReq.List[0] = first;
    v_rrm_FreqBandReq.List[1] = second;
  } else {
    v_rrm_FreqBandReq.List[0] = second;
  }
  v_rrm_FreqBandReq.index = 0;
}

void rrm52_18CrePowerReq(u8 kind) {
  if (v_rrm_PowerCampaignOccur != 0) return;  // nothing while a campaign runs
  s_rrm_Flags.power_ind_received = 0;
  v_rrm_searched_cells_850 = v_rrm_searched_cells_900 = v_rrm_searched_cells_1800 = v_rrm_searched_cells_1900 = 0;
  rrm52_BuildBandRequestList(kind);
  u8 band = v_rrm_FreqBandReq.List[0];
  if (band == 0) {
    rrm_Defense((v_rrm_ConfigFreqBand & RRM_CFG_MULTI) != 0 ? 0x0C341270 : 0x0C341272);
    band = 1;
  }
  if (kind == 0) {
    for (u16 i = 0; i < RRM_CELL_LIST_SIZE; ++i) rrm60_23InitCell(&a_rrm_CellList[i]);
    rrm51_41ResetAllPowerLevListSearchStatus(v_rrm_CampedStatus == 0 ? 2 : 6);
    v_rrm_CampedStatus = 0;
    s_rrm_Flags.low_priority_suitable = 0;
  }
  if (kind == 2 && v_rrm_PageMode == 2) return;  // no request under paging reorganisation
  send_power_req(kind, band);
}

void rrm52_42CreNextPowerReq(u8 synchroType) {
  send_power_req(synchroType, v_rrm_FreqBandReq.List[v_rrm_FreqBandReq.index & 3]);
}

u8 rrm52_37GetNbOfPageBlocks() {
  const u8 mfrms = u8(v_rrm_BaPaMfrms + 2);
  return v_rrm_CcchConf == 1 ? u8(mfrms * (3 - v_rrm_BsAgBlksRes)) : u8(mfrms * (9 - v_rrm_BsAgBlksRes));
}

u16 rrm52_ImsiMod1000() {
  // The IMSI's digits: digit 1 in the high nibble of byte 0, then two per byte, low nibble
  // first; with an even count the last high nibble is the filler 0xF.
  const u8 length = v_rrm_MsIdentity.imsi_length;
  if (length == 0 || length > sizeof v_rrm_MsIdentity.imsi || (v_rrm_MsIdentity.imsi[0] & 0x07) != 1) return 0;
  u8 digits[16];
  u8 n = 0;
  digits[n++] = u8(v_rrm_MsIdentity.imsi[0] >> 4);
  const bool odd = (v_rrm_MsIdentity.imsi[0] & 0x08) != 0;
  for (u8 i = 1; i < length; ++i) {
    digits[n++] = u8(v_rrm_MsIdentity.imsi[i] & 0x0F);
    if (i + 1 < length || odd) digits[n++] = u8(v_rrm_MsIdentity.imsi[i] >> 4);
  }
  u16 value = 0;
  for (u8 i = n >= 3 ? u8(n - 3) : 0; i < n; ++i) value = u16(value * 10 + (digits[i] % 10));
  return value;
}

u16 rrm52_38GetTmpValueW1(u8 n) {
  u8 chans = 1;
  switch (v_rrm_CcchConf) {
    case 0: case 1: chans = 1; break;
    case 2: chans = 2; break;
    case 4: chans = 3; break;
    case 6: chans = 4; break;
    default: rrm_Defense(0x0C342600); break;
  }
  return u16(rrm52_ImsiMod1000() % (chans * n));
}

void rrm52_PagingIndexes(u8* noMulti51Pch, u8* idxBlocPch, u8* cchCnfGrp) {
  const u8 n = rrm52_37GetNbOfPageBlocks();
  const u16 w = rrm52_38GetTmpValueW1(n);
  const u8 group = u8(w / n);
  const u8 paging = u8(w % n);
  const u8 perMultiframe = u8(n / (v_rrm_BaPaMfrms + 2));
  *noMulti51Pch = u8(paging / perMultiframe);
  *idxBlocPch = u8(paging % perMultiframe);
  *cchCnfGrp = u8((v_rrm_CcchConf << 5) | group);
}
