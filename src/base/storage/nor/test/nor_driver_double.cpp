// The driver double of the NOR tests; see nor_driver_double.h.
#include "test/nor_driver_double.h"

#include <vector>

namespace nor_double {
namespace {

NorFlash* model(void* vol) { return static_cast<NorFlash*>(vol); }

int read_byte(u32 addr, void* vol) {
  u8 b;
  return nor_flash_read(model(vol), addr, &b, 1) == NOR_OK ? b : -1;
}

int write_byte(u32 addr, u32 byte, void* vol) {
  const u8 b = u8(byte);
  return nor_flash_program(model(vol), addr, &b, 1) == NOR_OK ? 0 : -1;
}

int write_page(const void* buffer, u32 addr, void* vol) {
  return nor_flash_program(model(vol), addr, buffer, nor_flash_page_size(model(vol))) == NOR_OK ? 0 : -1;
}

int read_page(void* buffer, u32 addr, void* vol) {
  return nor_flash_read(model(vol), addr, buffer, nor_flash_page_size(model(vol))) == NOR_OK ? 0 : -1;
}

int page_erased(u32 addr, void* vol) {
  const u32 n = nor_flash_page_size(model(vol));
  static std::vector<u8> page;
  page.resize(n);
  if (nor_flash_read(model(vol), addr, page.data(), n) != NOR_OK) return -1;
  for (u8 b : page) {
    if (b != 0xFF) return 0;
  }
  return 1;
}

int erase_block(u32 addr, void* vol) { return nor_flash_erase(model(vol), addr) == NOR_OK ? 0 : -1; }
int erase_wait(u32, void*) { return 0; }

}  // namespace

tffs::FfsDriver driver() {
  return tffs::FfsDriver{read_byte, write_byte, write_page, page_erased, read_page, erase_block, erase_wait, nullptr};
}

tffs::FfsVol describe(const char* name, NorFlash* flash, u32 flags) {
  tffs::FfsVol d{};
  d.name = name;
  d.type = tffs::FFS_NOR_FLASH;
  d.block_size = nor_flash_block_size(flash);
  d.page_size = nor_flash_page_size(flash);
  d.num_blocks = nor_flash_num_blocks(flash);
  d.mem_base = nor_flash_base(flash);
  d.fopen_max = 10;
  d.vol = flash;
  d.flags = flags;
  d.driver = driver();
  return d;
}

}  // namespace nor_double
