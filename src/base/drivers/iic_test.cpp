// The I2C bus driver on the board's bus 0: conditions on the wires, short transfers,
// errors and the bus release. Runs in the power kit's client task (its chains are plain
// request blocks; the error callback is the test's own).
#include <gtest/gtest.h>

#include <cstring>

#include "chip/iic_backend.h"
#include "devices/pmu.h"
#include "drivers/iic.h"
#include "power_testkit.h"

namespace {

std::vector<t_kidError> g_errors;
t_kidError test_on_error(t_kidDevType, t_kidDevInst, t_kidError e) {
  g_errors.push_back(e);
  return KID_ST_ABORTED;
}

t_kidIORB make(u8 addr, u8 dir, u8* data, s32 len) {
  t_kidIORB b;
  std::memset(static_cast<void*>(&b), 0, sizeof b);
  b.ucAddr = addr;
  b.ucDirection = dir;
  b.pucDataStart = data;
  b.slLen = len;
  b.ucDmaCfgIdx = KID_NONE;
  b.ucDmaChannelID = KID_NONE;
  return b;
}

std::vector<std::string> wire() { return iic_model_wire(0); }

void boot() {
  pk_Boot();
  g_errors.clear();
  kit_Call(9, [] { kid3_04Ioctl(IIC, 0, IIC_CTRL_SET_ERROR_CALLBACK, reinterpret_cast<t_kidArg>(test_on_error)); });
  iic_model_clear_wire(0);
}

}  // namespace

TEST(IicDriver, WriteThenReadInOneChainUsesARepeatedStartAndOneStop) {
  boot();
  pmu_model_set_reg(0x21, 0x5A);
  u8 reg = 0x21;
  u8 got = 0;
  t_kidIORB w = make(0x12, IIC_DIR_WRITE_NO_STOP, &reg, 1);
  t_kidIORB r = make(0x12, IIC_DIR_READ, &got, 1);
  w.ptIORBChain = &r;
  kit_Call(9, [&] { EXPECT_EQ(kid3_03Write(IIC, 0, &w), KID_OK); });
  kit_Run(5 * VTIME_NS_PER_MS);
  EXPECT_EQ(wire(), (std::vector<std::string>{"S", "A12", "W21", "Sr", "A13", "R5A", "P"}));
  EXPECT_EQ(got, 0x5A);
  EXPECT_EQ(w.tErrorStatus, KID_OK);
  EXPECT_EQ(r.tErrorStatus, KID_OK);
  EXPECT_TRUE(g_errors.empty());
}

TEST(IicDriver, ZeroByteWriteAndOneByteReadFinish) {
  boot();
  pmu_model_set_reg(0, 0x33);
  u8 got = 0;
  u8 reg = 0;
  t_kidIORB probe = make(0x12, IIC_DIR_WRITE, nullptr, 0);
  t_kidIORB select = make(0x12, IIC_DIR_WRITE, &reg, 1);
  t_kidIORB r = make(0x12, IIC_DIR_READ, &got, 1);
  kit_Call(9, [&] {
    kid3_03Write(IIC, 0, &probe);
    kid3_03Write(IIC, 0, &select);
    kid3_02Read(IIC, 0, &r);
  });
  kit_Run(5 * VTIME_NS_PER_MS);
  EXPECT_EQ(wire(), (std::vector<std::string>{"S", "A12", "P", "S", "A12", "W00", "P", "S", "A13", "R33", "P"}));
  EXPECT_EQ(probe.tErrorStatus, KID_OK);
  EXPECT_EQ(r.tErrorStatus, KID_OK);
  EXPECT_EQ(got, 0x33);
}

