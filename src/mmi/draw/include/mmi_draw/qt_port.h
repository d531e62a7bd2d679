// The font engine's hooks into the platform, supplied by the user interface's resource
// module: memory from the kernel's dynamic pool 0, the engine's semaphore, and font files
// through the application file interface.
#pragma once

#include "base/types.h"

typedef s32 QTFILE;

void* qt_alloc(int size);   // a cleared block, or null
void qt_free(void* block);
int qt_MutexLock();
int qt_MutexUnlock();
QTFILE* qt_FileOpen(const char* filePathName);   // null when the file cannot be opened
int qt_FileSeek(QTFILE* file, int offset, int base);   // base 0 start, 1 current, 2 end
int qt_FileRead(QTFILE* file, u8* buffer, int length);   // bytes read, 0 on an error
int qt_FileClose(QTFILE* file);
int qt_FilePos(QTFILE* file);
