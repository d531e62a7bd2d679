// The music library's storage calls: the card's presence and the need to bring the
// library's card entries back in step with the files.
#include "media_library/mmgrctr.h"

#include "trace/trace.h"

namespace {
constexpr u16 MMGR_TRACE = 130;  // the music library's trace identifier
u8 v_mmgr_CardStorage = 0;
u8 v_mmgr_Resync = 0;
}  // namespace

void mmgrctr0_Init() {
  v_mmgr_CardStorage = 0;
  v_mmgr_Resync = 0;
}

void mmgrctr1_InsertStorage() {
  v_mmgr_CardStorage = 1;
  v_mmgr_Resync = 1;
  tra1_3trace(MMGR_TRACE, "music library: storage inserted");
}

void mmgrctr1_RemoveStorage() {
  v_mmgr_CardStorage = 0;
  v_mmgr_Resync = 1;
  tra1_3trace(MMGR_TRACE, "music library: storage removed");
}

u8 mmgrctr1_IsCardStorage() { return v_mmgr_CardStorage; }
u8 mmgrctr1_NeedsResync() { return v_mmgr_Resync; }
