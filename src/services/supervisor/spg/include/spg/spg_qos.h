// Quality-of-service profiles of packet-data contexts: the attribute codings of the
// session-management messages, and the conversion between the release 97/98 attributes
// (delay, reliability, peak throughput, precedence, mean throughput) and the release 99
// ones (traffic class, SDU and bit-rate attributes). Used by the packet-data supervisor,
// the session-management decoder and the AT server, in the caller's task; no state.
#pragma once

#include "base/types.h"

// 0 in any attribute: subscribed, or not given.
struct t_spg_Qos {
  u8 v_ReleaseVersion;  // 0 no profile; 2 and above: the release 99 attributes are present
  u8 v_DelayClass;
  u8 v_ReliabilityClass;
  u8 v_PeakThroughput;
  u8 v_PrecedenceClass;
  u8 v_MeanThroughput;  // 31 best effort
  u8 v_TrafficClass;    // 1 conversational, 2 streaming, 3 interactive, 4 background
  u8 v_DelivOrder;
  u8 v_DelivErrorSdu;
  u8 v_MaxSduSize;
  u8 v_MaxUpBitRate;
  u8 v_MaxDwBitRate;
  u8 v_ResidualBer;
  u8 v_SduErrorRatio;
  u8 v_TransferDelay;
  u8 v_TrafficHandling;
  u8 v_GuaranteedUpBitRate;
  u8 v_GuaranteedDwBitRate;
  u8 a_Reserved[2];  // the profile travels as 20 bytes
};
static_assert(sizeof(t_spg_Qos) == 20);

constexpr u8 SPG_MEAN_BEST_EFFORT = 31;
constexpr u32 SPG_ERR_QOS_TRAFFIC = 0xE401D200;  // a traffic class and priority without a delay class

// Copy the source, then derive the other release's attributes.
void spg1_209DetermineQosR99fromR9798(const t_spg_Qos* source, t_spg_Qos* destination);
void spg1_210DetermineQosR9798fromR99(const t_spg_Qos* source, t_spg_Qos* destination);
