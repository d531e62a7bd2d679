// The `phone` program's screen and keys: a key script drives it headless, the PNG it
// writes holds the panel's frame buffer pixel for pixel (read here with libpng against the
// same image booted in this process from the same flash), its log tells the keys the editor received, and a
// script with a key the board does not have is refused before the run.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "chip/uart.h"
#include "chip/uart_backend.h"
#include "keypad/keypad_backend.h"
#include "lcd/lcd_backend.h"
#include "platform/machine.h"
#include "platform/nor_flash_backend.h"
#include "screen_png.h"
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

void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The frame buffer of the image booted here for `seconds`, with the same board and the
// NOR flash of the image file `flash`.
std::vector<u16> frame_after(double seconds, LcdKind kind, const std::string& flash) {
  startup_test::set_up_chip();
  EXPECT_TRUE(nor_flash_load(board_nor_flash(), flash.c_str())) << flash;
  keypad_release_all();
  lcd_backend_fit(kind);
  uart_backend_set_remote_lines(uart_model(0), UART_LINE_RTS);
  MachineConfig cfg{};
  machine_power_on(&cfg, SetStackPointers);
  machine_run_for(static_cast<u64>(seconds * 1e9));
  return std::vector<u16>(lcd_backend_frame(), lcd_backend_frame() + LCD_WIDTH * LCD_HEIGHT);
}

std::vector<u16> read_png(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<u8> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return {};
  std::vector<u16> pixels(image.width * image.height);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = screen_rgb8_to_rgb565(&rgb[3 * i]);
  return pixels;
}

TEST(PhoneScreen, KeyScriptDrivesTheHeadlessPhoneToAKnownScreen) {
  for (const LcdKind kind : {LCD_KIND_LDR6A, LCD_KIND_LDR2B}) {
    SCOPED_TRACE(lcd_kind_name(kind));
    const std::string& dir = test_own_dir();
    const std::string script = dir + "/drive.keys";
    write_file(script,
               "# the editor gets a digit, a long press and the headset key, then the screen\n"
               "1.0 tap 5\n1.5 press UP\n3.0 release UP\n3.5 tap HEADSET 80\n4.0 png " + dir + "/at4.png\n");
    // A handset that has started before: the first start on a blank flash creates every
    // parameter file and starts the keypad handler only after that.
    const std::string state = dir + "/state-" + lcd_kind_name(kind);
    const std::string first = std::string(PHONE_PATH) + " --state " + state + " --run 3 > /dev/null";
    ASSERT_EQ(std::system(first.c_str()), 0) << first;
    // The flash the second run starts from, for the same boot in this process.
    const std::string flash = dir + "/flash-" + lcd_kind_name(kind) + ".img";
    ASSERT_EQ(std::system(("cp " + state + "/nor.img " + flash + " && cp " + state + "/nor.img.erase " + flash + ".erase").c_str()), 0);
    const std::string cmd = std::string(PHONE_PATH) + " --state " + state + " --run 4.5 --panel " +
                            lcd_kind_name(kind) + " --keys " + script + " --png " + dir + "/end.png --trace " + dir +
                            "/drive.log > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::string log = read_file(dir + "/drive.log");
    for (const char* line : {"1.000000000 phone: key 5 down", "1.008000000 EDP: key 3 pressed (5)",
                             "1.008000000 EDP: key 3 short (5)", "[LOOK] key 3 press 0 over", "EDP: key 4 long (0)", "EDP: key 24 short (0)",
                             "4.000000000 phone: screen written to"}) {
      EXPECT_NE(log.find(line), std::string::npos) << line;
    }
    const std::vector<u16> expected = frame_after(4.0, kind, flash);
    EXPECT_EQ(read_png(dir + "/at4.png"), expected);
    EXPECT_EQ(read_png(dir + "/end.png"), expected);
  }
}

TEST(PhoneScreen, ScriptKeysGoDownOnTimeWhileTheHandsetIsBusy) {
  // On a blank flash the first start writes its parameter files from 0.6 s to 2.5 s
  // without coming back to the host's loop: the script's keys still reach the keypad at
  // their times.
  const std::string& dir = test_own_dir();
  write_file(dir + "/busy.keys", "1.0 tap 5\n");
  const std::string cmd = std::string(PHONE_PATH) + " --state none --run 2 --keys " + dir + "/busy.keys --trace " +
                          dir + "/busy.log > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const std::string log = read_file(dir + "/busy.log");
  EXPECT_NE(log.find("1.000000000 phone: key 5 down"), std::string::npos) << log;
  EXPECT_NE(log.find("1.100000000 phone: key 5 up"), std::string::npos) << log;
}

TEST(PhoneScreen, ScriptWithAnUnknownKeyIsRefusedBeforeTheRun) {
  const std::string& dir = test_own_dir();
  write_file(dir + "/bad.keys", "1.0 tap 5\n2.0 press JOYSTICK\n");
  const std::string cmd = std::string(PHONE_PATH) + " --state none --run 1 --keys " + dir + "/bad.keys > " + dir + "/bad.out 2> " +
                          dir + "/bad.err";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(read_file(dir + "/bad.out"), "") << "nothing ran: no UART was offered";
  const std::string err = read_file(dir + "/bad.err");
  EXPECT_EQ(err.rfind("phone: the key script is refused: " + dir + "/bad.keys:2: unknown key 'JOYSTICK' (keys: ", 0), 0u)
      << err;
}

