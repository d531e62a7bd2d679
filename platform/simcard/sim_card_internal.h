// The card model's internals (not its interface): the file tree and the secret codes
// (sim_card_contents.cpp), the GSM 11.11 commands (sim_card_commands.cpp), the line
// (sim_card_line.cpp) and the pcap writer (sim_card_pcap.cpp).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "base/types.h"
#include "simcard/sim_card.h"

// Access conditions of GSM 11.11 (the nibble values of the SELECT answer).
enum SimAccess : u8 { SIM_AC_ALWAYS = 0, SIM_AC_CHV1 = 1, SIM_AC_CHV2 = 2, SIM_AC_ADM = 4, SIM_AC_NEVER = 15 };
enum SimFileType : u8 { SIM_MF = 1, SIM_DF = 2, SIM_EF = 4 };
enum SimStructure : u8 { SIM_TRANSPARENT = 0, SIM_LINEAR = 1, SIM_CYCLIC = 3 };

struct SimFile {
  u16 id = 0;
  SimFileType type = SIM_EF;
  SimStructure structure = SIM_TRANSPARENT;
  s32 parent = -1;          // index of the parent DF, -1 for the MF
  std::string name;
  std::vector<u8> data;     // transparent contents, or the records one after another
  u32 record_length = 0;    // record files
  u32 records = 0;
  SimAccess read = SIM_AC_ALWAYS, update = SIM_AC_ALWAYS, increase = SIM_AC_NEVER;
  SimAccess invalidate = SIM_AC_ADM, rehabilitate = SIM_AC_ADM;
  bool invalidated = false;
  bool readable_invalidated = false;
  u32 newest = 0;           // cyclic files: index of the most recent record (record 1)
};

struct SimChv {
  bool present = false;
  u8 code[8] = {};
  u8 attempts = 3, max_attempts = 3;
  bool enabled = true;
  bool verified = false;
  u8 unblock[8] = {};
  u8 unblock_attempts = 10, unblock_max = 10;
};

struct SimContents {
  std::vector<SimFile> files;  // files[0] is the MF
  u8 ki[16] = {};
  std::vector<u8> atr;
  u8 characteristics = 0x31;   // file characteristics byte of the MF and DFs
  SimChv chv[2];
  std::vector<std::vector<u8>> proactive;  // pending from the start
};

// ---- contents ---------------------------------------------------------------------------------
bool simcard_parse(const std::string& text, SimContents* out, std::string* error);
std::string simcard_format(const SimContents& c);
s32 simcard_find_child(const SimContents& c, s32 parent, u16 id);
s32 simcard_find_path(const SimContents& c, const char* path);

// ---- the command processor -------------------------------------------------------------------------
// Session state of the card between two resets.
struct SimSession {
  s32 current_df = 0;
  s32 current_ef = -1;
  u32 record_pointer = 0;     // current record (1-based), 0 = none
  std::vector<u8> response;   // data waiting for GET RESPONSE
  bool profile_received = false;
  std::deque<std::vector<u8>> after_envelope;
  std::deque<std::vector<u8>> pending;
};

enum SimCaseKind : u8 { SIM_CASE_NONE, SIM_CASE_IN, SIM_CASE_OUT, SIM_CASE_UNKNOWN };
// How the INS of a command moves data: in (to the card), out (from the card), none.
SimCaseKind simcard_case(u8 cla, u8 ins);
// Checks a command whose data goes out before sending it: on failure the status words are
// set and false is returned (the card answers them at once, without data).
bool simcard_precheck_out(SimContents& c, SimSession& s, const u8 header[5], u8* sw1, u8* sw2);
// Runs a command: data_in for commands with data to the card; fills data_out (commands
// with data from the card) and the status words.
void simcard_execute(SimContents& c, SimSession& s, const u8 header[5], const std::vector<u8>& data_in,
                     std::vector<u8>* data_out, u8* sw1, u8* sw2);
void simcard_reset_security(SimContents& c);

// ---- pcap --------------------------------------------------------------------------------------------
bool simcard_pcap_open(const char* path);
void simcard_pcap_close();
void simcard_pcap_write(const SimCardApdu& apdu, u64 time_ns);
