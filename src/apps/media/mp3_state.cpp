// The media player's state queries (see apps_media/mp.h).
#include "apps_media/mp.h"

u8 mp_isMusicPlayer() { return 0; }
u8 mp3_isBGMPlaying() { return 0; }
u8 mp_isPlaying() { return 0; }
u8 mp3_isAVHeadSet() { return 0; }
u8 mp_isCamcorderPlayer() { return 0; }

u8 gv_FmPressKeyToRadioON = 0;
u8 NoKeyBeep = 0;
