// RR's lists of location areas, PLMNs and bands (see rrm62_lists.cpp).
#pragma once

#include "base/types.h"
#include "rrm_freqlist.h"

constexpr u8 RRM_FORBIDDEN_LAI = 15;
constexpr u8 RRM_BAND_IND_PLMNS = 20;
constexpr u8 RRM_PLMN_BA_LISTS = 10;
constexpr u16 RRM_BAND_IND_BLOCK = 0x1801;
constexpr u16 RRM_BAND_IND_BLOCK_SIZE = 104;

extern u8 a_rrm_ForbidenLaiList[RRM_FORBIDDEN_LAI][5];

typedef struct {
  u8 plmn[RRM_BAND_IND_PLMNS][3];   // a slot of three zero bytes is free and ends the search
  u8 bandInd[RRM_BAND_IND_PLMNS];   // 0: 512..810 are DCS 1800, 1: PCS 1900
  u8 next;                          // ring index of the slot written next
} T_rrm_PlmnBandIndList;
extern T_rrm_PlmnBandIndList s_rrm_PlmnBandIndList;

typedef struct {
  u8 plmn[3];       // first byte 0xFF: free
  u8 bit_map[86];   // one bit per carrier
} T_plmn_ba_list;
extern T_plmn_ba_list s_rrm_plmn_ba_list[RRM_PLMN_BA_LISTS];

// The bands the handset's radio supports (configuration bits), read at activation.
extern u8 v_rrm_BandCapability;

u8 rrm64_06ArfcnInWhichBand(T_radio_freq_no arfcn);
void rrm60_52InitSupportedFreqBand();
void rrm60_56InitPlmnBandIndList();
void rrm64_09UpdatePlmnBandIndList(const u8* plmn, u8 bandIndicator);
u8 rrm64_10SearchPlmnInPlmnBandIndList(const u8* plmn, u8* bandIndicator);
void rrm64_ClearPlmnBaLists();
u8 rrm64_98SearchPlmnInPlmnBaList(const u8* plmn);
void rrm64_99StorePlmnBaList(T_radio_freq_no arfcn, u8 index);
u8 rrm64_97SearchArfcnInPlmnBaList(T_radio_freq_no arfcn, u8 index);
