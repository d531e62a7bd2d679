// The directory supervisor's storage: the one RAM area that holds every dialling-number
// list of the SIM, its split among the lists, the 40-byte sort key of a name, the two sort
// orders (by name and by number) and the searches over them.
//
// Users: the directory supervisor process (SPD, 46), which reads the SIM lists into the
// area and answers the applications' reads, saves and deletes from it. Load: a few hundred
// records read once per SIM, then one search per key press while the user browses.
//
// Layout of the area after a split (see spd4_01RamSplitAlgo): the number sort array
// (4 bytes an entry), the name sort array (2 bytes an entry), BDN's comparison-method
// bytes, then the lists' records in list order: ADN, FDN, MSISDN, MBOXN, SDN (75 bytes),
// INFNB (35), BDN (75), CCPE, CCP (16), EXTE, EXT1..EXT4 (13). The sort entries are bytes
// in the area, read and written field by field.
#pragma once

#include "base/types.h"

constexpr u32 SPD_RAM_SIZE = 65000;
extern u8 a_spd_Phonebook[SPD_RAM_SIZE];  // every list, filled with 0xFF at start

// List types: the index of every per-list table.
enum : u8 {
  SPD_ADN = 0,
  SPD_FDN = 1,
  SPD_MSISDN = 2,
  SPD_MBOXN = 3,
  SPD_SDN = 4,
  SPD_INFNB = 5,
  SPD_BDN = 6,
  SPD_CCPE = 7,
  SPD_CCP = 8,
  SPD_EXTE = 9,
  SPD_EXT1 = 10,
  SPD_EXT2 = 11,
  SPD_EXT3 = 12,
  SPD_EXT4 = 13,
  SPD_CLIST = 14,
  SPD_NB_LIST = 15,
};

// A list's state (v_InitFlag).
enum : u8 {
  SPD_FLAG_READY = 'P',          // 80
  SPD_FLAG_NOT_AVAILABLE = 'Q',  // 81
  SPD_FLAG_INIT = 'R',           // 82: being read
  SPD_FLAG_NOT_INIT = 'S',       // 83
};

// Application list masks of the lists that have one (0 for the others).
u16 spd_ListMask(u8 list);

struct t_spd_ListConfig {
  u8* p_RamAddress;       // first record in the area (null while the list has none)
  u8 v_VisibleSize;       // records kept in RAM: the first records of the file
  u8 v_RealSize;          // records in the SIM file
  u8 v_NbFull;            // used records
  u8 v_NbUCS2;            // used records whose UCS-2 name needs the large font
  u8 v_FirstFreeInList;   // record numbers, 1-based, 0 = none
  u8 v_FirstInList;
  u8 v_LastInList;
  u8 v_NameLength;        // name bytes kept in RAM (at most 20 for lists 0..6)
  u8 v_SIMNameLength;     // alpha length on the SIM
  u8 v_InitFlag;          // SPD_FLAG_*
};
extern t_spd_ListConfig a_spd_ListConfig[SPD_NB_LIST];

// RAM record of lists 0..4 and 6 (75 bytes).
constexpr u32 SPD_RECORD_SIZE = 75;
constexpr u32 SPD_NAME_MAX = 20;
constexpr u32 SPD_OFF_NAME = 0;       // u8[20], the SIM alpha identifier, padded with 0xFF
constexpr u32 SPD_OFF_NUMBER = 20;    // u8[12]: BCD length, TON/NPI, ten BCD bytes
constexpr u32 SPD_OFF_CCP = 32;
constexpr u32 SPD_OFF_EXT = 33;
constexpr u32 SPD_OFF_KEY = 34;       // u8[40], the sort key
constexpr u32 SPD_OFF_NAME_INFO = 74; // bits 0..6 name info, bit 7 family
constexpr u32 SPD_KEY_SIZE = 40;
constexpr u8 SPD_NAME_EMPTY = 127;
constexpr u8 SPD_LEVEL_NONE = 15;     // number-search mark: no match

// Record size in RAM of a list.
u32 spd_RecordSize(u8 list);

// Sets the storage up: area 0xFF, every list empty and 'S', no sort entries, no search.
void spd4_00InitStorage();

// Divides the area among the lists from their real sizes; sets visible sizes, the
// lists' addresses and the capacity of the sort arrays. Publishes EXT1..EXT4's visible sizes.
void spd4_01RamSplitAlgo();
// A later split: lists announced again (flag 'S') lose their records, which they read
// again; every other list keeps its first records that still have a place, counted again,
// and both sort orders are rebuilt from them.
void spd4_01RamSplitKeeping();
extern u8 gv_EXT1MaxRecord, gv_EXT2MaxRecord, gv_EXT3MaxRecord, gv_EXT4MaxRecord;
u16 spd4_SortCapacity();  // entries the sort arrays can hold

// The RAM record of a list (record 1-based), null beyond its visible size.
u8* spd4_RecordAddress(u8 list, u8 record);

// The 40-byte sort key of a SIM alpha identifier of len bytes (GSM alphabet, or UCS-2
// coded 0x80, 0x81 or 0x82), its name info (1, 2 large font, 127 empty) and family bit.
void spd4_61ComputeChecksum(const u8* name, u32 len, u8* key, u8* name_info, u8* is_family);

// Takes one record read from the SIM (record 1-based, len bytes) into RAM: 1 when it was
// used (copied, counted, its key computed and its sort entries appended), 0 when empty or
// beyond the visible size. Lists 0..4 and 6.
u8 spd4_10CopySimRecord(u8 list, u8 record, const u8* sim, u32 len);

