// The calls of the look into the other share of the framework, in their least form until
// that share is built: the key tone is recorded, and every customer
// option reads off.
#include "mmi_core/lk.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_ops.h"
#include "trace/trace.h"

u8 gv_KeyToneKeyInfo = 0;
u8 gv_KeyToneTypeOfPress = 0;
u32 gv_lk_KeyTonesPlayed = 0;
u8 gv_lk_LastKeyTone = 0;

// ---- key tones, options, call state ----------------------------------------------------------------
void lkoem11_BlackUIPlayKeyTone(u8 kind, u8, u8) {
  ++gv_lk_KeyTonesPlayed;
  gv_lk_LastKeyTone = kind;
}
u8 lkoem26_CommonBinaryCheckOption(u16) { return 0; }

void lk6_InitLeast() {
  gv_KeyToneKeyInfo = 0;
  gv_KeyToneTypeOfPress = 0;
  gv_lk_KeyTonesPlayed = 0;
  gv_lk_LastKeyTone = 0;
}
