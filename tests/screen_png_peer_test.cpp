// The PNG that `phone` writes, read by programs nobody here wrote: pngcheck finds it valid,
// and netpbm's pngtopnm decodes it to the panel's frame buffer pixel for pixel (the frame
// of the same image booted in this process).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chip/uart.h"
#include "chip/uart_backend.h"
#include "keypad/keypad_backend.h"
#include "lcd/lcd_backend.h"
#include "platform/machine.h"
#include "screen_png.h"
#include "simcard/sim_card.h"
#include "startup/startup.h"
#include "startup_test_support.h"
#include "test_support/temp_dir.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A binary PPM (P6, maximum 255): its pixels as RGB565, empty when it is not one.
std::vector<u16> parse_ppm(const std::string& b, u32* width, u32* height) {
  std::istringstream in(b);
  std::string magic;
  u32 maxval = 0;
  in >> magic >> *width >> *height >> maxval;
  if (magic != "P6" || maxval != 255 || !in) return {};
  in.get();  // the single whitespace before the samples
  const size_t at = static_cast<size_t>(in.tellg());
  if (b.size() != at + 3ull * *width * *height) return {};
  std::vector<u16> px(*width * *height);
  for (size_t i = 0; i < px.size(); ++i) px[i] = screen_rgb8_to_rgb565(reinterpret_cast<const u8*>(&b[at + 3 * i]));
  return px;
}

std::vector<u16> frame_after(double seconds, LcdKind kind) {
  startup_test::set_up_chip();
  keypad_release_all();
  lcd_backend_fit(kind);
  // Without a card the user interface stays on the start-up picture; `phone`, which starts
  // on an erased flash and lays its files out first, has not read its card yet when its
  // short run ends, so both show that picture.
  sim_card_remove();
  uart_backend_set_remote_lines(uart_model(0), UART_LINE_RTS);
  MachineConfig cfg{};
  machine_power_on(&cfg, SetStackPointers);
  machine_run_for(static_cast<u64>(seconds * 1e9));
  return std::vector<u16>(lcd_backend_frame(), lcd_backend_frame() + LCD_WIDTH * LCD_HEIGHT);
}

TEST(ScreenPngPeer, PngcheckTakesItAndPngtopnmDecodesItToTheFrameBuffer) {
  for (const LcdKind kind : {LCD_KIND_LDR6A, LCD_KIND_LDR2B}) {
    SCOPED_TRACE(lcd_kind_name(kind));
    const std::string& dir = test_own_dir();
    const std::string png = dir + "/peer.png";
    const std::string run = std::string(PHONE_PATH) + " --state none --run 2 --panel " + lcd_kind_name(kind) + " --png " + png +
                            " > " + dir + "/phone.err 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0) << run;
    // The run ends at the first event past its length (the image may sleep across it): the
    // PNG is the screen at that instant.
    const std::string err = read_file(dir + "/phone.err");
    const size_t said = err.find("stopped after ");
    ASSERT_NE(said, std::string::npos) << err;
    const double stopped = std::strtod(err.c_str() + said + 14, nullptr);
    ASSERT_GE(stopped, 2.0) << err;

    const std::string check = "pngcheck -v " + png + " > " + dir + "/pngcheck.out 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0) << read_file(dir + "/pngcheck.out");
    const std::string report = read_file(dir + "/pngcheck.out");
    EXPECT_NE(report.find("240 x 320 image, 24-bit RGB, non-interlaced"), std::string::npos) << report;
    EXPECT_NE(report.find("sBIT"), std::string::npos) << report;
    EXPECT_NE(report.find("No errors detected"), std::string::npos) << report;

    const std::string decode = "pngtopnm " + png + " > " + dir + "/peer.ppm 2> /dev/null";
    ASSERT_EQ(std::system(decode.c_str()), 0);
    u32 w = 0, h = 0;
    const std::vector<u16> decoded = parse_ppm(read_file(dir + "/peer.ppm"), &w, &h);
    ASSERT_EQ(w, LCD_WIDTH);
    ASSERT_EQ(h, LCD_HEIGHT);
    const std::vector<u16> expected = frame_after(stopped, kind);
    u32 differing = 0;
    for (size_t i = 0; i < expected.size(); ++i) differing += decoded[i] != expected[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
  }
}

}  // namespace
