// The system's error report, as the storage modules use it.
//
// din3_0GeneralDefense belongs to the start-up code's fatal-error handler: kind 1 is
// fatal (the handler does not return on the handset), any other kind is recorded and the
// caller goes on. Its public header is used when the storage libraries are linked with
// the error handler's library; otherwise the call is declared here (the storage tests
// link a recording definition of their own).
#pragma once

#if __has_include("init/defense.h")
#include "init/defense.h"
#else
#include "base/types.h"

constexpr u8 DIN_FATAL = 1;
constexpr u8 DIN_NON_FATAL = 2;

void din3_0GeneralDefense(u8 kind, u32 code, u32 unused1, u32 unused2);
#endif
