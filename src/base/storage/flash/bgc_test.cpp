// The background clean process against a double of the volume manager: it asks for the
// volumes once, cleans those marked for it at once and then every 3,251-tick period, and
// stops on request.
#include "storage/bgc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "test/flash_kit.h"

namespace {

t_VolumeInfo volume(const char* name, u32 option) {
  t_VolumeInfo v{};
  std::strncpy(v.s_VolName, name, sizeof v.s_VolName - 1);
  v.u_VolumeOption = option;
  v.state = VOLMAN_MOUNTED;
  return v;
}

TEST(Bgc, CleansMarkedVolumesOnItsThirtySecondPeriodUntilStopped) {
  FkOptions o;
  o.volumes = {volume("sysv", BGC_OPTION_CLEAN | 0xC), volume("rem", 0x10), volume("app", BGC_OPTION_CLEAN)};
  fk_Run(o, [] {
    Rtk05_2SendMsgToProcess(FK_TASK_A, BGC_PROCESS, MOBI_BGC_START_REQ, RtkGetMemory(sizeof(t_MsgHeader)));
    fk_Sleep(3 * 3252 + 100);  // three periods and a little
    Rtk05_2SendMsgToProcess(FK_TASK_A, BGC_PROCESS, MOBI_BGC_STOP_REQ, RtkGetMemory(sizeof(t_MsgHeader)));
  }, nullptr, 200 * VTIME_NS_PER_S);
  u32 requests = 0;
  for (const FkMessage& m : g_fk_messages) requests += m.operation == MOBI_VOLMAN_GETVOLINFO_REQ;
  EXPECT_EQ(requests, 1u) << "the list is asked for once, at the start";
  std::vector<u64> sysv;
  std::vector<std::string> names;
  for (const FkTrace& t : g_fk_traces) {
    if (t.source != "BGC") continue;
    names.push_back(t.text.substr(0, t.text.find(':')));
    if (t.text.rfind("clean sysv", 0) == 0) sysv.push_back(t.time_ns);
  }
  // Nothing here mounts the volumes, so each clean answers -1; what counts is when it runs.
  ASSERT_EQ(sysv.size(), 4u) << "at the start and after each of three periods, none after the stop";
  for (u32 i = 1; i < sysv.size(); i++) {
    const double period = double(sysv[i] - sysv[i - 1]) / 1e9;
    EXPECT_NEAR(period, 3252 * 0.00923, 0.01) << "period " << i;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"clean sysv", "clean app", "clean sysv", "clean app", "clean sysv",
                                             "clean app", "clean sysv", "clean app"}));
}

}  // namespace
