// The file layer on the kernel's test kit: two tasks whose bodies a test gives, the file
// layer started while the kernel is configured (as at power-on), and what the error
// handler was told. Shared by the tests of the adaptation layer and of the NOR file
// system on the kernel.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/types.h"
#include "storage/fsys.h"

namespace fs_kernel_kit {

constexpr u8 kTaskA = 5;  // the higher priority
constexpr u8 kTaskB = 6;

extern std::vector<std::pair<u8, u32>> g_reports;  // error reports (kind, code)
extern std::vector<std::string> g_log;             // what the tasks did, in order
inline void note(const std::string& s) { g_log.push_back(s); }

// The file layer's tables back to nothing, with `modules` as its module list; the reports
// and the log are emptied.
void reset_file_layer(const tffs::FsModuleFn* modules);
// Boots the kernel kit with task A running `a` and task B running `b` (each then parks),
// and runs one virtual second.
void run_two_tasks(void (*a)(), void (*b)());

}  // namespace fs_kernel_kit
