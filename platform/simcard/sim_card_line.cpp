// The card on the SIM interface's contacts: answer to reset, PPS and the T=0 character
// protocol in virtual time, the slot (removal, insertion), the fault knobs and the record
// of every command.
//
// Timing: the card clocks its characters with its own etu (F / D card clock cycles, 372 / 1
// after a reset, then what a PPS agreed). The ATR starts atr_delay_cycles after the reset
// line is released, its characters 12 etu apart. An answer starts 16 etu after the leading
// edge of the last character received; its characters follow 12 etu apart. A character
// from the interface sent at another etu (more than 5 % off) is garbage to the card: it
// ignores it (and so, in the end, falls silent).
//
// The T=0 exchange: 5 header bytes; then for a command with data to the card the
// procedure byte INS (or, with ack_byte_by_byte, its complement before every byte), the
// data, and the status words once the command ran; for a command with data from the card
// the status words at once when the command cannot run, else INS, the data and the status
// words; for a command without data the status words. NULL bytes (0x60) come first when
// the knobs ask for them.
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>

#include "chip/usim_backend.h"
#include "platform/machine.h"
#include "platform/vtime.h"
#include "sim_card_internal.h"
#include "simcard/sim_supply.h"

namespace {

constexpr u32 kFiTable[16] = {372, 372, 558, 744, 1116, 1488, 1860, 0, 0, 512, 768, 1024, 1536, 2048, 0, 0};
constexpr u32 kDiTable[16] = {0, 1, 2, 4, 8, 16, 32, 0, 12, 20, 0, 0, 0, 0, 0, 0};
constexpr u8 kDefaultAtr[] = {0x3B, 0x99, 0x94, 0x00, 0x80, 0x47, 0x53, 0x4D, 0x20, 0x54, 0x45, 0x53, 0x54};

enum LineState : u8 {
  LINE_OFF,        // no supply, or reset held
  LINE_ATR,        // the answer to reset is going out
  LINE_PPS_OPEN,   // after the ATR: a PPS may come
  LINE_PPS,        // collecting a PPS request
  LINE_IDLE,       // waiting for a command header
  LINE_HEADER,     // collecting the header
  LINE_DATA,       // collecting data to the card
  LINE_TALKING,    // the card is sending
  LINE_SILENT,     // the card answers nothing until it is reset
};

struct Card {
  SimContents contents;
  SimSession session;
  SimCardKnobs knobs;
  bool inserted = true;
  bool vcc = false;
  bool rst = false;
  u32 hz = 0;
  LineState state = LINE_OFF;
  u32 f = 372, d = 1;
  u8 header[5] = {};
  u32 header_count = 0;
  std::vector<u8> data_in;
  u32 data_expected = 0;
  std::vector<u8> pps;
  // What goes out next, and what follows when it is out.
  std::deque<u8> out;
  bool out_parity_errors = false;
  VtimeEventId out_event = 0;
  enum After : u8 { AFTER_NONE, AFTER_ATR, AFTER_PPS, AFTER_ACK, AFTER_ANSWER, AFTER_BUSY } after = AFTER_NONE;
  u32 pps_f = 372, pps_d = 1;
  SimCardApdu apdu;
  bool answering_out = false;  // the pending answer carries data out
  bool busy_sent_ack = false;
  // statistics
  u32 atr_count = 0, pps_count = 0, clock_stops = 0;
  std::vector<SimCardApdu> apdus;
  std::vector<u8> profile, envelope, terminal_response;
  std::vector<u8> last_pps;
};

Card g_card;
bool g_installed = false;

u64 etu_ns() {
  if (g_card.hz == 0) return 0;
  const u64 cycles = g_card.f / (g_card.d != 0 ? g_card.d : 1);
  return (cycles * VTIME_NS_PER_S + g_card.hz / 2) / g_card.hz;
}

void cancel_output() {
  if (g_card.out_event != 0) vtime_cancel(g_card.out_event);
  g_card.out_event = 0;
  g_card.out.clear();
  g_card.after = Card::AFTER_NONE;
}

// Session state back to a fresh reset.
void reset_session() {
  cancel_output();
  SimSession fresh;
  fresh.after_envelope = std::move(g_card.session.after_envelope);
  fresh.pending = std::move(g_card.session.pending);
  g_card.session = std::move(fresh);
  simcard_reset_security(g_card.contents);
  g_card.f = 372;
  g_card.d = 1;
  g_card.header_count = 0;
  g_card.data_in.clear();
}

void on_char_out(void*);

void finish_output();
void busy_null();

void on_char_out(void*) {
  g_card.out_event = 0;
  if (g_card.out.empty()) return;
  const u8 b = g_card.out.front();
  g_card.out.pop_front();
  const u64 etu = etu_ns();
  usim_model_card_char(b, etu, g_card.out_parity_errors);
  if (!g_card.out.empty()) {
    g_card.out_event = vtime_schedule_in(12 * etu, on_char_out, nullptr, "sim-card");  // next end: 12 etu on
    return;
  }
  finish_output();
}

// Starts sending `bytes`, the first one `lead_etu` after now.
void talk(std::vector<u8> bytes, Card::After after, u32 lead_etu) {
  cancel_output();
  const u64 etu = etu_ns();
  if (etu == 0 || bytes.empty()) return;
  g_card.out.assign(bytes.begin(), bytes.end());
  g_card.after = after;
  g_card.state = LINE_TALKING;
  g_card.out_event = vtime_schedule_in((lead_etu + 10) * etu, on_char_out, nullptr, "sim-card");
}

std::vector<u8> nulls() { return std::vector<u8>(g_card.knobs.null_bytes, 0x60); }

const std::vector<u8>& atr_bytes() {
  if (!g_card.knobs.atr.empty()) return g_card.knobs.atr;
  if (!g_card.contents.atr.empty()) return g_card.contents.atr;
  static const std::vector<u8> def(kDefaultAtr, kDefaultAtr + sizeof kDefaultAtr);
  return def;
}

// The card's TA1 (0x11 without one).
u8 card_ta1() {
  const std::vector<u8>& a = atr_bytes();
  if (a.size() >= 3 && (a[1] & 0x10) != 0) return a[2];
  return 0x11;
}

void record_apdu() {
  g_card.apdus.push_back(g_card.apdu);
  simcard_pcap_write(g_card.apdu, vtime_now_ns());
  const u8 ins = g_card.apdu.header[1];
  if (ins == 0x10) g_card.profile = g_card.apdu.data_in;
  if (ins == 0xC2) g_card.envelope = g_card.apdu.data_in;
  if (ins == 0x14) g_card.terminal_response = g_card.apdu.data_in;
}

void finish_output() {
  const Card::After after = g_card.after;
  g_card.after = Card::AFTER_NONE;
  switch (after) {
    case Card::AFTER_ATR:
      g_card.out_parity_errors = false;
      g_card.state = LINE_PPS_OPEN;
      return;
    case Card::AFTER_PPS:
      g_card.f = g_card.pps_f;
      g_card.d = g_card.pps_d;
      g_card.state = LINE_IDLE;
      return;
    case Card::AFTER_ACK:
      g_card.state = LINE_DATA;
      return;
    case Card::AFTER_ANSWER:
      g_card.state = LINE_IDLE;
      record_apdu();
      return;
    case Card::AFTER_BUSY:
      busy_null();
      return;
    default:
      g_card.state = LINE_IDLE;
      return;
  }
}

void start_atr() {
  reset_session();
  if (g_card.knobs.silent) {
    g_card.state = LINE_SILENT;
    return;
  }
  g_card.state = LINE_ATR;
  const u32 cycles = g_card.knobs.early_atr ? 100 : g_card.knobs.atr_delay_cycles;
  const u64 ns = g_card.hz != 0 ? static_cast<u64>(cycles) * VTIME_NS_PER_S / g_card.hz : 0;
  // The first character's leading edge comes after the delay; it ends 10 etu later.
  g_card.out.assign(atr_bytes().begin(), atr_bytes().end());
  g_card.out_parity_errors = g_card.knobs.atr_parity_errors;
  g_card.after = Card::AFTER_ATR;
  ++g_card.atr_count;
  g_card.out_event = vtime_schedule_in(ns + 10 * etu_ns(), on_char_out, nullptr, "sim-card");
}

bool live() { return g_card.inserted && g_card.vcc && g_card.rst && g_card.hz != 0; }

// ---- PPS ----------------------------------------------------------------------------------------------
u32 pps_length(const std::vector<u8>& p) {
  if (p.size() < 2) return 0;
  u32 n = 3;
  for (u8 bit = 0x10; bit <= 0x40; bit = static_cast<u8>(bit << 1)) n += (p[1] & bit) != 0 ? 1 : 0;
  return n;
}

void answer_pps() {
  ++g_card.pps_count;
  g_card.last_pps = g_card.pps;
  const std::vector<u8>& p = g_card.pps;
  std::vector<u8> answer;
  g_card.pps_f = 372;
  g_card.pps_d = 1;
  u8 x = 0;
  for (u8 b : p) x ^= b;
  if (!g_card.knobs.pps_answer.empty()) {
    answer = g_card.knobs.pps_answer;
    if (answer == p && (p[1] & 0x10) != 0) {
      g_card.pps_f = kFiTable[p[2] >> 4];
      g_card.pps_d = kDiTable[p[2] & 0x0F];
    }
  } else if (x != 0) {
    return;  // a corrupted request is not answered
  } else if ((p[1] & 0x10) != 0) {
    const u8 want = p[2];
    const u8 ta1 = card_ta1();
    const u32 wf = want >> 4, wd = want & 0x0F;
    if (wf == static_cast<u32>(ta1 >> 4) && wd >= 1 && wd <= (ta1 & 0x0Fu) && kDiTable[wd] != 0) {
      answer = p;  // the card takes the speed: echo
      g_card.pps_f = kFiTable[wf];
      g_card.pps_d = kDiTable[wd];
    } else {
      answer = {0xFF, static_cast<u8>(p[1] & 0x0F), static_cast<u8>(0xFF ^ (p[1] & 0x0F))};
    }
  } else {
    answer = p;
  }
  talk(answer, Card::AFTER_PPS, 6);
}

// ---- commands -----------------------------------------------------------------------------------------
void answer(std::vector<u8> data, u8 sw1, u8 sw2, bool with_ack) {
  g_card.apdu.data_out = data;
  g_card.apdu.sw1 = sw1;
  g_card.apdu.sw2 = sw2;
  std::vector<u8> bytes = g_card.busy_sent_ack ? std::vector<u8>{} : nulls();
  if (with_ack) bytes.push_back(g_card.header[1]);
  bytes.insert(bytes.end(), data.begin(), data.end());
  bytes.push_back(sw1);
  bytes.push_back(sw2);
  talk(bytes, Card::AFTER_ANSWER, 6);
}

void run_command() {
  u8 sw1 = 0, sw2 = 0;
  std::vector<u8> out;
  simcard_execute(g_card.contents, g_card.session, g_card.header, g_card.data_in, &out, &sw1, &sw2);
  g_card.apdu.data_in = g_card.data_in;
  answer(std::move(out), sw1, sw2, false);
}

void ack_data() {
  std::vector<u8> b = g_card.busy_sent_ack ? std::vector<u8>{} : nulls();
  g_card.busy_sent_ack = true;
  b.push_back(g_card.knobs.ack_byte_by_byte ? static_cast<u8>(~g_card.header[1]) : g_card.header[1]);
  talk(b, Card::AFTER_ACK, 6);
}

// A card that keeps working: a NULL byte every 100 etu, for as long as it is powered.
void busy_null() {
  talk({0x60}, Card::AFTER_NONE, 90);
  g_card.after = Card::AFTER_BUSY;
}

void header_complete() {
  std::memcpy(g_card.apdu.header, g_card.header, 5);
  g_card.apdu.data_in.clear();
  g_card.apdu.data_out.clear();
  g_card.data_in.clear();
  g_card.busy_sent_ack = false;
  if (g_card.knobs.silent_after_commands == 0) {
    g_card.state = LINE_SILENT;
    return;
  }
  if (g_card.knobs.silent_after_commands > 0) --g_card.knobs.silent_after_commands;
  if (g_card.knobs.busy_forever) {
    g_card.out_parity_errors = false;
    busy_null();
    return;
  }
  const u8 cla = g_card.header[0], ins = g_card.header[1], p3 = g_card.header[4];
  const SimCaseKind kind = simcard_case(cla, ins);
  if (cla != 0xA0) return answer({}, 0x6E, 0x00, false);
  if (kind == SIM_CASE_UNKNOWN) return answer({}, 0x6D, 0x00, false);
  if (kind == SIM_CASE_NONE) return run_command();
  if (kind == SIM_CASE_OUT) {
    u8 sw1 = 0, sw2 = 0;
    if (!simcard_precheck_out(g_card.contents, g_card.session, g_card.header, &sw1, &sw2)) {
      return answer({}, sw1, sw2, false);
    }
    std::vector<u8> out;
    simcard_execute(g_card.contents, g_card.session, g_card.header, g_card.data_in, &out, &sw1, &sw2);
    return answer(std::move(out), sw1, sw2, true);
  }
  g_card.data_expected = p3;
  if (p3 == 0) return run_command();
  ack_data();
}

void on_receive(u8 b) {
  switch (g_card.state) {
    case LINE_PPS_OPEN:
      if (b == 0xFF) {
        g_card.pps.assign(1, b);
        g_card.state = LINE_PPS;
        return;
      }
      g_card.state = LINE_IDLE;
      [[fallthrough]];
    case LINE_IDLE:
      g_card.header[0] = b;
      g_card.header_count = 1;
      g_card.state = LINE_HEADER;
      return;
    case LINE_PPS:
      g_card.pps.push_back(b);
      if (g_card.pps.size() >= 2 && g_card.pps.size() == pps_length(g_card.pps)) answer_pps();
      return;
    case LINE_HEADER:
      g_card.header[g_card.header_count++] = b;
      if (g_card.header_count == 5) header_complete();
      return;
    case LINE_DATA:
      g_card.data_in.push_back(b);
      if (g_card.data_in.size() == g_card.data_expected) {
        run_command();
      } else if (g_card.knobs.ack_byte_by_byte) {
        ack_data();
      }
      return;
    default:
      return;  // the card is talking, silent or off
  }
}

// ---- contacts ---------------------------------------------------------------------------------------------
void c_supply(void*, bool on) {
  g_card.vcc = on;
  if (!on) {
    cancel_output();
    g_card.state = LINE_OFF;
  }
}

void c_reset(void*, bool released) {
  const bool was = g_card.rst;
  g_card.rst = released;
  if (!released) {
    cancel_output();
    g_card.state = LINE_OFF;
    return;
  }
  if (!was && g_card.vcc && g_card.inserted) start_atr();
}

void c_clock(void*, u32 hz) {
  const bool stopping = hz == 0 && g_card.hz != 0;
  g_card.hz = hz;
  if (stopping && g_card.vcc && g_card.rst) {
    ++g_card.clock_stops;
    // A card that does not allow its clock to stop loses its state.
    if ((g_card.contents.characteristics & 0x01) == 0) {
      cancel_output();
      g_card.state = LINE_SILENT;
    }
  }
}

bool c_receive(void*, u8 byte, u64 iface_etu) {
  if (!live()) return true;
  const u64 mine = etu_ns();
  const u64 diff = iface_etu > mine ? iface_etu - mine : mine - iface_etu;
  if (diff * 20 > mine) return true;  // garbage at another speed: nothing understood
  on_receive(byte);
  return true;
}

constexpr UsimCardOps kContacts = {c_supply, c_reset, c_clock, c_receive};

}  // namespace

