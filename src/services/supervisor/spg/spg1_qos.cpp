// Conversions of quality-of-service profiles between the attribute sets of the releases
// (see spg/spg_qos.h).
#include <array>

#include "init/defense.h"
#include "spg/spg_qos.h"

namespace {

// Peak throughput classes 1 to 9 as maximum bit rates (8 kbit/s to 2048 kbit/s).
constexpr std::array<u8, 9> ar_spg_PeakToBitRate = {8, 16, 32, 64, 72, 88, 120, 135, 151};

// The lowest bit-rate coding of each peak throughput class from 2 on; below the first: 1.
constexpr std::array<u8, 8> ar_spg_BitRateClassFloor = {16, 32, 64, 72, 88, 120, 135, 151};

u8 peak_class(u8 rate) {
  u8 cls = 1;
  for (u8 floor : ar_spg_BitRateClassFloor) {
    if (rate >= floor) ++cls;
  }
  return cls;
}

}  // namespace

void spg1_209DetermineQosR99fromR9798(const t_spg_Qos* source, t_spg_Qos* d) {
  *d = *source;
  const u8 delay = source->v_DelayClass;
  if (delay == 4) d->v_TrafficClass = 4;
  if (delay >= 1 && delay <= 3) {
    d->v_TrafficClass = 3;
    d->v_TrafficHandling = delay;
  }
  const u8 reliability = source->v_ReliabilityClass;
  if (reliability == 1 || reliability == 2) d->v_SduErrorRatio = 6;
  if (reliability == 3) d->v_SduErrorRatio = 4;
  if (reliability == 4 || reliability == 5) d->v_SduErrorRatio = 3;
  if (reliability >= 1 && reliability <= 4) {
    d->v_ResidualBer = 7;
    d->v_DelivErrorSdu = 3;
  }
  if (reliability == 5) {
    d->v_ResidualBer = 4;
    d->v_DelivErrorSdu = 2;
  }
  const u8 peak = source->v_PeakThroughput;
  if (peak >= 1 && peak <= 9) {
    d->v_MaxUpBitRate = ar_spg_PeakToBitRate[peak - 1u];
    d->v_MaxDwBitRate = ar_spg_PeakToBitRate[peak - 1u];
  }
  d->v_DelivOrder = 0;
  d->v_MaxSduSize = 150;  // 1500 octets
}

void spg1_210DetermineQosR9798fromR99(const t_spg_Qos* source, t_spg_Qos* d) {
  *d = *source;
  const u8 traffic = source->v_TrafficClass;
  const u8 priority = source->v_TrafficHandling;
  if (traffic == 1 || traffic == 2 || (traffic == 3 && priority == 1)) {
    d->v_DelayClass = 1;
  } else if (traffic == 3 && (priority == 2 || priority == 3)) {
    d->v_DelayClass = priority;
  } else if (traffic == 4) {
    d->v_DelayClass = 4;
  } else if (traffic != 0 || priority != 0) {
    din3_0GeneralDefense(DIN_NON_FATAL, SPG_ERR_QOS_TRAFFIC, 0, 0);
    d->v_DelayClass = 0;
  }
  const u8 ratio = source->v_SduErrorRatio;
  if (ratio == 4) {
    d->v_ReliabilityClass = 3;
  } else if (ratio == 5 || ratio == 6) {
    d->v_ReliabilityClass = 2;
  } else if (ratio != 0 && source->v_ResidualBer != 0) {
    d->v_ReliabilityClass = source->v_ResidualBer < 7 ? 5 : 4;
  }
  const u8 rate = source->v_MaxUpBitRate > source->v_MaxDwBitRate ? source->v_MaxUpBitRate : source->v_MaxDwBitRate;
  d->v_PeakThroughput = peak_class(rate);
  d->v_PrecedenceClass = 0;
  d->v_MeanThroughput = SPG_MEAN_BEST_EFFORT;
}
