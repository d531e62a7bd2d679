// The cell-broadcast application's channel list: 15 channels, each a message identifier
// (0xFFFF free), an active flag and a title of at most 15 characters, kept in parameter
// block 7210 (20 bytes a channel, identifier and flag little-endian, the title
// NUL-terminated). The cell-broadcast supervisor resets it when a new SIM has come and
// reloads it otherwise; the application's screens grow on it.
#pragma once

#include "base/types.h"

constexpr u8 CB_CHANNELS = 15;
constexpr u8 CB_TITLE_BYTES = 16;
constexpr u16 CB_CHANNEL_FREE = 0xFFFF;
constexpr u16 CB_CHANNEL_BLOCK = 7210;
constexpr u16 CB_CHANNEL_BLOCK_BYTES = CB_CHANNELS * 20;  // 300
// Item numbers of the application's parameter blocks (cb1_3write_eeprom).
constexpr u8 CB_ITEM_CHANNELS = 4;

struct t_hee_settings_smscb_msgid_element {
  u16 v_Id;
  u16 v_ActiveFlag;  // 1 active, 0 disabled
  char v_Title[CB_TITLE_BYTES];
};
struct t_hee_settings_smscb_msgid {
  t_hee_settings_smscb_msgid_element a_Element[CB_CHANNELS];
};

extern t_hee_settings_smscb_msgid gs_CbMsgId;

// All 15 entries free.
void cb2_6CbmiList_init();
// Saves an item of the application into its parameter block; the channel list (item 4)
// goes to block 7210. Items the application has not built yet are left alone (returns 0);
// 1 when saved.
u8 cb1_3write_eeprom(u8 item, const void* data);
// Resets the list and loads it from block 7210; an entry with an identifier of 1000 or
// more, an active flag above 1 or a title of more than 15 characters is made free.
void cb2_17CbmiList_Init_ReadFlash();
