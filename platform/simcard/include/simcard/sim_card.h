// The SIM card in the handset's slot: a scriptable GSM 11.11 card model (backend face).
//
// The card sits on the SIM interface's contacts (chip/usim_backend.h): it answers reset
// with its ATR, takes a PPS, speaks T=0 in virtual time at the etu it agreed on, and
// serves the GSM file tree (MF, DF GSM, DF TELECOM and their elementary files), CHV1 and
// CHV2 with their unblock codes and counters, RUN GSM ALGORITHM (COMP128 version 1 with the
// card's Ki, computed by the system's libosmocore), a queue of proactive commands (SW1
// 0x91), clock stop, removal and insertion. Its contents come from a readable text file
// (platform/simcard/card-contents.md describes it) and can be written back, so a test or a
// person gives the handset another SIM by giving it another file.
//
// Test equipment: every command the card answers can be recorded as a pcap of GSMTAP SIM
// frames (docs/formats/sim-apdu-pcap.md), for an outside decoder.
#pragma once

#include <string>
#include <vector>

#include "base/types.h"

// ---- contents ---------------------------------------------------------------------------------
// The contents of the card the board starts with (a realistic test SIM), as file text.
const std::string& sim_card_default_contents();
// Replaces the card's contents (the card is reset as if newly inserted). False with a
// message in *error (line number and reason) when the text is not a valid contents file;
// the card then keeps its previous contents.
bool sim_card_load_text(const std::string& text, std::string* error);
bool sim_card_load_file(const char* path, std::string* error);
// The card's contents now (codes and counters included), as file text.
std::string sim_card_contents_text();
bool sim_card_save_file(const char* path);

// ---- the state folder -------------------------------------------------------------------------
// The card file in the machine's state folder (machine_state_path), when one is set.
constexpr const char* SIM_CARD_STATE_FILE = "sim-card.txt";
// Ties the card to the state folder's card file: a file there is loaded (another SIM for
// the handset); without one the card's contents are written there, for a person to read or
// change. The card then saves its contents (codes, counters and files as the handset left
// them) there whenever the machine's state is saved. A file that does not load is reported
// on stderr and in the log and left untouched: the card keeps its contents and saves
// nothing (false). Without a state folder nothing is read or kept (true).
bool sim_card_use_state();

// ---- the slot -----------------------------------------------------------------------------------
// Wires the card to the SIM interface (board_init does it, the first time) with the card
// inserted and the state folder's card file in use.
void sim_card_install();
// Takes the card out of the slot (the presence line drops, the contacts open) or puts it
// back; the power chip's SIM supply reports the extraction or insertion.
void sim_card_remove();
void sim_card_insert();
bool sim_card_inserted();

// ---- fault knobs and behaviour (each lasts until sim_card_reset_knobs or a new load) -------------
struct SimCardKnobs {
  std::vector<u8> atr;            // answer to reset instead of the contents' (empty: contents')
  std::vector<u8> pps_answer;     // bytes answered to any PPS request (empty: the rules)
  bool atr_parity_errors = false; // every ATR character arrives with a parity error
  bool early_atr = false;         // the ATR starts 100 clock cycles after reset release
  bool silent = false;            // the card answers nothing at all (not even the ATR)
  s32 silent_after_commands = -1; // >= 0: after that many more commands the card falls silent
                                  // (counted down by the card)
  u8 wrong_length_sw1 = 0x67;     // SW1 for a wrong P3 (0x67, or 0x6C as ISO cards answer)
  bool ack_byte_by_byte = false;  // data to the card acknowledged byte by byte (~INS)
  u32 null_bytes = 0;             // NULL procedure bytes before every answer
  bool busy_forever = false;      // after the next header the card sends NULL bytes and never ends
  u32 atr_delay_cycles = 2000;    // clock cycles from reset release to the ATR
};
SimCardKnobs& sim_card_knobs();
void sim_card_reset_knobs();

// ---- toolkit ------------------------------------------------------------------------------------
// Queues a proactive command (BER-TLV, tag D0). With after_envelope it becomes pending only
// at the next ENVELOPE, which is then answered 91 xx; otherwise it is pending at once
// (announced by 91 xx once a TERMINAL PROFILE has come).
void sim_card_queue_proactive(const std::vector<u8>& command, bool after_envelope);
u32 sim_card_proactive_pending();
// The last TERMINAL PROFILE, ENVELOPE and TERMINAL RESPONSE data received.
const std::vector<u8>& sim_card_terminal_profile();
const std::vector<u8>& sim_card_last_envelope();
const std::vector<u8>& sim_card_last_terminal_response();

// ---- inspection ---------------------------------------------------------------------------------
struct SimCardApdu {
  u8 header[5];
  std::vector<u8> data_in;   // data the card received
  std::vector<u8> data_out;  // data the card sent
  u8 sw1, sw2;
};
// Every command the card answered since the last clear, in order.
const std::vector<SimCardApdu>& sim_card_apdus();
void sim_card_clear_apdus();
u32 sim_card_atr_count();           // answers to reset sent since install
u32 sim_card_pps_count();           // PPS requests answered
const std::vector<u8>& sim_card_last_pps();  // the last PPS request received
u32 sim_card_current_f();           // clock rate conversion factor in use (372, 512...)
u32 sim_card_current_d();
u32 sim_card_supply_class_mv();     // 3000 or 1800, as the power chip supplies the card
bool sim_card_clock_stopped();
u32 sim_card_clock_stops();         // times the clock was stopped while the card was active
// CHV n (1 or 2): attempts left for the code and for its unblock code; enabled state.
u32 sim_card_chv_attempts(u32 n);
u32 sim_card_unblock_attempts(u32 n);
bool sim_card_chv_enabled(u32 n);
// The data of an elementary file by its path ("3F00/7F20/6F07"), records concatenated.
std::vector<u8> sim_card_file(const char* path);

// ---- pcap recording (test equipment) -----------------------------------------------------------
// Starts writing every answered command to a new pcap file (GSMTAP over UDP over IPv4);
// null stops. False when the file cannot be created.
bool sim_card_record_pcap(const char* path);
