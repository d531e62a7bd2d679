// factory_nor_image: the NOR flash of a new handset as the production line programs it.
//
//   factory_nor_image OUT HANDSET_PATH=HOST_FILE...
//
// The production line does not leave the flash erased: it formats the handset's file
// volume and loads the preloaded content (here the font of "/a/font") before the handset
// is first switched on. This program does the same on the host with the handset's own NOR
// flash file system: it formats the volume on an erased array of the board's NOR flash,
// writes every HOST_FILE under its HANDSET_PATH and saves the array as OUT (with its erase
// counts in OUT.erase, the NOR flash model's image format). `phone` gives a new chip this
// image (board/board.h).
//
// The volume is the parameter volume "sysv": 8 blocks of 128 KiB from the start of the
// window, programmed in pages of 512 bytes, as the volume manager's configuration
// describes the device "NOR_PARAM". Until the FAT volumes of the NAND flash are part of the
// image, the file interface keeps the files of volume "/a" in "/sysv/a" (fat/dod4.h), so
// that is where the content goes. Nothing of the handset runs here: the file layer sits on
// the maker's own adaptation layer (factory_tffsal.cpp) and programs the array directly.
// The file system's headers come before the host's (the C library defines st_atime and friends).
#include "storage/ffs.h"
#include "storage/fsys.h"
#include "storage/nor.h"
#include "storage/tffsal.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/nor_flash_backend.h"
#include "platform/nor_flash_chip.h"

namespace {

constexpr char kVolume[] = "sysv";
constexpr u32 kVolumeBlocks = 8;
constexpr u32 kPageSize = 512;

// ---- the file system's driver functions over the array (the production programmer) ----------
NorFlash* array(void* vol) { return static_cast<NorFlash*>(vol); }

int read_byte(u32 addr, void* vol) {
  u8 b = 0;
  return nor_flash_read(array(vol), addr, &b, 1) == NOR_OK ? b : -1;
}
int write_byte(u32 addr, u32 byte, void* vol) {
  const u8 b = u8(byte);
  return nor_flash_program(array(vol), addr, &b, 1) == NOR_OK ? 0 : -1;
}
int write_page(const void* buffer, u32 addr, void* vol) {
  return nor_flash_program(array(vol), addr, buffer, kPageSize) == NOR_OK ? 0 : -1;
}
int read_page(void* buffer, u32 addr, void* vol) {
  return nor_flash_read(array(vol), addr, buffer, kPageSize) == NOR_OK ? 0 : -1;
}
int page_erased(u32 addr, void* vol) {
  u8 page[kPageSize];
  if (nor_flash_read(array(vol), addr, page, kPageSize) != NOR_OK) return -1;
  for (const u8 b : page) {
    if (b != 0xFF) return 0;
  }
  return 1;
}
int erase_block(u32 addr, void* vol) { return nor_flash_erase(array(vol), addr) == NOR_OK ? 0 : -1; }
int erase_wait(u32, void*) { return 0; }

struct Content {
  std::string handset_path;  // "/a/..."
  std::string host_file;
};

bool fail(const std::string& what) {
  std::fprintf(stderr, "factory_nor_image: %s (file system error %d)\n", what.c_str(), tffs::GetErrno());
  return false;
}

// The path of a handset file in the volume: "/a/x" is "/sysv/a/x".
std::string volume_path(const std::string& handset_path) { return std::string("/") + kVolume + handset_path; }

// Every directory on the way to the file, from the volume's root down.
bool make_directories(const std::string& path) {
  for (size_t slash = path.find('/', 1 + std::strlen(kVolume) + 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string dir = path.substr(0, slash);
    struct tffs::stat st {};
    if (tffs::stat(dir.c_str(), &st) == 0) continue;
    if (tffs::mkdir(dir.c_str(), 0777) != 0) return fail("cannot make " + dir);
  }
  return true;
}

bool load(const Content& c) {
  std::ifstream in(c.host_file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "factory_nor_image: cannot read %s\n", c.host_file.c_str());
    return false;
  }
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string path = volume_path(c.handset_path);
  if (!make_directories(path)) return false;
  const int fd = tffs::open(path.c_str(), tffs::FS_O_CREAT | tffs::FS_O_TRUNC | tffs::FS_O_WRONLY, 0666);
  if (fd < 0) return fail("cannot create " + path);
  const int written = bytes.empty() ? 0 : tffs::write(fd, bytes.data(), u32(bytes.size()));
  const int closed = tffs::close(fd);
  if (written != int(bytes.size()) || closed != 0) return fail("cannot write " + path + " whole: the volume may be full");
  return true;
}

bool make(const std::vector<Content>& content, NorFlash* flash) {
  if (tffs::FsModule(tffs::kInitMod) != 0) return fail("the file layer does not start");
  tffs::modInit();
  tffs::FfsVol d{};
  d.name = kVolume;
  d.type = tffs::FFS_NOR_FLASH;
  d.block_size = NOR_CHIP_SECTOR_SIZE;
  d.page_size = kPageSize;
  d.num_blocks = kVolumeBlocks;
  d.mem_base = NOR_CHIP_BASE;
  d.fopen_max = 10;
  d.vol = flash;
  d.flags = tffs::FFS_REG_SYNC;
  d.driver = tffs::FfsDriver{read_byte, write_byte, write_page, page_erased, read_page, erase_block, erase_wait, nullptr};
  if (tffs::FfsAddVol(&d) != 0) return fail("the volume cannot be added");
  if (tffs::format(kVolume) != 0) return fail("the volume cannot be formatted");
  if (tffs::mount(kVolume) != 0) return fail("the formatted volume does not mount");
  for (const Content& c : content) {
    if (!load(c)) return false;
  }
  if (tffs::unmount(kVolume) != 0) return fail("the volume does not unmount");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: factory_nor_image OUT HANDSET_PATH=HOST_FILE...\n");
    return 2;
  }
  std::vector<Content> content;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t eq = arg.find('=');
    if (eq == std::string::npos || arg.compare(0, 3, "/a/") != 0 || eq == 3 || eq + 1 == arg.size()) {
      std::fprintf(stderr, "factory_nor_image: '%s' is not /a/PATH=HOST_FILE\n", arg.c_str());
      return 2;
    }
    content.push_back({arg.substr(0, eq), arg.substr(eq + 1)});
  }
  NorFlash* flash = nor_flash_create(NOR_CHIP_BASE, NOR_CHIP_SECTOR_SIZE, NOR_CHIP_SIZE / NOR_CHIP_SECTOR_SIZE, kPageSize);
  bool made = make(content, flash);
  if (made && nor_flash_stats(flash).misuses != 0) {
    std::fprintf(stderr, "factory_nor_image: the file system asked a 0 bit to become 1\n");
    made = false;
  }
  const bool saved = made && nor_flash_save(flash, argv[1]);
  if (made && !saved) std::fprintf(stderr, "factory_nor_image: cannot write %s\n", argv[1]);
  nor_flash_destroy(flash);
  return saved ? 0 : 1;
}
