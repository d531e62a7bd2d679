// The imaging block's support units on their models, as one table of cases: each case
// boots the drivers, runs on the virtual core with interrupts on and logs what the
// drivers did; the log is compared whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "board/test_machine.h"
#include "chip/iss.h"
#include "chip/iss_backend.h"
#include "drivers/cgu.h"
#include "drivers/intc.h"
#include "imaging/iss.h"

using namespace chip_test;

namespace {

std::vector<std::string> g_log;

void log(const char* fmt, u32 a = 0, u32 b = 0) {
  char s[96];
  std::snprintf(s, sizeof s, fmt, a, b);
  g_log.push_back(s);
}

t_kidError on_error(t_kidDevType type, t_kidDevInst, t_kidError error) {
  log("error %u 0x%X", type, error);
  return KID_OK;
}

t_kidError on_done(t_kidIORB* b) {
  log("done %u status %u", b->ulUsrPrivate, b->tErrorStatus);
  return KID_OK;
}

// A secondary source's routine that logs its source and drops the unit's request.
void secondary(t_kidDevAddrTblElm* source) {
  log("source %u", source->kIID);
  iss_model_unit_request(source->kIID - ISS2INT_FIRST_SECONDARY, false);
}

void adn_routine(t_kidDevAddrTblElm* source) {
  const t_kidDevInst n = source->kIID - 36;
  log("detector %u at 0x%X", n, hw_read32(katISS2ADN_TableOfInstances[n].ulBase + 0x14));
  ISS2ADN1_Acknowledge(n);
}

void boot() {
  g_log.clear();
  kid3apiInit();
  kid3apiSetup(INTC, INTC2_00Init, INTC2_01Reset, nullptr, nullptr, INTC2_04Ioctl);
  kid3apiSetup(CGU, CGU2_00Init, CGU2_01Reset, nullptr, nullptr, CGU2_04Ioctl);
  kid3apiSetup(ISS2INT, ISS2INT2_00Init, ISS2INT2_01Reset, nullptr, nullptr, ISS2INT2_04Ioctl);
  kid3apiSetup(ISS2ARB, ISS2ARB2_00Init, ISS2ARB2_01Reset, nullptr, nullptr, ISS2ARB2_04Ioctl);
  kid3apiSetup(ISS2ADN, ISS2ADN2_00Init, ISS2ADN2_01Reset, nullptr, nullptr, ISS2ADN2_04Ioctl);
  kid3apiSetup(ISS2ISA, ISS2ISA2_00Init, ISS2ISA2_01Reset, nullptr, ISS2ISA2_03Write, ISS2ISA2_04Ioctl);
  kid3apiSetup(IPP, IPP2_00Init, IPP2_01Reset, nullptr, IPP2_03Write, IPP2_04Ioctl);
  kid3_00Init(INTC, 0, nullptr);
  kid3_00Init(CGU, 0, nullptr);
  cpu_set_vector(CPU_VEC_IRQ, INTC1_ISR_irq);
}

// The combiner with `low` and `high` enabled, its routine on both processor sources.
void combiner(u32 low, u32 high) {
  const t_ISS2INTInitData d{low, high};
  kid3_00Init(ISS2INT, 0, &d);
  t_kidSetRoutingServ r{ISS2INT1_00IST, 3, 0, on_error, nullptr};
  kid3_04Ioctl(ISS2INT, 0, 1, reinterpret_cast<t_kidArg>(&r));
}

void interrupts_on_for(u64 ns) {
  enable_interrupts();
  cpu_delay_ns(ns);
}

t_kidIORB* block(u32 id, void* data, u8 mode = 0) {
  auto* b = arena_new<t_kidIORB>();
  b->pucDataStart = static_cast<u8*>(data);
  b->pfnWhenDone = on_done;
  b->ulUsrPrivate = id;
  b->ucMode = mode;
  b->ucDmaCfgIdx = KID_NONE;
  b->ucDmaChannelID = KID_NONE;
  return b;
}

void sequencer() {
  kid3_00Init(ISS2ISA, 0, nullptr);
  t_kidSetRoutingServ r{ISS2ISA1_00IST, 4, 0, on_error, ISS2ISA1_05INTProgress};
  kid3_04Ioctl(ISS2ISA, 0, 1, reinterpret_cast<t_kidArg>(&r));
}

void processing_unit() {
  kid3_00Init(IPP, 0, nullptr);
  t_kidSetRoutingServ r{IPP1_00IST, 4, 0, on_error, IPP1_05INTProgress};
  kid3_04Ioctl(IPP, 0, 1, reinterpret_cast<t_kidArg>(&r));
  kid3_04Ioctl(IPP, 0, 2, 0);
}

struct Case {
  const char* name;
  std::function<void()> body;
  std::vector<std::string> want;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> k = {
      {"combiner masks that share a bit are refused with 66 and change nothing",
       [] {
         combiner(0x05, 0x10);
         const t_ISS2INTInitData both{0x01, 0x01};
         log("init %u", kid3_00Init(ISS2INT, 0, &both));
         t_ISS2INTInitData m{0x03, 0x02};
         log("control 5: %u", static_cast<u32>(kid3_04Ioctl(ISS2INT, 0, 5, reinterpret_cast<t_kidArg>(&m))));
         kid3_04Ioctl(ISS2INT, 0, 6, reinterpret_cast<t_kidArg>(&m));
         log("low 0x%X high 0x%X", m.enableL, m.enableH);
       },
       {"init 66", "control 5: 66", "low 0x5 high 0x10"}},
      {"camera and video engine pending on the high line: sources 32 then 34",
       [] {
         combiner(0, ISS2INT_CAM | ISS2INT_VDE);
         INTC1_17RegisterIST(32, secondary);
         INTC1_17RegisterIST(34, secondary);
         iss_model_unit_request(ISS_UNIT_VDE, true);
         iss_model_unit_request(ISS_UNIT_CAM, true);
         interrupts_on_for(1000);
       },
       {"source 32", "source 34"}},
      {"arbiter control 1 with 13 stores priority 5",
       [] {
         const t_ISS2ARBInitData d{2, 0};
         kid3_00Init(ISS2ARB, 4, &d);
         kid3_04Ioctl(ISS2ARB, 4, 1, 13);
         u32 prio = 9;
         kid3_04Ioctl(ISS2ARB, 4, 2, reinterpret_cast<t_kidArg>(&prio));
         log("prio %u register %u", prio, iss_model_arbiter_prio(4));
       },
       {"prio 5 register 5"}},
      {"sequencer trigger words: control {1,0,1,0} is 0x14, ADN3 alone 0x80",
       [] {
         t_ISS2ISAControlValues c{1, 0, 1, 0, 0};
         kid3_04Ioctl(ISS2ISA, 0, 9, reinterpret_cast<t_kidArg>(&c));
         t_ISS2ISATriggerValues t{0, 0, 0, 0, 0, 0, 0, 1, 0};
         kid3_04Ioctl(ISS2ISA, 0, 10, reinterpret_cast<t_kidArg>(&t));
         log("control 0x%X trigger 0x%X", c.usRegisterValue, t.usRegisterValue);
       },
       {"control 0x14 trigger 0x80"}},
      {"sequencer interrupt with both errors and done: verification, bus error, then the block",
       [] {
         combiner(1u << ISS_UNIT_ISA, 0);
         sequencer();
         auto* list = arena_new<t_ISS2ISAList>();
         auto* t = arena_new<t_ISS2ISATransaction>();
         *t = t_ISS2ISATransaction{list, 0, ISS2INT_IPP};  // waits for a trigger that never comes
         log("write %u", kid3_03Write(ISS2ISA, 0, block(1, t, ISS2ISA_MODE_INTERRUPT)));
         iss_model_isa_raise(7);
         interrupts_on_for(1000);
       },
       {"write 0", "error 34 0x80000001", "error 34 0x80000002", "done 1 status 0"}},
      {"sequencer list on the manual trigger: writes a register, a verification fails",
       [] {
         combiner(1u << ISS_UNIT_ISA, 0);
         sequencer();
         kid3_00Init(ISS2ARB, 6, nullptr);
         auto* list = arena_new<t_ISS2ISAList>(4);
         list[0] = t_ISS2ISAList{ISS2ARB_BASE + 24, 6, 0xFFFFFFFF};
         list[1] = t_ISS2ISAList{ISS2ARB_BASE + 24, 6, 7};
         list[2] = t_ISS2ISAList{ISS2ARB_BASE + 24, 3, 7};
         list[3] = t_ISS2ISAList{0, 0, 0};
         t_ISS2ISAControlValues c{1, 0, 0, 0, 0};
         kid3_04Ioctl(ISS2ISA, 0, 9, reinterpret_cast<t_kidArg>(&c));
         auto* t = arena_new<t_ISS2ISATransaction>();
         *t = t_ISS2ISATransaction{list, c.usRegisterValue, 0};
         log("write %u", kid3_03Write(ISS2ISA, 0, block(2, t, ISS2ISA_MODE_INTERRUPT)));
         log("without interrupt mode %u", kid3_03Write(ISS2ISA, 0, block(3, t, 0)));
         interrupts_on_for(10000);
         t_ISS2ISAErrorData e{};
         kid3_04Ioctl(ISS2ISA, 0, 11, reinterpret_cast<t_kidArg>(&e));
         log("prio %u, failed entry expected %u", iss_model_arbiter_prio(6), e.ulErrorExpected);
         log("value %u", e.ulErrorValue);
       },
       {"write 0", "without interrupt mode 66", "error 34 0x80000001", "done 2 status 0", "prio 6, failed entry expected 3",
        "value 6"}},
      {"processing unit: a list completes, an error leaves the block active until aborted",
       [] {
         combiner(ISS2INT_IPP, 0);
         processing_unit();
         u32* commands = arena_new<u32>(4);
         log("write %u", kid3_03Write(IPP, 0, block(4, commands)));
         interrupts_on_for(2 * IPP_NS_PER_LIST);
         iss_model_ipp_fail_next(1);
         t_kidIORB* b = block(5, commands);
         kid3_03Write(IPP, 0, b);
         interrupts_on_for(2 * IPP_NS_PER_LIST);
         log("status %u", b->tErrorStatus);
         kid3_04Ioctl(IPP, 0, 4, 0);
         log("aborted %u, lists %u", b->tErrorStatus, iss_model_ipp_lists_run());
       },
       {"write 0", "done 4 status 0", "error 30 0x65", "status 52", "aborted 90, lists 2"}},
      {"processing-unit interrupt with no block is reported as unexpected",
       [] {
         combiner(ISS2INT_IPP, 0);
         processing_unit();
         hw_write32(IPP_MODEL_BASE + 0xFEC, 1);  // the unit raises endProcess on its own
         interrupts_on_for(1000);
       },
       {"error 30 0x32"}},
      {"abort detector: an access in its window reaches the user's routine",
       [] {
         combiner(0, ISS2INT_ADN0 << 1);
         const t_ISS2ADNInitData d{2, 0x30000000, 0x30000FFF};
         kid3_00Init(ISS2ADN, 1, &d);
         t_kidSetRoutingServ r{adn_routine, 4, 0, on_error, nullptr};
         kid3_04Ioctl(ISS2ADN, 1, 1, reinterpret_cast<t_kidArg>(&r));
         iss_model_adn_access(1, 0x30001000, true, 3);  // outside the window
         iss_model_adn_access(1, 0x30000010, false, 3); // a read: not watched
         iss_model_adn_access(1, 0x30000010, true, 3);
         interrupts_on_for(1000);
       },
       {"detector 1 at 0x30000010"}},
      {"unknown control codes get 64",
       [] {
         log("%u %u", static_cast<u32>(kid3_04Ioctl(ISS2INT, 0, 7, 0)), static_cast<u32>(kid3_04Ioctl(ISS2ARB, 0, 3, 0)));
         log("%u %u", static_cast<u32>(kid3_04Ioctl(ISS2ISA, 0, 14, 0)), static_cast<u32>(kid3_04Ioctl(IPP, 0, 10, 0)));
       },
       {"64 64", "64 64"}},
  };
  return k;
}

class ImagingUnits : public ::testing::TestWithParam<size_t> {};

TEST_P(ImagingUnits, Case) {
  const Case& c = cases()[GetParam()];
  run_on_core([&] {
    boot();
    c.body();
  });
  EXPECT_EQ(g_log, c.want) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, ImagingUnits, ::testing::Range<size_t>(0, cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& i) { return "Case" + std::to_string(i.param); });

}  // namespace
