// The e-mail engine: accounts, sessions, the mail clients and the mail store in files.
//
// First slice: the reset of the mail store that the full section resets call. The engine
// keeps no store yet (its process is not part of the image), so the reset has nothing to
// remove. The engine grows here.
#pragma once

// Resets the e-mail store files (full resets).
void emcommon6_120FileSyetemReset();