// ---- backend ------------------------------------------------------------------------------------------------
SimCardKnobs& sim_card_knobs() { return g_card.knobs; }
void sim_card_reset_knobs() { g_card.knobs = SimCardKnobs{}; }

bool sim_card_load_text(const std::string& text, std::string* error) {
  SimContents c;
  if (!simcard_parse(text, &c, error)) return false;
  cancel_output();
  g_card.contents = std::move(c);
  g_card.session = SimSession{};
  for (const std::vector<u8>& p : g_card.contents.proactive) g_card.session.pending.push_back(p);
  g_card.state = LINE_OFF;
  if (g_installed && g_card.inserted) usim_model_attach_card(&kContacts, nullptr);
  return true;
}

bool sim_card_load_file(const char* path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error != nullptr) *error = std::string("cannot read ") + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return sim_card_load_text(text.str(), error);
}

std::string sim_card_contents_text() {
  SimContents c = g_card.contents;
  c.proactive.assign(g_card.session.pending.begin(), g_card.session.pending.end());
  return simcard_format(c);
}

bool sim_card_save_file(const char* path) {
  std::ofstream out(path, std::ios::trunc);
  if (!out) return false;
  out << sim_card_contents_text();
  return static_cast<bool>(out);
}

namespace {
std::string g_state_path;  // the card file of the state folder the card saves to ("" none)

void save_state(void*) {
  if (g_state_path.empty()) return;
  if (!sim_card_save_file(g_state_path.c_str())) machine_log("simcard", "cannot write %s", g_state_path.c_str());
}
}  // namespace