// The comparison-method byte of a BDN record in RAM, null beyond BDN's visible records.
u8* spd4_ComparisonMethod(u8 record);

// RAM record of INFNB (35 bytes): the flags (bits 0..3 level, bit 4 network specific, bit 5
// premium rate), the entry type (0 no number, 1 a number, 0xFF empty), the extension
// identifier, the alpha tag (20 bytes) and the digit section (12 bytes: its length, then
// the number as BCD).
constexpr u32 SPD_INFNB_FLAGS = 0, SPD_INFNB_TYPE = 1, SPD_INFNB_EXT = 2, SPD_INFNB_ALPHA = 3, SPD_INFNB_DIGITS = 23;
// Takes one INFNB record read from the SIM into RAM: 1 when it was used, 0 when empty or
// beyond the visible size.
u8 spd4_10CopyInfnbRecord(u8 record, const u8* sim, u32 len);
// Gives the network-specific bit of each entry to its descendants (the following entries
// of a higher level).
void spd4_12InfnbPropagateNetworkBit();

// Takes a list's records out of both sort arrays.
void spd4_21RemoveListFromSort(u8 list);
// Takes one record out of both sort arrays (a marked number-search entry lowers the count).
void spd4_21RemoveRecordFromSort(u8 list, u8 record);
// Sorts both arrays (stable insertion sorts): after a list's initialisation.
void spd4_30SortByName();
void spd4_31SortByNumber();
// Number order of two RAM records of the area: <0, 0, >0. Equal main numbers are told
// apart by their overflow digits (an extension record of type 2): none first.
int spd4_104PhoneNumRecordsCmp(const u8* a, const u8* b);

// Sort entries, in order: the list and the record (1-based) of entry i.
u16 spd4_NbSortRecord();
void spd4_NameEntry(u16 i, u8* list, u8* record);
void spd4_NumberEntry(u16 i, u8* list, u8* record, u8* level);

// ---- searches --------------------------------------------------------------------------------
struct t_spd_Research {
  u16 v_ListMask;     // application masks of the lists searched
  u16 v_RecordId;     // 1-based; meaning by type
  u8 v_ResearchType;  // 1..3 by number, 4..9 by name, 10..14 by record, 16..19 by capability,
                      // 20 keypad digits, 21 number substring, 22..26 INFNB navigation
  u8 v_Alphabet;      // 2: the string is UCS-2 (high byte first), else 8-bit text
  const u8* p_String;
  u8 v_StringLength;  // bytes
};
constexpr u16 SPD_NOT_FOUND = 0xFFFF;
// The record number found (1-based) and its list, or SPD_NOT_FOUND (0 also means none).
u16 spd4_02ManageResearch(const t_spd_Research* r, u8* list);
// The operation a search serves. A read next or previous of the number substring search
// (type 21) walks the subset the last plain read marked, the count plus one wrapping to the
// first; a save with record 0 takes the first empty record of the mask's lists in list order.
enum : u8 {
  SPD_OP_READ = 0,
  SPD_OP_READ_NEXT = 1,
  SPD_OP_READ_PREVIOUS = 2,
  SPD_OP_SAVE = 3,
  SPD_OP_DELETE = 4,
};
u16 spd4_02ManageResearchFor(const t_spd_Research* r, u8 operation, u8* list);

// Number substring search state: the level (string length, 15 none) and its count.
u8 spd4_PhoneNumLevel();
u16 spd4_PhoneNumNbSubRecord();
// Rank (1-based) of a record among the number-order entries at the current level,
// SPD_NOT_FOUND when it has none there.
u16 spd4_PhoneNumRank(u8 list, u8 record);

// ---- number check in fixed-dialling mode -----------------------------------------------------
enum : u8 {
  SPD_CHECK_CALL = 0,     // a dialled number
  SPD_CHECK_SS = 1,       // a supplementary-service string
  SPD_CHECK_USSD = 2,     // a USSD string
  SPD_CHECK_SMS = 3,      // service-centre and destination addresses, both checked
};
constexpr u8 SPD_CAUSE_NOT_IN_FDN = 84;
constexpr u8 SPD_CAUSE_FDN_NOT_READY = 85;
// Whether a number or string may be used while fixed dialling restricts calls: 0 when an
// FDN entry matches the start of the checked text ('?' in either standing for any
// character), with *match_len the length of the shortest matching FDN number; else 84 (no
// match) or 85 (FDN not ready). With fixed dialling off, or a USSD of ussd_type 1,
// everything passes (match length 0). For an SMS, second is the destination address.
u8 spd4_CheckPhoneNumber(bool fdn_on, u8 type, u8 ussd_type, const char* first, const char* second, u8* match_len);

// ---- the phone-database bridge ---------------------------------------------------------------
// 1 while a SIM list of types 0..4 (or a list after a mode change) is being read: each used
// record copied into RAM is then mirrored into the phone database's SIM tables.
extern u8 gv_SPDInitIsUnderProgress;
u8 spd4_ListTypeConvertSPDToRIZIZ(u8 list);  // the database's list type, 255 none
void spd4_BridgeRecord(u8 list, u8 record);
// The mailbox number kept by the phone as MBOXN record 1, in a transaction; 0 on success
// (and when both are empty: nothing to insert).
u8 spd4_InsertMailbox(const char* number, const char* name);
