// The DSP's boot loader: what runs on the parallel port after every release from reset.
//
// Commands, each a word followed by its parameter words:
//   11                        query: answers DSP_BOOT_VERSION (0x0307)
//   1, address, count, words  program memory write
//   2, address, count, words  data memory write (the page register selects the upper page)
//   5, address, count         program memory read: answers the count words
//   6, address, count         data memory read: answers the count words
//   9, register, value        register write; register 47 = 3 selects the upper data page
//                             (addresses from 0x8000), any other value the lower one
//   3, address                start: when the memories hold a runnable image (dsp_image.h)
//                             the program runs, shows its firmware version at DPRAM
//                             0x00/0x02 and raises FRU_dsp0 bit 0; otherwise the DSP stops
// An unknown word between commands is ignored; a transfer beyond the memory stops the DSP.
#include "chip/dsp_image.h"
#include "dsp_internal.h"

namespace {

constexpr u16 kQuery = 11;
constexpr u16 kWriteProgram = 1;
constexpr u16 kWriteData = 2;
constexpr u16 kStart = 3;
constexpr u16 kReadProgram = 5;
constexpr u16 kReadData = 6;
constexpr u16 kWriteRegister = 9;
constexpr u16 kPageRegister = 47;
constexpr u16 kUpperPage = 3;

// Parameter words each command takes before its data.
u32 parameters(u16 command) {
  switch (command) {
    case kWriteProgram:
    case kWriteData:
    case kReadProgram:
    case kReadData:
    case kWriteRegister: return 2;
    case kStart: return 1;
    default: return 0;
  }
}

std::vector<u16>& memory(u16 command) {
  return command == kWriteProgram || command == kReadProgram ? g_dsp.program : g_dsp.data;
}

// The memory address of a command's address parameter (the data page applied).
u32 effective_address(u16 command, u32 address) {
  if ((command == kWriteData || command == kReadData) && g_dsp.boot.page_register == kUpperPage &&
      address < DSP_DATA_PAGE_WORDS) {
    return address | DSP_DATA_PAGE_WORDS;
  }
  return address;
}

void answer_query() {
  ++g_dsp.boot.queries;
  const DspFaults& f = g_dsp.faults;
  dsp_send_word(f.boot_query == g_dsp.boot.queries ? f.boot_answer : DSP_BOOT_VERSION);
}

void start() {
  const DspFaults& f = g_dsp.faults;
  const bool image = dsp_image_program_valid(g_dsp.program.data(), DSP_PROGRAM_WORDS) &&
                     dsp_image_data_valid(g_dsp.data.data() + DSP_IMAGE_DATA_ADDRESS, DSP_IMAGE_DATA_WORDS);
  if (f.no_start || !image) {
    g_dsp.state = DSP_STOPPED;
    return;
  }
  const u32 version = f.wrong_version ? f.version : static_cast<u32>(g_dsp.program[1] | g_dsp.program[2] << 16);
  dsp_dpram_set(0x00, static_cast<u16>(version));
  dsp_dpram_set(0x02, static_cast<u16>(version >> 16));
  g_dsp.state = DSP_RUNNING;
  dsp_raise(0, 0x0001);
}

void read_out(u16 command) {
  DspBoot& b = g_dsp.boot;
  const std::vector<u16>& mem = memory(command);
  const u8 fault_memory = command == kReadProgram ? 1 : 2;
  for (u32 i = 0; i < b.count; ++i) {
    const u32 a = b.address + i;
    u16 w = mem[a];
    if (g_dsp.faults.read_back_memory == fault_memory && g_dsp.faults.read_back_address == a) w = static_cast<u16>(~w);
    dsp_send_word(w);
  }
}

// All parameters of the command taken.
void parameters_taken() {
  DspBoot& b = g_dsp.boot;
  switch (b.command) {
    case kStart:
      b.command = 0;
      start();
      return;
    case kWriteRegister:
      if (b.reg == kPageRegister) b.page_register = static_cast<u16>(b.address);
      b.command = 0;
      return;
    default: break;
  }
  b.address = effective_address(b.command, b.address);
  if (b.address + b.count > memory(b.command).size()) {
    g_dsp.state = DSP_STOPPED;
    return;
  }
  if (b.command == kReadProgram || b.command == kReadData) {
    read_out(b.command);
    b.command = 0;
    return;
  }
  if (b.count == 0) b.command = 0;
}

}  // namespace

void dsp_boot_reset() { g_dsp.boot = DspBoot{}; }

void dsp_boot_word(u16 word) {
  DspBoot& b = g_dsp.boot;
  if (b.command == 0) {
    if (word == kQuery) {
      answer_query();
      return;
    }
    if (parameters(word) == 0) return;  // not a command: ignored
    b = DspBoot{word, 0, 0, 0, 0, b.queries, b.page_register, 0};
    return;
  }
  const u32 n = parameters(b.command);
  if (b.stage < n) {
    if (b.command == kWriteRegister && b.stage == 0) {
      b.reg = word;
    } else if (b.stage == 0) {
      b.address = word;
    } else {
      b.count = word;
      if (b.command == kWriteRegister) b.address = word;  // the register's value
    }
    ++b.stage;
    if (b.stage == n) parameters_taken();
    return;
  }
  // A data word of a memory write.
  memory(b.command)[b.address + b.done] = word;
  if (++b.done == b.count) b.command = 0;
}