bool sim_card_use_state() {
  machine_remove_state_saver(save_state, nullptr);
  g_state_path.clear();
  if (!machine_state_kept()) return true;
  const std::string path = machine_state_path(SIM_CARD_STATE_FILE);
  std::ifstream probe(path);
  if (probe) {
    probe.close();
    std::string error;
    if (!sim_card_load_file(path.c_str(), &error)) {
      // The person's file is left as it is: the card keeps its contents and saves nothing.
      std::fprintf(stderr, "simcard: %s: %s; the board's default card is used\n", path.c_str(), error.c_str());
      machine_log("simcard", "%s: %s", path.c_str(), error.c_str());
      return false;
    }
  } else if (!sim_card_save_file(path.c_str())) {
    machine_log("simcard", "cannot write %s", path.c_str());
    return false;
  }
  g_state_path = path;
  machine_add_state_saver(save_state, nullptr);
  return true;
}

void sim_card_install() {
  if (g_installed) return;
  g_installed = true;
  std::string error;
  if (!sim_card_load_text(sim_card_default_contents(), &error)) machine_fatal("sim card: default contents: %s", error.c_str());
  sim_card_use_state();
  g_card.inserted = true;
  usim_model_attach_card(&kContacts, nullptr);
  usim_model_set_presence(true);
}

