// The message player's state as the user interface asks it: whether a presentation, a
// melody or a video of a multimedia message is playing.
//
// First slice: the player joins with the engine's presentation; until then nothing of a
// message plays and every answer is false.
#pragma once

// True while a message's presentation (any of its media) plays.
bool mmsmedia3_30ControlMultiMediaPlayStatus();
// True while a message's melody plays.
bool mmsmedia3_70CheckMelodyPlaying();
// True while a message's video plays.
bool mmsmedia3_67CheckVideoPlaying();
