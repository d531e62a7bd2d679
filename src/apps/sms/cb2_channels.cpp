// The cell-broadcast application's channel list and its parameter block (see
// sms/cb_channels.h). The block is coded byte by byte: it outlives the process.
#include <cstring>

#include "sms/cb_channels.h"
#include "storage/param.h"
#include "trace/trace.h"

t_hee_settings_smscb_msgid gs_CbMsgId;

namespace {
constexpr t_ProcessName kTraceOwner = 54;  // the user-interface process runs the application
constexpr u32 kEntryBytes = 20;
constexpr u16 kHighestId = 999;

void free_entry(t_hee_settings_smscb_msgid_element* e) {
  e->v_Id = CB_CHANNEL_FREE;
  e->v_ActiveFlag = 0;
  std::memset(e->v_Title, 0, sizeof e->v_Title);
}
}  // namespace

void cb2_6CbmiList_init() {
  for (t_hee_settings_smscb_msgid_element& e : gs_CbMsgId.a_Element) free_entry(&e);
}

u8 cb1_3write_eeprom(u8 item, const void* data) {
  if (item != CB_ITEM_CHANNELS || data == nullptr) {
    tra1_3trace(kTraceOwner, "cell broadcast: item %u not saved", unsigned(item));
    return 0;
  }
  const auto* list = static_cast<const t_hee_settings_smscb_msgid*>(data);
  const t_hee_BlockName* entry = pmg_BlockEntry(CB_CHANNEL_BLOCK);
  if (entry == nullptr || entry->v_BlockLength != CB_CHANNEL_BLOCK_BYTES) {
    tra1_3trace(kTraceOwner, "cell broadcast: block %u is not the channel list", unsigned(CB_CHANNEL_BLOCK));
    return 0;
  }
  u8 block[CB_CHANNEL_BLOCK_BYTES];
  for (u32 i = 0; i < CB_CHANNELS; ++i) {
    const t_hee_settings_smscb_msgid_element& e = list->a_Element[i];
    u8* at = block + i * kEntryBytes;
    at[0] = u8(e.v_Id);
    at[1] = u8(e.v_Id >> 8);
    at[2] = u8(e.v_ActiveFlag);
    at[3] = u8(e.v_ActiveFlag >> 8);
    std::memcpy(at + 4, e.v_Title, CB_TITLE_BYTES);
  }
  return hfd2_31SaveBlockNameInRamImage(CB_CHANNEL_BLOCK, block) != nullptr ? 1 : 0;
}

void cb2_17CbmiList_Init_ReadFlash() {
  cb2_6CbmiList_init();
  const t_hee_BlockName* entry = pmg_BlockEntry(CB_CHANNEL_BLOCK);
  const u8* block = hfd2_30ReadBlockNameInRamImage(CB_CHANNEL_BLOCK);
  if (block == nullptr || entry == nullptr || entry->v_BlockLength != CB_CHANNEL_BLOCK_BYTES) return;
  for (u32 i = 0; i < CB_CHANNELS; ++i) {
    const u8* at = block + i * kEntryBytes;
    t_hee_settings_smscb_msgid_element& e = gs_CbMsgId.a_Element[i];
    e.v_Id = u16(at[0] | at[1] << 8);
    e.v_ActiveFlag = u16(at[2] | at[3] << 8);
    std::memcpy(e.v_Title, at + 4, CB_TITLE_BYTES);
    const bool title_fits = std::memchr(e.v_Title, 0, CB_TITLE_BYTES) != nullptr;
    if (e.v_Id == CB_CHANNEL_FREE) {
      free_entry(&e);
    } else if (e.v_Id > kHighestId || e.v_ActiveFlag > 1 || !title_fits) {
      tra1_3trace(kTraceOwner, "cell broadcast: channel entry %u damaged, freed", unsigned(i));
      free_entry(&e);
    }
  }
}
