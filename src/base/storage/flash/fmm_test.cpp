// The flash manager FMM on the kernel with the chip model: its page operations, the polled
// erase, reads served during an erase, the start modes with the empty flash map, the
// switch-off, the section resets and its error reports.
#include "storage/fmm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "flash_request.h"
#include "init/defense.h"
#include "platform/nor_flash_chip.h"
#include "storage/dfd.h"
#include "storage/param.h"
#include "test/flash_kit.h"

namespace {

constexpr u32 B = DFD_WINDOW_BASE;
const tffs::t_VolumeDefinition kVol = {0, "t", 0x20000, 512, 512, B, B + 0x200000};

u8* raw(u32 a) { return nor_flash_data_for_test(fk_Flash()) + (a - B); }
std::string n(long long v) { return std::to_string(v); }

int request(t_OperationType op, u8* buffer, u32 address, u8 data = 0) {
  return flash_request(FK_TASK_A, op, buffer, &kVol, address, data);
}

const t_OperationDescriptor* fmm_state() {
  const t_OperationDescriptor* s = nullptr;
  Rtk05_13GetCurrentInstanceState(FMM_PROCESS, 0, &s);
  return s;
}

struct Case {
  const char* what;
  void (*before)();
  std::string (*body)();
  const char* expect;
};

// The page operations as the file system's driver sends them, one table.
TEST(Fmm, PageOperations) {
  static const Case cases[] = {
      {"an erased-page check of a page with one zero bit answers 0; of all ones, 1",
       [] { raw(B + 0x1000 + 300)[0] = 0xF7; },
       [] { return n(request(MOBI_FMM_PAGE_ERASED_REQ, nullptr, B + 0x1000)) +
                   n(request(MOBI_FMM_PAGE_ERASED_REQ, nullptr, B + 0x1200)); },
       "01"},
      {"a page read copies the page",
       [] {
         for (u32 i = 0; i < 512; i++) raw(B + 0x400)[i] = u8(i * 3);
       },
       [] {
         static u8 page[512];
         const int r = request(MOBI_FMM_READ_PAGE_REQ, page, B + 0x400);
         bool same = true;
         for (u32 i = 0; i < 512; i++) same = same && page[i] == u8(i * 3);
         return n(r) + (same ? " same" : " different");
       },
       "0 same"},
      {"a byte write at an odd address: the high byte of the word below, its low byte kept",
       [] {
         raw(B + 0x600)[0] = 0x3C;
         raw(B + 0x600)[1] = 0xFF;
       },
       [] {
         const int r = request(MOBI_FMM_WRITE_BYTE_REQ, nullptr, B + 0x601, 0xA5);
         return n(r) + " word " + n(raw(B + 0x600)[0] | raw(B + 0x600)[1] << 8);
       },
       "0 word 42300"},
      {"a byte write is ANDed with the byte as it reads (programming only clears bits)",
       [] { raw(B + 0x602)[0] = 0x0F; },
       [] {
         const int r = request(MOBI_FMM_WRITE_BYTE_REQ, nullptr, B + 0x602, 0xF3);
         return n(r) + " byte " + n(raw(B + 0x602)[0]) + " high " + n(raw(B + 0x603)[0]);
       },
       "0 byte 3 high 255"},
      {"a byte write of 0 whose programming fails answers 0, with a non-fatal report",
       [] { nor_flash_fail_after_writes(fk_Flash(), 0); },
       [] {
         const int r = request(MOBI_FMM_WRITE_BYTE_REQ, nullptr, B + 0x700, 0x00);
         const std::vector<u32> reports = fk_NonFatalReports();
         return n(r) + " report " + (reports.empty() ? "none" : n(reports.back())) + " byte " + n(raw(B + 0x700)[0]);
       },
       "0 report 1090519041 byte 255"},
      {"a page write programs the page through the write buffer",
       nullptr,
       [] {
         static u8 page[512];
         for (u32 i = 0; i < 512; i++) page[i] = u8(255 - i);
         const int r = request(MOBI_FMM_WRITE_PAGE_REQ, page, B + 0x20200);
         return n(r) + (std::memcmp(raw(B + 0x20200), page, 512) == 0 ? " programmed" : " wrong") + " pieces " +
                n(long(nor_chip_buffer_sizes(fk_Chip()).size()));
       },
       "0 programmed pieces 8"},
      // The erase takes the chip 0.5 s; FMM looks every 11-tick timer, which the kernel
      // expires one tick later (a one-shot timer gets one more tick): at ticks 12, 24, ... 60.
      {"a block erase answers 0 once the chip has erased",
       [] { raw(B + 0x40000)[5] = 0; },
       [] {
         const u32 t0 = fk_Ticks();
         const int r = request(MOBI_FMM_ERASE_BLOCK_REQ, nullptr, B + 0x40000);
         return n(r) + " after " + n(fk_Ticks() - t0) + " ticks, byte " + n(raw(B + 0x40005)[0]);
       },
       "0 after 60 ticks, byte 255"},
      {"a block erase the chip fails answers -1",
       [] { nor_flash_fail_after_writes(fk_Flash(), 0); },
       [] { return n(request(MOBI_FMM_ERASE_BLOCK_REQ, nullptr, B + 0x40000)) + " " +
                   (nor_chip_busy(fk_Chip()) ? "busy" : "reading"); },
       "-1 reading"},
  };
  for (const Case& c : cases) {
    static std::string seen;
    static std::string (*body)();
    seen = "<not run>";
    body = c.body;
    FkOptions o;
    o.before_boot = c.before;
    EXPECT_EQ(fk_Run(o, [] { seen = body(); }), MACHINE_STOP_TIME) << c.what;
    EXPECT_EQ(seen, c.expect) << c.what;
  }
}

// A read that arrives during an erase is served at once; a write waits until the erase
// ends. (The test is its own driver: it sends the three requests itself and takes
// semaphore 318 once for each completion FMM signals.)
TEST(Fmm, AReadDuringAnEraseIsServedAtOnceAndAWriteWaits) {
  static std::vector<std::string> seen;
  seen.clear();
  FkOptions o;
  o.before_boot = [] {
    for (u32 i = 0; i < 512; i++) raw(B)[i] = u8(i);
    raw(B + 0x40000)[0] = 0;
  };
  fk_Run(o, [] {
    static int e, r, w;
    static u8 rbuf[512], wbuf[512];
    e = r = w = 99;
    std::memset(wbuf, 0x11, sizeof wbuf);
    auto send = [](t_OperationType op, u8* buf, u32 address, int* result) {
      auto* m = static_cast<t_fmm_PageReq*>(RtkGetMemory(sizeof(t_fmm_PageReq)));
      *m = t_fmm_PageReq{{}, buf, &kVol, address, result, 0};
      Rtk05_2SendMsgToProcess(FK_TASK_A, FMM_PROCESS, op, m);
    };
    const u32 t0 = fk_Ticks();
    RtkSemConsume(FMM_FLASH_SEMAPHORE);
    send(MOBI_FMM_ERASE_BLOCK_REQ, nullptr, B + 0x40000, &e);
    send(MOBI_FMM_READ_PAGE_REQ, rbuf, B, &r);
    send(MOBI_FMM_WRITE_PAGE_REQ, wbuf, B + 0x200, &w);
    for (int k = 0; k < 3; k++) {
      RtkSemConsume(FMM_FLASH_SEMAPHORE);
      seen.push_back("tick " + n(fk_Ticks() - t0) + ": read " + n(r) + (rbuf[200] == 200 ? " data" : "") + ", erase " +
                     n(e) + ", write " + n(w) +
                     (raw(B + 0x200)[7] == 0x11 ? " on flash" : ""));
    }
    RtkSemProduce(FMM_FLASH_SEMAPHORE);
  });
  // The read completes at once; the write, sent before the erase ended, waits for it. (FMM
  // serves the write as soon as the erase ends, before the test's task runs again.)
  EXPECT_EQ(seen, (std::vector<std::string>{"tick 0: read 0 data, erase 99, write 99",
                                            "tick 60: read 0 data, erase 0, write 0 on flash",
                                            "tick 60: read 0 data, erase 0, write 0 on flash"}));
}

// An erase that never ends: polled every 11-tick timer (12 ticks, a one-shot timer getting
// one more tick from the kernel), given up at the 51st poll.
TEST(Fmm, AnEraseThatNeverEndsAnswersMinusOneAfter51Polls) {
  static int result;
  static u32 ticks;
  FkOptions o;
  o.before_boot = [] { nor_chip_stick(fk_Chip(), true); };
  fk_Run(o, [] {
    const u32 t0 = fk_Ticks();
    result = request(MOBI_FMM_ERASE_BLOCK_REQ, nullptr, B + 0x20000);
    ticks = fk_Ticks() - t0;
  });
  EXPECT_EQ(result, -1);
  EXPECT_EQ(ticks, 51u * 12u) << "51 polls of an 11-tick timer";
  EXPECT_EQ(nor_chip_stats(fk_Chip()).status_reads, 51u) << "one look at the chip per poll";
  EXPECT_EQ(fk_Traces("FMM").back(), "erase of 0x21E20000 still busy after 51 polls");
}

// With every slot of the flash map empty, a start finds no sector: every RAM section holds
// nothing (all 0xFF); mode 0 enters s_FMM_Idle, mode 1 s_FMM_Tat; page requests sent
// before the start mode wait for it.
TEST(Fmm, StartModesWithTheEmptyFlashMap) {
  static std::string seen;
  for (int mode : {0, 1}) {
    seen.clear();
    static int m;
    m = mode;
    for (u8 s = 0; s < HEE_NB_SECTIONS; s++) {
      if (u8* r = hfd2_30ReadBlockNameInRamImage(HEE_BLOCK_NAME(s, 0))) r[0] = 0x12;
    }
    FkOptions o;
    o.start_mode = -1;
    fk_Run(o, [] {
      static u8 page[512];
      static int r;
      r = 99;
      auto* req = static_cast<t_fmm_PageReq*>(RtkGetMemory(sizeof(t_fmm_PageReq)));
      *req = t_fmm_PageReq{{}, page, &kVol, B, &r, 0};
      RtkSemConsume(FMM_FLASH_SEMAPHORE);
      Rtk05_2SendMsgToProcess(FK_TASK_A, FMM_PROCESS, MOBI_FMM_READ_PAGE_REQ, req);
      fk_Sleep(20);
      seen = "before: " + n(r) + (fmm_state() == s_FMM_Init ? " init" : " ?");
      auto* ind = static_cast<t_fmm_StartModeInd*>(RtkGetMemory(sizeof(t_fmm_StartModeInd)));
      ind->v_StartMode = u8(m);
      Rtk05_2SendMsgToProcess(FMM_ENV_PROCESS, FMM_PROCESS, MOBI_FMM_INIT_START_MODE_IND, ind);
      RtkSemConsume(FMM_FLASH_SEMAPHORE);
      RtkSemProduce(FMM_FLASH_SEMAPHORE);
      seen += ", after: " + n(r) + (fmm_state() == s_FMM_Idle ? " idle" : fmm_state() == s_FMM_Tat ? " tat" : " ?");
    });
    EXPECT_EQ(seen, mode == 0 ? "before: 99 init, after: 0 idle" : "before: 99 init, after: 0 tat");
    for (u8 s = 0; s < HEE_NB_SECTIONS; s++) {
      const u8* r = hfd2_30ReadBlockNameInRamImage(HEE_BLOCK_NAME(s, 0));
      if (r == nullptr) continue;
      const u16 size = a_hee_BlockNameSectionsTables[s].p_Blocks[0].v_BlockLength;
      u32 not_ff = 0;
      for (u32 i = 0; i < size; i++) not_ff += r[i] != 0xFF;
      EXPECT_EQ(not_ff, 0u) << "section " << int(s);
      EXPECT_EQ(v_hee_SectionInformation_More[s].v_InitStatus, 3) << "section " << int(s) << ": no record";
    }
    for (const t_fmm_DefineSector& d : a_DefineSector) EXPECT_EQ(d.v_StartAddress, 0xFFFFFFFFu);
  }
}

// Fatal reports, each restarting the handset with its code: a start mode other than 0 and
// 1, and every section reset type (the resets' file deletions have nothing to delete yet).
TEST(Fmm, FatalEndsOfStartModesAndResets) {
  struct Row {
    int start_mode;
    int reset_type;  // -1: none
    u32 code;
  } rows[] = {
      {5, -1, FMM_FATAL_START_MODE + 5}, {0, 1, 0xF30249A9},  {0, 2, 0xF30249AE}, {0, 4, 0xF30249B0},
      {0, 5, 0xF30249B1},                {0, 8, 0xF30249B4},  {0, 9, 0xF30249BF}, {0, 10, 0xF30249B5},
      {1, 7, 0xF30249B3},
  };
  for (const Row& row : rows) {
    static int type;
    type = row.reset_type;
    FkOptions o;
    o.start_mode = row.start_mode;
    const MachineStop stop = fk_Run(o, [] {
      if (type < 0) return;
      auto* req = static_cast<t_fmm_ResetReq*>(RtkGetMemory(sizeof(t_fmm_ResetReq)));
      req->v_ResetType = u8(type);
      Rtk05_2SendMsgToProcess(FK_TASK_A, FMM_PROCESS, MOBI_FMM_E2P_RESET_REQ, req);
    });
    EXPECT_EQ(stop, MACHINE_STOP_RESTART) << "reset type " << row.reset_type;
    EXPECT_EQ(machine_restart_cause(), row.code) << "reset type " << row.reset_type;
  }
}

// The store's requests with no sector assigned, the switch-off, and what FMM does not
// expect in s_FMM_Idle.
TEST(Fmm, StoreRequestsSwitchOffAndUnexpectedMessages) {
  static std::string state_after_switch_off;
  fk_Run(FkOptions{}, [] {
    auto* fs = static_cast<t_fmm_SectorReq*>(RtkGetMemory(sizeof(t_fmm_SectorReq)));
    fs->v_SectorNumber = 34;
    Rtk05_2SendMsgToProcess(FMM_ENV_PROCESS, FMM_PROCESS, MOBI_FMM_FREE_SPACE_REQ, fs);
    auto* up = static_cast<t_fmm_UpdateSectionReq*>(RtkGetMemory(sizeof(t_fmm_UpdateSectionReq)));
    up->v_BlockName = HEE_BLOCK_NAME(9, 0);
    up->v_Reply = 1;
    Rtk05_2SendMsgToProcess(FMM_ENV_PROCESS, FMM_PROCESS, MOBI_FMM_UPDATE_SECTION_REQ, up);
    auto* ip = static_cast<t_fmm_InitParam*>(RtkGetMemory(sizeof(t_fmm_InitParam)));
    ip->v_SectionTable = 1u << 9;
    Rtk05_2SendMsgToProcess(FMM_ENV_PROCESS, FMM_PROCESS, MOBI_FMM_INIT_PARAM_REQ, ip);
    Rtk05_2SendMsgToProcess(FK_TASK_A, FMM_PROCESS, 0x1234, RtkGetMemory(sizeof(t_MsgHeader)));
    Rtk05_2SendMsgToProcess(FMM_ENV_PROCESS, FMM_PROCESS, MOBI_FMM_SWITCH_OFF_REQ, RtkGetMemory(sizeof(t_MsgHeader)));
    fk_Sleep(2);
    state_after_switch_off = fmm_state() == s_FMM_SwitchOff ? "s_FMM_SwitchOff" : "?";
  });
  std::vector<std::string> to_env;
  for (const FkMessage& m : g_fk_messages) {
    if ((m.receiver & 0xFF) != FMM_ENV_PROCESS) continue;
    std::string s = fmm_OperationName(m.operation);
    if (m.operation == MOBI_FMM_FREE_SPACE_CNF) s += " " + n(reinterpret_cast<const t_fmm_FreeSpaceCnf*>(m.bytes.data())->v_FreeSpace);
    to_env.push_back(s);
  }
  EXPECT_EQ(to_env, (std::vector<std::string>{"MOBI_FMM_FREE_SPACE_CNF 0", "MOBI_FMM_UPDATE_SECTION_CNF",
                                              "MOBI_FMM_INIT_PARAM_CNF", "MOBI_FMM_SWITCH_OFF_CNF"}));
  EXPECT_EQ(state_after_switch_off, "s_FMM_SwitchOff");
  EXPECT_EQ(fk_NonFatalReports(), (std::vector<u32>{FMM_ERR_UNEXPECTED, FMM_ERR_UNEXPECTED_MESSAGE | 0x12}));
  // Section 9 was set to its defaults in RAM: a valid image again.
  EXPECT_EQ(pmg05_01CheckSectionImage(9, hfd2_30ReadBlockNameInRamImage(HEE_BLOCK_NAME(9, 0))), PMG_SECTION_VALID);
}

}  // namespace
