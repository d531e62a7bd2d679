// Test fixture of the NOR file system: the file layer with the NOR module as its only
// module, on the adaptation layer's double, over a NOR flash model reached through the
// driver double. reboot() is a power cycle: all RAM state goes (the double frees every
// block), the flash stays, the file layer and the module start again and the volume is
// added and mounted anew.
#pragma once

#include "storage/ffs.h"
#include "storage/fsys.h"
#include "storage/nor.h"
#include "storage/tffsal.h"

#include <cstring>
#include <string>
#include <vector>

#include "fsys_test_access.h"
#include "platform/nor_flash_backend.h"
#include "test/nor_driver_double.h"
#include "test/tffsal_double.h"

namespace nor_fixture {

struct Geometry {
  u32 block_size;
  u32 num_blocks;
  u32 page_size;
};
constexpr Geometry kSmall{8192, 16, 256};           // 512 sectors of 255 bytes, 32 per block
constexpr Geometry kBench{65536, 32, 512};          // 2 MiB, 4096 sectors of 511 bytes
constexpr u32 kBase = 0x04000000;

inline const tffs::FsModuleFn kModules[tffs::FS_NUM_MODULES] = {tffs::FfsModule};

// The file layer and the module from scratch (the flash is not touched).
inline void start_layer() {
  tffsal_double::reset();
  std::memset(tffs::Files, 0, sizeof tffs::Files);
  tffs::MountedList = {};
  tffs::FsMaxOpen = 0;
  tffs::fsys_ModuleTable = kModules;
  tffs::FsModule(tffs::kInitMod);
  tffs::modInit();
}

class Volume {
 public:
  explicit Volume(Geometry g = kSmall, const char* name = "nor") : name_(name) {
    flash_ = nor_flash_create(kBase, g.block_size, g.num_blocks, g.page_size);
  }
  ~Volume() {
    start_layer();  // frees the module's RAM before the flash goes
    tffs::fsys_ModuleTable = tffs::ModuleList;
    nor_flash_destroy(flash_);
  }
  NorFlash* flash() { return flash_; }
  const char* name() const { return name_.c_str(); }
  std::string path(const std::string& rest) const { return "/" + name_ + "/" + rest; }

  // Starts the layer, adds the volume; with `mount`, mounts it (formatting it first when
  // `format`). Returns the last call's result.
  int boot(bool format, bool mount = true, u32 flags = tffs::FFS_REG_SYNC) {
    start_layer();
    const tffs::FfsVol d = nor_double::describe(name_.c_str(), flash_, flags);
    if (tffs::FfsAddVol(&d) != 0) return -1;
    if (format && tffs::format(name_.c_str()) != 0) return -1;
    return mount ? tffs::mount(name_.c_str()) : 0;
  }
  // A power cycle: power back on the flash, then boot without formatting.
  int reboot(bool mount = true) {
    nor_flash_power_on(flash_);
    return boot(false, mount);
  }

 private:
  std::string name_;
  NorFlash* flash_;
};

// Whole-file helpers through the file calls.
inline int put(const std::string& path, const std::string& data) {
  const int fd = tffs::open(path.c_str(), tffs::FS_O_CREAT | tffs::FS_O_TRUNC | tffs::FS_O_WRONLY, 0x1C0);
  if (fd < 0) return -1;
  const int n = data.empty() ? 0 : tffs::write(fd, data.data(), u32(data.size()));
  const int c = tffs::close(fd);
  return n == int(data.size()) && c == 0 ? 0 : -1;
}

// The file's content, or "<errno N>" when it cannot be opened or read.
inline std::string get(const std::string& path) {
  const int fd = tffs::open(path.c_str(), tffs::FS_O_RDONLY);
  if (fd < 0) return "<errno " + std::to_string(tffs::GetErrno()) + ">";
  std::string out;
  char buf[700];
  for (;;) {
    const int n = tffs::read(fd, buf, sizeof buf);
    if (n < 0) {
      out = "<errno " + std::to_string(tffs::GetErrno()) + ">";
      break;
    }
    if (n == 0) break;
    out.append(buf, u32(n));
  }
  tffs::close(fd);
  return out;
}

inline std::vector<std::string> list(const std::string& dir) {
  std::vector<std::string> names;
  tffs::DIR* d = tffs::opendir(dir.c_str());
  if (d == nullptr) return {"<errno " + std::to_string(tffs::GetErrno()) + ">"};
  while (tffs::dirent* e = tffs::readdir(d)) names.push_back(e->d_name);
  tffs::closedir(d);
  return names;
}

// Deterministic content: `len` bytes of a pattern named by `seed`.
inline std::string pattern(u32 seed, u32 len) {
  std::string s(len, '\0');
  u32 x = seed * 2654435761u + 1;
  for (u32 i = 0; i < len; i++) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s[i] = char('a' + x % 26);
  }
  return s;
}

}  // namespace nor_fixture
