// The media player applications as the device handlers see them: for now the player's
// state queries. Nothing plays until the player is built.
#pragma once

#include "base/types.h"

u8 mp_isMusicPlayer();     // 1 when the player's current medium is music
u8 mp3_isBGMPlaying();     // 1 while background music plays
u8 mp_isPlaying();         // 1 while the player plays
u8 mp3_isAVHeadSet();      // 1 while a Bluetooth audio headset plays
u8 mp_isCamcorderPlayer(); // 1 while the player plays a camcorder clip
extern u8 gv_FmPressKeyToRadioON;  // a key has just switched the FM radio on
extern u8 NoKeyBeep;               // the voice recorder lets key tones sound