TEST(IicDriver, SilentDeviceGivesError13AndTheNextChainRuns) {
  boot();
  u8 data[2] = {1, 2};
  t_kidIORB lost = make(0x40, IIC_DIR_WRITE, data, 2);
  t_kidIORB next = make(0x12, IIC_DIR_WRITE, data, 2);
  kit_Call(9, [&] {
    kid3_03Write(IIC, 0, &lost);
    kid3_03Write(IIC, 0, &next);
  });
  kit_Run(5 * VTIME_NS_PER_MS);
  EXPECT_EQ(g_errors, (std::vector<t_kidError>{IIC_ERR_NO_ACK}));
  EXPECT_EQ(lost.tErrorStatus, KID_ST_ABORTED);
  EXPECT_EQ(next.tErrorStatus, KID_OK);
  EXPECT_EQ(wire(), (std::vector<std::string>{"S", "N40", "P", "S", "A12", "W01", "W02", "P"}));
}

TEST(IicDriver, WriteLongerThanTheQueueIsRefilledAtEachRequest) {
  boot();
  u8 data[20];
  data[0] = 30;  // register 30 onwards
  for (u8 i = 1; i < 20; ++i) data[i] = i;
  t_kidIORB w = make(0x12, IIC_DIR_WRITE, data, 20);
  kit_Call(9, [&] { kid3_03Write(IIC, 0, &w); });
  kit_Run(5 * VTIME_NS_PER_MS);
  EXPECT_EQ(w.tErrorStatus, KID_OK);
  for (u8 i = 1; i < 20; ++i) EXPECT_EQ(pmu_model_reg(30 + i - 1), i) << "register " << 30 + i - 1;
}

TEST(IicDriver, DeviceHoldingTheDataLineIsFreedByNineClockPulses) {
  boot();
  iic_model_hold_sda(0);
  u8 data[2] = {5, 6};
  t_kidIORB stuck = make(0x12, IIC_DIR_WRITE, data, 2);
  kit_Call(9, [&] { kid3_03Write(IIC, 0, &stuck); });
  kit_Run(5 * VTIME_NS_PER_MS);
  EXPECT_EQ(g_errors, (std::vector<t_kidError>{IIC_ERR_ARBITRATION}));
  EXPECT_TRUE(iic_model_sda_held(0));
  kit_Call(9, [] { IIC1_99_Release_IIC(); });
  EXPECT_GE(iic_model_gpio_pulses(0), 9u);
  EXPECT_FALSE(iic_model_sda_held(0));
  t_kidIORB again = make(0x12, IIC_DIR_WRITE, data, 2);
  kit_Call(9, [&] { kid3_03Write(IIC, 0, &again); });
  kit_Run(5 * VTIME_NS_PER_MS);
  EXPECT_EQ(again.tErrorStatus, KID_OK);
  EXPECT_EQ(pmu_model_reg(5), 6);
}

TEST(IicDriver, PolledAccessReachesThePowerChipWithoutInterrupts) {
  boot();
  u8 value = 0x77;
  u8 back = 0;
  kit_Call(9, [&] {
    hi2c3_12WriteByPolling(42, &value);
    hi2c3_13ReadByPolling(42, &back);
  });
  EXPECT_EQ(pmu_model_reg(42), 0x77);
  EXPECT_EQ(back, 0x77);
}

// Speeds: only 100 and 400 kbit/s; the counts of the current clock's row; the speed read
// back from the counts.
TEST(IicDriver, SpeedTable) {
  boot();
  struct Case {
    u32 kbits;
    t_kidIoctlResult result;
    s32 read_back;
  };
  const Case cases[] = {{200, 72, 400}, {100, KID_OK, 100}, {400, KID_OK, 400}, {0, 72, 400}};
  for (const Case& c : cases) {
    t_kidIoctlResult r = 0;
    s32 back = 0;
    kit_Call(9, [&] {
      r = kid3_04Ioctl(IIC, 0, IIC_CTRL_SET_SPEED, c.kbits);
      back = static_cast<s32>(static_cast<intptr_t>(kid3_04Ioctl(IIC, 0, IIC_CTRL_GET_SPEED, 0)));
    });
    EXPECT_EQ(r, c.result) << c.kbits;
    EXPECT_EQ(back, c.read_back) << c.kbits;
  }
  t_kidIoctlResult other = 0;
  kit_Call(9, [&] { other = kid3_04Ioctl(IIC, 0, 2, 0); });
  EXPECT_EQ(other, KID_ERR_NOT_SUPPORTED);
}