// A state folder whose SIM has CHV1 enabled or disabled (the board's card otherwise).
std::string sim_state(const std::string& dir, const std::string& name, bool pin_enabled) {
  const std::string state = dir + "/" + name;
  std::system(("rm -rf " + state + " && mkdir -p " + state).c_str());
  std::string card = read_file(dir + "/default-card.txt");
  if (card.empty()) {
    const std::string probe = dir + "/probe";
    std::system((std::string(PHONE_PATH) + " --state " + probe + " --run 0.1 > /dev/null 2>&1").c_str());
    card = read_file(probe + "/sim-card.txt");
    write_file(dir + "/default-card.txt", card);
  }
  const std::string from = pin_enabled ? "enabled=no" : "enabled=yes", to = pin_enabled ? "enabled=yes" : "enabled=no";
  const size_t chv1 = card.find("\nchv1 ");
  const size_t at = card.find(from, chv1);
  if (chv1 != std::string::npos && at != std::string::npos && at < card.find('\n', chv1 + 1)) card.replace(at, from.size(), to);
  write_file(state + "/sim-card.txt", card);
  return state;
}

bool has(const std::string& log, const std::string& line) { return log.find(line) != std::string::npos; }

// Cold start (a new flash from the production line) with a SIM whose PIN is disabled: the
// look goes from state 1 through 2 to 3 on the SIM access supervisor's indications, the
// greeting ends and the idle screen is composed with the font of "/a/font": wallpaper,
// battery and signal indicators, the clock band, the network line and soft keys. The
// picture is the checked-in golden image.
TEST(PhoneScreen, ColdStartWithoutPinEndsOnTheIdleScreen) {
  const std::string& dir = test_own_dir();
  const std::string state = sim_state(dir, "nopin", false);
  const std::string cmd = std::string(PHONE_PATH) + " --state " + state + " --run 8 --png " + dir +
                          "/idle.png --trace " + dir + "/idle.log > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const std::string log = read_file(dir + "/idle.log");
  for (const char* line : {"MMI: ACC: card in, the greeting may start", "MMI: ACC: PIN1 status 3",
                           "MMI: MCC_STATE:MMI_STATE_INIT -> MMI_STATE_WAIT",
                           "MMI: MCC_STATE:MMI_STATE_WAIT -> MMI_STATE_OPERATIONAL", "MMI: ACC: greeting ended"}) {
    EXPECT_TRUE(has(log, line)) << line;
  }
  EXPECT_LT(log.find("MMI_STATE_WAIT -> MMI_STATE_OPERATIONAL"), log.find("ACC: greeting ended"));
  // The new flash came with its fonts, and left room for the files the first start writes.
  for (const char* line : {"qt_GetFontList", "qt_InitFontEngine", "refused", "failed to open", "sequence words 3 and 0"}) {
    EXPECT_FALSE(has(log, line)) << line;
  }
  const std::string golden = std::string(GOLDEN_DIR) + "/idle_screen.png";
  if (std::getenv("HANDSET_UPDATE_GOLDEN") != nullptr) write_file(golden, read_file(dir + "/idle.png"));
  EXPECT_EQ(read_png(dir + "/idle.png"), read_png(golden)) << "the idle screen differs from " << golden;
}

// With CHV1 enabled the PIN screen comes first: the look stays in state 1 and never shows
// the idle screen; a key on the idle screen of a PIN-less start goes through the keypad
// handler and the editor process to the look, asks for its key tone and starts the script
// of the idle-key rule; the idle screen is redrawn on the minute tick.
TEST(PhoneScreen, PinScreenComesFirstAndIdleKeysStartTheirScripts) {
  const std::string& dir = test_own_dir();
  const std::string pin = sim_state(dir, "pin", true);
  std::string cmd = std::string(PHONE_PATH) + " --state " + pin + " --run 8 --png " + dir + "/pin.png --trace " + dir +
                    "/pin.log > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const std::string pin_log = read_file(dir + "/pin.log");
  EXPECT_TRUE(has(pin_log, "MMI: ACC: PIN1 status 2"));
  EXPECT_FALSE(has(pin_log, "MMI_STATE_OPERATIONAL"));
  EXPECT_NE(read_png(dir + "/pin.png"), read_png(std::string(GOLDEN_DIR) + "/idle_screen.png"));

  const std::string state = sim_state(dir, "keys", false);
  write_file(dir + "/idle.keys", "9.0 tap 5\n9.5 tap SOFT_RIGHT\n");
  cmd = std::string(PHONE_PATH) + " --state " + state + " --run 70 --keys " + dir + "/idle.keys --trace " + dir +
        "/keys.log > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const std::string log = read_file(dir + "/keys.log");
  const size_t key = log.find("9.008000000 EDP: key 3 short (5)");
  ASSERT_NE(key, std::string::npos) << log;
  for (const char* line : {"MMI: [LOOK] key 3 press 0 over MCC_ZERO_S", "MEL: melody 118 starts",
                           "MMI: idle key 3 starts its script", "MMI: idle key 15 starts its script",
                           "MMI: [LOOK] minute tick"}) {
    EXPECT_NE(log.find(line, key), std::string::npos) << line;
  }
}

TEST(PhoneScreen, HelpNamesTheScreenAndKeyOptions) {
  const std::string& dir = test_own_dir();
  ASSERT_EQ(std::system((std::string(PHONE_PATH) + " --state none --help > " + dir + "/help.txt").c_str()), 0);
  const std::string help = read_file(dir + "/help.txt");
  for (const char* s : {"--keys SCRIPT", "--png FILE", "--panel KIND", "HEADSET"}) {
    EXPECT_NE(help.find(s), std::string::npos) << s;
  }
}

}  // namespace
