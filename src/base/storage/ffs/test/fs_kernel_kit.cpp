// The file layer on the kernel's test kit (see fs_kernel_kit.h).
#include "fs_kernel_kit.h"

#include <cstring>

#include "fsys_test_access.h"
#include "platform/machine.h"
#include "platform/vtime.h"
#include "rtk_testkit.h"
#include "storage/ffs.h"
#include "storage/tffsal.h"
#include "tffsal_test_access.h"

void din3_0GeneralDefense(u8 kind, u32 code, u32, u32) { fs_kernel_kit::g_reports.emplace_back(kind, code); }

namespace fs_kernel_kit {

std::vector<std::pair<u8, u32>> g_reports;
std::vector<std::string> g_log;

namespace {

void (*g_body_a)() = nullptr;
void (*g_body_b)() = nullptr;

void park() {
  for (;;) RtkWaitEvents(1u << 15);
}
void task_a() {
  if (g_body_a != nullptr) g_body_a();
  park();
}
void task_b() {
  if (g_body_b != nullptr) g_body_b();
  park();
}

void start_file_layer() {
  if (tffs::InitFFS() != 0) machine_fatal("storage test: InitFFS failed");
}

}  // namespace

void reset_file_layer(const tffs::FsModuleFn* modules) {
  g_reports.clear();
  g_log.clear();
  std::memset(tffs::Files, 0, sizeof tffs::Files);
  tffs::MountedList = {};
  tffs::FsMaxOpen = 0;
  tffs::fsys_ModuleTable = modules;
  std::memset(tffs::tffsenv, 0, sizeof tffs::tffsenv);
  std::memset(tffs::sem, 0, sizeof tffs::sem);
}

void run_two_tasks(void (*a)(), void (*b)()) {
  g_body_a = a;
  g_body_b = b;
  rtk_test_Boot({{kTaskA, 20, task_a}, {kTaskB, 10, task_b}}, start_file_layer);
  rtk_test_Run(VTIME_NS_PER_S);
}

}  // namespace fs_kernel_kit
