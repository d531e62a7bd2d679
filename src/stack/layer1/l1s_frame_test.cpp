// The frame number advances once per frame routine and wraps at the hyperframe.
#include "layer1/l1s.h"

#include <gtest/gtest.h>

#include "hwlayer/hwltra.h"

TEST(Layer1Frame, CountsFramesAndWrapsAtHyperframe) {
  // The routine's first run gives the hardware layer its call-back, which traces: the layer's
  // trace buffers are set up as the start-up sets them.
  hwltra_InitData();
  const u32 start = l1s9_43GetFn();
  for (u32 i = 0; i < 1000; ++i) l1s58_9TdmaInterrupt();
  EXPECT_EQ(l1s9_43GetFn(), (start + 1000) % L1S_HYPERFRAME);
  // Run up to the last frame of the hyperframe, then one more.
  while (l1s9_43GetFn() != L1S_HYPERFRAME - 1) l1s58_9TdmaInterrupt();
  l1s58_9TdmaInterrupt();
  EXPECT_EQ(l1s9_43GetFn(), 0u);
}
