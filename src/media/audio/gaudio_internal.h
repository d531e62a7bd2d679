// What the audio library's files share and nobody else sees.
#pragma once

// The session calls' own data set up again: the session counter, the voice call's session,
// the microphone status and the default-path skip.
void gaudio2_InitSessionData();
