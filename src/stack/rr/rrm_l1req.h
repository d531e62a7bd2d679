// RR's requests to layer 1 and the data they read: the band request list of the power
// campaigns, the CCCH description of the camped cell and the mobile's identities.
#pragma once

#include "base/types.h"

typedef struct {
  u8 List[4];       // band bytes of successive power requests; 0 ends them
  u8 index;         // the request being made
  u8 synchro_type;  // the campaign's kind
} T_rrm_FreqBandReq;
extern T_rrm_FreqBandReq v_rrm_FreqBandReq;
extern u8 v_rrm_PowerCampaignOccur;
extern u8 v_rrm_PageMode;
extern u8 v_rrm_CcchConf;      // CCCH_CONF as coded in SI3
extern u8 v_rrm_BsAgBlksRes;   // BS_AG_BLKS_RES
extern u8 v_rrm_BaPaMfrms;     // 0..7 for BS_PA_MFRMS 2..9

typedef struct {
  u8 imsi_length;
  u8 imsi[8];   // the IMSI element's contents without its length byte
  u32 tmsi, ptmsi, tlli, old_ptmsi, old_tlli;
} T_ms_identity;
extern T_ms_identity v_rrm_MsIdentity;

// The band request list of a campaign: 900 and 1800 first, 850 and 1900 next.
void rrm52_BuildBandRequestList(u8 kind);
void rrm52_18CrePowerReq(u8 kind);
void rrm52_42CreNextPowerReq(u8 synchroType);
u8 rrm52_37GetNbOfPageBlocks();
u16 rrm52_ImsiMod1000();
u16 rrm52_38GetTmpValueW1(u8 n);
// The paging block of PH_IDLE_REQ: multiframe, block in it and CCCH_CONF << 5 | CCCH_GROUP.
void rrm52_PagingIndexes(u8* noMulti51Pch, u8* idxBlocPch, u8* cchCnfGrp);