void sim_card_remove() {
  if (!g_card.inserted) return;
  g_card.inserted = false;
  cancel_output();
  g_card.state = LINE_OFF;
  usim_model_attach_card(nullptr, nullptr);
  usim_model_set_presence(false);
  sim_supply_card_event(false);
}

void sim_card_insert() {
  if (g_card.inserted) return;
  g_card.inserted = true;
  g_card.vcc = g_card.rst = false;
  usim_model_attach_card(&kContacts, nullptr);
  usim_model_set_presence(true);
  sim_supply_card_event(true);
}

bool sim_card_inserted() { return g_card.inserted; }

void sim_card_queue_proactive(const std::vector<u8>& command, bool after_envelope) {
  if (after_envelope) g_card.session.after_envelope.push_back(command);
  else g_card.session.pending.push_back(command);
}

u32 sim_card_proactive_pending() { return static_cast<u32>(g_card.session.pending.size()); }
const std::vector<u8>& sim_card_terminal_profile() { return g_card.profile; }
const std::vector<u8>& sim_card_last_envelope() { return g_card.envelope; }
const std::vector<u8>& sim_card_last_terminal_response() { return g_card.terminal_response; }
const std::vector<SimCardApdu>& sim_card_apdus() { return g_card.apdus; }
void sim_card_clear_apdus() { g_card.apdus.clear(); }
u32 sim_card_atr_count() { return g_card.atr_count; }
u32 sim_card_pps_count() { return g_card.pps_count; }
const std::vector<u8>& sim_card_last_pps() { return g_card.last_pps; }
u32 sim_card_current_f() { return g_card.f; }
u32 sim_card_current_d() { return g_card.d; }
u32 sim_card_supply_class_mv() { return sim_supply_mv(); }
bool sim_card_clock_stopped() { return g_card.hz == 0 && g_card.vcc; }
u32 sim_card_clock_stops() { return g_card.clock_stops; }
u32 sim_card_chv_attempts(u32 n) { return n >= 1 && n <= 2 ? g_card.contents.chv[n - 1].attempts : 0; }
u32 sim_card_unblock_attempts(u32 n) { return n >= 1 && n <= 2 ? g_card.contents.chv[n - 1].unblock_attempts : 0; }
bool sim_card_chv_enabled(u32 n) { return n >= 1 && n <= 2 && g_card.contents.chv[n - 1].enabled; }

std::vector<u8> sim_card_file(const char* path) {
  const s32 at = simcard_find_path(g_card.contents, path);
  if (at < 0) return {};
  const SimFile& f = g_card.contents.files[static_cast<u32>(at)];
  if (f.structure != SIM_CYCLIC) return f.data;
  std::vector<u8> v;
  for (u32 r = 0; r < f.records; ++r) {
    const u8* rec = f.data.data() + ((f.newest + r) % f.records) * f.record_length;
    v.insert(v.end(), rec, rec + f.record_length);
  }
  return v;
}

bool sim_card_record_pcap(const char* path) {
  simcard_pcap_close();
  if (path == nullptr) return true;
  return simcard_pcap_open(path);
}
