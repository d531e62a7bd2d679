// Peer check with an outside program: samples sent by DMA through the sound serial
// interface, written by the sink as a WAV file, read back by sox (Debian's sox) as raw
// 16-bit samples and compared sample for sample, with the rate sox reads from the header.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "chip/iis_backend.h"
#include "drivers/csl_iis.h"
#include "drivers/intc.h"
#include "platform/bus.h"
#include "power_testkit.h"

namespace {

bool g_done = false;
t_kidError done(t_kidIORB*) {
  g_done = true;
  return KID_OK;
}
t_kidError on_error(t_kidDevType, t_kidDevInst, t_kidError) { return KID_ST_ABORTED; }

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
  pclose(p);
  return out;
}

}  // namespace

TEST(IisSoxPeer, SamplesReachTheWavFileSampleForSample) {
  if (std::system("command -v sox > /dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed (scripts/setup.sh)";
  pk_Boot(PkOptions{false});
  iis_model_clear_samples();
  constexpr u32 kCount = 1600;  // 0.2 s at 8 kHz
  constexpr u32 kFcs = 0;       // 8000 Hz
  auto* samples = static_cast<s16*>(arena_alloc(ARENA_HOST, kCount * 2, 16));
  for (u32 i = 0; i < kCount; ++i) samples[i] = static_cast<s16>((i * 7919) % 65536 - 32768);
  t_kidIORB b;
  std::memset(static_cast<void*>(&b), 0, sizeof b);
  b.pucDataStart = reinterpret_cast<u8*>(samples);
  b.slLen = kCount;
  b.ucMode = KID_MODE_DMA;
  b.ucDmaCfgIdx = KID_NONE;
  b.ucDmaChannelID = KID_NONE;
  b.pfnWhenDone = done;
  g_done = false;
  kit_Call(9, [&] {
    kid3_00Init(IIS, 0, nullptr);
    const t_kidSetRoutingServ r{IIS1_00DST, 3, 0, on_error, IIS1_05DMAProgress};
    kid3_04Ioctl(IIS, 0, 1, reinterpret_cast<t_kidArg>(&r));
    INTC1_04EnableIID(11);
    kid3_04Ioctl(IIS, 0, 4, kFcs);
    kid3_04Ioctl(IIS, 0, 7, 0);
    ASSERT_EQ(kid3_03Write(IIS, 0, &b), KID_OK);
  });
  ASSERT_TRUE(kit_RunUntil([] { return g_done; }, VTIME_NS_PER_S));
  kit_Run(10 * VTIME_NS_PER_MS);

  char dir[] = "/tmp/iis_sox_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string wav = std::string(dir) + "/out.wav";
  const std::string raw = std::string(dir) + "/out.raw";
  ASSERT_TRUE(iis_model_write_wav(wav));
  EXPECT_EQ(run("sox --i -r " + wav), "8000\n");
  EXPECT_EQ(run("sox --i -c " + wav), "1\n");
  ASSERT_EQ(std::system(("sox " + wav + " -t raw -e signed-integer -b 16 -L " + raw).c_str()), 0);
  std::ifstream in(raw, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), kCount * 2u);
  for (u32 i = 0; i < kCount; ++i) {
    const s16 v = static_cast<s16>(static_cast<u8>(bytes[2 * i]) | (static_cast<u8>(bytes[2 * i + 1]) << 8));
    ASSERT_EQ(v, samples[i]) << "sample " << i;
  }
  std::remove(wav.c_str());
  std::remove(raw.c_str());
  rmdir(dir);
}
